// The payroll kit's texts and the salary register on a scripted service: the month not yet
// generated, a failing preview, a register without heads, the statutory files as received,
// and a reply of a month the user has left.
#include "core/net/api_error.h"
#include "core/values/clock.h"
#include "core/values/export_text.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/payroll/pay_scales_screen.h"
#include "features/payroll/payroll_details_screen.h"
#include "features/payroll/payroll_hr_common.h"
#include "features/payroll/payroll_hr_module.h"
#include "features/payroll/payroll_rules_screen.h"
#include "features/payroll/salary_register_screen.h"
#include "features/payroll/salary_revisions_screen.h"
#include "features/payroll/staff_exits_screen.h"
#include "features/payroll/staff_transfers_screen.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace kavrel::payroll_hr {
namespace {

using test::run;
using test::Scripted;
using test::settle;

// Checks three readings of the same value side by side: the number used in sums, the text put in a
// field, and the whole rupees shown.
TEST(PayrollKit, NumbersAndMoneyTexts) {
  // Null and "" give an empty text, while true and "abc" give "0"; all four count as 0 in sums.
  // Money is rounded with halves away from zero: 2.5 gives ₹3 and -1500.5 gives -₹1,501. What
  // rounds to zero loses its minus, so -0.4 is ₹0. "1,2" is no valid grouping, and 1e400 is too
  // large for a double; both read as 0.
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
    // Adds the input to the message of whichever of the three checks fails.
    SCOPED_TRACE(c.in.dump());
    EXPECT_EQ(toNum(c.in), c.num);
    EXPECT_EQ(numText(c.in), QString::fromUtf8(c.text));
    EXPECT_EQ(rupees(c.in), QString::fromUtf8(c.money));
  }
}

// Amounts to the paisa are written by hand; they must read as Qt's shortest form would give them,
// and grouped texts as the pattern reads them.
TEST(PayrollKit, PaiseAndGroupedTextsReadAsTheGeneralForms) {
  // The scales carry the same run of figures from a few rupees up to about two hundred crore. At
  // scale 1 the second value is -19993 / 100 = -199.93. The step of 7 is prime to 100, so the runs
  // pass through every pair of final digits.
  for (const double scale : {1.0, 997.0, 1e5 + 3, 1e7 - 1}) {
    for (qint64 c = -20000; c <= 20000; c += 7) {
      const double v = std::round(c * scale) / 100;
      // A whole amount is expected without decimals, anything else in Qt's shortest form that
      // reads back to the same double. An ASSERT stops at the first mismatch instead of printing
      // thousands.
      ASSERT_EQ(numText(v), v == std::floor(v) ? QString::number(qint64(v)) : QString::number(v, 'g', QLocale::FloatingPointShortest))
          << c * scale;
    }
  }
  // The edges of the whole-number form: 1e15 is still written out, while 2e15 below gives "0".
  // Negative zero must come out as "0" without a sign.
  for (const double v : {1e15, -1e15, 999999999999999.0, -0.0, -7.0})
    EXPECT_EQ(numText(v), QString::number(qint64(v))) << v;
  // Values that do not end at the paisa, or are too large for that to be exact in a double. They
  // need the general form: 0.1 + 0.2 has to keep all the digits that set it apart from 0.3.
  for (const double v : {0.1 + 0.2, 1e-7, 123456789.125, 999999999.99, 1e14 + 0.5, -0.05})
    EXPECT_EQ(numText(v), QString::number(v, 'g', QLocale::FloatingPointShortest)) << v;
  EXPECT_EQ(numText(std::nan("")), u"0"_s);
  EXPECT_EQ(numText(2e15), u"0"_s);
  // Grouped texts, good and malformed, are compared with the shared reader instead of with typed
  // results, so the two cannot drift apart. Where that reader finds no number, toNum must give 0.
  for (const char *t : {"1,23,456.50", "-35,000", "+1,000.5", "1,000.", "1,2", ",100", "1,0000", "1,000,00", "१,000",
                        " 1,000 ", "1,000e3", "12,345,678.9", "1234,567"})
    EXPECT_EQ(toNum(Json(t)), numberOfText(QString::fromUtf8(t)).value_or(0)) << t;
}

// A month text that does not read is shown as it came, as with month 00 or a one-digit month; a
// day that does not read becomes a dash. In the zoned case 23:30 at two hours behind UTC is 01:30
// on the next day, hence 6 April.
TEST(PayrollKit, DaysMonthsAndSteps) {
  EXPECT_EQ(monthLabel(u"2025-12"_s), u"Dec 2025"_s);
  EXPECT_EQ(monthLabel(u"2025-00"_s), u"2025-00"_s);
  EXPECT_EQ(monthLabel(u"2025-4"_s), u"2025-4"_s);
  EXPECT_EQ(fmtDay(QString()), u"—"_s);
  EXPECT_EQ(fmtDay(u"2025-04-05"_s), u"5 Apr 2025"_s);
  EXPECT_EQ(fmtDay(u"2025-04-05 10:30:00"_s), u"5 Apr 2025"_s);
  EXPECT_EQ(fmtDay(u"2025-04-05T23:30:00-02:00"_s), u"6 Apr 2025"_s); // its UTC day
  EXPECT_EQ(fmtDay(u"next week"_s), u"—"_s);
  // A fixed today keeps the steps independent of the date of the run. Real months step across the
  // year's end; an empty or impossible month steps from today's instead, so "2025-13" plus one is
  // 2026-04, the month after March 2026.
  const QDate today(2026, 3, 15);
  EXPECT_EQ(stepMonth(u"2025-12"_s, 1, today), u"2026-01"_s);
  EXPECT_EQ(stepMonth(u"2025-01"_s, -1, today), u"2024-12"_s);
  EXPECT_EQ(stepMonth(QString(), -1, today), u"2026-02"_s);
  EXPECT_EQ(stepMonth(u"2025-13"_s, 1, today), u"2026-04"_s);
  // An error without a message gives an empty text unless the caller passes a sentence to fall
  // back on.
  EXPECT_EQ(errorText(std::make_exception_ptr(ApiError(500, QString()))), QString());
  EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("")), u"Could not build the file"_s),
            u"Could not build the file"_s);
}

// The route must match exactly, role as well as path: another role or one trailing slash gives
// null. The screen is built without a parent, so the unique_ptr has to delete it.
TEST(PayrollRouter, OnlyThePrincipalsExactHrefs) {
  EXPECT_EQ(buildModuleScreen(u"teacher"_s, u"/employee-salary/register"_s), nullptr);
  EXPECT_EQ(buildModuleScreen(u"principal"_s, u"/employee-salary/register/"_s), nullptr);
  std::unique_ptr<QWidget> w(buildModuleScreen(u"principal"_s, u"/employee-salary/register"_s));
  EXPECT_TRUE(qobject_cast<SalaryRegisterScreen *>(w.get()));
}

// Codes come as numbers and as texts; code 1 here must meet the line with code "1" in the slip
// below. The head of kind "bonus" is neither an earning nor a deduction and gets no column. The
// comma in the last label makes the file quote it.
const Json twoHeads = Json::array({Json{{"code", 1}, {"label", "Basic"}, {"kind", "earning"}},
                                   Json{{"code", "HRA"}, {"label", "HRA"}, {"kind", "earning"}},
                                   Json{{"code", "X"}, {"label", "Odd"}, {"kind", "bonus"}},
                                   Json{{"code", "PF"}, {"label", "PF, employee"}, {"kind", "deduction"}}});
// A complete payslip with mixed number forms, used by several tests below. Its HRA of 0 matters
// twice: the register file keeps the column, while the tile on screen leaves the line out.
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

TEST(RegisterCsv, HeadsAroundTheFixedColumnsAndZeroForMissingLines) {
  Json reg{{"heads", twoHeads}, {"items", Json::array({slipA, Json{{"name", "B, \"Bee\""}}})}};
  // Earnings stand between the paid days and the gross, deductions between the gross and their
  // total. The positions must be the same in the header and the rows, or figures land under the
  // wrong title.
  EXPECT_EQ(registerHeader(reg).join(u'|'),
            u"Employee No|Name|Days paid|Basic|HRA|Gross|PF, employee|Deductions|Net|Employer PF|Employer ESI|Status"_s);
  const QList<QStringList> rows = registerRows(reg);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].join(u'|'), u"E1|Asha Rao|26|30000|0|35000|1800|1800|33200|1800|0|paid"_s);
  // In a slip with only a name, the heads and the employer's shares become 0, but the days, gross,
  // deductions, net and status stay blank, as they are not known.
  EXPECT_EQ(rows[1].join(u'|'), u"|B, \"Bee\"||0|0||0|||0|0|"_s);
  // the file is written straight from the reply: the same text as the cells' CSV, guards and
  // quotes included
  reg["items"].push_back(Json{{"name", "=HYPERLINK(\"x\")"}, {"employee_no", "-E2"}, {"status", "on\nhold"}, {"net", -12.5},
                              {"gross", "1,23,456.75"}, {"paid_days", nullptr}, {"employer", {{"pf_total", -0.05}, {"esi", ""}}}});
  // Two writers produce the same file, one from the reply and one from the cells, and must agree
  // to the byte. The added row has what is hardest to write: a text that a spreadsheet would run
  // as a formula, an employee number starting with a minus, a line break, a quote, a null and an
  // empty amount.
  EXPECT_EQ(registerCsv(reg), csvText(registerHeader(reg), registerRows(reg)));
  reg["heads"] = Json::array();
  // Twelve columns less the three that come from heads leaves nine.
  EXPECT_EQ(registerHeader(reg).size(), 9);
  EXPECT_EQ(fileNoteLine(u"PF ECR return"_s, Json{{"count", 1}, {"total", 3600}}), u"PF ECR return: 1 employee, ₹3,600"_s);
  EXPECT_EQ(fileNoteLine(u"Bank salary file"_s, Json{{"count", 0}}),
            u"Bank salary file: 0 employees (nothing to put in it, so no file was saved)"_s);
}

