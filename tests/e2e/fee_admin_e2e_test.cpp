// Fee administration against the stand-in: a component added and priced, a fee run checked
// and then raised for one class, late fees checked; a cheque received, banked and cleared; a
// payment reverted from the receipts register; a deposit and its cancellation; the settings
// saved and read back; the day book, GST and group reports filled.
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/fee_administration/fee_registers.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fee_run_tabs.h"
#include "features/fee_administration/fee_structure_screen.h"
#include "features/fee_administration/fx_common.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::fees_extra;

namespace {

// Plays a principal's work through the fee administration screens, partly by typing and clicking
// in the widgets and partly by awaiting the screens' own tasks. A test opens a screen on the
// shared window, waits for its first load, acts, then checks the snack, the reloaded rows or the
// server's reply. The last snack is shared, so it is read before the next action can replace it.
// Steps that open a sheet or dialog return a task that is held while the test answers, and awaited
// afterwards. Picks go through choose, which emits activated itself because setCurrentIndex does
// not.
void choose(QWidget *in, const QString &pickerName, int index) {
  auto *p = in->findChild<KvPicker *>(pickerName);
  ASSERT_TRUE(p) << pickerName.toStdString();
  ASSERT_GT(p->combo()->count(), index);
  p->combo()->setCurrentIndex(index);
  Q_EMIT p->combo()->activated(index);
}

class FeeAdminE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal");
  }
  // The window is the parent and deletes the screen, so tests never do; several screens may be
  // open on it within one test. Loading is not awaited here, so callers wait on busy() before
  // reading anything.
  template <typename S> S *open() {
    auto *s = new S(&window);
    s->resize(window.size());
    s->show();
    return s;
  }
  test::FakePlugins fakes;
};

TEST_F(FeeAdminE2e, AComponentIsPricedAndAClassIsBilledAfterItsTrial) {
  auto *s = open<FeeStructureScreen>();
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && !s->setup().components.empty(); })) << (s->error() ? s->error()->toStdString() : "");
  EXPECT_FALSE(s->setup().years.empty());
  const size_t components = s->setup().components.size();

  // The sheet's task ends only after the form is saved, so it is kept in adding and awaited after
  // the click. Awaiting it here would hang with nobody to press save.
  auto adding = s->sheet(s->componentForm());
  ASSERT_TRUE(waitUntil([&] { return s->openSheet() && s->openSheet()->isVisible(); }));
  FxFormSheet *form = s->openSheet();
  form->findChild<QLineEdit *>(u"componentName"_s)->setText(u"Robotics Club"_s);
  form->findChild<QLineEdit *>(u"componentCode"_s)->setText(u"robotics"_s);
  form->findChild<QCheckBox *>(u"componentTaxable"_s)->setChecked(true);
  // Two decimal points make this no number, so save() must leave the sheet open with an error; the
  // same form is then corrected and saved.
  form->findChild<QLineEdit *>(u"componentRate"_s)->setText(u"18.5.1"_s);
  test::run(form->save());
  EXPECT_EQ(form->error(), u"Enter the tax rate as a number, such as 18.");
  form->findChild<QLineEdit *>(u"componentRate"_s)->setText(u"18"_s);
  form->findChild<QLineEdit *>(u"componentHsn"_s)->setText(u"999293"_s);
  form->saveButton()->click();
  test::run(std::move(adding));
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && s->setup().components.size() == components + 1; }));
  EXPECT_EQ(lastSnack(), u"Component added.");
  const Json added = s->setup().components.back();
  // The code was typed in lower case and is kept in capitals: robotics becomes ROBOTICS.
  EXPECT_EQ(added["code"], "ROBOTICS");
  EXPECT_EQ(added["tax_rate"], 18);

  // price it for the first class
  const size_t prices = s->setup().structures.size();
  auto pricing = s->sheet(s->structureForm());
  ASSERT_TRUE(waitUntil([&] { return s->openSheet() && s->openSheet()->isVisible(); }));
  // The first sheet is finished with, so form has to be pointed at the new one before any field is
  // looked up.
  form = s->openSheet();
  auto *component = form->findChild<KvPicker *>(u"structureComponent"_s);
  const int at = component->combo()->findText(u"Robotics Club"_s);
  // findText gives -1 when the component is missing. The count check in choose would let -1
  // through, so it has to be stopped here.
  ASSERT_GE(at, 0);
  choose(form, u"structureComponent"_s, at);
  choose(form, u"structureClass"_s, 1);
  form->findChild<QLineEdit *>(u"structureAmount"_s)->setText(u"750"_s);
  form->saveButton()->click();
  test::run(std::move(pricing));
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && s->setup().structures.size() == prices + 1; }));

  // the first class's December invoices: a trial, then for real
  GenerateTab *gen = s->generateTab();
  // The choice is copied, changed and put back, which keeps the year the tab had already selected.
  RunChoice c = gen->choice();
  ASSERT_FALSE(c.year.isEmpty());
  c.klass = s->setup().classes.front().id;
  // The first seven characters of the ISO date are the month, so 2026-04-09 gives 2026-04. The
  // period therefore follows the day the test runs.
  c.period = fxToday().left(7);
  gen->setChoice(c);
  test::run(gen->run(true));
  ASSERT_TRUE(gen->lastReply()) << (gen->error() ? gen->error()->toStdString() : "");
  // Copied because the real run replaces lastReply(), and the two replies are compared below.
  const Json trial = *gen->lastReply();
  EXPECT_TRUE(isTrialReply(trial));
  ASSERT_GT(fxNum(trial["created"]), 0);
  test::run(gen->run(false));
  ASSERT_TRUE(gen->lastReply());
  EXPECT_FALSE(isTrialReply(*gen->lastReply()));
  // Equal counts also show that the trial raised nothing: had it billed anyone, the real run would
  // find fewer left to bill.
  EXPECT_EQ((*gen->lastReply())["created"], trial["created"]);
  EXPECT_EQ((*gen->lastReply())["total_amount"], trial["total_amount"]);
  // raised once: running the same period again bills nobody twice
  test::run(gen->run(true));
  test::run(gen->run(false));
  EXPECT_EQ(fxNum((*gen->lastReply())["created"]), 0);

  LateFeesTab *late = s->lateFeesTab();
  test::run(late->run(true));
  ASSERT_TRUE(late->lastReply());
  EXPECT_GT(fxNum((*late->lastReply())["charged"]), 0);
}

