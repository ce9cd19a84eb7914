// The certificate register: what the office issued or was asked for, searched by type and by a
// student's number or name, and new certificates numbered per type and year.
#include "college/college_desk.h"
#include "core/values/month_names.h"
#include "core/values/rupee_text.h"
#include "fees/fee_store.h"
#include "records/desk_rows.h"
#include "service/paging.h"
#include "service/routes.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <QSqlQuery>
#include <map>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {


// Turns a field of a stored row into text. Missing and null both become empty, which lets callers
// compare or test isEmpty without looking at the JSON type; numbers and other values become their
// JSON text.
QString textCertificate(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// The keys are also the list of certificate types that issue and requestCertificate accept, and
// requireTypePage tests against them too. A type added here also needs an entry in headingOf, or
// its document is titled just "Certificate".
const std::map<QString, QString> &prefixes() {
  static const std::map<QString, QString> m{
      {u"bonafide"_s, u"BON"_s},    {u"transfer"_s, u"SLC"_s},    {u"character"_s, u"CHR"_s},
      {u"study"_s, u"STD"_s},       {u"conduct"_s, u"CON"_s},     {u"migration"_s, u"MIG"_s},
      {u"provisional"_s, u"PRV"_s}, {u"fee"_s, u"FEE"_s},         {u"attendance"_s, u"ATT"_s},
      {u"experience"_s, u"EXP"_s},  {u"salary"_s, u"SAL"_s},      {u"insurance"_s, u"INS"_s}};
  return m;
}

// The page that issues a type: the register's page lists and issues every type, each
// certificate page given alone only its own.
void requireTypePage(Service &s, const Request &r, const QString &type) {
  // Whoever acts as principal or holds the register page passes for every type, and also for the
  // empty type of an unfiltered list.
  const Claims &who = r.who();
  if (actsAsPrincipal(who) || grantedTree(s, who, u"admission"_s, u"/certificates"_s)) return;
  // Two pages are not named after their type: transfer is granted through school-leaving and fee
  // through no-dues. The other types use their own name, so study is checked as
  // /certificate/study.
  const QString page = type == u"transfer" ? u"school-leaving"_s : type == u"fee" ? u"no-dues"_s : type;
  // The type can come straight from the query string, so it must be a known one before it is made
  // part of a page path. An empty type fails here, which means staff with a single certificate
  // page must filter by its type to get a list.
  if (prefixes().count(type) && grantedTree(s, who, u"admission"_s, u"/certificate/"_s + page)) return;
  fail(403, u"Only the principal and the office staff given this certificate's page may see or issue it."_s);
}

// The number is the count of the school's stored rows of this type plus one, padded to four
// digits, after the prefix and the year of the given date. Seven bonafide rows and a date in 2026
// give BON-2026-0008. It must be called before the new row is inserted, and with a type from
// prefixes, because at() throws on others.
QString nextNumber(Db &db, const QString &school, const QString &type, const QDate &on) {
  int n = 0;
  for (const DeskRow &row : deskRows(db, school, "certificate"))
    if (textCertificate(row.data, "cert_type") == type) ++n;
  return u"%1-%2-%3"_s.arg(prefixes().at(type)).arg(on.year()).arg(n + 1, 4, 10, QChar(u'0'));
}

Reply list(Service &s, const Request &r) {
  requireStaff(r.who());
  const Page page = pageOf(r);
  const QString type = r.arg(u"cert_type"_s).value_or(QString());
  // Runs before the rows are read, so a caller without the right page gets 403 rather than an
  // empty list.
  requireTypePage(s, r, type);
  const QString status = r.arg(u"status"_s).value_or(QString());
  const QString q = r.arg(u"q"_s).value_or(QString()).trimmed().toLower();
  std::vector<DeskRow> rows = deskRows(s.db, r.school(), "certificate");
  Json matched = Json::array();
  // newest first
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const Json &c = it->data;
    // Each filter is skipped when empty. A row has to pass all the filters given, while the search
    // text needs to occur in only one of its three fields.
    if (!type.isEmpty() && textCertificate(c, "cert_type") != type) continue;
    if (!status.isEmpty() && textCertificate(c, "status") != status) continue;
    if (!q.isEmpty() && !textCertificate(c, "student_name").toLower().contains(q) && !textCertificate(c, "adm_no").toLower().contains(q) &&
        !textCertificate(c, "certificate_no").toLower().contains(q))
      continue;
    matched.push_back(c);
  }
  Json slice = Json::array();
  // Paging applies to the filtered rows, and the reply carries the count of all matches. With 25
  // matches, offset 20 and limit 10, this copies items 20 to 24; an offset beyond the end copies
  // none.
  for (qint64 i = page.offset; i < qint64(matched.size()) && i < page.offset + page.limit; ++i)
    slice.push_back(matched[size_t(i)]);
  return {200, pagedReply(slice, qint64(matched.size()), page)};
}

