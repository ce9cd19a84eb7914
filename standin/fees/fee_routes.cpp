// Fee items, invoices, payments, reminders and the collection summary under /api/payments.
#include "college/college_desk.h"
#include "records/desk_rows.h"
#include "core/values/rupee_text.h"
#include "home/audit_trail.h"
#include "college/college_store.h"
#include "fees/fee_store.h"
#include "finance_ledger/ledger_store.h"
#include "home/bell.h"
#include "service/list_query.h"
#include "service/paging.h"
#include "service/routes.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// UTC text of fixed width, such as 2025-03-01T09:30:00.000Z, so that ordering by created_at as
// plain text is also ordering by time. The fee item list depends on this.
QString stampFee() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The order here is a contract with invoiceJson, which reads by position 0 to 12: a column put in
// the middle shifts every value after it. The subquery names invoices.id, so a query using these
// columns must select from invoices without an alias. Refunds count once their status is paid, and
// COALESCE turns the sum over no refunds into 0.
const QString invoiceColumns =
    u"id, title, amount, amount_paid, status, student_name, due_date, student_id, discount, fine, created_at, fee_item_id, "
    "(SELECT COALESCE(SUM(r.amount), 0) FROM refunds r WHERE r.invoice_id = invoices.id AND r.status = 'paid')"_s;

// Expects a query positioned on a row of invoiceColumns. Money comes out of the database as whole
// paise and passes through rupeesJson on its way to the reply. The status is worked out from the
// stored one, the due date and today, so it can differ from the column without any write having
// happened.
Json invoiceJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["title"] = str(q.value(1).toString());
  row["amount"] = rupeesJson(q.value(2).toLongLong());
  row["amount_paid"] = rupeesJson(q.value(3).toLongLong());
  // the family, the student and the office read one status
  row["status"] = str(shownInvoiceStatus(q.value(4).toString(), q.value(6).toString(), QDate::currentDate()));
  row["student_name"] = textOrNull(q.value(5));
  row["due_date"] = textOrNull(q.value(6));
  row["student_id"] = textOrNull(q.value(7));
  row["discount"] = rupeesJson(q.value(8).toLongLong());
  row["fine"] = rupeesJson(q.value(9).toLongLong());
  row["created_at"] = str(q.value(10).toString());
  row["fee_item_id"] = textOrNull(q.value(11));
  row["refunded"] = rupeesJson(q.value(12).toLongLong());
  return row;
}

// Reads the nine columns of paymentColumns by position. The payments list selects the same nine
// first and adds its own at 9 and 10, so a new column here has to be fitted into both selects.
Json paymentJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["invoice_id"] = str(q.value(1).toString());
  row["receipt_no"] = str(q.value(2).toString());
  row["amount"] = rupeesJson(q.value(3).toLongLong());
  row["method"] = str(q.value(4).toString());
  row["reference"] = textOrNull(q.value(5));
  row["status"] = str(q.value(6).toString());
  row["created_at"] = str(q.value(7).toString());
  row["student_id"] = textOrNull(q.value(8));
  return row;
}

// The names are unqualified, so this suits a query on payments alone. Joined with invoices, names
// such as id, amount and status would be ambiguous, which is why the payments list spells out its
// columns with a prefix.
const QString paymentColumns = u"id, invoice_id, receipt_no, amount, method, reference, status, created_at, student_id"_s;

// A payment as the payment rows read, the school's and a college's semester ones alike.
Json paymentRowJson(const FeePayment &p) {
  // Must keep the same keys as paymentJson, since clients read both as one kind of row. The status
  // is a constant because the row is built from a payment that has just been taken, and an empty
  // reference or student becomes null, as textOrNull gives for a database row.
  return Json{{"id", str(p.id)},
              {"invoice_id", str(p.invoiceId)},
              {"receipt_no", str(p.receiptNo)},
              {"amount", rupeesJson(p.amount)},
              {"method", str(p.method)},
              {"reference", p.reference.isEmpty() ? Json() : Json(str(p.reference))},
              {"status", "success"},
              {"created_at", str(p.createdAt)},
              {"student_id", p.studentId.isEmpty() ? Json() : Json(str(p.studentId))}};
}

// A positive amount with at most two decimals, in paise.
qint64 amountOf(const Json &body, const char *key, bool allowZero = false) {
  // Accepts a JSON number or numeric text, so 250.5 and " 250.5 " both give 25050 paise. A missing
  // key, another type or unreadable text leaves ok false and ends in the 422 below.
  const auto it = body.find(key);
  double v = 0;
  bool ok = it != body.end() && it->is_number();
  if (ok) v = it->get<double>();
  if (!ok && it != body.end() && it->is_string()) v = qstr(it->get<std::string>()).trimmed().toDouble(&ok);
  // Text can parse to infinity or not-a-number, so finiteness is checked before the value is used.
  // The upper bound keeps the paise below 1e13, well inside a qint64.
  if (!ok || !std::isfinite(v) || v < 0 || (!allowZero && v == 0) || v >= 1e11)
    invalid(422, QString::fromLatin1(key) + u" must be a positive amount."_s, u"invalid_field"_s, Json{{"field", key}});
  // Binary fractions are rarely exact: 19.99 times 100 can land a hair off 1999, so it is rounded
  // and a tiny difference forgiven. For 19.999 the product is about 1999.9, which rounds to 2000
  // and differs by 0.1, so it is refused instead of being rounded silently.
  const double paise = std::round(v * 100);
  if (std::fabs(paise - v * 100) > 1e-6)
    invalid(422, QString::fromLatin1(key) + u" has more than two decimals."_s, u"invalid_field"_s, Json{{"field", key}});
  return qint64(paise);
}

