// The books over 20,000 entries, each with a cash or bank line and a line on one of 40 other
// accounts. Two pairs, each against a plain loop summing the same paise:
// - the service's arithmetic: one account's statement with its running balance, the day book,
//   the trial balance, the income and expenditure account and the balance sheet, against one
//   plain loop per figure adding the same lines into the same accounts;
// - the client's item models reading the 20,000-row account ledger and day book replies,
//   against a plain loop reading and summing the same amounts out of the same replies.
// Each of ours should cost at most 1.5 times its plain loop.
#include "features/finance_ledger/ledger_books_model.h"
#include "finance_ledger/ledger_books.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace kavrel;
using namespace kavrel::standin;
using namespace kavrel::finance_ledger;

namespace {

constexpr int kEntries = 20000, kAccounts = 42;

struct Fixture {
  std::vector<BookAccount> accounts;
  std::vector<BookEntry> entries;
  std::vector<BookLine> lines;
  std::shared_ptr<const Json> ledgerReply, dayBookReply;
};

Fixture build() {
  Fixture f;
  f.accounts.push_back({BookType::asset, true, 5000000});  // cash
  f.accounts.push_back({BookType::asset, true, 25000000}); // bank
  for (int a = 2; a < kAccounts; ++a) {
    const BookType t = a < 10 ? BookType::asset : a < 16 ? BookType::liability : a < 18 ? BookType::equity
                                                   : a < 28 ? BookType::income : BookType::expense;
    f.accounts.push_back({t, false, t == BookType::equity && a == 16 ? -30000000 : 0});
  }
  for (int e = 0; e < kEntries; ++e) {
    const int day = 20250401 + (e / 800) * 100 + (e / 30) % 28; // a year's days, in order
    const int voucher = e % 4;
    const int cash = e % 5 == 0 ? 1 : 0;
    const int other = 2 + (e * 7) % (kAccounts - 2);
    const std::int64_t amount = 10000 + (e * 7919) % 5000000;
    f.entries.push_back({day, voucher});
    const bool in = voucher == 0 || (voucher != 1 && e % 2);
    f.lines.push_back({e, cash, day, in ? amount : 0, in ? 0 : amount});
    f.lines.push_back({e, other, day, in ? 0 : amount, in ? amount : 0});
  }
  // The replies the client reads, as the service words them.
  const AccountStatement st = accountStatement(f.lines, f.accounts, 0, 20250401, 20260331);
  Json rows = Json::array();
  for (const StatementRow &r : st.rows)
    rows.push_back({{"entry_date", "2025-06-12"},
                    {"entry_no", "RV/2025/" + std::to_string(r.line)},
                    {"voucher_type", "receipt"},
                    {"particulars", "Tuition Fee Income"},
                    {"narration", "Fee collection"},
                    {"debit", double(f.lines[size_t(r.line)].debit) / 100},
                    {"credit", double(f.lines[size_t(r.line)].credit) / 100},
                    {"balance", double(r.balance) / 100}});
  f.ledgerReply = std::make_shared<const Json>(Json{{"account", {{"code", "1001"}, {"name", "Cash in Hand"}}},
                   {"opening", double(st.opening) / 100},
                   {"rows", std::move(rows)},
                   {"total_debit", double(st.totalDebit) / 100},
                   {"total_credit", double(st.totalCredit) / 100},
                   {"closing", double(st.closing) / 100}});
  Json entries = Json::array();
  for (int e = 0; e < kEntries; ++e) {
    const BookLine &a = f.lines[size_t(2 * e)], &b = f.lines[size_t(2 * e + 1)];
    entries.push_back({{"entry_date", "2025-06-12"},
                       {"entry_no", "JV/2025/" + std::to_string(e)},
                       {"voucher_type", "journal"},
                       {"narration", "Fee collection"},
                       {"source_label", ""},
                       {"lines",
                        {{{"account_name", "Cash in Hand"}, {"debit", double(a.debit) / 100}, {"credit", double(a.credit) / 100}},
                         {{"account_name", "Tuition Fee Income"},
                          {"debit", double(b.debit) / 100},
                          {"credit", double(b.credit) / 100}}}}});
  }
  f.dayBookReply = std::make_shared<const Json>(Json{{"cash_bank", Json::array()},
                                                     {"by_voucher_type", {{"receipt", 1}, {"payment", 2}}},
                                                     {"entries", std::move(entries)}});
  return f;
}

const Fixture &fixture() {
  static const Fixture f = build();
  return f;
}

} // namespace