// The student's earliest request of a kind still waiting for the office.
std::optional<DeskRow> pendingRequest(Db &db, const QString &school, const QString &studentId, const QString &type) {
  for (DeskRow &row : deskRows(db, school, "certificate", studentId))
    if (textCertificate(row.data, "student_id") == studentId && textCertificate(row.data, "cert_type") == type &&
        textCertificate(row.data, "status") == u"pending")
      return row;
  return std::nullopt;
}

// Builds the whole row in memory, then either writes it over the student's waiting request or
// inserts it as a new one. The checks that can refuse the body come before either write and rely
// on invalid and fail not returning.
Reply issue(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString type = requiredText(body, "cert_type");
  if (!prefixes().count(type))
    invalid(422, u"cert_type is not a certificate type."_s, u"invalid_field"_s, Json{{"field", "cert_type"}});
  // Comes after the type check, so an unknown type is answered with 422 and not with a missing
  // page right.
  requireTypePage(s, r, type);
  const QString name = requiredText(body, "student_name").trimmed();
  if (name.isEmpty()) invalid(422, u"student_name is required."_s, u"invalid_field"_s, Json{{"field", "student_name"}});
  QString status = optionalText(body, "status").value_or(u"pending"_s);
  // The older word is still accepted but stored as "pending", the only spelling that summary,
  // pendingRequest and familyList recognise.
  if (status == u"requested") status = u"pending"_s;
  if (status != u"issued" && status != u"pending")
    invalid(422, u"status must be issued or pending."_s, u"invalid_field"_s, Json{{"field", "status"}});
  const QDate today = QDate::currentDate();
  // a certificate issued without a date is issued today
  QString issued = optionalText(body, "issued_date").value_or(QString());
  // Filled in before parsing, so the default passes the same check as a typed date and also
  // supplies the year for the number.
  if (status == u"issued" && issued.isEmpty()) issued = today.toString(Qt::ISODate);
  const QDate issuedOn = QDate::fromString(issued, u"yyyy-MM-dd"_s);
  if (status == u"issued" && (!issuedOn.isValid() || issuedOn > today))
    invalid(422, u"issued_date must be a date, not after today."_s, u"invalid_field"_s, Json{{"field", "issued_date"}});
  // the signatory the form names; the service signs as the office only when none is named
  const QString approver = optionalText(body, "approved_by").value_or(QString()).trimmed();
  // Without a student id the certificate is still stored, but no bills are looked up, no request
  // is settled, and no family list will show it.
  const QString studentId = optionalText(body, "student_id").value_or(QString());
  // a college's student is on its roll, whether or not it signs in
  if (!studentId.isEmpty() && !college::pupilOf(s.db, r.school(), studentId)) fail(404, u"Student not found."_s);
  // The id made here is provisional when a waiting request is found below, as the request's own id
  // then replaces it. Number and issue date stay null until the certificate is issued, while a
  // named approver is kept even on a pending one.
  Json row{{"id", str(newId())},
           {"student_id", studentId.isEmpty() ? Json(nullptr) : Json(str(studentId))},
           {"student_name", str(name)},
           {"adm_no", str(optionalText(body, "adm_no").value_or(QString()))},
           {"class_section", str(optionalText(body, "class_section").value_or(QString()))},
           {"cert_type", str(type)},
           {"certificate_no", status == u"issued" ? Json(str(nextNumber(s.db, r.school(), type, issuedOn))) : Json(nullptr)},
           {"status", str(status)},
           {"request_date", str(today.toString(Qt::ISODate))},
           {"issued_date", status == u"issued" ? Json(str(issued)) : Json(nullptr)},
           {"approved_by", approver.isEmpty() ? (status == u"issued" ? Json("Office") : Json(nullptr)) : Json(str(approver))}};
  // a transfer or fee certificate names what is still due: the larger of what her bills (not
  // cancelled) still owe and the form's Due Amount; it is issued all the same
  if (type == u"transfer" || type == u"fee") {
    // The sum is kept in whole paise so that adding several bills brings no rounding. It stays 0
    // when no student is given, and then the form's amount alone decides.
    qint64 owed = 0;
    if (!studentId.isEmpty())
      for (const FeeInvoice &inv : feeInvoices(s.db, r.school()))
        if (inv.studentId == studentId) owed += inv.owed();
    // An absent or null amount is no error and leaves the figure from the bills.
    const auto typed = body.find("due_amount");
    if (typed != body.end() && !typed->is_null()) {
      // The number test has to stand first, because reading a string as a double would throw
      // instead of giving this 422.
      if (!typed->is_number() || typed->get<double>() < 0 || !isMoneyAmount(typed->get<double>()))
        invalid(422, u"due_amount must be an amount of 0 or more."_s, u"invalid_field"_s, Json{{"field", "due_amount"}});
      // The typed rupees are turned into paise before the comparison. Bills owing 150000 paise
      // against a typed 1200 rupees, which is 120000 paise, leave 1500 rupees as the amount due; a
      // typed 1800 would win.
      owed = std::max(owed, paiseOf(typed->get<double>()));
    }
    // Written even when it is 0, which certificateSentence reads as nothing due. Storing it in the
    // row fixes the figure, so later payments do not change the wording of this certificate.
    row["due_amount"] = rupeesJson(owed);
  }
  // Optional blocks from the form, stored unchanged when they are objects and left out without an
  // error otherwise.
  if (body.contains("attendance") && body["attendance"].is_object()) row["attendance"] = body["attendance"];
  if (body.contains("transfer") && body["transfer"].is_object()) row["transfer"] = body["transfer"];
  // issuing the kind a family asked for settles that request: the register keeps one certificate,
  // the request's own, now issued (its purpose and the day it was asked for stay)
  if (status == u"issued" && !studentId.isEmpty())
    if (std::optional<DeskRow> asked = pendingRequest(s.db, r.school(), studentId, type)) {
      // Keeping the id lets a family open the certificate under the id it already got for its
      // request. Everything else in the request is replaced by the office's form, so a new field
      // that should survive issuing must be added to this list.
      for (const char *kept : {"id", "purpose", "request_date"})
        if (asked->data.contains(kept)) row[kept] = asked->data[kept];
      // Saved under the stored row's own id, and the return below keeps the insert from adding a
      // second certificate.
      saveDeskRow(s.db, r.school(), asked->id, row);
      return {201, row};
    }
  insertDeskRow(s.db, r.school(), "certificate", studentId, row);
  return {201, row};
}