// Base of the screens in this kit: a signed-in window, fake plugins and the current month, which
// is the month a register opens on. The later fixtures for details, rules and pay scales build on
// it.
struct RegisterScreen : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  const QString month = isoMonth(QDate::currentDate());
  // The month is part of the scripted address here, so each month has its own reply and a request
  // for the wrong month does not get this one's.
  QString path(const char *what, const QString &m) const {
    return u"/api/erp/hr/payroll/"_s + QString::fromLatin1(what) + u"?month="_s + m;
  }
  // The share plugin is told to report a saved path, whose last part is what the user reads later
  // as "Downloaded x". The window is shown because several checks use isVisible(), which is false
  // for a widget in a hidden window.
  void SetUp() override {
    fakes = test::installFakePlugins();
    fakes.share->savedAt = u"/downloads/x"_s;
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  // Lets running work finish while the fake plugins are still there, then resets them. Deferred
  // deletions are delivered by hand at the end, since they are not run by ordinary event
  // processing, and the widgets would otherwise last into the next test.
  void TearDown() override {
    settle();
    Plugins::resetForTest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  SalaryRegisterScreen *open() {
    auto *s = new SalaryRegisterScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  // Waits in small steps for the screen to stop loading, 40 at the most, and does not fail by
  // itself; a screen that hangs is caught by the caller's next check. The extra settle lets the
  // redraw after the last reply take place.
  static void waitIdle(SalaryRegisterScreen *s) {
    for (int i = 0; i < 40 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i)
      settle(1);
    settle(2);
  }
  // Several widgets can share a name while an earlier one waits for deletion, so any visible one
  // is enough. Needs the window to be shown.
  static bool visibleNamed(QWidget *s, const QString &name) {
    for (QWidget *w : s->findChildren<QWidget *>(name))
      if (w->isVisible()) return true;
    return false;
  }
};

// A 404 for the register is not an error but the sign that the month has no payslips; the screen
// then asks for the loss of pay preview. Other failures are told as errors, as the second half
// shows with the preview itself.
TEST_F(RegisterScreen, AMonthNotGeneratedShowsItsLossOfPayAndNoFiles) {
  sw.fake->reply("GET", path("register", month), 404, Json{{"detail", "No salary"}});
  sw.fake->reply("GET", path("lop", month), 200,
                 Json::array({Json{{"name", "Asha"}, {"employee_no", "E1"}, {"absent", 2}, {"lop", "2"}},
                              Json{{"name", "Ravi"}, {"employee_no", "E2"}, {"lop", "none"}}}));
  auto *s = open();
  EXPECT_TRUE(s->notGenerated());
  EXPECT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"Not generated yet"_s));
  EXPECT_TRUE(shown.contains(u"Asha  E1"_s));
  // Both rows get a tile, also the one whose loss of pay is the text "none" and no number.
  EXPECT_EQ(s->findChildren<QWidget *>(u"lopTile"_s).size(), 2);
  EXPECT_FALSE(visibleNamed(s, u"file_bank"_s));
  EXPECT_FALSE(visibleNamed(s, u"registerCsv"_s));

  // a failing preview after the 404 shows only the error, and the stepper stays to move on
  const QString next = stepMonth(month, 1, QDate::currentDate());
  sw.fake->reply("GET", path("register", next), 404, Json{{"detail", "No salary"}});
  sw.fake->reply("GET", path("lop", next), 503, Json{{"detail", "Attendance is being rebuilt."}});
  // The stepper is pressed as a user would, so the check covers the way from the button to the two
  // reads of the next month.
  s->findChild<QWidget *>(u"monthStepper"_s)->findChild<QToolButton *>(u"nextMonth"_s)->click();
  waitIdle(s);
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_EQ(s->error(), u"Attendance is being rebuilt."_s);
  EXPECT_FALSE(e2e::shownTexts(s).contains(u"Not generated yet"_s));
  EXPECT_TRUE(visibleNamed(s, u"nextMonth"_s));
}

// Covers payslips stored without heads: the register shows only totals, and each payroll file is
// passed on exactly as the service wrote it.
TEST_F(RegisterScreen, ARegisterWithoutHeadsShowsTotalsOnlyAndTheFilesAsReceived) {
  // The common slip is copied and loses its bank account and its paid days, so the tile has to
  // mark the first as missing and show a dash for the second.
  Json slip = slipA;
  slip["bank"] = Json::object();
  slip.erase("paid_days");
  sw.fake->reply("GET", path("register", month), 200,
                 Json{{"items", Json::array({slip})}, {"totals", {{"gross", 35000}, {"net", "33,200"}}}});
  sw.fake->reply("GET", u"/api/erp/hr/payroll/files/bank?month="_s + month, 200,
                 Json{{"count", 0}, {"warnings", Json::array({"Asha Rao has no bank account"})}});
  sw.fake->reply("GET", u"/api/erp/hr/payroll/files/pf_ecr?month="_s + month, 200,
                 Json{{"count", 1}, {"filename", "ECR.txt"}, {"content", "1001#~#Asha#~#₹"}, {"total", 3600}});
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
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  EXPECT_TRUE(qobject_cast<PayrollDetailsScreen *>(sw.navigator.pushed.back()));
  // The navigator's list keeps the pushed screen, so it is taken out of the list and deleted in
  // one step; the list is left without a pointer to a deleted widget.
  delete sw.navigator.pushed.takeLast();

  run(s->buildFile(u"pf_ecr"_s));
  run(s->buildFile(u"esi"_s));
  settle(2);
  // Only two files were handed over: the bank file with a count of 0 did not reach the plugin.
  ASSERT_EQ(fakes.share->shared.size(), 2u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"ECR.txt"_s);
  // The bytes are the reply's text in UTF-8, rupee sign included. The type follows the name's
  // ending whatever its case: ECR.txt is plain text and esi.CSV is CSV. The snack names the last
  // part of the path that the plugin saved to.
  EXPECT_EQ(fakes.share->shared[0].bytes, QByteArray("1001#~#Asha#~#₹"));
  EXPECT_EQ(fakes.share->shared[0].mimeType, u"text/plain"_s);
  EXPECT_EQ(fakes.share->shared[1].mimeType, u"text/csv"_s);
  EXPECT_EQ(lastSnack(), u"Downloaded x"_s);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"ESI contribution file: 2 employees"_s));

  run(s->exportRegister());
  ASSERT_EQ(fakes.share->shared.size(), 3u);
  EXPECT_EQ(fakes.share->shared[2].fileName, u"salary-register-"_s + month + u".csv"_s);
  // With no heads in the reply the columns go from the paid days straight to the gross.
  EXPECT_TRUE(fakes.share->shared[2].bytes.startsWith("Employee No,Name,Days paid,Gross,Deductions,Net,"));
}

TEST_F(RegisterScreen, AFailedFileKeepsTheRegisterAndAStaleMonthIsDropped) {
  const QString next = stepMonth(month, 1, QDate::currentDate());
  Json reg{{"heads", twoHeads}, {"items", Json::array({slipA})}};
  sw.fake->reply("GET", path("register", month), 200, reg);
  // The request for the bank file gets no reply at all. The register already loaded must stay as
  // it is, with the problem told in a note beside it.
  sw.fake->reply("GET", u"/api/erp/hr/payroll/files/bank?month="_s + month, Scripted{.status = 0, .fail = true});
  auto *s = open();
  // the HRA of 0 is left out of the tile; PF, a deduction, is shown
  s->findChild<QToolButton *>(u"slipToggle"_s)->click();
  settle(2);
  QStringList shown = e2e::shownTexts(s);
  EXPECT_FALSE(shown.contains(u"HRA"_s));
  EXPECT_TRUE(shown.contains(u"PF, employee"_s));
  run(s->buildFile(u"bank"_s));
  // An empty name means that no file is being built. If it stayed set after the failure, the
  // button could not be pressed again, which the check on file_bank below confirms.
  EXPECT_EQ(s->building(), QString());
  EXPECT_TRUE(s->registerReply().has_value());
  EXPECT_TRUE(s->findChild<QWidget *>(u"fileNote"_s));
  EXPECT_TRUE(s->findChild<QPushButton *>(u"file_bank"_s)->isEnabled());

  // the old month answers late, after the user moved on: its register never shows
  sw.fake->reply("GET", path("register", next), Scripted{.status = 200, .body = "{\"items\": []}", .delay = {}});
  sw.fake->reply("GET", path("register", month), 200,
                 Json{{"items", Json::array({Json{{"name", "Late Reply"}}})}, {"heads", Json::array()}});
  // The reload of the old month is started and not waited for. The month is changed while it is
  // open, and only then is it run to its end, so its reply arrives for a month no longer shown.
  auto first = s->reload();
  s->setMonth(next);
  run(std::move(first));
  waitIdle(s);
  EXPECT_FALSE(e2e::shownTexts(s).contains(u"Late Reply"_s));
  // The note belonged to a file of the old month. It may be gone or merely hidden, and either will
  // do.
  EXPECT_FALSE(s->findChild<QWidget *>(u"fileNote"_s) && s->findChild<QWidget *>(u"fileNote"_s)->isVisible());
  // The new month's reply has no items, so an empty state proves that this reply, and not the late
  // one with a row, filled the screen.
  EXPECT_EQ(s->state(), LoadingScreen::State::empty);
}

// ---- payroll details -----------------------------------------------------------------------