// A missing or empty value gives nothing, which callers store as no date. Other text must be a
// real calendar day, so 2025-02-30 is refused, and it is passed on as it was sent.
std::optional<QString> dateOf(const Json &body, const char *key) {
  const auto text = optionalText(body, key);
  if (!text || text->isEmpty()) return std::nullopt;
  if (!QDate::fromString(*text, Qt::ISODate).isValid())
    invalid(422, QString::fromLatin1(key) + u" must be a date (yyyy-MM-dd)."_s, u"invalid_field"_s, Json{{"field", key}});
  return text;
}

QVariant textOrNone(const std::optional<QString> &v) { return nullable(v); }

// The school is part of the lookup, so an id belonging to another school answers 404 exactly as an
// unknown one does.
Json readInvoice(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT "_s + invoiceColumns + u" FROM invoices WHERE school_id = ? AND id = ?"_s, {school, id});
  if (!q.next()) fail(404, u"Invoice not found."_s);
  return invoiceJson(q);
}

// The invoice's row as the billing lists it, a college's semester invoice too.
Json invoiceRowOf(Service &s, const QString &school, const QString &id) {
  // The semester invoices are searched first. When there is no such list, or the id is not in it,
  // the invoices table is read, which is how a bill raised at a college's own desk is still found;
  // an id in neither ends in readInvoice's 404.
  if (auto semesters = college::semesterInvoices(s.db, school, std::nullopt))
    for (Json &row : *semesters)
      if (college::text(row, "id") == id) return std::move(row);
  return readInvoice(s, school, id);
}

Reply feeItems(Service &s, const Request &r) {
  // Both queries share the one bind list, with the limit and offset coming after it. The rowid
  // settles ties between items created in the same millisecond, so an item does not move between
  // pages. Inactive items are listed too, marked by is_active.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM fee_items WHERE school_id = ?"_s,
                          u"SELECT id, name, description, amount, is_active, due_date FROM fee_items WHERE school_id = ? "
                          "ORDER BY created_at, rowid LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId}},
                         [](QSqlQuery &q) {
                           Json row = Json::object();
                           row["id"] = str(q.value(0).toString());
                           row["name"] = str(q.value(1).toString());
                           row["description"] = textOrNull(q.value(2));
                           row["amount"] = rupeesJson(q.value(3).toLongLong());
                           row["is_active"] = q.value(4).toInt() != 0;
                           row["due_date"] = textOrNull(q.value(5));
                           return row;
                         })};
}

Reply createFeeItem(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString name = requiredText(body, "name").trimmed();
  const qint64 amount = amountOf(body, "amount");
  const QString id = newId();
  const auto a = body.find("is_active");
  // An item is active unless the request sends a literal false. A missing key or a value of
  // another type, such as the text "false", leaves it active.
  const bool active = a == body.end() || !a->is_boolean() || a->get<bool>();
  s.db.run(u"INSERT INTO fee_items (id, school_id, name, description, amount, due_date, is_active, created_at) "
           u"VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
           {id, *r.who().schoolId, name, textOrNone(optionalText(body, "description")), amount,
            textOrNone(dateOf(body, "due_date")), active ? 1 : 0, stampFee()});
  Json out{{"id", str(id)}, {"name", str(name)}, {"amount", rupeesJson(amount)}, {"is_active", active}};
  return {201, out};
}

Reply updateFeeItem(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  // This check ties the item to the caller's school. The updates below match on the id alone and
  // rely on it, so it has to stay ahead of them.
  if (!s.db.scalar(u"SELECT 1 FROM fee_items WHERE school_id = ? AND id = ?"_s, {school, r.params[0]}).isValid())
    fail(404, u"Fee item not found."_s);
  // A field is changed when its key is present and otherwise keeps its stored value, so a request
  // can send just what differs.
  if (body.contains("name")) {
    const QString name = requiredText(body, "name").trimmed();
    s.db.run(u"UPDATE fee_items SET name = ? WHERE id = ?"_s, {name, r.params[0]});
  }
  if (body.contains("amount")) s.db.run(u"UPDATE fee_items SET amount = ? WHERE id = ?"_s, {amountOf(body, "amount"), r.params[0]});
  if (body.contains("description"))
    s.db.run(u"UPDATE fee_items SET description = ? WHERE id = ?"_s, {textOrNone(optionalText(body, "description")), r.params[0]});
  // An empty due_date is present but holds no date, so it clears the stored one. Leaving the key
  // out keeps it.
  if (body.contains("due_date")) s.db.run(u"UPDATE fee_items SET due_date = ? WHERE id = ?"_s, {textOrNone(dateOf(body, "due_date")), r.params[0]});
  // Unlike the other fields, a value of the wrong type is passed over here without an error.
  if (const auto a = body.find("is_active"); a != body.end() && a->is_boolean())
    s.db.run(u"UPDATE fee_items SET is_active = ? WHERE id = ?"_s, {a->get<bool>() ? 1 : 0, r.params[0]});
  QSqlQuery q = s.db.run(u"SELECT id, name, description, amount, is_active, due_date FROM fee_items WHERE id = ?"_s, {r.params[0]});
  q.next();
  return {200, Json{{"id", str(q.value(0).toString())}, {"name", str(q.value(1).toString())}, {"description", textOrNull(q.value(2))},
                    {"amount", rupeesJson(q.value(3).toLongLong())}, {"is_active", q.value(4).toInt() != 0},
                    {"due_date", textOrNull(q.value(5))}}};
}

