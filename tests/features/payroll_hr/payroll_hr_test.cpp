// The payroll kit's texts and the salary register on a scripted service: the month not yet
// generated, a failing preview, a register without heads, the statutory files as received,
// and a reply of a month the user has left.
#include "core/net/api_error.h"
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/payroll_hr/pay_scales_screen.h"
#include "features/payroll_hr/payroll_details_screen.h"
#include "features/payroll_hr/payroll_hr_common.h"
#include "features/payroll_hr/payroll_hr_module.h"
#include "features/payroll_hr/payroll_rules_screen.h"
#include "features/payroll_hr/salary_register_screen.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::payroll_hr {
namespace {

using test::run;
using test::Scripted;
using test::settle;

// Each row gives one JSON value with the number, the plain text and the rupee text expected from
// it, so the three helpers are held to one reading of the same input. Null and empty text count as
// 0 but print as blank, while text that can't be read, such as "abc", prints as "0". "1,2" is no
// valid grouping and "1e400" is too large for a double, so both read as 0.
TEST(PayrollKit, NumbersAndMoneyTexts) {
  const struct {
    Json in;
    double num;
    const char *text;
    const char *money;
  } cases[] = {
      {Json(" 42 "), 42, "42", "₹42"},
      {Json("4.5"), 4.5, "4.5", "₹5"},
      {Json(true), 0, "0", "₹0"},
      {Json(), 0, "", "₹0"},
      {Json(""), 0, "", "₹0"},
      {Json(7.0), 7, "7", "₹7"},
      {Json("abc"), 0, "0", "₹0"},
      {Json(0.25), 0.25, "0.25", "₹0"},
      {Json(1234567), 1234567, "1234567", "₹12,34,567"},
      {Json(-999.5), -999.5, "-999.5", "-₹1,000"},
      {Json(-0.4), -0.4, "-0.4", "₹0"},
      {Json(-1500.5), -1500.5, "-1500.5", "-₹1,501"},
      {Json(2.5), 2.5, "2.5", "₹3"},
      // amounts written with grouping commas are read, not taken for 0
      {Json("35,000"), 35000, "35000", "₹35,000"},
      {Json("1,23,456.50"), 123456.5, "123456.5", "₹1,23,457"},
      {Json("1,2"), 0, "0", "₹0"},
      {Json("1e400"), 0, "0", "₹0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in.dump());
    // Exact comparison of doubles works here because the readable fractions are plain ones such as
    // 4.5 and 0.25, and a value that can't be read must be exactly 0.
    EXPECT_EQ(toNum(c.in), c.num);
    EXPECT_EQ(numText(c.in), QString::fromUtf8(c.text));
    // Money is rounded to whole rupees, with halves going away from zero: 2.5 gives ₹3 and -1500.5
    // gives -₹1,501. The sign is settled after rounding, so -0.4 becomes ₹0 with no minus.
    // Grouping is Indian: the last three digits, then pairs, as in ₹12,34,567.
    EXPECT_EQ(rupees(c.in), QString::fromUtf8(c.money));
  }
}

TEST(PayrollKit, DaysMonthsAndSteps) {
  EXPECT_EQ(monthLabel(u"2025-12"_s), u"Dec 2025"_s);
  // A month that is out of range or not two digits long comes back unchanged, so the user sees the
  // stored text and not a made-up month name.
  EXPECT_EQ(monthLabel(u"2025-00"_s), u"2025-00"_s);
  EXPECT_EQ(monthLabel(u"2025-4"_s), u"2025-4"_s);
  EXPECT_EQ(fmtDay(QString()), u"—"_s);
  EXPECT_EQ(fmtDay(u"2025-04-05"_s), u"5 Apr 2025"_s);
  EXPECT_EQ(fmtDay(u"2025-04-05 10:30:00"_s), u"5 Apr 2025"_s);
  // 23:30 at two hours behind UTC is 01:30 on the next day in UTC, hence 6 April although the text
  // says the 5th.
  EXPECT_EQ(fmtDay(u"2025-04-05T23:30:00-02:00"_s), u"6 Apr 2025"_s); // its UTC day
  EXPECT_EQ(fmtDay(u"next week"_s), u"—"_s);
  // The day is passed in, so the fallback results below don't depend on when the test runs.
  const QDate today(2026, 3, 15);
  EXPECT_EQ(stepMonth(u"2025-12"_s, 1, today), u"2026-01"_s);
  EXPECT_EQ(stepMonth(u"2025-01"_s, -1, today), u"2024-12"_s);
  // With no month, the step counts from the given day: March 2026 less one is February.
  EXPECT_EQ(stepMonth(QString(), -1, today), u"2026-02"_s);
  // Month 13 doesn't parse, so it is treated like a missing month: March 2026 plus one is April.
  // It doesn't roll over into January.
  EXPECT_EQ(stepMonth(u"2025-13"_s, 1, today), u"2026-04"_s);
  // With no fallback given, an error without a message yields empty text; the next check passes a
  // fallback and gets it back.
  EXPECT_EQ(errorText(std::make_exception_ptr(ApiError(500, QString()))), QString());
  EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("")), u"Could not build the file"_s),
            u"Could not build the file"_s);
}

