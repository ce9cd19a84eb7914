#pragma once
// The record of one counter collection and its printed page.
#include "features/print/pdf_element.h"

#include <QDateTime>
#include <QString>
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

} // namespace kavrel::fees
