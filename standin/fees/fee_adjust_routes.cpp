// Concession types, the concessions awarded to students and fee refunds under /api/payments.
#include "fees/fee_store.h"
#include "admissions/number_series.h"
#include "finance_ledger/ledger_store.h"
#include "service/clock.h"
#include "service/list_query.h"
#include "service/routes.h"

#include <QDateTime>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Lists concession types, moves student awards and invoice refunds through their status steps, and
// creates the tables that hold them. addFeeAdjustRoutes creates the tables and then binds the
// paths to free functions that take the Service and the Request. A write handler checks the body,
// holds the stored status or balance against what is asked, writes, and answers with the row read
// back. The SELECT constants and the JSON functions share column positions, so the two halves of a
// pair must change together. Amounts are integer paise in the tables and rupees in the JSON.
QString stamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }
QString today() { return clock::today().toString(Qt::ISODate); }

// Every type as a plain list; switched-off ones only when asked for.
Reply concessionTypes(Service &s, const Request &r) {
  // The exact text "true" lifts the filter; a missing argument or another value such as "1" keeps
  // it. The flag is bound into the statement itself, where a true value makes the OR hold for
  // inactive rows too.
  const bool all = r.arg(u"include_inactive"_s).value_or(QString()) == u"true";
  QSqlQuery q = s.db.run(u"SELECT id, name, kind, value, needs_approval, is_active, description, code, value_type, max_amount, component_id "
                         "FROM fee_concessions WHERE school_id = ? AND (? OR is_active = 1) ORDER BY name"_s,
                         {*r.who().schoolId, all});
  Json rows = Json::array();
  while (q.next()) {
    // Columns are read by position and not in SELECT order: code is column 7 and value_type column
    // 8. A column inserted in the middle of the SELECT would shift the values after it without an
    // error.
    Json row = Json::object();
    row["id"] = str(q.value(0).toString());
    row["name"] = str(q.value(1).toString());
    row["code"] = str(q.value(7).toString());
    row["kind"] = str(q.value(2).toString());
    row["value_type"] = str(q.value(8).toString());
    // The value is kept in hundredths for percentages as well as for rupees: 12.5 percent is
    // stored as 1250 and read back as 12.5, just as 500 rupees is stored as 50000.
    row["value"] = rupeesJson(q.value(3).toLongLong());
    row["max_amount"] = rupeesJson(q.value(9).toLongLong());
    row["component_id"] = textOrNull(q.value(10));
    row["needs_approval"] = q.value(4).toInt() != 0;
    row["is_active"] = q.value(5).toInt() != 0;
    row["description"] = textOrNull(q.value(6));
    rows.push_back(row);
  }
  return {200, rows};
}

// The column order here is what awardJson reads by number. The left joins keep an award whose
// student or concession row is gone, with null names instead of a lost row. The text ends in a
// space because callers append their WHERE straight to it.
const QString awardSelect =
    u"SELECT a.id, a.status, a.student_id, TRIM(st.first_name || ' ' || COALESCE(st.last_name, '')), st.admission_no, "
    "a.concession_id, c.name, a.reason, a.approved_on, a.academic_year_id, a.created_at, a.decision_note "
    "FROM student_concessions a LEFT JOIN students st ON st.id = a.student_id "
    "LEFT JOIN fee_concessions c ON c.id = a.concession_id "_s;

// Reads the current row, so the caller must have had next() succeed on a query built from
// awardSelect.
Json awardJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["status"] = str(q.value(1).toString());
  row["student_id"] = str(q.value(2).toString());
  row["student_name"] = textOrNull(q.value(3));
  row["admission_no"] = textOrNull(q.value(4));
  row["concession_id"] = str(q.value(5).toString());
  row["concession_name"] = textOrNull(q.value(6));
  row["reason"] = textOrNull(q.value(7));
  row["approved_on"] = textOrNull(q.value(8));
  row["academic_year_id"] = textOrNull(q.value(9));
  row["created_at"] = str(q.value(10).toString());
  // the note of the last decision, apart from the reason the award was made for
  row["decision_note"] = textOrNull(q.value(11));
  return row;
}

