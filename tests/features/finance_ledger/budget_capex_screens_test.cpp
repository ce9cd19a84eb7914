// The budget and capital expenditure screens on a scripted service: the report with and
// without a budget, the plan editor spreading a yearly figure, finding unsaved changes,
// saving, filling in from last year and staying locked once approved; the proposals' filter,
// their buttons by status, and forms that stay open with the error when the service refuses.
#include "features/common/bottom_sheet.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/finance_ledger/budget_plan.h"
#include "features/finance_ledger/budget_rules.h"
#include "features/finance_ledger/budget_screen.h"
#include "features/finance_ledger/capex_forms.h"
#include "features/finance_ledger/capex_screen.h"
#include "features/finance_ledger/plan_widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::finance_ledger {
namespace {

using test::FakeTransport;
using test::run;
using test::ScopedWindow;
using test::settle;

// The count lets a reply carry a shorter run than the year: the budget replies use twelve planned
// months beside nine actual ones, in step with their "elapsed" of 9.
Json months(double v, int count = 12) {
  Json m = Json::array();
  for (int i = 0; i < count; ++i) m.push_back(v);
  return m;
}

// The year runs from April, so index 0 is Apr 2026 and index 8 is Dec 2026. The tests lean on
// this: with nine months elapsed, Dec 2026 is the last month to date and index 9, Jan 2027, is the
// first still to come.
Json labelsBudgetCapex() {
  Json m = Json::array();
  for (const char *l : {"Apr 2026", "May 2026", "Jun 2026", "Jul 2026", "Aug 2026", "Sep 2026", "Oct 2026", "Nov 2026", "Dec 2026",
                        "Jan 2027", "Feb 2027", "Mar 2027"})
    m.push_back(l);
  return m;
}

// The budget goes in as given, and null stands for a year without one; the lines, the unbudgeted
// head and the accounts are there either way. The signs follow what is good for the school: income
// of 950000 against 1200000 has a variance of -250000, and expense of 650000 against 600000 has
// one of -50000. Account e2 is listed without a line, which leaves it as the one head that can
// still be added to the plan.
Json budgetReply(const Json &budget) {
  return Json{{"fy_start", "2026-04-01"},
              {"fy_label", "2026-27"},
              {"budget", budget},
              {"months", labelsBudgetCapex()},
              {"elapsed", 9},
              {"income", {{"budget", 1200000}, {"actual", 950000}, {"ytd_budget", 900000}, {"ytd_actual", 950000}}},
              {"expense", {{"budget", 600000}, {"actual", 500000}, {"ytd_budget", 450000}, {"ytd_actual", 500000}}},
              {"surplus", {{"budget", 600000}, {"actual", 450000}, {"ytd_budget", 450000}, {"ytd_actual", 450000}}},
              {"capex", {{"approved", 500000}, {"spent", 100000}, {"proposed", 50000}}},
              {"lines", Json::array({Json{{"account_id", "a1"}, {"code", "4001"}, {"name", "Tuition fees"}, {"acc_type", "income"},
                                          {"annual", 1200000}, {"actual", 950000}, {"used_pct", 79.2}, {"ytd_budget", 900000},
                                          {"ytd_actual", 950000}, {"ytd_variance", 50000}, {"variance", -250000},
                                          {"months", months(100000)}, {"actual_months", months(105555, 9)}},
                                     Json{{"account_id", "e1"}, {"code", "5001"}, {"name", "Salaries"}, {"acc_type", "expense"},
                                          {"annual", 600000}, {"actual", 650000}, {"used_pct", 108.3}, {"ytd_budget", 450000},
                                          {"ytd_actual", 650000}, {"ytd_variance", -200000}, {"variance", -50000},
                                          {"months", months(50000)}, {"actual_months", months(72222, 9)}}})},
              {"unbudgeted", Json::array({Json{{"name", "Bank charges"}, {"code", "5109"}, {"acc_type", "expense"}, {"actual", 1250}}})},
              {"accounts", Json::array({Json{{"account_id", "a1"}, {"code", "4001"}, {"name", "Tuition fees"}, {"acc_type", "income"}},
                                        Json{{"account_id", "e1"}, {"code", "5001"}, {"name", "Salaries"}, {"acc_type", "expense"}},
                                        Json{{"account_id", "e2"}, {"code", "5002"}, {"name", "Electricity"}, {"acc_type", "expense"}}})}};
}

struct LedgerPlanScreens : ::testing::Test {
  ScopedWindow sw;
  // The transport's own handler, kept so that requests without an entry in replies still get their
  // usual answer.
  std::function<test::Scripted(const HttpRequest &)> base;
  // path (without the query) and method -> reply
  QHash<QString, std::pair<int, Json>> replies;

