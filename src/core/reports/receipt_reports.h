#pragma once
// The receipt reports: every transaction of a window ("Download Payment Receipt Excel"), the
// successful payments printed receipt by receipt ("… PDF") and the reverted payments.
#include "core/reports/report_base.h"
#include "core/reports/report_table.h"

namespace kavrel::reports {

// `className` empty: no class narrowing.
Rows receiptDetailRows(const std::vector<Json> &transactions, const ReportBase &base,
                       const QString &className);
Rows receiptPdfRows(const std::vector<Json> &payments, const ReportBase &base, const QString &className);
Rows receiptRevertRows(const std::vector<Json> &payments, const ReportBase &base, const QString &className);
// The four printed lines of one row of the receipt PDF table.
QStringList receiptPdfRecord(const Row &row);

QCoro::Task<ReportTable> receiptDetailReport(KavrelApi &api, FilterValues values);
QCoro::Task<ReportTable> receiptPdfReport(KavrelApi &api, FilterValues values);
QCoro::Task<ReportTable> receiptRevertReport(KavrelApi &api, FilterValues values);

} // namespace kavrel::reports
