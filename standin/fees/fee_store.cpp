/*
 * Reads and changes fee invoices and payments, which live in SQL tables for every school and, for
 * a college, also in its JSON document of semester records. feeInvoices and feePayments turn both
 * sources into the same two structs, and the lookups by id go through them. A change first looks
 * its invoice up, then follows the semester flag: load the document, edit it and save it whole, or
 * update the tables. The tables hold whole paise and the document holds rupees, so amounts are
 * converted on the way in and out. Taking or reverting a payment also posts to the ledger, after
 * the payment itself is stored.
 */
#include "fees/fee_store.h"
#include "home/audit_trail.h"
#include "admissions/number_series.h"

#include "college/college_store.h"
#include "fees/fee_run.h"
#include "finance_ledger/ledger_store.h"
#include "service/clock.h"
#include "service/http.h"

#include <QDateTime>

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

// Can be run again on a database that already has the tables: every statement here is IF NOT
// EXISTS, so an existing table also keeps the columns it has, whatever is changed in the text
// below. The indexes come last because they need their tables.
void ensureFeeTables(Db &db) {
  db.run(uR"(CREATE TABLE IF NOT EXISTS fee_items (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, name TEXT NOT NULL, description TEXT,
      amount INTEGER NOT NULL, due_date TEXT, is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL))"_s);
  // amount is what the family has to pay, with discounts already taken off and fines already
  // added; discount and fine only record what was folded in. A bill of 100000 paise with 10000 off
  // and a later fine of 5000 is stored as amount 95000, discount 10000, fine 5000. What is owed is
  // therefore amount - amount_paid, with nothing more to subtract.
  db.run(uR"(CREATE TABLE IF NOT EXISTS invoices (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, student_id TEXT, student_name TEXT, fee_item_id TEXT,
      title TEXT NOT NULL, amount INTEGER NOT NULL, amount_paid INTEGER NOT NULL DEFAULT 0,
      discount INTEGER NOT NULL DEFAULT 0, fine INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL,
      due_date TEXT, created_at TEXT NOT NULL, seq INTEGER NOT NULL))"_s);
  // A reverted payment keeps its row and changes status, so its receipt number stays taken.
  // takeFeePayment leaves status out of its INSERT and relies on the default here.
  db.run(uR"(CREATE TABLE IF NOT EXISTS payments (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, invoice_id TEXT NOT NULL, student_id TEXT,
      receipt_no TEXT NOT NULL, amount INTEGER NOT NULL, method TEXT NOT NULL, reference TEXT,
      status TEXT NOT NULL DEFAULT 'success', created_at TEXT NOT NULL))"_s);
  db.run(uR"(CREATE TABLE IF NOT EXISTS admitted_pupils (
      school_id TEXT NOT NULL, student_id TEXT NOT NULL, class_name TEXT,
      PRIMARY KEY (school_id, student_id)))"_s);
  ensureFeeAdjustTables(db);
  // Matches the filter and order of feeInvoices, and the MAX(seq) that raiseFeeBill looks for.
  db.run(u"CREATE INDEX IF NOT EXISTS invoices_by_school ON invoices (school_id, seq)"_s);
  db.run(u"CREATE INDEX IF NOT EXISTS invoices_by_student ON invoices (school_id, student_id, seq)"_s);
  db.run(u"CREATE INDEX IF NOT EXISTS payments_by_invoice ON payments (invoice_id, created_at)"_s);
}

// Whole rupees go out as an integer and the rest as a decimal: 150000 paise gives 1500, 150050
// gives 1500.5.
Json rupeesJson(qint64 paise) {
  if (paise % 100 == 0) return Json(paise / 100);
  return Json(double(paise) / 100.0);
}

