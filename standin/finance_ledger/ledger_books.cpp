/*
 * Computes the reports' figures in integers, counting debits as positive and credits as negative
 * in the running balances. Each report finds its index range by halving the day-ordered vectors,
 * then walks the lines, so what falls before the range feeds openings and what falls inside feeds
 * the period. No state outlives a call, so the functions may run in any order. They do rely on the
 * caller for vectors sorted by day and, apart from the account argument of accountStatement, for
 * account and entry indexes that lie within the vectors passed along.
 */
#include "finance_ledger/ledger_books.h"

#include <algorithm>

namespace kavrel::standin {

namespace {

// Lines and entries come in order of their days, so a period is found by halving instead of
// being tested line by line, and the sums run over plain index ranges.
template <typename T> std::size_t firstOnOrAfter(const std::vector<T> &rows, int day) {
  // Needs rows sorted by day, or the cut it finds means nothing. With days 1, 3, 3, 5 and day 3
  // this gives 1 while firstAfter gives 3, so the span [1, 3) holds both rows of that day.
  return std::size_t(std::partition_point(rows.begin(), rows.end(), [day](const T &r) { return r.day < day; }) -
                     rows.begin());
}
template <typename T> std::size_t firstAfter(const std::vector<T> &rows, int day) {
  return std::size_t(std::partition_point(rows.begin(), rows.end(), [day](const T &r) { return r.day <= day; }) -
                     rows.begin());
}

// Where a period from..to begins and ends; an empty range when From comes after To.
struct Span {
  std::size_t begin, end;
};
template <typename T> Span spanOf(const std::vector<T> &rows, int from, int to) {
  const std::size_t b = firstOnOrAfter(rows, from);
  // With days 1, 3, 3, 5 a period from 5 to 1 gives b = 3 and firstAfter = 1, and max lifts the
  // end to 3. Without it, end - begin would wrap to a huge unsigned size when accountStatement
  // reserves its rows.
  return {b, std::max(b, firstAfter(rows, to))};
}

} // namespace

AccountStatement accountStatement(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts,
                                  int account, int from, int to) {
  AccountStatement out;
  // An index outside the accounts gives a statement of zeros without rows, so a caller that must
  // tell this from an idle account has to check first.
  if (account < 0 || std::size_t(account) >= accounts.size()) return out;
  std::int64_t balance = accounts[std::size_t(account)].opening;
  const Span span = spanOf(lines, from, to);
  for (std::size_t i = 0; i < span.begin; ++i)
    if (lines[i].account == account) balance += lines[i].debit - lines[i].credit;
  out.opening = balance;
  // room for every line of the period, so the rows never move while they grow
  out.rows.reserve(span.end - span.begin);
  std::int64_t debit = 0, credit = 0;
  for (std::size_t i = span.begin; i < span.end; ++i) {
    const BookLine &l = lines[i];
    if (l.account != account) continue;
    debit += l.debit;
    credit += l.credit;
    balance += l.debit - l.credit;
    // The index counts from the start of all lines, not of the period, so the caller can look the
    // line up directly.
    out.rows.push_back({int(i), balance});
  }
  out.totalDebit = debit;
  out.totalCredit = credit;
  out.closing = balance;
  return out;
}

namespace {

// Each account's balance at the end of `upTo`, its opening included.
std::vector<std::int64_t> closingsAt(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts,
                                     int upTo) {
  std::vector<std::int64_t> c(accounts.size());
  for (std::size_t a = 0; a < accounts.size(); ++a) c[a] = accounts[a].opening;
  const std::size_t end = firstAfter(lines, upTo);
  std::int64_t *sum = c.data();
  // The account index is used unchecked here and in totalsOf, so a line with an unknown account
  // must be dropped before it gets this far.
  for (std::size_t i = 0; i < end; ++i) sum[lines[i].account] += lines[i].debit - lines[i].credit;
  return c;
}

// The balance before `from` and the debits and credits from..to, per account; with `entries`
// the debits from..to by the entries' voucher types as well.
AccountTotals totalsOf(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int from, int to,
                       const std::vector<BookEntry> *entries = nullptr,
                       std::array<std::int64_t, bookVoucherKinds> *byVoucher = nullptr) {
  const std::size_t k = accounts.size();
  AccountTotals t{std::vector<std::int64_t>(k), std::vector<std::int64_t>(k), std::vector<std::int64_t>(k)};
  for (std::size_t a = 0; a < k; ++a) t.before[a] = accounts[a].opening;
  const Span span = spanOf(lines, from, to);
  std::int64_t *before = t.before.data(), *debit = t.debit.data(), *credit = t.credit.data();
  for (std::size_t i = 0; i < span.begin; ++i) before[lines[i].account] += lines[i].debit - lines[i].credit;
  // Without entries the voucher sums are skipped, and line.entry is not read at all.
  if (!entries) {
    for (std::size_t i = span.begin; i < span.end; ++i) {
      debit[lines[i].account] += lines[i].debit;
      credit[lines[i].account] += lines[i].credit;
    }
    return t;
  }
  // The voucher totals stay in registers: adding into an array indexed by the kind makes every
  // line wait on the store of the one before.
  const BookEntry *entry = entries->data();
  std::int64_t receipt = 0, payment = 0, journal = 0, contra = 0, other = 0;
  for (std::size_t i = span.begin; i < span.end; ++i) {
    const BookLine &l = lines[i];
    debit[l.account] += l.debit;
    credit[l.account] += l.credit;
    const int v = entry[l.entry].voucher;
    // A line's debit goes into exactly one of the five sums and the others add 0. Whatever lies
    // outside 0 to 3 counts as other, so the five together equal the period's total debit.
    receipt += v == 0 ? l.debit : 0;
    payment += v == 1 ? l.debit : 0;
    journal += v == 2 ? l.debit : 0;
    contra += v == 3 ? l.debit : 0;
    other += v < 0 || v > 3 ? l.debit : 0;
  }
  if (byVoucher) *byVoucher = {receipt, payment, journal, contra, other};
  return t;
}

} // namespace

AccountTotals accountTotals(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int from,
                            int to) {
  return totalsOf(lines, accounts, from, to);
}

DayBookFigures dayBook(const std::vector<BookLine> &lines, const std::vector<BookEntry> &entries,
                       const std::vector<BookAccount> &accounts, int from, int to) {
  DayBookFigures out;
  // An entry's amount is its debit side.
  out.totals = totalsOf(lines, accounts, from, to, &entries, &out.byVoucher);
  // Entries need a span of their own, because one entry can have several lines and the two
  // vectors' indexes differ.
  const Span span = spanOf(entries, from, to);
  out.firstEntry = span.begin;
  out.endEntry = span.end;
  unsigned seen = 0; // one bit a kind, so the pass stores nothing
  for (std::size_t e = span.begin; e < span.end; ++e) {
    const int v = entries[e].voucher;
    // Out-of-range kinds share bit 4 with other, matching the sums in totalsOf, and the shift
    // count stays valid. The bits are kept apart from the amounts so that a kind whose entries sum
    // to 0 still counts as seen.
    seen |= 1u << (v >= 0 && v < bookVoucherKinds ? v : 4);
  }
  for (int v = 0; v < bookVoucherKinds; ++v) out.voucherSeen[std::size_t(v)] = seen >> v & 1u;
  return out;
}

TrialFigures trialBalance(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int asOf) {
  TrialFigures out;
  out.closing = closingsAt(lines, accounts, asOf);
  for (std::size_t a = 0; a < accounts.size(); ++a) {
    out.openingDifference += accounts[a].opening;
    const std::int64_t c = out.closing[a];
    if (c > 0) out.totalDebit += c;
    else out.totalCredit -= c;
  }
  // Openings of 500 and -300 without postings give debit 500, credit 300 and a difference of 200,
  // which brings the credit side to 500 as well.
  if (out.openingDifference > 0) out.totalCredit += out.openingDifference;
  else out.totalDebit -= out.openingDifference;
  out.balanced = out.totalDebit == out.totalCredit;
  return out;
}

IncomeFigures incomeExpenditure(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int from,
                                int to) {
  IncomeFigures out;
  std::vector<std::int64_t> net(accounts.size());
  const Span span = spanOf(lines, from, to);
  for (std::size_t i = span.begin; i < span.end; ++i)
    net[std::size_t(lines[i].account)] += lines[i].debit - lines[i].credit;
  out.amount.assign(accounts.size(), 0);
  for (std::size_t a = 0; a < accounts.size(); ++a) {
    if (accounts[a].type == BookType::income) {
      // Income grows by credits, so its net is negated to read as a positive amount; a refund
      // larger than the period's income leaves it negative.
      out.amount[a] = -net[a];
      out.totalIncome += out.amount[a];
    } else if (accounts[a].type == BookType::expense) {
      out.amount[a] = net[a];
      out.totalExpenditure += out.amount[a];
    }
  }
  out.surplus = out.totalIncome - out.totalExpenditure;
  return out;
}

SheetFigures balanceSheet(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int asOf) {
  SheetFigures out;
  const std::vector<std::int64_t> closing = closingsAt(lines, accounts, asOf);
  out.amount.resize(accounts.size());
  for (std::size_t a = 0; a < accounts.size(); ++a) {
    const std::int64_t c = closing[a];
    switch (accounts[a].type) {
    case BookType::asset:
      out.amount[a] = c;
      out.totalAssets += c;
      break;
    case BookType::liability:
    case BookType::equity:
      out.amount[a] = -c;
      out.totalLiabilitiesEquity -= c;
      break;
    case BookType::income:
    case BookType::expense:
      // Income and expense accounts have no amount on the sheet and only feed the surplus.
      // Closings of asset 1000, liability -600, income -900 and expense 500 give a surplus of 400,
      // and 600 + 400 matches the assets.
      out.surplus -= c;
      break;
    case BookType::other:
      break;
    }
  }
  out.totalLiabilitiesEquity += out.surplus;
  out.balanced = out.totalAssets == out.totalLiabilitiesEquity;
  return out;
}

int bookDay(const char *iso, std::size_t size) {
  // The length is tested first, so the fixed positions below can be read. Text after the tenth
  // character is ignored.
  if (size < 10 || iso[4] != '-' || iso[7] != '-') return 0;
  int v = 0;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (iso[i] < '0' || iso[i] > '9') return 0;
    // Eight digits fit an int. Month and day ranges are not tested: 2025-02-30 becomes 20250230.
    v = v * 10 + (iso[i] - '0');
  }
  return v;
}

} // namespace kavrel::standin
