// The payroll and leave screens on a scripted service: what a failed action says, the empty
// and failed month, the checks of the leave form before anything is sent, and the tabs of the
// approvals.
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/date_pick.h"
#include "features/common/kv_table.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/hr/approve_leave_screen.h"
#include "features/hr/assign_structure_screen.h"
#include "features/hr/create_payment_screen.h"
#include "features/hr/leave_assign_screen.h"
#include "features/hr/loans_screen.h"
#include "features/hr/salary_rules.h"
#include "features/hr/salary_screens.h"
#include "features/hr/salary_structure_screens.h"
#include "features/hr/staff_leave_screens.h"
#include "features/hr/staff_upload_screen.h"
#include "features/hr/student_leave_approval_screen.h"
#include "features/hr/student_leave_screen.h"
#include "support/clock_guard.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace kavrel::hr {
namespace {

using test::FakeTransport;
using test::run;
using test::Scripted;
using test::settle;

// LeaveScreens, AssignScreen, AssignStructure and StudentLeave build on this fixture. Their SetUp
// calls this one first, because signing in has to come before a screen is opened, and then adds
// its own replies. sent() and bodies() read the transport's record of requests, so a test can show
// what went out and also that nothing did.
struct HrScreens : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override {
    // The hooks outlive a single test, and a test's hook may refer to its local variables. They
    // are dropped first, before settle() can run anything that would call one.
    datePickHooksForTest() = {};
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The extra arguments go ahead of the window, so a screen opened here must take its parent as
  // the last constructor parameter. Replies for the first read have to be scripted before the
  // call; the wait ends after 40 rounds even if the screen is still loading.
  template <typename S, typename... A> S *open(A... args) {
    auto *s = new S(args..., &sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 40 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i)
      settle(1);
    settle(2);
    return s;
  }
  // A dialog need not be a child of the screen, so the search covers all widgets of the
  // application. The visibility check skips a closed dialog that still awaits deletion. After 100
  // rounds the result is null, which is why callers assert it before use.
  static QDialog *waitFor(const QString &name) {
    // The search is repeated from scratch on each round, because the dialog may be created while
    // the events are being settled.
    const auto visible = [&]() -> QDialog * {
      for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
      return nullptr;
    };
    for (int i = 0; i < 100 && !visible(); ++i)
      settle(2);
    return visible();
  }
  // This matches the start of the path, so one call covers requests to any id below it. bodies()
  // below wants the exact path.
  int sent(const QByteArray &method, const QString &prefix) const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r).startsWith(prefix)) ++n;
    return n;
  }
  // The bodies keep the order of sending, so index 0 is the first attempt.
  std::vector<Json> bodies(const QByteArray &method, const QString &path) const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
};

// The figures agree with each other: 20000 + 5000 - 1000 = 24000. The printed sheet checks this
// sum, so a test that changes one of them alone gets a mismatch.
const Json pendingSlip{{"id", "p1"},     {"staff_id", "s1"},   {"month", "2026-04"}, {"status", "draft"},
                       {"basic", 20000}, {"allowances", 5000}, {"deductions", 1000}, {"net", 24000}};

TEST_F(HrScreens, MarkPaidThatFailsAlwaysSaysSo) {
  const QString slips = u"/api/erp/hr/payroll/payslips?month=2026-04&limit=100&offset=0"_s;
  sw.fake->reply("GET", slips, 200, Json{{"items", Json::array({pendingSlip})}});
  sw.fake->reply("GET", u"/api/erp/hr/payroll/runs?limit=100&offset=0"_s, 200,
                 Json{{"items", Json::array({Json{{"month", "2026-04"},
                                                  {"status", "pending_approval"},
                                                  {"staff_count", 3},
                                                  {"total_net", 72000}}})}});
  // The month is passed in, so the address read does not depend on the day the test runs.
  auto *screen = open<SalaryScreen>(SalaryMode::process, std::optional<QString>(u"2026-04"_s));
  ASSERT_EQ(screen->state(), LoadingScreen::State::filled);
  // a run's status is shown as the service sent it
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"pending_approval · 3 employees · ₹72,000"_s))
      << qPrintable(e2e::shownTexts(screen).join(u" | "_s));
  // a draft is pending: it can be marked paid
  ASSERT_TRUE(screen->findChild<QPushButton *>(u"markPaid"_s));

  // a failure that is no service error: the payslip stays pending and the snack says the mark failed
  const auto handler = sw.fake->handler;
  // Throwing from the transport gives a failure with no status and no server message. Requests
  // other than PATCH still go to the copied handler, so the screen can go on reading.
  sw.fake->handler = [handler](const HttpRequest &r) -> Scripted {
    if (r.method == "PATCH") throw std::runtime_error("transport broke");
    return handler(r);
  };
  run(screen->markPaid(pendingSlip));
  EXPECT_EQ(lastSnack(), u"Couldn't mark the payslip paid — try again."_s);
  // The flag has to be released on the failure path too, or the second attempt below would meet a
  // screen that still counts as busy.
  EXPECT_FALSE(screen->busyAction());

  // a refusal with the server's own message shows that message
  sw.fake->reply("PATCH", u"/api/erp/hr/payroll/payslips/p1/pay"_s, 409,
                 Json{{"detail", "This payslip is already paid."}});
  run(screen->markPaid(pendingSlip));
  EXPECT_EQ(lastSnack(), u"This payslip is already paid."_s);
}

TEST_F(HrScreens, AnEmptyOrFailedMonthSaysWhichAndKeepsTheMonthPicker) {
  sw.fake->reply("GET", u"/api/erp/hr/payroll/payslips?month=2026-04&limit=100&offset=0"_s, 200,
                 Json{{"items", Json::array()}});
  auto *screen = open<SalaryScreen>(SalaryMode::deletePending, std::optional<QString>(u"2026-04"_s));
  EXPECT_EQ(screen->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(
      u"No salary generated for Apr-2026 — create it on Create Salary Payment first."_s));

  sw.fake->reply("GET", u"/api/erp/hr/payroll/payslips?month=2026-05&limit=100&offset=0"_s,
                 Scripted{.status = 0, .fail = true});
  // setMonth() hands back no task to run, so the loop watches busy() until the read it started has
  // ended.
  screen->setMonth(u"2026-05"_s);
  for (int i = 0; i < 40 && screen->busy(); ++i)
    settle(1);
  // Status 0 with fail set stands for a request that got no answer at all, so there is no server
  // text to show and the screen must supply its own.
  EXPECT_EQ(screen->state(), LoadingScreen::State::error);
  EXPECT_TRUE(screen->error() && !screen->error()->isEmpty());
  settle(2);
  // the month stays choosable, so another month can be read
  const auto pickers = screen->findChildren<QWidget *>(u"salaryMonth"_s);
  // More than one widget can carry this name while replaced ones await deletion, so it is enough
  // that one of them is visible.
  EXPECT_TRUE(std::any_of(pickers.begin(), pickers.end(), [](QWidget *w) { return w->isVisible(); }));
}

