// The budget report, the plan editor and capital expenditure as tables of cases: whole year
// or to date, the KPI variances and tones, bars and month tiles, the spreadsheets, spreading a
// yearly figure, unsaved changes, suggestions, and the proposal forms' checks and bodies.
#include "features/finance_ledger/budget_plan_rules.h"
#include "features/finance_ledger/budget_rules.h"
#include "features/finance_ledger/capex_rules.h"

#include <gtest/gtest.h>

namespace kavrel::finance_ledger {
namespace {

using namespace Qt::StringLiterals;

// Builds a full year of equal months, for cases where the count matters more than the amounts.
Json twelve(const Json &v) {
  Json m = Json::array();
  for (int i = 0; i < 12; ++i) m.push_back(v);
  return m;
}

// Month labels in financial-year order, April first. After n elapsed months the last one passed is
// at index n - 1, so 5 leads to Aug 2025.
Json labels() {
  Json m = Json::array();
  for (const char *l : {"Apr 2025", "May 2025", "Jun 2025", "Jul 2025", "Aug 2025", "Sep 2025", "Oct 2025", "Nov 2025", "Dec 2025",
                        "Jan 2026", "Feb 2026", "Mar 2026"})
    m.push_back(l);
  return m;
}

TEST(BudgetReport, ElapsedMonthsChooseWholeYearOrToDate) {
  // To date applies to counts between 0 and 12; at 0, at 12 or beyond, and for null, the whole
  // year is shown. A fraction is cut down, so 4.7 means 4 months and ends at Jul 2025, and a
  // number sent as text, "3", counts like 3.
  const struct {
    Json elapsed;
    bool toDate;
    const char *heading;
  } cases[] = {
      {Json(0), false, "2025-26"},
      {Json(12), false, "2025-26"},
      {Json(15), false, "2025-26"},
      {Json(5), true, "2025-26, year to date through Aug 2025"},
      {Json(4.7), true, "2025-26, year to date through Jul 2025"},
      {Json("3"), true, "2025-26, year to date through Jun 2025"},
      {Json(), false, "2025-26"},
  };
  for (const auto &c : cases) {
    const Json reply{{"fy_label", "2025-26"}, {"months", labels()}, {"elapsed", c.elapsed}};
    const BudgetSpan span = budgetSpan(reply);
    EXPECT_EQ(span.toDate, c.toDate) << c.elapsed.dump();
    EXPECT_EQ(budgetHeading(reply, span), QString::fromUtf8(c.heading)) << c.elapsed.dump();
    EXPECT_EQ(span.suffix(), c.toDate ? u"to date"_s : u"for the year"_s);
  }
  // fewer labels than months passed: the heading names no month
  const Json short_{{"fy_label", "2025-26"}, {"months", Json::array({"Apr 2025"})}, {"elapsed", 5}};
  // The heading keeps its trailing space when the label is missing; reading index 4 of a one-label
  // list must not fail.
  EXPECT_EQ(budgetHeading(short_, budgetSpan(short_)), u"2025-26, year to date through ");
}

TEST(BudgetReport, KpisCarryTheirVariancesAndTones) {
  // With 12 months elapsed the plain figures are used. The surplus carries a ytd_budget of 7 to
  // prove it is ignored, and proposed arrives as text to prove that it is still read as a number.
  const Json reply{{"elapsed", 12},
                   {"income", {{"budget", 100000}, {"actual", 90000}}},
                   {"expense", {{"budget", 100000}, {"actual", 90000}}},
                   {"surplus", {{"budget", 0}, {"actual", -500}, {"ytd_budget", 7}}},
                   {"capex", {{"approved", 450000}, {"spent", 100}, {"proposed", "2500"}}}};
  const auto k = budgetKpis(reply, budgetSpan(reply));
  EXPECT_EQ(k[0].label, u"Income for the year");
  EXPECT_EQ(k[0].value, u"₹90,000.00");
  // Income varies as actual minus planned, 90,000 - 100,000, so falling short is negative and red.
  EXPECT_EQ(k[0].sub, u"of ₹1,00,000.00 planned · −₹10,000.00");
  EXPECT_EQ(k[0].subColour, budget_tone::red);
  EXPECT_EQ(k[1].label, u"Expenditure for the year");
  // Expenditure turns the subtraction round, 100,000 - 90,000, so the same figures give a
  // positive, green variance. A plus sign means good news on both tiles.
  EXPECT_EQ(k[1].sub, u"of ₹1,00,000.00 planned · +₹10,000.00");
  EXPECT_EQ(k[1].subColour, budget_tone::green);
  EXPECT_EQ(k[2].label, u"Surplus for the year");
  // A negative amount starts with a plain hyphen, whereas the variance texts use the longer minus
  // sign. The two characters differ, so the expected strings cannot be swapped.
  EXPECT_EQ(k[2].value, u"-₹500.00");
  EXPECT_EQ(k[2].valueColour, budget_tone::red);
  EXPECT_EQ(k[2].sub, u"planned ₹0.00 · year ₹0.00");
  EXPECT_EQ(k[3].label, u"Capital expenditure");
  EXPECT_EQ(k[3].sub, u"approved · ₹100.00 spent · ₹2,500.00 awaiting");

  // to date: the ytd_ figures, and a variance of exactly 0 shows unsigned in grey
  const Json ytd{{"elapsed", 5}, {"income", {{"ytd_budget", 40}, {"ytd_actual", 40}, {"budget", 1}, {"actual", 2}}},
                 {"surplus", {{"ytd_budget", 7}, {"budget", 9}, {"ytd_actual", 3}}}};
  const auto t = budgetKpis(ytd, budgetSpan(ytd));
  EXPECT_EQ(t[0].label, u"Income to date");
  EXPECT_EQ(t[0].sub, u"of ₹40.00 planned · ₹0.00");
  EXPECT_EQ(t[0].subColour, budget_tone::grey);
  EXPECT_EQ(t[2].label, u"Surplus to date");
  EXPECT_EQ(t[2].value, u"₹3.00");
  EXPECT_EQ(t[2].valueColour, budget_tone::ink);
  // The planned part follows the span and shows 7, while the year part keeps showing the full
  // budget of 9.
  EXPECT_EQ(t[2].sub, u"planned ₹7.00 · year ₹9.00");
  // a reply missing every object fails nothing
  const auto empty = budgetKpis(Json::object(), budgetSpan(Json::object()));
  EXPECT_EQ(empty[0].value, u"₹0.00");
}

TEST(BudgetReport, LineBarsAndUsedTexts) {
  // The bar's share is the used percentage over 100, held between 0 and 1, while the text keeps
  // the real figure: 250 fills the bar and reads 250%. Going over applies to expenses above 100,
  // so exactly 100 is still blue and income at 150 stays green. A null percentage reads as 0.
  const struct {
    const char *type;
    Json used;
    double share;
    bool over;
    Argb bar;
    const char *text;
  } cases[] = {
      {"expense", Json(100), 1, false, budget_tone::blue, "100% used"},
      {"expense", Json(100.5), 1, true, budget_tone::red, "100.5% used"},
      {"income", Json(150), 1, false, budget_tone::green, "150% used"},
      {"expense", Json(250), 1, true, budget_tone::red, "250% used"},
      {"expense", Json(-20), 0, false, budget_tone::blue, "-20% used"},
      {"expense", Json(), 0, false, budget_tone::blue, "0% used"},
      {"expense", Json(40), 0.4, false, budget_tone::blue, "40% used"},
  };
  for (const auto &c : cases) {
    const BudgetLineLook look = budgetLineLook(Json{{"acc_type", c.type}, {"used_pct", c.used}});
    EXPECT_DOUBLE_EQ(look.share, c.share) << c.used.dump();
    EXPECT_EQ(look.over, c.over) << c.used.dump();
    EXPECT_EQ(look.bar, c.bar) << c.used.dump();
    EXPECT_EQ(look.used, QString::fromUtf8(c.text));
  }
  // Tiles round to whole rupees and group digits the Indian way, so 1234567.5 becomes 12,34,568.
  // Text holding a number is read as one, and other text counts as 0.
  EXPECT_EQ(monthTileAmount(Json(8333.4)), u"₹8,333");
  EXPECT_EQ(monthTileAmount(Json(1234567.5)), u"₹12,34,568");
  EXPECT_EQ(monthTileAmount(Json("250")), u"₹250");
  EXPECT_EQ(monthTileAmount(Json("lots")), u"₹0");
}

TEST(BudgetReport, TheSpreadsheetHasTwoColumnsAMonthAndEveryLine) {
  // A line that is neither income nor expense, with one budget month, no actuals and no used
  // share. It shows how gaps are filled.
  Json odd = Json{{"code", "9001"}, {"name", "Suspense"}, {"acc_type", "asset"}, {"annual", 1200}, {"months", Json::array({100.5})}};
  const Json reply{{"months", labels()},
                   {"lines", Json::array({Json{{"code", "4001"}, {"name", "Tuition"}, {"acc_type", "income"}, {"annual", 12000}, {"actual", 9000.5},
                                               {"used_pct", 75}, {"ytd_budget", 6000}, {"ytd_actual", 9000.5}, {"variance", -2999.5},
                                               {"months", twelve(1000)}, {"actual_months", Json::array({9000.5})}},
                                         odd, 42})}};
  const QStringList header = budgetExportHeader(reply);
  // Nine fixed columns and two for each of twelve months make 33. Month i, counted from 0, has its
  // budget at 9 + 2i and its actual at 10 + 2i.
  ASSERT_EQ(header.size(), 33);
  EXPECT_EQ(header[8], u"Variance");
  EXPECT_EQ(header[9], u"Apr 2025 budget");
  EXPECT_EQ(header[10], u"Apr 2025 actual");
  const auto rows = budgetExportRows(reply);
  ASSERT_EQ(rows.size(), 2); // the number is not a line; the asset line is still a row
  EXPECT_EQ(rows[0].mid(0, 11), (QStringList{u"4001"_s, u"Tuition"_s, u"income"_s, u"12000"_s, u"9000.5"_s, u"75"_s, u"6000"_s, u"9000.5"_s,
                                             u"-2999.5"_s, u"1000"_s, u"9000.5"_s}));
  EXPECT_EQ(rows[0][12], u"0"); // May's actual: the list is shorter
  // A missing percentage stays blank, unlike the missing month amounts, which become 0.
  EXPECT_EQ(rows[1][5], QString()); // no used share
  EXPECT_EQ(rows[1][9], u"100.5");
  EXPECT_EQ(rows[1][11], u"0");
  // Short month lists are filled up to the header's width, or later cells would slip under the
  // wrong headings.
  EXPECT_EQ(rows[1].size(), 33);
}

TEST(BudgetPlan, AYearlyFigureIsSpreadOverTwelveWholeMonths) {
  // The first eleven months get the yearly figure over twelve, cut to a whole number, and the last
  // takes the rest: for 1000 that is 83 each, 913 together, then 87. For 1000.5 the last month is
  // 88, still whole. A zero share is left blank, so 11 lands entirely in the last month. Empty,
  // unreadable and negative input leaves all twelve blank.
  const struct {
    const char *typed;
    const char *first11;
    const char *last;
  } cases[] = {{"1200", "100", "100"}, {"1000", "83", "87"}, {"11", "", "11"}, {"1000.5", "83", "88"},
               {"", "", ""},           {".", "", ""},        {"-50", "", ""},   {" 24 ", "2", "2"}};
  for (const auto &c : cases) {
    const QStringList months = planSpread(QString::fromUtf8(c.typed));
    ASSERT_EQ(months.size(), 12);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(months[i], QString::fromUtf8(c.first11)) << c.typed;
    EXPECT_EQ(months[11], QString::fromUtf8(c.last)) << c.typed;
  }
  QStringList set = planSpread(u"1000"_s);
  set[2] = u"100"_s;
  // The total comes from the months as they stand, not from the figure once typed: ten times 83,
  // the changed 100 and the last 87 make 1017.
  EXPECT_EQ(planFmt(planSum(set)), u"1017");
}

TEST(BudgetPlan, MonthTextsFromLoadedAmounts) {
  // Zero, unreadable and missing months all become empty fields, and whole amounts lose their
  // decimals. The sixth text is empty because the list has five entries and is filled up to
  // twelve.
  EXPECT_EQ(planMonthTexts(Json::array({1500.0, 1500.25, 0, "x", "700"})).mid(0, 6),
            (QStringList{u"1500"_s, u"1500.25"_s, QString(), QString(), u"700"_s, QString()}));
  Json thirteen = twelve(5);
  thirteen.push_back(99);
  // The thirteenth amount, 99, is dropped, so a list that is too long cannot add a field.
  EXPECT_EQ(planMonthTexts(thirteen), QStringList(12, u"5"_s));
  EXPECT_EQ(planMonthTexts(Json()), QStringList(12, QString()));
  const Json values = planValues(QStringList{u"1500"_s, u"2.5"_s, u"abc"_s});
  // The way back also yields twelve values, with 0 for unreadable and missing texts. Comparing the
  // dump shows that 1500 is sent as an integer and not as 1500.0.
  EXPECT_EQ(values.dump(), "[1500,2.5,0,0,0,0,0,0,0,0,0,0]");
}

TEST(BudgetPlan, UnsavedChangesAreFoundAgainstTheReply) {
  // The account id is a number and one month is text, so loading must bring both to the form the
  // editor's rows use. Otherwise an untouched plan would look changed.
  Json line{{"account_id", 7}, {"months", Json::array({1500.0, "200"})}, {"note", "kept"}};
  const Json reply{{"fy_start", "2025-04-01"}, {"budget", {{"id", "b1"}, {"notes", "Plan"}}}, {"lines", Json::array({line})}};
  QList<PlanRowData> rows = planRowsFromLines(reply);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].accountId, u"7");
  EXPECT_FALSE(planDirty(u"Plan"_s, rows, reply));
  EXPECT_TRUE(planDirty(u"Plan "_s, rows, reply)); // untrimmed
  rows[0].months[1] = u"201"_s;
  EXPECT_TRUE(planDirty(u"Plan"_s, rows, reply));
  rows[0].months[1] = u"200.0"_s; // compared by value
  EXPECT_FALSE(planDirty(u"Plan"_s, rows, reply));
  rows[0].note = u"changed"_s; // the note is never compared
  EXPECT_FALSE(planDirty(u"Plan"_s, rows, reply));
  rows[0].accountId = u"8"_s;
  EXPECT_TRUE(planDirty(u"Plan"_s, rows, reply));
  rows[0].accountId = u"7"_s;
  // An added row counts as a change even while all its months are empty.
  rows << PlanRowData{u"9"_s, QStringList(12, QString()), QString()};
  EXPECT_TRUE(planDirty(u"Plan"_s, rows, reply));
  // a new year: nothing typed is clean
  const Json none{{"fy_start", "2026-04-01"}, {"budget", nullptr}};
  EXPECT_FALSE(planDirty(QString(), {}, none));
  EXPECT_TRUE(planDirty(u"x"_s, {}, none));

