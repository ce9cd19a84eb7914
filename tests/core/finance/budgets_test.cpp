/*
 * Checks the budget rules in two layers. The plain functions, which word a verdict, build head
 * keys, name sessions, edit the stored document and total it, run on literal values. The load,
 * save and enrich tasks run against a scripted transport, where replies and request counts show
 * what was read or written. A "Type::Name" key ties a head to its budget in both layers. A frozen
 * clock stands wherever the result depends on the current session or a timestamp.
 */
#include "core/finance/budgets.h"
#include "finance_fixture.h"
#include "support/clock_guard.h"

using namespace kavrel;
using namespace kavrel::finance;
using namespace kavrel::finance::test;

TEST(BudgetVerdict, Texts) {
  struct Case { const char *type; double budget, actual; const char *text; };
  // The sign of the difference picks the wording, not the rounded percentage: 9,995 of 10,000 is
  // 99.95%, shown as 100%, yet still reads "₹5 to go". "Other" gets the target wording, so
  // anything that is not an expense is worded as income. Budgets of zero or less give a fixed text
  // instead of a ratio.
  const Case cases[] = {
      {"Expense", 10000, 12500, "125% used · ₹2,500 over budget"},
      {"Expense", 10000, 10000, "100% used · ₹0 left"},
      {"Expense", 10000, 0, "0% used · ₹10,000 left"},
      {"expense", 10000, 12500, "125% used · ₹2,500 over budget"},
      {"Income", 10000, 9995, "100% of target · ₹5 to go"},
      {"Income", 10000, 12000, "120% of target · ₹2,000 above"},
      {"Income", 10000, 10000, "100% of target · ₹0 above"},
      {"Other", 200000, 50000, "25% of target · ₹1,50,000 to go"},
      {"Expense", 0, 500, "No budget set"},
      {"Income", -5, 500, "No budget set"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(budgetVerdict(QString::fromUtf8(c.type), c.budget, c.actual), QString::fromUtf8(c.text)) << c.type;
}

TEST(BudgetKeys, HeadTypeAndKey) {
  // Case and outer spaces are ignored, but the word must match whole: "Expenses" falls to Income,
  // as does a head with no type.
  EXPECT_EQ(headType({{"type", " EXPENSE "}}), u"Expense"_s);
  EXPECT_EQ(headType({{"type", "Expenses"}}), u"Income"_s);
  EXPECT_EQ(headType(Json::object()), u"Income"_s);
  EXPECT_EQ(budgetKey(u"Income"_s, u"  Tuition Fee "_s), u"Income::Tuition Fee"_s);
}

TEST(BudgetSessions, LabelsAndRanges) {
  {
    // A session starts on 1 April, so late evening on 31 March 2026 still belongs to 2025-26, and
    // half past midnight the next day opens 2026-27.
    FrozenClock clock(QDateTime(QDate(2026, 3, 31), QTime(23, 0)));
    EXPECT_EQ(sessionLabel(), u"2025-26"_s);
    EXPECT_EQ(budgetSessions(), (QStringList{u"2025-26"_s, u"2024-25"_s, u"2023-24"_s}));
    // A label with no readable year falls back to the clock's calendar year, 2026, although the
    // running session began in 2025.
    EXPECT_EQ(sessionRangeOf(u"next year"_s), std::pair(u"2026-04-01"_s, u"2027-03-31"_s)); // calendar year
  }
  {
    FrozenClock clock(QDateTime(QDate(2026, 4, 1), QTime(0, 30)));
    EXPECT_EQ(sessionLabel(), u"2026-27"_s);
  }
  {
    FrozenClock clock(QDateTime(QDate(2099, 6, 1), QTime(9, 0)));
    // The second half is the next year's last two digits, so 2100 is written as "00".
    EXPECT_EQ(sessionLabel(), u"2099-00"_s);
  }
  EXPECT_EQ(sessionRangeOf(u"2024-25"_s), std::pair(u"2024-04-01"_s, u"2025-03-31"_s));
}

TEST(BudgetDocument, ReadAndReplaceOneSession) {
  // The two sessions differ on purpose: one must pass through an edit untouched, the other mixes a
  // numeric string, an unreadable value and an extra "owner" field.
  const Json doc = Json::parse(R"({"note":"keep","sessions":{
      "2024-25":{"heads":{"Income::Fees":5000},"updated_at":"old"},
      "2025-26":{"heads":{"Income::Fees":"1200.5","Expense::Rent":"x"},"owner":"me"}}})");
  // Numeric text becomes a number, and the unreadable "x" becomes 0 while its key stays in the
  // result.
  EXPECT_EQ(budgetsForSession(doc, u"2025-26"_s).dump(), R"({"Income::Fees":1200.5,"Expense::Rent":0})");
  EXPECT_TRUE(budgetsForSession(doc, u"2023-24"_s).empty());
  // A "sessions" value of the wrong shape reads as no budgets rather than raising an error.
  EXPECT_TRUE(budgetsForSession(Json::parse(R"({"sessions":[1]})"), u"2025-26"_s).empty());

  // The clock is set in UTC so that the expected updated_at text does not depend on the machine's
  // time zone.
  FrozenClock clock(QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC));
  // Zero and negative budgets are not stored, so passing 0 for "Income::Fees" removes its earlier
  // 1200.5. Other fields of the session and the document must survive.
  const Json next = withSessionBudgets(doc, u"2025-26"_s, {{"Income::Fees", 0}, {"Expense::Rent", "9000"}, {"Income::Bus", -1}});
  EXPECT_EQ(next["note"], "keep");
  EXPECT_EQ(next["sessions"]["2024-25"], doc["sessions"]["2024-25"]);
  EXPECT_EQ(next["sessions"]["2025-26"].dump(),
            R"({"heads":{"Expense::Rent":9000},"owner":"me","updated_at":"2026-06-01T10:00:00.000Z"})");
  EXPECT_TRUE(withSessionBudgets(Json(), u"2026-27"_s, Json::object())["sessions"]["2026-27"]["heads"].empty());
}