TEST_F(HrScreens, GenerateAsksBeforeReplacingAMonthAndSendsReplaceOnlyThen) {
  sw.fake->reply("GET", u"/api/erp/hr/payroll/payslips?month=2026-04&limit=100&offset=0"_s, 200,
                 Json{{"items", Json::array({pendingSlip})}});
  sw.fake->reply("POST", u"/api/erp/hr/payroll/runs"_s, 409,
                 Json{{"detail", "Payslips for Apr-2026 already exist."}});
  auto *screen = open<SalaryScreen>(SalaryMode::process, std::optional<QString>(u"2026-04"_s));
  // The task is kept and not run to its end here, because it stops at the question and waits for
  // an answer. The order is fixed: start it, wait for the dialog, answer, then run the rest.
  auto task = screen->generate();
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Payslips for Apr-2026 already exist."_s));
  ask->reject();
  run(std::move(task));
  const auto sentBodies = bodies("POST", u"/api/erp/hr/payroll/runs"_s);
  // One request with replace false is the attempt the service refused with 409. After the dialog
  // is rejected, no second one with replace true may follow.
  ASSERT_EQ(sentBodies.size(), 1u);
  EXPECT_EQ(sentBodies[0], (Json{{"month", "2026-04"}, {"replace", false}}));
}

TEST(Payslip, PrintedSheetFallsBackToTheSlipWithoutAStaffRecord) {
  // Without a staff record the employee line falls back to the slip's staff id, s1, and the fact
  // after it stays empty.
  const PayslipSheet p = payslipSheet(pendingSlip, std::nullopt);
  EXPECT_EQ(p.subtitle, u"For the month of Apr-2026"_s);
  EXPECT_EQ(p.facts[0], (std::pair{u"Employee"_s, u"s1"_s}));
  EXPECT_EQ(p.facts[1].second, QString());
  // The slip's stored status is "draft", which the sheet prints as Pending.
  EXPECT_EQ(p.facts[5].second, u"Pending"_s);
  // The list holds the two earnings and then their total as its last entry: 20000 + 5000 = 25000.
  ASSERT_EQ(p.earnings.size(), 3u);
  EXPECT_EQ(p.earnings.back(), (std::pair{u"Gross Earnings"_s, u"₹25,000"_s}));
  EXPECT_EQ(p.deductions.back(), (std::pair{u"Total Deductions"_s, u"-₹1,000"_s}));
  EXPECT_EQ(p.netPay, u"₹24,000"_s);
  EXPECT_FALSE(p.mismatch);
  // With no deductions the earnings give 25000 while the slip still says a net of 24000, so the
  // sheet must flag the mismatch.
  Json none = pendingSlip;
  none["deductions"] = 0;
  const PayslipSheet q = payslipSheet(none, std::nullopt);
  EXPECT_EQ(q.deductions.front(), (std::pair{u"No deductions"_s, u"₹0"_s}));
  // The total keeps its minus sign even at zero.
  EXPECT_EQ(q.deductions.back().second, u"-₹0"_s);
  EXPECT_TRUE(q.mismatch);
}

// ---- leave ---------------------------------------------------------------------------------

struct LeaveScreens : HrScreens {
  // The base fixture signs in first. The 404 for the leave types is the answer of a school that
  // has stored none, so the screens use their built-in types. Earned Leave has no stored allotment
  // here and so takes the default.
  void SetUp() override {
    HrScreens::SetUp();
    // A fixed day, 1 June 2026, keeps the requests from May and the dates picked in June in the
    // same relation to today on any run.
    Clock::setForTest(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    sw.fake->reply("GET", u"/api/erp/staff/me"_s, 200,
                   Json{{"id", "st1"}, {"first_name", "Priya"}, {"employee_no", "E001"}});
    sw.fake->reply("GET", u"/api/erp/settings/leave_types"_s, 404, Json{{"detail", "none"}});
    sw.fake->reply(
        "GET", u"/api/erp/settings/leave_allotments"_s, 200,
        Json{{"value", {{"allotments", {{"st1", {{"Casual Leave", 0}, {"Sick Leave", "4.5"}}}}}}}});
    sw.fake->reply("GET", u"/api/erp/hr/leave/mine?limit=100&offset=0"_s, 200,
                   Json{{"items", Json::array({Json{{"id", "l1"},
                                                    {"leave_type", "sick"},
                                                    {"from_date", "2026-05-02"},
                                                    {"to_date", "2026-05-03"},
                                                    {"days", 2},
                                                    {"status", "approved"}},
                                               Json{{"id", "l2"},
                                                    {"leave_type", "sick"},
                                                    {"from_date", "2026-05-20"},
                                                    {"to_date", "2026-05-20"},
                                                    {"days", 1},
                                                    {"status", "rejected"}}})}});
  }
  void TearDown() override {
    // The test time is set on the Clock class itself and not on this fixture, so without the reset
    // later tests would also see June 2026.
    Clock::reset();
    HrScreens::TearDown();
  }
};

TEST_F(LeaveScreens, BalanceCountsAllottedDaysAgainstRequestsNotRejected) {
  auto *screen = open<ApplyLeaveScreen>();
  ASSERT_EQ(screen->state(), LoadingScreen::State::filled);
  // Rows are leave types. Column 3 is the allotted days, column 4 the applied ones and column 5
  // what is left, which for sick leave is 4.5 - 2 = 2.5.
  const auto *table = screen->findChild<KvTable *>(u"leaveBalance"_s);
  ASSERT_TRUE(table);
  // casual: a stored 0 is 0, not the default; sick: 4.5 allotted, 2 applied, the rejected day left out
  EXPECT_EQ(table->cell(0, 3), u"0"_s);
  // The stored value is the text "4.5" and not a number; it must still be read as four and a half
  // days.
  EXPECT_EQ(table->cell(1, 3), u"4.5"_s);
  EXPECT_EQ(table->cell(1, 4), u"2"_s);
  EXPECT_EQ(table->cell(1, 5), u"2.5"_s);
  // The third type has no entry for this employee, so the default of 10 applies.
  EXPECT_EQ(table->cell(2, 3), u"10"_s);
}

TEST_F(LeaveScreens, FormChecksComeFirstAndTheReasonGoesTrimmed) {
  auto *screen = open<ApplyLeaveScreen>();
  // Each submit stops at the first thing missing, so the form is filled one step at a time and the
  // message moves on with it: type, first day, then the order of the two days.
  run(screen->submit());
  EXPECT_EQ(lastSnack(), u"Please select a leave type"_s);
  screen->chooseType(u"casual"_s);
  run(screen->submit());
  EXPECT_EQ(lastSnack(), u"From date is required"_s);
  std::optional<QDate> answer = QDate(2026, 6, 10);
  // The hook answers in place of the date dialog. It holds answer by reference, so assigning a new
  // date changes what the next pick() returns.
  datePickHooksForTest().date = [&](const DatePickArgs &) { return answer; };
  run(screen->pick(false));
  answer = QDate(2026, 6, 8);
  // pick(true) sets the last day and pick(false) the first. 8 June lies before 10 June, so the
  // next submit must be refused.
  run(screen->pick(true));
  run(screen->submit());
  EXPECT_EQ(lastSnack(), u"To date can't be before from date"_s);
  // None of the three refused submits may have reached the service.
  EXPECT_EQ(sent("POST", u"/api/erp/hr/leave/mine"_s), 0);

  // Both days are now 10 June. Equal days are allowed and mean a leave of one day.
  answer = QDate(2026, 6, 10);
  run(screen->pick(true));
  screen->findChild<QPlainTextEdit *>(u"leaveReason"_s)->setPlainText(u"  wedding  "_s);
  sw.fake->reply("POST", u"/api/erp/hr/leave/mine"_s, 403,
                 Json{{"detail", "You don't have access to that."}});
  run(screen->submit());
  // A 403 on this path gets a text of its own in place of the server's detail.
  EXPECT_EQ(lastSnack(), u"Your login isn't linked to a staff record, so leave can't be filed."_s);
  // what was entered stays for another try
  EXPECT_EQ(screen->findChild<QPlainTextEdit *>(u"leaveReason"_s)->toPlainText(), u"  wedding  "_s);
  const auto sentBodies = bodies("POST", u"/api/erp/hr/leave/mine"_s);
  // The spaces around the reason are removed in the body that is sent, while the field above still
  // holds them.
  ASSERT_EQ(sentBodies.size(), 1u);
  EXPECT_EQ(sentBodies[0], (Json{{"leave_type", "casual"},
                                 {"from_date", "2026-06-10"},
                                 {"to_date", "2026-06-10"},
                                 {"reason", "wedding"}}));
}

// a pending three-day request, as both leave screens receive it
const Json ravisCasualLeave{{"id", "b"},
                            {"staff_name", "Ravi"},
                            {"status", "pending"},
                            {"days", 3},
                            {"leave_type", "casual"},
                            {"from_date", "2027-01-03"},
                            {"to_date", "2027-01-05"}};

TEST_F(HrScreens, ApprovalTabsReadStatusesInAnyCase) {
  sw.fake->reply(
      "GET", u"/api/erp/hr/leave"_s, 200,
      Json{{"items",
            Json::array({Json{{"id", "a"}, {"staff_name", "Asha"}, {"status", "Approved"}, {"days", 1}},
                         ravisCasualLeave,
                         Json{{"id", "c"}, {"staff_name", "Meena"}, {"status", "cancelled"}}})}});
  auto *screen = open<ApproveLeaveScreen>();
  auto *tabs = screen->findChild<QTabBar *>(u"leaveTabs"_s);
  // Each label counts the requests of its tab. "Approved" with a capital is counted under
  // Approved, and the cancelled request is in none of the three.
  EXPECT_EQ(tabs->tabText(0), u"Pending (1)"_s);
  EXPECT_EQ(tabs->tabText(1), u"Approved (1)"_s);
  EXPECT_EQ(tabs->tabText(2), u"Rejected (0)"_s);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"3 days"_s));
  // the type and both days as the service sent them
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"casual · 2027-01-03 → 2027-01-05"_s));
  // The state follows the tab being shown: with nobody rejected it is empty, although the other
  // two tabs have requests.
  screen->showTab(2);
  EXPECT_EQ(screen->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Nothing rejected."_s));

  sw.fake->reply("PATCH", u"/api/erp/hr/leave/b"_s, Scripted{.status = 0, .fail = true});
  // The request passed in has just an id and a name, which is enough for the path and the message.
  // The reply is a failed connection, so the text is the general one with no server reason.
  run(screen->decide(LeaveRequest::fromJson(Json{{"id", "b"}, {"staff_name", "Ravi"}}), u"approved"_s));
  EXPECT_EQ(lastSnack(), u"Could not save that decision. Try again."_s);
  EXPECT_FALSE(screen->acting());
}

