/*
 * Computes account statements, the day book, the trial balance, income against expenditure and the
 * balance sheet from ledger lines, all in whole 64-bit amounts. Balances run as debit minus
 * credit, so an account with a credit balance is negative until a report flips its sign.
 * accountTotals makes the pass over the lines that the four reports other than the statement
 * share. The lines must be sorted by day, because its loops and those of accountStatement stop at
 * the first line past the range.
 */
#include "ledger_books.h"

namespace kavrel::standin {

AccountStatement accountStatement(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts,
                                  int account, int from, int to) {
  AccountStatement out;
  // An account index outside the list gives an empty statement with zero totals.
  if (account < 0 || std::size_t(account) >= accounts.size()) return out;
  std::int64_t balance = accounts[std::size_t(account)].opening;
  std::size_t i = 0;
  const std::size_t n = lines.size();
  // Lines before the period only move the opening balance, and i stays where the period starts for
  // the next loop. An opening of 1000, an earlier debit of 200 and a credit of 300 in the period
  // give 1200 at the start and 900 at the close.
  for (; i < n && lines[i].day < from; ++i)
    if (lines[i].account == account) balance += lines[i].debit - lines[i].credit;
  out.opening = balance;
  out.rows.reserve(n - i);
  std::int64_t debit = 0, credit = 0;
  for (; i < n && lines[i].day <= to; ++i) {
    const BookLine &l = lines[i];
    if (l.account != account) continue;
    debit += l.debit;
    credit += l.credit;
    balance += l.debit - l.credit;
    // The row keeps the line's index in lines, so the caller must still hold the same vector to
    // look up the rest of it.
    out.rows.push_back({int(i), l.debit, l.credit, balance});
  }
  out.totalDebit = debit;
  out.totalCredit = credit;
  out.closing = balance;
  return out;
}

AccountTotals accountTotals(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int from,
                            int to) {
  const std::size_t k = accounts.size();
  AccountTotals t{std::vector<std::int64_t>(k), std::vector<std::int64_t>(k), std::vector<std::int64_t>(k)};
  for (std::size_t a = 0; a < k; ++a) t.before[a] = accounts[a].opening;
  std::size_t i = 0;
  const std::size_t n = lines.size();
  // The account number is used as an index unchecked here, so each line must refer to an existing
  // account.
  for (; i < n && lines[i].day < from; ++i) t.before[std::size_t(lines[i].account)] += lines[i].debit - lines[i].credit;
  for (; i < n && lines[i].day <= to; ++i) {
    t.debit[std::size_t(lines[i].account)] += lines[i].debit;
    t.credit[std::size_t(lines[i].account)] += lines[i].credit;
  }
  return t;
}

DayBookFigures dayBook(const std::vector<BookLine> &lines, const std::vector<BookEntry> &entries,
                       const std::vector<BookAccount> &accounts, int from, int to) {
  DayBookFigures out;
  out.totals = accountTotals(lines, accounts, from, to);
  for (std::size_t e = 0; e < entries.size(); ++e)
    if (entries[e].day >= from && entries[e].day <= to) {
      out.entries.push_back(int(e));
      // A voucher kind out of range is filed under slot 4, and the amounts below use the same rule
      // so that flags and sums agree.
      const int v = entries[e].voucher >= 0 && entries[e].voucher < bookVoucherKinds ? entries[e].voucher : 4;
      out.voucherSeen[std::size_t(v)] = true;
    }
  // An entry's amount is its debit side.
  for (const BookLine &l : lines)
    if (l.day >= from && l.day <= to) {
      const int v = entries[std::size_t(l.entry)].voucher;
      // Adding the credit side too would count each balanced entry twice: 500 debited and 500
      // credited is an entry of 500.
      out.byVoucher[std::size_t(v >= 0 && v < bookVoucherKinds ? v : 4)] += l.debit;
    }
  return out;
}

TrialFigures trialBalance(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int asOf) {
  TrialFigures out;
  const AccountTotals t = accountTotals(lines, accounts, 0, asOf);
  out.closing.resize(accounts.size());
  for (std::size_t a = 0; a < accounts.size(); ++a) {
    out.openingDifference += accounts[a].opening;
    const std::int64_t c = t.closing(a);
    out.closing[a] = c;
    // A credit balance is negative, so subtracting it adds its size: -300 raises totalCredit by
    // 300.
    if (c > 0) out.totalDebit += c;
    else out.totalCredit -= c;
  }
  // Openings that don't cancel out are made good on the opposite side. Openings of 1000 and -500
  // give 1000 debit against 500 credit; the difference of 500 goes to credit, and an uneven
  // opening alone doesn't unbalance the trial.
  if (out.openingDifference > 0) out.totalCredit += out.openingDifference;
  else out.totalDebit -= out.openingDifference;
  out.balanced = out.totalDebit == out.totalCredit;
  return out;
}

IncomeFigures incomeExpenditure(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int from,
                                int to) {
  IncomeFigures out;
  const AccountTotals t = accountTotals(lines, accounts, from, to);
  out.amount.resize(accounts.size());
  for (std::size_t a = 0; a < accounts.size(); ++a) {
    if (accounts[a].type == BookType::income) {
      // Only movement inside the period counts, so opening balances and earlier lines play no part
      // in income or expenditure.
      out.amount[a] = t.credit[a] - t.debit[a];
      out.totalIncome += out.amount[a];
    } else if (accounts[a].type == BookType::expense) {
      out.amount[a] = t.debit[a] - t.credit[a];
      out.totalExpenditure += out.amount[a];
    }
  }
  out.surplus = out.totalIncome - out.totalExpenditure;
  return out;
}

SheetFigures balanceSheet(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int asOf) {
  SheetFigures out;
  const AccountTotals t = accountTotals(lines, accounts, 0, asOf);
  out.amount.resize(accounts.size());
  for (std::size_t a = 0; a < accounts.size(); ++a) {
    const std::int64_t c = t.closing(a);
    switch (accounts[a].type) {
    case BookType::asset:
      out.amount[a] = c;
      out.totalAssets += c;
      break;
    case BookType::liability:
    case BookType::equity:
      // Liabilities and equity normally carry credit balances, and the flipped sign shows them as
      // positive amounts.
      out.amount[a] = -c;
      out.totalLiabilitiesEquity -= c;
      break;
    case BookType::income:
    case BookType::expense:
      // Income and expense accounts get no amount of their own; they reach the sheet through the
      // surplus. An income closing of -900 and an expense closing of 600 leave a surplus of 300.
      out.surplus -= c;
      break;
    case BookType::other:
      break;
    }
  }
  // The surplus must join this side before the comparison, since it is the part of the assets that
  // no liability or equity account holds yet.
  out.totalLiabilitiesEquity += out.surplus;
  out.balanced = out.totalAssets == out.totalLiabilitiesEquity;
  return out;
}

// Packs the date into one number whose order is date order: 2024-03-31 becomes 20240331. Only the
// first ten characters are read, so a time after them is ignored, and text of another shape gives
// 0.
int bookDay(const char *iso, std::size_t size) {
  if (size < 10 || iso[4] != '-' || iso[7] != '-') return 0;
  int v = 0;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (iso[i] < '0' || iso[i] > '9') return 0;
    v = v * 10 + (iso[i] - '0');
  }
  return v;
}

} // namespace kavrel::standin