TEST_F(FeeAdminE2e, AChequeIsReceivedBankedAndCleared) {
  auto *s = open<ChequeRegisterScreen>();
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && !s->rows().empty(); })) << (s->error() ? s->error()->toStdString() : "");
  EXPECT_FALSE(s->summary().empty());
  const QString today = fxToday();
  // Only a cheque still at received, and not post-dated as of today, will do, since the next step
  // banks it.
  const auto due = std::find_if(s->rows().begin(), s->rows().end(), [&](const Json &c) {
    return c["status"] == "received" && !chequePostDated(c, today);
  });
  ASSERT_NE(due, s->rows().end());
  // The id is copied out because an iterator into rows() does not survive the list being read
  // again.
  const QString id = fxText(*due, "id");
  test::run(s->act(u"/api/payments/cheques/"_s + id + u"/deposit"_s, Json::object()));
  EXPECT_TRUE(lastSnack().endsWith(u" deposited"_s)) << lastSnack().toStdString();
  // The receipt appears at this step, not at the deposit, so the order is deposit first, then
  // clear.
  test::run(s->act(u"/api/payments/cheques/"_s + id + u"/clear"_s, Json{{"cleared_on", nullptr}}));
  EXPECT_TRUE(lastSnack().startsWith(u"Cleared; receipt RCP/"_s)) << lastSnack().toStdString();
  s->setFilter(u"cleared"_s);
  ASSERT_TRUE(waitUntil([&] {
    return !s->busy() && std::any_of(s->rows().begin(), s->rows().end(), [&](const Json &c) { return fxText(c, "id") == id; });
  }));

  // a new cheque from the receive page
  auto result = std::make_shared<std::optional<QString>>();
  // The page reports through the shared optional: it stays empty until a save succeeds, and the
  // test keeps its own hold on it.
  auto *page = new ReceiveChequePage(result, &window);
  page->show();
  // Despite the name these are invoices; the pupil is taken from the student_id of an unpaid one.
  const auto students = ApiClient::items(test::run(app->client().fresh().get(u"/api/payments/invoices?limit=100&offset=300"_s)));
  const auto open = std::find_if(students.begin(), students.end(), [](const Json &i) { return i["status"] == "pending" || i["status"] == "overdue"; });
  ASSERT_NE(open, students.end());
  StudentRecord student;
  student.id = fxText(*open, "student_id");
  student.firstName = u"Picked"_s;
  test::run(page->pick(student));
  ASSERT_FALSE(page->invoices().empty());
  page->chooseInvoice(page->invoices().front().id);
  EXPECT_FALSE(page->amountField()->text().isEmpty());
  page->numberField()->setText(u"77"_s);
  page->bankField()->setText(u"SBI"_s);
  // Everything but the number is already acceptable, so the two-digit 77 alone keeps the page from
  // being ready.
  EXPECT_FALSE(page->ready());
  page->numberField()->setText(u"778899"_s);
  EXPECT_TRUE(page->ready());
  test::run(page->save());
  ASSERT_TRUE(*result) << (page->error() ? page->error()->toStdString() : "");
  EXPECT_TRUE((*result)->startsWith(u"Cheque 778899 for ₹"_s)) << (*result)->toStdString();
}

