#pragma once
// The record of one counter collection and its printed page.
#include "core/values/json.h"
#include "features/print/pdf_element.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace kavrel::fees {

struct ReceiptItem {
  double amount = 0;
  double fine = 0;
  QString title;
};

struct FeeReceipt {
  QString number; // every payment's receipt number, joined by ", "
  QString mode;
  QString reference;
  QString studentName;
  QString admissionNo;
  QString klass;
  QString session;
  QDateTime at;
  std::vector<ReceiptItem> items;

  double total() const;
};

// "05 Apr 2025, 02:07 pm"
QString feeDateTime(const QDateTime &at);
// "fee-receipt-RCP-1A2B3C4D"
QString feeReceiptJobName(const FeeReceipt &receipt);
// The printed page; `schoolName` is the chosen school's, empty when none.
PdfSection feeReceiptSection(const FeeReceipt &receipt, const QString &schoolName);
// On the school's letterhead through the print dialog; failures are shown, never raised.
QCoro::Task<void> printFeeReceipt(QWidget *context, FeeReceipt receipt);

// The receipt of what an invoice has received, from its payments (the service's rows: amount,
// method, reference, receipt_no, status, created_at): one line per successful payment, the
// latest payment's mode and time. None when the invoice has received nothing.
std::optional<FeeReceipt> invoiceReceipt(const QString &invoiceTitle, const std::vector<Json> &payments, const QString &studentName,
                                         const QString &admissionNo, const QString &klass);

} // namespace kavrel::fees