// Each card's line is the leave type's code, its days as sent and the count of days; only a
// pending request offers a decision.
TEST_F(HrScreens, LeaveManagementCardsReadTheRequestAsSent) {
  // The roll is empty, so the names on the cards can come only from the requests themselves.
  sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200, Json{{"items", Json::array()}});
  sw.fake->reply("GET", u"/api/erp/hr/leave"_s, 200,
                 Json{{"items", Json::array({Json{{"id", "a"},
                                                  {"staff_name", "Asha"},
                                                  {"status", "approved"},
                                                  {"days", 1},
                                                  {"leave_type", "sick"},
                                                  {"from_date", "2027-01-10"},
                                                  {"to_date", "2027-01-10"}},
                                             ravisCasualLeave})}});
  auto *screen = open<LeaveManagementScreen>();
  const QStringList shown = e2e::shownTexts(screen);
  // One day is written in the singular and three days in the plural, and a request for a single
  // day still shows both of its dates.
  EXPECT_TRUE(shown.contains(u"sick · 2027-01-10 → 2027-01-10 · 1 day"_s))
      << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"casual · 2027-01-03 → 2027-01-05 · 3 days"_s));
  // Asha's request is already approved and must not offer the button, so the one visible Approve
  // belongs to Ravi's pending request.
  int approves = 0;
  for (auto *b : screen->findChildren<QPushButton *>())
    if (b->text() == u"Approve"_s && b->isVisible()) ++approves;
  EXPECT_EQ(approves, 1);
}

} // namespace
} // namespace kavrel::hr

namespace kavrel::hr {
namespace {

// Each call but the last leaves out one argument, and the message tells which place it has:
// account first, then employee, expense head, payment mode, month and release date. The order of
// the parameters is not the order of the form.
TEST(CreateSalary, FirstMissingChoiceInFormOrder) {
  // The value for all employees is a real choice, so it passes the check that none fails.
  const std::optional<QString> none, all = u"__all__"_s, x = u"x"_s;
  EXPECT_EQ(createSalaryError(x, none, x, x, x, x), u"Please select an employee"_s);
  EXPECT_EQ(createSalaryError(x, all, x, x, none, x), u"Please select a salary month"_s);
  // An empty string is treated as missing, just like an absent value.
  EXPECT_EQ(createSalaryError(x, all, x, QString(), x, x), u"Please select a payment mode"_s);
  EXPECT_EQ(createSalaryError(x, all, x, x, x, none), u"Please select a payment release date"_s);
  EXPECT_EQ(createSalaryError(none, all, x, x, x, x), u"Please select an account"_s);
  EXPECT_EQ(createSalaryError(x, all, none, x, x, x), u"Please select a finance expense head"_s);
  EXPECT_EQ(createSalaryError(x, all, x, x, x, x), std::nullopt);
}

// The stored month has particulars of its own at the top level and, under "employees", one entry
// per staff id. mergedPaymentData() returns the merged value, so the second merge has to start
// from the result of the first.
TEST(CreateSalary, OneEmployeesParticularsLeaveTheMonthsAndOthersAlone) {
  const Json month{{"month", "2026-04"},
                   {"mode", "Bank Transfer"},
                   {"account", "Salary Account"},
                   {"employees", {{"s2", {{"mode", "Cash"}}}}}};
  const Json mine{{"month", "2026-04"}, {"mode", "UPI"}, {"releaseDate", "2026-04-30"}};
  // Given a staff id, the new values go into that person's entry alone. The month is dropped from
  // it, since the surrounding object already has it.
  const Json one = mergedPaymentData(month, u"2026-04"_s, u"s1"_s, mine);
  EXPECT_EQ(one["mode"], "Bank Transfer");
  EXPECT_EQ(one["account"], "Salary Account");
  EXPECT_EQ(one["employees"]["s2"]["mode"], "Cash");
  EXPECT_EQ(one["employees"]["s1"], (Json{{"mode", "UPI"}, {"releaseDate", "2026-04-30"}}));
  // a submit for everyone sets the month's own particulars and keeps the employees' entries
  const Json all =
      mergedPaymentData(one, u"2026-04"_s, QString(), Json{{"month", "2026-04"}, {"mode", "Cheque"}});
  // An empty staff id means everyone: the mode at the top changes from Bank Transfer to Cheque,
  // and the entries of s1 and s2 both remain.
  EXPECT_EQ(all["mode"], "Cheque");
  EXPECT_EQ(all["employees"].size(), 2u);
}

} // namespace
} // namespace kavrel::hr

