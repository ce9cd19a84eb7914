#pragma once
// The books' arithmetic as plain functions over indexed lines: one account's statement with
// its running balance, the day book, the trial balance, the income and expenditure account and
// the balance sheet. Money is in paise, days are yyyymmdd numbers, so every total is a sum of
// integers over one pass. The routes map ids to indexes and the figures to replies.
#include <array>
#include <cstdint>
#include <vector>

namespace kavrel::standin {

enum class BookType : std::uint8_t { asset, liability, equity, income, expense, other };
// receipt, payment, journal, contra, anything else
inline constexpr int bookVoucherKinds = 5;

struct BookAccount {
  BookType type = BookType::other;
  bool cashBank = false;
  std::int64_t opening = 0; // above 0 a debit balance
};

struct BookEntry {
  int day = 0;
  int voucher = 2;
};

// Lines in the order of their entries, and entries by day.
struct BookLine {
  int entry = 0;
  int account = 0;
  int day = 0;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
};

// The row's amounts are its line's.
struct StatementRow {
  int line;
  std::int64_t balance; // after this line
};

struct AccountStatement {
  std::int64_t opening = 0;
  std::int64_t totalDebit = 0;
  std::int64_t totalCredit = 0;
  std::int64_t closing = 0;
  std::vector<StatementRow> rows;
};

// Lines of `account` dated from..to; the opening is the account's own plus everything before.
AccountStatement accountStatement(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts,
                                  int account, int from, int to);

// Per account: the balance before `from` (opening included) and the debits and credits from..to.
struct AccountTotals {
  std::vector<std::int64_t> before, debit, credit;
  std::int64_t closing(std::size_t a) const { return before[a] + debit[a] - credit[a]; }
};
AccountTotals accountTotals(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int from,
                            int to);

struct DayBookFigures {
  AccountTotals totals;
  std::array<std::int64_t, bookVoucherKinds> byVoucher{};
  std::array<bool, bookVoucherKinds> voucherSeen{};
  std::size_t firstEntry = 0, endEntry = 0; // the entries dated from..to, in order: [first, end)
};
DayBookFigures dayBook(const std::vector<BookLine> &lines, const std::vector<BookEntry> &entries,
                       const std::vector<BookAccount> &accounts, int from, int to);

struct TrialFigures {
  std::vector<std::int64_t> closing;
  std::int64_t totalDebit = 0, totalCredit = 0;
  std::int64_t openingDifference = 0; // the openings' debits less their credits
  bool balanced = false;
};
// The openings' difference is carried on the side that lacks it, so the totals agree when
// the postings do.
TrialFigures trialBalance(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int asOf);

struct IncomeFigures {
  std::vector<std::int64_t> amount; // income: credits less debits; expense: debits less credits; else 0
  std::int64_t totalIncome = 0, totalExpenditure = 0, surplus = 0;
};
IncomeFigures incomeExpenditure(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int from,
                                int to);

struct SheetFigures {
  std::vector<std::int64_t> amount; // assets as debit balances, liabilities and capital as credit ones
  std::int64_t totalAssets = 0, totalLiabilitiesEquity = 0, surplus = 0;
  bool balanced = false;
};
SheetFigures balanceSheet(const std::vector<BookLine> &lines, const std::vector<BookAccount> &accounts, int asOf);

// 2025-04-01 → 20250401; 0 when the text is not such a date.
int bookDay(const char *iso, std::size_t size);

} // namespace kavrel::standin