TEST(BudgetSummaryAndTiles, TotalsByHeadType) {
  ProfitAndLoss actuals;
  // Actuals are in paise, while the budgets below are in rupees and are scaled by 100 in the
  // summary.
  actuals.income.add(u"Tuition Fee"_s, 900000);
  actuals.expense.add(u"Rent"_s, 450050);
  // No income head is named Rent, so this 1 must stay out of incomeActual.
  actuals.income.add(u"Rent"_s, 1);
  const std::vector<Json> heads{{{"type", "Income"}, {"name", " Tuition Fee "}},
                                {{"type", "EXPENSE"}, {"name", "Rent"}},
                                {{"type", "misc"}, {"name", "Gifts"}}};
  // The "misc" head counts as Income and so finds "Income::Gifts": 10000 + 100 rupees give 1010000
  // paise.
  const Json budgets{{"Income::Tuition Fee", 10000}, {"Expense::Rent", "5000.25"}, {"Income::Gifts", 100}};
  const BudgetSummary s = budgetSummary(heads, budgets, actuals);
  EXPECT_EQ(s.incomeBudget, 1010000);
  EXPECT_EQ(s.expenseBudget, 500025);
  EXPECT_EQ(s.incomeActual, 900000);
  EXPECT_EQ(s.expenseActual, 450050);
  EXPECT_EQ(s.balance(), 449950);

  // The tile sums 1000.5 + 999.5 + 1 = 2001 because the row with a blank type counts as income.
  // The unreadable budget adds 0.
  const std::vector<Json> rows{{{"type", "Income"}, {"budget", 1000.5}},
                               {{"type", "income"}, {"budget", "999.5"}},
                               {{"type", "Expense"}, {"budget", "bad"}},
                               {{"type", ""}, {"budget", 1}}};
  const auto &tiles = kFinanceBudgetKpis();
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].label, u"Budget (Income)"_s);
  EXPECT_EQ(tiles[0].value(rows), u"₹2,001"_s);
  EXPECT_EQ(tiles[1].label, u"Budget (Expense)"_s);
  EXPECT_EQ(tiles[1].value(rows), u"₹0"_s);
}

struct BudgetStore : FinanceFixture {};