// Invoices already raised from an item keep their amounts; the item only stops being offered.
Reply deleteFeeItem(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // A DELETE that matches nothing still succeeds, so the row is looked up first to be able to
  // answer 404.
  if (!s.db.scalar(u"SELECT 1 FROM fee_items WHERE school_id = ? AND id = ?"_s, {school, r.params[0]}).isValid())
    fail(404, u"Fee item not found."_s);
  s.db.run(u"DELETE FROM fee_items WHERE school_id = ? AND id = ?"_s, {school, r.params[0]});
  return {200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
}

Reply feeItemUsage(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  if (!s.db.scalar(u"SELECT 1 FROM fee_items WHERE school_id = ? AND id = ?"_s, {school, r.params[0]}).isValid())
    fail(404, u"Fee item not found."_s);
  // Counts cancelled invoices as well, so the number can be higher than the students assignFeeItem
  // would skip for the same item. Once the item is deleted this route answers 404, though invoices
  // may still carry its id.
  const qint64 n = s.db.scalar(u"SELECT COUNT(*) FROM invoices WHERE school_id = ? AND fee_item_id = ?"_s, {school, r.params[0]}).toLongLong();
  return {200, Json{{"invoices", n}}};
}

// Whether a student of the roll is still at the school: a pupil who has left is billed no more.
bool onRollNow(Db &db, const QString &school, const QString &studentId) {
  // COALESCE separates two cases: a student with no status gives an empty but valid value, while
  // an invalid one means there is no such row. The second case alone goes on to the college desk's
  // record.
  QVariant status = db.scalar(u"SELECT COALESCE(status, '') FROM students WHERE school_id = ? AND id = ?"_s, {school, studentId});
  if (!status.isValid())
    if (const auto desk = college::deskStudent(db, school, studentId))
      status = desk->is_object() && desk->contains("status") ? QVariant(valueText((*desk)["status"])) : QVariant(QString());
  // A blank status counts as still on the roll, and case and outer spaces are ignored, so "
  // Active" passes and "left" does not. A student found in neither place is not on the roll.
  const QString now = status.toString().trimmed().toLower();
  return status.isValid() && (now.isEmpty() || now == u"active");
}

// Bills each listed student once from the fee item; a student already billed from it is skipped.
Reply assignFeeItem(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const auto list = body.find("students");
  if (list == body.end() || !list->is_array())
    invalid(422, u"students must be a list."_s, u"invalid_field"_s, Json{{"field", "students"}});
  // The item is read and the bills are raised in one atomic step, so a failure halfway does not
  // leave part of a class billed.
  return s.db.atomically([&]() -> Reply {
    QSqlQuery item = s.db.run(u"SELECT name, amount, due_date FROM fee_items WHERE school_id = ? AND id = ?"_s, {school, r.params[0]});
    if (!item.next()) fail(404, u"Fee item not found."_s);
    const QString title = item.value(0).toString();
    const qint64 amount = item.value(1).toLongLong();
    const QVariant due = item.value(2);
    // `skipped` counts the students already billed from the item, and only them; one not on the
    // roll, or who has left, is `not_billed`
    qint64 created = 0, skipped = 0, notBilled = 0;
    // A student listed twice is billed at the first entry and found already billed at the second.
    // With A, A and a B who has left, the reply is created 1, skipped 1, not_billed 1.
    for (const Json &st : *list) {
      // An entry that is not an object, or has no student_id, becomes an empty id and is counted
      // as not billed, so one bad entry does not stop the others.
      const QString id = st.is_object() ? optionalText(st, "student_id").value_or(QString()) : QString();
      // a college's student is on its roll whether or not they sign in
      const std::optional<college::SectionPupil> pupil =
          id.isEmpty() ? std::nullopt : college::pupilOf(s.db, school, id);
      if (!pupil || !onRollNow(s.db, school, id)) {
        ++notBilled;
        continue;
      }
      // A cancelled invoice does not count as billed, so cancelling a wrong bill and assigning the
      // item again raises a new one.
      if (s.db.scalar(u"SELECT 1 FROM invoices WHERE school_id = ? AND fee_item_id = ? AND student_id = ? AND status <> 'cancelled'"_s,
                      {school, r.params[0], id})
              .isValid()) {
        ++skipped;
        continue;
      }
      // a bill names its student as the roll does, whatever name its request sends
      raiseFeeBill(s.db, school, id, pupil->name(), r.params[0], title, amount, due.toString());
      ++created;
    }
    return {200, Json{{"created", created}, {"skipped", skipped}, {"not_billed", notBilled}}};
  });
}

Reply invoices(Service &s, const Request &r) {
  // An account without a school is sent to the platform list first, because everything below
  // dereferences schoolId.
  if (!r.who().schoolId) return platformInvoices(s, r);
  requireStaff(r.who());
  // With no student_id this is null, and "? IS NULL OR student_id = ?" then lets the whole school
  // through. It is bound twice because the condition has two placeholders.
  const QVariant student = nullable(r.arg(u"student_id"_s));
  // a college's billing lists its semester invoices after any raised here, the ones its summary counts
  if (auto semesters = college::semesterInvoices(s.db, *r.who().schoolId, r.arg(u"student_id"_s))) {
    // Semester invoices arrive as finished rows and not from the invoices table, so SQL cannot
    // page over both. The two lists are joined in memory and then cut: with 3 desk bills, 40
    // semester ones and pages of 20, the first page holds the 3 and then 17.
    Json rows = Json::array();
    QSqlQuery q =
        s.db.run(u"SELECT "_s + invoiceColumns +
                     u" FROM invoices WHERE school_id = ? AND (? IS NULL OR student_id = ?) ORDER BY seq"_s,
                 {*r.who().schoolId, student, student});
    while (q.next())
      rows.push_back(invoiceJson(q));
    for (Json &row : *semesters)
      rows.push_back(std::move(row));
    return {200, pageOfAll(rows, pageOf(r))};
  }
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM invoices WHERE school_id = ? AND (? IS NULL OR student_id = ?)"_s,
                          u"SELECT "_s + invoiceColumns +
                              u" FROM invoices WHERE school_id = ? AND (? IS NULL OR student_id = ?) ORDER BY seq LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId, student, student}},
                         invoiceJson)};
}

