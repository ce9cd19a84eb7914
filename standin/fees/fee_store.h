#pragma once
// The fee tables of the stand-in (fee items, invoices, payments) and how their rows read
// back as JSON. Money is kept in paise.
#include "service/db.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace kavrel::standin {

void ensureFeeTables(Db &db);
// Concession types, concessions of students and refunds.
void ensureFeeAdjustTables(Db &db);
// Rupees of a paise count: whole amounts as integers.
Json rupeesJson(qint64 paise);
// A family reaches only its own invoices (404 otherwise); staff any of the school's.
void requireOwnInvoice(Db &db, const Claims &who, const QString &invoiceId);
// The online payment is the family's own road: a parent pays a child's bill; the student, whose
// fee screen only reads, and every member of staff are refused (403), the counter being the fee
// office's.
void requireFamilysOwnInvoice(Db &db, const Claims &who, const QString &invoiceId);
// The school's fee totals, in paise, over its invoices and its successful payments: what the fee
// screens, the dashboard and the reports all show. A cancelled invoice bills only what was paid on
// it, so billed less collected is outstanding. The invoices counted are the live ones, so a count
// beside the totals (the report's card, whose download leaves cancelled invoices out, and the
// platform's paid, part-paid and unpaid) adds up to it.
struct FeeTotals {
  qint64 billed = 0, collected = 0, outstanding = 0;
  qint64 invoices = 0, paid = 0, pending = 0; // those not cancelled: paid in full, and the rest still due
};
// With no school: the same totals over every school of the platform. A college's are its
// semester invoices'.
FeeTotals feeTotals(Db &db, const QString &schoolId);
// The same over a college's semester invoices alone.
FeeTotals semesterTotals(Db &db, const QString &collegeId);
// The status an invoice reads with: an unpaid bill ("pending") is "overdue" from the day after
// its due date, as the service's daily sweep marks it; every other status as stored.
QString shownInvoiceStatus(const QString &stored, const QString &dueDate, const QDate &today);
// A school's fee rows as every figure of its money reads them, in paise: the invoices raised at
// its desk and, for a college, its semester invoices, with the successful payments on them. One
// reader, so the day book, the books, the collection figures and the reports count one set.
struct FeeInvoice {
  QString id, studentId, studentName, title, status, dueDate, createdAt;
  qint64 amount = 0, paid = 0, discount = 0;
  QString number;        // as its lists show it: "INV/00012", or a semester invoice's own
  bool semester = false; // kept in the college's records
  // its day in a period: its due date, else the day it was raised
  QString day() const { return dueDate.isEmpty() ? createdAt.left(10) : dueDate.left(10); }
  bool cancelled() const { return status == u"cancelled"; }
  // What it bills: a cancelled invoice asks for nothing more, so it bills only what was paid on
  // it; that money stays collected. Billed less paid is what it still owes.
  qint64 billed() const { return cancelled() ? std::min(paid, amount) : amount; }
  qint64 collected() const { return std::min(paid, amount); }
  qint64 owed() const { return cancelled() ? 0 : std::max<qint64>(0, amount - paid); }
};
// One of a college's semester invoices (a row of its records' "invoices") as feeInvoices reads it.
FeeInvoice semesterFeeInvoice(const Json &doc, const Json &row);
struct FeePayment {
  QString id, invoiceId, studentId, studentName, title, receiptNo, method, reference, createdAt;
  QString invoiceDue, invoiceRaised; // empty when its invoice is not found
  qint64 amount = 0;
  QString day() const { return createdAt.left(10); }
};
// Each bound is left out when empty; the days are inclusive.
struct FeePaymentFilter {
  QString id, studentId, from, to;
};
std::vector<FeeInvoice> feeInvoices(Db &db, const QString &schoolId);
// The approved concession awards of a session (with those naming no session), as every bill reads
// them: a withdrawn or pending award takes nothing off. The component is empty for every fee.
struct ApprovedConcession {
  QString studentId, componentId;
  bool percent = true;
  qint64 value = 0, cap = 0; // hundredths of a percent or paise; cap 0: none
};
std::vector<ApprovedConcession> approvedConcessions(Db &db, const QString &schoolId, const QString &yearId);
// The session a bill of `day` falls in: the one whose dates hold it, else the current one.
QString sessionOf(Db &db, const QString &schoolId, const QString &day);
// A bill of one fee for a student, raised at the desk: what the student's approved concessions
// of the bill's session take off it, as the fee run works them out (each for every fee, or for
// the component the title begins with), stored as its discount and taken off its amount. Its
// new invoice id.
QString raiseFeeBill(Db &db, const QString &schoolId, const QString &studentId, const QString &studentName,
                     const QString &feeItemId, const QString &title, qint64 paise, const QString &dueDate);