  // Back to one row for the save. Its second month still holds the text 200.0 from above and its
  // note has spaces around it, so the body shows how both are tidied.
  rows.removeLast();
  rows[0].note = u"  kept  "_s;
  const Json body = planSaveBody(reply, u"  "_s, rows);
  // Blank plan notes are sent as null, the row's note is trimmed, and the months are filled up to
  // twelve. Comparing the dump also fixes the order of the keys.
  EXPECT_EQ(body.dump(), R"({"fy_start":"2025-04-01","notes":null,"lines":[{"account_id":"7","months":[1500,200,0,0,0,0,0,0,0,0,0,0],"note":"kept"}]})");
}

TEST(BudgetPlan, SuggestionsAndTheIncreaseSent) {
  const Json reply = Json::array({Json{{"account_id", "a"}, {"months", twelve(10)}}, Json{{"account_id", "b"}}, Json{{"account_id", "c"}},
                                  Json{{"account_id", "d"}}, Json{{"account_id", "x"}}, 5});
  int count = 0;
  const auto rows = planRowsFromSuggestions(reply, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, count);
  // The count covers the five suggestion objects, including x, which is not among the accounts
  // passed in and so gets no row. The bare number 5 is not counted.
  EXPECT_EQ(count, 5);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].months[11], u"10");
  // An account suggested without months still gets a row, with twelve empty fields.
  EXPECT_EQ(rows[1].months, QStringList(12, QString()));
  planRowsFromSuggestions(Json::object(), {}, count);
  // A reply that is not a list resets the count, so the 5 from the call before does not remain.
  EXPECT_EQ(count, 0);
  // A negative increase is valid here, unlike a negative yearly figure. Empty text and a lone
  // minus sign, as found while typing, are sent as 0.
  EXPECT_EQ(planUplift(u"-5"_s).dump(), "-5");
  EXPECT_EQ(planUplift(u""_s).dump(), "0");
  EXPECT_EQ(planUplift(u"-"_s).dump(), "0");
  EXPECT_EQ(planUplift(u" 7.5 "_s).dump(), "7.5");
  EXPECT_EQ(planMonthGrid(521).perLine, 6);
  // The layout goes from six fields a line to three between widths 521 and 520. At width 316,
  // three fields of 100 leave 16 for the gaps.
  EXPECT_EQ(planMonthGrid(520).perLine, 3);
  EXPECT_EQ(planMonthGrid(316).fieldWidth, 100);
  const Json few{{"months", Json::array({"April 2025", "My"})}};
  EXPECT_EQ(planMonthLabel(few, 0), u"Apr");
  // Labels are cut to three characters and shorter ones stay whole. Where the reply has no label
  // the month's position is shown, so index 5 gives 6.
  EXPECT_EQ(planMonthLabel(few, 1), u"My");
  EXPECT_EQ(planMonthLabel(few, 5), u"6");
}

