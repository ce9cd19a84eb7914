// The certificate register: what the office issued or was asked for, searched by type and by a
// student's number or name, and new certificates numbered per type and year.
#include "desk_rows.h"
#include "paging.h"
#include "routes.h"

#include <QDate>
#include <QSqlQuery>
#include <map>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Dereferences schoolId without a check, so the account must carry a school. Both handlers that
// call this are registered with Access::school.
QString school(const Request &r) { return *r.who().schoolId; }

// Missing and null keys both give an empty string, so the filters below need no null test. A value
// that is not a string comes back as its JSON text, so a number 12 reads as "12".
QString text(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// Doubles as the list of accepted types: issue refuses a type that is not a key here before
// nextNumber looks up its prefix. The map is built on the first call and shared afterwards.
const std::map<QString, QString> &prefixes() {
  static const std::map<QString, QString> m{
      {u"bonafide"_s, u"BON"_s},    {u"transfer"_s, u"SLC"_s},    {u"character"_s, u"CHR"_s},
      {u"study"_s, u"STD"_s},       {u"conduct"_s, u"CON"_s},     {u"migration"_s, u"MIG"_s},
      {u"provisional"_s, u"PRV"_s}, {u"fee"_s, u"FEE"_s},         {u"attendance"_s, u"ATT"_s},
      {u"experience"_s, u"EXP"_s},  {u"salary"_s, u"SAL"_s},      {u"insurance"_s, u"INS"_s}};
  return m;
}

// Counts the school's stored rows of this type and adds one, so it has to run before the new row
// is inserted. Seven bonafide rows and a date in 2026 give BON-2026-0008. An unknown type makes
// at() throw, so the caller checks the type first.
QString nextNumber(Db &db, const QString &school, const QString &type, const QDate &on) {
  int n = 0;
  for (const DeskRow &row : deskRows(db, school, "certificate"))
    if (text(row.data, "cert_type") == type) ++n;
  return u"%1-%2-%3"_s.arg(prefixes().at(type)).arg(on.year()).arg(n + 1, 4, 10, QChar(u'0'));
}

Reply list(Service &s, const Request &r) {
  requireStaff(r.who());
  const Page page = pageOf(r);
  const QString type = r.arg(u"cert_type"_s).value_or(QString());
  const QString status = r.arg(u"status"_s).value_or(QString());
  // Lowercased here, as each field is below, which makes the search ignore case.
  const QString q = r.arg(u"q"_s).value_or(QString()).trimmed().toLower();
  std::vector<DeskRow> rows = deskRows(s.db, school(r), "certificate");
  Json matched = Json::array();
  // newest first
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const Json &c = it->data;
    // An empty filter lets every row through. An unknown type is no error here; it simply matches
    // nothing.
    if (!type.isEmpty() && text(c, "cert_type") != type) continue;
    if (!status.isEmpty() && text(c, "status") != status) continue;
    // One hit among name, admission number and certificate number is enough. A request without a
    // number reads as an empty string, which cannot contain a non-empty search.
    if (!q.isEmpty() && !text(c, "student_name").toLower().contains(q) && !text(c, "adm_no").toLower().contains(q) &&
        !text(c, "certificate_no").toLower().contains(q))
      continue;
    matched.push_back(c);
  }
  Json slice = Json::array();
  // The slice is cut after filtering, and the reply gets the full match count beside it. With 25
  // matches, offset 20 and limit 10, it holds items 20 to 24. An offset past the end gives an
  // empty page.
  for (qint64 i = page.offset; i < qint64(matched.size()) && i < page.offset + page.limit; ++i)
    slice.push_back(matched[size_t(i)]);
  return {200, pagedReply(slice, qint64(matched.size()), page)};
}