const Json detailsRow{{"staff_id", 7},
                      {"name", "Asha Rao"},
                      {"employee_no", "E1"},
                      {"designation", "Teacher"},
                      {"statutory", {{"pan", "ABCDE1234F"}, {"regime", "legacy"}, {"pf", false}, {"nominee", "Ravi"}}},
                      {"bank", {{"account_no", "991"}, {"branch_code", "B7"}}}};

// Opens the form that edits one employee's payroll details. It takes the service set-up from the
// register's fixture and fills fields by their object names.
struct DetailsForm : RegisterScreen {
  PayrollDetailsForm *form(const Json &row) {
    auto *f = new PayrollDetailsForm(row, saved, &sw.window);
    f->show();
    return f;
  }
  static void type(PayrollDetailsForm *f, const char *name, const QString &t) {
    f->findChild<QLineEdit *>(QLatin1String(name))->setText(t);
  }
  // Shared with the form, which sets it to true after a successful save. A test can read it
  // without touching the form again.
  std::shared_ptr<bool> saved = std::make_shared<bool>(false);
};

// One problem is told at a time, in a fixed order: the UAN, the ESIC number, then the PAN.
// Unticking a scheme takes away its demand and brings the next one up.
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
  ASSERT_TRUE(f->problem());
  EXPECT_TRUE(f->problem()->startsWith(u"80C investments"_s));
  // save() checks the form again by itself. It shows the same sentence as problem() and sends no
  // request, so the check does not rest on the state of a button.
  run(f->save());
  EXPECT_EQ(f->error(), f->problem());
  EXPECT_EQ(sw.fake->count("PATCH", u"/api/erp/hr/payroll/details/7"_s), 0);
}

TEST_F(DetailsForm, SaveKeepsUnknownKeysSendsBlanksAsNoneAndIsSentOnce) {
  // The stored row has keys that the form has no field for, a nominee and a branch code, and a
  // regime outside its choices. All must come back in the body, or saving one field would wipe
  // them.
  auto *f = form(detailsRow);
  type(f, "declared80c", u"1,50,000"_s);
  type(f, "esic", u"3100000000"_s);
  type(f, "holder", u"   "_s);
  const Json body = f->body();
  EXPECT_EQ(body["statutory"]["nominee"], "Ravi");
  EXPECT_EQ(body["statutory"]["regime"], "legacy"); // unchanged unless another choice is made
  EXPECT_EQ(body["statutory"]["pf"], false);
  // A field left blank is sent as null and so says that there is no value. The same holds for the
  // holder, where only spaces were typed. The amount with commas goes out as the number 150000.
  EXPECT_EQ(body["statutory"]["uan"], Json());
  EXPECT_EQ(body["statutory"]["declared_80c"], 150000);
  EXPECT_EQ(body["statutory"]["declared_other"], Json());
  EXPECT_EQ(body["bank"]["branch_code"], "B7");
  EXPECT_EQ(body["bank"]["holder"], Json());
  EXPECT_EQ(body["bank"]["account_no"], "991");

  // the reply is lost, the user presses again: both presses carry one key
  sw.fake->reply("PATCH", u"/api/erp/hr/payroll/details/7"_s, Scripted{.status = 0, .fail = true});
  // The reply is lost, so the client cannot know whether the change was stored. The typed values
  // stay in the form, and the second press repeats the same write.
  run(f->save());
  ASSERT_TRUE(f->error());
  EXPECT_EQ(f->findChild<QLineEdit *>(u"esic"_s)->text(), u"3100000000"_s);
  sw.fake->reply("PATCH", u"/api/erp/hr/payroll/details/7"_s, 200, Json::object());
  run(f->save());
  EXPECT_TRUE(*saved);
  QList<QByteArray> keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PATCH") keys << r.header("Idempotency-Key");
  ASSERT_EQ(keys.size(), 2);
  EXPECT_FALSE(keys[0].isEmpty());
  // An equal key lets the service see the second request as a repeat of the first and not as
  // another change.
  EXPECT_EQ(keys[0], keys[1]);
}

// The UAN, ESIC and account numbers keep every key typed; what is no number of digits, or too
// long, is refused at save with a sentence and nothing is sent.
TEST_F(DetailsForm, NumbersKeepEveryKeyTypedAndAreRefusedWithASentence) {
  auto *f = form(detailsRow);
  auto *uan = f->findChild<QLineEdit *>(u"uan"_s);
  // Real key presses go through the field's length limit and validator, whereas setText() is not
  // checked by a validator. The 14 digits must all stay, so the user sees what was typed and is
  // told that 12 is the most.
  QTest::keyClicks(uan, u"10012345678901"_s);
  EXPECT_EQ(uan->text(), u"10012345678901"_s);
  EXPECT_EQ(f->problem(), u"UAN can be at most 12 characters (14 typed)"_s);
  run(f->save());
  EXPECT_EQ(f->error(), f->problem());
  EXPECT_EQ(sw.fake->count("PATCH", u"/api/erp/hr/payroll/details/7"_s), 0);
  const struct {
    const char *field;
    QString typed, problem;
  } cases[] = {
      {"uan", u"1001234567a8"_s, u"UAN can hold digits only"_s},
      {"esic", u"31-000 0000"_s, u"ESIC IP number can hold digits only"_s},
      {"esic", u"310000000000000001"_s, u"ESIC IP number can be at most 17 characters (18 typed)"_s},
      {"accountNo", u"5010 0123 4567"_s, u"Account number can hold digits only"_s},
      {"accountNo", u"501001234567890123456"_s, u"Account number can be at most 20 characters (21 typed)"_s},
  };
  for (const auto &c : cases) {
    // Clears all three fields before each case, so the text of the case before cannot be what the
    // problem is about.
    for (const char *name : {"uan", "esic", "accountNo"}) type(f, name, QString());
    auto *field = f->findChild<QLineEdit *>(QLatin1String(c.field));
    field->clear();
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(field->text(), c.typed);
    EXPECT_EQ(f->problem(), c.problem) << c.typed.toStdString();
  }
}

TEST_F(DetailsForm, ListCountsEveryRowAndSearchesNameNumberAndDesignation) {
  // Bala's account has a number but no IFSC, and counts as missing: a bank transfer needs both.
  // Removing the regime from the same row gives the case in which the school's default applies.
  Json noIfsc = detailsRow;
  noIfsc["name"] = "Bala";
  noIfsc["employee_no"] = "T-204";
  noIfsc["designation"] = "bus driver";
  noIfsc["statutory"].erase("regime");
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
  // Only the last four digits are shown: 12345678 becomes ••••5678.
  EXPECT_TRUE(shown.contains(u"••••5678 · HDFC0001234"_s));
  EXPECT_TRUE(shown.contains(u"Bank account missing"_s));
  // the regime, the school default and the designation as the service sent them
  EXPECT_TRUE(shown.contains(u"PAN · regime"_s));
  EXPECT_TRUE(shown.contains(u"ABCDE1234F · legacy regime"_s));
  EXPECT_TRUE(shown.contains(u"ABCDE1234F · school default"_s));
  EXPECT_TRUE(shown.contains(u"T-204 · bus driver"_s));
  // The search ignores blanks around it and letter case: " t-20 " finds T-204 and "DRIVER" finds
  // the bus driver.
  EXPECT_EQ(matchingRows(s->rows(), u" t-20 "_s).size(), 1u);
  EXPECT_EQ(matchingRows(s->rows(), u"DRIVER"_s).size(), 1u);
  s->setSearch(u"nobody"_s);
  settle(2);
  shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"No employee matches."_s));
  // The summary counts all employees, not the matches, so it stays at 2 while the search shows
  // none.
  EXPECT_TRUE(shown.contains(u"2 employees · 1 without a bank account"_s));
}

// ---- payroll rules -------------------------------------------------------------------------

TEST(PayrollRules, StoredSectionsLieOverTheDefaultsAndUnknownKeysStay) {
  // Each section is merged key by key: the stored rate of 10 wins, and the eps_rate that is not
  // stored comes from the defaults as 8.33. A section stored as null falls back to the defaults
  // whole, while null slabs become an empty list, so the code that goes through them always has
  // one.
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

  // A known state replaces the slabs and the February amount. "Custom" changes only the state's
  // name and keeps the figures, so a user starts from the last preset instead of from nothing.
  Json rules = payrollRuleDefaults();
  applyPreset(rules, u"Maharashtra"_s);
  EXPECT_EQ(rules["pt"]["slabs"], Json::parse(R"([{"from":7501,"to":10000,"amount":175},{"from":10001,"to":null,"amount":200}])"));
  EXPECT_EQ(rules["pt"]["february_amount"], 300);
  applyPreset(rules, u"Custom"_s);
  EXPECT_EQ(rules["pt"]["state"], "Custom");
  EXPECT_EQ(rules["pt"]["february_amount"], 300);
  EXPECT_EQ(rules["pt"]["slabs"].size(), 2u);
}

// Here path is the one address of the rules document, and it hides the register fixture's function
// of the same name.
struct RulesScreen : RegisterScreen {
  const QString path = u"/api/erp/settings/payroll_rules"_s;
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
  // Calls save() directly, past the disabled button. It must refuse by itself, as the form holds
  // only defaults after the failed read and a PUT would write them over the stored rules.
  run(s->save());
  EXPECT_EQ(sw.fake->count("PUT", path), 0);
}