// The school is part of the condition, so an id that belongs to another school answers 404 exactly
// like an id that does not exist.
Json readAward(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(awardSelect + u"WHERE a.school_id = ? AND a.id = ?"_s, {school, id});
  if (!q.next()) fail(404, u"Concession award not found."_s);
  return awardJson(q);
}

Reply awards(Service &s, const Request &r) {
  requireStaff(r.who());
  // Each filter is bound twice, once for the IS NULL test and once for the comparison. A null
  // value makes the first test true and so turns that filter off.
  const QVariant status = nullable(r.arg(u"status"_s));
  const QVariant year = nullable(r.arg(u"academic_year_id"_s));
  // The count and the page share this condition so that the total matches the rows listed. Both
  // statements must therefore name the table "a".
  const QString where = u"WHERE a.school_id = ? AND (? IS NULL OR a.status = ?) AND (? IS NULL OR a.academic_year_id = ?) "_s;
  // The bindings listed cover the WHERE alone. The two placeholders of LIMIT and OFFSET are left
  // to pagedRows, and rowid settles the order of awards created at the same moment.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM student_concessions a "_s + where,
                          awardSelect + where + u"ORDER BY a.created_at DESC, a.rowid DESC LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId, status, status, year, year}},
                         awardJson)};
}

// Does the work of both creating routes, which differ only in where the student id comes from. The
// award starts as approved or pending depending on the concession's own needs_approval flag, not
// on anything in the body.
Reply awardTo(Service &s, const Request &r, const QString &student) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString concession = requiredText(body, "concession_id");
  // no year named: the school's current one
  QString year = optionalText(body, "academic_year_id").value_or(QString()).trimmed();
  // A session marked current sorts first; if none is marked, the one with the latest start date is
  // taken.
  if (year.isEmpty())
    year = s.db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? ORDER BY is_current DESC, start_date DESC LIMIT 1"_s,
                       {school})
               .toString();
  // Still empty at this point means the school has no session to fall back on.
  if (year.isEmpty()) invalid(422, u"academic_year_id is required."_s, u"missing_field"_s, Json{{"field", "academic_year_id"}});
  if (!s.db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND id = ?"_s, {school, student}).isValid())
    invalid(422, u"No such student in this school."_s, u"invalid_field"_s, Json{{"field", "student_id"}});
  // Column 0 is needs_approval and column 1 is is_active; the first is read again further down,
  // once the duplicate check has passed.
  QSqlQuery c = s.db.run(u"SELECT needs_approval, is_active FROM fee_concessions WHERE school_id = ? AND id = ?"_s, {school, concession});
  if (!c.next()) invalid(422, u"No such concession."_s, u"invalid_field"_s, Json{{"field", "concession_id"}});
  if (c.value(1).toInt() == 0) invalid(409, u"This concession is switched off."_s, u"concession_inactive"_s);
  // Only pending and approved awards block a new one. After a rejection or a withdrawal the same
  // student can be given the same concession for the same year again.
  if (s.db.scalar(u"SELECT 1 FROM student_concessions WHERE school_id = ? AND student_id = ? AND concession_id = ? AND "
                  "academic_year_id = ? AND status IN ('pending', 'approved')"_s,
                  {school, student, concession, year})
          .isValid())
    invalid(409, u"This student already holds this concession for the year."_s, u"duplicate"_s);
  // A concession that needs no approval is stored as approved with today's date. Otherwise
  // approved_on stays null until decideAward fills it.
  const bool direct = c.value(0).toInt() == 0;
  const QString id = newId();
  s.db.run(u"INSERT INTO student_concessions (id, school_id, student_id, concession_id, academic_year_id, status, reason, "
           "approved_on, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
           {id, school, student, concession, year, direct ? u"approved"_s : u"pending"_s,
            nullable(optionalText(body, "reason")), direct ? QVariant(today()) : QVariant(QMetaType::fromType<QString>()), stamp()});
  return {201, readAward(s, school, id)};
}