// Roles other than student and parent pass unchecked. For those two the claims must carry a
// school, and the invoice's student must either be the user or be linked to the user as guardian.
void requireOwnInvoice(Db &db, const Claims &who, const QString &invoiceId) {
  if (who.role != u"student" && who.role != u"parent") return;
  const std::optional<FeeInvoice> inv = feeInvoice(db, *who.schoolId, invoiceId);
  const QVariant mine =
      inv ? db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND id = ? AND (user_id = ? OR id IN ("
                      "SELECT sg.student_id FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id WHERE g.user_id = ?))"_s,
                      {*who.schoolId, inv->studentId, who.userId, who.userId})
          : QVariant();
  // An invoice that does not exist and one of another family end in the same answer, so the reply
  // does not tell which ids are in use.
  if (!mine.isValid()) fail(404, u"Invoice not found."_s);
}

void requireFamilysOwnInvoice(Db &db, const Claims &who, const QString &invoiceId) {
  // the student's own fee screen only reads: its bills are paid from the parent's side
  if (who.role != u"parent")
    fail(403, u"A bill is paid online by the pupil's parent or guardian; the fee office takes payments at the counter."_s);
  requireOwnInvoice(db, who, invoiceId);
}

FeeTotals feeTotals(Db &db, const QString &schoolId) {
  FeeTotals t;
  // one school, or with none every school of the platform
  const QString scope = schoolId.isEmpty() ? u"1 = 1"_s : u"school_id = ?"_s;
  // Holds a value exactly when the scope text has a placeholder. The three queries below share
  // this list, so a placeholder added to one of them needs its own binding.
  const QVariantList binds = schoolId.isEmpty() ? QVariantList{} : QVariantList{schoolId};
  t.collected = db.scalar(u"SELECT COALESCE(SUM(amount), 0) FROM payments WHERE "_s + scope + u" AND status = 'success'"_s, binds)
                    .toLongLong();
  // as FeeInvoice::billed and owed have it
  QSqlQuery q = db.run(u"SELECT COALESCE(SUM(CASE WHEN status = 'cancelled' THEN MIN(amount_paid, amount) ELSE amount END), 0), "
                       "COALESCE(SUM(CASE WHEN status = 'cancelled' THEN 0 ELSE MAX(amount - amount_paid, 0) END), 0), "
                       "COALESCE(SUM(status <> 'cancelled'), 0), COALESCE(SUM(status <> 'cancelled' AND amount_paid >= amount), 0) "
                       "FROM invoices WHERE "_s + scope,
                       binds);
  // A cancelled invoice counts as billed for what was paid on it, up to its amount, and owes
  // nothing: amount 10000 with 4000 paid adds 4000 to billed and 0 to outstanding. The status
  // comparisons yield 1 or 0, so their sums are counts.
  if (q.next()) {
    t.billed = q.value(0).toLongLong();
    t.outstanding = q.value(1).toLongLong();
    t.invoices = q.value(2).toLongLong();
    t.paid = q.value(3).toLongLong();
    // Partly paid invoices count as pending too, since paid takes in just those with amount_paid
    // at or above amount.
    t.pending = t.invoices - t.paid;
  }
  // a college bills its semesters in its own records
  QSqlQuery colleges = db.run(u"SELECT id FROM schools WHERE institution_type = 'college' AND ("_s +
                                  (schoolId.isEmpty() ? u"1 = 1"_s : u"id = ?"_s) + u")"_s,
                              binds);
  while (colleges.next()) {
    const FeeTotals c = semesterTotals(db, colleges.value(0).toString());
    t.billed += c.billed;
    t.collected += c.collected;
    t.outstanding += c.outstanding;
    t.invoices += c.invoices;
    t.paid += c.paid;
    t.pending += c.pending;
  }
  return t;
}

// The result is filled by position, so the order must follow the fields of FeeTotals; the last
// one, pending, is derived as in feeTotals. The sums are added there to paise without conversion.
FeeTotals semesterTotals(Db &db, const QString &collegeId) {
  const college::CollegeFees c = college::collegeFees(college::load(db, collegeId));
  return FeeTotals{c.billed, c.collected, c.outstanding, c.invoices, c.paid, c.invoices - c.paid};
}

namespace {

// An unknown school gives an empty string here and so counts as one without college records.
bool keepsCollegeRecords(Db &db, const QString &schoolId) {
  return db.scalar(u"SELECT institution_type FROM schools WHERE id = ?"_s, {schoolId}).toString() ==
         u"college";
}

// Rounds instead of cutting off, because decimal rupees are rarely exact in binary: 19.99 * 100
// comes out just under 1999 and would be cut to 1998.
qint64 paiseOfRupees(const Json &row, const char *key) {
  return std::llround(college::number(row, key) * 100);
}

QString studentNameIn(const Json &doc, const QString &studentId) {
  const Json *st = college::findById(doc["students"], studentId);
  return st ? college::text(*st, "name") : QString();
}

} // namespace

// Table invoices come first in seq order, then the semester invoices in the order of the document;
// the two are not merged by date.
std::vector<FeeInvoice> feeInvoices(Db &db, const QString &schoolId) {
  std::vector<FeeInvoice> out;
  QSqlQuery q = db.run(u"SELECT id, COALESCE(student_id, ''), COALESCE(student_name, ''), title, status, "
                       u"COALESCE(due_date, ''), created_at, "
                       "amount, amount_paid, discount, seq FROM invoices WHERE school_id = ? ORDER BY seq"_s,
                       {schoolId});
  // Filled by position: the SELECT list and the fields of FeeInvoice have to stay in step. The
  // shown number is not stored but made from seq.
  while (q.next())
    out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                   q.value(7).toLongLong(), q.value(8).toLongLong(), q.value(9).toLongLong(),
                   invoiceNumber(q.value(10).toLongLong())});
  if (!keepsCollegeRecords(db, schoolId)) return out;
  const Json doc = college::load(db, schoolId);
  for (const Json &inv : doc["invoices"]) out.push_back(semesterFeeInvoice(doc, inv));
  return out;
}