  // The order matters: signing in comes before the handler is replaced, and the old handler is
  // stored in base before the new one, which calls it, takes its place. The last snack outlives a
  // test, so it is cleared first; otherwise a message from an earlier test could satisfy a later
  // check.
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.resize(1100, 800);
    sw.window.show();
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      // The query is cut off, so a request for "/api/erp/budget?fy=2026-04-01" finds the entry
      // "GET /api/erp/budget" whatever year it asks for. The rest of the path must match whole,
      // which keeps "/api/erp/budget/suggest" a separate entry. Tests that care about the query
      // read it from the recorded requests.
      const QString key = QString::fromLatin1(r.method) + u" "_s + FakeTransport::pathOf(r).section(u'?', 0, 0);
      // The table is read at each request, so a test can insert a new reply under the same key
      // halfway through and the next request gets it.
      if (const auto it = replies.find(key); it != replies.end())
        return {it->first, QByteArray::fromStdString(it->second.dump())};
      return base(r);
    };
  }
  // Sheets left open by a test are rejected first, then pending work is given its turn. Deferred
  // deletions are sent by hand because Qt does not carry them out in plain event processing
  // outside a running event loop; the widgets must be gone before the window and the fake service
  // in this fixture are destroyed.
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *sheet = qobject_cast<BottomSheet *>(w)) sheet->reject();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Compares the path without its query and returns copies in the order sent, so the size of the
  // result tells how many times a screen really asked. The checks for reloads and for the absence
  // of a reload rest on that.
  std::vector<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    std::vector<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r).section(u'?', 0, 0) == path) out.push_back(r);
    return out;
  }
  // The window is the parent and owns the screen, so a test need not delete it. The loop gives the
  // first request and the drawing that follows it repeated turns before the test looks at
  // anything.
  template <typename S> S *open() {
    auto *s = new S(&sw.window);
    s->resize(1000, 760);
    s->show();
    for (int i = 0; i < 40; ++i) settle(1);
    return s;
  }
  // Gathers labels, then buttons, then chips, so the order is not the order on screen; the tests
  // ask only whether a text is there or how often. Visibility is taken relative to the given
  // widget, which leaves out parts the screen has hidden itself.
  static QStringList texts(QWidget *w) {
    QStringList out;
    // word joiners are invisible: what a user reads has none
    for (QLabel *l : w->findChildren<QLabel *>())
      if (l->isVisibleTo(w)) out << QString(l->text()).remove(QChar(0x2060));
    for (QPushButton *b : w->findChildren<QPushButton *>())
      if (b->isVisibleTo(w)) out << b->text();
    for (KvChip *c : w->findChildren<KvChip *>())
      if (c->isVisibleTo(w)) out << c->label();
    return out;
  }
  // Looks through all children of that name, since rows repeat the same names and the first match
  // may be hidden. Null therefore means absent or hidden, and a check that expects null accepts
  // both.
  template <typename W> static W *visible(QWidget *in, const QString &name) {
    for (W *w : in->findChildren<W *>(name))
      if (w->isVisibleTo(in)) return w;
    return nullptr;
  }
  // A sheet may appear some turns after the call that opens it, so this looks, waits a turn and
  // looks again, up to twenty times. Null means that none became visible, and callers have to
  // check for it.
  QWidget *sheet() {
    for (int i = 0; i < 20; ++i) {
      for (BottomSheet *b : sw.window.findChildren<BottomSheet *>())
        if (b->isVisible()) return b;
      settle(1);
    }
    return nullptr;
  }
};