TEST_F(RulesScreen, EditsAreSavedWholeAndABadNumberIsRefusedWithASentence) {
  // The stored document names a state but no slabs, so the slab edited below comes from the
  // defaults. Its gratuity section is unknown to the screen and has to come back unchanged.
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
  // The slab keeps its last good amount of 200 while the text is wrong. The save is refused until
  // a number is typed, so the user is not left believing that the new text was stored.
  EXPECT_EQ(s->rules()["pt"]["slabs"][0]["amount"], 200);
  run(s->save());
  EXPECT_EQ(sw.fake->count("PUT", path), 0);
  EXPECT_TRUE(lastSnack().endsWith(u"fix it before saving."_s));
  s->editSlab(0, u"amount"_s, u"250"_s);
  s->typeNumber(u"pf"_s, u"eps_rate"_s, u"8.33"_s);
  // Typing 250 has cleared the refusal, and the same save now goes through. The count of 1 also
  // shows that the earlier one sent nothing.
  run(s->save());
  ASSERT_EQ(sw.fake->count("PUT", path), 1);
  Json sent;
  // The rules travel under "value", as they are read. The loop keeps the last PUT.
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") sent = test::FakeTransport::bodyOf(r)["value"];
  EXPECT_EQ(sent["pt"]["slabs"][0]["amount"], 250);
  EXPECT_EQ(sent["gratuity"], (Json{{"on", 1}}));
  EXPECT_EQ(lastSnack(), u"Payroll rules saved; they apply to salaries generated from now on"_s);
}

} // namespace
} // namespace kavrel::payroll_hr

