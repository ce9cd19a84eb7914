/*
 * Supplies the checks, prepared values, computed columns and summary tiles for the finance
 * records. Validators return the first problem as a sentence for the user, or nothing when the
 * values pass. Enrichers return an object keyed by row id that holds extra fields for those rows;
 * the head tiles build on this, since they sum the "actual" field that headActualValues produces.
 * The asynchronous functions load what is needed and leave the decision to a plain function, so
 * the rules themselves can run without a client.
 */
#include "core/finance/finance_records.h"

#include "core/net/api_client.h"
#include "core/finance/class_fees.h"
#include "core/finance/fee_items.h"
#include "core/finance/money_text.h"
#include "core/finance/finance_book.h"
#include "core/finance/money_values.h"

#include <cmath>

namespace kavrel::finance {

namespace {

QString quoted(const QString &s) { return u'"' + s + u'"'; }

// Any other type, a blank one included, lands on the expense side of the tiles.
bool isIncomeHead(const Json &d) { return textAt(d, "type").toLower() == u"income"; }
bool isActive(const Json &d) { return !isFalseAt(d, "enabled"); }

// Expects flat rows that already carry "actual". The sum is kept in paise and formatted once, so
// the tile does not add up figures that were rounded one by one.
QString actualSum(const std::vector<Json> &rows, bool income) {
  qint64 paise = 0;
  for (const Json &row : rows)
    if (isIncomeHead(row) == income) paise += paiseOf(numberAt(row, "actual"));
  return inrRound(rupeesOf(paise));
}

QString headCount(const std::vector<Json> &rows, bool income) {
  int all = 0, active = 0;
  for (const Json &row : rows)
    if (isIncomeHead(row) == income) {
      ++all;
      if (isActive(row)) ++active;
    }
  return QString::number(all) + u" · active "_s + QString::number(active);
}

} // namespace

std::optional<QString> financeAccountValidate(const Json &values, const std::vector<Json> &rows,
                                              const std::optional<Json> &editing) {
  if (textAt(values, "name").isEmpty()) return u"Account name is required"_s;
  if (textAt(values, "type").isEmpty()) return u"Please select an account type"_s;
  if (!readNumber(textAt(values, "balance"))) return u"Opening balance must be a number"_s;
  // This comes after the required-field checks, so a blank name is reported as missing and not as
  // a clash.
  if (auto other = clash(rows, editing, "name", valueAt(values, "name")))
    return u"An account called "_s + quoted(storedAt(*other, "name")) + u" already exists"_s;
  return std::nullopt;
}

Json financeAccountPrepare(const Json &values, const std::optional<Json> &storedData) {
  Json out = values.is_object() ? values : Json::object();
  out["name"] = ss(textAt(values, "name"));
  // The start date is fixed once stored: an edit keeps the stored one whatever the form sent, and
  // an account without one gets today's date.
  if (storedData && !textAt(*storedData, "startDate").isEmpty()) out["startDate"] = valueAt(*storedData, "startDate");
  else out["startDate"] = ss(todayIso());
  return out;
}

Json accountBalanceValues(const std::vector<Json> &rows, const FinanceBook &book) {
  Json out = Json::object();
  // Balances are looked up by name, not by id. Two rows with the same name therefore show the same
  // combined figure, because openingOf adds the opening balances of both.
  for (const Json &row : rows)
    out[ss(idOf(row))] = {{"liveBalance", ss(inrRound(rupeesOf(book.balanceOf(textAt(dataOf(row), "name")))))}};
  return out;
}

QCoro::Task<Json> financeAccountEnrich(ApiClient &client, std::vector<Json> rows) {
  // The client is used as given here, for display; financeTransferValidate asks for a fresh one
  // before it decides on a balance.
  const FinanceBook book = co_await FinanceBook::load(client);
  co_return accountBalanceValues(rows, book);
}

std::optional<QString> financeHeadValidate(const Json &values, const std::vector<Json> &rows,
                                           const std::optional<Json> &editing) {
  if (textAt(values, "name").isEmpty()) return u"Head name is required"_s;
  if (textAt(values, "type").isEmpty()) return u"Please select a head type"_s;
  const Json &type = valueAt(values, "type");
  // Restricting the clash to one type lets the same name exist once as an income head and once as
  // an expense head.
  auto sameType = [&type](const Json &d) { return sameName(valueAt(d, "type"), type); };
  if (auto other = clash(rows, editing, "name", valueAt(values, "name"), sameType))
    return u"A "_s + asText(type).toLower() + u" head called "_s + quoted(storedAt(*other, "name")) +
           u" already exists"_s;
  return std::nullopt;
}

// Covers what can be judged from the form alone, so financeTransferValidate runs it before loading
// the book.
std::optional<QString> transferFormProblem(const Json &values) {
  const QString from = textAt(values, "from"), to = textAt(values, "to");
  if (from.isEmpty()) return u"Please select a From Account"_s;
  if (to.isEmpty()) return u"Please select a To Account"_s;
  if (from == to) return u"From and To Account cannot be the same"_s;
  // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
  if (!(numberAt(values, "amount") > 0)) return u"Amount must be greater than zero"_s;
  return std::nullopt;
}

std::optional<QString> transferFundsProblem(const Json &values, const std::optional<Json> &editing,
                                            const FinanceBook &book) {
  const QString from = textAt(values, "from");
  qint64 available = book.balanceOf(from);
  // the stored transfer is already counted against its account
  if (editing && textAt(dataOf(*editing), "from") == from) available += paiseOf(numberAt(dataOf(*editing), "amount"));
  // Comparing in paise makes the limit exact, and a transfer of the full available amount is
  // allowed.
  if (paiseOf(numberAt(values, "amount")) > available)
    return from + u" only has "_s + inrRound(rupeesOf(available)) + u" available — the transfer would overdraw it"_s;
  if (textAt(values, "createDate").isEmpty()) return u"Please select a Date of Transaction"_s;
  if (textAt(values, "remarks").isEmpty()) return u"Remarks are required"_s;
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> financeTransferValidate(ApiClient &client, Json values,
                                                            std::optional<Json> editing) {
  if (auto problem = transferFormProblem(values)) co_return problem;
  // A fresh read matters because a balance from older data could let a transfer overdraw the
  // account.
  const FinanceBook book = co_await FinanceBook::load(client.fresh());
  co_return transferFundsProblem(values, editing, book);
}

std::optional<QString> financeVoucherValidate(const Json &values) {
  if (!(numberAt(values, "amount") > 0)) return u"Amount must be greater than zero"_s;
  return std::nullopt;
}

// Entries are totalled once per head name over the current session, and each row then picks its
// figure. Income and expense totals are separate, so heads sharing a name across the two types do
// not mix.
Json headActualValues(const std::vector<Json> &rows, const FinanceBook &book) {
  const auto [first, last] = currentSessionRange();
  const ProfitAndLoss totals = profitAndLossByHead(book.entries, first, last);
  Json out = Json::object();
  for (const Json &row : rows) {
    const Json &d = dataOf(row);
    const QString name = textAt(d, "name");
    const qint64 paise = textAt(d, "type").toLower() == u"expense" ? totals.expense.paiseOf(name)
                                                                    : totals.income.paiseOf(name);
    out[ss(idOf(row))] = {{"actual", jsonNumber(rupeesOf(paise))}};
  }
  return out;
}

QCoro::Task<Json> financeHeadActualEnrich(ApiClient &client, std::vector<Json> rows) {
  const FinanceBook book = co_await FinanceBook::load(client);
  co_return headActualValues(rows, book);
}

// The tiles are built on the first call and shared afterwards. They hold only labels and
// functions, and each figure is computed from the rows passed in.
const std::vector<KpiTile> &kFinanceHeadKpis() {
  static const std::vector<KpiTile> tiles{
      {u"Income Heads"_s, [](const std::vector<Json> &rows) { return headCount(rows, true); }},
      {u"Expense Heads"_s, [](const std::vector<Json> &rows) { return headCount(rows, false); }},
      {u"Total Active Heads"_s,
       [](const std::vector<Json> &rows) {
         return QString::number(std::count_if(rows.begin(), rows.end(), isActive));
       }},
      {u"This Year (Income)"_s, [](const std::vector<Json> &rows) { return actualSum(rows, true); }},
      {u"This Year (Expense)"_s, [](const std::vector<Json> &rows) { return actualSum(rows, false); }},
  };
  return tiles;
}

std::optional<QString> lateFeeRuleValidate(const Json &values) {
  const Json &applicable = valueAt(values, "applicable");
  if (!applicable.is_array() || applicable.empty()) return u"Select at least one applicable fee type"_s;
  // Only the error is used; the typed amount stays in the values as it was entered.
  if (auto error = parseAmount(textAt(values, "amount"), u"Late fee amount"_s).error) return error;
  const double afterDays = numberAt(values, "afterDays");
  // 0 and 3 pass, while -1 and 2.5 are refused.
  if (afterDays < 0 || afterDays != std::trunc(afterDays)) return u"Days after due must be a whole number (0 or more)"_s;
  return std::nullopt;
}

// An amount of 50 reads "₹50 / day" in the "per_day" mode and plain "₹50" in any other.
QString lateFeeCharge(const Json &data) {
  return inrExact(numberAt(data, "amount")) + (isTextAt(data, "mode", u"per_day") ? u" / day"_s : QString());
}

Json lateFeeRuleEnrich(const std::vector<Json> &rows) {
  Json out = Json::object();
  for (const Json &row : rows) out[ss(idOf(row))] = {{"charge", ss(lateFeeCharge(dataOf(row)))}};
  return out;
}

std::optional<QString> classFeeTypeInUse(const Json &storedData, const QHash<QString, int> &usage) {
  // The usage map has lower-case keys, so the name is lowered too. Items "Library Fee — Class 1"
  // and "Library Fee — Class 2" give "library fee" a count of 2, and deleting that type is refused
  // with the plural wording.
  const int n = usage.value(textAt(storedData, "name").toLower(), 0);
  if (n == 0) return std::nullopt;
  return storedAt(storedData, "name") + u" is attached to "_s + QString::number(n) + u" class fee"_s +
         (n >= 2 ? u"s"_s : QString()) +
         u" in Manage Class Fee. Delete or re-point those class fees first; until then the fee type can only be disabled."_s;
}

QCoro::Task<std::optional<QString>> classFeeTypeDeleteGuard(ApiClient &client, Json storedData) {
  // every page counts: a type used only by the 101st class fee is still in use
  const std::vector<Json> items = co_await allFeeItems(client);
  co_return classFeeTypeInUse(storedData, classFeeUsage(items));
}

} // namespace kavrel::finance
