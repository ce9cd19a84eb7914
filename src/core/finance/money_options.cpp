/*
 * Builds the choices of the finance and inventory pick lists from stored module rows. moneyOptions
 * maps a source name to the module to read and passes its rows to the matching plain function,
 * which filters and words them. Some lists also get fixed names after the stored ones, so they are
 * never empty.
 */
#include "core/finance/money_options.h"

#include "core/net/api_client.h"
#include "core/finance/class_fees.h"
#include "core/finance/money_text.h"
#include "core/finance/finance_book.h"
#include "core/finance/money_values.h"

namespace kavrel::finance {

namespace {

// Enabled rows with a name: the name (trimmed) of each, in row order.
template <typename F> void eachEnabledName(const std::vector<Json> &rows, F take) {
  for (const Json &row : rows) {
    const Json &d = dataOf(row);
    if (isFalseAt(d, "enabled")) continue;
    const QString name = textAt(d, "name");
    if (!name.isEmpty()) take(name, d);
  }
}

// Compares exact spelling and keeps the order, so stored names stay in front and a fixed name is
// added only if absent: a stored "books" appears once, while "Books" would stand beside the fixed
// "books".
void appendMissing(QStringList &list, const QStringList &more) {
  for (const QString &m : more)
    if (!list.contains(m)) list << m;
}

} // namespace

QStringList headOptions(const std::vector<Json> &rows, bool income) {
  const QString kind = income ? u"income"_s : u"expense"_s;
  QStringList out;
  eachEnabledName(rows, [&](const QString &name, const Json &d) {
    // The stored type may be in any letter case; a head of neither kind appears in neither list.
    if (textAt(d, "type").toLower() == kind && !out.contains(name)) out << name;
  });
  if (income)
    appendMissing(out, {u"ADMISSION FEE"_s, u"annual"_s, u"books"_s, u"dues pyment"_s, u"EXTRA PROMOTION"_s,
                        u"LATE FEE"_s});
  else
    appendMissing(out, {u"Admission cancilation"_s, u"EXPENSE"_s, u"Maintenance"_s, u"NURSERY"_s,
                        u"School Building Rent"_s, u"Teacher Salary"_s, u"oil"_s, u"Software Charge"_s});
  return out;
}

// A rule GST with rate 18 reads "GST (18%)".
QString taxRuleOption(const QString &name, double rate) {
  return name + u" ("_s + plainNumber(rate) + u"%)"_s;
}

QStringList taxRuleOptions(const std::vector<Json> &rows) {
  QStringList out;
  for (const Json &row : rows) {
    const Json &d = dataOf(row);
    const QString name = textAt(d, "name");
    // Tax rules are switched off by a status text and not by an `enabled` flag, so eachEnabledName
    // does not fit here.
    if (name.isEmpty() || isTextAt(d, "status", u"Inactive")) continue;
    out << taxRuleOption(name, numberAt(d, "rate"));
  }
  return out;
}

QStringList categoryOptions(const std::vector<Json> &rows) {
  QStringList out;
  eachEnabledName(rows, [&](const QString &name, const Json &) {
    if (!out.contains(name)) out << name;
  });
  return out;
}

QStringList parentCategoryOptions(const QStringList &categories) {
  QStringList out = categories;
  appendMissing(out, {u"BOOK"_s, u"UNIFORM"_s, u"CLOTH"_s, u"STATIONERY"_s});
  return out;
}

QStringList productOptions(const std::vector<Json> &rows) {
  QStringList out;
  // Unlike categories, products of the same name are not merged: each enabled row gives its own
  // choice.
  eachEnabledName(rows, [&](const QString &name, const Json &) { out << name; });
  return out;
}

QStringList accountBalanceOptions(const FinanceBook &book) {
  QStringList out;
  for (const QString &name : book.names()) out << name + u" · "_s + inrRound(rupeesOf(book.balanceOf(name)));
  return out;
}

// `source` is taken by value because it is still needed around the awaits, when a caller's string
// could be gone. An unknown source gives an empty list, not an error.
QCoro::Task<QStringList> moneyOptions(ApiClient &client, QString source) {
  if (source == u"feeTypes") co_return feeTypeNames(co_await moduleRows(client, u"fee-class-fee-type"_s));
  if (source == u"incomeHeads" || source == u"expenseHeads")
    co_return headOptions(co_await moduleRows(client, u"fin-head"_s), source == u"incomeHeads");
  if (source == u"taxRules") co_return taxRuleOptions(co_await moduleRows(client, u"tax-rules"_s));
  if (source == u"invCategories") co_return categoryOptions(co_await moduleRows(client, u"inv-category"_s));
  if (source == u"invParentCategories")
    co_return parentCategoryOptions(categoryOptions(co_await moduleRows(client, u"inv-category"_s)));
  if (source == u"invProducts") co_return productOptions(co_await moduleRows(client, u"inv-product"_s));
  if (source == u"live:finAccountBalances") {
    // The balance is part of the text the user picks from, so the book is read through
    // client.fresh() and not from rows loaded earlier.
    const FinanceBook book = co_await FinanceBook::load(client.fresh());
    co_return accountBalanceOptions(book);
  }
  co_return QStringList{};
}

} // namespace kavrel::finance
