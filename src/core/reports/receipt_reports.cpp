/*
 * Builds the reverted receipts, payment receipts and receipt detail reports along one path.
 * commonStart loads the school data and resolves the student label, the payments are then
 * requested for the date window and that student, and the row builders apply the class choice.
 * Totals, title and note come last because they depend on the rows that remain. Cells are found by
 * position, so headers, row builders, total indexes and receiptPdfRecord have to change together.
 */
#include "core/reports/receipt_reports.h"

#include "core/api/kavrel_api.h"
#include "core/finance/payment_texts.h"
#include "core/reports/report_cells.h"
#include "core/values/rupee_text.h"

namespace kavrel::reports {

namespace {

// A missing or null amount becomes 0, so the cell still holds a number that the total can add.
QString amountCell(const Json &payment) {
  const Json amount = payment.value("amount", Json());
  return numCell(amount.is_null() ? 0.0 : numberOr0(amount));
}

// the date part of the stamp as written, so no zone change moves it
QString dayCell(const QString &value) { return value.size() >= 10 ? value.left(10) : value; }

// The payment's student, or nothing; `keep` false when the class rule leaves it out.
const StudentRecord *studentOf(const Json &payment, const ReportBase &base, const QString &className,
                               bool &keep) {
  // With a class chosen, a payment whose student is not found is dropped, as its class cannot be
  // shown to match. Without one it is kept and the result is null, which callers must check before
  // reading the student.
  const StudentRecord *student = base.studentById(cellAt(payment, "student_id"));
  keep = className.isEmpty() || (student && base.classNameOf(student) == className);
  return student;
}

// The name written on the payment wins over the student record, and a dash stands in when neither
// is there.
QString studentName(const Json &payment, const StudentRecord *student) {
  if (QString name = cellAt(payment, "student_name"); !name.isEmpty()) return name;
  if (student) return student->name();
  return u"—"_s;
}

// The student is a copy, not a pointer into `base`, so it stays valid when the struct is moved out
// of the coroutine.
struct Start {
  ReportBase base;
  std::optional<StudentRecord> student;
};

QCoro::Task<Start> commonStart(KavrelApi &api, QString studentLabel) {
  Start s;
  s.base = co_await ReportBase::load(api);
  // When no student is found the field stays empty, and the reports then query without a student
  // restriction.
  if (const StudentRecord *found = studentFor(s.base, studentLabel)) s.student = *found;
  co_return s;
}

QCoro::Task<std::vector<Json>> paymentsOf(KavrelApi &api, QString status, FilterValues values,
                                          std::optional<QString> studentId) {
  // Filled by position: from, to, student. An empty student id leaves the query open to other
  // students.
  ReceiptQuery query{valueOf(values, u"from"_s), valueOf(values, u"to"_s), studentId};
  co_return co_await api.payments.receipts(status, query);
}

} // namespace

Rows receiptRevertRows(const std::vector<Json> &payments, const ReportBase &base, const QString &className) {
  Rows rows;
  for (const Json &p : payments) {
    bool keep = true;
    const StudentRecord *student = studentOf(p, base, className, keep);
    if (!keep) continue;
    // The last update serves as the day of the revert. If it is empty the creation stamp is used,
    // and "Paid On" and "Reverted On" then show the same day.
    const QString updated = cellAt(p, "updated_at");
    rows.append({receiptNoOf(p), studentName(p, student), student ? student->admissionNo : QString(),
                 base.sectionLabelOf(student), cellAt(p, "invoice_title"), amountCell(p), cellAt(p, "method"),
                 dayCell(cellAt(p, "created_at")),
                 dayCell(updated.isEmpty() ? cellAt(p, "created_at") : updated)});
  }
  return rows;
}

Rows receiptPdfRows(const std::vector<Json> &payments, const ReportBase &base, const QString &className) {
  Rows rows;
  for (const Json &p : payments) {
    bool keep = true;
    const StudentRecord *student = studentOf(p, base, className, keep);
    if (!keep) continue;
    // These nine cells are read again by index in receiptPdfRecord, so a reordering here has to be
    // repeated there.
    rows.append({receiptNoOf(p), dayCell(cellAt(p, "created_at")), studentName(p, student),
                 student ? student->admissionNo : QString(), base.sectionLabelOf(student),
                 cellAt(p, "invoice_title"), amountCell(p), cellAt(p, "method"), cellAt(p, "reference")});
  }
  return rows;
}

Rows receiptDetailRows(const std::vector<Json> &transactions, const ReportBase &base,
                       const QString &className) {
  Rows rows;
  for (const Json &t : transactions) {
    bool keep = true;
    const StudentRecord *student = studentOf(t, base, className, keep);
    if (!keep) continue;
    // Unlike the other two builders, this one takes the name from the transaction alone and does
    // not turn to the student record. The class cell likewise holds the class name, not the
    // section label.
    QString name = cellAt(t, "student_name");
    if (name.isEmpty()) name = u"—"_s;
    rows.append({cellAt(t, "receipt_no"), dateTime(cellAt(t, "created_at")), name,
                 student ? student->admissionNo : QString(), base.classNameOf(student),
                 cellAt(t, "invoice_title"), modeLabel(cellAt(t, "method")), cellAt(t, "reference"),
                 amountCell(t)});
  }
  return rows;
}

// Turns one row from receiptPdfRows into four lines of text: receipt and date, student, fee,
// amount. Optional parts are added only if their cell has text, so a name "A" with admission
// number 17 and no class gives "Student: A (17)".
QStringList receiptPdfRecord(const Row &row) {
  // A row shorter than nine cells reads as empty text at the missing places instead of going out
  // of range.
  auto at = [&](int i) { return i < row.size() ? row[i] : QString(); };
  QString student = u"Student: "_s + at(2);
  if (!at(3).isEmpty()) student += u" ("_s + at(3) + u')';
  if (!at(4).isEmpty()) student += u"    Class: "_s + at(4);
  QString amount = u"Amount received: "_s + inrFigure(at(6)) + u"    Method: "_s + at(7);
  if (!at(8).isEmpty()) amount += u"    Reference: "_s + at(8);
  return {u"Receipt No: "_s + at(0) + u"    Date: "_s + at(1), student, u"Fee: "_s + at(5), amount};
}

// Asks for payments with the status "reverted"; the student narrows the request itself, while the
// class is applied to the rows afterwards.
QCoro::Task<ReportTable> receiptRevertReport(KavrelApi &api, FilterValues values) {
  const Start s = co_await commonStart(api, valueOf(values, u"student"_s));
  std::optional<QString> studentId;
  if (s.student) studentId = s.student->id;
  const std::vector<Json> payments = co_await paymentsOf(api, u"reverted"_s, values, studentId);
  const QString className = valueOf(values, u"className"_s);
  ReportTable t;
  t.columns = {u"Receipt No"_s, u"Student"_s, u"Admission No"_s, u"Class"_s,      u"Fee"_s,
               u"Amount (₹)"_s, u"Method"_s,  u"Paid On"_s,      u"Reverted On"_s};
  t.rows = receiptRevertRows(payments, s.base, className);
  // Amount is column 5 in this report. The total row has nine cells, one for each header.
  if (!t.rows.isEmpty())
    t.totalRow = QStringList{u"Total"_s, plural(t.rows.size(), u"receipt"_s), {}, {},
                             {},         numCell(sumColumn(t.rows, 5)),       {}, {},
                             {}};
  // A resolved student decides the title even when a class is chosen too.
  if (s.student)
    t.title = u"Reverted receipts — "_s + s.student->name();
  else if (!className.isEmpty())
    t.title = u"Student reverted receipts"_s;
  else
    t.title = u"Reverted payment receipts"_s;
  t.note = u"Session "_s + valueOf(values, u"session"_s) + u" · "_s + date(valueOf(values, u"from"_s)) + u" to "_s +
           date(valueOf(values, u"to"_s));
  co_return t;
}

QCoro::Task<ReportTable> receiptPdfReport(KavrelApi &api, FilterValues values) {
  const Start s = co_await commonStart(api, valueOf(values, u"student"_s));
  std::optional<QString> studentId;
  if (s.student) studentId = s.student->id;
  const std::vector<Json> payments = co_await paymentsOf(api, u"success"_s, values, studentId);
  const QString className = valueOf(values, u"className"_s);
  ReportTable t;
  t.columns = {u"Receipt No"_s, u"Date"_s,       u"Student"_s, u"Admission No"_s, u"Class"_s,
               u"Fee"_s,        u"Amount (₹)"_s, u"Method"_s,  u"Reference"_s};
  t.rows = receiptPdfRows(payments, s.base, className);
  // Amount sits at index 6 here, one further than in the reverted report, because Date is the
  // second column.
  if (!t.rows.isEmpty())
    t.totalRow = QStringList{u"Total"_s, {}, {}, {}, {}, {}, numCell(sumColumn(t.rows, 6)), {}, {}};
  if (s.student)
    t.title = u"Payment Receipts — "_s + s.student->name();
  else if (!className.isEmpty())
    t.title = u"Student Payment Receipts"_s;
  else
    t.title = u"Payment Receipts"_s;
  t.note = u"Session "_s + valueOf(values, u"session"_s) + u" · Payments received "_s +
           date(valueOf(values, u"from"_s)) + u" to "_s + date(valueOf(values, u"to"_s));
  co_return t;
}

QCoro::Task<ReportTable> receiptDetailReport(KavrelApi &api, FilterValues values) {
  const Start s = co_await commonStart(api, valueOf(values, u"student"_s));
  std::optional<QString> studentId;
  if (s.student) studentId = s.student->id;
  // The student id goes between the two dates in this call, unlike the order in ReceiptQuery.
  const std::vector<Json> rows =
      co_await transactions(api, valueOf(values, u"from"_s), studentId, valueOf(values, u"to"_s));
  const QString className = valueOf(values, u"className"_s);
  ReportTable t;
  t.columns = {u"Receipt No"_s, u"Date"_s, u"Student"_s,   u"Adm No"_s, u"Class"_s,
               u"Fee Head"_s,   u"Mode"_s, u"Reference"_s, u"Amount"_s};
  t.rows = receiptDetailRows(rows, s.base, className);
  // Amount is the last column here, index 8, so the sum stands at the end of the row.
  if (!t.rows.isEmpty())
    t.totalRow = QStringList{u"Total collected"_s, {}, {}, {}, {}, {}, {}, {}, numCell(sumColumn(t.rows, 8))};
  const QString session = valueOf(values, u"session"_s);
  // A student or a class switches to the student title. The class is appended if chosen, but the
  // student's name is not.
  if (!className.isEmpty() || s.student) {
    t.title = u"Student payment receipts · "_s + session;
    if (!className.isEmpty()) t.title += u" · "_s + className;
  } else {
    t.title = u"Payment receipts · "_s + session;
  }
  // The count is taken after the class choice was applied, so it matches the rows shown and can be
  // lower than the number of transactions fetched.
  t.note = date(valueOf(values, u"from"_s)) + u" → "_s + date(valueOf(values, u"to"_s)) + u" · "_s +
           plural(t.rows.size(), u"receipt"_s);
  co_return t;
}

} // namespace kavrel::reports