// The role and the href must both match in full. A known href under another role, or the right one
// with a trailing slash, builds nothing and returns null.
TEST(PayrollRouter, OnlyThePrincipalsExactHrefs) {
  EXPECT_EQ(buildModuleScreen(u"teacher"_s, u"/employee-salary/register"_s), nullptr);
  EXPECT_EQ(buildModuleScreen(u"principal"_s, u"/employee-salary/register/"_s), nullptr);
  // The screen is built without a parent, so the unique_ptr has to own it.
  std::unique_ptr<QWidget> w(buildModuleScreen(u"principal"_s, u"/employee-salary/register"_s));
  EXPECT_TRUE(qobject_cast<SalaryRegisterScreen *>(w.get()));
}

// Four heads that cover the cases: a code stored as a number, two earnings, a kind that is neither
// earning nor deduction, and a label with a comma in it.
const Json twoHeads = Json::array({Json{{"code", 1}, {"label", "Basic"}, {"kind", "earning"}},
                                   Json{{"code", "HRA"}, {"label", "HRA"}, {"kind", "earning"}},
                                   Json{{"code", "X"}, {"label", "Odd"}, {"kind", "bonus"}},
                                   Json{{"code", "PF"}, {"label", "PF, employee"}, {"kind", "deduction"}}});
// A slip with mixed spellings on purpose: gross and the PF amount are text, the other amounts are
// numbers. Its line code "1" has to match the numeric head code 1. It has no line for head X and
// no employer ESI figure.
const Json slipA{{"name", "Asha Rao"},
                 {"employee_no", "E1"},
                 {"status", "paid"},
                 {"bank", {{"account_no", "123"}}},
                 {"paid_days", 26},
                 {"working_days", 26},
                 {"gross", "35,000"},
                 {"net", 33200},
                 {"deductions", 1800},
                 {"lines", Json::array({Json{{"code", "1"}, {"amount", 30000}}, Json{{"code", "HRA"}, {"amount", 0}},
                                        Json{{"code", "PF"}, {"amount", "1800"}}})},
                 {"employer", {{"pf_total", 1800}}}};

// Earnings go between the days paid and Gross, deductions between Gross and the Deductions total.
// The head of kind "bonus" gets no column, so every row must leave it out too or its cells would
// shift against the header.
TEST(RegisterCsv, HeadsAroundTheFixedColumnsAndZeroForMissingLines) {
  Json reg{{"heads", twoHeads}, {"items", Json::array({slipA, Json{{"name", "B, \"Bee\""}}})}};
  EXPECT_EQ(registerHeader(reg).join(u'|'),
            u"Employee No|Name|Days paid|Basic|HRA|Gross|PF, employee|Deductions|Net|Employer PF|Employer ESI|Status"_s);
  const QList<QStringList> rows = registerRows(reg);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].join(u'|'), u"E1|Asha Rao|26|30000|0|35000|1800|1800|33200|1800|0|paid"_s);
  // The second item has only a name. Head amounts and employer shares that are missing become 0,
  // while missing days, gross, deductions, net and status stay blank. The comma and quotes in the
  // name are still raw at this stage.
  EXPECT_EQ(rows[1].join(u'|'), u"|B, \"Bee\"||0|0||0|||0|0|"_s);
  reg["heads"] = Json::array();
  // Of the twelve columns above, three came from heads (Basic, HRA and PF), so nine fixed ones are
  // left.
  EXPECT_EQ(registerHeader(reg).size(), 9);
  // The note picks the singular for a count of 1 and adds the total when the reply has one; a
  // count of 0 gets the explanation instead.
  EXPECT_EQ(fileNoteLine(u"PF ECR return"_s, Json{{"count", 1}, {"total", 3600}}), u"PF ECR return: 1 employee, ₹3,600"_s);
  EXPECT_EQ(fileNoteLine(u"Bank salary file"_s, Json{{"count", 0}}),
            u"Bank salary file: 0 employees (nothing to put in it, so no file was saved)"_s);
}