namespace kavrel::hr {
namespace {

TEST(LeaveList, FilterComparesStatusExactlyAndSearchesNameOrType) {
  // A null name leaves the key out, so request 3 has neither a name of its own nor one on the
  // roll.
  const auto req = [](const char *id, const char *staff, const char *name, const char *type,
                      const char *status) {
    Json j{{"id", id}, {"staff_id", staff}, {"leave_type", type}, {"status", status}};
    if (name) j["staff_name"] = name;
    return LeaveRequest::fromJson(j);
  };
  const std::vector<LeaveRequest> all{req("1", "s1", "Old Name", "casual", "pending"),
                                      req("2", "s2", "Ravi", "sick", "Approved"),
                                      req("3", "s9", nullptr, "earned", "approved")};
  StaffRecord asha;
  asha.id = u"s1"_s;
  asha.firstName = u"Asha"_s;
  asha.lastName = u"Rao"_s;
  // The roll is turned into a map from staff id to full name, which filterLeave() consults for
  // each request.
  const Json names = staffNames({asha});
  EXPECT_EQ(names, (Json{{"s1", "Asha Rao"}}));
  // The ids are listed in the order the filter returns them, so the comparisons check the order as
  // well as the choice.
  const auto ids = [&](const QString &search, const QString &status) {
    QStringList out;
    for (const LeaveRequest &r : filterLeave(all, names, search, status))
      out << r.id;
    return out;
  };
  EXPECT_EQ(ids({}, u"all"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
  // "Approved" with a capital is in no status but all
  EXPECT_EQ(ids({}, u"approved"_s), QStringList{u"3"_s});
  // the roll's name wins over the record's own; the type code matches too; dates and reasons do not
  EXPECT_EQ(ids(u"  ASHA "_s, u"all"_s), QStringList{u"1"_s});
  // Request 1 carries "Old Name", but the roll knows s1 as Asha Rao, so the name on the record can
  // no longer be searched for.
  EXPECT_EQ(ids(u"old"_s, u"all"_s), QStringList{});
  EXPECT_EQ(ids(u"sick"_s, u"all"_s), QStringList{u"2"_s});
}

} // namespace
} // namespace kavrel::hr

namespace kavrel::hr {
namespace {

// The reply for the allotments is left to the tests, because they differ in how often that setting
// can be read.
struct AssignScreen : HrScreens {
  // st2 has an entry and st1 has none, and the note stands beside the allotments. A save for st1
  // has to carry both of these along unchanged.
  const Json stored{{"value", {{"allotments", {{"st2", {{"Casual Leave", 9}}}}}, {"note", "kept"}}}};
  void SetUp() override {
    HrScreens::SetUp();
    sw.fake->reply(
        "GET", u"/api/erp/staff?limit=100&offset=0"_s, 200,
        Json{{"items", Json::array({Json{{"id", "st1"}, {"first_name", "Asha"}, {"employee_no", "E1"}},
                                    Json{{"id", "st2"}, {"first_name", "Ravi"}, {"employee_no", "E2"}}})}});
    sw.fake->reply("GET", u"/api/erp/settings/leave_types"_s, 404, Json{{"detail", "none"}});
    sw.fake->reply("GET", u"/api/erp/hr/leave"_s, 200, Json{{"items", Json::array()}});
  }
};

TEST_F(AssignScreen, ASaveAfterAFailedReadWritesNothing) {
  // Two replies for the same address are used up in order: the screen's first read gets the stored
  // value, and the read made by save() gets the 503.
  sw.fake->reply("GET", u"/api/erp/settings/leave_allotments"_s, 200, stored);
  sw.fake->reply("GET", u"/api/erp/settings/leave_allotments"_s, 503, Json{{"detail", "Settings are down"}});
  auto *screen = open<LeaveAssignScreen>();
  ASSERT_EQ(screen->state(), LoadingScreen::State::filled);
  screen->chooseEmployee(u"st1"_s);
  // never assigned: the built-in defaults
  EXPECT_EQ(screen->daysField(u"Earned Leave"_s)->text(), u"10"_s);
  // save() reads the setting again and puts the chosen employee's entry into what it finds. With
  // no fresh copy it must stop, or the write would replace the entries of everyone else.
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"Couldn't save — Settings are down"_s);
  EXPECT_EQ(sent("PUT", u"/api/erp/settings/leave_allotments"_s), 0);
}

TEST_F(AssignScreen, ASaveReplacesOnlyTheChosenEmployeesEntry) {
  // One reply is enough here for both the first read and the later read by save().
  sw.fake->reply("GET", u"/api/erp/settings/leave_allotments"_s, 200, stored);
  sw.fake->reply("PUT", u"/api/erp/settings/leave_allotments"_s, 200, Json::object());
  auto *screen = open<LeaveAssignScreen>();
  screen->chooseEmployee(u"st1"_s);
  // An empty field does not count as 0, and half days are refused here, although the balance table
  // can show a stored 4.5.
  for (const char *bad : {"", "-1", "2.5", "abc"}) {
    screen->daysField(u"Sick Leave"_s)->setText(QString::fromLatin1(bad));
    run(screen->save());
    EXPECT_EQ(lastSnack(), u"Sick Leave: assigned count must be 0 or more"_s) << bad;
  }
  EXPECT_EQ(sent("PUT", u"/api/erp/settings/leave_allotments"_s), 0);
  // Zero is the lowest count that is accepted.
  screen->daysField(u"Sick Leave"_s)->setText(u"0"_s);
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"Leave assigned to Asha"_s);
  const auto put = bodies("PUT", u"/api/erp/settings/leave_allotments"_s);
  ASSERT_EQ(put.size(), 1u);
  // The whole setting is written back, so keys the screen knows nothing about must still be in it.
  EXPECT_EQ(put[0]["value"]["note"], "kept");
  EXPECT_EQ(put[0]["value"]["allotments"]["st2"], (Json{{"Casual Leave", 9}}));
  // The entry lists all four types: the three untouched fields are stored with their defaults 6,
  // 10 and 20, next to the 0 that was typed.
  EXPECT_EQ(put[0]["value"]["allotments"]["st1"],
            (Json{{"Casual Leave", 6}, {"Sick Leave", 0}, {"Earned Leave", 10}, {"Unpaid Leave", 20}}));
}

} // namespace
} // namespace kavrel::hr

