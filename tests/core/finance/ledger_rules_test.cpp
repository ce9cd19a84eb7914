/*
 * Follows money rows from raw JSON to reports. ledgerEntries turns income, expense and transfer
 * rows into one sorted list, and that list feeds both profitAndLossByHead and accountStatement.
 * Entries hold rupees as doubles, while statement balances are whole paise, so expected values
 * change unit between tests. The three row builders are shared, so changing one row shifts the
 * numbers in several tests.
 */
#include "core/finance/ledger_rules.h"
#include "finance_fixture.h"

using namespace kavrel;
using namespace kavrel::finance;
using finance::test::row;

namespace {

std::vector<Json> incomeRows() {
  // The rows are out of date order on purpose. Row 2 also has a time in its date, a text amount
  // and neither `from` nor `head`.
  return {row(1, {{"date", "2025-05-10"}, {"account", "Cash"}, {"from", "Parents"}, {"head", "Tuition"}, {"amount", 1000}}),
          row(2, {{"date", "2025-05-12T09:00:00"}, {"account", "Cash"}, {"amount", "250.5"}}),
          row(3, {{"date", "2025-04-01"}, {"account", "Bank"}, {"head", "Tuition"}, {"amount", 0.1}})};
}
std::vector<Json> expenseRows() {
  return {row(4, {{"date", "2025-05-11"}, {"account", "Cash"}, {"for", "Electrician"}, {"head", "Repairs"}, {"amount", 300}}),
          row(5, {{"date", "2026-03-31"}, {"account", "Bank"}, {"head", ""}, {"amount", "x"}})};
}
std::vector<Json> transferRows() {
  // The two dates differ so that the test shows which one counts: valueDate puts the transfer on 1
  // June, after the May rows.
  return {row(6, {{"createDate", "2025-05-01"}, {"valueDate", "2025-06-01T10:30:00"}, {"from", "Cash"}, {"to", "Bank"}, {"amount", 500}})};
}

} // namespace

TEST(LedgerEntries, BuildsEveryKindInDateOrder) {
  const auto entries = ledgerEntries(incomeRows(), expenseRows(), transferRows());
  QStringList ids;
  for (const auto &e : entries) ids << e.id;
  // A transfer yields two entries with one date, so the id text decides between them and "6:in"
  // comes before "6:out".
  EXPECT_EQ(ids, (QStringList{u"3"_s, u"1"_s, u"4"_s, u"2"_s, u"6:in"_s, u"6:out"_s, u"5"_s}));

  const LedgerEntry &bare = entries[3]; // income without `from` and `head`
  // The time of day is cut off. In a text comparison "2025-05-12T09:00:00" sorts after
  // "2025-05-12", so keeping it would push the row out of a range ending that day.
  EXPECT_EQ(bare.date, u"2025-05-12"_s);
  EXPECT_EQ(bare.particulars, u"Income"_s);
  EXPECT_EQ(bare.head, u""_s);
  EXPECT_DOUBLE_EQ(bare.credit, 250.5);

  const LedgerEntry &out = entries[5], &in = entries[4];
  EXPECT_EQ(out.account, u"Cash"_s);
  EXPECT_EQ(out.particulars, u"Transfer to Bank"_s);
  EXPECT_EQ(out.date, u"2025-06-01"_s);
  EXPECT_EQ(out.head, u"Transfer"_s);
  EXPECT_DOUBLE_EQ(out.debit, 500);
  EXPECT_DOUBLE_EQ(out.credit, 0);
  EXPECT_EQ(in.account, u"Bank"_s);
  EXPECT_EQ(in.particulars, u"Transfer from Cash"_s);
  EXPECT_DOUBLE_EQ(in.credit, 500);

  // an empty head text is kept (only a missing key falls through); an unreadable amount is 0
  EXPECT_EQ(entries[6].particulars, u""_s);
  EXPECT_DOUBLE_EQ(entries[6].debit, 0);
}