TEST_F(LedgerPlanScreens, TheReportComparesEachHeadAndOffersTheSpreadsheet) {
  replies.insert(u"GET /api/erp/budget"_s, {200, budgetReply(Json{{"id", "b1"}, {"status", "approved"}, {"approved_at", "2026-04-10T11:30:00Z"}})});
  auto *s = open<LedgerBudgetScreen>();
  ASSERT_EQ(sent("GET", u"/api/erp/budget"_s).size(), 1u);
  // The year asked for comes from fyStartIso(), while the year and months drawn come from the
  // reply. The two need not agree here, which is why the request is compared with the function and
  // the texts with fixed words.
  EXPECT_TRUE(FakeTransport::pathOf(sent("GET", u"/api/erp/budget"_s)[0]).endsWith(u"?fy="_s + fyStartIso()));
  const QStringList shown = texts(s);
  EXPECT_TRUE(shown.contains(u"Approved 10 Apr 2026"_s));
  // The ninth label is the last elapsed month: "elapsed" is 9, so the text names index 8, Dec
  // 2026.
  EXPECT_TRUE(shown.contains(u"2026-27, year to date through Dec 2026"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"INCOME"_s));
  EXPECT_TRUE(shown.contains(u"EXPENDITURE"_s));
  EXPECT_TRUE(shown.contains(u"Not in the budget"_s));
  EXPECT_TRUE(shown.contains(u"5109 · expense"_s)); // an unbudgeted head's type as the books write it
  EXPECT_TRUE(shown.contains(u"Income to date"_s));
  // Taken from the income totals to date: 950000 received less 900000 planned gives +50000.
  // Amounts are grouped the Indian way, with two digits above the thousands, so 900000 reads
  // 9,00,000.
  EXPECT_TRUE(shown.contains(u"of ₹9,00,000.00 planned · +₹50,000.00"_s));
  EXPECT_TRUE(s->excelButton()->isVisibleTo(s));
  // the salaries line is over its plan: a red bar and a bold red used text
  auto lines = s->findChildren<QWidget *>(u"budgetLine"_s);
  // Lines come in the order of the reply: index 0 is the tuition fees and index 1 the salaries.
  ASSERT_EQ(lines.size(), 2);
  auto *salaryBar = lines[1]->findChild<ShareBar *>();
  EXPECT_EQ(salaryBar->colour(), budget_tone::red);
  EXPECT_EQ(lines[1]->findChild<QLabel *>(u"budgetLineUsed"_s)->text(), u"108.3% used");
  // a tap opens the month strip; months still to come are faded
  auto *strip = lines[0]->findChild<QWidget *>(u"budgetMonthStrip"_s);
  EXPECT_FALSE(strip->isVisibleTo(s));
  QTest::mouseClick(lines[0], Qt::LeftButton);
  EXPECT_TRUE(strip->isVisibleTo(s));
  const auto tiles = strip->findChildren<QWidget *>(u"budgetMonth"_s);
  ASSERT_EQ(tiles.size(), 12);
  // Nine elapsed months cover indexes 0 to 8, so Dec 2026 is drawn in full and Jan 2027 at index 9
  // is the first faded tile. Checking both sides of the border catches a count that is off by one.
  EXPECT_FALSE(tiles[8]->property("faded").toBool());
  EXPECT_TRUE(tiles[9]->property("faded").toBool());
  // the plan mode hides the spreadsheet and shows a locked editor
  s->setPlanMode(true);
  settle(2);
  EXPECT_FALSE(s->excelButton()->isVisibleTo(s));
  ASSERT_TRUE(s->planEditor());
  // The lock follows from the approved status in the reply. What would change the plan is then
  // hidden, the yearly fields are disabled, and reopening is the step on offer.
  EXPECT_TRUE(s->planEditor()->locked());
  EXPECT_FALSE(visible<QPushButton>(s, u"planSave"_s));
  EXPECT_FALSE(visible<QPushButton>(s, u"planFill"_s));
  EXPECT_FALSE(visible<QWidget>(s, u"planAddHead"_s));
  EXPECT_TRUE(visible<QPushButton>(s, u"planReopen"_s));
  EXPECT_TRUE(visible<QLabel>(s, u"planLocked"_s));
  for (QLineEdit *f : s->planEditor()->findChildren<QLineEdit *>(u"planYear"_s)) EXPECT_FALSE(f->isEnabled());
}