// Common ground for the screen tests: a signed-in window on a scripted transport, with the
// platform plugins replaced by fakes. Replies are matched by method and full path, query included,
// so a test scripts them before the screen asks.
struct RegisterScreen : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  // The screen is opened without being told a month, so the scripted paths use the current one,
  // worked out once per test.
  const QString month = isoMonth(QDate::currentDate());
  QString path(const char *what, const QString &m) const {
    return u"/api/erp/hr/payroll/"_s + QString::fromLatin1(what) + u"?month="_s + m;
  }
  void SetUp() override {
    fakes = test::installFakePlugins();
    // The last part of this path is what the download message shows later, as "Downloaded x".
    fakes.share->savedAt = u"/downloads/x"_s;
    // The last snack outlives a single test, so text left by an earlier one could satisfy a check
    // here.
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  // The order matters: pending work finishes while the fakes are still installed, then the plugins
  // are reset, and last the objects waiting on deleteLater are destroyed, which Qt would otherwise
  // leave until an event loop handles them.
  void TearDown() override {
    settle();
    Plugins::resetForTest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Returns only after the first load has ended, so the replies for the current month must be
  // scripted before this call.
  SalaryRegisterScreen *open() {
    auto *s = new SalaryRegisterScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  // Waits for both signs of work, the busy flag and the loading state. The limit of 40 rounds
  // makes a screen that never finishes fail on the caller's checks instead of hanging the run. The
  // last settle lets the widgets catch up with the final state.
  static void waitIdle(SalaryRegisterScreen *s) {
    for (int i = 0; i < 40 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i)
      settle(1);
    settle(2);
  }
  // Several widgets can carry one name, and findChildren also returns hidden ones, so a single
  // lookup could land on the wrong one. A widget inside a hidden parent counts as not visible.
  static bool visibleNamed(QWidget *s, const QString &name) {
    for (QWidget *w : s->findChildren<QWidget *>(name))
      if (w->isVisible()) return true;
    return false;
  }
};

// A 404 for the register is not an error here: it means the month has no salaries yet, so the
// screen asks for the loss of pay and ends up filled with that preview.
TEST_F(RegisterScreen, AMonthNotGeneratedShowsItsLossOfPayAndNoFiles) {
  sw.fake->reply("GET", path("register", month), 404, Json{{"detail", "No salary"}});
  // The second row's "lop" is text that is no number and it has no "absent"; it must still get its
  // tile.
  sw.fake->reply("GET", path("lop", month), 200,
                 Json::array({Json{{"name", "Asha"}, {"employee_no", "E1"}, {"absent", 2}, {"lop", "2"}},
                              Json{{"name", "Ravi"}, {"employee_no", "E2"}, {"lop", "none"}}}));
  auto *s = open();
  EXPECT_TRUE(s->notGenerated());
  EXPECT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"Not generated yet"_s));
  EXPECT_TRUE(shown.contains(u"Asha  E1"_s));
  EXPECT_EQ(s->findChildren<QWidget *>(u"lopTile"_s).size(), 2);
  // The file and export buttons need a generated register, so they must not be offered for a mere
  // preview.
  EXPECT_FALSE(visibleNamed(s, u"file_bank"_s));
  EXPECT_FALSE(visibleNamed(s, u"registerCsv"_s));

  // a failing preview after the 404 shows only the error, and the stepper stays to move on
  const QString next = stepMonth(month, 1, QDate::currentDate());
  sw.fake->reply("GET", path("register", next), 404, Json{{"detail", "No salary"}});
  sw.fake->reply("GET", path("lop", next), 503, Json{{"detail", "Attendance is being rebuilt."}});
  // The month is changed through the real button, so the stepper's wiring is tested along with the
  // load.
  s->findChild<QWidget *>(u"monthStepper"_s)->findChild<QToolButton *>(u"nextMonth"_s)->click();
  waitIdle(s);
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  // The server's own sentence is shown, not a general one.
  EXPECT_EQ(s->error(), u"Attendance is being rebuilt."_s);
  EXPECT_FALSE(e2e::shownTexts(s).contains(u"Not generated yet"_s));
  EXPECT_TRUE(visibleNamed(s, u"nextMonth"_s));
}