TEST(LedgerEntries, EqualDatesSortByIdTextAndEmptyDatesFirst) {
  const auto entries = ledgerEntries({row(9, {{"date", "2025-05-01"}}), row(10, {{"date", "2025-05-01"}}),
                                      row(11, Json::object())},
                                     {}, {});
  ASSERT_EQ(entries.size(), 3u);
  // The row without a date comes first, and "10" precedes "9" because ids compare as text, not as
  // numbers.
  EXPECT_EQ(entries[0].id, u"11"_s);
  EXPECT_EQ(entries[1].id, u"10"_s);
  EXPECT_EQ(entries[2].id, u"9"_s);
}

TEST(ProfitAndLoss, TotalsByHeadWithinTheRange) {
  const auto entries = ledgerEntries(incomeRows(), expenseRows(), transferRows());
  // Empty bounds leave the range open at both ends. Tuition is then 1000 + 0.1.
  const auto all = profitAndLossByHead(entries, {}, {});
  EXPECT_DOUBLE_EQ(all.income.of(u"Tuition"_s), 1000.1);
  EXPECT_DOUBLE_EQ(all.income.of(u"Unclassified"_s), 250.5);
  EXPECT_DOUBLE_EQ(all.expense.of(u"Repairs"_s), 300);
  // Row 5 adds nothing, yet its head still gets a line with 0.
  EXPECT_EQ(all.expense.paiseOf(u"Unclassified"_s), 0);
  EXPECT_EQ(all.expense.items().size(), 2u); // no transfer line
  EXPECT_EQ(all.toJson().dump(),
            R"({"income":{"Tuition":1000.1,"Unclassified":250.5},"expense":{"Repairs":300,"Unclassified":0}})");

  // both ends inclusive
  const auto may = profitAndLossByHead(entries, u"2025-05-10"_s, u"2025-05-12"_s);
  // Row 3 of 1 April falls outside, so its 0.1 is gone from Tuition.
  EXPECT_DOUBLE_EQ(may.income.of(u"Tuition"_s), 1000);
  EXPECT_DOUBLE_EQ(may.income.of(u"Unclassified"_s), 250.5);
  EXPECT_DOUBLE_EQ(may.expense.of(u"Repairs"_s), 300);
}

TEST(ProfitAndLoss, SumsInPaise) {
  std::vector<Json> rows;
  // Ten doubles of 0.1 add up to slightly less than 1. Turning each into 10 paise first gives
  // exactly 100.
  for (int i = 0; i < 10; ++i) rows.push_back(row(i, {{"date", "2025-05-01"}, {"head", "Fees"}, {"amount", 0.1}}));
  EXPECT_EQ(profitAndLossByHead(ledgerEntries(rows, {}, {}), {}, {}).income.paiseOf(u"Fees"_s), 100);
}

TEST(AccountStatement, OpeningRunningAndClosing) {
  const auto entries = ledgerEntries(incomeRows(), expenseRows(), transferRows());
  // The opening balance goes in as rupees and comes back as paise. From 110000, the debit of 300
  // leaves 80000 and the credit of 250.5 makes 105050; the June transfer lies past the end and is
  // not in the closing.
  const auto cash = accountStatement(entries, u"Cash"_s, 100, u"2025-05-11"_s, u"2025-05-31"_s);
  EXPECT_EQ(cash.opening, 110000); // 100 + the income of 10 May
  ASSERT_EQ(cash.rows.size(), 2u);
  EXPECT_EQ(cash.rows[0].entry.id, u"4"_s);
  EXPECT_EQ(cash.rows[0].balance, 80000);
  EXPECT_EQ(cash.rows[1].balance, 105050);
  EXPECT_EQ(cash.closing, 105050);

  // Without a start date nothing is carried into the opening, so all four Cash entries become rows
  // and the closing is 55050.
  const auto open = accountStatement(entries, u"Cash"_s, 100, {}, {});
  EXPECT_EQ(open.opening, 10000);
  EXPECT_EQ(open.rows.size(), 4u);
  EXPECT_EQ(open.closing, 10000 + 100000 - 30000 + 25050 - 50000);

  // The range starts after the last entry, so all Bank movements move into the opening: 50 rupees,
  // 0.1 of income and 500 from the transfer.
  const auto none = accountStatement(entries, u"Bank"_s, 50, u"2027-01-01"_s, {});
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.closing, none.opening);
  EXPECT_EQ(none.opening, 5000 + 10 + 50000);
}
