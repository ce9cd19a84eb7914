/*
 * Covers the path from loosely typed JSON to the choices a form offers. The first tests call the
 * value readers, list builders and FinanceBook directly on rows made in place. The last ones go
 * through moneyOptions, which picks the modules to read from a source name, so they load module
 * rows first and then look at the resulting list or the requests made. Balances are summed in
 * paise and rounded to whole rupees only in the option text.
 */
#include "core/finance/finance_book.h"
#include "core/finance/money_options.h"
#include "core/finance/money_values.h"
#include "finance_fixture.h"
#include "support/clock_guard.h"

using namespace kavrel;
using namespace kavrel::finance;
using namespace kavrel::finance::test;

TEST(MoneyValues, ReadingTextAndNumbers) {
  EXPECT_EQ(asText(Json("  a b ")), u"a b"_s);
  EXPECT_EQ(asText(Json()), u""_s);
  // A floating point value keeps its ".0" as text, so 12.0 does not read as "12".
  EXPECT_EQ(asText(Json(12.0)), u"12.0"_s);
  EXPECT_DOUBLE_EQ(asNumber(Json(" 12.5 ")), 12.5);
  // Text that is no number, a boolean and null all read as 0 instead of failing.
  EXPECT_DOUBLE_EQ(asNumber(Json("abc")), 0);
  EXPECT_DOUBLE_EQ(asNumber(Json(true)), 0);
  EXPECT_DOUBLE_EQ(asNumber(Json()), 0);
  // The results match multiplying by 100 and rounding halves away from zero. 2.675 * 100 lands on
  // 267.5 and gives 268, 1.005 * 100 lands just below 100.5 and gives 100, and -12.5 gives -13.
  EXPECT_EQ(paiseOf(2.675), 268);
  EXPECT_EQ(paiseOf(1.005), 100);
  EXPECT_EQ(paiseOf(-0.125), -13);
  EXPECT_EQ(inrRound(1234.5), u"₹1,235"_s);
  // An amount that rounds to zero loses its minus sign.
  EXPECT_EQ(inrRound(-0.4), u"₹0"_s);
  EXPECT_EQ(inrRound(-1234567.6), u"-₹12,34,568"_s);
}

TEST(MoneyValues, ClashSkipsTheEditedRowAndIgnoresCaseAndBlanks) {
  // One id is a number and the other a text, since rows may carry either.
  const std::vector<Json> rows{row(1, {{"name", "Cash"}, {"type", "Cash"}}), row("2", {{"name", " bank "}})};
  EXPECT_EQ(clash(rows, std::nullopt, "name", Json("  CASH"))->at("name"), "Cash");
  EXPECT_FALSE(clash(rows, row("1", {{"name", "Cash"}}), "name", Json("cash"))); // ids compare as text
  // Row 1 is the one being edited, so only row 2 can clash; its stored " bank " is trimmed before
  // comparing.
  EXPECT_TRUE(clash(rows, row(1, Json::object()), "name", Json("Bank")));
  // The predicate limits which rows count. Neither row has an "x", so the equal name is no clash.
  EXPECT_FALSE(clash(rows, std::nullopt, "name", Json("cash"), [](const Json &d) { return d.contains("x"); }));
}

TEST(MoneyValues, CurrentSessionAndToday) {
  {
    // The inner block ends this clock's life before the next one is set. A session runs from 1
    // April to 31 March, so the last minutes of March still belong to the one begun in 2025.
    FrozenClock clock(QDateTime(QDate(2026, 3, 31), QTime(23, 59)));
    EXPECT_EQ(currentSessionRange(), std::pair(u"2025-04-01"_s, u"2026-03-31"_s));
    EXPECT_EQ(todayIso(), u"2026-03-31"_s);
  }
  FrozenClock clock(QDateTime(QDate(2026, 4, 1), QTime(0, 1)));
  EXPECT_EQ(currentSessionRange(), std::pair(u"2026-04-01"_s, u"2027-03-31"_s));
  EXPECT_EQ(todayIso(), u"2026-04-01"_s);
}