FeeInvoice semesterFeeInvoice(const Json &doc, const Json &inv) {
  FeeInvoice i;
  i.id = college::text(inv, "id");
  i.studentId = college::text(inv, "student_id");
  i.studentName = studentNameIn(doc, i.studentId);
  i.title = college::semesterTitle(inv);
  i.amount = paiseOfRupees(inv, "amount");
  i.paid = paiseOfRupees(inv, "paid");
  i.discount = paiseOfRupees(inv, "discount");
  // The status is worked out by the college code at each read, which is why the semester branches
  // for payments, fines and discounts write amounts and no invoice status.
  i.status = college::semesterStatus(inv);
  i.dueDate = college::text(inv, "due_date");
  i.createdAt = college::text(inv, "created_at");
  i.number = college::text(inv, "invoice_no");
  // This flag is what sends the changing functions to the document instead of the invoices table.
  i.semester = true;
  return i;
}

// Both ends of the period are included. Days are compared as text, which works because ISO dates
// sort in calendar order, so from, to and today must have that form.
FeePeriodTotals feePeriodTotals(Db &db, const QString &schoolId, const QString &from, const QString &to,
                                const QString &today) {
  FeePeriodTotals t;
  for (const FeeInvoice &inv : feeInvoices(db, schoolId)) {
    if (inv.day() < from || inv.day() > to) continue;
    t.invoiceIds.insert(inv.id);
    t.billed += inv.billed();
    t.collected += inv.collected();
    // Placed after billed and collected on purpose: money kept on a cancelled invoice still
    // counts, while its discount and any arrears do not.
    if (inv.cancelled()) continue;
    t.discount += inv.discount;
    // The comparison is strict, so a bill due today is not yet overdue.
    if (!inv.dueDate.isEmpty() && inv.dueDate < today && inv.owed() > 0) {
      t.overdue += inv.owed();
      ++t.overdueInvoices;
    }
  }
  return t;
}

