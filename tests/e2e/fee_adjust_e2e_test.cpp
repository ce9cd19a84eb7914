// Concessions, refunds, class fees and budgets against the stand-in: a concession awarded and
// approved, a refund requested, approved and paid (the invoice's refunded total grows and no
// more than was paid can be asked back), a class fee raised for its class, budgets saved.
#include "core/api/payments_api.h"
#include "core/app_state.h"
#include "core/finance/budgets.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/fees/adjust_kit.h"
#include "features/fees/class_fee_screen.h"
#include "features/fees/fee_adjust_common.h"
#include "features/fees/fee_refunds_screen.h"
#include "features/fees/finance_budget_screen.h"
#include "features/fees/student_concessions_screen.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Confirms the open dialog named `name` by its button `button`, after typing `note` when given.
void confirm(const QString &name, const QString &button, const QString &note = {}) {
  QDialog *found = nullptr;
  // The action that opens the dialog has been started but not finished, so this wait lets the
  // event loop run until the dialog shows. If it never does, the assertion leaves this helper and
  // the calling test goes on.
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible()) found = d;
    return found != nullptr;
  }));
  // With no note given the field is not even looked up, so dialogs without a `decisionNote` can be
  // confirmed as well.
  if (!note.isEmpty()) found->findChild<QLineEdit *>(u"decisionNote"_s)->setText(note);
  // The click lets the started action continue. Callers therefore start the action, call this, and
  // only then run the action to its end.
  found->findChild<QPushButton *>(button)->click();
}

class FeeAdjustE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    // Installed before signing in, so that the fakes are already in place when the principal's
    // session starts.
    fakes = test::installFakePlugins();
    signIn("principal");
  }
  // The window is passed as parent and owns the screen, so a second one can be opened beside the
  // first without cleaning up.
  template <typename S> S *open() {
    auto *s = new S(&window);
    s->resize(window.size());
    s->show();
    return s;
  }
  test::FakePlugins fakes;
};

TEST_F(FeeAdjustE2e, AConcessionIsAwardedAndDecided) {
  auto *s = open<fees::StudentConcessionsScreen>();
  // The year, the awards and the placements are awaited separately, since having one does not show
  // that the others have arrived.
  ASSERT_TRUE(waitUntil([&] { return !s->yearId().isEmpty() && !s->awards().empty() && !s->placement().isEmpty(); }));
  EXPECT_EQ(s->types().size(), 4u);
  const auto pending = std::find_if(s->awards().begin(), s->awards().end(), [](const Json &a) { return a["status"] == "pending"; });
  ASSERT_NE(pending, s->awards().end());
  // A copy, because the screen loads its awards again after the decision and the iterator into the
  // old list must not be used then.
  const Json award = *pending;
  auto approving = s->decide(award, u"approved"_s);
  confirm(u"decisionDialog"_s, u"decisionConfirm"_s, u"Checked the sibling's admission"_s);
  test::run(std::move(approving));
  ASSERT_TRUE(waitUntil([&] { return !s->awardsBusy(); }));
  // Looked up again by id, as the award's place in the reloaded list is not relied on.
  const auto now = std::find_if(s->awards().begin(), s->awards().end(), [&](const Json &a) { return a["id"] == award["id"]; });
  ASSERT_NE(now, s->awards().end());
  EXPECT_EQ((*now)["status"], "approved");
  // the decision's note is kept apart; the award's own reason stays
  EXPECT_EQ((*now)["reason"], award["reason"]);
  EXPECT_EQ((*now)["decision_note"], "Checked the sibling's admission");
  // an approved award may only be withdrawn; the server refuses to reject it
  const ApiError refused = failureOf(app->client().patch(u"/api/payments/student-concessions/"_s + fees::plainOf(award, "id"),
                                                         Json{{"status", "rejected"}}));
  EXPECT_EQ(refused.status, 409);

  // a new award from the form
  // a new award from the form, its student found by typing
  auto *field = s->findChild<fees::StudentSearchField *>();
  ASSERT_TRUE(field);
  QTest::keyClicks(field->findChild<QLineEdit *>(u"studentSearch"_s), u"an"_s);
  // Called before waiting so that the typed search goes out now and the test does not depend on
  // the field's own delay.
  field->flushPending();
  // `results` may be unset as well as empty, so both are ruled out before `back` is used below.
  ASSERT_TRUE(waitUntil([&] { return field->results() && !field->results()->empty(); })) << field->panelText().toStdString();
  field->pick(field->results()->back());
  s->findChild<QComboBox *>(u"awardType"_s)->setCurrentIndex(0);
  s->findChild<QLineEdit *>(u"awardReason"_s)->setText(u"Twin in the same class"_s);
  // Counted just before awarding, so the test holds for any number of seeded awards.
  const size_t before = s->awards().size();
  test::run(s->award());
  ASSERT_TRUE(waitUntil([&] { return !s->awardsBusy() && s->awards().size() == before + 1; })) << lastSnack().toStdString();
  EXPECT_TRUE(lastSnack().contains(u" awarded to "_s)) << lastSnack().toStdString();
}