// Looks for the id inside the row's data, the one sent to clients, and not the id of the DeskRow
// that holds it; saving needs the latter. The search stays within one school, so an id from
// another school is simply not found.
std::optional<DeskRow> certificateById(Db &db, const QString &school, const QString &id) {
  for (DeskRow &row : deskRows(db, school, "certificate"))
    if (textCertificate(row.data, "id") == id) return row;
  return std::nullopt;
}

// Goes through the register once and counts by status and by type together.
Reply summary(Service &s, const Request &r) {
  requireStaff(r.who());
  qint64 total = 0, issued = 0, pending = 0, verified = 0, rejected = 0;
  std::vector<std::pair<QString, qint64>> types;
  for (const DeskRow &row : deskRows(s.db, r.school(), "certificate")) {
    const QString status = textCertificate(row.data, "status"), type = textCertificate(row.data, "cert_type");
    ++total;
    // Each comparison adds 1 or 0. Revoked rows have no counter of their own and show only in the
    // total, so the four status counts can add up to less than the total.
    issued += status == u"issued";
    pending += status == u"pending";
    verified += status == u"verified";
    rejected += status == u"rejected";
    // A plain list rather than a map, so the types are reported in the order in which they first
    // turn up in the register.
    auto it = std::find_if(types.begin(), types.end(), [&](const auto &t) { return t.first == type; });
    if (it == types.end()) types.emplace_back(type, 1);
    else ++it->second;
  }
  Json list = Json::array();
  for (const auto &[type, n] : types) list.push_back(Json{{"cert_type", str(type)}, {"value", n}});
  return {200, Json{{"total", total}, {"issued", issued}, {"pending", pending}, {"verified", verified},
                    {"rejected", rejected}, {"types", list}}};
}