// Returns successful payments only, oldest first, from the table and the college document
// together. An empty filter field means no limit.
std::vector<FeePayment> feePayments(Db &db, const QString &schoolId, const FeePaymentFilter &f) {
  // Repeats the WHERE clause of the query below for rows that come from the document; a change to
  // one needs the same change in the other.
  const auto kept = [&f](const FeePayment &p) {
    return (f.id.isEmpty() || p.id == f.id) && (f.studentId.isEmpty() || p.studentId == f.studentId) &&
           (f.from.isEmpty() || p.day() >= f.from) && (f.to.isEmpty() || p.day() <= f.to);
  };
  std::vector<FeePayment> out;
  // Each filter value is bound twice, once to test whether it is empty and once to compare.
  // COALESCE covers a null QString, which is bound as SQL NULL. The LEFT JOIN keeps a payment
  // whose invoice row is gone, with empty title and dates.
  QSqlQuery q =
      db.run(u"SELECT p.id, p.invoice_id, COALESCE(p.student_id, ''), COALESCE(i.student_name, ''), "
             u"COALESCE(i.title, ''), p.receipt_no, "
             "p.method, COALESCE(p.reference, ''), p.created_at, COALESCE(NULLIF(i.due_date, ''), ''), "
             "COALESCE(substr(i.created_at, 1, 10), ''), p.amount FROM payments p LEFT JOIN invoices i ON "
             "i.id = p.invoice_id "
             "WHERE p.school_id = ? AND p.status = 'success' AND (COALESCE(?, '') = '' OR p.id = ?) "
             "AND (COALESCE(?, '') = '' OR p.student_id = ?) AND (COALESCE(?, '') = '' OR "
             "substr(p.created_at, 1, 10) >= ?) "
             "AND (COALESCE(?, '') = '' OR substr(p.created_at, 1, 10) <= ?) "
             "ORDER BY p.created_at, p.rowid"_s,
             {schoolId, f.id, f.id, f.studentId, f.studentId, f.from, f.from, f.to, f.to});
  while (q.next())
    out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                   q.value(8).toString(), q.value(9).toString(), q.value(10).toString(),
                   q.value(11).toLongLong()});
  if (!keepsCollegeRecords(db, schoolId)) return out;
  const Json doc = college::load(db, schoolId);
  // Marks where the table rows end. They are already sorted by created_at, and the merge at the
  // end depends on that.
  const size_t desk = out.size();
  for (const Json &row : doc["payments"]) {
    if (college::text(row, "status") != u"success") continue;
    FeePayment p;
    p.id = college::text(row, "id");
    p.invoiceId = college::text(row, "invoice_id");
    p.studentId = college::text(row, "student_id");
    p.studentName = studentNameIn(doc, p.studentId);
    p.receiptNo = college::text(row, "receipt_no");
    p.method = college::text(row, "method");
    p.reference = college::text(row, "reference");
    p.createdAt = college::text(row, "created_at");
    p.amount = paiseOfRupees(row, "amount");
    if (const Json *inv = college::findById(doc["invoices"], p.invoiceId)) {
      p.title = college::semesterTitle(*inv);
      p.invoiceDue = college::text(*inv, "due_date");
      p.invoiceRaised = college::text(*inv, "created_at").left(10);
    }
    if (kept(p)) out.push_back(std::move(p));
  }
  // The document's rows are in no promised order, so that part is sorted by itself first;
  // inplace_merge needs both parts sorted by the same comparison. Both steps are stable, so on
  // equal times table rows stay ahead of college rows.
  std::stable_sort(out.begin() + std::ptrdiff_t(desk), out.end(),
                   [](const FeePayment &a, const FeePayment &b) { return a.createdAt < b.createdAt; });
  std::inplace_merge(out.begin(), out.begin() + std::ptrdiff_t(desk), out.end(),
                     [](const FeePayment &a, const FeePayment &b) { return a.createdAt < b.createdAt; });
  return out;
}

// Overdue is derived for display and not written by the functions here. Only a pending bill turns
// overdue: a partly paid one stays partial, and a missing or unreadable due date leaves the stored
// status.
QString shownInvoiceStatus(const QString &stored, const QString &dueDate, const QDate &today) {
  const QDate due = QDate::fromString(dueDate.left(10), Qt::ISODate);
  return stored == u"pending" && due.isValid() && due < today ? u"overdue"_s : stored;
}

// The check for taken numbers does not look at status, so the receipt number of a reverted payment
// is not given out again.
QString nextReceiptNo(Db &db, const QString &schoolId) {
  const auto taken = [&](const QString &no) {
    return db.scalar(u"SELECT 1 FROM payments WHERE school_id = ? AND receipt_no = ?"_s, {schoolId, no}).isValid();
  };
  if (const auto issued = series::issue(db, schoolId, u"receipt"_s, taken)) return *issued;
  // the receipt rule switched off: the session of the day it is paid and a count within it
  return series::nextAfter(db, u"RCP/"_s + QString::number(series::sessionYear(clock::today())) + u'/', 6,
                           u"SELECT receipt_no FROM payments WHERE school_id = ? AND receipt_no LIKE ?"_s, {schoolId});
}