// A period's collection, in paise: its invoices (by their day) and what has been paid on those,
// so what is collected for a period is never more than it billed and every screen of a period
// counts one figure; a cancelled one bills what was paid on it (FeeInvoice::billed). Overdue:
// still owed on those due before today.
struct FeePeriodTotals {
  qint64 billed = 0, collected = 0, discount = 0, overdue = 0, overdueInvoices = 0;
  QSet<QString> invoiceIds; // the period's invoices
};
FeePeriodTotals feePeriodTotals(Db &db, const QString &schoolId, const QString &from, const QString &to,
                                const QString &today);
// Oldest first.
std::vector<FeePayment> feePayments(Db &db, const QString &schoolId, const FeePaymentFilter &filter = {});
// "receipt_no" of the school's next payment, issued from its receipt rule (which moves on).
QString nextReceiptNo(Db &db, const QString &schoolId);
// An invoice of the school's as every page names it: "INV/00012", from its running count.
QString invoiceNumber(qint64 seq);

// One invoice of the school as feeInvoices reads it, a college's semester invoice too.
std::optional<FeeInvoice> feeInvoice(Db &db, const QString &schoolId, const QString &invoiceId);
// The writes every fee route shares, so the counter, the online gateway, the cheque register and
// the refunds treat a school's invoice and a college's semester invoice one way. Each fails 404
// for an invoice the school does not hold.
// A successful payment taken on the invoice and posted to the books; more than is owed is
// refused (422), and a cancelled invoice (409). The audit trail gains its "fee.pay" by `who`.
FeePayment takeFeePayment(Db &db, const QString &schoolId, const Claims &who, const QString &invoiceId, qint64 paise,
                          const QString &method, const QString &reference);
// A successful payment undone: its invoice owes it again and the books reverse it. False when
// the school holds no such successful payment.
bool revertFeePayment(Db &db, const QString &schoolId, const QString &paymentId);
// A late fee added to what the invoice asks for; a cancelled invoice is refused (409).
void addFeeFine(Db &db, const QString &schoolId, const QString &invoiceId, qint64 paise);
// A discount off what is still owed: a percentage of it (`percent` above 0), else the amount
// asked, at most what is owed. A cancelled or settled invoice, or a discount that comes to
// nothing, is refused (409, 422).
void discountFee(Db &db, const QString &schoolId, const QString &invoiceId, double percent, qint64 askedPaise);
// The invoice cancelled: it asks for nothing more, and what was paid on it stays paid.
void cancelFee(Db &db, const QString &schoolId, const QString &invoiceId);

// A pupil the admission pages have just admitted, with the class it was admitted to (empty when
// none is known): the one bill those pages may raise is its admission fee, which that class's
// entry in the admission settings bounds.
void noteAdmission(Db &db, const QString &schoolId, const QString &studentId, const QString &className);
// The class of a pupil noted admitted, or nothing for a pupil no admission page admitted.
std::optional<QString> admittedClass(Db &db, const QString &schoolId, const QString &studentId);

} // namespace kavrel::standin