// ---- the service's arithmetic

static void BM_BooksArithmetic(benchmark::State &state) {
  const Fixture &f = fixture();
  for (auto _ : state) {
    AccountStatement st = accountStatement(f.lines, f.accounts, 0, 20250401, 20260331);
    DayBookFigures day = dayBook(f.lines, f.entries, f.accounts, 20250401, 20260331);
    TrialFigures trial = trialBalance(f.lines, f.accounts, 20260331);
    IncomeFigures income = incomeExpenditure(f.lines, f.accounts, 20250401, 20260331);
    SheetFigures sheet = balanceSheet(f.lines, f.accounts, 20260331);
    benchmark::DoNotOptimize(st.rows.data());
    benchmark::DoNotOptimize(day.byVoucher.data());
    benchmark::DoNotOptimize(trial.totalDebit);
    benchmark::DoNotOptimize(income.surplus);
    benchmark::DoNotOptimize(sheet.totalAssets);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_BooksArithmetic)->Unit(benchmark::kMicrosecond);

// The peer: per figure, a plain loop adding the same lines' paise into the same places: one
// account's running balance kept per line; every account's debits and credits (the day book);
// every account's balance, once for each of the three statements.
static void BM_PlainSumOfLines(benchmark::State &state) {
  const Fixture &f = fixture();
  for (auto _ : state) {
    std::vector<std::int64_t> running;
    std::int64_t balance = 0;
    for (const BookLine &l : f.lines)
      if (l.account == 0) {
        balance += l.debit - l.credit;
        running.push_back(balance);
      }
    std::int64_t debit[kAccounts] = {}, credit[kAccounts] = {};
    for (const BookLine &l : f.lines) {
      debit[l.account] += l.debit;
      credit[l.account] += l.credit;
    }
    std::int64_t net[3][kAccounts] = {};
    for (int pass = 0; pass < 3; ++pass)
      for (const BookLine &l : f.lines) net[pass][l.account] += l.debit - l.credit;
    benchmark::DoNotOptimize(running.data());
    benchmark::DoNotOptimize(debit);
    benchmark::DoNotOptimize(credit);
    benchmark::DoNotOptimize(net);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainSumOfLines)->Unit(benchmark::kMicrosecond);

// ---- the client's models

static void BM_LedgerModels(benchmark::State &state) {
  const Fixture &f = fixture();
  AccountLedgerModel ledger;
  DayBookModel day;
  for (auto _ : state) {
    ledger.reset(f.ledgerReply);
    day.reset(f.dayBookReply);
    benchmark::DoNotOptimize(ledger.figures().data());
    benchmark::DoNotOptimize(day.lineDebits().data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LedgerModels)->Unit(benchmark::kMicrosecond);

// The peer: the same replies' amounts read and added up in plain loops.
static void BM_PlainSumOfReplies(benchmark::State &state) {
  const Fixture &f = fixture();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const Json &r : f.ledgerReply->at("rows"))
      sum += std::llround(r.at("debit").get<double>() * 100) - std::llround(r.at("credit").get<double>() * 100) +
             std::llround(r.at("balance").get<double>() * 100);
    for (const Json &e : f.dayBookReply->at("entries"))
      for (const Json &l : e.at("lines"))
        sum += std::llround(l.at("debit").get<double>() * 100) - std::llround(l.at("credit").get<double>() * 100);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainSumOfReplies)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