// The signed-in family's invoices: the student's own, or a guardian's children's.
Reply myInvoices(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  // The family is found from the signed-in user id, never from the request, so no staff check is
  // needed. The user id is bound twice, once as the student's own account and once as a
  // guardian's; UNION drops a student reached both ways.
  const QString family = u" FROM invoices WHERE school_id = ? AND student_id IN ("
                         "SELECT id FROM students WHERE user_id = ? UNION "
                         "SELECT sg.student_id FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id WHERE g.user_id = ?)"_s;
  const QVariantList binds{school, r.who().userId, r.who().userId};
  // a college's semester invoices follow the bills its desk raised, as its office's list has them
  if (auto semesters = college::deskMyInvoices(s.db, r)) {
    Json rows = Json::array();
    for (QSqlQuery q = s.db.run(u"SELECT "_s + invoiceColumns + family + u" ORDER BY seq"_s, binds); q.next();)
      rows.push_back(invoiceJson(q));
    for (Json &row : *semesters) rows.push_back(std::move(row));
    return {200, pageOfAll(rows, pageOf(r))};
  }
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*)"_s + family, u"SELECT "_s + invoiceColumns + family + u" ORDER BY seq LIMIT ? OFFSET ?"_s, binds},
                         invoiceJson)};
}

// The fee pages whose screens raise any bill; the admission pages raise only the admission fee.
const QString billingPages = u"fees::/billing,fees::/payments/add-fee,fees::/payments/bulk-extra-fee"_s;

// The most a pupil's admission fee asks, in paise: its class's entry in the admission settings
// when that is set, else the settings' fee (numbers or numeric text; anything else nothing).
qint64 admissionFeeCap(Service &s, const QString &school, const QString &className) {
  // Returns 0 for settings that are missing, not an object or hold no usable fee. Callers read 0
  // as no fee being set, so nothing can be raised against it.
  const QVariant stored =
      s.db.scalar(u"SELECT value FROM settings WHERE school_id = ? AND key = 'admission_settings'"_s, {school});
  const Json settings = stored.isValid() ? jsonColumn(stored) : Json::object();
  if (!settings.is_object()) return 0;
  // Numbers and numeric text give the same result: 1500.5 and "1500.50" both become 150050 paise.
  // Zero, negative, huge or unreadable values become 0.
  const auto paiseIn = [](const Json &v) -> qint64 {
    bool ok = v.is_number();
    double n = ok ? v.get<double>() : 0;
    if (v.is_string()) n = qstr(v.get<std::string>()).trimmed().toDouble(&ok);
    return ok && std::isfinite(n) && n > 0 && n < 1e11 ? qint64(std::llround(n * 100)) : 0;
  };
  const auto fees = settings.find("classFees");
  if (!className.isEmpty() && fees != settings.end() && fees->is_object()) {
    const auto entry = fees->find(className.toStdString());
    // A null or blank class entry counts as not set and falls through to the general fee; an entry
    // of 0 or of unreadable text is final and gives 0. With classFees {"5": "", "6": "12000"} and
    // fee 10000, class 5 is capped at 1000000 paise and class 6 at 1200000.
    if (entry != fees->end() && !entry->is_null() && !(entry->is_string() && qstr(entry->get<std::string>()).trimmed().isEmpty()))
      return paiseIn(*entry);
  }
  const auto fee = settings.find("fee");
  return fee != settings.end() ? paiseIn(*fee) : 0;
}