namespace kavrel::hr {
namespace {

TEST_F(HrScreens, StudentLeaveTabsOfferOnlyTheOtherDecision) {
  sw.fake->reply("GET", u"/api/erp/student-leave?limit=100&offset=0"_s, 200,
                 Json{{"items", Json::array({Json{{"id", "a"},
                                                  {"student_name", "Kiran"},
                                                  {"status", "pending"},
                                                  {"days", 1},
                                                  {"leave_type", "sick"},
                                                  {"from_date", "2026-06-02"},
                                                  {"to_date", "2026-06-02"}},
                                             Json{{"id", "b"},
                                                  {"student_name", "Zoya"},
                                                  {"status", "approved"},
                                                  {"days", 2},
                                                  {"requested_by_name", "Imran Khan"}},
                                             Json{{"id", "c"}, {"status", "Pending"}}})}});
  auto *screen = open<StudentLeaveApprovalScreen>();
  auto *tabs = screen->findChild<QTabBar *>(u"studentLeaveTabs"_s);
  // a state written with a capital is in no tab
  EXPECT_EQ(tabs->tabText(0), u"Pending (1)"_s);
  // Zoya's request counts here. The third one is written "Pending" and is left out of the totals,
  // unlike in the staff approvals, where case does not matter.
  EXPECT_EQ(tabs->tabText(1), u"Approved (1)"_s);
  EXPECT_EQ(tabs->tabText(2), u"Rejected (0)"_s);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"sick · 2026-06-02 → 2026-06-02 (1 day)"_s));
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Approve"_s));
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Reject"_s));
  screen->showTab(1);
  settle(2);
  const QStringList approved = e2e::shownTexts(screen);
  // This request has no dates, so only the end of its line is compared: the count of days and who
  // asked.
  EXPECT_TRUE(std::any_of(approved.begin(), approved.end(),
                          [](const QString &t) { return t.endsWith(u"(2 days) · by Imran Khan"_s); }));
  // An approved request can still be rejected but not approved a second time.
  EXPECT_FALSE(approved.contains(u"Approve"_s));

  sw.fake->reply("PATCH", u"/api/erp/student-leave/b"_s, 200, Json{{"id", "b"}, {"status", "rejected"}});
  // of() returns the requests of one status; the single approved one is Zoya's, whose id b appears
  // in the path.
  run(screen->decide(screen->of(u"approved"_s).front(), u"rejected"_s));
  EXPECT_EQ(lastSnack(), u"Zoya — rejected"_s);
  EXPECT_EQ(bodies("PATCH", u"/api/erp/student-leave/b"_s).front(), (Json{{"status", "rejected"}}));
}

// A page of exactly 100 rows may not be the last, so the list has to ask again with offset 100.
// The second page has one row, and with it the reading ends.
TEST_F(HrScreens, StudentLeaveReadsPastTheFirstHundred) {
  Json first = Json::array();
  for (int i = 0; i < 100; ++i)
    first.push_back(Json{{"id", std::to_string(i)}, {"student_name", "Child"}, {"status", "approved"}});
  sw.fake->reply("GET", u"/api/erp/student-leave?limit=100&offset=0"_s, 200, Json{{"items", first}});
  sw.fake->reply(
      "GET", u"/api/erp/student-leave?limit=100&offset=100"_s, 200,
      Json{{"items", Json::array({Json{{"id", "late"}, {"student_name", "Anu"}, {"status", "pending"}}})}});
  auto *screen = open<StudentLeaveApprovalScreen>();
  auto *tabs = screen->findChild<QTabBar *>(u"studentLeaveTabs"_s);
  EXPECT_EQ(tabs->tabText(0), u"Pending (1)"_s);
  // The tabs count over both pages: 100 approved from the first and the one pending from the
  // second.
  EXPECT_EQ(tabs->tabText(1), u"Approved (100)"_s);
}

TEST_F(HrScreens, LoansSayWhatIsEmptyAndAskBeforeDeciding) {
  sw.fake->reply("GET", u"/api/erp/hr/loans?status_filter=pending&limit=100&offset=0"_s, 200,
                 Json{{"items", Json::array()}});
  auto *none =
      open<LoansScreen>(u"Loan Approvals"_s, u"Loan requests waiting on a decision."_s, u"pending"_s);
  // The status is part of the address read, so the two screens in this test get separate replies,
  // and the text for an empty list suits the pending one.
  EXPECT_EQ(none->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(none).contains(u"No loan is waiting on you."_s));

  const Json loan{{"id", "3f2a91c0-77aa-4bde"}, {"status", "approved"}, {"staff_name", "Asha"},
                  {"employee_no", "E-17"},      {"amount", 50000},      {"installments", 10}};
  sw.fake->reply("GET", u"/api/erp/hr/loans?status_filter=approved&limit=100&offset=0"_s, 200,
                 Json{{"items", Json::array({loan})}});
  auto *active = open<LoansScreen>(u"Active Loans"_s, QString(), u"approved"_s);
  const QStringList texts = e2e::shownTexts(active);
  // The line shows the first eight characters of the id, 3f2a91c0, after the employee number.
  EXPECT_TRUE(texts.contains(u"E-17 · Loan 3f2a91c0"_s));
  EXPECT_TRUE(texts.contains(u"₹50000"_s));
  EXPECT_TRUE(texts.contains(u"₹0"_s)); // no monthly EMI sent
  EXPECT_TRUE(texts.contains(u"Mark closed"_s));
  // decide() waits for the dialog, so it is started, answered and only then run to its end.
  auto deciding = active->decide(loan, u"closed"_s);
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(e2e::shownTexts(ask).contains(
      u"Mark Asha’s loan of ₹50000 as closed — fully recovered. It leaves the approved list."_s));
  ask->reject();
  run(std::move(deciding));
  // The path ends in a slash, so a decision on any loan would be counted. After the rejected
  // question there must be none.
  EXPECT_EQ(sent("PATCH", u"/api/erp/hr/loans/"_s), 0);
}

} // namespace
} // namespace kavrel::hr