TEST_F(LedgerPlanScreens, WithoutABudgetTheReportInvitesAPlan) {
  replies.insert(u"GET /api/erp/budget"_s, {200, budgetReply(nullptr)});
  auto *s = open<LedgerBudgetScreen>();
  const QStringList shown = texts(s);
  EXPECT_TRUE(shown.contains(u"No budget for 2026-27 yet."_s));
  EXPECT_TRUE(shown.contains(u"Not in the budget"_s));
  // The reply still carries two lines, yet no income section is drawn: the report goes by the
  // missing budget and not by whether there are lines.
  EXPECT_FALSE(shown.contains(u"INCOME"_s));
  EXPECT_FALSE(s->excelButton()->isVisibleTo(s));
  EXPECT_FALSE(visible<QWidget>(s, u"budgetStatus"_s));
  visible<QPushButton>(s, u"budgetDrawUp"_s)->click();
  settle(2);
  EXPECT_TRUE(s->planMode());
  // the editor draws the loaded lines even without a budget; nothing typed is clean
  BudgetPlan *plan = s->planEditor();
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->dirty());
  // An unchanged plan is not enough for approval. In the test with a saved draft the button is
  // enabled for a clean editor; here the editor is just as clean, but there is no budget yet.
  EXPECT_FALSE(visible<QPushButton>(s, u"planApprove"_s)->isEnabled());
}

TEST_F(LedgerPlanScreens, TheEditorSpreadsSavesAndReloads) {
  replies.insert(u"GET /api/erp/budget"_s, {200, budgetReply(Json{{"id", "b1"}, {"status", "draft"}, {"notes", "Plan"}})});
  replies.insert(u"PUT /api/erp/budget"_s, {200, Json{{"id", "b1"}, {"status", "draft"}, {"lines", 2}}});
  auto *s = open<LedgerBudgetScreen>();
  s->setPlanMode(true);
  settle(2);
  BudgetPlan *plan = s->planEditor();
  ASSERT_TRUE(plan);
  auto *save = visible<QPushButton>(s, u"planSave"_s);
  auto *approve = visible<QPushButton>(s, u"planApprove"_s);
  // In a clean draft the two buttons are opposites: nothing to save, but ready to approve. The
  // first change below turns both round and brings up the hint to save first, so that a plan is
  // not approved while the screen shows figures the service does not have.
  EXPECT_FALSE(save->isEnabled());
  EXPECT_TRUE(approve->isEnabled());
  EXPECT_FALSE(visible<QLabel>(s, u"planSaveFirst"_s));
  ASSERT_EQ(plan->rowCards().size(), 2);
  PlanRowCard *row = plan->rowCards()[1];
  EXPECT_EQ(row->yearField()->text(), u"600000");
  row->findChild<QPushButton *>(u"planMonthsToggle"_s)->click();
  ASSERT_EQ(row->monthFields().size(), 12);
  row->yearField()->clear();
  // The keys arrive one by one and each changes the figure, so the result must depend on the last
  // value alone. For 1000 the monthly share is 83.33, cut to 83; eleven months take 913 and the
  // last one takes the remaining 87, which keeps the sum exact.
  QTest::keyClicks(row->yearField(), u"1000"_s);
  EXPECT_EQ(row->monthFields()[0]->text(), u"83");
  EXPECT_EQ(row->monthFields()[11]->text(), u"87");
  EXPECT_EQ(plan->total(u"expense"_s), 1000);
  EXPECT_TRUE(plan->dirty());
  EXPECT_TRUE(save->isEnabled());
  EXPECT_FALSE(approve->isEnabled());
  EXPECT_TRUE(visible<QLabel>(s, u"planSaveFirst"_s));
  // a month typed sets the yearly figure to the months' sum
  row->monthFields()[2]->selectAll();
  // The old 83 is selected beforehand, so typing replaces it. The year then becomes 1000 - 83 +
  // 100 = 1017, and the other months are not spread again.
  QTest::keyClicks(row->monthFields()[2], u"100"_s);
  EXPECT_EQ(row->yearField()->text(), u"1017");
  // a new editor after the save: the reload reads again
  const QPointer<BudgetPlan> before(plan);
  // The reload that follows a save replaces the editor, so the plan pointer must not be used after
  // this. The guarded pointer taken before turns null when the old editor is deleted, and later
  // checks ask the screen for its current one.
  run(plan->save());
  for (int i = 0; i < 20; ++i) settle(1);
  const auto puts = sent("PUT", u"/api/erp/budget"_s);
  ASSERT_EQ(puts.size(), 1u);
  const Json body = FakeTransport::bodyOf(puts[0]);
  EXPECT_EQ(body["fy_start"], "2026-04-01");
  EXPECT_EQ(body["notes"], "Plan");
  EXPECT_EQ(body["lines"][1]["account_id"], "e1");
  // The months go out as edited, with the 100 in third place and the remainder still in the last.
  // They add up to 1017, the yearly figure on the card.
  EXPECT_EQ(body["lines"][1]["months"].dump(), "[83,83,100,83,83,83,83,83,83,83,83,87]");
  EXPECT_EQ(lastSnack(), u"Budget saved as a draft (2 heads)");
  // One read came from opening the screen and one from the reload after the save.
  EXPECT_EQ(sent("GET", u"/api/erp/budget"_s).size(), 2u);
  EXPECT_TRUE(s->planMode());
  EXPECT_FALSE(before);
  ASSERT_TRUE(s->planEditor());
  EXPECT_FALSE(s->planEditor()->dirty());
}