// An admission page's bill: the admission fee of a pupil one of them admitted, raised once, as
// the admission titles it, for no more than its class's fee (a seat confirmation paid only lowers it).
void requireAdmissionFee(Service &s, const QString &school, const QString &studentId, const Json &body, qint64 amount) {
  // Anchored at both ends, so nothing can be added around the allowed wording. "Admission Fee
  // (less ₹1,500 seat confirmation paid)" matches, while "Admission Fee and books" does not.
  static const QRegularExpression seatTitle(
      u"^Admission Fee \\(less ₹[0-9][0-9,]*(\\.[0-9]{1,2})? seat confirmation paid\\)$"_s);
  const QString title = optionalText(body, "title").value_or(QString()).trimmed();
  // The mere presence of fee_item_id is refused, because issueInvoice takes the title and amount
  // from the item when one is given. The title checked here would then not be the title raised.
  if (body.contains("fee_item_id") || (title != u"Admission Fee"_s && !seatTitle.match(title).hasMatch()))
    fail(403, u"The admission pages raise only a new pupil's admission fee; other bills are raised on the fee pages."_s);
  // No value means the pupil was not admitted through these pages. An empty text is different:
  // admitted, but with no class, and admissionFeeCap then uses the general fee.
  const std::optional<QString> klass = admittedClass(s.db, school, studentId);
  if (!klass)
    fail(403, u"This pupil was not admitted on the admission pages, so its admission fee is raised on the fee pages."_s);
  // The prefix match covers both permitted titles, so a pupil billed the full fee cannot also be
  // billed the reduced one. A cancelled bill does not block a fresh one.
  if (s.db.scalar(u"SELECT 1 FROM invoices WHERE school_id = ? AND student_id = ? AND title LIKE 'Admission Fee%' "
                  "AND status <> 'cancelled'"_s,
                  {school, studentId})
          .isValid())
    fail(409, u"This pupil's admission fee has already been raised."_s);
  const qint64 cap = admissionFeeCap(s, school, *klass);
  const QString of = klass->isEmpty() ? QString() : u" for "_s + *klass;
  // The amount is already known to be above zero, so a cap of 0 refuses whatever is asked, with
  // its own message. An amount equal to the cap is allowed.
  if (amount > cap)
    invalid(422,
            cap <= 0 ? QString(u"The admission settings set no admission fee"_s + of + u", so there is none to raise."_s)
                     : QString(u"An admission page raises no more than the admission fee"_s + of + u", "_s +
                               inrExact(double(cap) / 100) + u"."_s),
            u"invalid_field"_s, Json{{"field", "amount"}});
}

Reply issueInvoice(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  const QString studentId = requiredText(body, "student_id");
  // a college's student is on its roll whether or not they sign in
  const std::optional<college::SectionPupil> pupil = college::pupilOf(s.db, school, studentId);
  if (!pupil) invalid(422, u"No such student in this school."_s, u"invalid_field"_s, Json{{"field", "student_id"}});
  QString title;
  qint64 amount = 0;
  std::optional<QString> due = dateOf(body, "due_date");
  const auto itemId = optionalText(body, "fee_item_id");
  // With an item, its name and amount are used and any title or amount in the request is ignored.
  // Without one, both are required from the request.
  if (itemId) {
    QSqlQuery q = s.db.run(u"SELECT name, amount, due_date FROM fee_items WHERE school_id = ? AND id = ?"_s, {school, *itemId});
    if (!q.next()) invalid(422, u"No such fee item."_s, u"invalid_field"_s, Json{{"field", "fee_item_id"}});
    title = q.value(0).toString();
    amount = q.value(1).toLongLong();
    // A due date in the request wins; the item's date just fills the gap.
    if (!due && !q.value(2).isNull()) due = q.value(2).toString();
  } else {
    title = requiredText(body, "title").trimmed();
    amount = amountOf(body, "amount");
  }
  // The route also admits the admission pages, so this is where their holders are narrowed to the
  // admission fee. It has to come after the amount is settled, since that is compared with the
  // cap, and before the bill is raised.
  if (!actsAsPrincipal(r.who()) && !grantedTree(s, r.who(), billingPages))
    requireAdmissionFee(s, school, studentId, body, amount);
  const QString id = raiseFeeBill(s.db, school, studentId, pupil->name(), itemId.value_or(QString()), title, amount, due.value_or(QString()));
  return {201, readInvoice(s, school, id)};
}

Reply payInvoice(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  const qint64 amount = amountOf(body, "amount");
  const QString method = requiredText(body, "method");
  // The comparison is exact, so "UPI" in capitals is refused and does not become a second spelling
  // in the records.
  static const QStringList methods{u"cash"_s, u"cheque"_s, u"upi"_s, u"card"_s, u"bank"_s, u"online"_s};
  if (!methods.contains(method))
    invalid(422, u"method must be one of cash, cheque, upi, card, bank."_s, u"invalid_field"_s, Json{{"field", "method"}});
  const auto reference = optionalText(body, "reference");
  // a college's semester invoice keeps its payment in the college's records, taken the one way
  return s.db.atomically([&]() -> Reply {
    return {201, paymentRowJson(takeFeePayment(s.db, school, r.who(), r.params[0], amount, method, reference.value_or(QString())))};
  });
}