TEST_F(RegisterScreen, ARegisterWithoutHeadsShowsTotalsOnlyAndTheFilesAsReceived) {
  // slipA is shared by several tests, so a copy is changed: the bank details are emptied and the
  // days paid removed.
  Json slip = slipA;
  slip["bank"] = Json::object();
  slip.erase("paid_days");
  // The reply has no "heads" at all, which is what makes the screen show totals only. The net
  // total is written as text with a comma to check that it is read and not shown as 0.
  sw.fake->reply("GET", path("register", month), 200,
                 Json{{"items", Json::array({slip})}, {"totals", {{"gross", 35000}, {"net", "33,200"}}}});
  sw.fake->reply("GET", u"/api/erp/hr/payroll/files/bank?month="_s + month, 200,
                 Json{{"count", 0}, {"warnings", Json::array({"Asha Rao has no bank account"})}});
  // The rupee sign takes several bytes in UTF-8, so a wrong encoding on the way to the saved file
  // would show in the byte comparison below.
  sw.fake->reply("GET", u"/api/erp/hr/payroll/files/pf_ecr?month="_s + month, 200,
                 Json{{"count", 1}, {"filename", "ECR.txt"}, {"content", "1001#~#Asha#~#₹"}, {"total", 3600}});
  // The upper-case ending checks that the file type is chosen without regard to case.
  sw.fake->reply("GET", u"/api/erp/hr/payroll/files/esi?month="_s + month, 200,
                 Json{{"count", 2}, {"filename", "esi.CSV"}, {"content", "a,b\n"}});
  auto *s = open();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(
      u"These payslips were made before Payroll Rules were switched on, so only their totals are known."_s));
  EXPECT_TRUE(shown.contains(u"1 payslip"_s));
  EXPECT_TRUE(shown.contains(u"E1 · paid"_s));
  EXPECT_TRUE(s->findChild<QWidget *>(u"noBankAccount"_s));
  EXPECT_TRUE(shown.contains(u"—"_s)); // no days paid
  // Opening the slip adds texts, and the earlier list is only a snapshot, so it is read again
  // afterwards.
  s->findChild<QToolButton *>(u"slipToggle"_s)->click();
  settle(2);
  shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"Allowances"_s));
  EXPECT_TRUE(shown.contains(u"₹33,200"_s)); // the net total written with commas

  // a count of 0 saves nothing and says why; the warning leads to the missing details
  run(s->buildFile(u"bank"_s));
  settle(2);
  EXPECT_TRUE(fakes.share->shared.empty());
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"•  Asha Rao has no bank account"_s));
  EXPECT_TRUE(e2e::shownTexts(s).contains(
      u"Bank salary file: 0 employees (nothing to put in it, so no file was saved)"_s));
  s->findChild<QPushButton *>(u"openPayrollDetails"_s)->click();
  // Stops here if nothing was pushed, since the next lines take the last element.
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  EXPECT_TRUE(qobject_cast<PayrollDetailsScreen *>(sw.navigator.pushed.back()));
  // The pushed screen is taken out of the navigator's list before it is deleted, so no dangling
  // pointer stays behind.
  delete sw.navigator.pushed.takeLast();

  run(s->buildFile(u"pf_ecr"_s));
  run(s->buildFile(u"esi"_s));
  settle(2);
  // The empty bank file added nothing, so the PF file is at index 0 and the ESI file at index 1.
  ASSERT_EQ(fakes.share->shared.size(), 2u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"ECR.txt"_s);
  EXPECT_EQ(fakes.share->shared[0].bytes, QByteArray("1001#~#Asha#~#₹"));
  EXPECT_EQ(fakes.share->shared[0].mimeType, u"text/plain"_s);
  EXPECT_EQ(fakes.share->shared[1].mimeType, u"text/csv"_s);
  EXPECT_EQ(lastSnack(), u"Downloaded x"_s);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"ESI contribution file: 2 employees"_s));

  run(s->exportRegister());
  ASSERT_EQ(fakes.share->shared.size(), 3u);
  EXPECT_EQ(fakes.share->shared[2].fileName, u"salary-register-"_s + month + u".csv"_s);
  // Without heads the header runs straight from Days paid to Gross and from Gross to Deductions.
  EXPECT_TRUE(fakes.share->shared[2].bytes.startsWith("Employee No,Name,Days paid,Gross,Deductions,Net,"));
}

