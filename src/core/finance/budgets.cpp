/*
 * Keeps the budgets of all sessions in one settings document, nested as "sessions", session label,
 * "heads", budget key, amount, and compares them with booked amounts. Readers walk that nesting
 * through objectAt, so a missing or malformed level reads as empty. A save hands
 * rewriteSettingsDocument a function that replaces one session's heads. The key made by budgetKey
 * from headType and the name is what joins a head to its budget, so stored budgets must use the
 * same form.
 */
#include "core/finance/budgets.h"

#include "core/records/settings_document.h"

#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "core/finance/finance_records.h"
#include "core/finance/money_values.h"

#include <cmath>

namespace kavrel::finance {

namespace {

const QString kBudgetsPath = u"/api/erp/settings/finance_budgets"_s;

// 2025 gives "2025-26" and 2099 gives "2099-00". The extra + 100 and second % 100 keep the last
// two digits from going negative.
QString labelOf(int year) {
  return QString::number(year) + u'-' + QString::number(((year + 1) % 100 + 100) % 100).rightJustified(2, u'0');
}

int sessionYear() { return currentSessionRange().first.left(4).toInt(); }

bool isIncome(const Json &data) { return headType(data) == u"Income"; }

// Returns a copy, so withSessionBudgets can edit the result without touching the document it was
// given.
Json objectAt(const Json &map, const char *key) {
  const Json &v = valueAt(map, key);
  return v.is_object() ? v : Json::object();
}


// Adds in whole paise so that fractions do not drift over many rows; rounding happens once, for
// display.
QString budgetSum(const std::vector<Json> &rows, bool income) {
  qint64 paise = 0;
  for (const Json &row : rows)
    if (isIncome(row) == income) paise += paiseOf(numberAt(row, "budget"));
  return inrRound(rupeesOf(paise));
}

} // namespace

QString budgetKey(const QString &type, const QString &name) { return type + u"::"_s + name.trimmed(); }

QString headType(const Json &data) { return textAt(data, "type").toLower() == u"expense" ? u"Expense"_s : u"Income"_s; }

QString sessionLabel() { return labelOf(sessionYear()); }

QStringList budgetSessions() {
  const int y = sessionYear();
  return {labelOf(y), labelOf(y - 1), labelOf(y - 2)};
}

// Only the part before the first dash is read: "2025-26" gives 2025-04-01 to 2026-03-31, and the
// "26" is not checked.
std::pair<QString, QString> sessionRangeOf(const QString &label) {
  bool ok = false;
  int y = label.section(u'-', 0, 0).toInt(&ok);
  if (!ok) y = Clock::today().year();
  return {QString::number(y) + u"-04-01"_s, QString::number(y + 1) + u"-03-31"_s};
}

QCoro::Task<Json> loadFinanceBudgets(ApiClient &client) {
  // a school that has set no budget yet has no document: that reads as no budgets
  co_return co_await readSettingsDocument(client.fresh(), kBudgetsPath);
}

Json budgetsForSession(const Json &document, const QString &label) {
  // The temporary string behind c_str() lives until the end of this whole statement, so the lookup
  // may use it.
  const Json heads = objectAt(objectAt(objectAt(document, "sessions"), ss(label).c_str()), "heads");
  Json out = Json::object();
  for (auto it = heads.begin(); it != heads.end(); ++it) out[it.key()] = jsonNumber(asNumber(it.value()));
  return out;
}

// Works on copies and keeps other sessions and any other fields of the document and of this
// session. The heads are rebuilt from nothing, so a key that is absent from `budgets` or set to 0
// loses its stored amount, and later reads as 0. Pass the full set of budgets for the session, not
// only the changed ones.
Json withSessionBudgets(const Json &document, const QString &label, const Json &budgets) {
  Json sessions = objectAt(document, "sessions");
  const std::string key = ss(label);
  Json entry = objectAt(sessions, key.c_str());
  Json heads = Json::object();
  if (budgets.is_object())
    for (auto it = budgets.begin(); it != budgets.end(); ++it)
      if (asNumber(it.value()) > 0) heads[it.key()] = jsonNumber(asNumber(it.value()));
  entry["heads"] = std::move(heads);
  entry["updated_at"] = ss(Clock::now().toUTC().toString(Qt::ISODateWithMs));
  sessions[key] = std::move(entry);
  Json out = document.is_object() ? document : Json::object();
  out["sessions"] = std::move(sessions);
  return out;
}

QCoro::Task<Json> saveFinanceBudgets(ApiClient &client, QString label, Json budgets) {
  // Named before the await: g++ 12 mishandles lambda temporaries in a co_await's arguments.
  std::function<Json(Json)> change = [label, budgets](Json stored) { return withSessionBudgets(stored, label, budgets); };
  co_return co_await rewriteSettingsDocument(client, kBudgetsPath, std::move(change));
}

// Walks the heads, not the budgets, so an amount stored under a key that matches no head is left
// out of the totals.
BudgetSummary budgetSummary(const std::vector<Json> &heads, const Json &budgets, const ProfitAndLoss &actuals) {
  BudgetSummary out;
  for (const Json &head : heads) {
    const QString type = headType(head);
    const QString name = textAt(head, "name");
    const qint64 budget = paiseOf(numberAt(budgets, ss(budgetKey(type, name)).c_str()));
    if (type == u"Expense") {
      out.expenseBudget += budget;
      out.expenseActual += actuals.expense.paiseOf(name);
    } else {
      out.incomeBudget += budget;
      out.incomeActual += actuals.income.paiseOf(name);
    }
  }
  return out;
}

// An expense of 1200 against 1000 gives 120% used and 200 over budget; an income of 750 against
// 1000 gives 75% of target and 250 to go. Hitting the budget exactly reads as 0 left for an
// expense and 0 above for an income.
QString budgetVerdict(const QString &type, double budget, double actual) {
  if (!(budget > 0)) return u"No budget set"_s;
  const double diff = actual - budget;
  const QString p = fixedText(roundHalfAway(actual * 100.0 / budget), 0); // any size, never wrapped
  if (type.trimmed().toLower() == u"expense")
    return diff > 0 ? p + u"% used · "_s + inrRound(diff) + u" over budget"_s
                    : p + u"% used · "_s + inrRound(-diff) + u" left"_s;
  return diff >= 0 ? p + u"% of target · "_s + inrRound(diff) + u" above"_s
                   : p + u"% of target · "_s + inrRound(-diff) + u" to go"_s;
}

QCoro::Task<Json> financeHeadBudgetEnrich(ApiClient &client, std::vector<Json> rows) {
  // Awaited outside the try below: an exception from here reaches the caller, while a failed
  // budget read only costs the budgets.
  const Json actuals = co_await financeHeadActualEnrich(client, rows);
  Json budgets = Json::object();
  try {
    budgets = budgetsForSession(co_await loadFinanceBudgets(client), sessionLabel());
  } catch (const std::exception &) {
    // the actual amounts still show; every budget reads 0
  }
  Json out = Json::object();
  for (const Json &row : rows) {
    const std::string id = ss(idOf(row));
    const Json &d = dataOf(row);
    Json values = actuals.contains(id) && actuals[id].is_object() ? actuals[id] : Json::object();
    // The field name "budget" is the one budgetSum reads, so the two must change together.
    values["budget"] = jsonNumber(numberAt(budgets, ss(budgetKey(headType(d), textAt(d, "name"))).c_str()));
    out[id] = std::move(values);
  }
  co_return out;
}

const std::vector<KpiTile> &kFinanceBudgetKpis() {
  static const std::vector<KpiTile> tiles{
      {u"Budget (Income)"_s, [](const std::vector<Json> &rows) { return budgetSum(rows, true); }},
      {u"Budget (Expense)"_s, [](const std::vector<Json> &rows) { return budgetSum(rows, false); }},
  };
  return tiles;
}

} // namespace kavrel::finance