TEST_F(FeeAdjustE2e, ARefundIsRequestedApprovedAndPaid) {
  PaymentsApi payments(app->client().fresh());
  const auto all = test::run(app->client().fresh().get(u"/api/payments/invoices?limit=100&offset=200"_s));
  const auto rows = ApiClient::items(all);
  // At least 1000 must be refundable because exactly that is asked back below. An invoice with
  // just 1000 left also works, ending at 0.
  const auto paid = std::find_if(rows.begin(), rows.end(), [](const Json &i) { return fees::refundable(i) >= 1000; });
  ASSERT_NE(paid, rows.end());
  const QString invoiceId = fees::plainOf(*paid, "id");
  const QString studentId = fees::plainOf(*paid, "student_id");
  const double before = fees::refundable(*paid);

  auto *s = open<fees::FeeRefundsScreen>();
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && !s->refunds().empty(); }));
  const size_t seeded = s->refunds().size();
  // Just the id and a name are filled in; the invoices are looked up from the student's id.
  StudentRecord st;
  st.id = studentId;
  st.firstName = fees::plainOf(*paid, "student_name");
  test::run(s->pickStudent(st));
  s->chooseInvoice(invoiceId);
  ASSERT_TRUE(s->invoice().has_value());
  // more than was paid is refused before anything is sent
  s->findChild<QLineEdit *>(u"refundAmount"_s)->setText(QString::number(before + 1));
  s->findChild<QLineEdit *>(u"refundReason"_s)->setText(u"Left the school"_s);
  test::run(s->request());
  // An unchanged count shows that the refused amount added no refund to the list.
  EXPECT_EQ(s->refunds().size(), seeded);
  s->findChild<QLineEdit *>(u"refundAmount"_s)->setText(u"1000"_s);
  test::run(s->request());
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && s->refunds().size() == seeded + 1; })) << lastSnack().toStdString();
  // The list is read as newest first, so the request just made is at the front. The later waits on
  // `front` rely on the same order.
  const Json mine = s->refunds().front();
  EXPECT_EQ(mine["status"], "requested");
  EXPECT_EQ(mine["amount"], 1000);
  // a second request for all that was paid is refused by the server: 1000 already awaits approval
  const ApiError over = failureOf(app->client().post(u"/api/payments/refunds"_s,
                                                     Json{{"invoice_id", ss(invoiceId)}, {"amount", before}, {"method", "cash"}}));
  EXPECT_EQ(over.status, 422);

  auto approving = s->decide(mine, u"approved"_s);
  confirm(u"decisionDialog"_s, u"decisionConfirm"_s);
  test::run(std::move(approving));
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && s->refunds().front()["status"] == "approved"; }));
  // Takes the refund from the reloaded list and not from `mine`, which still says `requested`;
  // payment follows approval.
  auto paying = s->decide(s->refunds().front(), u"paid"_s);
  confirm(u"decisionDialog"_s, u"decisionConfirm"_s);
  test::run(std::move(paying));
  EXPECT_TRUE(lastSnack().startsWith(u"Refund RFD/2026/"_s)) << lastSnack().toStdString();
  EXPECT_TRUE(lastSnack().contains(u" paid: ₹1,000 to "_s)) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && s->refunds().front()["status"] == "paid"; }));
  // The invoice is read again from the server, so the totals checked are the stored ones and not
  // figures kept by the screen.
  const auto after = ApiClient::items(test::run(app->client().fresh().get(u"/api/payments/invoices?limit=100&student_id="_s + studentId)));
  const auto inv = std::find_if(after.begin(), after.end(), [&](const Json &i) { return fees::plainOf(i, "id") == invoiceId; });
  ASSERT_NE(inv, after.end());
  EXPECT_EQ((*inv)["refunded"], 1000);
  // Starting from 2500, the refundable amount is now 1500: the 1000 is taken off once, not at both
  // the request and the payment.
  EXPECT_DOUBLE_EQ(fees::refundable(*inv), before - 1000);
}