TEST_F(RegisterScreen, AFailedFileKeepsTheRegisterAndAStaleMonthIsDropped) {
  const QString next = stepMonth(month, 1, QDate::currentDate());
  Json reg{{"heads", twoHeads}, {"items", Json::array({slipA})}};
  sw.fake->reply("GET", path("register", month), 200, reg);
  // Status 0 with the fail flag stands for a request that got no answer at all, unlike an HTTP
  // error status.
  sw.fake->reply("GET", u"/api/erp/hr/payroll/files/bank?month="_s + month, Scripted{.status = 0, .fail = true});
  auto *s = open();
  // the HRA of 0 is left out of the tile; PF, a deduction, is shown
  s->findChild<QToolButton *>(u"slipToggle"_s)->click();
  settle(2);
  QStringList shown = e2e::shownTexts(s);
  EXPECT_FALSE(shown.contains(u"HRA"_s));
  EXPECT_TRUE(shown.contains(u"PF, employee"_s));
  run(s->buildFile(u"bank"_s));
  // An empty name means no file is being built. It has to be cleared after a failure too, or the
  // button checked below would stay off and the user couldn't try again.
  EXPECT_EQ(s->building(), QString());
  EXPECT_TRUE(s->registerReply().has_value());
  EXPECT_TRUE(s->findChild<QWidget *>(u"fileNote"_s));
  EXPECT_TRUE(s->findChild<QPushButton *>(u"file_bank"_s)->isEnabled());

  // the old month answers late, after the user moved on: its register never shows
  sw.fake->reply("GET", path("register", next), Scripted{.status = 200, .body = "{\"items\": []}", .delay = {}});
  // The old month's reply is scripted anew with a name found nowhere else, so any trace of it on
  // the screen can be recognised.
  sw.fake->reply("GET", path("register", month), 200,
                 Json{{"items", Json::array({Json{{"name", "Late Reply"}}})}, {"heads", Json::array()}});
  // The reload is kept without waiting for it, the month is changed, and only then is it run to
  // its end. Its result therefore belongs to a month that is no longer selected and must be
  // dropped.
  auto first = s->reload();
  s->setMonth(next);
  run(std::move(first));
  waitIdle(s);
  EXPECT_FALSE(e2e::shownTexts(s).contains(u"Late Reply"_s));
  // The note about the failed bank file belonged to the old month. It may be gone or just hidden,
  // and both are accepted.
  EXPECT_FALSE(s->findChild<QWidget *>(u"fileNote"_s) && s->findChild<QWidget *>(u"fileNote"_s)->isVisible());
  // The new month's reply has no items, so "empty" proves that its own answer decided the state.
  EXPECT_EQ(s->state(), LoadingScreen::State::empty);
}

// ---- payroll details -----------------------------------------------------------------------

const Json detailsRow{{"staff_id", 7},
                      {"name", "Asha Rao"},
                      {"employee_no", "E1"},
                      {"designation", "Teacher"},
                      {"statutory", {{"pan", "ABCDE1234F"}, {"regime", "legacy"}, {"pf", false}, {"nominee", "Ravi"}}},
                      {"bank", {{"account_no", "991"}, {"branch_code", "B7"}}}};

// Builds on the register fixture for its window, fakes and clean-up, and adds helpers for the
// details form.
struct DetailsForm : RegisterScreen {
  PayrollDetailsForm *form(const Json &row) {
    auto *f = new PayrollDetailsForm(row, saved, &sw.window);
    f->show();
    return f;
  }
  // Fields are found by object name. A name that doesn't exist gives a null pointer and crashes
  // the test, so a renamed field has to be renamed here as well.
  static void type(PayrollDetailsForm *f, const char *name, const QString &t) {
    f->findChild<QLineEdit *>(QLatin1String(name))->setText(t);
  }
  // The flag is shared with the form, which turns it true after a successful save; the test keeps
  // its own hold on it.
  std::shared_ptr<bool> saved = std::make_shared<bool>(false);
};

// problem() reports one thing at a time, in the order PF, ESI, PAN. Each untick removes the first
// complaint and brings up the next; nullopt means the form can be sent.
TEST_F(DetailsForm, RequiredDetailsFollowTheTicksInOrder) {
  Json bare = detailsRow;
  bare["statutory"] = Json::object(); // nothing stored: PF and ESI apply
  auto *f = form(bare);
  EXPECT_EQ(f->problem(), u"PF applies to this employee, so enter their 12-digit UAN (or untick PF)."_s);
  f->findChild<QCheckBox *>(u"applies_pf"_s)->setChecked(false);
  EXPECT_EQ(f->problem(), u"ESI applies to this employee, so enter their ESIC IP number (or untick ESI)."_s);
  f->findChild<QCheckBox *>(u"applies_esi"_s)->setChecked(false);
  EXPECT_TRUE(f->problem()->startsWith(u"Enter the employee's PAN"_s));
  type(f, "pan", u"ABCDE1234F"_s);
  EXPECT_EQ(f->problem(), std::nullopt);
  // a declared amount that is no amount is said, not sent as nothing
  type(f, "declared80c", u"12k"_s);
  // The text is read through the optional on the next line, so the test must stop here if there is
  // none.
  ASSERT_TRUE(f->problem());
  EXPECT_TRUE(f->problem()->startsWith(u"80C investments"_s));
  // save() runs the same check itself: it shows the problem as its error and returns before any
  // request is made.
  run(f->save());
  EXPECT_EQ(f->error(), f->problem());
  EXPECT_EQ(sw.fake->count("PATCH", u"/api/erp/hr/payroll/details/7"_s), 0);
}