Reply createAward(Service &s, const Request &r) { return awardTo(s, r, requiredText(requiredObject(r.body), "student_id")); }

// The student id is the {} segment of the path, so the body needs no student_id here.
Reply createStudentAward(Service &s, const Request &r) { return awardTo(s, r, r.params[0]); }

// pending may become approved, rejected or withdrawn; approved only withdrawn.
Reply decideAward(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString next = requiredText(body, "status");
  // An unknown award ends in a 404 here, before the transition is judged.
  const Json award = readAward(s, school, r.params[0]);
  const QString now = qstr(award["status"].get<std::string>());
  // Rejected and withdrawn are end states, and repeating a status is refused as well: approving an
  // approved award gives 409, so its approval date cannot move.
  const bool allowed = (now == u"pending" && (next == u"approved" || next == u"rejected" || next == u"withdrawn")) ||
                       (now == u"approved" && next == u"withdrawn");
  if (!allowed)
    invalid(409, u"A concession that is "_s + now + u" cannot become "_s + next + u"."_s, u"invalid_transition"_s);
  // the decision's note is its own: the award keeps the reason it was made for
  const auto note = optionalText(body, "reason");
  // A blank note becomes null, and the update writes decision_note in either case. An award
  // approved with the note "ok" and later withdrawn without a note ends with none, so the column
  // speaks for the last decision alone.
  const QString said = note.value_or(QString()).trimmed();
  // The CASE sets the date on approval and leaves it alone otherwise, so a withdrawn award still
  // shows when it had been approved. The new status is bound twice, for the column and for the
  // CASE.
  s.db.run(u"UPDATE student_concessions SET status = ?, decision_note = ?, approved_on = CASE WHEN ? = 'approved' "
           "THEN ? ELSE approved_on END WHERE school_id = ? AND id = ?"_s,
           {next, said.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(said), next, today(), school, r.params[0]});
  return {200, readAward(s, school, r.params[0])};
}

// The name on the invoice is preferred to the student's record. The invoice's seq comes last, as
// column 15, and refundJson also uses it to tell whether the left join found a numbered invoice.
const QString refundSelect =
    u"SELECT f.id, f.status, f.student_id, COALESCE(i.student_name, TRIM(st.first_name || ' ' || COALESCE(st.last_name, ''))), "
    "f.invoice_id, f.amount, f.method, f.reference, f.reason, f.notes, f.refund_no, f.paid_on, f.approved_on, f.created_at, "
    "f.payment_id, i.seq FROM refunds f LEFT JOIN invoices i ON i.id = f.invoice_id LEFT JOIN students st ON st.id = f.student_id "_s;

// A refund as the desk reads it, naming its invoice by the number the invoice's own pages print.
Json refundJson(Db &db, const QString &school, QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["status"] = str(q.value(1).toString());
  row["student_id"] = textOrNull(q.value(2));
  row["student_name"] = textOrNull(q.value(3));
  row["invoice_id"] = str(q.value(4).toString());
  // A null seq sends the lookup to feeInvoice, which is why this function needs the database and
  // the school, unlike awardJson. In a list that is one more lookup for each such row.
  if (!q.value(15).isNull()) {
    row["invoice_no"] = str(invoiceNumber(q.value(15).toLongLong()));
  } else {
    // a college's semester invoice carries its own number
    const std::optional<FeeInvoice> semester = feeInvoice(db, school, q.value(4).toString());
    row["invoice_no"] = semester && !semester->number.isEmpty() ? Json(str(semester->number)) : Json(nullptr);
  }
  row["amount"] = rupeesJson(q.value(5).toLongLong());
  row["method"] = str(q.value(6).toString());
  row["reference"] = textOrNull(q.value(7));
  row["reason"] = textOrNull(q.value(8));
  row["notes"] = textOrNull(q.value(9));
  row["refund_no"] = textOrNull(q.value(10));
  row["paid_on"] = textOrNull(q.value(11));
  row["approved_on"] = textOrNull(q.value(12));
  row["created_at"] = str(q.value(13).toString());
  row["payment_id"] = textOrNull(q.value(14));
  return row;
}

