// The budget and capital expenditure against the stand-in: the report's actual figures come
// from the books (a payment posted shows on its head), the year's approved plan is reopened,
// changed, saved and approved again; a proposal is made, approved and completed.
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/snack.h"
#include "features/finance_ledger/budget_plan.h"
#include "features/finance_ledger/budget_screen.h"
#include "features/finance_ledger/capex_screen.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;
using finance_ledger::BudgetPlan;
using finance_ledger::CapexScreen;
using finance_ledger::LedgerBudgetScreen;

namespace {

// Screens are opened as children of the shared window, and sheets are looked up under that same
// window, so a screen's sheet can be found without the screen handing it out.
class LedgerPlanE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    // One session both makes and decides a proposal below, and the screen's own message says that
    // decision is the principal's.
    signIn("principal");
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body at once and can leave a sheet open, so any that remain
    // are rejected before the base tears the rest down.
    for (BottomSheet *b : window.findChildren<BottomSheet *>()) b->reject();
    StandinTest::TearDown();
  }
  // The window becomes the Qt parent and owns the screen, so tests keep a plain pointer and don't
  // delete it.
  template <typename S> S *open() {
    auto *s = new S(&window);
    s->resize(window.size());
    s->show();
    return s;
  }
  // Polls until a sheet is visible and gives null if the wait ends without one, so callers assert
  // on the result before using it. Hidden sheets are skipped, since one that has closed may still
  // be a child of the window. If several are visible, the last one found wins.
  QWidget *sheet() {
    QWidget *found = nullptr;
    waitUntil([&] {
      for (BottomSheet *b : window.findChildren<BottomSheet *>())
        if (b->isVisible()) found = b;
      return found != nullptr;
    });
    return found;
  }
  // A line of the year's report by its code.
  static Json lineOf(const Json &reply, const char *code) {
    // The first match is returned as a copy. A code that isn't in the report gives a null Json,
    // which is why callers test is_object() before reading amounts.
    for (const Json &l : reply["lines"])
      if (l["code"] == code) return l;
    return nullptr;
  }
  test::FakePlugins fakes;
};