TEST_F(DetailsForm, SaveKeepsUnknownKeysSendsBlanksAsNoneAndIsSentOnce) {
  auto *f = form(detailsRow);
  type(f, "declared80c", u"1,50,000"_s);
  type(f, "esic", u"3100000000"_s);
  type(f, "holder", u"   "_s);
  // The body starts from the stored row, so keys without a field on the form, such as "nominee"
  // and "branch_code", go back unchanged. Typed values are laid over it: "1,50,000" becomes the
  // number 150000, and a holder of spaces only becomes null.
  const Json body = f->body();
  EXPECT_EQ(body["statutory"]["nominee"], "Ravi");
  EXPECT_EQ(body["statutory"]["regime"], "legacy"); // unchanged unless another choice is made
  EXPECT_EQ(body["statutory"]["pf"], false);
  EXPECT_EQ(body["statutory"]["uan"], Json());
  EXPECT_EQ(body["statutory"]["declared_80c"], 150000);
  // A declared amount left blank is sent as null, which keeps "not declared" apart from a declared
  // 0.
  EXPECT_EQ(body["statutory"]["declared_other"], Json());
  EXPECT_EQ(body["bank"]["branch_code"], "B7");
  EXPECT_EQ(body["bank"]["holder"], Json());
  EXPECT_EQ(body["bank"]["account_no"], "991");

  // the reply is lost, the user presses again: both presses carry one key
  sw.fake->reply("PATCH", u"/api/erp/hr/payroll/details/7"_s, Scripted{.status = 0, .fail = true});
  run(f->save());
  ASSERT_TRUE(f->error());
  // A failed save must leave the typed values in place, so that pressing again sends the same
  // details.
  EXPECT_EQ(f->findChild<QLineEdit *>(u"esic"_s)->text(), u"3100000000"_s);
  sw.fake->reply("PATCH", u"/api/erp/hr/payroll/details/7"_s, 200, Json::object());
  run(f->save());
  EXPECT_TRUE(*saved);
  QList<QByteArray> keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PATCH") keys << r.header("Idempotency-Key");
  ASSERT_EQ(keys.size(), 2);
  // Without this check, two requests that both lacked the header would compare as equal and pass.
  EXPECT_FALSE(keys[0].isEmpty());
  EXPECT_EQ(keys[0], keys[1]);
}

TEST_F(DetailsForm, ListCountsEveryRowAndSearchesNameNumberAndDesignation) {
  // This row keeps the stored bank details, which have an account number but no IFSC. That is
  // enough to count as having no bank account.
  Json noIfsc = detailsRow;
  noIfsc["name"] = "Bala";
  noIfsc["employee_no"] = "T-204";
  noIfsc["designation"] = "Driver";
  Json withBank = detailsRow;
  withBank["bank"] = {{"account_no", "12345678"}, {"ifsc", "HDFC0001234"}};
  sw.fake->reply("GET", u"/api/erp/hr/payroll/details"_s, 200, Json{{"items", Json::array({withBank, noIfsc})}});
  auto *s = new PayrollDetailsScreen(&sw.window);
  s->resize(900, 700);
  s->show();
  for (int i = 0; i < 40 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
  settle(2);
  QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"2 employees · 1 without a bank account"_s));
  // Only the last four digits of the account number are shown: 12345678 becomes ••••5678.
  EXPECT_TRUE(shown.contains(u"••••5678 · HDFC0001234"_s));
  EXPECT_TRUE(shown.contains(u"Bank account missing"_s));
  EXPECT_TRUE(shown.contains(u"ABCDE1234F · legacy regime"_s));
  // The search text is trimmed, compared without regard to case and matched on any part, so " t-20
  // " finds T-204.
  EXPECT_EQ(matchingRows(s->rows(), u" t-20 "_s).size(), 1u);
  EXPECT_EQ(matchingRows(s->rows(), u"DRIVER"_s).size(), 1u);
  s->setSearch(u"nobody"_s);
  settle(2);
  shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"No employee matches."_s));
  // The summary counts all rows, not the matching ones, so a search that finds nobody leaves it as
  // it was.
  EXPECT_TRUE(shown.contains(u"2 employees · 1 without a bank account"_s));
}

// ---- payroll rules -------------------------------------------------------------------------