// Changes the status in place and adds the reason and the day. Number, issue date and the other
// fields stay, and document needs them to show the certificate as it was issued.
Reply revoke(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString reason = requiredText(body, "reason").trimmed();
  // Measured after trimming, so spaces alone do not make a reason.
  if (reason.size() < 3)
    invalid(422, u"The reason must have at least 3 characters."_s, u"invalid_field"_s, Json{{"field", "reason"}});
  std::optional<DeskRow> row = certificateById(s.db, r.school(), r.params[0]);
  if (!row) fail(404, u"Certificate not found."_s);
  const QString status = textCertificate(row->data, "status");
  // A verified certificate may be revoked as well. A second attempt on the same one gets 409,
  // because its status is by then "revoked" and the first reason is kept.
  if (status != u"issued" && status != u"verified") fail(409, u"Only an issued certificate can be revoked."_s);
  row->data["status"] = "revoked";
  row->data["revoke_reason"] = str(reason);
  row->data["revoked_at"] = str(QDate::currentDate().toString(Qt::ISODate));
  saveDeskRow(s.db, r.school(), row->id, row->data);
  return {200, row->data};
}

// The shared rule for what a family may see, used by both the list and the document. Revoked is
// left out here, and document lets it through by a test of its own.
bool shownToFamily(const Json &c) {
  const QString status = textCertificate(c, "status");
  return status == u"issued" || status == u"verified";
}

// With `requests`, the family's own requests come too: pending and refused ones.
Json familyList(Service &s, const QString &schoolId, const QString &studentId, bool requests = false) {
  Json rows = Json::array();
  for (const DeskRow &row : deskRows(s.db, schoolId, "certificate")) {
    if (textCertificate(row.data, "student_id") != studentId) continue;
    const QString status = textCertificate(row.data, "status");
    if (shownToFamily(row.data) || (requests && (status == u"pending" || status == u"rejected"))) rows.push_back(row.data);
  }
  return rows;
}

