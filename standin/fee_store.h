#pragma once
// The fee tables of the stand-in (fee items, invoices, payments) and how their rows read
// back as JSON. Money is kept in paise.
#include "db.h"

namespace kavrel::standin {

void ensureFeeTables(Db &db);
// Concession types, concessions of students and refunds.
void ensureFeeAdjustTables(Db &db);
// Rupees of a paise count: whole amounts as integers.
Json rupeesJson(qint64 paise);
// A family reaches only its own invoices (404 otherwise); staff any of the school's.
void requireOwnInvoice(Db &db, const Claims &who, const QString &invoiceId);
// "receipt_no" of the next payment of the school.
QString nextReceiptNo(Db &db, const QString &schoolId);

} // namespace kavrel::standin