// Used to answer after a write and, inside decideRefund's transaction, to read the status the
// decision starts from.
Json readRefund(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(refundSelect + u"WHERE f.school_id = ? AND f.id = ?"_s, {school, id});
  if (!q.next()) fail(404, u"Refund not found."_s);
  return refundJson(s.db, school, q);
}

Reply refunds(Service &s, const Request &r) {
  requireStaff(r.who());
  const QVariant status = nullable(r.arg(u"status"_s));
  const QString where = u"WHERE f.school_id = ? AND (? IS NULL OR f.status = ?) "_s;
  // The lambda supplies the database and the school that refundJson needs besides the row. Newest
  // refunds come first, with rowid breaking ties.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM refunds f "_s + where,
                          refundSelect + where + u"ORDER BY f.created_at DESC, f.rowid DESC LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId, status, status}},
                         [&](QSqlQuery &q) { return refundJson(s.db, *r.who().schoolId, q); })};
}

qint64 paiseIn(const Json &body, const char *key) {
  const auto it = body.find(key);
  double v = 0;
  bool ok = it != body.end() && it->is_number();
  if (ok) v = it->get<double>();
  if (!ok && it != body.end() && it->is_string()) v = qstr(it->get<std::string>()).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v) || v <= 0 || v >= 1e11)
    invalid(422, QString::fromLatin1(key) + u" must be a positive amount."_s, u"invalid_field"_s, Json{{"field", key}});
  const double paise = std::round(v * 100);
  // The tolerance absorbs binary rounding. 19.99 * 100 falls a hair short of 1999 and passes,
  // while 19.999 * 100 is about 1999.9, a tenth away from 2000, and is refused.
  if (std::fabs(paise - v * 100) > 1e-6)
    invalid(422, QString::fromLatin1(key) + u" has more than two decimals."_s, u"invalid_field"_s, Json{{"field", key}});
  return qint64(paise);
}

// What may still be asked back: paid less refunded and less refunds awaiting a decision.
qint64 stillRefundable(Service &s, const FeeInvoice &invoice) {
  // With 500000 paid, 100000 requested and 50000 rejected, 400000 is left. A rejected refund frees
  // its amount again, and COALESCE gives 0 when the invoice has no refunds.
  const qint64 paid = invoice.paid;
  const qint64 held = s.db.scalar(u"SELECT COALESCE(SUM(amount), 0) FROM refunds WHERE invoice_id = ? AND status IN "
                                  "('requested', 'approved', 'paid')"_s,
                                  {invoice.id})
                          .toLongLong();
  return paid - held;
}