namespace kavrel::hr {
namespace {

TEST(SalaryHeads, LabelsAndThePickersOrder) {
  // The label is made of the name, the code in square brackets and the type in round ones. It is
  // also what a template stores to name its heads.
  EXPECT_EQ(headLabel(Json{{"data", {{"name", "HRA"}, {"code", "005"}, {"type", "Earning"}}}}),
            u"HRA [005] (Earning)"_s);
  // A missing code leaves the brackets empty and a missing type reads as Earning.
  EXPECT_EQ(headLabel(Json{{"data", {{"name", "Bonus"}}}}), u"Bonus [] (Earning)"_s);
  // A head without a name, one that is switched off and one without data give no label at all,
  // which keeps them out of the picker.
  EXPECT_EQ(headLabel(Json{{"data", {{"name", ""}, {"code", "1"}}}}), std::nullopt);
  EXPECT_EQ(headLabel(Json{{"data", {{"name", "Old"}, {"enabled", false}}}}), std::nullopt);
  EXPECT_EQ(headLabel(Json{{"id", "x"}}), std::nullopt);
  // B chosen, then C and A ticked: B, C, A; B unticked: C, A
  EXPECT_EQ(mergeHeadChoice({u"B"_s}, {u"B"_s, u"C"_s, u"A"_s}), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
  // What stays ticked keeps its earlier place, so taking B away does not sort the rest: C is still
  // ahead of A.
  EXPECT_EQ(mergeHeadChoice({u"B"_s, u"C"_s, u"A"_s}, {u"C"_s, u"A"_s}), (QStringList{u"C"_s, u"A"_s}));
}

TEST_F(HrScreens, TemplateIsCheckedThenSavedWithItsHeadsInOrder) {
  // The saved template carries today's date as text, so the clock is frozen to make the body
  // comparable.
  test::FrozenClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
  // The stored template is switched off, yet its name is still taken. The comparison ignores case
  // and outer spaces, so " basic plan " meets "Basic Plan".
  sw.fake->reply(
      "GET", u"/api/erp/records/hr-salary-structure?limit=100"_s, 200,
      Json{{"items",
            Json::array({Json{{"id", "t1"}, {"data", {{"name", "Basic Plan"}, {"enabled", false}}}}})}});
  sw.fake->reply("GET", u"/api/erp/records/hr-salary-head?limit=100"_s, 503, Json{{"detail", "down"}});
  sw.fake->reply("POST", u"/api/erp/records/hr-salary-structure"_s, 201, Json{{"id", "t2"}});
  auto *screen = open<SalaryStructureScreen>();
  // no heads could be read: the four defaults
  ASSERT_EQ(screen->offered().size(), 4);
  const QString basic = screen->offered()[0], tax = screen->offered()[2];
  screen->setChosen({basic, tax});
  screen->nameField()->setText(u" basic plan "_s);
  run(screen->submit());
  EXPECT_EQ(lastSnack(), u"A template called “basic plan” already exists"_s);
  screen->nameField()->setText(u"Office"_s);
  run(screen->submit());
  // Two heads are chosen and neither has a value; the message names the first of them.
  EXPECT_EQ(lastSnack(), u"Enter an amount or percentage for "_s + basic);
  QLineEdit *b = screen->amountField(basic);
  b->setText(u"20000"_s);
  // setText() does not emit textEdited, which Qt sends only for typing by the user. It is emitted
  // by hand so that the screen takes the value in.
  Q_EMIT b->textEdited(b->text());
  // The mode is set before the number, so that 5 is taken as a percentage and not as five rupees.
  screen->setMode(tax, u"percent"_s);
  QLineEdit *t = screen->amountField(tax);
  t->setText(u"5"_s);
  Q_EMIT t->textEdited(t->text());
  run(screen->submit());
  // The tax is 5 percent of 20,000, which is 1,000, so 19,000 remains.
  EXPECT_EQ(lastSnack(), u"Salary structure saved — gross ₹20,000, net ₹19,000"_s);
  const auto sent = bodies("POST", u"/api/erp/records/hr-salary-structure"_s);
  // The two refused submits sent nothing, so this single body is the accepted one. Its heads stand
  // in the order they were chosen.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Json{{"data",
                            {{"name", "Office"},
                             {"heads", Json::array({ss(basic), ss(tax)})},
                             {"amounts",
                              {{ss(basic), {{"mode", "amount"}, {"value", 20000}}},
                               {ss(tax), {{"mode", "percent"}, {"value", 5}}}}},
                             {"date", "05 Mar, 2026"},
                             {"enabled", true}}}}));
  // the form starts anew
  EXPECT_TRUE(screen->chosen().isEmpty());
  EXPECT_TRUE(screen->nameField()->text().isEmpty());
}

} // namespace
} // namespace kavrel::hr

namespace kavrel::hr {
namespace {

TEST_F(HrScreens, UploadSendsOnlyGoodRowsAndListsWhatAStopLeftUnsent) {
  sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200,
                 Json{{"items", Json::array({Json{{"id", "s1"},
                                                  {"first_name", "Old"},
                                                  {"employee_no", "E001"},
                                                  {"email", "old@school.in"}}})}});
  auto *screen = open<StaffUploadScreen>();
  // The workbook is refused with advice on what to do, and the same screen then accepts the CSV
  // file.
  screen->takeFile(u"staff.xlsx"_s, QByteArray("PK"));
  EXPECT_EQ(
      screen->error(),
      u"“staff.xlsx” is an Excel workbook — save the sheet as CSV (File → Save As → CSV) and upload that."_s);
  screen->takeFile(u"staff.csv"_s, QByteArray("Name,Email,Employee Code\n"
                                              "Asha Rao,asha@school.in,T1\n"
                                              ",old@school.in,\n"
                                              "Ravi Kumar,ravi@school.in,T2\n"
                                              "Meena Joshi,meena@school.in,T3\n"));
  int posts = 0;
  // The earlier handler is copied so that everything but the creation of staff is still answered
  // as scripted.
  const auto handler = sw.fake->handler;
  sw.fake->handler = [&posts, handler](const HttpRequest &r) -> Scripted {
    if (r.method == "POST" && FakeTransport::pathOf(r) == u"/api/erp/staff") {
      // the second creation breaks in a way that is no service error: the upload stops there
      if (++posts == 2) throw std::runtime_error("connection dropped");
      return Scripted{201, QByteArray(R"({"id": "new"})")};
    }
    return handler(r);
  };
  run(screen->upload());
  // Row 2 is created and row 4 breaks. Row 3 failed the checks and was not sent, and row 5 comes
  // after the stop, so there are two posts for four rows.
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(screen->error(), u"Upload failed"_s);
  const auto &results = screen->results();
  // The results cover all four rows in file order, whether they were sent or not.
  ASSERT_EQ(results.size(), 4u);
  // the bad row was never sent; the created one is listed, and so are the rows the stop left
  EXPECT_EQ(results[0].row, 2);
  EXPECT_TRUE(results[0].ok);
  EXPECT_EQ(results[1].row, 3);
  // All faults of a row are reported together, joined by a semicolon, so that one correction can
  // deal with both.
  EXPECT_EQ(results[1].message, u"Name is required; Email “old@school.in” already belongs to an employee"_s);
  EXPECT_EQ(results[2].row, 4);
  EXPECT_FALSE(results[2].ok);
  // The connection broke during the request, so the service may or may not have created this
  // person. The row is therefore called unconfirmed and not failed.
  EXPECT_TRUE(results[2].message.startsWith(u"Not confirmed"_s));
  EXPECT_EQ(results[3].row, 5);
  EXPECT_EQ(results[3].message, u"Not sent — the upload stopped before this row"_s);
}

} // namespace
} // namespace kavrel::hr