TEST_F(LedgerPlanScreens, AFailedSaveKeepsEverythingTyped) {
  replies.insert(u"GET /api/erp/budget"_s, {200, budgetReply(Json{{"id", "b1"}, {"status", "draft"}})});
  replies.insert(u"PUT /api/erp/budget"_s, {409, Json{{"detail", "This budget is approved. Reopen it to change it."}}});
  auto *s = open<LedgerBudgetScreen>();
  s->setPlanMode(true);
  settle(2);
  BudgetPlan *plan = s->planEditor();
  ASSERT_TRUE(plan);
  // each head's type in its own lower-case word, on its card and in the list of heads to add
  const QStringList cardTexts = texts(s);
  EXPECT_TRUE(cardTexts.contains(u"4001 · income"_s));
  EXPECT_TRUE(cardTexts.contains(u"5001 · expense"_s));
  auto *addHead = s->findChild<KvPicker *>(u"planAddHead"_s);
  ASSERT_TRUE(addHead);
  // The picker offers the head that has no row yet: a1 and e1 are in the plan already, so the last
  // entry is e2.
  EXPECT_EQ(addHead->combo()->itemText(addHead->combo()->count() - 1), u"5002 Electricity (expense)"_s);
  plan->chooseHead(u"e2"_s);
  plan->addChosenHead();
  ASSERT_EQ(plan->rowCards().size(), 3);
  QTest::keyClicks(plan->rowCards()[2]->yearField(), u"1200"_s);
  run(plan->save());
  settle(2);
  EXPECT_EQ(lastSnack(), u"This budget is approved. Reopen it to change it.");
  // The same pointer and a single read show that a refusal neither rebuilds the editor nor reloads
  // the budget; either would lose the row just added and its 1200. The editor is also no longer
  // busy, so the user can try again.
  EXPECT_EQ(s->planEditor(), plan);
  EXPECT_FALSE(plan->busy());
  ASSERT_EQ(plan->rowCards().size(), 3);
  EXPECT_EQ(plan->rowCards()[2]->yearField()->text(), u"1200");
  EXPECT_EQ(sent("GET", u"/api/erp/budget"_s).size(), 1u);
}

TEST_F(LedgerPlanScreens, FillingInReplacesTheRowsOfKnownHeads) {
  replies.insert(u"GET /api/erp/budget"_s, {200, budgetReply(nullptr)});
  // The second suggestion names an account that is not in the reply's list of accounts, so no row
  // can be drawn for it.
  replies.insert(u"GET /api/erp/budget/suggest"_s,
                 {200, Json::array({Json{{"account_id", "e2"}, {"months", months(2000)}}, Json{{"account_id", "gone"}, {"months", months(1)}}})});
  auto *s = open<LedgerBudgetScreen>();
  s->setPlanMode(true);
  settle(2);
  BudgetPlan *plan = s->planEditor();
  auto *uplift = visible<QLineEdit>(s, u"planUplift"_s);
  uplift->setText(u"-5"_s);
  run(plan->suggest());
  const auto asked = sent("GET", u"/api/erp/budget/suggest"_s);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(FakeTransport::pathOf(asked[0]).endsWith(u"?fy=2026-04-01&basis=actuals&uplift_pct=-5"_s)) << FakeTransport::pathOf(asked[0]).toStdString();
  EXPECT_EQ(lastSnack(), u"2 heads filled in from last year; check them and save");
  // The two rows drawn from the loaded lines are gone and e2 alone remains: its suggestion
  // replaced them and the unknown account was passed over. Twelve months of 2000 give the yearly
  // 24000.
  ASSERT_EQ(plan->rowCards().size(), 1);
  EXPECT_EQ(plan->rowCards()[0]->yearField()->text(), u"24000");
  EXPECT_TRUE(plan->dirty());
  // An empty object in place of a list counts as no suggestions. The rows already on screen stay,
  // and the message names the year before the one being planned, 2025-26 for 2026-27.
  replies.insert(u"GET /api/erp/budget/suggest"_s, {200, Json::object()});
  uplift->setText(u"3"_s); // another query, so the client's cache has no answer
  run(plan->suggest());
  EXPECT_EQ(lastSnack(), u"Nothing to start from in 2025-26");
  EXPECT_EQ(plan->rowCards().size(), 1);
}