TEST(Capex, CapMonthNamesTonesAndActions) {
  // The first letter alone is raised and the rest is kept as it is, so mIXED becomes MIXED. A
  // leading space or digit leaves the text unchanged.
  const std::pair<const char *, const char *> caps[] = {{"", ""},         {"p", "P"},         {"proposed", "Proposed"}, {"in progress", "In progress"},
                                                        {"HIGH", "HIGH"}, {"mIXED", "MIXED"}, {" x", " x"},             {"7up", "7up"}};
  for (const auto &[in, out] : caps) EXPECT_EQ(capexCap(QString::fromUtf8(in)), QString::fromUtf8(out));
  // This character takes two UTF-16 units in a QString, so handling the first unit alone must not
  // damage it.
  EXPECT_EQ(capexCap(u"\U0001D49Cx"_s), u"\U0001D49Cx"_s);
  EXPECT_EQ(capexMonthName(Json("2025-07")), u"Jul 2025");
  // The month needs two digits and must exist; 2025-7 and 2025-13 both give a dash.
  EXPECT_EQ(capexMonthName(Json("2025-7")), u"—");
  EXPECT_EQ(capexMonthName(Json()), u"—");
  EXPECT_EQ(capexMonthName(Json("2025-13")), u"—");
  EXPECT_EQ(capexStatusTone(u"approved"_s).text, 0xFF0891B2u);
  EXPECT_EQ(capexStatusTone(u"deferred"_s).fill, 0xFFF1F5F9u);
  // An unknown status gets a fallback tone instead of failing.
  EXPECT_EQ(capexStatusTone(u"odd"_s).text, 0xFF6B7690u);
  // A proposal can be edited until it is decided. An approved one may go straight to Completed
  // without being ordered, and a finished or unknown status offers nothing.
  EXPECT_EQ(capexActions(u"proposed"_s), (QStringList{u"Edit"_s, u"Decide"_s}));
  EXPECT_EQ(capexActions(u"approved"_s), (QStringList{u"Ordered"_s, u"Completed"_s}));
  EXPECT_EQ(capexActions(u"ordered"_s), QStringList{u"Completed"_s});
  for (const char *final : {"completed", "rejected", "deferred", "x"}) EXPECT_TRUE(capexActions(QString::fromLatin1(final)).isEmpty());
  EXPECT_EQ(capexCategoryLabel(u"it"_s), u"Computers & IT");
  // An unknown category falls back to its own key, while the label lookup below returns empty
  // text, which lets its caller tell that nothing was found.
  EXPECT_EQ(capexCategoryLabel(u"drones"_s), u"drones");
  EXPECT_EQ(capexLabelOrEmpty(capexFundings(), u"drones"_s), QString());
  const QStringList months = capexMonths(u"2025-04-01"_s);
  ASSERT_EQ(months.size(), 12);
  EXPECT_EQ(months.front(), u"2025-04");
  EXPECT_EQ(months[8], u"2025-12");
  // The year changes between index 8 and index 9, because a financial year that starts in April
  // ends in the next calendar year.
  EXPECT_EQ(months[9], u"2026-01");
  EXPECT_EQ(months.back(), u"2026-03");
  EXPECT_EQ(capexMonthName(Json(ss(months.back()))), u"Mar 2026");
}