TEST(PayrollRules, StoredSectionsLieOverTheDefaultsAndUnknownKeysStay) {
  // The merge works key by key inside a section: pf takes the stored rate of 10 and keeps the
  // default 8.33 beside it. A section stored as null falls back to its defaults whole, while null
  // slabs become an empty array, so code that walks the slabs gets a list.
  const Json merged = mergedRules(Json{{"pf", {{"enabled", true}, {"employee_rate", 10}, {"vpf", 2}}},
                                       {"pt", {{"slabs", nullptr}, {"state", "Goa"}}},
                                       {"esi", nullptr},
                                       {"gratuity", {{"enabled", true}}}});
  EXPECT_EQ(merged["pf"]["employee_rate"], 10);
  EXPECT_EQ(merged["pf"]["eps_rate"], 8.33);
  EXPECT_EQ(merged["pf"]["vpf"], 2);
  EXPECT_EQ(merged["esi"], payrollRuleDefaults()["esi"]);
  EXPECT_EQ(merged["pt"]["slabs"], Json::array());
  EXPECT_EQ(merged["pt"]["state"], "Goa");
  EXPECT_EQ(merged["days_basis"], "calendar");
  // a key of the document this screen does not know is written back, not dropped
  EXPECT_EQ(merged["gratuity"], (Json{{"enabled", true}}));

  Json rules = payrollRuleDefaults();
  applyPreset(rules, u"Maharashtra"_s);
  // A "to" of null marks the open top slab: 10000 still falls in the first slab, and from 10001 on
  // there is no upper limit.
  EXPECT_EQ(rules["pt"]["slabs"], Json::parse(R"([{"from":7501,"to":10000,"amount":175},{"from":10001,"to":null,"amount":200}])"));
  EXPECT_EQ(rules["pt"]["february_amount"], 300);
  // Choosing Custom changes only the state name. The slabs and the February amount of the last
  // preset stay as a starting point for editing.
  applyPreset(rules, u"Custom"_s);
  EXPECT_EQ(rules["pt"]["state"], "Custom");
  EXPECT_EQ(rules["pt"]["february_amount"], 300);
  EXPECT_EQ(rules["pt"]["slabs"].size(), 2u);
}

struct RulesScreen : RegisterScreen {
  // This member hides the path() helper of the base fixture, so within these tests "path" means
  // the settings address and takes no arguments.
  const QString path = u"/api/erp/settings/payroll_rules"_s;
  // Repeats the waiting loop because the inherited waitIdle accepts only a SalaryRegisterScreen.
  PayrollRulesScreen *openRules() {
    auto *s = new PayrollRulesScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 40 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return s;
  }
};

TEST_F(RulesScreen, AFailedReadKeepsSaveOffSoTheDefaultsNeverOverwriteTheRules) {
  sw.fake->reply("GET", path, 503, Json{{"detail", "Settings are unavailable."}});
  auto *s = openRules();
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_FALSE(s->findChild<QPushButton *>(u"saveRulesBar"_s)->isEnabled());
  // save() is called directly, past the disabled button, to show that the method itself also
  // refuses while the rules haven't been read.
  run(s->save());
  EXPECT_EQ(sw.fake->count("PUT", path), 0);
}

TEST_F(RulesScreen, EditsAreSavedWholeAndABadNumberIsRefusedWithASentence) {
  // The stored pt section has no slabs, so the slab edited below comes from the defaults;
  // "gratuity" is a section the screen doesn't know.
  sw.fake->reply("GET", path, 200,
                 Json{{"value", {{"pt", {{"enabled", true}, {"state", "Karnataka"}}}, {"gratuity", {{"on", 1}}}}}});
  sw.fake->reply("PUT", path, 200, Json::object());
  auto *s = openRules();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(s->findChild<QPushButton *>(u"saveRulesBar"_s)->isEnabled());
  // typing into a slab turns the state to Custom; a blank upper bound is no limit
  s->editSlab(0, u"to"_s, u"40000"_s);
  EXPECT_EQ(s->rules()["pt"]["state"], "Custom");
  s->editSlab(0, u"to"_s, u" "_s);
  EXPECT_EQ(s->rules()["pt"]["slabs"][0]["to"], Json());
  s->typeNumber(u"pt"_s, u"february_amount"_s, QString());
  EXPECT_EQ(s->rules()["pt"]["february_amount"], Json());
  // text that is no number is said, never stored as 0
  s->editSlab(0, u"amount"_s, u"two hundred"_s);
  // The refused text leaves the last good amount of 200 in the rules, so the rules alone don't
  // reveal the bad entry; save() has to stop on it separately.
  EXPECT_EQ(s->rules()["pt"]["slabs"][0]["amount"], 200);
  run(s->save());
  EXPECT_EQ(sw.fake->count("PUT", path), 0);
  EXPECT_TRUE(lastSnack().endsWith(u"fix it before saving."_s));
  // A readable value in the same field clears the refusal, and the next save goes through.
  s->editSlab(0, u"amount"_s, u"250"_s);
  s->typeNumber(u"pf"_s, u"eps_rate"_s, u"8.33"_s);
  run(s->save());
  // Exactly one PUT shows that the refused save wasn't queued and sent later.
  ASSERT_EQ(sw.fake->count("PUT", path), 1);
  Json sent;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") sent = test::FakeTransport::bodyOf(r)["value"];
  EXPECT_EQ(sent["pt"]["slabs"][0]["amount"], 250);
  // The whole document is sent, so the unknown section must come back as it was read or saving
  // would erase it.
  EXPECT_EQ(sent["gratuity"], (Json{{"on", 1}}));
  EXPECT_EQ(lastSnack(), u"Payroll rules saved; they apply to salaries generated from now on"_s);
}

} // namespace
} // namespace kavrel::payroll_hr