TEST_F(LedgerPlanScreens, ProposalsAreFilteredAndOfferTheirNextSteps) {
  const Json items = Json::array(
      {Json{{"id", "p1"}, {"title", "Smart boards"}, {"status", "proposed"}, {"category", "it"}, {"priority", "high"}, {"est_cost", 450000},
            {"planned_month", "2026-07"}, {"funding", "own_funds"}},
       Json{{"id", "p2"}, {"title", "School bus"}, {"status", "approved"}, {"category", "vehicle"}, {"priority", "medium"}, {"est_cost", 2400000}},
       Json{{"id", "p3"}, {"title", "Library tables"}, {"status", "completed"}, {"category", "library"}, {"est_cost", 120000},
            {"actual_cost", 108500}, {"over_by", -11500}}});
  replies.insert(u"GET /api/erp/capex"_s,
                 {200, Json{{"items", items}, {"summary", {{"proposed", 450000}}}, {"fy_label", "2026-27"},
                            {"by_category", Json::array({Json{{"category", "vehicle"}, {"amount", 2400000}}, Json{{"category", "library"}, {"amount", 1200000}}})}}});
  auto *s = open<CapexScreen>();
  EXPECT_TRUE(FakeTransport::pathOf(sent("GET", u"/api/erp/capex"_s)[0]).endsWith(u"?fy="_s + fyStartIso()));
  QStringList shown = texts(s);
  EXPECT_TRUE(shown.contains(u"₹4,50,000.00"_s));
  // The difference is actual less estimate, 108500 - 120000 = -11500; a negative one is worded as
  // "under by" with the sign dropped.
  EXPECT_TRUE(shown.contains(u"under by ₹11,500.00"_s));
  EXPECT_EQ(shown.count(u"estimate"_s), 3); // the small word under each cost
  EXPECT_TRUE(shown.contains(u"Jul 2026 · School funds"_s));
  EXPECT_TRUE(shown.contains(u"— · "_s)) << "no month and no funding";
  EXPECT_TRUE(visible<QPushButton>(s, u"capexActionEdit"_s));
  EXPECT_TRUE(visible<QPushButton>(s, u"capexActionDecide"_s));
  EXPECT_TRUE(visible<QPushButton>(s, u"capexActionOrdered"_s));
  // Among a proposed, an approved and a completed item, exactly one offers this step, so the count
  // is checked as well as the presence.
  EXPECT_EQ(s->findChildren<QPushButton *>(u"capexActionCompleted"_s).size(), 1);
  const auto bars = s->findChildren<ShareBar *>(u"capexCategoryBar"_s);
  ASSERT_EQ(bars.size(), 2);
  // A bar is measured against the largest category and not against the total: 1200000 of 2400000
  // is 0.5, whereas a share of the whole 3600000 would be a third.
  EXPECT_DOUBLE_EQ(bars[1]->share(), 0.5);
  EXPECT_TRUE(s->excelButton()->isVisibleTo(s));
  s->setFilter(u"rejected"_s);
  settle(2);
  EXPECT_TRUE(texts(s).contains(u"Nothing planned here for 2026-27."_s));
  EXPECT_FALSE(s->excelButton()->isVisibleTo(s));
  s->setFilter(u"approved"_s);
  // The filter works on the items already loaded, so the result is there without waiting for a
  // request.
  ASSERT_EQ(s->shown().size(), 1u);
  EXPECT_EQ(s->shown()[0]["id"], "p2");
  // another year keeps the filter and reads again
  s->chooseYear(fyShift(fyStartIso(), 1));
  for (int i = 0; i < 10; ++i) settle(1);
  EXPECT_EQ(s->filter(), u"approved");
  // Opening the screen and changing the year make two reads; the two filter changes before added
  // none.
  EXPECT_EQ(sent("GET", u"/api/erp/capex"_s).size(), 2u);
}