// All checks come before the row is built and stored, so a refused body leaves the register as it
// was. The code relies on invalid and fail not returning.
Reply issue(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString type = requiredText(body, "cert_type");
  if (!prefixes().count(type))
    invalid(422, u"cert_type is not a certificate type."_s, u"invalid_field"_s, Json{{"field", "cert_type"}});
  const QString name = requiredText(body, "student_name").trimmed();
  if (name.isEmpty()) invalid(422, u"student_name is required."_s, u"invalid_field"_s, Json{{"field", "student_name"}});
  const QString status = optionalText(body, "status").value_or(u"requested"_s);
  if (status != u"issued" && status != u"requested")
    invalid(422, u"status must be issued or requested."_s, u"invalid_field"_s, Json{{"field", "status"}});
  const QDate today = QDate::currentDate();
  const QString issued = optionalText(body, "issued_date").value_or(QString());
  // An absent or malformed date parses as invalid. That matters only for an issued certificate; a
  // requested one stores null whatever date was sent.
  const QDate issuedOn = QDate::fromString(issued, u"yyyy-MM-dd"_s);
  if (status == u"issued" && (!issuedOn.isValid() || issuedOn > today))
    invalid(422, u"issued_date must be a date, not after today."_s, u"invalid_field"_s, Json{{"field", "issued_date"}});
  // The student is optional. A given id must belong to this same school, since the query tests
  // both columns.
  const QString studentId = optionalText(body, "student_id").value_or(QString());
  if (!studentId.isEmpty() &&
      !s.db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND id = ?"_s, {school(r), studentId}).isValid())
    fail(404, u"Student not found."_s);
  // The number takes its year from the issue date, not from today: one issued on 2025-12-30 and
  // entered in January still carries 2025. A request keeps null for number, issue date and
  // approver.
  Json row{{"id", str(newId())},
           {"student_id", studentId.isEmpty() ? Json(nullptr) : Json(str(studentId))},
           {"student_name", str(name)},
           {"adm_no", str(optionalText(body, "adm_no").value_or(QString()))},
           {"class_section", str(optionalText(body, "class_section").value_or(QString()))},
           {"cert_type", str(type)},
           {"certificate_no", status == u"issued" ? Json(str(nextNumber(s.db, school(r), type, issuedOn))) : Json(nullptr)},
           {"status", str(status)},
           {"request_date", str(today.toString(Qt::ISODate))},
           {"issued_date", status == u"issued" ? Json(str(issued)) : Json(nullptr)},
           {"approved_by", status == u"issued" ? Json("Office") : Json(nullptr)}};
  // These two blocks are stored as sent, but only when they are objects; another shape is dropped
  // without an error.
  if (body.contains("attendance") && body["attendance"].is_object()) row["attendance"] = body["attendance"];
  if (body.contains("transfer") && body["transfer"].is_object()) row["transfer"] = body["transfer"];
  insertDeskRow(s.db, school(r), "certificate", studentId, row);
  return {201, row};
}

// A few certificates of the last weeks, so the register and the earlier-certificate check
// have something to find.
void seedCertificates(Db &db) {
  QSqlQuery q = db.run(u"SELECT id FROM schools WHERE slug = 'demo'"_s);
  if (!q.next()) return;
  const QString school = q.value(0).toString();
  // The marker row, not the certificates themselves, tells that seeding is done, so the demo rows
  // are added once however often the service starts.
  if (!deskRows(db, school, "certificates_seeded").empty()) return;
  // Certificates and marker are written as one unit, so a failure halfway leaves no marker and the
  // next start can try again.
  db.atomically([&] {
    QSqlQuery st = db.run(u"SELECT s.id, s.admission_no, s.first_name || ' ' || COALESCE(s.last_name, ''), "
                          u"COALESCE(c.name, '') || ' - ' || COALESCE(sec.name, '') FROM students s "
                          u"LEFT JOIN sections sec ON sec.id = s.section_id LEFT JOIN classes c ON c.id = sec.class_id "
                          u"WHERE s.school_id = ? ORDER BY s.admission_no LIMIT 6"_s,
                          {school});
    // Both arrays are indexed by the row counter and hold six entries, the same as the query's
    // LIMIT. Raising the limit means extending both.
    const char *types[] = {"bonafide", "character", "transfer", "bonafide", "study", "fee"};
    const char *statuses[] = {"issued", "issued", "requested", "issued", "rejected", "issued"};
    const QDate today = QDate::currentDate();
    int n = 0;
    while (st.next()) {
      const QString type = QString::fromLatin1(types[n]);
      const bool issued = QByteArray(statuses[n]) == "issued";
      // Dates step forward three days a row: the first is 20 days ago, the sixth 5 days ago. Each
      // request date lies two days before.
      const QDate on = today.addDays(-20 + 3 * n);
      Json row{{"id", str(newId())},
               {"student_id", str(st.value(0).toString())},
               {"student_name", str(st.value(2).toString().trimmed())},
               {"adm_no", str(st.value(1).toString())},
               {"class_section", str(st.value(3).toString())},
               {"cert_type", str(type)},
               {"certificate_no", issued ? Json(str(nextNumber(db, school, type, on))) : Json(nullptr)},
               {"status", statuses[n]},
               {"request_date", str(on.addDays(-2).toString(Qt::ISODate))},
               {"issued_date", issued ? Json(str(on.toString(Qt::ISODate))) : Json(nullptr)},
               {"approved_by", issued ? Json("Office") : Json(nullptr)}};
      // Inserted before the next pass so that nextNumber sees it: with no earlier rows, the first
      // bonafide ends in 0001 and the one in fourth place in 0002.
      insertDeskRow(db, school, "certificate", st.value(0).toString(), row);
      ++n;
    }
    insertDeskRow(db, school, "certificates_seeded", QString(), Json{{"id", str(newId())}});
  });
}

} // namespace

// The handlers hold the service by reference, so it must outlive the router.
void addCertificateRoutes(Router &router, Service &s) {
  seedCertificates(s.db);
  router.add("GET", u"/api/erp/certificates"_s, Access::school, [&s](const Request &r) { return list(s, r); });
  router.add("POST", u"/api/erp/certificates"_s, Access::school, [&s](const Request &r) { return issue(s, r); });
}

} // namespace kavrel::standin