// Pads to five digits and does not cut longer numbers: 7 gives INV/00007, 123456 gives INV/123456.
QString invoiceNumber(qint64 seq) { return u"INV/"_s + QString::number(seq).rightJustified(5, u'0'); }

// Goes through the school's whole list so that table and semester invoices are found the same way.
// The result is a copy, so it does not follow later changes to the stored invoice.
std::optional<FeeInvoice> feeInvoice(Db &db, const QString &schoolId, const QString &invoiceId) {
  for (FeeInvoice &i : feeInvoices(db, schoolId))
    if (i.id == invoiceId) return std::move(i);
  return std::nullopt;
}

namespace {

// For changes that a cancelled invoice must refuse. The lines after each check read the invoice,
// so fail and invalid must not return.
FeeInvoice heldInvoice(Db &db, const QString &schoolId, const QString &invoiceId) {
  std::optional<FeeInvoice> inv = feeInvoice(db, schoolId, invoiceId);
  if (!inv) fail(404, u"Invoice not found."_s);
  if (inv->cancelled()) invalid(409, u"This invoice is cancelled."_s, u"invoice_cancelled"_s);
  return std::move(*inv);
}

// For an amount of 10000, paid 0 gives pending, 4000 partial and 10000 paid. The test for nothing
// paid comes first, so it also decides when the amount is 0.
QString storedStatus(qint64 amount, qint64 paid) {
  return paid <= 0 ? u"pending"_s : paid >= amount ? u"paid"_s : u"partial"_s;
}

Json rupeesOf(qint64 paise) { return Json(double(paise) / 100.0); }

// The semester invoice of the college's records, to change in place.
Json &semesterInvoice(Json &doc, const QString &invoiceId) {
  // The reference points into the caller's document: it is valid while that document lives, and
  // changes through it last only once college::save has run.
  Json *inv = college::findById(doc["invoices"], invoiceId);
  if (!inv) fail(404, u"Invoice not found."_s);
  return *inv;
}

} // namespace