TEST_F(LedgerPlanScreens, AProposalFormStaysOpenWithTheServicesSentence) {
  replies.insert(u"GET /api/erp/capex"_s, {200, Json{{"items", Json::array()}, {"fy_label", "2026-27"}}});
  replies.insert(u"POST /api/erp/capex"_s, {422, Json{{"detail", "The planned month must fall within the financial year."}}});
  auto *s = open<CapexScreen>();
  // The pending result is held while the test works the form, and is run to its end only after the
  // sheet has been accepted. Running it here would wait for a sheet that nobody has filled in.
  auto proposing = s->propose();
  QWidget *form = sheet();
  ASSERT_TRUE(form);
  auto *go = form->findChild<QPushButton *>(u"capexSave"_s);
  EXPECT_EQ(go->text(), u"Propose");
  EXPECT_FALSE(go->isEnabled());
  form->findChild<QLineEdit *>(u"capexTitle"_s)->setText(u"ab"_s);
  form->findChild<QLineEdit *>(u"capexCost"_s)->setText(u"0.5"_s);
  // The cost of 0.5 is accepted, so the two-letter title is what holds the button back; the longer
  // title below enables it with the cost unchanged.
  EXPECT_FALSE(go->isEnabled());
  form->findChild<QLineEdit *>(u"capexTitle"_s)->setText(u"  Smart boards  "_s);
  EXPECT_TRUE(go->isEnabled());
  go->click();
  for (int i = 0; i < 10; ++i) settle(1);
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->findChild<ErrorLine *>()->text(), u"The planned month must fall within the financial year.");
  // The field keeps the blanks as typed, while the body below carries the title trimmed.
  EXPECT_EQ(form->findChild<QLineEdit *>(u"capexTitle"_s)->text(), u"  Smart boards  ");
  const auto posts = sent("POST", u"/api/erp/capex"_s);
  ASSERT_EQ(posts.size(), 1u);
  // The whole text is compared, so the order of the keys counts too. Parts left empty go out as
  // null and not as empty strings, and the category, priority and funding show the form's starting
  // choices.
  EXPECT_EQ(FakeTransport::bodyOf(posts[0]).dump(),
            R"({"fy_start":")" + ss(fyStartIso()) +
                R"(","title":"Smart boards","category":"it","department":null,"priority":"medium","est_cost":0.5,"planned_month":null,)"
                R"("funding":"own_funds","justification":null})");
  // the service accepts it now: the sheet closes with its message and the list reloads
  replies.insert(u"POST /api/erp/capex"_s, {201, Json{{"id", "p9"}, {"title", "Smart boards"}, {"status", "proposed"}}});
  go->click();
  // Finishes only when the sheet has closed, so the success message and the second read of the
  // list can be checked right after it.
  run(std::move(proposing));
  EXPECT_EQ(lastSnack(), u"Smart boards proposed; it waits for the principal's decision");
  EXPECT_EQ(sent("GET", u"/api/erp/capex"_s).size(), 2u);
}

// The principal's decisions are offered to the principal alone: office staff given the budget and
// the capital plan, and an editor that knows no member yet, are offered none.
TEST_F(LedgerPlanScreens, DecisionsAreOfferedToThePrincipalAlone) {
  replies.insert(u"GET /api/erp/budget"_s, {200, budgetReply(Json{{"id", "b1"}, {"status", "approved"}})});
  replies.insert(u"GET /api/erp/capex"_s, {200, Json{{"items", Json::array({Json{{"id", "p1"},
                                                                                 {"title", "Smart boards"},
                                                                                 {"status", "proposed"},
                                                                                 {"category", "it"},
                                                                                 {"est_cost", 450000}}})},
                                                     {"fy_label", "2026-27"}}});
  for (const char *role : {"principal", "accountant"}) {
    SCOPED_TRACE(role);
    // Signing in again with another role happens before the screens are built, so both are drawn
    // for that member. An approved budget and a proposed item are the states in which reopening
    // and deciding are on offer at all; the edit button, shown to both roles, proves that the item
    // itself was drawn.
    sw.signIn(1, role);
    const bool principal = std::string(role) == "principal";
    auto *budget = open<LedgerBudgetScreen>();
    budget->setPlanMode(true);
    settle(2);
    EXPECT_EQ(visible<QPushButton>(budget, u"planReopen"_s) != nullptr, principal);
    auto *capex = open<CapexScreen>();
    EXPECT_EQ(visible<QPushButton>(capex, u"capexActionDecide"_s) != nullptr, principal);
    EXPECT_TRUE(visible<QPushButton>(capex, u"capexActionEdit"_s));
    // Screens of this role are deleted before the next one signs in, so none drawn for the
    // principal is left in the window.
    delete budget;
    delete capex;
  }
  // a draft's editor built before it is placed in a signed-in window
  BudgetPlan loose(budgetReply(Json{{"id", "b1"}, {"status", "draft"}}), {});
  // Searches without regard to visibility: the button must not have been made at all, where a
  // hidden one would pass a check on what is shown.
  EXPECT_TRUE(loose.findChildren<QPushButton *>(u"planApprove"_s).isEmpty());
}