// A parent's request: a pending certificate the office decides on.
Reply requestCertificate(Service &s, const Request &r) {
  const QString child = ownChild(s, r, r.params[0]);
  const Json &body = requiredObject(r.body);
  const QString type = requiredText(body, "cert_type");
  if (!prefixes().count(type))
    invalid(422, u"cert_type is not a certificate type."_s, u"invalid_field"_s, Json{{"field", "cert_type"}});
  const QString purpose = requiredText(body, "purpose").trimmed();
  if (purpose.size() < 3) invalid(422, u"The purpose must have at least 3 characters."_s, u"invalid_field"_s, Json{{"field", "purpose"}});
  // Name, admission number and class are taken from the student's record, so a parent cannot put
  // other particulars on the request. COALESCE is needed because joining text with NULL in SQL
  // gives NULL, which would lose the whole name when the last name is missing.
  QSqlQuery q = s.db.run(u"SELECT s.admission_no, s.first_name || ' ' || COALESCE(s.last_name, ''), "
                         u"COALESCE(c.name, '') || ' - ' || COALESCE(sec.name, '') FROM students s "
                         u"LEFT JOIN sections sec ON sec.id = s.section_id LEFT JOIN classes c ON c.id = sec.class_id "
                         u"WHERE s.school_id = ? AND s.id = ?"_s,
                         {r.school(), child});
  if (!q.next()) fail(404, u"Student not found."_s);
  // Uses the same keys as a row built by issue, plus purpose. The status "pending" and the student
  // id are what pendingRequest later matches to settle it.
  Json row{{"id", str(newId())},
           {"student_id", str(child)},
           {"student_name", str(q.value(1).toString().trimmed())},
           {"adm_no", str(q.value(0).toString())},
           {"class_section", str(q.value(2).toString())},
           {"cert_type", str(type)},
           {"certificate_no", nullptr},
           {"status", "pending"},
           {"purpose", str(purpose)},
           {"request_date", str(QDate::currentDate().toString(Qt::ISODate))},
           {"issued_date", nullptr},
           {"approved_by", nullptr}};
  insertDeskRow(s.db, r.school(), "certificate", child, row);
  return {201, row};
}

// "Class " and the class, said once: a class already named "Class 12 - A" keeps its own word.
QString classPhrase(const QString &classSection) {
  // The word must be followed by a space or the end of the text. "class 9 - B" is kept as it is,
  // "10 - A" becomes "Class 10 - A", and "Classic - A" gets the word in front because its first
  // word is a different one.
  static const QRegularExpression named(u"^class(\\s|$)"_s, QRegularExpression::CaseInsensitiveOption);
  return named.match(classSection.trimmed()).hasMatch() ? classSection.trimmed() : u"Class "_s + classSection;
}

// Each kind's heading, as the office's register titles it.
QString headingOf(const QString &kind) {
  // Needs a heading for each key of prefixes. An unknown kind falls back to "Certificate" instead
  // of throwing, so an odd stored row can still be rendered.
  static const std::map<QString, QString> headings{
      {u"bonafide"_s, u"Bonafide Certificate"_s},       {u"transfer"_s, u"School Leaving Certificate"_s},
      {u"character"_s, u"Character Certificate"_s},     {u"study"_s, u"Study Certificate"_s},
      {u"conduct"_s, u"Conduct Certificate"_s},         {u"migration"_s, u"Migration Certificate"_s},
      {u"provisional"_s, u"Provisional Certificate"_s}, {u"fee"_s, u"Fee / No Dues Certificate"_s},
      {u"attendance"_s, u"Attendance Certificate"_s},   {u"experience"_s, u"Experience Certificate"_s},
      {u"salary"_s, u"Salary Certificate"_s},           {u"insurance"_s, u"Insurance Certificate"_s}};
  const auto it = headings.find(kind);
  return it == headings.end() ? u"Certificate"_s : it->second;
}

// The day a certificate speaks from: its issue date, else the day it was asked for, else today.
QDate certificateDayOf(const Json &c) {
  // The order of the keys is the order of preference. Cutting to ten characters drops a time part,
  // so "2026-04-05T10:30" reads as 5 April 2026. An empty or unreadable value moves on to the next
  // key.
  for (const char *key : {"issued_date", "request_date"}) {
    const QDate day = QDate::fromString(textCertificate(c, key).trimmed().left(10), Qt::ISODate);
    if (day.isValid()) return day;
  }
  return QDate::currentDate();
}