Reply createRefund(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString invoice = requiredText(body, "invoice_id");
  const qint64 amount = paiseIn(body, "amount");
  const QString method = requiredText(body, "method");
  static const QStringList methods{u"bank"_s, u"cash"_s, u"cheque"_s, u"upi"_s};
  if (!methods.contains(method))
    invalid(422, u"method must be one of bank, cash, cheque, upi."_s, u"invalid_field"_s, Json{{"field", "method"}});
  // The balance is read and the row inserted in one transaction. With 1000 rupees left, two
  // requests for 700 must not both be judged against the full 1000.
  return s.db.atomically([&]() -> Reply {
    // a college's semester invoice is refunded as a school's invoice is
    const std::optional<FeeInvoice> inv = feeInvoice(s.db, school, invoice);
    if (!inv) invalid(422, u"No such invoice."_s, u"invalid_field"_s, Json{{"field", "invoice_id"}});
    const qint64 left = stillRefundable(s, *inv);
    // The figure can be negative when more is held by refunds than the invoice now counts as paid,
    // so the detail sent with the error is raised to 0.
    if (amount > left)
      invalid(422, u"The amount is more than can be refunded on this invoice ("_s + QString::number(double(left) / 100.0, 'f', 2) +
                       u" after refunds already asked)."_s,
              u"over_refund"_s, Json{{"refundable", rupeesJson(std::max<qint64>(left, 0))}});
    const auto payment = optionalText(body, "payment_id");
    // Looks the payment up by id with the other filters left empty, then compares its invoice, so
    // that a genuine receipt of another invoice is refused too.
    const auto paidOn = [&](const QString &id) {
      const std::vector<FeePayment> found = feePayments(s.db, school, {id, {}, {}, {}});
      return !found.empty() && found.front().invoiceId == invoice;
    };
    if (payment && !payment->isEmpty() && !paidOn(*payment))
      invalid(422, u"That receipt is not a payment of this invoice."_s, u"invalid_field"_s, Json{{"field", "payment_id"}});
    const QString id = newId();
    // An empty payment_id counts as not given and is stored as null.
    std::optional<QString> against;
    if (payment && !payment->isEmpty()) against = payment;
    const QVariant studentId = inv->studentId.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(inv->studentId);
    // refund_no, approved_on, paid_on and notes stay null here; decideRefund fills them as the
    // refund advances.
    s.db.run(u"INSERT INTO refunds (id, school_id, invoice_id, student_id, payment_id, amount, method, reference, reason, "
             "status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'requested', ?)"_s,
             QVariantList{id, school, invoice, studentId, nullable(against), amount, method,
                          nullable(optionalText(body, "reference")), nullable(optionalText(body, "reason")), stamp()});
    return {201, readRefund(s, school, id)};
  });
}

// requested may become approved or rejected; approved paid or rejected.
Reply decideRefund(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString next = requiredText(body, "status");
  return s.db.atomically([&]() -> Reply {
    const Json refund = readRefund(s, school, r.params[0]);
    const QString now = qstr(refund["status"].get<std::string>());
    // Paid and rejected are end states. Because "paid" cannot be repeated, a refund is numbered
    // and posted to the ledger once.
    const bool allowed = (now == u"requested" && (next == u"approved" || next == u"rejected")) ||
                         (now == u"approved" && (next == u"paid" || next == u"rejected"));
    if (!allowed) invalid(409, u"A refund that is "_s + now + u" cannot become "_s + next + u"."_s, u"invalid_transition"_s);
    // The body's "reason" goes into notes, leaving the reason the refund was asked for untouched.
    // Through COALESCE a decision without a note keeps the earlier one.
    const QVariant note = nullable(optionalText(body, "reason"));
    if (next == u"approved") {
      // The id alone is enough in these updates because readRefund has already found the row under
      // this school.
      s.db.run(u"UPDATE refunds SET status = 'approved', approved_on = ?, notes = COALESCE(?, notes) WHERE id = ?"_s,
               {today(), note, r.params[0]});
    } else if (next == u"paid") {
      // numbered in the session of the day it is paid out
      const QString number =
          series::nextAfter(s.db, u"RFD/"_s + QString::number(series::sessionYear(clock::today())) + u'/', 4,
                            u"SELECT refund_no FROM refunds WHERE school_id = ? AND refund_no LIKE ?"_s, {school});
      // The number is derived from the refund_no values already stored, so it must be saved before
      // another payout asks for the next one. Sharing the transaction ties number, date and status
      // together.
      s.db.run(u"UPDATE refunds SET status = 'paid', paid_on = ?, refund_no = ?, notes = COALESCE(?, notes) WHERE id = ?"_s,
               {today(), number, note, r.params[0]});
      // Posted after the update, when the stored refund already carries its paid status, date and
      // number.
      ledger::postFeeRefunds(s.db, school, r.params[0]);
    } else {
      // The transition check leaves only "rejected" for this branch. The amount then drops out of
      // the sum in stillRefundable and can be asked for again.
      s.db.run(u"UPDATE refunds SET status = 'rejected', notes = COALESCE(?, notes) WHERE id = ?"_s, {note, r.params[0]});
    }
    return {200, readRefund(s, school, r.params[0])};
  });
}

} // namespace

