/*
 * Builds the rows of the profit and loss, daily register, account statement, payslip and demand
 * note reports. The report coroutines fetch records and pass them to row builders that make no
 * requests themselves. The three money book reports begin with ledger, which joins income, expense
 * and transfer records into one list of entries; both payslip reports go through payslipsFor and
 * differ by one flag. A missing mandatory choice, such as the account or the month, gives no rows
 * instead of an error.
 */
#include "core/reports/finance_payroll_reports.h"

#include "core/api/kavrel_api.h"
#include "core/finance/money_text.h"
#include "core/reports/report_cells.h"
#include "core/reports/report_erp.h"
#include "core/values/payslip_state.h"

#include <algorithm>

namespace kavrel::reports {

using finance::LedgerEntry;

namespace {

// Every page of a record kind (the first request is the one other screens read).
QCoro::Task<std::vector<Json>> recordRows(ApiClient &client, QString kind) {
  co_return co_await erp::pagedRows(client, u"/api/erp/records/"_s + kind + u"?limit=100"_s, false);
}

QString moneyOfPaise(qint64 paise) { return money(double(paise) / 100.0); }

QCoro::Task<Rows> payslipsFor(KavrelApi &api, FilterValues values, bool pendingOnly) {
  const QString month = valueOf(values, u"month"_s);
  // Payslips are requested by month, so without one the report ends before any request is made.
  if (month.isEmpty()) co_return Rows{};
  const std::vector<Json> slips = co_await api.erp.payslips(month);
  const std::vector<StaffRecord> staff = co_await api.erp.allStaff();
  // Staff names by id. The employee filter compares these names, so two people with the same name
  // are both shown.
  QHash<QString, QString> names;
  for (const StaffRecord &s : staff)
    names.insert(s.id, s.name());
  co_return payslipRows(slips, names, valueOf(values, u"employee"_s), month, pendingOnly);
}

} // namespace

QCoro::Task<std::vector<LedgerEntry>> ledger(KavrelApi &api) {
  // A QCoro task starts running when it is called, so the three reads are under way together
  // before the first await. Awaiting each call on the spot would make them run one after another.
  auto incomeRead = recordRows(api.client, u"fin-income"_s);
  auto expenseRead = recordRows(api.client, u"fin-expense"_s);
  auto transferRead = recordRows(api.client, u"fin-transfer"_s);
  const std::vector<Json> income = co_await incomeRead;
  const std::vector<Json> expense = co_await expenseRead;
  const std::vector<Json> transfers = co_await transferRead;
  co_return finance::ledgerEntries(income, expense, transfers);
}

Rows profitLossRows(const std::vector<LedgerEntry> &entries, const QString &from, const QString &to) {
  const finance::ProfitAndLoss totals = finance::profitAndLossByHead(entries, from, to);
  // With nothing on either side the report is empty. If just one side has heads, the other still
  // gets its total row, with 0.
  if (totals.income.items().empty() && totals.expense.items().empty()) return {};
  Rows rows;
  // Appends one side, largest head first, and then its total row. It returns the sum in paise for
  // the net row. Calling it for income first is what puts income above expense.
  auto side = [&rows](const finance::HeadTotals &heads, const QString &type, const QString &totalLabel) {
    auto items = heads.items();
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    qint64 sum = 0;
    for (const auto &[head, paise] : items) {
      sum += paise;
      rows.append({type, head, moneyOfPaise(paise)});
    }
    rows.append({type, totalLabel, moneyOfPaise(sum)});
    return sum;
  };
  const qint64 income = side(totals.income, u"Income"_s, u"Total income"_s);
  const qint64 expense = side(totals.expense, u"Expense"_s, u"Total expense"_s);
  // Equal sides count as a surplus of 0. The difference keeps its sign: income 500 and expense 800
  // gives "Deficit" with -300.
  rows.append({u"Net"_s, income >= expense ? u"Surplus"_s : u"Deficit"_s, moneyOfPaise(income - expense)});
  return rows;
}

Rows dailyRegisterRows(const std::vector<LedgerEntry> &entries, const FilterValues &values) {
  const QString from = valueOf(values, u"from"_s), to = valueOf(values, u"to"_s);
  const QString account = valueOf(values, u"account"_s), kind = valueOf(values, u"kind"_s);
  Rows rows;
  for (const LedgerEntry &e : entries) {
    // A transfer moves money between accounts and is neither income nor expense, so the register
    // leaves it out.
    if (e.type == u"transfer" || !withinRange(e.date, from, to)) continue;
    if (!account.isEmpty() && e.account != account) continue;
    // Entry types are in lower case, so the choice "Income" is lowered to match "income". An empty
    // choice and "Income & Expense" let both types through.
    if (!kind.isEmpty() && kind != u"Income & Expense" && kind.toLower() != e.type) continue;
    // Income carries its amount on the credit side of the entry, expense on the debit side.
    const bool income = e.type == u"income";
    rows.append({date(e.date), e.head, e.particulars, income ? u"Income"_s : u"Expense"_s, e.account,
                 money(income ? e.credit : e.debit)});
  }
  return rows;
}

double openingBalanceOf(const std::vector<Json> &accounts, const QString &account) {
  qint64 paise = 0;
  for (const Json &row : accounts) {
    const Json data = row.is_object() ? row.value("data", Json()) : Json();
    if (cellAt(data, "name") != account) continue;
    // A balance that cannot be read as a number counts as 0 and does not stop the sum.
    paise += paiseOf(readNumber(cellAt(data, "balance").trimmed()).value_or(0));
  }
  return rupeesOf(paise);
}

// The opening and closing rows are added even when no entry falls in the range, so this result is
// never empty. The balances come from accountStatement; here they are just formatted.
Rows statementRows(const std::vector<LedgerEntry> &entries, const QString &account, double opening,
                   const QString &from, const QString &to) {
  const finance::AccountStatement statement = finance::accountStatement(entries, account, opening, from, to);
  Rows rows;
  rows.append({{}, u"Opening balance"_s, {}, {}, moneyOfPaise(statement.opening)});
  // A side of exactly 0 is left blank, so an entry shows an amount only in the column it moved.
  for (const finance::StatementRow &r : statement.rows)
    rows.append({date(r.entry.date), r.entry.particulars,
                 r.entry.debit == 0 ? QString() : money(r.entry.debit),
                 r.entry.credit == 0 ? QString() : money(r.entry.credit), moneyOfPaise(r.balance)});
  rows.append({{}, u"Closing balance"_s, {}, {}, moneyOfPaise(statement.closing)});
  return rows;
}

Rows payslipRows(const std::vector<Json> &payslips, const QHash<QString, QString> &namesByStaffId,
                 const QString &employee, const QString &month, bool pendingOnly) {
  Rows rows;
  for (const Json &slip : payslips) {
    const QString staffId = cellAt(slip, "staff_id");
    const auto name = namesByStaffId.constFind(staffId);
    // With an employee chosen, a payslip whose staff id has no known name is dropped. Without one
    // it stays, and the raw id stands in for the name below.
    if (!employee.isEmpty() && (name == namesByStaffId.constEnd() || *name != employee)) continue;
    // a leaver's payslip the server holds from payroll is settled, not waiting
    const bool held = !payslipHeld(slip).isEmpty();
    const QString status = held ? u"settled"_s : cellAt(slip, "status");
    // Pending means neither paid nor held. The held test is needed because a held slip's status
    // was replaced by "settled" above.
    if (pendingOnly && (status == u"paid" || held)) continue;
    // A payslip that names no month shows the month that was asked for.
    QString slipMonth = cellAt(slip, "month");
    if (slipMonth.isEmpty()) slipMonth = month;
    rows.append({name == namesByStaffId.constEnd() ? staffId : *name, slipMonth,
                 money(slip.value("basic", Json())), money(slip.value("allowances", Json())),
                 money(slip.value("deductions", Json())), money(slip.value("net", Json())), status});
  }
  return rows;
}

// Lists what is still to be collected. Without a base the session and class choices have no
// effect, even if they are set.
Rows demandReceiptRows(const std::vector<Invoice> &invoices, const FilterValues &values,
                       const ReportBase *base) {
  const QString due = valueOf(values, u"due"_s), className = valueOf(values, u"className"_s);
  std::optional<Json> year;
  if (base) year = base->yearByName(valueOf(values, u"session"_s));
  const QString yearId = year ? cellAt(*year, "id") : QString();
  Rows rows;
  for (const Invoice &inv : invoices) {
    if (inv.status == u"paid" || inv.status == u"cancelled") continue;
    // The status alone does not decide: an invoice with another status but nothing outstanding is
    // left out as well.
    const double outstanding = inv.outstanding();
    if (outstanding <= 0) continue;
    // The lower end is open, so overdue invoices from long before the chosen day are included.
    if (!due.isEmpty() && !withinRange(inv.dueDate.value_or(QString()), QString(), due)) continue;
    if (base) {
      const StudentRecord *student = base->studentById(inv.studentId.value_or(QString()));
      // The same year rule as in dueLines: only a student known to be in another year is excluded.
      if (year && student && student->academicYearId && *student->academicYearId != yearId) continue;
      if (!className.isEmpty() && base->classNameOf(student) != className) continue;
    }
    rows.append({inv.studentName.value_or(QString()), inv.title, money(inv.amount), money(inv.amountPaid),
                 money(outstanding), date(inv.dueDate.value_or(QString())), inv.status});
  }
  return rows;
}

QCoro::Task<Rows> profitLossReport(KavrelApi &api, FilterValues values) {
  const std::vector<LedgerEntry> entries = co_await ledger(api);
  co_return profitLossRows(entries, valueOf(values, u"from"_s), valueOf(values, u"to"_s));
}

QCoro::Task<Rows> dailyRegisterReport(KavrelApi &api, FilterValues values) {
  const std::vector<LedgerEntry> entries = co_await ledger(api);
  co_return dailyRegisterRows(entries, values);
}

QCoro::Task<Rows> statementReport(KavrelApi &api, FilterValues values) {
  const QString account = valueOf(values, u"account"_s);
  // Checked before the reads, so no requests are spent on a statement without an account.
  if (account.isEmpty()) co_return Rows{};
  const std::vector<Json> accounts = co_await recordRows(api.client, u"fin-account"_s);
  const std::vector<LedgerEntry> entries = co_await ledger(api);
  co_return statementRows(entries, account, openingBalanceOf(accounts, account), valueOf(values, u"from"_s),
                          valueOf(values, u"to"_s));
}

QCoro::Task<Rows> payslipReport(KavrelApi &api, FilterValues values) {
  co_return co_await payslipsFor(api, std::move(values), false);
}

QCoro::Task<Rows> pendingSalaryReport(KavrelApi &api, FilterValues values) {
  co_return co_await payslipsFor(api, std::move(values), true);
}

QCoro::Task<Rows> demandReceiptReport(KavrelApi &api, FilterValues values) {
  const std::vector<Invoice> invoices = co_await api.payments.allInvoices();
  // Student records are needed just for the session and class choices, so the load is skipped when
  // neither is set. The optional lives in the coroutine until the rows are built, which keeps the
  // pointer passed below valid.
  std::optional<ReportBase> base;
  if (!valueOf(values, u"session"_s).isEmpty() || !valueOf(values, u"className"_s).isEmpty())
    base = co_await ReportBase::load(api, true);
  co_return demandReceiptRows(invoices, values, base ? &*base : nullptr);
}

} // namespace kavrel::reports