TEST(Capex, CategoryBarsShareTheFirstRowsAmount) {
  EXPECT_DOUBLE_EQ(capexBarShare(Json(500000), Json(500000)), 1);
  EXPECT_DOUBLE_EQ(capexBarShare(Json(250000), Json(500000)), 0.5);
  EXPECT_DOUBLE_EQ(capexBarShare(Json(0), Json(500000)), 0);
  EXPECT_DOUBLE_EQ(capexBarShare(Json("250000"), Json(500000)), 0.5);
  // A first row of 0 must not lead to a division by zero: an amount of 1 fills the bar and a
  // negative one leaves it empty.
  EXPECT_DOUBLE_EQ(capexBarShare(Json(1), Json(0)), 1);
  EXPECT_DOUBLE_EQ(capexBarShare(Json(-5), Json(0)), 0);
}

TEST(Capex, FormChecksAndBodies) {
  // A title needs three characters after trimming, so "  ab  " fails. The cost must be a single
  // number above 0; 0.5 is enough, and spaces around it are ignored.
  const struct {
    const char *title, *cost;
    bool ok;
  } checks[] = {{"ab", "500", false}, {"  ab  ", "500", false}, {"abc", "", false}, {"abc", "0", false},
                {"abc", "1.2.3", false}, {"abc", "0.5", true}, {"Smart boards", " 450000 ", true}};
  for (const auto &c : checks) EXPECT_EQ(capexFormOk(QString::fromUtf8(c.title), QString::fromUtf8(c.cost)), c.ok) << c.title << c.cost;

  // Department and justification hold nothing but white space and are sent as null, not as empty
  // text. The month 2025-07 gains a day and goes out as 2025-07-01.
  CapexFormFields f{u"2025-04-01"_s, u" Smart boards "_s, u"it"_s, u"   "_s, u"high"_s, u"450000"_s, u"2025-07"_s, u"own_funds"_s, u" \n "_s};
  EXPECT_EQ(capexFormBody(f).dump(),
            R"({"fy_start":"2025-04-01","title":"Smart boards","category":"it","department":null,"priority":"high","est_cost":450000,)"
            R"("planned_month":"2025-07-01","funding":"own_funds","justification":null})");
  f.month.clear();
  f.cost = u"0.5"_s;
  const Json body = capexFormBody(f);
  EXPECT_TRUE(body["planned_month"].is_null());
  EXPECT_EQ(body["est_cost"].dump(), "0.5");

  EXPECT_TRUE(capexProgressOk(false, QString()));
  // A final cost of 0 is accepted on completion, unlike an estimate of 0 in a proposal. When the
  // step is not a completion the cost is not checked at all.
  EXPECT_TRUE(capexProgressOk(true, u"0"_s));
  EXPECT_FALSE(capexProgressOk(true, u""_s));
  EXPECT_FALSE(capexProgressOk(true, u"1..2"_s));
  // The cost of 5 and the date are passed in but go out as null, because the step is not a
  // completion. Without this an order could be saved with a completion date.
  EXPECT_EQ(capexProgressBody(u"ordered"_s, u" "_s, false, u"5"_s, u"2025-07-01"_s).dump(),
            R"({"status":"ordered","vendor":null,"actual_cost":null,"completed_on":null})");
  EXPECT_EQ(capexProgressBody(u"completed"_s, u" EduTech "_s, true, u"462000"_s, u"2025-07-01"_s).dump(),
            R"({"status":"completed","vendor":"EduTech","actual_cost":462000,"completed_on":"2025-07-01"})");

  // A note needs two characters after trimming, so " x " with its one letter is too short.
  EXPECT_FALSE(capexNoteEnough(u" x "_s));
  EXPECT_TRUE(capexNoteEnough(u"ok"_s));
  EXPECT_EQ(capexDecideBody(u"approve"_s, u" fine "_s).dump(), R"({"decision":"approve","note":"fine"})");
  // An approval may go without a note, which is then sent as null.
  EXPECT_EQ(capexDecideBody(u"approve"_s, QString()).dump(), R"({"decision":"approve","note":null})");

  // The flag tells a new proposal from an edit, and that changes the message for the same reply.
  EXPECT_EQ(capexFormDone(Json{{"title", "Smart boards"}}, true), u"Smart boards proposed; it waits for the principal's decision");
  EXPECT_EQ(capexFormDone(Json{{"title", "Smart boards"}}, false), u"Smart boards updated");
  // Deferred has wording of its own, while approved simply follows the title.
  EXPECT_EQ(capexDecideDone(Json{{"title", "Smart boards"}, {"status", "deferred"}}), u"Smart boards deferred to next year's plan");
  EXPECT_EQ(capexDecideDone(Json{{"title", "Smart boards"}, {"status", "approved"}}), u"Smart boards approved");
  EXPECT_EQ(capexProgressDone(Json{{"title", "Smart boards"}, {"status", "completed"}}), u"Smart boards completed");
}