// A late fee adds to what the invoice asks for.
Reply fineInvoice(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  const qint64 amount = amountOf(body, "amount");
  // The row is read back inside the same atomic step, so the reply shows the invoice with this
  // fine already on it. The discount works the same way.
  return s.db.atomically([&]() -> Reply {
    addFeeFine(s.db, school, r.params[0], amount);
    return {200, invoiceRowOf(s, school, r.params[0])};
  });
}

// A discount takes a percentage of what is still owed, or a rupee amount up to it, off the invoice.
Reply discountInvoice(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  // When both percent and amount are sent, percent decides and amount is not even read.
  const bool byPercent = body.contains("percent");
  double percent = 0;
  if (byPercent) {
    const Json &p = body.at("percent");
    // Anything but a JSON number becomes -1 and fails the range check, so "10" as text is refused
    // here although amounts accept text.
    percent = p.is_number() ? p.get<double>() : -1;
    if (!(percent > 0 && percent <= 100))
      invalid(422, u"The discount percent must be a number above 0 and at most 100."_s, u"invalid_field"_s, Json{{"field", "percent"}});
  }
  // Exactly one of the two values passed on is above zero, which tells discountFee the kind of
  // discount: 10 percent goes as (10, 0) and 250.50 rupees as (0, 25050). A zero from the request
  // cannot be confused with this, as both checks refuse it.
  const qint64 asked = byPercent ? 0 : amountOf(body, "amount");
  // a college's semester invoice is discounted in the college's records, as its fine is
  return s.db.atomically([&]() -> Reply {
    discountFee(s.db, school, r.params[0], percent, asked);
    return {200, invoiceRowOf(s, school, r.params[0])};
  });
}

Reply cancelInvoice(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  return s.db.atomically([&]() -> Reply {
    // The reply looks the invoice up again afterwards, so cancelling has to leave the row in
    // place; a removed row would turn a successful cancel into a 404.
    cancelFee(s.db, school, r.params[0]);
    return {200, invoiceRowOf(s, school, r.params[0])};
  });
}

Reply invoicePayments(Service &s, const Request &r) {
  // A college's answer, when there is one, is complete and ends the request here.
  if (auto college = college::deskInvoicePayments(s.db, r)) return *college;
  // The route is open to members and not just to the office, so ownership is checked before
  // anything about the invoice is read.
  requireOwnInvoice(s.db, r.who(), r.params[0]);
  const QString school = *r.who().schoolId;
  // Called for its 404 alone. Without it an unknown invoice would look like one with no payments
  // yet.
  readInvoice(s, school, r.params[0]);
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM payments WHERE school_id = ? AND invoice_id = ?"_s,
                          u"SELECT "_s + paymentColumns +
                              u" FROM payments WHERE school_id = ? AND invoice_id = ? ORDER BY created_at, rowid LIMIT ? OFFSET ?"_s,
                          {school, r.params[0]}},
                         paymentJson)};
}

Reply payments(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QVariant student = nullable(r.arg(u"student_id"_s));
  const QVariant status = nullable(r.arg(u"status_filter"_s));
  const QVariant start = nullable(r.arg(u"start"_s));
  const QVariant end = nullable(r.arg(u"end"_s));
  // The day filters compare the first ten characters of the stored time as text, and both ends are
  // included: 2025-04-30T18:45:00.000Z is kept when end is 2025-04-30. The LEFT JOIN keeps a
  // payment whose invoice is not found, with a null name and title.
  const QString where = u" FROM payments p LEFT JOIN invoices i ON i.id = p.invoice_id WHERE p.school_id = ? "
                        "AND (? IS NULL OR p.student_id = ?) AND (? IS NULL OR p.status = ?) "
                        "AND (? IS NULL OR substr(p.created_at, 1, 10) >= ?) AND (? IS NULL OR substr(p.created_at, 1, 10) <= ?)"_s;
  const QString columns =
      u"SELECT p.id, p.invoice_id, p.receipt_no, p.amount, p.method, p.reference, p.status, p.created_at, "
      "p.student_id, i.student_name, i.title"_s;
  // The order follows the placeholders in the text above, with each filter bound twice. A new
  // filter has to be added in the same place in both.
  const QVariantList binds{school, student, student, status, status, start, start, end, end};
  const auto rowOf = [](QSqlQuery &q) {
    Json row = paymentJson(q);
    row["student_name"] = textOrNull(q.value(9));
    row["invoice_title"] = textOrNull(q.value(10));
    return row;
  };
  // a college's receipts are those of its semester invoices too, the money its billing says came in
  if (auto semesters = college::semesterPayments(s.db, school)) {
    // Repeats the SQL filters for rows that do not come from the database query. A change to one
    // has to be made in the other, or a college's list would filter its two kinds of receipt
    // differently.
    const auto keep = [&](const Json &p) {
      const QString day = college::text(p, "created_at").left(10);
      return (student.isNull() || college::text(p, "student_id") == student.toString()) &&
             (status.isNull() || college::text(p, "status") == status.toString()) &&
             (start.isNull() || day >= start.toString()) && (end.isNull() || day <= end.toString());
    };
    std::vector<Json> rows;
    for (QSqlQuery q = s.db.run(columns + where, binds); q.next();)
      rows.push_back(rowOf(q));
    for (Json &p : *semesters)
      if (keep(p)) rows.push_back(std::move(p));
    // Newest first, comparing times as text. The sort is stable, so at equal times the desk's
    // payments stay ahead of the semester ones, in the order they were added.
    std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
      return college::text(a, "created_at") > college::text(b, "created_at");
    });
    Json all = Json::array();
    for (Json &row : rows)
      all.push_back(std::move(row));
    return {200, pageOfAll(all, pageOf(r))};
  }
  // The rowid makes the order definite for payments with the same time, so a receipt is not
  // repeated on one page and lost from the next.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*)"_s + where,
                          columns + where + u" ORDER BY p.created_at DESC, p.rowid DESC LIMIT ? OFFSET ?"_s,
                          binds},
                         rowOf)};
}