TEST_F(LedgerPlanE2e, TheBudgetComparesTheBooksAndItsPlanIsReopenedSavedAndApproved) {
  auto *s = open<LedgerBudgetScreen>();
  // A reply alone is not enough: during a reload the screen may still hold the earlier one, so the
  // busy state must have ended too.
  const auto loaded = [&] { return s->reply() && !s->ledgerBusy(); };
  ASSERT_TRUE(waitUntil(loaded)) << s->loadErrorText().value_or(QString()).toStdString();
  // Copied rather than referenced, because the reloads below change the screen's reply while these
  // figures serve as the baseline.
  const Json first = *s->reply();
  ASSERT_TRUE(first["budget"].is_object());
  EXPECT_EQ(first["budget"]["status"], "approved");
  ASSERT_FALSE(first["lines"].empty());
  EXPECT_TRUE(shownTexts(s).contains(u"INCOME"_s));
  EXPECT_TRUE(s->excelButton()->isVisibleTo(s));
  const Json sports = lineOf(first, "5106");
  ASSERT_TRUE(sports.is_object());

  // a payment posted in the books shows on its head and in the year's expenditure
  Json cash, head;
  for (const Json &a : ApiClient::items(test::run(app->client().fresh().get(u"/api/erp/ledger/accounts"_s)))) {
    // Takes the first cash or bank account listed; which one it is doesn't matter to the checks,
    // only that the payment has an account to credit.
    if (a.value("is_cash_bank", false) == true && cash.is_null()) cash = a;
    if (a["code"] == "5106") head = a;
  }
  ASSERT_TRUE(cash.is_object() && head.is_object());
  // The voucher balances: 12500 is debited to the expenditure head and the same 12500 credited to
  // cash, so only the head's side should move the report's expenditure.
  test::run(app->client().post(u"/api/erp/ledger/entries"_s,
                               Json{{"voucher_type", "payment"}, {"entry_date", ss(isoDate(QDate::currentDate()))},
                                    {"narration", "Cricket kits"},
                                    {"lines", Json::array({Json{{"account_id", head["id"]}, {"debit", 12500}, {"credit", 0}},
                                                           Json{{"account_id", cash["id"]}, {"debit", 0}, {"credit", 12500}}})}}));
  // The entry was posted through the client and not through the screen, so the screen has to be
  // told to read the report again.
  test::run(s->reload(true));
  ASSERT_TRUE(waitUntil(loaded));
  const Json after = *s->reply();
  // Compared as a rise over the baseline, so the test doesn't depend on what the books already
  // held for this head.
  EXPECT_DOUBLE_EQ(lineOf(after, "5106")["actual"].get<double>(), sports["actual"].get<double>() + 12500);
  EXPECT_DOUBLE_EQ(after["expense"]["actual"].get<double>(), first["expense"]["actual"].get<double>() + 12500);

  // an approved plan cannot be changed until it is reopened
  s->setPlanMode(true);
  ASSERT_TRUE(waitUntil([&] { return s->planEditor() != nullptr; }));
  EXPECT_TRUE(s->planEditor()->locked());
  // Sent straight to the server, past the locked editor, to show that the server itself refuses
  // the change with a conflict.
  const ApiError refused = failureOf(app->client().put(u"/api/erp/budget"_s, Json{{"fy_start", after["fy_start"]}, {"lines", Json::array()}}));
  EXPECT_EQ(refused.status, 409);
  // The task is held, not run to its end yet, because it needs the sheet's answer. Running it here
  // would wait for a confirmation that the lines below have still to give.
  auto reopening = s->planEditor()->reopen();
  QWidget *why = sheet();
  ASSERT_TRUE(why);
  why->findChild<QLineEdit *>(u"reopenWhy"_s)->setText(u"  Fee revision approved in September "_s);
  why->findChild<QPushButton *>(u"reopenConfirm"_s)->click();
  test::run(std::move(reopening));
  ASSERT_TRUE(waitUntil([&] { return loaded() && s->planEditor() && !s->planEditor()->locked(); })) << lastSnack().toStdString();
  EXPECT_EQ(lastSnack(), u"Budget reopened as a draft");

  // a head's yearly figure changed and saved; the plan comes back clean with it
  BudgetPlan *plan = s->planEditor();
  auto *row = plan->rowCards().front();
  // Selecting the old figure first makes the typed digits replace it instead of being added to it.
  // Key clicks reach the field as a user's typing would, which is what should mark the plan dirty.
  row->yearField()->selectAll();
  QTest::keyClicks(row->yearField(), u"1200000"_s);
  ASSERT_TRUE(plan->dirty());
  // The id and the number of heads are read before saving, because the editor and its cards are
  // replaced afterwards.
  const QString accountId = row->data().accountId;
  const int heads = int(plan->rowCards().size());
  test::run(plan->save());
  // A different editor pointer shows that the plan was rebuilt from the saved reply. The old
  // pointer is only compared here and must not be dereferenced after this.
  ASSERT_TRUE(waitUntil([&] { return loaded() && s->planEditor() && s->planEditor() != plan; }));
  EXPECT_EQ(lastSnack(), u"Budget saved as a draft ("_s + QString::number(heads) + u" heads)"_s);
  const Json saved = *s->reply();
  EXPECT_EQ(saved["budget"]["status"], "draft");
  EXPECT_EQ(saved["lines"][0]["account_id"], ss(accountId));
  EXPECT_EQ(saved["lines"][0]["annual"], 1200000);
  // The yearly figure is spread evenly over the months: 1200000 / 12 = 100000.
  EXPECT_EQ(saved["lines"][0]["months"][0], 100000);
  EXPECT_FALSE(s->planEditor()->dirty());

  plan = s->planEditor();
  test::run(plan->approve());
  ASSERT_TRUE(waitUntil([&] { return loaded() && s->planEditor() && s->planEditor()->locked(); }));
  EXPECT_EQ(lastSnack(), u"Budget approved");
  EXPECT_EQ((*s->reply())["budget"]["status"], "approved");
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"Approved "_s + finance_ledger::fmtDay(isoDate(QDate::currentDate()))); }));
}