TEST(MoneyOptions, HeadLists) {
  const QStringList incomeDefaults{u"ADMISSION FEE"_s, u"annual"_s,         u"books"_s,
                                   u"dues pyment"_s,   u"EXTRA PROMOTION"_s, u"LATE FEE"_s};
  EXPECT_EQ(headOptions({}, true), incomeDefaults);
  EXPECT_EQ(headOptions({}, false).size(), 8);

  // Types match without regard to case or outer blanks. Rows 3, 4 and 5 drop out of the income
  // list for an empty type, for being disabled and for a blank name.
  const std::vector<Json> rows{row(1, {{"type", " Income "}, {"name", "books"}}),
                               row(2, {{"type", "income"}, {"name", "Books"}}),
                               row(3, {{"type", ""}, {"name", "Nowhere"}}),
                               row(4, {{"type", "Income"}, {"name", "Off"}, {"enabled", false}}),
                               row(5, {{"type", "income"}, {"name", "  "}}),
                               row(6, {{"type", "Expense"}, {"name", "oil"}}),
                               row(7, {{"type", "income"}, {"name", "books"}})};
  // Stored heads come before the defaults. Repeats are dropped by exact spelling: "books" and
  // "Books" both stay, while row 7 and the default "books" do not appear again.
  EXPECT_EQ(headOptions(rows, true), (QStringList{u"books"_s, u"Books"_s, u"ADMISSION FEE"_s, u"annual"_s,
                                                  u"dues pyment"_s, u"EXTRA PROMOTION"_s, u"LATE FEE"_s}));
  const QStringList expense = headOptions(rows, false);
  EXPECT_EQ(expense.first(), u"oil"_s);
  EXPECT_EQ(expense.count(u"oil"_s), 1);
  EXPECT_FALSE(expense.contains(u"Nowhere"_s));
}

TEST(MoneyOptions, TaxRulesCategoriesAndProducts) {
  // A missing rate shows as 0%, a whole rate loses its decimals, an inactive status does not hide
  // a rule, and equal rules are listed twice.
  EXPECT_EQ(taxRuleOptions({row(1, {{"name", "GST"}, {"rate", 18.0}}), row(2, {{"name", "Cess"}, {"rate", "12.5"}}),
                            row(3, {{"name", "Nil"}}), row(4, {{"name", "Old"}, {"rate", 5}, {"status", "inactive"}}),
                            row(5, {{"name", "Gone"}, {"rate", 5}, {"status", "Inactive"}}),
                            row(6, {{"name", "GST"}, {"rate", 18}})}),
            (QStringList{u"GST (18%)"_s, u"Cess (12.5%)"_s, u"Nil (0%)"_s, u"Old (5%)"_s, u"GST (18%)"_s}));

  const std::vector<Json> cats{row(1, {{"name", "Books"}}), row(2, {{"name", "Books"}}),
                               row(3, {{"name", "UNIFORM"}}), row(4, {{"name", "Toys"}, {"enabled", false}})};
  EXPECT_EQ(categoryOptions(cats), (QStringList{u"Books"_s, u"UNIFORM"_s}));
  // The fixed parents follow the stored ones. "Books" and "BOOK" are different texts, so both
  // remain.
  EXPECT_EQ(parentCategoryOptions(categoryOptions(cats)),
            (QStringList{u"Books"_s, u"UNIFORM"_s, u"BOOK"_s, u"CLOTH"_s, u"STATIONERY"_s}));
  // Unlike categories, products with the same name are each kept; only the empty name is dropped.
  EXPECT_EQ(productOptions({row(1, {{"name", "Pen"}}), row(2, {{"name", "Pen"}}), row(3, {{"name", ""}})}),
            (QStringList{u"Pen"_s, u"Pen"_s}));
}