namespace kavrel::hr {
namespace {

// The screen is opened at the end of SetUp, after both replies are scripted, so the tests begin
// with the staff and the template already read. Bina has no payroll details and Asha has a full
// set; the tests depend on this difference.
struct AssignStructure : HrScreens {
  AssignSalaryStructureScreen *screen = nullptr;
  void SetUp() override {
    HrScreens::SetUp();
    sw.fake->reply(
        "GET", u"/api/erp/staff?limit=100&offset=0"_s, 200,
        Json{{"items",
              Json::array({Json{{"id", "b"},
                                {"first_name", "Bina"},
                                {"employee_no", "T2"},
                                {"designation", "Teacher"},
                                {"status", "active"},
                                {"profile", Json{{"photo", "b.png"}}}},
                           Json{{"id", "a"},
                                {"first_name", "Asha"},
                                {"employee_no", "T1"},
                                {"designation", "Teacher"},
                                {"status", "active"},
                                {"profile",
                                 Json{{"photo", "a.png"},
                                      {"payroll", Json{{"basicSalary", 30000},
                                                       {"components", Json{{"basic", 30000}, {"hra", 6000}}},
                                                       {"template", "Teaching staff"},
                                                       {"effectiveFrom", "2026-04"},
                                                       {"updatedAt", "2026-12-01T18:45:00Z"},
                                                       {"bank", "SBI"}}}}}}})}});
    // The one template sets 18000 for the basic salary and has nothing for the other fields.
    sw.fake->reply(
        "GET", u"/api/erp/records/hr-salary-structure?limit=100"_s, 200,
        Json{{"items",
              Json::array(
                  {Json{{"id", "t1"},
                        {"data", Json{{"name", "Support staff"},
                                      {"heads", Json::array({"BASIC SALARY [001] (Earning)"})},
                                      {"amounts", Json{{"BASIC SALARY [001] (Earning)",
                                                        Json{{"mode", "amount"}, {"value", 18000}}}}}}}}})}});
    screen = open<AssignSalaryStructureScreen>();
  }
};

// The first tick fills an untouched form from that employee; later ticks and a chosen template
// leave it alone; Edit replaces everything and leaves one tick.
TEST_F(AssignStructure, TheFirstTickFillsAnUntouchedFormAndLaterTicksDoNot) {
  // Asha's stored details supply the basic salary, the HRA, the template and the month all at
  // once.
  screen->toggle(u"a"_s, true);
  EXPECT_EQ(screen->amountField(0)->text(), u"30000"_s);
  EXPECT_EQ(screen->amountField(1)->text(), u"6000"_s);
  EXPECT_EQ(screen->chosenTemplate(), std::optional<QString>(u"Teaching staff"_s));
  EXPECT_EQ(screen->month(), u"2026-04"_s);
  // Bina has no details of her own. If her tick refilled the form, the figures taken from Asha
  // would be lost.
  screen->toggle(u"b"_s, true);
  EXPECT_EQ(screen->amountField(0)->text(), u"30000"_s);
  // The sum is 30,000 + 6,000 = 36,000 for one person; it is not multiplied by the two ticked.
  EXPECT_EQ(screen->figuresText(),
            u"Gross ₹36,000 − deductions ₹0 = net ₹36,000 for each of the 2 employees"_s);
  // Choosing a template by hand does replace the amounts, unlike a further tick.
  screen->pickTemplate(u"Support staff"_s);
  EXPECT_EQ(screen->amountField(0)->text(), u"18000"_s);
  // Edit loads the form from Bina, who has nothing stored, so the amount and the template become
  // empty and Asha's tick is removed.
  screen->edit(u"b"_s);
  EXPECT_EQ(screen->ticked(), QStringList{u"b"_s});
  EXPECT_TRUE(screen->amountField(0)->text().isEmpty());
  EXPECT_EQ(screen->chosenTemplate(), std::nullopt);
  // the assigned list holds the one employee with payroll details, its day as the stamp's first
  // ten characters
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Asha · Teaching staff"_s));
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Fixed ₹30,000 · created 2026-12-01 · from 2026-04"_s))
      << qPrintable(e2e::shownTexts(screen).join(u" | "_s));
}

// Each ticked employee is sent in turn; one refused does not stop the other; the form stays
// filled for a second try, and the rest of each profile goes back as it was.
TEST_F(AssignStructure, OneRefusedEmployeeIsNamedAndTheFormStays) {
  screen->toggle(u"a"_s, true);
  screen->toggle(u"b"_s, true);
  // The field accepts the rupee sign and the thousands comma; the profile gets the plain number
  // 25000.
  screen->amountField(0)->setText(u"₹25,000"_s);
  sw.fake->reply("PATCH", u"/api/erp/staff/a"_s, 200, Json{{"id", "a"}});
  sw.fake->reply("PATCH", u"/api/erp/staff/b"_s, 422, Json{{"detail", "Staff record is locked."}});
  run(screen->submit());
  // The text names the employee who was refused and counts the one who was not, so both outcomes
  // are in one message.
  EXPECT_TRUE(lastSnack().startsWith(u"Assigned to 1; not to Bina ("_s)) << qPrintable(lastSnack());
  // The field keeps exactly what was typed, with sign and comma.
  EXPECT_EQ(screen->amountField(0)->text(), u"₹25,000"_s);
  EXPECT_EQ(screen->ticked().size(), 2);
  // The whole profile is sent and not just the payroll part. The photo and the bank were not on
  // the form, so they must be carried over from what was read.
  const Json sent = bodies("PATCH", u"/api/erp/staff/a"_s).front()["profile"];
  EXPECT_EQ(sent["photo"], "a.png");
  EXPECT_EQ(sent["payroll"]["bank"], "SBI");
  EXPECT_EQ(sent["payroll"]["basicSalary"], 25000);
  EXPECT_EQ(sent["payroll"]["components"]["hra"], 6000);
  EXPECT_EQ(sent["payroll"]["template"], "Teaching staff");
}

TEST_F(AssignStructure, WhatDoesNotReadIsRefusedBeforeAnythingIsSent) {
  struct Case {
    QString basic, hra, month;
    bool ticked;
    QString said;
  };
  // Each row has one thing wrong and the rest in order, so the message can come from that one
  // check alone. An empty HRA is no fault, as the first three rows show.
  const Case cases[] = {
      {u"30000"_s, QString(), u"2026-04"_s, false, u"Please select at least one employee"_s},
      {u"30000"_s, QString(), QString(), true, u"Please select month effective from"_s},
      {u"abc"_s, QString(), u"2026-04"_s, true, u"Please enter a valid basic salary"_s},
      {u"30000"_s, u"six thousand"_s, u"2026-04"_s, true, u"HRA must be a number"_s},
      {u"30000"_s, u"-5"_s, u"2026-04"_s, true, u"HRA cannot be negative"_s},
  };
  for (const Case &c : cases) {
    // All cases share one screen, so everything is set again on each turn, beginning with the
    // ticks.
    screen->clearTicks();
    if (c.ticked) screen->toggle(u"b"_s, true);
    // The template goes first because it fills the amounts; picked later, it would overwrite the
    // values under test.
    screen->pickTemplate(u"Support staff"_s);
    screen->setMonth(c.month);
    screen->amountField(0)->setText(c.basic);
    screen->amountField(1)->setText(c.hra);
    // Without this, the message of the previous case could pass for this one if submit() said
    // nothing.
    clearLastSnack();
    run(screen->submit());
    EXPECT_EQ(lastSnack(), c.said) << qPrintable(c.basic + u" / "_s + c.hra);
  }
  // One count after the loop covers all five cases.
  EXPECT_EQ(sent("PATCH", u"/api/erp/staff/"_s), 0);
}

} // namespace
} // namespace kavrel::hr

