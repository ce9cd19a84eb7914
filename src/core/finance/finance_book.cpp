/*
 * Combines account rows and ledger entries into one book and answers account names and balances
 * from them. load reads the four modules and passes them to from, which keeps the account rows as
 * they are and merges the other three through ledgerEntries. Balances are computed on each call
 * from the two public vectors, so there is no stored total to keep in step.
 */
#include "core/finance/finance_book.h"

#include "core/net/api_client.h"
#include "core/finance/money_values.h"

namespace kavrel::finance {

FinanceBook FinanceBook::from(std::vector<Json> accounts, const std::vector<Json> &income,
                              const std::vector<Json> &expense, const std::vector<Json> &transfers) {
  FinanceBook book;
  book.accounts = std::move(accounts);
  book.entries = ledgerEntries(income, expense, transfers);
  return book;
}

QCoro::Task<FinanceBook> FinanceBook::load(ApiClient &client) {
  // All four start at once; each is awaited in turn.
  auto accounts = moduleRows(client, u"fin-account"_s);
  auto income = moduleRows(client, u"fin-income"_s);
  auto expense = moduleRows(client, u"fin-expense"_s);
  auto transfers = moduleRows(client, u"fin-transfer"_s);
  std::vector<Json> a = co_await std::move(accounts);
  std::vector<Json> i = co_await std::move(income);
  std::vector<Json> e = co_await std::move(expense);
  std::vector<Json> t = co_await std::move(transfers);
  co_return from(std::move(a), i, e, t);
}

QStringList FinanceBook::names() const {
  QStringList out;
  for (const Json &row : accounts) {
    const Json &d = dataOf(row);
    if (isFalseAt(d, "enabled")) continue;
    const QString name = textAt(d, "name");
    if (!name.isEmpty() && !out.contains(name)) out << name;
  }
  if (out.isEmpty()) out = {u"All UPI"_s, u"Cash"_s, u"Mobile Wallet"_s, u"Pri account"_s, u"Bank Account"_s};
  return out;
}

qint64 FinanceBook::openingOf(const QString &name) const {
  qint64 sum = 0;
  for (const Json &row : accounts) {
    const Json &d = dataOf(row);
    if (textAt(d, "name") == name) sum += paiseOf(numberAt(d, "balance"));
  }
  return sum;
}

// An opening balance of 1000 rupees with a credit of 250 and a debit of 100 gives 100000 + 25000 -
// 10000 = 115000 paise. Each amount is converted before adding, so rounding errors do not build
// up.
qint64 FinanceBook::balanceOf(const QString &name) const {
  qint64 sum = openingOf(name);
  for (const LedgerEntry &e : entries)
    if (e.account == name) sum += paiseOf(e.credit) - paiseOf(e.debit);
  return sum;
}

} // namespace kavrel::finance