TEST_F(BudgetStore, LoadsPastTheCacheAndSavesWhole) {
  const QString path = u"/api/erp/settings/finance_budgets"_s;
  fake->reply("GET", path, 200, Json::parse(R"({"value":{"sessions":{"2024-25":{"heads":{"Income::Fees":1}}}}})"));
  fake->reply("PUT", path, 200, Json::object());
  EXPECT_FALSE(run(loadFinanceBudgets(client)).empty());
  EXPECT_FALSE(run(loadFinanceBudgets(client)).empty());
  // Two loads make two requests, so the second was not answered from a cache.
  EXPECT_EQ(fake->count("GET", path), 2);

  FrozenClock clock;
  const Json saved = run(saveFinanceBudgets(client, u"2025-26"_s, {{"Income::Fees", 700}}));
  // Saving reads the document again before writing. The PUT replaces the whole value, so merging
  // into a stale copy could drop another session's budgets.
  EXPECT_EQ(fake->count("GET", path), 3);
  const Json body = FakeTransport::bodyOf(fake->requests.last());
  // The task returns the document it sent, not the server's reply, which is an empty object here.
  EXPECT_EQ(body["value"], saved);
  EXPECT_EQ(saved["sessions"]["2024-25"]["heads"]["Income::Fees"], 1);
  EXPECT_EQ(saved["sessions"]["2025-26"]["heads"]["Income::Fees"], 700);
}

TEST_F(BudgetStore, ReplyWithoutADocumentIsEmptyAndAFailedReadWritesNothing) {
  const QString path = u"/api/erp/settings/finance_budgets"_s;
  // Replies to one path are used in order: the load gets this one and the save's read gets the
  // 500.
  fake->reply("GET", path, 200, Json::parse(R"({"value":"none"})"));
  fake->reply("GET", path, 500, Json{{"detail", "down"}});
  EXPECT_EQ(run(loadFinanceBudgets(client)), Json::object());
  // If the failed read were taken as an empty document, the write would erase the stored sessions.
  EXPECT_TRUE(run(failureOf(saveFinanceBudgets(client, u"2025-26"_s, Json::object()))));
  EXPECT_EQ(fake->count("PUT", path), 0);
}

struct HeadEnrich : FinanceFixture {
  // September 2025 selects session 2025-26, so the income row dated 2025-03-31 is left out and the
  // Fees actual is 800, not 850.
  FrozenClock clock{QDateTime(QDate(2025, 9, 1), QTime(10, 0))};
  // Two heads share a name but not a type, so matching by name alone would mix 800 and 40.
  const std::vector<Json> heads{row(10, {{"type", "Income"}, {"name", " Fees "}}),
                                row(11, {{"type", "Expense"}, {"name", "Fees"}}),
                                row(12, {{"type", "Income"}, {"name", "Bus"}})};
  void SetUp() override {
    rowsOf(u"fin-account"_s, Json::array());
    rowsOf(u"fin-income"_s, Json::array({row(1, {{"date", "2025-05-01"}, {"head", "Fees"}, {"amount", 800}}),
                                          row(2, {{"date", "2025-03-31"}, {"head", "Fees"}, {"amount", 50}})}));
    rowsOf(u"fin-expense"_s, Json::array({row(3, {{"date", "2025-06-01"}, {"head", "Fees"}, {"amount", 40}})}));
    rowsOf(u"fin-transfer"_s, Json::array());
  }
};

TEST_F(HeadEnrich, AddsTheSessionBudgetBesideTheActual) {
  fake->reply("GET", u"/api/erp/settings/finance_budgets"_s, 200,
              Json::parse(R"({"value":{"sessions":{"2025-26":{"heads":{"Income::Fees":1000,"Expense::Fees":"60"}}}}})"));
  EXPECT_EQ(run(financeHeadBudgetEnrich(client, heads)).dump(),
            R"({"10":{"actual":800,"budget":1000},"11":{"actual":40,"budget":60},"12":{"actual":0,"budget":0}})");
}

TEST_F(HeadEnrich, AFailedBudgetReadLeavesBudgetsAtZero) {
  fake->reply("GET", u"/api/erp/settings/finance_budgets"_s, Scripted{.fail = true});
  // The budget read is allowed to fail: the actuals are still returned, with budgets of 0.
  EXPECT_EQ(run(financeHeadBudgetEnrich(client, heads)).dump(),
            R"({"10":{"actual":800,"budget":0},"11":{"actual":40,"budget":0},"12":{"actual":0,"budget":0}})");
}

TEST_F(BudgetStore, AFailedBookReadReachesTheEnrichCaller) {
  // A failed read of the books does reach the caller, since zeros would pass for real actuals.
  fake->reply("GET", u"/api/erp/records/fin-income?limit=100&offset=0"_s, Scripted{.fail = true});
  EXPECT_TRUE(run(failureOf(financeHeadBudgetEnrich(client, {row(1, {{"name", "Fees"}})}))));
}