// The books hold last year, closed: starting a plan from last year's actual figures fills every
// head the year's income and expenditure account shows, with the same amounts, while the year's
// last day still reads this year's openings.
TEST_F(LedgerPlanE2e, LastYearsActualFiguresFillANewPlan) {
  ApiClient &c = app->client().fresh();
  const Json report = test::run(c.get(u"/api/erp/budget"_s));
  const QDate fy = QDate::fromString(qs(report["fy_start"].get<std::string>()), Qt::ISODate);
  ASSERT_TRUE(fy.isValid());
  // Last year runs from the same day a year earlier to the day before this year starts: a start of
  // 2025-04-01 gives 2024-04-01 to 2025-03-31.
  const QString lastFrom = fy.addYears(-1).toString(Qt::ISODate), lastTo = fy.addDays(-1).toString(Qt::ISODate);
  const Json suggested = test::run(c.get(u"/api/erp/budget/suggest?fy="_s + fy.toString(Qt::ISODate) + u"&basis=actuals"_s));
  ASSERT_TRUE(suggested.is_array());
  ASSERT_FALSE(suggested.empty()) << "nothing to start from in last year's books";
  // Maps each suggested head's account id to the sum of its monthly amounts, so that it can be set
  // against a yearly total.
  QHash<QString, qint64> filled;
  for (const Json &h : suggested) {
    qint64 year = 0;
    for (const Json &m : h["months"]) year += m.get<qint64>();
    filled.insert(qs(h["account_id"].get<std::string>()), year);
  }
  const Json last = test::run(c.get(u"/api/erp/ledger/income-expenditure?from="_s + lastFrom + u"&to="_s + lastTo));
  int heads = 0;
  for (const char *side : {"income", "expenditure"})
    for (const Json &h : last[side]) {
      // Heads with a zero or negative amount are not expected in the suggestion, so they are
      // neither compared nor counted.
      if (h["amount"].get<double>() <= 0) continue;
      ++heads;
      // The default of -1 can't equal a positive amount, so a head missing from the suggestion
      // fails here. The cast drops any fraction of the reported amount.
      EXPECT_EQ(filled.value(qs(h["id"].get<std::string>()), -1), qint64(h["amount"].get<double>())) << h.dump();
    }
  // The loop above only finds heads that the suggestion lacks; equal counts also rule out extra
  // ones.
  EXPECT_EQ(heads, int(suggested.size()));

  // the closed year ends where this year opens
  const Json closing = test::run(c.get(u"/api/erp/ledger/trial-balance?as_of="_s + lastTo));
  EXPECT_EQ(closing["balanced"], true);
  for (const Json &a : ApiClient::items(test::run(c.get(u"/api/erp/ledger/accounts"_s))))
    for (const Json &row : closing["rows"])
      if (row["id"] == a["id"]) {
        // Debit minus credit gives one signed balance on both sides, so a credit balance of 500 is
        // compared as -500. Accounts without a row in the trial balance are not compared.
        EXPECT_DOUBLE_EQ(row["closing_debit"].get<double>() - row["closing_credit"].get<double>(),
                         a["opening_debit"].get<double>() - a["opening_credit"].get<double>())
            << a["name"];
      }
}

