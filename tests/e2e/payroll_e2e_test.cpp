// The principal's salary register against the stand-in: the month's payslips head by head, a
// payslip marked paid on the payroll screen and shown paid in the register, the bank file saved
// as the service built it, and the next month shown as not generated with its loss of pay.
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/hr/salary_screens.h"
#include "features/payroll_hr/pay_scales_screen.h"
#include "features/payroll_hr/payroll_hr_common.h"
#include "features/payroll_hr/payroll_hr_module.h"
#include "features/payroll_hr/salary_register_screen.h"
#include "support/fake_plugins.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class PayrollE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal", true);
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  static int paidCount(QWidget *screen) {
    int n = 0;
    for (const QString &t : shownTexts(screen))
      if (t.endsWith(u" · paid"_s)) ++n;
    return n;
  }
  test::FakePlugins fakes;
};

} // namespace

TEST_F(PayrollE2e, ThePaidPayslipShowsPaidInTheRegisterAndTheBankFileIsSaved) {
  QWidget *built = payroll_hr::buildModuleScreen(u"principal"_s, u"/employee-salary/register"_s);
  auto *reg = qobject_cast<payroll_hr::SalaryRegisterScreen *>(built);
  ASSERT_TRUE(reg);
  reg->setParent(&window);
  reg->resize(1280, 800);
  reg->show();
  ASSERT_TRUE(waitUntil([&] { return reg->state() == LoadingScreen::State::filled && !reg->busy(); }));
  ASSERT_TRUE(reg->registerReply().has_value());
  const qsizetype slips = qsizetype((*reg->registerReply())["items"].size());
  ASSERT_GT(slips, 10);
  // rows added to a shown page are shown on the next turn of the loop
  EXPECT_TRUE(waitUntil([&] { return shownTexts(reg).contains(QString::number(slips) + u" payslips"_s); }));
  const int paidBefore = paidCount(reg);

  // the write: one payslip marked paid on the payroll screen
  auto *pay = new hr::SalaryScreen(hr::SalaryMode::process, std::nullopt, &window);
  pay->resize(1280, 800);
  pay->show();
  ASSERT_TRUE(waitUntil([&] { return pay->state() == LoadingScreen::State::filled && !pay->busy(); }));
  auto *markPaid = pay->findChild<QPushButton *>(u"markPaid"_s);
  ASSERT_TRUE(markPaid);
  markPaid->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Payslip marked paid"_s && !pay->busy(); }));
  pay->hide();

  test::run(reg->reload());
  ASSERT_TRUE(waitUntil([&] { return !reg->busy() && paidCount(reg) == paidBefore + 1; }));

  fakes.share->savedAt = u"/downloads/bank.csv"_s;
  test::run(reg->buildFile(u"bank"_s));
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].mimeType, u"text/csv"_s);
  EXPECT_TRUE(fakes.share->shared[0].bytes.startsWith("Employee No,Name,Account No,IFSC,Amount\n"));
  // the demo school leaves a few accounts out: the note names them
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(reg).filter(u"has no salary bank account"_s).isEmpty(); }));

  // next month has no salary yet: its loss of pay shows instead
  reg->findChild<QToolButton *>(u"nextMonth"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !reg->busy() && reg->notGenerated(); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(reg).contains(u"Not generated yet"_s); }));
  EXPECT_GT(reg->findChildren<QWidget *>(u"lopTile"_s).size(), 10);
}

// The demo school's scales are listed; a new one saved on the form shows in the list read again.
TEST_F(PayrollE2e, ANewPayScaleShowsInTheListAfterItIsSaved) {
  auto *screen = new payroll_hr::PayScalesScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  const size_t before = screen->scales().size();
  ASSERT_GE(before, 3u);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"15 yearly steps to the top"_s); }));
  payroll_hr::PayScaleForm *form = screen->edit(std::nullopt);
  form->nameField()->setText(u"Lab Assistants"_s);
  form->basicField()->setText(u"18,500"_s);
  form->maximumField()->setText(u"24500"_s);
  form->incrementField()->setText(u"500"_s);
  QPointer<payroll_hr::PayScaleForm> held(form);
  test::run(form->save());
  ASSERT_TRUE(!held || held->errorText().isEmpty()) << qPrintable(held->errorText());
  EXPECT_TRUE(!held || held->saved());
  ASSERT_TRUE(waitUntil([&] { return screen->scales().size() == before + 1 && !screen->busy(); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Lab Assistants"_s); }));
  EXPECT_TRUE(shownTexts(screen).contains(u"12 yearly steps to the top"_s));
}