namespace kavrel::payroll_hr {
namespace {

// Counts the yearly increments from the lowest basic to the highest. By amount, 15000 / 1000 gives
// 15. By 3 percent compounded, 25000 is about 38,949 after 15 steps and 40,117 after 16, so the
// answer is 16. An increment of -5 never gets there, and the count stops at 60.
TEST(PayScales, StepsToTheTop) {
  struct Case {
    Json scale;
    // No value means the question has no answer, as with no maximum or an increment of 0. That
    // differs from 0 steps, where the scale already starts at its top.
    std::optional<int> steps;
  };
  const Case cases[] = {
      {Json{{"basic_min", 25000}, {"basic_max", 40000}, {"increment_type", "amount"}, {"increment_value", 1000}}, 15},
      {Json{{"basic_min", 25000}, {"basic_max", 40000}, {"increment_type", "percent"}, {"increment_value", 3}}, 16},
      {Json{{"basic_min", 40000}, {"basic_max", 40000}, {"increment_type", "amount"}, {"increment_value", 1000}}, 0},
      {Json{{"basic_min", 25000}, {"basic_max", 40000}, {"increment_type", "amount"}, {"increment_value", -5}}, 60},
      {Json{{"basic_min", 25000}, {"basic_max", nullptr}, {"increment_value", 1000}}, std::nullopt},
      {Json{{"basic_min", 25000}, {"basic_max", 40000}, {"increment_value", 0}}, std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(payScaleSteps(c.scale), c.steps) << c.scale.dump();
}

struct ScaleForm : RegisterScreen {
  // Without a scale the form creates a new one; with a scale it edits that one under its id.
  PayScaleForm *form(std::optional<Json> scale) {
    auto *f = new PayScaleForm(std::move(scale), nullptr, &sw.window);
    f->resize(600, 700);
    f->show();
    settle(1);
    return f;
  }
};

// Nothing is sent before the required fields read; a blank maximum goes as none, an edit to the
// scale's own path, and a figure that does not read is named instead of sent as 0.
TEST_F(ScaleForm, ChecksBeforeSendingAndSendsWhatWasTyped) {
  PayScaleForm *f = form(std::nullopt);
  run(f->save());
  EXPECT_EQ(f->errorText(), u"Name and starting basic are required"_s);
  f->nameField()->setText(u"  TGT "_s);
  f->basicField()->setText(u"32,000"_s);
  f->incrementField()->setText(u"three"_s);
  run(f->save());
  // The required fields are checked first, so the unreadable increment is reported only once name
  // and starting basic are filled in.
  EXPECT_EQ(f->errorText(), u"Yearly increment must be a number"_s);
  f->incrementField()->setText(u"3"_s);
  f->setIncrementType(u"percent"_s);
  sw.fake->reply("POST", u"/api/erp/hr/pay/scales"_s, 201, Json{{"id", "n"}});
  run(f->save());
  ASSERT_FALSE(sw.fake->requests.empty());
  // This refers to an entry in the transport's list, so it is read in full before the second
  // form's save adds another request.
  const HttpRequest &sent = sw.fake->requests.back();
  EXPECT_EQ(sent.method, "POST");
  const Json body = test::FakeTransport::bodyOf(sent);
  EXPECT_EQ(body["name"], "TGT");
  EXPECT_EQ(body["basic_min"], 32000);
  EXPECT_TRUE(body["basic_max"].is_null());
  EXPECT_EQ(body["increment_type"], "percent");
  // The month was never touched, so this is the form's own starting value of 4; the edit below
  // shows that a stored 7 is kept instead.
  EXPECT_EQ(body["increment_month"], 4);
  EXPECT_EQ(body["active"], true);
  EXPECT_TRUE(f->saved());

  PayScaleForm *e = form(Json{{"id", "s1"}, {"name", "PRT"}, {"basic_min", 25000}, {"increment_value", 1000},
                              {"increment_month", 7}});
  sw.fake->reply("PUT", u"/api/erp/hr/pay/scales/s1"_s, 200, Json{{"id", "s1"}});
  run(e->save());
  EXPECT_EQ(sw.fake->requests.back().method, "PUT");
  EXPECT_EQ(test::FakeTransport::bodyOf(sw.fake->requests.back())["increment_month"], 7);
  // a scale stored without "active" opens ticked
  EXPECT_EQ(test::FakeTransport::bodyOf(sw.fake->requests.back())["active"], true);
}

} // namespace
} // namespace kavrel::payroll_hr