namespace kavrel::payroll_hr {
namespace {

// Counts the yearly increments needed to reach the top of a scale, or gives none where no answer
// exists.
TEST(PayScales, StepsToTheTop) {
  struct Case {
    Json scale;
    std::optional<int> steps;
  };
  // By amount, 15000 / 1000 is 15 steps. By percent, 25000 grows by 3% a year: 15 steps reach
  // about 38949, so the 16th passes 40000. Start equal to top takes 0. An increment of -5 never
  // arrives, and the count stops at 60. No maximum, or an increment of 0, gives no value at all.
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

// Opens the pay scale form: without a scale it makes a new one, with a scale it edits that one.
struct ScaleForm : RegisterScreen {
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
  // With name and basic filled the next check is reached. The increment is a word, so it is named
  // in the message and not sent as 0.
  f->incrementField()->setText(u"three"_s);
  run(f->save());
  EXPECT_EQ(f->errorText(), u"Yearly increment must be a number"_s);
  f->incrementField()->setText(u"3"_s);
  f->setIncrementType(u"percent"_s);
  sw.fake->reply("POST", u"/api/erp/hr/pay/scales"_s, 201, Json{{"id", "n"}});
  run(f->save());
  ASSERT_FALSE(sw.fake->requests.empty());
  // A reference into the transport's growing list, so it is used up before the second form sends
  // its own request.
  const HttpRequest &sent = sw.fake->requests.back();
  EXPECT_EQ(sent.method, "POST");
  const Json body = test::FakeTransport::bodyOf(sent);
  // The typed "  TGT " loses its blanks and "32,000" becomes the number 32000. The month 4 and the
  // active flag were not touched; they are what a new scale starts with.
  EXPECT_EQ(body["name"], "TGT");
  EXPECT_EQ(body["basic_min"], 32000);
  EXPECT_TRUE(body["basic_max"].is_null());
  EXPECT_EQ(body["increment_type"], "percent");
  EXPECT_EQ(body["increment_month"], 4);
  EXPECT_EQ(body["active"], true);
  EXPECT_TRUE(f->saved());

  PayScaleForm *e = form(Json{{"id", "s1"}, {"name", "PRT"}, {"basic_min", 25000}, {"increment_value", 1000},
                              {"increment_month", 7}});
  sw.fake->reply("PUT", u"/api/erp/hr/pay/scales/s1"_s, 200, Json{{"id", "s1"}});
  run(e->save());
  EXPECT_EQ(sw.fake->requests.back().method, "PUT");
  // The stored month 7 is kept. Falling back to the form's usual 4 would move the increment of
  // everyone on the scale.
  EXPECT_EQ(test::FakeTransport::bodyOf(sw.fake->requests.back())["increment_month"], 7);
  // a scale stored without "active" opens ticked
  EXPECT_EQ(test::FakeTransport::bodyOf(sw.fake->requests.back())["active"], true);
}

// A band whose top is below its start, and a name past the record's 120 characters, are refused
// with a sentence; the name is kept whole as typed, never cut.
TEST_F(ScaleForm, RefusesATopBelowTheStartAndANameTooLong) {
  PayScaleForm *f = form(std::nullopt);
  // Counts only the creations of a scale, so other requests that the window makes do not disturb
  // the zero expected after each refusal.
  const auto scalePosts = [&] {
    return std::count_if(sw.fake->requests.begin(), sw.fake->requests.end(), [](const HttpRequest &r) {
      return r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/hr/pay/scales";
    });
  };
  auto posts = [&] { return scalePosts(); };
  f->nameField()->setText(u"TGT"_s);
  f->basicField()->setText(u"50000"_s);
  // The top of 30000 lies below the start of 50000, so no basic could fit the band.
  f->maximumField()->setText(u"30000"_s);
  run(f->save());
  EXPECT_EQ(f->errorText(), u"Maximum basic cannot be less than the starting basic"_s);
  EXPECT_EQ(posts(), 0);

  f->maximumField()->setText(u"50000"_s); // a top equal to the start is a band of one step
  const QString longName = QString(125, u'n');
  f->nameField()->clear();
  // Typed key by key, so a length limit on the field would show as a shorter text. All 125
  // characters must stay, and the counter tells how far over the user is.
  QTest::keyClicks(f->nameField(), longName);
  EXPECT_EQ(f->nameField()->text(), longName);
  auto *over = f->nameField()->findChild<QLabel *>(u"lengthOver"_s);
  ASSERT_TRUE(over);
  EXPECT_TRUE(over->isVisibleTo(f));
  EXPECT_EQ(over->text(), u"125/120"_s);
  run(f->save());
  EXPECT_EQ(f->errorText(), u"Name can be at most 120 characters (125 typed)"_s);
  EXPECT_EQ(posts(), 0);

  // Exactly 120 characters are allowed: the counter goes away and the save passes. The count of 1
  // covers all three saves of this test.
  f->nameField()->setText(longName.left(120));
  EXPECT_FALSE(over->isVisibleTo(f));
  sw.fake->reply("POST", u"/api/erp/hr/pay/scales"_s, 201, Json{{"id", "n"}});
  run(f->save());
  ASSERT_EQ(posts(), 1);
  EXPECT_EQ(test::FakeTransport::bodyOf(sw.fake->requests.back())["name"], longName.left(120).toStdString());
}


// ---- revisions, increments and their history ---------------------------------------------------

TEST(SalaryRevisions, PayNowScaleBandsAndWhatThePreviewSays) {
  // The pay is read from the profile's payroll block, where components and an older single figure
  // can stand side by side and amounts may have commas. Components that are missing read as 0.
  Json staff{{"id", "t1"}, {"first_name", "Asha"}, {"status", "active"},
             {"profile", {{"payroll", {{"basicSalary", 30000}, {"components", {{"basic", 0}, {"hra", "6,000"}}}}}}}};
  const Json now = currentPayOf(StaffRecord::fromJson(staff));
  EXPECT_EQ(now["basic"], 30000.0); // the components' 0 falls back on the basic salary
  EXPECT_EQ(now["hra"], 6000.0);
  EXPECT_EQ(now["da"], 0.0);
  EXPECT_EQ(grossOf(currentPayOf(std::nullopt)), 0);
  // Gross is 20000 + 5000 + 3000 + 2000 = 30000. Deductions of 1500 are part of the record but are
  // not taken off.
  EXPECT_EQ(grossOf(Json{{"basic", 20000}, {"da", 5000}, {"hra", 3000}, {"otherAllowances", 2000}, {"deductions", 1500}}), 30000);

  const Json band{{"name", "PRT"}, {"basic_min", 25000}, {"basic_max", 40000}};
  const Json open{{"name", "Office"}, {"basic_min", 16000}, {"basic_max", nullptr}};
  EXPECT_EQ(scaleChoiceLabel(band), u"PRT (₹25,000 to ₹40,000)"_s);
  EXPECT_EQ(scaleChoiceLabel(open), u"Office (₹16,000+)"_s);
  const struct {
    const Json *scale;
    double basic;
    bool warned;
  } cases[] = {{&band, 45000, true}, {&band, 24999, true}, {&band, 40000, false}, {&open, 90000, false}, {&open, 15000, true}};
  for (const auto &c : cases) EXPECT_EQ(!outsideScaleWarning(*c.scale, c.basic).isEmpty(), c.warned) << c.basic;
  EXPECT_EQ(outsideScaleWarning(band, 45000), u"Basic is outside PRT."_s);

  // April is only half covered because the change starts on the 16th, so its line names the share
  // of 50%. A full month, with a share of 1, has no such remark.
  const Json preview{{"old_gross", 30000}, {"new_gross", 33000},
                     {"arrears", Json::array({Json{{"month", "2025-04"}, {"amount", 1500}, {"share", 0.5}},
                                              Json{{"month", "2025-05"}, {"amount", 3000}, {"share", 1}}})},
                     {"arrears_total", 4500}};
  EXPECT_EQ(previewLines(preview, u"2025-04-16"_s),
            (QStringList{u"Gross ₹30,000 to ₹33,000 a month from 16 Apr 2025."_s,
                         u"Arrears for months already on a payslip, paid in the next salary run:"_s,
                         u"Apr 2025: ₹1,500 (for 50% of the month)"_s, u"May 2025: ₹3,000"_s, u"Total arrears ₹4,500"_s}));
  EXPECT_EQ(previewLines(Json{{"old_gross", 1}, {"new_gross", 2}}, u"2025-04-16"_s).back(),
            u"No months already paid from that date, so there are no arrears."_s);
  EXPECT_EQ(revisionKindLabel(u"scale"_s), u"Place on a pay scale"_s);
  EXPECT_EQ(revisionKindLabel(u"bonus"_s), u"bonus"_s);
  // No arrears gives a dash whether or not they were paid. With an amount, a null month means
  // still owed and a month names the run that paid it.
  EXPECT_EQ(arrearsText(Json{{"arrears_total", 0}}), u"—"_s);
  EXPECT_EQ(arrearsText(Json{{"arrears_total", 4500}, {"arrears_paid_in", nullptr}}), u"₹4,500 · owed"_s);
  EXPECT_EQ(arrearsText(Json{{"arrears_total", 4500}, {"arrears_paid_in", "2025-06"}}), u"₹4,500 · paid in Jun 2025"_s);
}

// Base for revisions, exits and transfers. It offers two scales, one of them out of use, and
// leaves the staff list to each test.
struct Revisions : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", u"/api/erp/hr/pay/scales"_s, 200, Json{{"items", Json::array({
        Json{{"id", "p1"}, {"name", "PRT"}, {"basic_min", 25000}, {"basic_max", 40000}, {"active", true}},
        Json{{"id", "p2"}, {"name", "Old"}, {"basic_min", 1000}, {"active", false}}})}});
  }
  void TearDown() override {
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The address carries the paging of the staff list. Calling this again replaces the reply, which
  // is how a test shows pay that changed after a save.
  void staff(const Json &rows) { sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200, Json{{"items", rows}}); }
  // Works for any screen that has busy() and state(). The widget goes into the test window, which
  // owns it, and is then waited for until its first load has ended.
  template <typename T> T *open(T *t) {
    t->setParent(&sw.window);
    t->resize(900, 700);
    t->show();
    for (int i = 0; i < 40 && (t->busy() || t->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return t;
  }
  // The picker on screen: a redrawn one waits for its deletion before it.
  static KvPicker *shownPicker(QWidget *t, const QString &name) {
    const auto all = t->findChildren<KvPicker *>(name);
    return all.isEmpty() ? nullptr : all.back();
  }
  // A gross of 30000 + 3600 + 6000 = 39600, the figure that the revision form is expected to show
  // as the present pay.
  static Json asha() {
    return Json{{"id", "t1"}, {"employee_no", "E1"}, {"first_name", "Asha"}, {"status", "active"},
                {"profile", {{"payroll", {{"components", {{"basic", 30000}, {"da", 3600}, {"hra", 6000}}}}}}}};
  }
  // The idempotency keys of all POSTs to one path, in order of sending. With bodies given, the
  // body of each request is added at the same place as its key.
  static QStringList keysOf(const test::FakeTransport &fake, const QString &path, std::vector<Json> *bodies = nullptr) {
    QStringList keys;
    for (const HttpRequest &r : fake.requests)
      if (r.method == "POST" && test::FakeTransport::pathOf(r) == path) {
        keys << QString::fromLatin1(r.header("Idempotency-Key"));
        if (bodies) bodies->push_back(test::FakeTransport::bodyOf(r));
      }
    return keys;
  }
};

TEST_F(Revisions, OnlyActiveStaffArePickedAndTheBodyFollowsTheForm) {
  staff(Json::array({asha(), Json{{"id", "t2"}, {"first_name", "Ravi"}, {"status", "Active"}}}));
  auto *t = open(new ReviseTab);
  ASSERT_EQ(t->state(), LoadingScreen::State::filled);
  ASSERT_EQ(t->staff().size(), 1u); // "Active" is not "active"
  EXPECT_FALSE(t->saveButton()->isVisibleTo(t));
  t->pick(u"t1"_s);
  EXPECT_TRUE(t->saveButton()->isVisibleTo(t));
  EXPECT_EQ(t->amountField(0)->text(), u"30000"_s);
  EXPECT_EQ(t->amountField(4)->text(), u"0"_s);
  // The present gross comes from the stored pay and does not depend on what is typed in the
  // fields.
  EXPECT_EQ(t->findChild<QLabel *>(u"grossNow"_s)->text(), u"₹39,600"_s);
  // a scale placement needs its scale; the first choice says so
  t->setKind(u"scale"_s);
  settle(1);
  // A placement on a scale says nothing without the scale, so the save waits for one. For a plain
  // revision the scale may stay open, and the first choice then reads "No change".
  EXPECT_FALSE(t->saveButton()->isEnabled());
  EXPECT_EQ(shownPicker(t, u"revisionScale"_s)->combo()->itemText(0), u"Choose a scale…"_s);
  EXPECT_EQ(shownPicker(t, u"revisionScale"_s)->combo()->count(), 2); // the scale not in use is not offered
  t->setScale(u"p1"_s);
  EXPECT_TRUE(t->saveButton()->isEnabled());
  t->amountField(0)->setText(u"45,000"_s);
  // setText() does not emit textEdited, the signal for changes made by the user, so the test sends
  // it to make the form react as it does to typing.
  Q_EMIT t->amountField(0)->textEdited(t->amountField(0)->text());
  EXPECT_EQ(t->findChild<QLabel *>(u"outsideScale"_s)->text(), u"Basic is outside PRT."_s);
  t->reasonField()->setText(u"  Promoted to TGT "_s);
  Json b = t->body();
  EXPECT_EQ(b["components"]["basic"], 45000);
  EXPECT_EQ(b["pay_scale_id"], "p1");
  EXPECT_EQ(b["reason"], "Promoted to TGT");
  // A blank order number is left out, while the scale is always named and is null when there is
  // none. The reason goes out without its outer blanks.
  EXPECT_FALSE(b.contains("order_no"));
  EXPECT_EQ(b["effective_from"], ss(isoDay(Clock::today())));
  t->setKind(u"revision"_s);
  t->setScale(QString());
  settle(1);
  EXPECT_TRUE(t->body()["pay_scale_id"].is_null());
  EXPECT_EQ(shownPicker(t, u"revisionScale"_s)->combo()->itemText(0), u"No change"_s);
  // an amount that does not read is named, and nothing goes out
  t->amountField(1)->setText(u"12abc"_s);
  Q_EMIT t->amountField(1)->textEdited(t->amountField(1)->text());
  EXPECT_EQ(t->amountProblem(), u"New DA must be a number"_s);
  EXPECT_FALSE(t->previewButton()->isEnabled());
  EXPECT_FALSE(t->saveButton()->isEnabled());
  // Calls the save past its disabled button. The form has to refuse by itself, and the missing key
  // shows that no request went out.
  run(t->apply());
  EXPECT_TRUE(keysOf(*sw.fake, u"/api/erp/hr/pay/revisions"_s).isEmpty());
}

// A preview may only be shown for the figures it was worked out from. A changed amount or date
// drops it; the kind of revision does not change the sums and leaves it.
TEST_F(Revisions, APreviewLastsUntilTheDateOrAnAmountChangesAndASaveGoesOnce) {
  staff(Json::array({asha()}));
  auto *t = open(new ReviseTab);
  t->pick(u"t1"_s);
  const QString previewPath = u"/api/erp/hr/pay/revisions/preview"_s;
  sw.fake->reply("POST", previewPath, 422, Json{{"detail", "The date is before the employee joined."}});
  run(t->doPreview());
  EXPECT_EQ(t->previewError(), u"The date is before the employee joined."_s);
  EXPECT_FALSE(t->preview());
  sw.fake->reply("POST", previewPath, 200, Json{{"old_gross", 39600}, {"new_gross", 42600}, {"arrears", Json::array()}});
  run(t->doPreview());
  // A preview that succeeds takes away the sentence of the one before, so the two are not shown
  // together.
  EXPECT_TRUE(t->previewError().isEmpty());
  ASSERT_TRUE(t->preview());
  EXPECT_TRUE(t->findChild<QWidget *>(u"arrearsPreview"_s));
  t->setKind(u"promotion"_s); // kind and scale leave it
  EXPECT_TRUE(t->preview());
  t->amountField(0)->setText(u"33000"_s);
  Q_EMIT t->amountField(0)->textEdited(t->amountField(0)->text());
  EXPECT_FALSE(t->preview());
  run(t->doPreview());
  ASSERT_TRUE(t->preview());
  t->setEffectiveFrom(u"2025-04-01"_s);
  EXPECT_FALSE(t->preview());

  t->orderField()->setText(u"HR/2026/41"_s);
  const QString savePath = u"/api/erp/hr/pay/revisions"_s;
  sw.fake->reply("POST", savePath, Scripted{.status = 0, .fail = true}); // the reply is lost
  run(t->apply());
  EXPECT_EQ(t->orderField()->text(), u"HR/2026/41"_s); // kept for the retry
  EXPECT_EQ(t->amountField(0)->text(), u"33000"_s);
  sw.fake->reply("POST", savePath, 201, Json{{"arrears_total", 4500}});
  // The list read again after the save carries a pay without DA or HRA, so the form must show
  // 33000 and 0. This tells values read from the service apart from the ones typed before.
  staff(Json::array({Json{{"id", "t1"}, {"employee_no", "E1"}, {"first_name", "Asha"}, {"status", "active"},
                          {"profile", {{"payroll", {{"components", {{"basic", 33000}}}}}}}}}));
  run(t->apply());
  for (int i = 0; i < 20 && t->busy(); ++i) settle(1);
  EXPECT_EQ(lastSnack(), u"Saved. ₹4,500 arrears will be paid in the next salary run."_s);
  EXPECT_TRUE(t->orderField()->text().isEmpty());
  EXPECT_EQ(t->amountField(0)->text(), u"33000"_s); // the pay as now stored
  EXPECT_EQ(t->amountField(1)->text(), u"0"_s);
  std::vector<Json> bodies;
  const QStringList keys = keysOf(*sw.fake, savePath, &bodies);
  // The first save was lost on its way back and the second repeats it under one key, so the
  // service can keep from recording the revision twice. The second body still holds the order
  // number and the kind chosen before.
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[0], keys[1]);
  EXPECT_EQ(bodies[1]["order_no"], "HR/2026/41");
  EXPECT_EQ(bodies[1]["kind"], "promotion");
}