// A reverted payment no longer counts towards its invoice.
Reply revertPayment(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  return s.db.atomically([&]() -> Reply {
    // No value here means the id has no row in payments: either it is a semester payment or it
    // does not exist. The revert below tells those two apart.
    const QVariant stored = s.db.scalar(u"SELECT status FROM payments WHERE school_id = ? AND id = ?"_s, {school, r.params[0]});
    // Tested before the revert so that a second attempt gets its own 409 and does not add another
    // audit entry.
    if (stored.toString() == u"reverted") invalid(409, u"This payment has been reverted already."_s, u"already_reverted"_s);
    // Read before the revert, so the audit entry describes the payment as it stood. Calling
    // front() below relies on this finding any payment that revertFeePayment then accepts.
    const std::vector<FeePayment> found = feePayments(s.db, school, {r.params[0], {}, {}, {}});
    if (!revertFeePayment(s.db, school, r.params[0])) fail(404, u"Payment not found."_s);
    audit::record(s.db, school, r.who(),
                  {u"fee.revert"_s, u"Receipt "_s + found.front().receiptNo + u" of "_s + audit::rupees(found.front().amount) + u" reverted"_s,
                   u"invoice"_s, found.front().invoiceId});
    // A semester payment has no row in payments to read back, so it is answered with just the id
    // and the new status.
    if (!stored.isValid()) return {200, Json{{"id", str(r.params[0])}, {"status", "reverted"}}}; // a semester payment
    QSqlQuery q = s.db.run(u"SELECT "_s + paymentColumns + u" FROM payments WHERE id = ?"_s, {r.params[0]});
    q.next();
    return {200, paymentJson(q)};
  });
}

// Each owing invoice reminds the accounts of its pupil's family, whether she is on the roll or
// not: one bell row per account, naming every bill of its own that was picked, so the count is
// both the accounts reminded and the rows made.
Reply reminders(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const auto ids = body.find("invoice_ids");
  if (ids == body.end() || !ids->is_array())
    invalid(422, u"invoice_ids must be a list."_s, u"invalid_field"_s, Json{{"field", "invoice_ids"}});
  struct Owed {
    QString id, what, line;
  };
  // A QHash has no dependable order, so this list carries the order in which accounts are rung.
  QStringList accounts; // in the order first reached
  QHash<QString, std::vector<Owed>> billsOf;
  QSet<QString> named;
  for (const Json &id : *ids) {
    // An id that is not text is passed over, and a repeated one is taken once, so a bill picked
    // twice does not appear twice in the same reminder.
    if (!id.is_string() || named.contains(qstr(id.get<std::string>()))) continue;
    named.insert(qstr(id.get<std::string>()));
    // a college's semester invoices are reminded of as the school's are
    const std::optional<FeeInvoice> inv = feeInvoice(s.db, school, qstr(id.get<std::string>()));
    // Unknown, paid and cancelled invoices, and those with nothing owed, are dropped without an
    // error. A mixed selection therefore still reminds the families who do owe.
    if (!inv || inv->status == u"paid" || inv->cancelled() || inv->owed() <= 0) continue;
    const QString due = inv->dueDate.left(10);
    // The line is finished text, built while the invoice is at hand. The title falls back to the
    // invoice number, and the student and due date are left out when empty.
    const Owed owed{inv->id, inv->title.isEmpty() ? inv->number : inv->title,
                    inrExact(rupeesOf(inv->owed())) + u" is still due on "_s + inv->number +
                        (inv->studentName.isEmpty() ? QString() : u" for "_s + inv->studentName) +
                        (due.isEmpty() ? u"."_s : u", due by "_s + dayInWords(due) + u"."_s)};
    // One bill can reach several accounts and one account can gather several bills. Two bills of a
    // pupil with two guardian accounts give two reminders of two lines, not four.
    for (const QString &user : bell::billFamily(s.db, school, inv->studentId)) {
      if (!billsOf.contains(user)) accounts << user;
      billsOf[user].push_back(owed);
    }
  }
  qint64 sent = 0;
  for (const QString &user : accounts) {
    const std::vector<Owed> &bills = billsOf[user];
    QStringList lines;
    for (const Owed &b : bills) lines << b.line;
    // A single bill gives the reminder its title and its invoice id. With three, the title is "3
    // bills due" and the id is left empty, since no one invoice stands for them all.
    const bool one = bills.size() == 1;
    const QString title = one ? bills.front().what : QString::number(bills.size()) + u" bills due"_s;
    sent += bell::ring(s.db, school, {user}, {u"fee"_s, u"Fee reminder: "_s + title, lines.join(u'\n'), one ? bills.front().id : QString()},
                       r.who().userId);
  }
  return {200, Json{{"reminders_sent", sent}}};
}