void ensureFeeAdjustTables(Db &db) {
  // Value and max_amount are integers in hundredths, matching how createConcession writes them.
  db.run(uR"(CREATE TABLE IF NOT EXISTS fee_concessions (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, name TEXT NOT NULL, kind TEXT NOT NULL, value INTEGER NOT NULL,
      needs_approval INTEGER NOT NULL DEFAULT 1, is_active INTEGER NOT NULL DEFAULT 1, description TEXT,
      code TEXT NOT NULL DEFAULT '', value_type TEXT NOT NULL DEFAULT 'percent', max_amount INTEGER NOT NULL DEFAULT 0,
      component_id TEXT))"_s);
  // No unique key covers student, concession and year; the query in awardTo is what keeps open
  // awards from doubling.
  db.run(uR"(CREATE TABLE IF NOT EXISTS student_concessions (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, student_id TEXT NOT NULL, concession_id TEXT NOT NULL,
      academic_year_id TEXT NOT NULL, status TEXT NOT NULL, reason TEXT, approved_on TEXT, created_at TEXT NOT NULL,
      decision_note TEXT))"_s);
  // a store made before decisions kept their notes apart
  if (!db.scalar(u"SELECT 1 FROM pragma_table_info('student_concessions') WHERE name = 'decision_note'"_s).isValid())
    db.run(u"ALTER TABLE student_concessions ADD COLUMN decision_note TEXT"_s);
  db.run(uR"(CREATE TABLE IF NOT EXISTS refunds (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, invoice_id TEXT NOT NULL, student_id TEXT, payment_id TEXT,
      amount INTEGER NOT NULL, method TEXT NOT NULL, reference TEXT, reason TEXT, notes TEXT, status TEXT NOT NULL,
      refund_no TEXT, created_at TEXT NOT NULL, approved_on TEXT, paid_on TEXT))"_s);
  // Serves the sum in stillRefundable, which selects by invoice and status.
  db.run(u"CREATE INDEX IF NOT EXISTS refunds_by_invoice ON refunds (invoice_id, status)"_s);
}

void addFeeAdjustRoutes(Router &router, Service &s) {
  ensureFeeAdjustTables(s.db);
  // Wraps a plain handler for the router. The Service is captured by reference and must outlive
  // the routes, while the function pointer is copied.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/payments/fee-concessions", concessionTypes, office("fees", "/setup/fee-structure"));
  on("GET", "/api/payments/student-concessions", awards, office("fees", "/setup/fee-structure"));
  on("POST", "/api/payments/student-concessions", createAward, office("fees", "/setup/fee-structure"));
  // The GET on this same path is bound in addFeeAdminRoutes.
  on("POST", "/api/payments/students/{}/concessions", createStudentAward,
     office("fees", "/setup/fee-structure"));
  on("PATCH", "/api/payments/student-concessions/{}", decideAward, office("fees", "/setup/fee-structure"));
  on("GET", "/api/payments/refunds", refunds, office("fees", "/fees/refunds"));
  on("POST", "/api/payments/refunds", createRefund, office("fees", "/fees/refunds"));
  on("PATCH", "/api/payments/refunds/{}", decideRefund, office("fees", "/fees/refunds"));
}

} // namespace kavrel::standin