// Works in a fixed order: check what is owed, store the payment and the new paid sum, post to the
// ledger, read the payment back, then write the audit entry. A refused amount leaves nothing
// stored.
FeePayment takeFeePayment(Db &db, const QString &schoolId, const Claims &who, const QString &invoiceId, qint64 paise,
                          const QString &method, const QString &reference) {
  const FeeInvoice inv = heldInvoice(db, schoolId, invoiceId);
  // With amount 50000 and 20000 paid, 30000 is accepted and 30001 refused. The max keeps the
  // reported figure from going below zero.
  if (paise > inv.amount - inv.paid)
    invalid(422, u"The amount is more than what is still owed on this invoice."_s, u"overpayment"_s,
            Json{{"outstanding", rupeesJson(std::max<qint64>(0, inv.amount - inv.paid))}});
  // UTC text with milliseconds; feePayments orders payments by comparing these strings, so both
  // branches must store the same form.
  const QString at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  QString id;
  if (inv.semester) {
    Json doc = college::load(db, schoolId);
    Json &row = semesterInvoice(doc, invoiceId);
    // The id comes from the number of rows: after three payments the next is CP-4. This relies on
    // revertFeePayment marking rows rather than removing them, as a shorter list would give an id
    // out twice.
    const qint64 n = qint64(doc.value("payments", Json::array()).size()) + 1;
    id = u"CP-"_s + QString::number(n);
    row["paid"] = rupeesOf(inv.paid + paise);
    // the college's receipts come from its receipt rule too; switched off, they are counted as always
    QStringList held;
    for (const Json &p : doc.value("payments", Json::array())) held << college::text(p, "receipt_no");
    const auto taken = [&](const QString &no) { return held.contains(no); };
    // value_or works out its argument even when the receipt rule has given a number.
    const QString receipt = series::issue(db, schoolId, u"receipt"_s, taken).value_or(
        series::nextAfter(u"CRC/"_s + QString::number(series::sessionYear(clock::today())) + u'/', 5, held));
    doc["payments"].push_back(Json{{"id", str(id)},
                                   {"invoice_id", str(invoiceId)},
                                   {"student_id", str(inv.studentId)},
                                   {"receipt_no", str(receipt)},
                                   {"amount", rupeesJson(paise)},
                                   {"method", str(method)},
                                   {"reference", reference.isEmpty() ? Json() : Json(str(reference))},
                                   {"status", "success"},
                                   {"created_at", str(at)}});
    // The raised paid sum and the new receipt sit in one document, so this single save stores
    // both.
    college::save(db, schoolId, doc);
  } else {
    id = newId();
    db.run(u"INSERT INTO payments (id, school_id, invoice_id, student_id, receipt_no, amount, method, reference, created_at) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
           {id, schoolId, invoiceId, inv.studentId.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(inv.studentId),
            nextReceiptNo(db, schoolId), paise, method,
            reference.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(reference), at});
    db.run(u"UPDATE invoices SET amount_paid = ?, status = ? WHERE id = ?"_s,
           {inv.paid + paise, storedStatus(inv.amount, inv.paid + paise), invoiceId});
  }
  // The ledger is handed only the id, so the payment has to be stored before this call.
  ledger::postFeePayments(db, schoolId, id);
  // Read back to return the payment as later readers see it, including the receipt number, which
  // the table branch does not keep. front() relies on the row just stored having status success.
  FeePayment paid = feePayments(db, schoolId, {id, {}, {}, {}}).front();
  const QString payer = inv.studentName.trimmed().isEmpty() ? inv.title : inv.studentName.trimmed();
  audit::record(db, schoolId, who,
                {u"fee.pay"_s, audit::rupees(paise) + u" for "_s + payer + u", receipt "_s + paid.receiptNo, u"invoice"_s, invoiceId});
  return paid;
}

// Returns false for an unknown id and also for a payment already reverted, since feePayments lists
// successful ones only; a second call therefore takes nothing off again.
bool revertFeePayment(Db &db, const QString &schoolId, const QString &paymentId) {
  const std::vector<FeePayment> found = feePayments(db, schoolId, {paymentId, {}, {}, {}});
  if (found.empty()) return false;
  const FeePayment &p = found.front();
  const std::optional<FeeInvoice> inv = feeInvoice(db, schoolId, p.invoiceId);
  if (inv && inv->semester) {
    Json doc = college::load(db, schoolId);
    if (Json *row = college::findById(doc["payments"], paymentId)) (*row)["status"] = "reverted";
    semesterInvoice(doc, p.invoiceId)["paid"] = rupeesOf(std::max<qint64>(0, inv->paid - p.amount));
    college::save(db, schoolId, doc);
  } else {
    db.run(u"UPDATE payments SET status = 'reverted' WHERE school_id = ? AND id = ?"_s, {schoolId, paymentId});
    // A payment whose invoice is gone is still marked reverted; there is just no paid sum to
    // lower.
    if (inv) {
      const qint64 paid = std::max<qint64>(0, inv->paid - p.amount);
      // A cancelled invoice keeps its status here, because storedStatus knows only pending,
      // partial and paid and would reopen it.
      db.run(u"UPDATE invoices SET amount_paid = ?, status = ? WHERE id = ?"_s,
             {paid, inv->cancelled() ? u"cancelled"_s : storedStatus(inv->amount, paid), p.invoiceId});
    }
  }
  // The reversal carries the day of the revert, not the day of the payment.
  ledger::reverseFeePayment(db, schoolId, paymentId, QDate::currentDate());
  return true;
}

