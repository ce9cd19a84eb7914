#pragma once
// The money book reports (profit and loss, daily register, account statement), the payroll
// reports and the demand notes.
#include "core/finance/ledger_rules.h"
#include "core/values/models.h"
#include "core/reports/report_base.h"
#include "core/reports/report_table.h"

namespace kavrel::reports {

// Every page of "fin-income", "fin-expense" and "fin-transfer" as ledger entries.
QCoro::Task<std::vector<finance::LedgerEntry>> ledger(KavrelApi &api);

Rows profitLossRows(const std::vector<finance::LedgerEntry> &entries, const QString &from, const QString &to);
Rows dailyRegisterRows(const std::vector<finance::LedgerEntry> &entries, const FilterValues &values);
// The opening balance of an account: the sum of the balances of its "fin-account" rows.
double openingBalanceOf(const std::vector<Json> &accounts, const QString &account);
Rows statementRows(const std::vector<finance::LedgerEntry> &entries, const QString &account, double opening,
                   const QString &from, const QString &to);
Rows payslipRows(const std::vector<Json> &payslips, const QHash<QString, QString> &namesByStaffId,
                 const QString &employee, const QString &month, bool pendingOnly);
// `base` narrows by the "session" year and the "className" class when either is chosen.
Rows demandReceiptRows(const std::vector<Invoice> &invoices, const FilterValues &values,
                       const ReportBase *base);

QCoro::Task<Rows> profitLossReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> dailyRegisterReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> statementReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> payslipReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> pendingSalaryReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> demandReceiptReport(KavrelApi &api, FilterValues values);

} // namespace kavrel::reports