// The school's academic year holding the day, by its name; else the April-to-March year, "2026–27".
QString yearLabelOf(Db &db, const QString &schoolId, const QDate &day) {
  const QString iso = day.toString(Qt::ISODate);
  // ISO dates sort as text in date order, so plain string comparison works once both ends are cut
  // to ten characters. Both ends are inclusive, and where years overlap the one that starts latest
  // wins.
  const QString named = db.scalar(u"SELECT name FROM academic_years WHERE school_id = ? AND start_date IS NOT NULL AND "
                                  "end_date IS NOT NULL AND substr(start_date, 1, 10) <= ? AND substr(end_date, 1, 10) >= ? "
                                  "AND trim(name) <> '' ORDER BY start_date DESC LIMIT 1"_s,
                                  {schoolId, iso, iso})
                            .toString()
                            .trimmed();
  if (!named.isEmpty()) return named;
  // January to March belong to the year that began the April before: 15 February 2026 gives
  // "2025–26" and 1 April 2026 gives "2026–27". The padding matters at a century, where 1999 gives
  // "1999–00".
  const int start = day.month() >= 4 ? day.year() : day.year() - 1;
  return QString::number(start) + u"–"_s + QString::number((start + 1) % 100).rightJustified(2, u'0');
}

// The sentence of the office's register for the certificate, word for word: its kind, and for a
// leaving or fee certificate what was still due when it was issued.
QString certificateSentence(const Json &c, const QString &year) {
  // Empty particulars are shown as a dash, so the sentence has no gap. The dash is put in before
  // classPhrase, which makes a missing class read "Class —".
  const auto dash = [](const QString &t) { return t.isEmpty() ? u"—"_s : t; };
  const QString n = textCertificate(c, "student_name"), a = dash(textCertificate(c, "adm_no")),
                cls = classPhrase(dash(textCertificate(c, "class_section"))), kind = textCertificate(c, "cert_type");
  const auto amount = c.find("due_amount");
  // A row without a numeric due_amount counts as owing nothing, and dues then stays empty. The
  // transfer and fee wordings below choose by that emptiness.
  const double due = amount != c.end() && amount->is_number() ? amount->get<double>() : 0;
  const QString dues = due > 0 ? inrExact(due) : QString();
  const QString lead = u"This is to certify that "_s + n;
  if (kind == u"transfer")
    return lead + u", bearing Admission No. "_s + a + u", was a bonafide student of "_s + cls +
           u" of this school. This Transfer Certificate is granted on request. The student's conduct during their stay "
           u"in the school was satisfactory and "_s +
           (dues.isEmpty() ? u"no dues are pending."_s : u"dues of "_s + dues + u" are pending."_s);
  if (kind == u"character")
    return lead + u", Admission No. "_s + a + u", of "_s + cls +
           u", has been a student of this school and bears a good moral character. We wish the student success in all "
           u"future endeavours."_s;
  if (kind == u"study")
    return lead + u", Admission No. "_s + a + u", is a bonafide student studying in "_s + cls +
           u" of this school during the academic year "_s + year + u". This certificate is issued for study purposes on request."_s;
  // Has to stand before the plain fee case, which takes every remaining fee certificate and states
  // that all fees are paid.
  if (kind == u"fee" && !dues.isEmpty())
    return lead + u", Admission No. "_s + a + u", of "_s + cls + u", has fee dues of "_s + dues +
           u" pending against the student for the academic year "_s + year + u"."_s;
  if (kind == u"fee")
    return lead + u", Admission No. "_s + a + u", of "_s + cls + u", has paid all the prescribed school fees for the academic year "_s +
           year + u". No fee dues are pending against the student."_s;
  // The wording for bonafide and for every kind without a sentence of its own, such as conduct,
  // migration or salary.
  return lead + u", bearing Admission No. "_s + a + u", is a bonafide student of "_s + cls +
         u" of this school during the academic year "_s + year + u". The particulars above are as per the school records."_s;
}

