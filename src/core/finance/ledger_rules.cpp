/*
 * Flattens income, expense and transfer rows into one list of entries, from which head totals and
 * account statements are worked out. ledgerEntries comes first: accountStatement adds up its
 * running balance in the order given, so it needs the list sorted by date. Amounts are turned into
 * whole paise entry by entry before they are added, so sums gather no fraction error. Dates are
 * compared as text, which follows the calendar for "yyyy-MM-dd".
 */
#include "core/finance/ledger_rules.h"

#include "core/finance/money_values.h"

#include <algorithm>

namespace kavrel::finance {

namespace {

// The money book writes values as text without trimming; a missing key (or null) gives nothing.
std::optional<QString> ledgerText(const Json &data, const char *key) {
  const Json &v = valueAt(data, key);
  if (v.is_null()) return std::nullopt;
  return textOf(v);
}

QString textOr(const Json &data, const char *key) { return ledgerText(data, key).value_or(QString()); }

QString firstOf(const Json &data, const char *a, const char *b, const QString &fallback) {
  // Only a missing or null value passes on to the next choice; an empty text stored under `a` is
  // still taken.
  if (auto t = ledgerText(data, a)) return *t;
  if (auto t = ledgerText(data, b)) return *t;
  return fallback;
}

QString dayOf(const QString &stored) { return stored.size() >= 10 ? stored.left(10) : stored; }

double amountOf(const Json &data) {
  const Json &v = valueAt(data, "amount");
  if (v.is_number()) return asNumber(v);
  if (v.is_null()) return 0;
  // Text that cannot be read as a number counts as 0, so the entry stays in the list without
  // moving a balance.
  return readNumber(textOf(v)).value_or(0);
}

// Both ends count as inside. An empty date sorts before other text, so an undated entry drops out
// when `first` is set but stays in when only `last` is.
bool inRange(const QString &date, const QString &first, const QString &last) {
  if (!first.isEmpty() && date < first) return false;
  if (!last.isEmpty() && date > last) return false;
  return true;
}

qint64 movement(const LedgerEntry &e) { return paiseOf(e.credit) - paiseOf(e.debit); }

} // namespace

void HeadTotals::add(const QString &head, qint64 paise) {
  for (auto &item : items_)
    if (item.first == head) {
      item.second += paise;
      return;
    }
  items_.emplace_back(head, paise);
}

qint64 HeadTotals::paiseOf(const QString &head) const {
  for (const auto &item : items_)
    if (item.first == head) return item.second;
  return 0;
}

Json ProfitAndLoss::toJson() const {
  auto side = [](const HeadTotals &t) {
    Json m = Json::object();
    for (const auto &[head, paise] : t.items()) m[ss(head)] = jsonNumber(rupeesOf(paise));
    return m;
  };
  return Json{{"income", side(income)}, {"expense", side(expense)}};
}

std::vector<LedgerEntry> ledgerEntries(const std::vector<Json> &income, const std::vector<Json> &expense,
                                       const std::vector<Json> &transfers) {
  std::vector<LedgerEntry> out;
  for (const Json &row : income) {
    const Json &d = dataOf(row);
    out.push_back({idOf(row), dayOf(textOr(d, "date")), textOr(d, "account"),
                   firstOf(d, "from", "head", u"Income"_s), textOr(d, "head"), u"income"_s, 0, amountOf(d)});
  }
  for (const Json &row : expense) {
    const Json &d = dataOf(row);
    out.push_back({idOf(row), dayOf(textOr(d, "date")), textOr(d, "account"),
                   firstOf(d, "for", "head", u"Expense"_s), textOr(d, "head"), u"expense"_s, amountOf(d), 0});
  }
  for (const Json &row : transfers) {
    const Json &d = dataOf(row);
    const QString date = dayOf(firstOf(d, "valueDate", "createDate", QString()));
    const QString from = textOr(d, "from"), to = textOr(d, "to");
    const double amount = amountOf(d);
    out.push_back({idOf(row) + u":out"_s, date, from, u"Transfer to "_s + to, u"Transfer"_s, u"transfer"_s,
                   amount, 0});
    out.push_back({idOf(row) + u":in"_s, date, to, u"Transfer from "_s + from, u"Transfer"_s, u"transfer"_s, 0,
                   amount});
  }
  // Ids compare as text, so the ":in" line of a transfer comes before its ":out" line, and id "10"
  // before "9". The stable sort keeps income, expense, transfer order where date and id are equal.
  std::stable_sort(out.begin(), out.end(), [](const LedgerEntry &a, const LedgerEntry &b) {
    if (a.date != b.date) return a.date < b.date;
    return a.id < b.id;
  });
  return out;
}

ProfitAndLoss profitAndLossByHead(const std::vector<LedgerEntry> &entries, const QString &first,
                                  const QString &last) {
  ProfitAndLoss out;
  for (const LedgerEntry &e : entries) {
    // A transfer only moves money between accounts; counting its two lines would raise income and
    // expense alike.
    if (e.type == u"transfer" || !inRange(e.date, first, last)) continue;
    const QString head = e.head.isEmpty() ? u"Unclassified"_s : e.head;
    if (e.type == u"income") out.income.add(head, paiseOf(e.credit));
    else if (e.type == u"expense") out.expense.add(head, paiseOf(e.debit));
  }
  return out;
}

AccountStatement accountStatement(const std::vector<LedgerEntry> &entries, const QString &account,
                                  double openingBalance, const QString &first, const QString &last) {
  AccountStatement out;
  out.opening = paiseOf(openingBalance);
  // Earlier entries are folded into the opening balance: 1000 rupees and an earlier credit of 200
  // open at 120000 paise, and a debit of 50 within the period closes at 115000. Undated entries
  // count as earlier too.
  if (!first.isEmpty())
    for (const LedgerEntry &e : entries)
      if (e.account == account && e.date < first) out.opening += movement(e);
  qint64 running = out.opening;
  for (const LedgerEntry &e : entries) {
    if (e.account != account || !inRange(e.date, first, last)) continue;
    running += movement(e);
    out.rows.push_back({e, running});
  }
  out.closing = running;
  return out;
}

} // namespace kavrel::finance