TEST_F(Revisions, WithNoActiveStaffTheEmployeePickerHasNothingAndAFailedReadSaysWhy) {
  staff(Json::array());
  auto *t = open(new ReviseTab);
  // An empty staff list is a good answer: the form stays, with a picker that cannot be opened.
  // Only the failed read further down turns the screen to its error state.
  ASSERT_EQ(t->state(), LoadingScreen::State::filled);
  EXPECT_FALSE(t->findChild<KvPicker *>(u"revisionEmployee"_s)->isPickable());
  EXPECT_FALSE(t->saveButton()->isVisibleTo(t));
  sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 500, Json{{"detail", "Staff list unavailable"}});
  t->refreshButton()->click(); // past the read cache
  for (int i = 0; i < 20 && t->busy(); ++i) settle(1);
  EXPECT_EQ(t->state(), LoadingScreen::State::error);
  EXPECT_TRUE(e2e::shownTexts(t).contains(u"Staff list unavailable"_s));
}

TEST_F(Revisions, IncrementsTickWhoCanBeGivenKeepTicksOnReloadAndApplyOnce) {
  const QString month = isoMonth(Clock::today());
  const QString path = u"/api/erp/hr/pay/increments?month="_s + month;
  // Of the three only Asha can be given an increment: Ravi is at the top of his scale and Tara has
  // had hers. Both of their ticks are switched off, and the button counts 1.
  sw.fake->reply("GET", path, 200, Json{{"items", Json::array({
      Json{{"staff_id", 1}, {"name", "Asha"}, {"basic", 30000}, {"new_basic", 31000}},
      Json{{"staff_id", 2}, {"name", "Ravi"}, {"basic", 40000}, {"new_basic", 40000}, {"at_max", true}},
      Json{{"staff_id", 3}, {"name", "Tara"}, {"basic", 30000}, {"new_basic", 31000}, {"done", true}}})}});
  auto *t = open(new IncrementTab);
  ASSERT_EQ(t->rows().size(), 3u);
  EXPECT_EQ(t->giveButton()->text(), u"Give 1 increment"_s);
  const auto ticks = t->findChildren<QCheckBox *>(u"incrementTick"_s);
  ASSERT_EQ(ticks.size(), 3);
  EXPECT_FALSE(ticks[1]->isEnabled());
  EXPECT_FALSE(ticks[2]->isEnabled());
  EXPECT_TRUE(e2e::shownTexts(t).contains(u"At the top of the scale"_s));
  EXPECT_TRUE(e2e::shownTexts(t).contains(u"Given"_s));
  // Taking off the only tick leaves nothing to give, so the button goes off. The reload that
  // follows must not tick the row again against the user's wish.
  ticks[0]->setChecked(false);
  EXPECT_FALSE(t->giveButton()->isEnabled());
  run(t->reload()); // the same month keeps the ticks
  EXPECT_TRUE(t->selection().isEmpty());
  sw.fake->reply("GET", u"/api/erp/hr/pay/increments?month="_s + stepMonth(month, 1, Clock::today()), 200,
                 Json{{"items", Json::array()}});
  t->setMonth(stepMonth(month, 1, Clock::today()));
  for (int i = 0; i < 20 && t->busy(); ++i) settle(1);
  EXPECT_TRUE(e2e::shownTexts(t).contains(
      u"No one is on a pay scale whose increment falls in this month. Place employees on a scale from \"Revise a salary\"."_s));
  // Coming back to the month is a new start and not a reload, so the tick removed earlier is set
  // again.
  t->setMonth(month);
  for (int i = 0; i < 20 && t->busy(); ++i) settle(1);
  EXPECT_EQ(t->selection(), QStringList{u"1"_s}); // back to every row that can be given

  t->setScaleAllowances(false);
  sw.fake->reply("POST", u"/api/erp/hr/pay/increments"_s, Scripted{.status = 0, .fail = true});
  run(t->apply());
  // After the lost reply the selection is unchanged, so the second apply asks for the same thing
  // and can carry the same key.
  EXPECT_EQ(t->selection(), QStringList{u"1"_s});
  sw.fake->reply("POST", u"/api/erp/hr/pay/increments"_s, 200, Json{{"applied", Json::array({Json::object()})}, {"arrears_total", 4500}});
  run(t->apply());
  EXPECT_EQ(lastSnack(), u"1 increment given; ₹4,500 arrears in the next run"_s);
  std::vector<Json> bodies;
  const QStringList keys = keysOf(*sw.fake, u"/api/erp/hr/pay/increments"_s, &bodies);
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[0], keys[1]);
  // The whole body is compared: the numeric staff id goes out as text, only ticked rows are named,
  // and the allowances choice is sent even when off.
  EXPECT_EQ(bodies[1], (Json{{"month", ss(month)}, {"staff_ids", Json::array({"1"})}, {"scale_allowances", false}}));
  // The count comes from the applied list. Arrears of 0 are left out of the sentence.
  EXPECT_EQ(incrementsGivenSentence(Json{{"applied", Json::array({1, 2, 3})}, {"arrears_total", 0}}), u"3 increments given"_s);
}

// A kind that has no label of its own, like "special", is shown as it is stored, and the null
// order number becomes a dash.
TEST_F(Revisions, HistoryCardsSayTheKindTheGrossAndTheArrears) {
  sw.fake->reply("GET", u"/api/erp/hr/pay/revisions"_s, 200, Json{{"items", Json::array({
      Json{{"name", "Asha"}, {"employee_no", "E1"}, {"effective_from", "2025-04-01"}, {"kind", "special"}, {"scale", "PRT"},
           {"reason", "Board order"}, {"old_gross", 30000}, {"new_gross", 33000}, {"arrears_total", 6000},
           {"arrears_paid_in", "2025-06"}, {"order_no", nullptr}}})}});
  auto *t = open(new RevisionHistoryTab);
  ASSERT_EQ(t->state(), LoadingScreen::State::filled);
  const QStringList shown = e2e::shownTexts(t);
  for (const QString &text : {u"E1 · from 1 Apr 2025"_s, u"special"_s, u"PRT · Board order"_s, u"₹30,000 → ₹33,000"_s,
                              u"₹6,000 · paid in Jun 2025"_s, u"—"_s})
    EXPECT_TRUE(shown.contains(text)) << text.toStdString();
  sw.fake->reply("GET", u"/api/erp/hr/pay/revisions"_s, 200, Json{{"items", Json::array()}});
  t->refreshButton()->click(); // past the read cache
  for (int i = 0; i < 20 && t->busy(); ++i) settle(1);
  EXPECT_TRUE(e2e::shownTexts(t).contains(u"No revisions yet."_s));
}


// ---- staff exits -------------------------------------------------------------------------------

TEST(StaffExits, StagePillsClearanceSettlementAndTheNoticeRead) {
  const struct {
    const char *status, *shown;
  } pills[] = {{"submitted", "Submitted"}, {"accepted", "Accepted"}, {"completed", "Completed"}, {"withdrawn", "Withdrawn"},
               {"on_hold", "on_hold"}};
  // Known stages get their caption; an unknown one such as "on_hold" is shown as the service wrote
  // it. The pill has no parent here, so the unique_ptr deletes it.
  for (const auto &p : pills) {
    std::unique_ptr<KvChip> pill(exitStatusPill(QString::fromLatin1(p.status)));
    EXPECT_EQ(pill->label(), QString::fromLatin1(p.shown));
  }
  EXPECT_EQ(clearanceText(Json::object()), u"0 of 0"_s);
  // The number cleared is cut to a whole one, 2.7 to 2, and the total is the length of the
  // clearance list.
  EXPECT_EQ(clearanceText(Json{{"cleared", 2.7}, {"clearance", Json::array({1, 2, 3})}}), u"2 of 3"_s);
  EXPECT_EQ(settlementText(Json::object()), u"—"_s);
  // A settlement without a net figure counts as not worked out and shows a dash, not ₹0.
  EXPECT_EQ(settlementText(Json{{"settlement", Json{{"lines", Json::array()}}}}), u"—"_s);
  EXPECT_EQ(settlementText(Json{{"settlement", Json{{"net", 12500}}}}), u"₹12,500"_s);
  const struct {
    const char *typed;
    int days;
    const char *problem; // the sentence of a notice refused, nullptr when it reads
  } notices[] = {{"", 0, nullptr},
                 {" 45 ", 45, nullptr},
                 {"0", 0, nullptr},
                 {"365", 365, nullptr},
                 {"abc", 0, "Notice period must be a number"},
                 {"thirty", 0, "Notice period must be a number"},
                 {"30.5", 0, "Notice period must be a whole number"},
                 {"-3", 0, "Notice period cannot be negative"},
                 {"366", 0, "Notice period cannot exceed 365"}};
  for (const auto &n : notices) {
    const BoundedNumber read = noticeDays(QString::fromLatin1(n.typed));
    // Whole days from 0 to 365 are read, and blank is a valid way to leave the notice out. A
    // refused text must give its exact sentence; the number is compared only where there is no
    // problem.
    EXPECT_EQ(read.problem, n.problem ? std::optional(QString::fromUtf8(n.problem)) : std::nullopt) << n.typed;
    if (!n.problem) EXPECT_EQ(read.whole().value_or(0), n.days) << n.typed;
  }
}

