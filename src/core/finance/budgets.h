#pragma once
// Yearly budgets of the income and expense heads, kept in the school setting "finance_budgets",
// compared with what was booked.
#include "core/finance/kpi_tile.h"
#include "core/finance/ledger_rules.h"

#include <QStringList>
#include <qcoro6/qcoro/qcorotask.h>
#include <utility>

namespace kavrel {
class ApiClient;
}

namespace kavrel::finance {

// "<Income|Expense>::<name trimmed>".
QString budgetKey(const QString &type, const QString &name);
// "Expense" when the head's type is "expense" in any case and with blanks around it, else "Income".
QString headType(const Json &data);

// "2025-26" for the financial year holding today; the current one and the two before it.
QString sessionLabel();
QStringList budgetSessions();
// ("Y-04-01", "Y+1-03-31"); a label that is not a year uses the current calendar year.
std::pair<QString, QString> sessionRangeOf(const QString &label);

// GET "/api/erp/settings/finance_budgets" past the cache; the stored document, or an empty map
// when there is none yet (404) or it is not a map.
QCoro::Task<Json> loadFinanceBudgets(ApiClient &client);
// Budget key -> amount of one session.
Json budgetsForSession(const Json &document, const QString &label);
// The document with that session's heads replaced (amounts above 0 only) and its time stamped.
Json withSessionBudgets(const Json &document, const QString &label, const Json &budgets);
// Reads the document afresh, applies the session's budgets and PUTs it back whole.
QCoro::Task<Json> saveFinanceBudgets(ApiClient &client, QString label, Json budgets);

// Totals of the budget screen's summary card, in paise.
struct BudgetSummary {
  qint64 incomeBudget = 0;
  qint64 expenseBudget = 0;
  qint64 incomeActual = 0;
  qint64 expenseActual = 0;
  qint64 balance() const { return incomeActual - expenseActual; }
};

BudgetSummary budgetSummary(const std::vector<Json> &heads, const Json &budgets, const ProfitAndLoss &actuals);
// One line comparing a head's actual amount with its budget.
QString budgetVerdict(const QString &type, double budget, double actual);

// Row id -> the head's actual amount this year and its budget (0 when the budgets can't be read).
QCoro::Task<Json> financeHeadBudgetEnrich(ApiClient &client, std::vector<Json> rows);

// "Budget (Income)" and "Budget (Expense)".
const std::vector<KpiTile> &kFinanceBudgetKpis();

} // namespace kavrel::finance
