#pragma once
// The fee tables of the stand-in (fee items, invoices, payments) and how their rows read
// back as JSON. Money is kept in paise.
#include "service/db.h"

#include <QDate>

namespace kavrel::standin {

void ensureFeeTables(Db &db);
// Concession types, concessions of students and refunds.
void ensureFeeAdjustTables(Db &db);
// Rupees of a paise count: whole amounts as integers.
Json rupeesJson(qint64 paise);
// A family reaches only its own invoices (404 otherwise); staff any of the school's.
void requireOwnInvoice(Db &db, const Claims &who, const QString &invoiceId);
// The school's fee totals, in paise, over its invoices that are not cancelled and its successful
// payments: what the fee screens, the dashboard and the reports all show. The invoices counted are
// those same live ones, so a count beside the totals (the report's card, whose download leaves
// cancelled invoices out, and the platform's paid, part-paid and unpaid) adds up to it.
struct FeeTotals {
  qint64 billed = 0, collected = 0, outstanding = 0;
  qint64 invoices = 0, paid = 0, pending = 0; // those not cancelled: paid in full, and the rest still due
};
// With no school: the same totals over every school of the platform. A college's are its
// semester invoices'.
FeeTotals feeTotals(Db &db, const QString &schoolId);
// The status an invoice reads with: an unpaid bill ("pending") is "overdue" from the day after
// its due date, as the service's daily sweep marks it; every other status as stored.
QString shownInvoiceStatus(const QString &stored, const QString &dueDate, const QDate &today);
// "receipt_no" of the next payment of the school.
QString nextReceiptNo(Db &db, const QString &schoolId);

} // namespace kavrel::standin
