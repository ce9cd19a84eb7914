// The students' identifiers, custom values and remarks, and the document files
// uploaded for some of them, waiting to be verified or already checked.
#include "service/seed_parts.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

QString digits(Draw &draw, int n) {
  QString out;
  for (int i = 0; i < n; ++i) out += QChar(u'0' + (i == 0 ? 1 + draw.below(9) : draw.below(10)));
  return out;
}

// A one-page PDF small enough to keep the seed light.
QString tinyPdf(const QString &title) {
  const QByteArray pdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                         "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%" +
                         title.toUtf8() + "\n%%EOF\n";
  return u"data:application/pdf;base64,"_s + QString::fromLatin1(pdf.toBase64());
}

} // namespace

void seedProfiles(School &s) {
  const char *tongues[] = {"Kannada", "Hindi", "Tamil", "Telugu", "Malayalam", "Marathi"};
  const char *houses[] = {"red", "blue", "green"};
  const char *remarks[] = {"Joined from a CBSE school in Mysuru.", "Needs a seat near the board (spectacles).",
                           "Sibling studies in the same school.", ""};
  QSqlQuery q = s.db.run(u"SELECT id, profile, user_id FROM students WHERE school_id = ? ORDER BY admission_no"_s, {s.id});
  QList<QVariantList> profiles, documents;
  int n = 0;
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  while (q.next()) {
    const QString id = q.value(0).toString();
    Json p = jsonColumn(q.value(1));
    p["aadhar"] = str(digits(s.draw, 12));
    p["fatherAadhar"] = str(digits(s.draw, 12));
    if (s.draw.chance(70)) p["motherAadhar"] = str(digits(s.draw, 12));
    p["pen"] = str(digits(s.draw, 11));
    if (s.draw.chance(60)) p["apaar"] = str(digits(s.draw, 12));
    p["regNo"] = str(u"REG/"_s + QString::number(2020 + n % 6) + u'/' + QString::number(1000 + n));
    if (n % 5 == 0) p["smartCard"] = str(u"SC"_s + digits(s.draw, 8));
    // the hostel's residents have their block and room written by the hostel's own seed, from
    // the beds it gives them; the draw once taken here stays so the rest of the seed is unchanged
    if (n % 7 == 0) s.draw.below(40);
    const char *remark = s.draw.pick(remarks);
    if (*remark) p["remarks"] = remark;
    p["custom"] = Json{{"house", s.draw.pick(houses)}, {"mother_tongue", s.draw.pick(tongues)}, {"rte_quota", n % 9 == 0}};
    // every fourth student and every student with an account has files in the vault, and the
    // papers handed in at admission on the profile: one kept as a file, one by name only
    const bool files = n % 4 == 0 || !q.value(2).isNull();
    if (files)
      p["documents"] = Json::array({Json{{"name", "Transfer certificate"}, {"url", str(tinyPdf(u"Transfer certificate"_s))}},
                                    Json{{"name", "Previous school report card"}, {"url", ""}}});
    profiles.push_back({jsonText(p), id});

    if (files) {
      const struct {
        const char *type, *title, *status, *expires, *note;
      } files[] = {{"birth_certificate", "Birth certificate", "verified", nullptr, nullptr},
                   {"aadhaar", "Aadhaar card", n % 8 == 0 ? "pending" : "verified", nullptr, nullptr},
                   {"medical", "Fitness certificate", n % 3 == 0 ? "rejected" : "pending", "2026-11-30",
                    n % 3 == 0 ? "Photo is not readable" : nullptr}};
      int k = 0;
      for (const auto &f : files) {
        Json doc{{"doc_type", f.type},
                 {"title", f.title},
                 {"file_name", str(QString::fromLatin1(f.type) + u".pdf"_s)},
                 {"content_type", "application/pdf"},
                 {"file_data", str(tinyPdf(QString::fromLatin1(f.title)))},
                 {"student_id", str(id)},
                 {"status", f.status},
                 {"source", "upload"},
                 {"size_bytes", 180000 + 97000 * k + s.draw.below(50000)},
                 {"uploaded_at", "2026-06-0" + std::to_string(2 + k) + "T10:00:00Z"}};
        if (f.expires) doc["expires_on"] = f.expires;
        if (f.note) doc["note"] = f.note;
        documents.push_back({newId(), s.id, u"student-document"_s, jsonText(doc), now, now});
        ++k;
      }
    }
    ++n;
  }
  s.db.runMany(u"UPDATE students SET profile = ? WHERE id = ?"_s, profiles);
  s.db.runMany(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s, documents);
}

} // namespace kavrel::standin::seeding