TEST_F(FeeAdminE2e, APaymentIsRevertedFromTheReceiptsRegister) {
  auto *s = open<PaymentReceiptsScreen>();
  ASSERT_TRUE(waitUntil([&] { return !s->busy(); }));
  s->setRange(u"2026-04-01"_s, fxToday());
  ASSERT_TRUE(waitUntil([&] { return !s->busy() && !s->rows().empty(); }));
  const auto active = std::find_if(s->rows().begin(), s->rows().end(), [](const Json &r) { return r["status"] == "success"; });
  ASSERT_NE(active, s->rows().end());
  // A copy, because the revert makes the register reload while the id and receipt number are still
  // needed.
  const Json row = *active;
  // Searching in lower case shows that case is ignored, and the full number must narrow the list
  // to one row.
  s->setSearch(fxText(row, "receipt_no").toLower());
  EXPECT_EQ(s->shown().size(), 1u);
  auto reverting = s->revert(row);
  QDialog *d = nullptr;
  // The confirmation is a top-level window, so it is found by object name among the visible ones,
  // not under the screen.
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *x = qobject_cast<QDialog *>(w); x && x->objectName() == u"confirmDialog" && x->isVisible()) d = x;
    return d != nullptr;
  }));
  d->findChild<QPushButton *>(u"confirmOk"_s)->click();
  test::run(std::move(reverting));
  EXPECT_TRUE(lastSnack().startsWith(u"Receipt "_s + fxText(row, "receipt_no") + u" reverted — "_s)) << lastSnack().toStdString();
  // the register reads itself again after the revert
  const auto statusNow = [&] {
    // Matched by id, not position. A row missing during the reload gives an empty status, so the
    // wait simply goes on.
    const auto now = std::find_if(s->rows().begin(), s->rows().end(), [&](const Json &r) { return r["id"] == row["id"]; });
    return now == s->rows().end() ? std::string() : fxText(*now, "status").toStdString();
  };
  EXPECT_TRUE(waitUntil([&] { return !s->busy() && statusNow() == "reverted"; })) << statusNow();
}

TEST_F(FeeAdminE2e, DepositsSettingsAndReports) {
  auto *imprest = open<ImprestScreen>();
  ASSERT_TRUE(waitUntil([&] { return !imprest->busy() && !imprest->rows().empty(); }));
  auto *page = new ImprestStatementPage(fxText(imprest->rows().front(), "student_id"), &window);
  page->show();
  ASSERT_TRUE(waitUntil([&] { return !page->busy() && page->statement().contains("entries"); }));
  const double before = fxNum(page->statement()["balance"]);
  page->amountField()->setText(u"250"_s);
  ASSERT_TRUE(page->canSave());
  test::run(page->add());
  EXPECT_TRUE(lastSnack().startsWith(u"Deposit received, receipt IMP/"_s)) << lastSnack().toStdString();
  // There is no wait after add(), so its task must not end before the statement is refreshed: a
  // balance of 1000 has to read 1250 here.
  EXPECT_DOUBLE_EQ(fxNum(page->statement()["balance"]), before + 250);
  EXPECT_TRUE(page->amountField()->text().isEmpty());

  auto *settings = open<FeeSettingsScreen>();
  ASSERT_TRUE(waitUntil([&] { return !settings->busy() && settings->canSave(); }));
  // Only the GST fields are changed on a copy of the loaded form, so the other settings go back as
  // they came.
  FeeSettingsForm f = settings->form();
  f.gstEnabled = true;
  // Typed in lower case, to be read back in capitals by the GST report. Its first two digits are
  // the state code, so they must agree with the 29 below.
  f.gstin = u"29abcde1234f1z5"_s;
  f.stateCode = u"29"_s;
  f.legalName = u"Kavrel Demo Trust"_s;
  settings->setForm(f);
  test::run(settings->save(u"gst"_s));
  EXPECT_EQ(lastSnack(), u"GST details saved");

  // Opened after the save, so the settings it loads already hold the new GSTIN.
  auto *gst = open<GstReportScreen>();
  ASSERT_TRUE(waitUntil([&] { return !gst->busy() && gst->reply(); }));
  EXPECT_EQ(gst->settings()["gstin"], "29ABCDE1234F1Z5");
  gst->setRange(u"2026-04-01"_s, fxToday());
  test::run(gst->reload());
  ASSERT_TRUE(gst->reply());
  EXPECT_FALSE((*gst->reply())["lines"].empty());

  auto *book = open<FeeDayBookScreen>();
  ASSERT_TRUE(waitUntil([&] { return !book->busy() && book->reply(); }));
  // the last month's days: a whole year of the demo school's receipts is a thousand rows or more
  book->setRange(fxIso(QDate::fromString(fxToday(), Qt::ISODate).addDays(-30)), fxToday());
  test::run(book->reload());
  EXPECT_GT(fxNum((*book->reply())["receipt_count"]), 0);
  EXPECT_FALSE(dayBookRows(*book->reply()).isEmpty());

  auto *group = open<GroupFeesScreen>();
  ASSERT_TRUE(waitUntil([&] { return !group->busy() && group->reply(); }));
  EXPECT_EQ((*group->reply())["campuses"].size(), 1u);
}

} // namespace