// The server's own rendering of an issued certificate: the page the office's register prints,
// its number, date, heading, sentence and signatory. A revoked one still reads as it was issued,
// marked revoked.
Json document(Service &s, const QString &schoolId, const QString &studentId, const QString &id) {
  std::optional<DeskRow> row = certificateById(s.db, schoolId, id);
  // Someone else's certificate gets the same 404 as a missing one, so the answer does not tell
  // whether the id exists. The lines below read the row and count on fail not returning.
  if (!row || textCertificate(row->data, "student_id") != studentId) fail(404, u"Certificate not found."_s);
  const Json &c = row->data;
  const bool revoked = textCertificate(c, "status") == u"revoked";
  // Pending and rejected rows have no document; revoked ones do, and the flag in the reply tells
  // the client to mark them.
  if (!revoked && !shownToFamily(c)) fail(404, u"Certificate not found."_s);
  const QString schoolName = s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {schoolId}).toString();
  // Names, class and signatory are stored text, so each inserted value goes through this to keep
  // characters such as < and & from being read as markup.
  const auto esc = [](const QString &t) { return t.toHtmlEscaped(); };
  const QString number = textCertificate(c, "certificate_no");
  const QString signatory = textCertificate(c, "approved_by").trimmed();
  const QDate day = certificateDayOf(c);
  // All seven values go into one arg call, which replaces the markers in a single pass. With
  // chained calls, a "%3" inside a school's name would be taken for a marker and filled by a later
  // value. A row without a number uses its heading as the title and a dash as reference.
  const QString html =
      u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
      u"<h2 style=\"text-align:center\">%2</h2><hr>"
      u"<table style=\"width:100%\"><tr><td>Ref No: %3</td><td style=\"text-align:right\">Date: %4</td></tr></table>"
      u"<h3 style=\"text-align:center;text-transform:uppercase\">%5</h3><p style=\"text-align:justify\">%6</p>"
      u"<p style=\"text-align:right\"><b>%7</b><br>Principal</p></body></html>"_s.arg(
          esc(number.isEmpty() ? headingOf(textCertificate(c, "cert_type")) : number), esc(schoolName),
          esc(number.isEmpty() ? u"—"_s : number), esc(dayMonthYear(day, true)), esc(headingOf(textCertificate(c, "cert_type"))),
          esc(certificateSentence(c, yearLabelOf(s.db, schoolId, day))), esc(signatory.isEmpty() ? u"Principal"_s : signatory));
  return Json{{"html", str(html)}, {"revoked", revoked}};
}

// Finds the student through the signed-in account within its school, so no id from the request is
// involved. An account not linked to a student gets 404.
QString ownStudent(Service &s, const Request &r) {
  const QVariant student =
      s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s, {r.school(), r.who().userId});
  if (!student.isValid()) fail(404, u"No student record for this account."_s);
  return student.toString();
}

// A few certificates of the last weeks, so the register and the earlier-certificate check
// have something to find; the demo student and the demo parent's child come first, so their
// own lists hold an issued one.
void seedCertificates(Db &db) {
  QSqlQuery q = db.run(u"SELECT id FROM schools WHERE slug = 'kavreldemo'"_s);
  if (!q.next()) return;
  const QString school = q.value(0).toString();
  // The marker row decides, not the certificates, so the demo rows are written once and do not
  // come back on later starts.
  if (!deskRows(db, school, "certificates_seeded").empty()) return;
  // The marker is written in the same unit as the certificates. If one insert fails, no marker
  // remains and the next start can seed again.
  db.atomically([&] {
    // Students with a login sort first, then those whose guardian has one. The first two places
    // matter because the status list below starts with two issued certificates.
    QSqlQuery st = db.run(u"SELECT s.id, s.admission_no, s.first_name || ' ' || COALESCE(s.last_name, ''), "
                          u"COALESCE(c.name, '') || ' - ' || COALESCE(sec.name, '') FROM students s "
                          u"LEFT JOIN sections sec ON sec.id = s.section_id LEFT JOIN classes c ON c.id = sec.class_id "
                          u"WHERE s.school_id = ? ORDER BY (s.user_id IS NOT NULL) DESC, "
                          u"EXISTS (SELECT 1 FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id "
                          u"WHERE sg.student_id = s.id AND g.user_id IS NOT NULL) DESC, s.admission_no LIMIT 6"_s,
                          {school});
    // Type and status are read by position, one pair for each student, and both arrays have as
    // many entries as the LIMIT allows. Raising the limit alone would read past their ends; fewer
    // than six students just leave the last pairs unused.
    const char *types[] = {"bonafide", "character", "transfer", "bonafide", "study", "fee"};
    const char *statuses[] = {"issued", "issued", "pending", "issued", "rejected", "issued"};
    const QDate today = QDate::currentDate();
    // signed by the principal, as the office's own form names the signatory
    const QString principal = db.scalar(u"SELECT TRIM(first_name || ' ' || COALESCE(last_name, '')) FROM staff "
                                        u"WHERE school_id = ? AND designation = 'Principal' ORDER BY employee_no LIMIT 1"_s,
                                        {school})
                                  .toString();
    // Falls back to "Office", the same word issue uses when no approver is named, if the school
    // has no principal on its staff or the name is blank.
    const Json signatory = principal.isEmpty() ? Json("Office") : Json(str(principal));
    int n = 0;
    while (st.next()) {
      const QString type = QString::fromLatin1(types[n]);
      const bool issued = QByteArray(statuses[n]) == "issued";
      // Starts 20 days back and moves three days forward with each row, so the sixth falls 5 days
      // ago. All dates therefore stay in the past, as issue demands of an issued certificate.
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
               {"approved_by", issued ? signatory : Json(nullptr)}};
      // Must happen inside the loop: the next call of nextNumber counts this row. With no earlier
      // rows, the two bonafide certificates, in first and fourth place, end in 0001 and 0002.
      insertDeskRow(db, school, "certificate", st.value(0).toString(), row);
      ++n;
    }
    insertDeskRow(db, school, "certificates_seeded", QString(), Json{{"id", str(newId())}});
  });
}

} // namespace