// The fine raises the amount itself, so a settled bill opens again: amount and paid 50000 with a
// fine of 5000 becomes 55000, status partial.
void addFeeFine(Db &db, const QString &schoolId, const QString &invoiceId, qint64 paise) {
  const FeeInvoice inv = heldInvoice(db, schoolId, invoiceId);
  if (inv.semester) {
    Json doc = college::load(db, schoolId);
    Json &row = semesterInvoice(doc, invoiceId);
    row["amount"] = rupeesOf(inv.amount + paise);
    // Added up in whole paise and then turned back to rupees, so that repeated fines do not gather
    // rounding errors.
    row["fine"] = rupeesOf(std::llround(college::number(row, "fine") * 100) + paise);
    college::save(db, schoolId, doc);
    return;
  }
  db.run(u"UPDATE invoices SET amount = ?, fine = fine + ?, status = ? WHERE id = ?"_s,
         {inv.amount + paise, paise, storedStatus(inv.amount + paise, inv.paid), invoiceId});
}

// A percent above zero wins over askedPaise and is taken from what is still owed, not from the
// whole bill: amount 100000, paid 40000 and 10 percent takes off 6000 and leaves an amount of
// 94000.
void discountFee(Db &db, const QString &schoolId, const QString &invoiceId, double percent, qint64 askedPaise) {
  const std::optional<FeeInvoice> inv = feeInvoice(db, schoolId, invoiceId);
  if (!inv) fail(404, u"Invoice not found."_s);
  if (inv->cancelled() || inv->status == u"paid") invalid(409, u"Nothing is owed on this invoice."_s, u"not_payable"_s);
  const qint64 owed = inv->amount - inv->paid;
  // An asked sum is cut to what is owed, so it cannot bring the amount below what was already
  // paid.
  const qint64 off = percent > 0 ? qint64(std::llround(double(owed) * percent / 100.0)) : std::min(askedPaise, owed);
  // Also reached when the asked sum is zero or the percentage rounds to no paise.
  if (off <= 0) invalid(422, u"Nothing is owed on this invoice."_s, u"not_payable"_s);
  if (inv->semester) {
    Json doc = college::load(db, schoolId);
    Json &row = semesterInvoice(doc, invoiceId);
    row["amount"] = rupeesOf(inv->amount - off);
    row["discount"] = rupeesOf(inv->discount + off);
    college::save(db, schoolId, doc);
    return;
  }
  // Lowering the amount can settle a bill: with 40000 paid of 100000, a discount of 60000 leaves
  // 40000 and the status becomes paid.
  db.run(u"UPDATE invoices SET amount = ?, discount = discount + ?, status = ? WHERE id = ?"_s,
         {inv->amount - off, off, storedStatus(inv->amount - off, inv->paid), invoiceId});
}

// Changes the status alone. Amounts and payments stay, which lets the totals go on counting what
// had been paid.
void cancelFee(Db &db, const QString &schoolId, const QString &invoiceId) {
  const std::optional<FeeInvoice> inv = feeInvoice(db, schoolId, invoiceId);
  if (!inv) fail(404, u"Invoice not found."_s);
  if (inv->semester) {
    Json doc = college::load(db, schoolId);
    semesterInvoice(doc, invoiceId)["status"] = "cancelled";
    college::save(db, schoolId, doc);
    return;
  }
  db.run(u"UPDATE invoices SET status = 'cancelled' WHERE school_id = ? AND id = ?"_s, {schoolId, invoiceId});
}

// A concession without an academic year applies to every year.
std::vector<ApprovedConcession> approvedConcessions(Db &db, const QString &schoolId, const QString &yearId) {
  std::vector<ApprovedConcession> out;
  QSqlQuery a = db.run(u"SELECT a.student_id, COALESCE(c.component_id, ''), c.value_type, c.value, c.max_amount FROM student_concessions a "
                       "JOIN fee_concessions c ON c.id = a.concession_id WHERE a.school_id = ? AND a.status = 'approved' "
                       "AND (a.academic_year_id IS NULL OR a.academic_year_id = ?) ORDER BY a.rowid"_s,
                       {schoolId, yearId});
  // Any value type other than fixed is read as a percentage. A NULL max_amount becomes 0, which
  // the fee run takes as no cap.
  while (a.next())
    out.push_back({a.value(0).toString(), a.value(1).toString(), a.value(2).toString() != u"fixed", a.value(3).toLongLong(),
                   a.value(4).toLongLong()});
  return out;
}

