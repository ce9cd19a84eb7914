#pragma once
// The admission office's receipts (fees taken before admission) as the fee office's reports read
// them. Money is in paise.
#include "service/db.h"

#include <vector>

namespace kavrel::standin {

struct AdmissionReceipt {
  QString id, receiptNo, applicant, kind, method, reference, paidOn;
  qint64 amount = 0;
};

// The school's paid admission receipts of the days from..to (inclusive), oldest first; a
// cancelled one is left out.
std::vector<AdmissionReceipt> paidAdmissionReceipts(Db &db, const QString &schoolId, const QString &from, const QString &to);
// What a receipt of the kind was taken for, as its receipt reads.
const char *admissionKindWording(const QString &kind);

} // namespace kavrel::standin