TEST(Capex, TheSpreadsheetRowsAreTheShownProposals) {
  // The first proposal lacks several fields, and the second uses a category and a funding that
  // have no label. Together they cover empty cells and the fallback to the raw key.
  const std::vector<Json> shown{
      Json{{"title", "Bus"}, {"category", "vehicle"}, {"priority", "medium"}, {"funding", "loan"}, {"est_cost", 2400000}, {"status", "approved"}},
      Json{{"title", "Drone"}, {"category", "drones"}, {"planned_month", "2025-07"}, {"funding", "crowd"}, {"est_cost", 99.5}, {"actual_cost", 100},
           {"completed_on", "2025-08-01"}, {"decision_note", "ok"}, {"vendor", "Sky"}, {"department", "Media"}}};
  const auto rows = capexExportRows(shown);
  ASSERT_EQ(capexExportHeader().size(), 12);
  ASSERT_EQ(rows.size(), 2);
  // Category and funding are written as labels, but priority and status keep their stored text.
  // Costs are plain digits without grouping, and a missing actual cost is an empty cell, not 0.
  EXPECT_EQ(rows[0], (QStringList{u"Bus"_s, u"Vehicles"_s, QString(), u"medium"_s, QString(), u"Loan"_s, u"2400000"_s, u"approved"_s,
                                  QString(), QString(), QString(), QString()}));
  // The planned month stays as 2025-07 here rather than the month name shown elsewhere. An unknown
  // funding is written as its key, so the value is not lost from the sheet.
  EXPECT_EQ(rows[1], (QStringList{u"Drone"_s, u"drones"_s, u"Media"_s, QString(), u"2025-07"_s, u"crowd"_s, u"99.5"_s, QString(), u"Sky"_s,
                                  u"100"_s, u"2025-08-01"_s, u"ok"_s}));
}

} // namespace
} // namespace kavrel::finance_ledger