TEST(FinanceBookRules, NamesOpeningsAndBalances) {
  // The arguments are accounts, income, expenses and transfers, in that order. Rows 1 and 2 become
  // one account once trimmed, and their openings add up: 1000 + 250.5 is 125050 paise.
  const FinanceBook book = FinanceBook::from(
      {row(1, {{"name", "Cash"}, {"balance", 1000}}), row(2, {{"name", " Cash "}, {"balance", "250.5"}}),
       row(3, {{"name", "Old"}, {"balance", 70}, {"enabled", false}}), row(4, {{"name", ""}, {"balance", 5}})},
      {row(10, {{"account", "Cash"}, {"amount", 500}}), row(11, {{"account", "cash"}, {"amount", 999}})},
      {row(12, {{"account", "Old"}, {"amount", 20}})},
      {row(13, {{"from", "Cash"}, {"to", "Old"}, {"amount", 100}})});
  EXPECT_EQ(book.names(), (QStringList{u"Cash"_s}));
  EXPECT_EQ(book.openingOf(u"Cash"_s), 125050);
  // Income booked to "cash" is not counted, because account names must match in case here. The
  // 165050 paise left are the ₹1,651 shown below.
  EXPECT_EQ(book.balanceOf(u"Cash"_s), 125050 + 50000 - 10000);
  // A disabled account is missing from names() but still has a balance: 70 - 20 + 100 rupees.
  EXPECT_EQ(book.balanceOf(u"Old"_s), 7000 - 2000 + 10000);
  EXPECT_EQ(book.balanceOf(u"Nobody"_s), 0);
  EXPECT_EQ(accountBalanceOptions(book), (QStringList{u"Cash · ₹1,651"_s}));
}

// Adds nothing to FinanceFixture; TEST_F uses the type's name as the suite name.
struct MoneyOptionSources : FinanceFixture {};

TEST_F(MoneyOptionSources, UnknownSourceReadsNothing) {
  EXPECT_TRUE(run(moneyOptions(client, u"feeHeads"_s)).isEmpty());
  // An unknown source must end before any request goes out, not just give an empty list.
  EXPECT_TRUE(fake->requests.isEmpty());
}

TEST_F(MoneyOptionSources, FeeTypesAndTaxRulesReadTheirModules) {
  rowsOf(u"fee-class-fee-type"_s, Json::array({row(1, {{"name", " Hostel Fee "}}), row(2, {{"name", "Tuition Fee"}}),
                                               row(3, {{"name", "Bus Fee"}, {"enabled", false}})}));
  // Stored names come first, trimmed, and the default fees follow without repeating Tuition Fee.
  // The disabled Bus Fee is left out.
  EXPECT_EQ(run(moneyOptions(client, u"feeTypes"_s)),
            (QStringList{u"Hostel Fee"_s, u"Tuition Fee"_s, u"Admission Fee"_s, u"Annual Fee"_s, u"Examination Fee"_s,
                         u"Library Fee"_s, u"Transport Fee"_s, u"Development Fee"_s}));
  rowsOf(u"tax-rules"_s, Json::array({row(1, {{"name", "GST"}, {"rate", 18}})}));
  EXPECT_EQ(run(moneyOptions(client, u"taxRules"_s)), (QStringList{u"GST (18%)"_s}));
}

TEST_F(MoneyOptionSources, LiveBalancesFallBackAndReadPastTheCache) {
  // The only account is disabled, so the list falls back to built-in names. Movements still count
  // for those: Cash has 12500.4 - 0.6 = 12499.8, shown as ₹12,500.
  rowsOf(u"fin-account"_s, Json::array({row(1, {{"name", "Shut"}, {"enabled", false}})}));
  rowsOf(u"fin-income"_s, Json::array({row(2, {{"account", "Cash"}, {"amount", 12500.4}})}));
  rowsOf(u"fin-expense"_s, Json::array());
  rowsOf(u"fin-transfer"_s, Json::array({row(3, {{"from", "Cash"}, {"to", "All UPI"}, {"amount", 0.6}})}));
  const QStringList first = run(moneyOptions(client, u"live:finAccountBalances"_s));
  EXPECT_EQ(first, (QStringList{u"All UPI · ₹1"_s, u"Cash · ₹12,500"_s, u"Mobile Wallet · ₹0"_s,
                                u"Pri account · ₹0"_s, u"Bank Account · ₹0"_s}));
  run(moneyOptions(client, u"live:finAccountBalances"_s));
  // Two runs must give two reads of the income rows. A cached answer would leave the count at 1
  // and could show an old balance.
  EXPECT_EQ(gets(u"fin-income"_s), 2);
}