// Each step follows the same pattern: start the task, fill in and confirm its sheet, then run the
// task to its end and wait for the reloaded list.
TEST_F(LedgerPlanE2e, AProposalIsMadeApprovedAndCompleted) {
  auto *s = open<CapexScreen>();
  const auto loaded = [&] { return s->reply() && !s->ledgerBusy(); };
  ASSERT_TRUE(waitUntil(loaded)) << s->loadErrorText().value_or(QString()).toStdString();
  const double spent = (*s->reply())["summary"]["spent"].get<double>();
  const size_t before = s->shown().size();
  ASSERT_GT(before, 0u);

  auto proposing = s->propose();
  QWidget *form = sheet();
  ASSERT_TRUE(form);
  form->findChild<QLineEdit *>(u"capexTitle"_s)->setText(u"Science lab microscopes"_s);
  form->findChild<QLineEdit *>(u"capexCost"_s)->setText(u"85000"_s);
  form->findChild<QPushButton *>(u"capexSave"_s)->click();
  test::run(std::move(proposing));
  ASSERT_TRUE(waitUntil([&] { return loaded() && s->shown().size() == before + 1; })) << lastSnack().toStdString();
  EXPECT_EQ(lastSnack(), u"Science lab microscopes proposed; it waits for the principal's decision");
  Json mine;
  // The new proposal's id isn't known yet, so it is found by title here and by id from then on.
  for (const Json &p : s->shown())
    if (p["title"] == "Science lab microscopes") mine = p;
  ASSERT_TRUE(mine.is_object());
  EXPECT_EQ(mine["status"], "proposed");
  EXPECT_EQ(mine["est_cost"], 85000);

  auto deciding = s->decide(mine);
  QWidget *decide = sheet();
  ASSERT_TRUE(decide);
  decide->findChild<QPushButton *>(u"capexApprove"_s)->click();
  test::run(std::move(deciding));
  EXPECT_EQ(lastSnack(), u"Science lab microscopes approved");
  ASSERT_TRUE(waitUntil(loaded));

  // Finding the proposal under this filter shows that its status moved on, and gives the next step
  // the current record instead of the copy taken while it was still proposed.
  s->setFilter(u"approved"_s);
  Json approved;
  for (const Json &p : s->shown())
    if (p["id"] == mine["id"]) approved = p;
  ASSERT_TRUE(approved.is_object());
  auto completing = s->progress(approved, u"completed"_s);
  QWidget *done = sheet();
  ASSERT_TRUE(done);
  done->findChild<QLineEdit *>(u"capexVendor"_s)->setText(u"Optica Instruments"_s);
  done->findChild<QLineEdit *>(u"capexActual"_s)->setText(u"91000"_s);
  done->findChild<QPushButton *>(u"capexProgressSave"_s)->click();
  test::run(std::move(completing));
  EXPECT_EQ(lastSnack(), u"Science lab microscopes completed");
  ASSERT_TRUE(waitUntil(loaded));
  // The approved filter would hide the proposal now that it is completed, so it is lifted before
  // the search.
  s->setFilter(QString());
  Json completed;
  for (const Json &p : s->shown())
    if (p["id"] == mine["id"]) completed = p;
  ASSERT_TRUE(completed.is_object());
  EXPECT_EQ(completed["status"], "completed");
  // The actual cost less the estimate: 91000 - 85000 = 6000.
  EXPECT_EQ(completed["over_by"], 6000);
  EXPECT_EQ(completed["vendor"], "Optica Instruments");
  // The total spent grows by the actual cost, not by the 85000 estimated.
  EXPECT_DOUBLE_EQ((*s->reply())["summary"]["spent"].get<double>(), spent + 91000);
  // a completed proposal cannot be decided again
  const ApiError again = failureOf(app->client().post(u"/api/erp/capex/"_s + qs(mine["id"].get<std::string>()) + u"/decide"_s,
                                                      Json{{"decision", "approve"}, {"note", nullptr}}));
  // The request bypasses the screen, so the conflict comes from the server's own check of the
  // proposal's state.
  EXPECT_EQ(again.status, 409);
}

} // namespace