namespace kavrel::hr {
namespace {

TEST(StudentLeaveRows, TypeLabelsAndSpans) {
  // "family" has a label of its own. Other codes have the underscore turned into a space and a
  // capital put first, and an empty code reads as plain Leave.
  EXPECT_EQ(studentLeaveTypeLabel(u"family"_s), u"Family reason"_s);
  EXPECT_EQ(studentLeaveTypeLabel(u"school_trip"_s), u"School trip"_s);
  EXPECT_EQ(studentLeaveTypeLabel(QString()), u"Leave"_s);
  struct Case {
    const char *from, *to;
    QString text;
    qint64 days;
  };
  // Both ends count: 30 and 31 January with 1 and 2 February make 4 days. Within one month the
  // name is written once. Without a last day the span is one day, and without a first day there is
  // no text and no days.
  const Case cases[] = {
      {"2026-01-30", "2026-02-02", u"30 Jan – 2 Feb"_s, 4},
      {"2026-01-05", "2026-01-07", u"5–7 Jan"_s, 3},
      {"2026-01-05", "", u"5 Jan"_s, 1},
      {"", "2026-01-07", QString(), 0},
  };
  for (const Case &c : cases) {
    const LeaveSpan span = studentLeaveSpan(Json{{"from_date", c.from}, {"to_date", c.to}});
    EXPECT_EQ(span.text, c.text) << c.from;
    EXPECT_EQ(span.days, c.days) << c.from;
  }
}

struct StudentLeave : HrScreens {
  // As a member with an initializer, the clock is frozen before SetUp opens the screen, so the
  // first read already sees this day.
  test::FrozenClock clock{QDateTime(QDate(2026, 7, 6), QTime(3, 0))}; // a Monday morning at school
  StudentLeaveScreen *screen = nullptr;
  void SetUp() override {
    HrScreens::SetUp();
    // The guardian has one child, so the tests can submit without choosing whose leave it is.
    sw.fake->reply(
        "GET", u"/api/erp/guardians/me/children"_s, 200,
        Json{{"items", Json::array({Json{{"id", "k1"}, {"first_name", "Kiran"}, {"admission_no", "A1"}}})}});
    // The paper on 8 July lies inside the range that the tests choose later.
    sw.fake->reply(
        "GET", u"/api/erp/guardians/me/children/k1/exams"_s, 200,
        Json{{"items", Json::array({Json{{"name", "Unit Test 2"},
                                         {"papers", Json::array({Json{{"paper_date", "2026-07-08"},
                                                                      {"subject", "Maths"}}})}}})}});
    // Four requests are one more than the list shows at first. The first has its status in
    // capitals, to show that it is still understood.
    Json past = Json::array();
    for (int i = 0; i < 4; ++i)
      past.push_back(Json{{"status", i == 0 ? "APPROVED" : "pending"},
                          {"leave_type", "sick"},
                          {"from_date", "2026-06-0" + std::to_string(i + 1)},
                          {"student_name", "Kiran"}});
    sw.fake->reply("GET", u"/api/erp/student-leave/mine"_s, 200, Json{{"items", past}});
    screen = open<StudentLeaveScreen>();
  }
};

// A first day past the last moves the last day to it; the box counts school days, names the
// Sunday and the paper inside the range.
TEST_F(StudentLeave, DatesFollowTheFirstDayAndTheBoxNamesClosedDaysAndPapers) {
  // No last day was chosen yet, so it takes the value of the first.
  screen->takeDate(false, QDate(2026, 7, 8));
  EXPECT_EQ(screen->lastDay(), QDate(2026, 7, 8));
  screen->takeDate(true, QDate(2026, 7, 13));
  screen->takeDate(false, QDate(2026, 7, 10));
  EXPECT_EQ(screen->lastDay(), QDate(2026, 7, 13)); // kept: not before, and inside 30 days
  screen->takeDate(false, QDate(2026, 7, 7));
  const QString box = screen->warningText();
  // 7 to 13 July are seven days; the 12th is a Sunday, which leaves 6 school days.
  EXPECT_TRUE(box.contains(u"6 school days of leave"_s)) << qPrintable(box);
  EXPECT_TRUE(box.contains(u"12 Jul (Sunday)"_s));
  EXPECT_TRUE(box.contains(u"8 Jul: Maths (Unit Test 2)"_s));
  // only three past requests until See all; an upper-case state reads as its own word
  const auto shownRows = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(2);
    int rows = 0;
    for (auto *r : screen->findChildren<PlatformRow *>(u"pastLeave"_s))
      rows += r->isVisible();
    return rows;
  };
  EXPECT_EQ(shownRows(), 3);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Approved"_s));
  screen->setShowAll(true);
  EXPECT_EQ(shownRows(), 4);
}

// Picked through its control, a first day moves the last one with it, and To then offers only
// the 30 days from the first.
TEST_F(StudentLeave, TheDayControlsFollowTheFirstDay) {
  // The name belongs to the button inside the control, so the search climbs through the parents
  // until it meets the DateControl. If there is none it ends with null, which the assertion below
  // catches.
  const auto control = [&](const char *face) {
    QWidget *w = screen->findChild<QPushButton *>(QString::fromLatin1(face));
    while (w && !qobject_cast<DateControl *>(w))
      w = w->parentWidget();
    return qobject_cast<DateControl *>(w);
  };
  DateControl *from = control("leaveFrom");
  DateControl *to = control("leaveTo");
  ASSERT_TRUE(from && to);
  EXPECT_EQ(from->text(), u"Pick a date"_s);
  // Before a first day is chosen, the control offers the 365 days after its earliest one.
  EXPECT_EQ(from->last(), from->firstNow().addDays(365));
  test::pickDay(from, QDate(2026, 7, 8));
  EXPECT_EQ(screen->firstDay(), QDate(2026, 7, 8));
  EXPECT_EQ(from->text(), u"8 Jul 2026"_s);
  EXPECT_EQ(to->text(), u"8 Jul 2026"_s);
  EXPECT_EQ(to->firstNow(), QDate(2026, 7, 8));
  // The first day counts as one of the 30, so the last choice is 29 days later: 8 July + 29 = 6
  // August.
  EXPECT_EQ(to->last(), QDate(2026, 8, 6));
  test::pickDay(to, QDate(2026, 7, 10));
  EXPECT_EQ(screen->lastDay(), QDate(2026, 7, 10));
  EXPECT_EQ(to->text(), u"10 Jul 2026"_s);
}

TEST_F(StudentLeave, TheFormSaysWhatIsMissingAndSendsOnlyWhatWasGiven) {
  run(screen->submit());
  EXPECT_EQ(screen->formError(), u"Choose the first day of leave."_s);
  // The last day follows to the same Sunday, so the range holds no school day at all and there is
  // nothing to ask leave for.
  screen->takeDate(false, QDate(2026, 7, 12)); // a Sunday alone
  run(screen->submit());
  EXPECT_EQ(screen->formError(),
            u"Every day you chose is a Sunday or a holiday: the school is closed then anyway."_s);
  EXPECT_EQ(sent("POST", u"/api/erp/student-leave/mine"_s), 0);
  screen->takeDate(false, QDate(2026, 7, 7));
  // Moving the first day back to the 7th would leave the last one on the 12th, which is still
  // within the allowed range, so it is set as well.
  screen->takeDate(true, QDate(2026, 7, 7));
  // A reason of spaces alone counts as none, and its key is left out of the body altogether.
  screen->reasonField()->setPlainText(u"   "_s);
  sw.fake->reply("POST", u"/api/erp/student-leave/mine"_s, 201, Json{{"id", "n1"}});
  run(screen->submit());
  EXPECT_EQ(screen->formError(), QString());
  EXPECT_EQ(lastSnack(), u"Sent — the class teacher will see it."_s);
  const Json body = bodies("POST", u"/api/erp/student-leave/mine"_s).front();
  EXPECT_EQ(body["student_id"], "k1");
  EXPECT_EQ(body["from_date"], "2026-07-07");
  EXPECT_EQ(body["to_date"], "2026-07-07");
  // No type was chosen in this test, so "sick" is what the form starts with.
  EXPECT_EQ(body["leave_type"], "sick");
  EXPECT_FALSE(body.contains("reason"));
  // After a successful send the days are cleared for the next request, while the child stays
  // selected.
  EXPECT_EQ(screen->firstDay(), std::nullopt);
  EXPECT_EQ(screen->childId(), std::optional<QString>(u"k1"_s));
}

} // namespace
} // namespace kavrel::hr