TEST_F(LedgerPlanScreens, DecidingNeedsANoteToRejectOrDefer) {
  replies.insert(u"POST /api/erp/capex/p1/decide"_s, {200, Json{{"id", "p1"}, {"title", "Smart boards"}, {"status", "deferred"}}});
  auto *decide = new CapexDecideSheet(Json{{"id", "p1"}, {"title", "Smart boards"}, {"category", "drones"}, {"est_cost", 450000},
                                           {"planned_month", "2026-07"}, {"funding", "own_funds"}, {"justification", "Old boards"}},
                                      &sw.window);
  decide->show();
  // The category has no label here, so the part before the first separator is empty while the
  // cost, month and funding still follow.
  EXPECT_TRUE(texts(decide).contains(u" · ₹4,50,000.00 · Jul 2026 · School funds"_s));
  auto *reject = decide->findChild<QPushButton *>(u"capexReject"_s);
  auto *defer = decide->findChild<QPushButton *>(u"capexDefer"_s);
  auto *approve = decide->findChild<QPushButton *>(u"capexApprove"_s);
  QTest::keyClicks(decide->findChild<QLineEdit *>(u"capexDecideNote"_s), u"x"_s);
  // One character is too short a reason for rejecting or deferring, and the second makes it long
  // enough. Approving needs no note and stays enabled throughout.
  EXPECT_FALSE(reject->isEnabled());
  EXPECT_FALSE(defer->isEnabled());
  EXPECT_TRUE(approve->isEnabled());
  QTest::keyClicks(decide->findChild<QLineEdit *>(u"capexDecideNote"_s), u"y"_s);
  EXPECT_TRUE(reject->isEnabled());
  run(decide->go(u"defer"_s));
  const auto posts = sent("POST", u"/api/erp/capex/p1/decide"_s);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(FakeTransport::bodyOf(posts[0]).dump(), R"({"decision":"defer","note":"xy"})");
}

TEST_F(LedgerPlanScreens, MarkingOrderedAsksNoCost) {
  replies.insert(u"POST /api/erp/capex/p2/progress"_s, {200, Json{{"id", "p2"}, {"title", "School bus"}, {"status", "ordered"}}});
  auto *ordered = new CapexProgressSheet(Json{{"id", "p2"}, {"title", "School bus"}, {"est_cost", 2400000}}, u"ordered"_s, &sw.window);
  ordered->show();
  // The cost field belongs to the completed step. Without it nothing is required, so the sheet can
  // be saved at once and its body carries null for vendor, cost and date.
  EXPECT_FALSE(ordered->findChild<QLineEdit *>(u"capexActual"_s));
  EXPECT_TRUE(ordered->findChild<QPushButton *>(u"capexProgressSave"_s)->isEnabled());
  run(ordered->save());
  EXPECT_EQ(FakeTransport::bodyOf(sent("POST", u"/api/erp/capex/p2/progress"_s)[0]).dump(),
            R"({"status":"ordered","vendor":null,"actual_cost":null,"completed_on":null})");
  auto *done = new CapexProgressSheet(Json{{"id", "p2"}, {"title", "School bus"}, {"est_cost", 2400000}}, u"completed"_s, &sw.window);
  done->show();
  auto *cost = done->findChild<QLineEdit *>(u"capexActual"_s);
  // The estimate is filled in as the starting value. An empty field blocks saving while 0 is
  // accepted, so "not given" and "cost nothing" are kept apart.
  EXPECT_EQ(cost->text(), u"2400000");
  cost->clear();
  EXPECT_FALSE(done->findChild<QPushButton *>(u"capexProgressSave"_s)->isEnabled());
  cost->setText(u"0"_s);
  EXPECT_TRUE(done->findChild<QPushButton *>(u"capexProgressSave"_s)->isEnabled());
  EXPECT_EQ(done->completedOn(), todayIso());
}

} // namespace
} // namespace kavrel::finance_ledger