// Sorts the sessions instead of filtering them: one that covers the day comes first, then the
// current one, then the latest start. A day outside all sessions still gets one, and the result is
// empty only if the school has none. An open start or end counts as covering.
QString sessionOf(Db &db, const QString &schoolId, const QString &day) {
  return db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? ORDER BY (COALESCE(start_date, '') <= ? AND "
                   "COALESCE(end_date, '9999') >= ?) DESC, is_current DESC, start_date DESC LIMIT 1"_s,
                   {schoolId, day, day})
      .toString();
}

QString raiseFeeBill(Db &db, const QString &schoolId, const QString &studentId, const QString &studentName,
                     const QString &feeItemId, const QString &title, qint64 paise, const QString &dueDate) {
  // The due date, not today, picks the session whose concessions apply; today stands in when there
  // is no due date.
  const QString day = dueDate.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : dueDate.left(10);
  // the fee run's arithmetic over one fee: component 0 is the bill's
  std::vector<RunConcession> held;
  for (const ApprovedConcession &c : approvedConcessions(db, schoolId, sessionOf(db, schoolId, day))) {
    if (c.studentId != studentId) continue;
    if (!c.componentId.isEmpty()) {
      const QString name = db.scalar(u"SELECT name FROM fee_components WHERE school_id = ? AND id = ?"_s, {schoolId, c.componentId}).toString();
      // A bill has no component id, so the title must begin with the component's name: "Tuition"
      // fits "tuition fee, term 1". The empty test matters because every title starts with an
      // empty string.
      if (name.isEmpty() || !title.startsWith(name, Qt::CaseInsensitive)) continue;
    }
    held.push_back({0, c.componentId.isEmpty() ? -1 : 0, c.percent, c.value, c.cap});
  }
  qint64 discount = 0;
  if (!held.empty() && paise > 0) {
    // A student without class or section gets the school-wide price, and a one-time fee over the
    // whole session falls due once, so paise goes in unchanged. Each concession is taken from the
    // full amount: on 100000, a percentage value of 1000 takes 10000 and a fixed 20000 takes
    // 20000, so the discount is 30000. The run holds the sum to at most the bill.
    const FeeRunTrial one = computeFeeRun({RunStudent{}}, {RunPrice{0, -1, -1, paise, RunFrequency::oneTime}}, 1, 0, 0, held, RunPeriod{});
    if (!one.invoices.empty()) discount = one.invoices.front().discount;
  }
  const QString id = newId();
  // Counts within one school and starts at 1; invoiceNumber makes the shown number from it.
  const qint64 seq = db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices WHERE school_id = ?"_s, {schoolId}).toLongLong();
  // A typed null, so that absent values are stored as NULL and not as empty text.
  const QVariant none(QMetaType::fromType<QString>());
  db.run(u"INSERT INTO invoices (id, school_id, student_id, student_name, fee_item_id, title, amount, discount, status, due_date, "
         "created_at, seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
         {id, schoolId, studentId, studentName.isEmpty() ? none : QVariant(studentName), feeItemId.isEmpty() ? none : QVariant(feeItemId), title, paise - discount, discount,
          u"pending"_s, dueDate.isEmpty() ? none : QVariant(dueDate),
          QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), seq});
  return id;
}

// Noting the same pupil again replaces the earlier class, through the table's primary key.
void noteAdmission(Db &db, const QString &schoolId, const QString &studentId, const QString &className) {
  db.run(u"INSERT OR REPLACE INTO admitted_pupils (school_id, student_id, class_name) VALUES (?, ?, ?)"_s,
         {schoolId, studentId, className});
}

// Tells two cases apart: no value when the pupil was not noted, an empty string when noted without
// a class. COALESCE makes the second a valid value, so the isValid test means just that a row
// exists.
std::optional<QString> admittedClass(Db &db, const QString &schoolId, const QString &studentId) {
  const QVariant v =
      db.scalar(u"SELECT COALESCE(class_name, '') FROM admitted_pupils WHERE school_id = ? AND student_id = ?"_s,
                {schoolId, studentId});
  if (!v.isValid()) return std::nullopt;
  return v.toString();
}

} // namespace kavrel::standin