// Adds the exit record and the detail view of one leaving to the revisions fixture, whose window,
// staff list and helpers it uses.
struct Exits : Revisions {
  // A leaving in a given stage with one of two clearance items done. The keys in extra replace
  // those of the record whole and are not merged into them, so a test that passes a new clearance
  // list must also set "cleared" to match.
  static Json exitRecord(const char *status, Json extra = Json::object()) {
    Json x{{"id", "x1"}, {"name", "Meera Iyer"}, {"employee_no", "E7"}, {"designation", "TGT"}, {"status", status},
           {"kind_label", "Resignation"}, {"submitted_on", "2025-05-01"}, {"last_working_day", "2025-05-31"},
           {"notice_days", 30}, {"notice_served", 12},
           {"clearance", Json::array({Json{{"key", "library"}, {"label", "Library books returned"}, {"done", true}},
                                      Json{{"key", "assets"}, {"label", "Keys handed back"}, {"done", false}}})},
           {"cleared", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it) x[it.key()] = it.value();
    return x;
  }
  // The settlement is scripted before the view is made, because the view reads it while opening;
  // the settle then lets that reply arrive.
  ExitDetail *detail(const Json &x, const Json &settlement) {
    sw.fake->reply("GET", u"/api/erp/hr/moves/exits/x1/settlement"_s, 200, settlement);
    auto *d = new ExitDetail(x, &sw.window, &sw.window);
    d->resize(900, 800);
    d->show();
    settle(4);
    return d;
  }
  // Gives the first widget of this name that can be seen within w, or null. Tests use the null to
  // show that a button is not offered, whether it is hidden or was never made.
  static QWidget *shown(QWidget *w, const QString &name) {
    for (QWidget *c : w->findChildren<QWidget *>(name))
      if (c->isVisibleTo(w)) return c;
    return nullptr;
  }
};

// A suggestion with nothing saved yet: 20000 to pay and 12000 to recover, a net of 8000 to the
// employee. The notice line has no basis, which the form must accept.
const Json kSuggested{{"saved", nullptr},
                      {"suggested", Json{{"lines", Json::array({Json{{"key", "salary"}, {"label", "Salary for May"}, {"kind", "payable"},
                                                                     {"amount", 20000}, {"basis", "31 days of basic"}},
                                                                Json{{"key", "notice"}, {"label", "Notice not served"},
                                                                     {"kind", "recoverable"}, {"amount", 12000}}})}}},
                      {"service", Json{{"joined", "2015-06-01"}, {"years", 9}, {"months", 11}}}};

TEST_F(Exits, TheListShowsEachStageAndARecordedLeavingOpensInProgress) {
  // Each filter of the list is a read of its own with the status in the address, so the two
  // replies cannot be mixed up.
  sw.fake->reply("GET", u"/api/erp/hr/moves/exits?status=open"_s, 200, Json{{"items", Json::array({exitRecord("submitted")})}});
  sw.fake->reply("GET", u"/api/erp/hr/moves/exits?status=completed"_s, 200, Json{{"items", Json::array()}});
  auto *list = open(new StaffExitsScreen);
  ASSERT_EQ(list->rows().size(), 1u);
  const QStringList texts = e2e::shownTexts(list);
  for (const QString &t : {u"E7 · TGT"_s, u"submitted 1 May 2025"_s, u"31 May 2025"_s, u"1 of 2"_s, u"—"_s, u"Submitted"_s})
    EXPECT_TRUE(texts.contains(t)) << t.toStdString();
  list->setFilter(u"completed"_s);
  for (int i = 0; i < 20 && list->busy(); ++i) settle(1);
  EXPECT_TRUE(e2e::shownTexts(list).contains(u"None."_s));

  staff(Json::array({asha()}));
  auto *form = qobject_cast<ExitForm *>(list->addExit());
  ASSERT_TRUE(form);
  settle(4);
  ASSERT_EQ(form->staff().size(), 1u);
  form->choose(u"t1"_s);
  EXPECT_FALSE(form->recordButton()->isEnabled()); // no last working day yet
  form->setLastWorkingDay(u"2025-06-30"_s);
  EXPECT_TRUE(form->recordButton()->isEnabled());
  form->setKind(u"retirement"_s);
  // a notice that is no whole number of days is refused in the form, and nothing is sent
  for (const QString &typed : {u"abc"_s, u"30.5"_s}) {
    form->notice()->setText(typed);
    run(form->save());
    EXPECT_FALSE(form->errorText().isEmpty()) << typed.toStdString();
    EXPECT_EQ(sw.fake->count("POST", u"/api/erp/hr/moves/exits"_s), 0) << typed.toStdString();
  }
  EXPECT_EQ(form->errorText(), u"Notice period must be a whole number"_s);
  form->notice()->setText(u" 45 "_s);
  form->reason()->setPlainText(u"   "_s);
  const Json body = form->body();
  // Compares the whole body, which proves that the reason, typed as blanks only, is left out. The
  // day of submission was not set and is today's; " 45 " is sent as the number 45.
  EXPECT_EQ(body, (Json{{"staff_id", "t1"}, {"kind", "retirement"}, {"submitted_on", ss(isoDay(Clock::today()))},
                        {"last_working_day", "2025-06-30"}, {"notice_days", 45}}));
  // The service's refusal is shown in its own words, and the form stays usable for another
  // attempt.
  sw.fake->reply("POST", u"/api/erp/hr/moves/exits"_s, 422, Json{{"detail", "Asha's leaving is already in progress."}});
  run(form->save());
  EXPECT_EQ(form->errorText(), u"Asha's leaving is already in progress."_s);
  EXPECT_TRUE(form->recordButton()->isEnabled());
  sw.fake->reply("POST", u"/api/erp/hr/moves/exits"_s, 201, exitRecord("submitted", Json{{"id", "x9"}, {"name", "Asha"}}));
  sw.fake->reply("GET", u"/api/erp/hr/moves/exits/x9/settlement"_s, 200, kSuggested);
  run(form->save());
  for (int i = 0; i < 20 && list->busy(); ++i) settle(1);
  settle(2);
  // The list had been set to completed leavings. After a new one is recorded it goes back to the
  // open ones, where the new row belongs, and its detail is opened.
  EXPECT_EQ(list->filter(), u"open"_s);
  ASSERT_FALSE(sw.navigator.pushed.isEmpty());
  auto *opened = qobject_cast<ExitDetail *>(sw.navigator.pushed.back());
  ASSERT_TRUE(opened);
  EXPECT_EQ(fieldText(opened->exit(), "id"), u"x9"_s);
}

TEST_F(Exits, SettlementLinesAreTotalledAsTypedAndSavedWhole) {
  // a saved settlement wins over the suggestion, even an empty one
  Json savedEmpty = kSuggested;
  savedEmpty["saved"] = Json{{"lines", Json::array()}};
  ExitDetail *d = detail(exitRecord("accepted"), savedEmpty);
  EXPECT_EQ(d->lineCount(), 0);
  ASSERT_TRUE(d->saveSettlementButton());
  EXPECT_TRUE(d->saveSettlementButton()->isEnabled()); // no lines at all can be saved
  EXPECT_TRUE(e2e::shownTexts(d).contains(u"Joined 1 Jun 2015: 9 years 11 months of service."_s));
  // Puts the suggested lines in place of the saved empty ones. They are only in the form until
  // they are saved.
  d->useSuggestion();
  settle(1);
  ASSERT_EQ(d->lineCount(), 2);
  EXPECT_EQ(d->line(0).amount->text(), u"20000"_s);
  const struct {
    const char *pay, *recover;
    const char *net;
  } cases[] = {{"12000", "12000", "Net payable to Meera Iyer: ₹0"},
               {"10000", "12000", "Net recoverable from Meera Iyer: ₹2,000"},
               {"100", "100.2", "Net recoverable from Meera Iyer: ₹0"},
               {"35,000", "5,000", "Net payable to Meera Iyer: ₹30,000"}}; // grouping commas are amounts, not 0
  for (const auto &c : cases) {
    d->line(0).amount->setText(QString::fromUtf8(c.pay));
    d->line(1).amount->setText(QString::fromUtf8(c.recover));
    // One signal is enough for both changed fields, since the total is worked out again from every
    // line.
    Q_EMIT d->line(1).amount->textEdited(d->line(1).amount->text());
    EXPECT_EQ(qobject_cast<QLabel *>(shown(d, u"settlementNet"_s))->text(), QString::fromUtf8(c.net)) << c.pay;
  }
  // an amount that is no number is named and keeps the save off
  d->line(1).amount->setText(u"twelve"_s);
  Q_EMIT d->line(1).amount->textEdited(d->line(1).amount->text());
  EXPECT_EQ(d->linesProblem(), u"Notice not served: amount must be a number"_s);
  EXPECT_FALSE(d->saveSettlementButton()->isEnabled());
  d->line(1).amount->setText(u"4000"_s);
  d->addLine();
  settle(1);
  ASSERT_EQ(d->lineCount(), 3);
  Q_EMIT d->line(2).label->textEdited(QString());
  EXPECT_FALSE(d->saveSettlementButton()->isEnabled()); // a blank label
  d->line(2).label->setText(u"  Bonus "_s);
  Q_EMIT d->line(2).label->textEdited(d->line(2).label->text());
  EXPECT_TRUE(d->saveSettlementButton()->isEnabled());
  sw.fake->reply("PATCH", u"/api/erp/hr/moves/exits/x1/settlement"_s, 200,
                 exitRecord("accepted", Json{{"settlement", Json{{"net", 31000}}}}));
  run(d->saveSettlement());
  EXPECT_EQ(lastSnack(), u"Settlement saved"_s);
  // The body holds all lines, with the 35,000 left by the last case above sent as a number. The
  // added line has a key that starts with "other-" and a null basis. The net is not sent: it
  // follows from the lines.
  const Json sent = test::FakeTransport::bodyOf(sw.fake->requests.back());
  ASSERT_EQ(sent["lines"].size(), 3u);
  EXPECT_EQ(sent["lines"][0], (Json{{"key", "salary"}, {"label", "Salary for May"}, {"kind", "payable"}, {"amount", 35000},
                                    {"basis", "31 days of basic"}}));
  EXPECT_EQ(sent["lines"][1]["amount"], 4000);
  EXPECT_TRUE(fieldText(sent["lines"][2], "key").startsWith(u"other-"_s));
  EXPECT_EQ(sent["lines"][2]["label"], "Bonus");
  EXPECT_TRUE(sent["lines"][2]["basis"].is_null());
  EXPECT_FALSE(sent.contains("net"));
  EXPECT_EQ(d->lineCount(), 3); // the lines stay as edited
}

TEST_F(Exits, CompletionNeedsAcceptanceClearanceAndSettlementAndALockedExitOffersNothing) {
  // An empty clearance list has nothing left to do and does not stand in the way. The two cases
  // then differ only in the stage, which shows that acceptance is needed as well.
  const Json settled{{"settlement", Json{{"net", 500}}}, {"cleared", 0}, {"clearance", Json::array()}};
  const struct {
    const char *status;
    bool enabled;
  } cases[] = {{"submitted", false}, {"accepted", true}};
  for (const auto &c : cases) {
    ExitDetail *d = detail(exitRecord(c.status, settled), kSuggested);
    EXPECT_TRUE(e2e::shownTexts(d).contains(u"Clearance (0 of 0)"_s));
    ASSERT_TRUE(d->completeButton()) << c.status;
    EXPECT_EQ(d->completeButton()->isEnabled(), c.enabled) << c.status;
    delete d;
  }
  ExitDetail *open = detail(exitRecord("accepted"), kSuggested); // one item still to clear, nothing saved
  EXPECT_FALSE(open->completeButton()->isEnabled());
  sw.fake->reply("PATCH", u"/api/erp/hr/moves/exits/x1/clearance"_s, 200,
                 exitRecord("accepted", Json{{"cleared", 2}, {"settlement", Json{{"net", 500}}}}));
  // Only the item that was ticked is sent. The reply brings the whole record, now with everything
  // cleared and a net figure, and this is what switches completion on.
  run(open->tick(u"assets"_s, true));
  EXPECT_EQ(test::FakeTransport::bodyOf(sw.fake->requests.back()),
            (Json{{"items", Json::array({Json{{"key", "assets"}, {"done", true}}})}}));
  // The button is asked for again and not kept from before, because the view may be rebuilt from
  // the reply.
  ASSERT_TRUE(open->completeButton());
  EXPECT_TRUE(open->completeButton()->isEnabled());
  sw.fake->reply("POST", u"/api/erp/hr/moves/exits/x1/complete"_s, 200,
                 exitRecord("completed", Json{{"completed_on", "2025-06-01"}, {"login_suspended", true}}));
  // Goes straight to the step after the user's confirmation, so no dialog has to be answered here.
  run(open->completeConfirmed());
  settle(2);
  EXPECT_EQ(lastSnack(), u"Meera Iyer's leaving is complete; login suspended"_s);
  EXPECT_TRUE(open->locked());
  EXPECT_TRUE(e2e::shownTexts(open).contains(
      u"Completed on 1 Jun 2025. Meera Iyer is inactive and their login to the school is suspended; their records stay."_s));

  // A withdrawn leaving is closed like a completed one: its lines can be read but nothing can be
  // changed. The tick sent by hand below is turned away before any request is made.
  ExitDetail *gone = detail(exitRecord("withdrawn"), kSuggested);
  for (const char *name : {"acceptExit", "addLine", "saveSettlement", "useSuggestion", "completeExit", "removeLine"})
    EXPECT_FALSE(shown(gone, QString::fromLatin1(name))) << name;
  for (QCheckBox *tick : gone->findChildren<QCheckBox *>(u"clearanceTick"_s)) EXPECT_FALSE(tick->isEnabled());
  ASSERT_GT(gone->lineCount(), 0);
  EXPECT_FALSE(gone->line(0).amount->isEnabled());
  run(gone->tick(u"assets"_s, true));
  EXPECT_EQ(sw.fake->count("PATCH", u"/api/erp/hr/moves/exits/x1/clearance"_s), 1); // only the earlier tick
}


// ---- staff transfers ---------------------------------------------------------------------------

TEST_F(Revisions, ATransferOffersOnlyNewPlacesNeedsOneChangeAndIsSentOnce) {
  // No present value at all leaves the label alone; an empty one is a known gap and is named with
  // the words passed in.
  EXPECT_EQ(transferLabel(u"Department"_s, std::nullopt), u"Department"_s);
  EXPECT_EQ(transferLabel(u"Campus"_s, u""_s, u"not set"_s), u"Campus (now not set)"_s);
  staff(Json::array({Json{{"id", "t1"}, {"employee_no", "E1"}, {"first_name", "Asha"}, {"status", "active"}, {"designation", "TGT"},
                          {"profile", {{"department", "Science"}}}},
                     Json{{"id", "t2"}, {"employee_no", "E2"}, {"first_name", "Ravi"}, {"status", "active"}, {"designation", "PRT"}}}));
  // Department names lie one level down, under "data", unlike the fields of a staff member.
  sw.fake->reply("GET", u"/api/erp/records/departments?limit=100&offset=0"_s, 200,
                 Json{{"items", Json::array({Json{{"data", {{"name", "Science"}}}}, Json{{"data", {{"name", "Commerce"}}}}})}});
  sw.fake->reply("GET", u"/api/erp/hr/moves/transfers"_s, 200, Json{{"items", Json::array({
      Json{{"name", "Meena"}, {"employee_no", "E9"}, {"effective_from", "2025-04-01"},
           {"changes", Json::array({Json{{"what", "Campus"}, {"to", "City campus"}}})}}})}});
  auto *t = open(new StaffTransfersScreen);
  ASSERT_EQ(t->state(), LoadingScreen::State::filled);
  const QStringList shown = e2e::shownTexts(t);
  // a change without a value before reads "none"
  for (const QString &text : {u"none"_s, u"City campus"_s, u"—"_s, u"Campus"_s})
    EXPECT_TRUE(shown.contains(text)) << text.toStdString();
  // Finds the picker anew on each call, since choosing an employee redraws it and a pointer kept
  // from before would show the old choices.
  const auto offered = [t] {
    QStringList out;
    QComboBox *c = shownPicker(t, u"transferDepartment"_s)->combo();
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  };
  EXPECT_TRUE(offered().contains(u"Science"_s)); // before anyone is chosen, every name
  t->choose(u"t1"_s);
  settle(2);
  EXPECT_FALSE(offered().contains(u"Science"_s)); // the one she has is not offered
  EXPECT_EQ(offered().front(), u"No change"_s);
  EXPECT_TRUE(e2e::shownTexts(t).contains(u"Campus (now not set)"_s));
  t->campus()->setText(u"   "_s);
  EXPECT_FALSE(t->recordButton()->isEnabled()); // blanks are no change
  t->setDepartment(u"Mathematics"_s);
  t->campus()->setText(u" City campus "_s);
  // Department and designation are offered against the present place of the person chosen, so a
  // choice made for Asha is dropped for Ravi. The campus is free text and stays.
  t->choose(u"t2"_s); // the moves start again; the typed texts stay
  EXPECT_EQ(t->campus()->text(), u" City campus "_s);
  EXPECT_FALSE(t->body().contains("to_department"));
  t->setDesignation(u"TGT"_s);
  t->orderNo()->setText(u" HR/7 "_s);
  // Only real changes are named: no department key appears, and the campus and order number lose
  // their outer blanks.
  EXPECT_EQ(t->body(), (Json{{"staff_id", "t2"}, {"effective_from", ss(isoDay(Clock::today()))}, {"to_designation", "TGT"},
                             {"to_campus", "City campus"}, {"order_no", "HR/7"}}));
  sw.fake->reply("POST", u"/api/erp/hr/moves/transfers"_s, Scripted{.status = 0, .fail = true});
  run(t->save());
  // After the lost reply the typed text is left as it was, blanks included, so the second save has
  // the same body and the same key.
  EXPECT_EQ(t->orderNo()->text(), u" HR/7 "_s);
  sw.fake->reply("POST", u"/api/erp/hr/moves/transfers"_s, 201, Json::object());
  run(t->save());
  EXPECT_EQ(lastSnack(), u"Transfer recorded and applied"_s);
  EXPECT_TRUE(t->campus()->text().isEmpty());
  // The form is empty again after the success. With no change in it, the same transfer cannot be
  // recorded a second time by another press.
  EXPECT_FALSE(t->recordButton()->isEnabled());
  const QStringList keys = keysOf(*sw.fake, u"/api/erp/hr/moves/transfers"_s);
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[0], keys[1]);
}

// A successful reply that is no object is the action's own sentence to the user, never
// wording meant for developers.
TEST_F(Revisions, AReplyThatIsNoObjectShowsTheActionsOwnSentence) {
  EXPECT_EQ(errorText(std::make_exception_ptr(UnexpectedReply()), u"Could not record it"_s), u"Could not record it"_s);
  staff(Json::array({asha()}));
  auto *t = open(new ReviseTab);
  t->pick(u"t1"_s);
  // The status is a success, but the body is a list and holds none of the fields a preview needs.
  // It has to be treated as a failure and leave no preview behind.
  sw.fake->reply("POST", u"/api/erp/hr/pay/revisions/preview"_s, 200, Json::array());
  run(t->doPreview());
  EXPECT_EQ(t->previewError(), u"Could not work it out"_s);
  EXPECT_FALSE(t->preview());
  sw.fake->reply("POST", u"/api/erp/hr/pay/revisions"_s, 200, Json("saved"));
  run(t->apply());
  // The save differs from the preview in its sentence: each action passes its own words to fall
  // back on.
  EXPECT_EQ(lastSnack(), u"Could not save"_s);
}

} // namespace
} // namespace kavrel::payroll_hr