// Seeds first, then registers the handlers. They capture the service by reference, so it has to
// live at least as long as the router.
void addCertificateRoutes(Router &router, Service &s) {
  seedCertificates(s.db);
  router.add("GET", u"/api/erp/certificates"_s, Access::school, [&s](const Request &r) { return list(s, r); });
  router.add("POST", u"/api/erp/certificates"_s, Access::school, [&s](const Request &r) { return issue(s, r); });
  router.add("GET", u"/api/erp/certificates/summary"_s, Access::school, [&s](const Request &r) { return summary(s, r); });
  router.add("POST", u"/api/erp/certificates/{}/revoke"_s, Access::school, [&s](const Request &r) { return revoke(s, r); });
  // The return type is spelled out on these handlers because a braced list alone does not let the
  // compiler deduce one. No requests are asked for here, so a student sees issued and verified
  // certificates only.
  router.add("GET", u"/api/erp/certificates/mine"_s, members, [&s](const Request &r) -> Reply {
    return {200, familyList(s, r.school(), ownStudent(s, r))};
  });
  // The only placeholder is the certificate's id; the student comes from the account, and document
  // refuses a certificate that is not theirs.
  router.add("GET", u"/api/erp/certificates/mine/{}/document"_s, members, [&s](const Request &r) -> Reply {
    return {200, document(s, r.school(), ownStudent(s, r), r.params[0])};
  });
  router.add("GET", u"/api/erp/guardians/me/children/{}/certificates"_s, members, [&s](const Request &r) -> Reply {
    // Only the exact text "true" turns the requests on; "1" or "True" leaves them out.
    const bool requests = r.arg(u"requests"_s).value_or(QString()) == u"true";
    return {200, familyList(s, r.school(), ownChild(s, r, r.params[0]), requests)};
  });
  router.add("POST", u"/api/erp/guardians/me/children/{}/certificates/request"_s, members,
             [&s](const Request &r) { return requestCertificate(s, r); });
  // The first placeholder is the child and the second the certificate. The child goes through
  // ownChild, and document then ties the certificate to that child, so both ids have to fit
  // together.
  router.add("GET", u"/api/erp/guardians/me/children/{}/certificates/{}/document"_s, members,
             [&s](const Request &r) -> Reply { return {200, document(s, r.school(), ownChild(s, r, r.params[0]), r.params[1])}; });
}

} // namespace kavrel::standin