// Cancelled invoices are out of the dues.
Reply summary(Service &s, const Request &r) {
  // As with the invoice list, an account without a school has to leave before schoolId is
  // dereferenced.
  if (!r.who().schoolId) return platformFeeSummary(s, r);
  requireStaff(r.who());
  const FeeTotals t = feeTotals(s.db, *r.who().schoolId);
  // The collected sum goes out under two names, total_collected and collected, and both must keep
  // the same value.
  return {200, Json{{"total_billed", rupeesJson(t.billed)},
                    {"total_collected", rupeesJson(t.collected)},
                    {"collected", rupeesJson(t.collected)},
                    {"outstanding", rupeesJson(t.outstanding)},
                    {"invoices", t.invoices}}};
}

} // namespace

// Declared by hand here, so a signature changed at the definition is not caught when this file
// compiles, only when the program is linked.
void addOnlinePaymentRoutes(Router &router, Service &s);
void addFeeAdjustRoutes(Router &router, Service &s);
void addFeeDocumentRoutes(Router &router, Service &s);

void addFeeRoutes(Router &router, Service &s) {
  // Runs before any route is added, so that the tables are there by the time a handler can query
  // them.
  ensureFeeTables(s.db);
  addOnlinePaymentRoutes(router, s);
  addFeeAdjustRoutes(router, s);
  addFeeDocumentRoutes(router, s);
  // The stored handler holds the service by reference, so the service must outlive the router.
  // Handlers added through this dereference schoolId without a check, so their rules must not
  // admit an account that has no school. A {} in the path arrives as params[0].
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  // Reading the items is open to the due payment report as well as billing, while creating and
  // assigning them below is for billing.
  on("GET", "/api/payments/fee-items", feeItems, officePages("fees", {"/billing", "/reports/due-payment"}));
  on("POST", "/api/payments/fee-items", createFeeItem, office("fees", "/billing"));
  on("POST", "/api/payments/fee-items/{}/assign", assignFeeItem, office("fees", "/billing"));
  on("PATCH", "/api/payments/fee-items/{}", updateFeeItem, office("fees", "/fees/transport-fee-manage"));
  on("DELETE", "/api/payments/fee-items/{}", deleteFeeItem, office("fees", "/fees/transport-fee-manage"));
  on("GET", "/api/payments/fee-items/{}/usage", feeItemUsage, office("fees"));
  // a platform administrator reads these two across every school; of a school's staff, the fee
  // pages that list or pick a pupil's invoices, and the pupil's own profile
  router.add(
      "GET", u"/api/payments/invoices"_s,
      Rule{Access::account, Roles::office,
           u"fees::/billing,fees::/fees/refunds,fees::/payments/demand-receipt,fees::/payments/student-fee,"
           "fees::/payments/add-fee,fees::/payments/bulk-extra-fee,fees::/payments/bulk-discount,"
           "fees::/fees/cheques,fees::/reports/due-payment,admission::/students"_s},
      [&s](const Request &r) { return invoices(s, r); });
  // Members covers families too; what they see is limited inside myInvoices by their own user id.
  on("GET", "/api/payments/invoices/me", myInvoices, members);
  on("POST", "/api/payments/invoices", issueInvoice,
     // an admission's fee is raised as it is enrolled, and by the new admission form wherever it opens
     Rule(Access::school, Roles::office, billingPages + u",admission::/admissions,admission::/enquiries,"
                                                       "admission::/admissions/start,admission::/students"_s));
  on("POST", "/api/payments/invoices/{}/pay", payInvoice,
     officePages("fees", {"/billing", "/payments/student-fee", "/payments/add-fee"}));
  on("POST", "/api/payments/invoices/{}/fine", fineInvoice, office("fees", "/payments/student-fee"));
  on("POST", "/api/payments/invoices/{}/discount", discountInvoice,
     office("fees", "/payments/bulk-discount"));
  on("PATCH", "/api/payments/invoices/{}/cancel", cancelInvoice, office("fees", "/billing"));
  // This rule alone does not keep one family from another's invoice; the ownership check in
  // invoicePayments does.
  on("GET", "/api/payments/invoices/{}/payments", invoicePayments, members);
  on("GET", "/api/payments/payments", payments,
     officePages("fees",
                 {"/billing", "/payments/receipts", "/reports/receipt-pdf", "/reports/receipt-revert"}));
  on("POST", "/api/payments/payments/{}/revert", revertPayment,
     officePages("fees", {"/billing", "/payments/receipts"}));
  on("POST", "/api/payments/reminders", reminders, office("fees", "/billing"));
  // Admits accounts rather than school accounts, because the handler also answers for an account
  // with no school.
  router.add("GET", u"/api/payments/summary"_s,
             Rule{Access::account, Roles::office, u"fees"_s, u"/billing"_s},
             [&s](const Request &r) { return summary(s, r); });
}

} // namespace kavrel::standin