TEST_F(FeeAdjustE2e, AClassFeeIsRaisedForItsClassOnce) {
  auto *s = open<fees::ClassFeeScreen>();
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && !s->classFees().empty(); }));
  s->choose(u"2026-27"_s, u"Class 7"_s);
  const auto rows = s->rows();
  // The lab fee is then taken by position, so both the count and the fee type are checked before
  // anything is raised.
  ASSERT_EQ(rows.size(), 2u); // tuition and lab fee
  const fees::ClassFee lab = rows[1];
  EXPECT_EQ(lab.feeType, u"Lab Fee");
  {
    // the detail line keeps the due label and the due date as the fee item holds them
    QStringList shown;
    for (QLabel *l : s->findChildren<QLabel *>()) shown << l->text();
    // Each part brings its own separator, so a missing one leaves no gap: label "Term 1" and date
    // "2026-07-10" give "Due Term 1  ·  2026-07-10  ·  " before the state.
    const QString due = (lab.due.isEmpty() ? QString() : u"Due "_s + lab.due + u"  ·  "_s) + (lab.dueDate ? *lab.dueDate + u"  ·  "_s : QString());
    EXPECT_FALSE(due.isEmpty());
    EXPECT_TRUE(shown.contains(due + (lab.active ? u"Enabled"_s : u"Disabled"_s))) << shown.join(u" | "_s).toStdString();
  }
  auto applying = s->apply(lab);
  confirm(u"confirmDialog"_s, u"confirmOk"_s);
  test::run(std::move(applying));
  ASSERT_TRUE(lastSnack().startsWith(u"Lab Fee raised for "_s)) << lastSnack().toStdString();
  // Applying the same fee a second time still succeeds but must reach 0 students, so repeating the
  // action bills nobody twice.
  auto again = s->apply(lab);
  confirm(u"confirmDialog"_s, u"confirmOk"_s);
  test::run(std::move(again));
  EXPECT_TRUE(lastSnack().startsWith(u"Lab Fee raised for 0 students of Class 7 ("_s)) << lastSnack().toStdString();
  // Counted by the server for this fee item, which confirms that the first run raised real
  // invoices and did not just announce them.
  const Json usage = test::run(PaymentsApi(app->client().fresh()).feeItemUsage(lab.id));
  EXPECT_GT(usage["invoices"].get<qint64>(), 10);
}

TEST_F(FeeAdjustE2e, BudgetsAreSavedForTheSession) {
  auto *s = open<fees::FinanceBudgetScreen>();
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && !s->heads().empty(); })) << s->error().value_or(QString()).toStdString();
  // The key is built from the head's type and name. It finds the input field, the stored value and
  // the field of the second screen, so all three must agree on it.
  const QString key = finance::budgetKey(finance::headType(s->heads().front()), fees::plainOf(s->heads().front(), "name"));
  ASSERT_TRUE(s->field(key));
  s->field(key)->setText(u"42000"_s);
  test::run(s->save());
  // Read back from the server without the screen, and compared as a number although it was typed
  // as text.
  const Json stored = test::run(finance::loadFinanceBudgets(app->client()));
  EXPECT_EQ(finance::budgetsForSession(stored, s->session())[ss(key)], 42000);
  // A second screen starts with no typed values, so the figure it shows must come from what was
  // saved.
  auto *again = open<fees::FinanceBudgetScreen>();
  ASSERT_TRUE(waitUntil([&] { return !again->busy() && !again->heads().empty(); }));
  EXPECT_EQ(again->field(key)->text(), u"42000");
}

} // namespace
