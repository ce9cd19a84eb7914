// The principal's HR roads against the stand-in: leave applied for, approved by the office and
// shown decided in the applicant's history; the month's payslips marked paid one by one and
// released together, and a second Generate of the month asking before it replaces anything.
#include "core/app_state.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "e2e/window_stack.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/kpi.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/hr/approve_leave_screen.h"
#include "features/hr/assign_structure_screen.h"
#include "features/hr/student_leave_screen.h"
#include "features/hr/hr_console_screen.h"
#include "features/hr/hr_overview.h"
#include "features/hr/salary_rules.h"
#include "features/hr/salary_screens.h"
#include "features/hr/staff_leave_screens.h"
#include "features/settings/entity_form_screen.h"
#include "features/settings/register_settings.h"
#include "support/fake_plugins.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::hr;

namespace {

// Each test signs in as the principal, opens real HR screens as children of the window, and drives
// them by their methods or by clicking buttons found by object name. Screens load asynchronously,
// so a test waits for the loaded state and for busy to end before it reads or acts. Results are
// checked through the last snack, the texts and tiles on screen, and what a later read gives back.
// The helpers find open dialogs and current tile values, which a redraw or an earlier dialog could
// otherwise confuse.
class HrE2e : public SignedInTest {
protected:
  // The fakes go in before the sign-in, so whatever the sign-in does through a plugin already
  // meets them.
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal", true);
  }
  // The date hook is shared state that outlasts a test, and the leave test stores a lambda there
  // that refers to its own local date. Clearing it keeps a later date pick from calling into a
  // finished test.
  void TearDown() override {
    datePickHooksForTest() = {};
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  // Polls until a visible dialog of that object name is somewhere under the window. It returns
  // null if the wait runs out, so callers assert on the result before using it.
  QDialog *dialog(const char *name) {
    QDialog *found = nullptr;
    waitUntil([&] {
      // Visibility matters because the payroll test opens two dialogs with the same name: the
      // first may still be a child of the window, closed, when the second is looked for.
      for (QDialog *d : window.findChildren<QDialog *>())
        if (d->isVisible() && d->objectName() == QLatin1String(name)) found = d;
      return found != nullptr;
    });
    return found;
  }
  // Gives the text of the last tile of that name that is not hidden, or an empty string when there
  // is none. Callers that use toInt read a missing tile as 0.
  QString figure(QWidget *screen, const char *name) {
    // the tiles of an earlier draw wait hidden for their deletion
    QString out;
    for (KpiTile *tile : screen->findChildren<KpiTile *>(QLatin1String(name)))
      if (!tile->isHidden()) out = tile->valueLabel()->text();
    return out;
  }
  test::FakePlugins fakes;
  WindowStack stack; // the pages a test pushes, in the window
};

} // namespace

TEST_F(HrE2e, LeaveAppliedIsApprovedByTheOfficeAndShowsDecided) {
  auto *apply = new ApplyLeaveScreen(&window);
  apply->resize(1280, 800);
  apply->show();
  ASSERT_TRUE(waitUntil([&] { return apply->state() == LoadingScreen::State::filled && !apply->busy(); }));
  // Counted only after the load has settled, since the check after submitting expects exactly one
  // more than this.
  const size_t before = apply->requests().size();
  ASSERT_GE(before, 2u); // the seeded history

  // Counted from today, so the leave lies ahead on whatever day the test runs.
  const QDate first = QDate::currentDate().addDays(30);
  // Answers every date pick with the same day, so both picks below make a one-day leave. It must
  // be set before the first pick, and it holds the local date by reference.
  datePickHooksForTest().date = [&](const DatePickArgs &) { return std::optional<QDate>(first); };
  apply->chooseType(u"casual"_s);
  test::run(apply->pick(false));
  test::run(apply->pick(true));
  // The spaces around the reason are deliberate: the stored request is expected to read back
  // without them.
  apply->findChild<QPlainTextEdit *>(u"leaveReason"_s)->setPlainText(u"  Sister's wedding  "_s);
  test::run(apply->submit());
  EXPECT_EQ(lastSnack(), u"Leave applied — pending approval"_s);
  ASSERT_TRUE(waitUntil([&] { return apply->requests().size() == before + 1 && !apply->busy(); }));
  // The new request is expected at the front of the history. It is copied, so it can still be
  // handed to the office after the list changes.
  const Json mine = apply->requests().front();
  EXPECT_EQ(fieldText(mine, "reason"), u"Sister's wedding"_s);
  EXPECT_EQ(fieldText(mine, "status"), u"pending"_s);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(apply).contains(u"To Approve"_s); }));

  auto *office = new ApproveLeaveScreen(&window);
  office->resize(1280, 800);
  office->show();
  // Any state but loading will do here; the wait for the reason text below is what proves the
  // request is listed.
  ASSERT_TRUE(waitUntil([&] { return office->state() != LoadingScreen::State::loading && !office->busy(); }));
  auto *tabs = office->findChild<QTabBar *>(u"leaveTabs"_s);
  // The caption of the approved tab is kept to show that the decision changes it; the test does
  // not depend on its exact wording.
  const QString approvedBefore = tabs->tabText(1);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(office).contains(u"Sister's wedding"_s); }));
  // The decision is made on the applicant's own copy of the request. The name is filled in by hand
  // because the snack checked below names the person.
  LeaveRequest request = LeaveRequest::fromJson(mine);
  request.staffName = u"Priya Sharma"_s;
  test::run(office->decide(request, u"approved"_s));
  EXPECT_EQ(lastSnack(), u"Priya Sharma — approved"_s);
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(office).contains(u"Sister's wedding"_s); }));
  EXPECT_NE(tabs->tabText(1), approvedBefore);
  office->showTab(1);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(office).contains(u"Sister's wedding"_s); }));

  // the applicant's history shows the decision and when it was made
  test::run(apply->reload());
  // This screen stayed open during the decision and held the old list until the reload. The same
  // request is still expected first.
  EXPECT_EQ(fieldText(apply->requests().front(), "status"), u"approved"_s);
  EXPECT_FALSE(fieldText(apply->requests().front(), "decided_at").isEmpty());
}

// Each step builds on the counts before it. With 40 payslips and 12 pending, one click leaves 11,
// the release reports 11 payments and leaves 0, and the cancelled Generate still shows 40.
TEST_F(HrE2e, PayslipsArePaidOneByOneThenReleasedTogether) {
  auto *screen = new SalaryScreen(SalaryMode::process, std::nullopt, &window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  EXPECT_EQ(screen->month(), nowMonth());
  const int slips = figure(screen, "figurePayslips").toInt();
  const int pending = figure(screen, "figurePending").toInt();
  ASSERT_GT(slips, 30);
  ASSERT_GT(pending, 0);

  // findChild gives a single match even if several buttons share the name, so one click pays one
  // payslip.
  auto *markPaid = screen->findChild<QPushButton *>(u"markPaid"_s);
  ASSERT_TRUE(markPaid);
  markPaid->click();
  ASSERT_TRUE(
      waitUntil([&] { return figure(screen, "figurePending").toInt() == pending - 1 && !screen->busy(); }));
  EXPECT_EQ(lastSnack(), u"Payslip marked paid"_s);

  // Process Payment asks first, then releases the rest
  screen->findChild<QPushButton *>(u"processPayment"_s)->click();
  QDialog *ask = dialog("confirmDialog");
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  // Compared as text, not as a number: a tile missing in the middle of a redraw gives an empty
  // string, which toInt would turn into 0 and end the wait too early.
  ASSERT_TRUE(waitUntil([&] { return figure(screen, "figurePending") == u"0" && !screen->busy(); }));
  // One payslip was already paid by hand, so the release covers one fewer than the first count.
  // Matching only the start accepts both singular and plural.
  EXPECT_TRUE(lastSnack().startsWith(QString::number(pending - 1) + u" salary payment"_s))
      << lastSnack().toStdString();

  // the month is there already: Generate asks before replacing, and Cancel leaves it be
  screen->findChild<QPushButton *>(u"generatePayroll"_s)->click();
  QDialog *again = dialog("confirmDialog");
  ASSERT_TRUE(again);
  again->reject();
  ASSERT_TRUE(waitUntil([&] { return !screen->busyAction(); }));
  EXPECT_EQ(figure(screen, "figurePayslips").toInt(), slips);
}

TEST_F(HrE2e, TheConsoleShowsTheRollAndApprovingFromTheQueueLowersThePendingCount) {
  auto *console = new HrConsoleScreen(&window);
  console->resize(1280, 800);
  console->show();
  // Looks up the current tab on every call, because the test switches tabs. The cast gives null
  // while another tab is showing, which counts as not ready.
  const auto overviewReady = [&] {
    auto *tab = qobject_cast<HrOverview *>(console->currentTab());
    return tab && tab->state() == LoadingScreen::State::filled && !tab->busy();
  };
  ASSERT_TRUE(waitUntil(overviewReady));
  EXPECT_GT(figure(console->currentTab(), "figureEmployees").toInt(), 10);
  EXPECT_GT(figure(console->currentTab(), "figureTeaching").toInt(), 0);
  const int pending = figure(console->currentTab(), "figurePendingLeave").toInt();
  ASSERT_GT(pending, 0);

  console->showTab(1);
  auto *queue = qobject_cast<LeaveQueue *>(console->currentTab());
  ASSERT_TRUE(queue);
  ASSERT_TRUE(waitUntil([&] { return queue->state() == LoadingScreen::State::filled && !queue->busy(); }));
  const int cards = int(queue->findChildren<QWidget *>(u"leaveCard"_s).size());
  queue->findChild<QPushButton *>(u"approveLeave"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Leave approved"_s && !queue->acting() && !queue->busy(); }));
  // Widgets given to deleteLater remain children until their delete event is handled. Handling
  // those events now keeps replaced cards out of the count below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(int(queue->findChildren<QWidget *>(u"leaveCard"_s).size()), cards - 1);

  // the overview is read afresh when shown again
  console->showTab(0);
  ASSERT_TRUE(waitUntil(overviewReady));
  EXPECT_EQ(figure(console->currentTab(), "figurePendingLeave").toInt(), pending - 1);
}

TEST_F(HrE2e, AStructureAssignedToAnEmployeeShowsInTheAssignedList) {
  auto *screen = new AssignSalaryStructureScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  auto *box = screen->findChild<QCheckBox *>(u"staffTick"_s);
  ASSERT_TRUE(box);
  // The id and name are copied out now, so nothing after the submit relies on the tick box
  // surviving a redraw.
  const QString id = box->property("staffId").toString();
  const QString name = box->text();
  screen->toggle(id, true);
  screen->pickTemplate(u"Teaching staff"_s);
  EXPECT_FALSE(screen->amountField(0)->text().isEmpty()); // from the seeded template
  screen->setMonth(hr::nowMonth());
  screen->remarksField()->setPlainText(u"From this month"_s);
  test::run(screen->submit());
  EXPECT_EQ(lastSnack(), u"Salary structure assigned"_s);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(name + u" · Teaching staff"_s); }));
  // A successful assignment clears the ticks, so the next one starts with nobody chosen.
  EXPECT_TRUE(screen->ticked().isEmpty());
}

// The console's edit of an employee keeps what was typed: the roll read again finds the record by
// its new name, with the new employee code, phone and e-mail.
TEST_F(HrE2e, TheConsolesEditShowsOnTheRollWhatWasTyped) {
  settings::registerSettingsScreens(); // the app's own edit form, as the app registers it at start
  stack.window = &window;
  // Tapping a row opens the form through this navigator. The stack puts it inside the window,
  // where the search below looks for it.
  scope->navigator = &stack;
  auto *console = new HrConsoleScreen(&window);
  console->resize(1280, 800);
  console->show();
  const auto overview = [&] { return qobject_cast<HrOverview *>(console->currentTab()); };
  const auto ready = [&] { return overview() && overview()->state() == LoadingScreen::State::filled && !overview()->busy(); };
  ASSERT_TRUE(waitUntil(ready));
  ASSERT_FALSE(overview()->visible().empty());
  const QString id = overview()->visible().front().id;
  auto *row = overview()->findChild<TapFrame *>(u"employeeRow"_s);
  ASSERT_TRUE(row);
  row->tap();
  settings::EntityFormScreen *form = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    form = window.findChild<settings::EntityFormScreen *>();
    return form != nullptr;
  }));
  // Typed with uneven spaces on purpose: the search below uses single spaces and must still find
  // the record.
  form->set(u"fullName"_s, "Ravi  Kumar   Nair");
  form->set(u"employeeId"_s, "HR-EDIT-1");
  form->set(u"phone"_s, "9811122233");
  form->set(u"email"_s, "ravi.nair@demo.kavrel.example");
  test::run(form->submit());
  ASSERT_FALSE(form->error()) << form->error()->toStdString();
  EXPECT_TRUE(lastSnack().startsWith(u"Staff updated"_s)) << lastSnack().toStdString();

  // the form closes, and the console reads the roll again
  ASSERT_TRUE(waitUntil([&] { return !window.findChild<settings::EntityFormScreen *>() && ready(); }));
  overview()->setQuery(u"Ravi Kumar Nair"_s);
  // Exactly one match makes front() the edited record, and the id check then proves it is the
  // employee whose form was opened.
  ASSERT_EQ(overview()->visible().size(), 1u);
  const StaffRecord edited = overview()->visible().front();
  EXPECT_EQ(edited.id, id);
  EXPECT_EQ(edited.employeeNo, u"HR-EDIT-1"_s);
  EXPECT_EQ(edited.phone.value_or(QString()), u"9811122233"_s);
  EXPECT_EQ(edited.email.value_or(QString()), u"ravi.nair@demo.kavrel.example"_s);
}

// A parent's leave request for the child goes to the class teacher and shows first among the
// past requests; the office's approval list holds it too.
TEST_F(HrE2e, AParentsLeaveRequestShowsAmongThePastRequests) {
  // Replaces the principal's sign-in from SetUp, so the screen opens as the parent.
  signIn("parent");
  auto *screen = new StudentLeaveScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  ASSERT_TRUE(screen->childId());
  // the first day ahead that the school is open (the box warns of a closed one)
  QDate day = QDate::currentDate().addDays(2);
  screen->takeDate(false, day);
  // Moves on a day at a time, at most 20 times, while the screen warns. If the days two and three
  // ahead are closed, it steps twice and stops four days ahead. The day is updated inside the
  // call, so the row text below uses the date finally taken.
  for (int i = 0; i < 20 && !screen->warningText().isEmpty(); ++i)
    screen->takeDate(false, day = day.addDays(1));
  screen->chooseType(u"family"_s);
  screen->reasonField()->setPlainText(u"Grandmother's wedding anniversary"_s);
  test::run(screen->submit());
  ASSERT_EQ(screen->formError(), QString());
  EXPECT_EQ(lastSnack(), u"Sent — the class teacher will see it."_s);
  // The C locale keeps the month name English on any machine: 5 March gives "Family reason · 5
  // Mar".
  const QString row = u"Family reason · "_s + QString::number(day.day()) + u' ' + QLocale::c().monthName(day.month(), QLocale::ShortFormat);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(row); })) << qPrintable(shownTexts(screen).join(u" | "_s));
}

// Leave Assign gives the principal 20 casual, 10 sick and 15 earned days: the HR Overview reads
// those 45 days and the balance Apply Leave shows, and days of a disabled type take nothing off.
TEST_F(HrE2e, TheHrOverviewReadsTheDaysLeaveAssignGaveAndTheBalanceApplyLeaveShows) {
  enterDemoSchool("principal");
  const QString me = qs(test::run(client->fresh().get(u"/api/erp/staff/me"_s))["id"]);
  test::run(client->put(u"/api/erp/settings/leave_allotments"_s,
                        Json{{"value", {{"allotments", {{ss(me), {{"Casual Leave", 20}, {"Sick Leave", 10}, {"Earned Leave", 15}}}}}}}}));
  // Reads the summary anew on each call and picks out this employee's row. It returns a null value
  // when there is none, which the is_object check catches.
  const auto summaryRow = [&] {
    const Json summary = test::run(client->fresh().get(u"/api/erp/hr/summary"_s));
    for (const Json &row : summary["rows"])
      if (row["staff_id"] == ss(me)) return row;
    return Json();
  };
  const Json before = summaryRow();
  ASSERT_TRUE(before.is_object());
  EXPECT_EQ(before["leave_allotment"], 45);
  // three approved days of the school's disabled unpaid leave
  const QDate from = QDate::currentDate().addDays(40);
  // Both end days count, so from day 40 to day 42 is three days. The request is then approved by
  // the patch below, so that a pending status cannot be why the balance stays put.
  const Json unpaid = test::run(client->post(u"/api/erp/hr/leave"_s, Json{{"staff_id", ss(me)}, {"leave_type", "unpaid"},
                                                                        {"from_date", ss(from.toString(Qt::ISODate))},
                                                                        {"to_date", ss(from.addDays(2).toString(Qt::ISODate))}}));
  test::run(client->patch(u"/api/erp/hr/leave/"_s + qs(unpaid["id"]), Json{{"status", "approved"}}));
  const Json after = summaryRow();
  EXPECT_EQ(after["leave_allotment"], 45);
  EXPECT_EQ(after["leave_balance"], before["leave_balance"]);
  EXPECT_LT(after["leave_balance"].get<double>(), 45); // the seeded casual days count

  auto *apply = new ApplyLeaveScreen(&window);
  apply->resize(1280, 800);
  apply->show();
  ASSERT_TRUE(waitUntil([&] { return apply->state() == LoadingScreen::State::filled && !apply->busy(); }));
  auto *table = apply->findChild<KvTable *>(u"leaveBalance"_s);
  ASSERT_TRUE(table && table->table());
  double assigned = 0, left = 0;
  // Adds up the assigned and left columns over the leave types: 20, 10 and 15 make 45. Text that
  // is not a number adds 0.
  for (int r = 0; r < table->table()->rowCount(); ++r) assigned += table->cell(r, 3).toDouble(), left += table->cell(r, 5).toDouble();
  EXPECT_EQ(assigned, 45);
  EXPECT_EQ(left, after["leave_balance"].get<double>());

  auto *console = new HrConsoleScreen(&window);
  console->resize(1280, 800);
  console->show();
  ASSERT_TRUE(waitUntil([&] {
    auto *tab = qobject_cast<HrOverview *>(console->currentTab());
    return tab && tab->state() == LoadingScreen::State::filled && !tab->busy();
  }));
  // If three casual days were taken, the text is " · Leave 42/45"; whole numbers print without
  // decimals.
  const QString shown = u" · Leave "_s + QString::number(left) + u"/45"_s;
  // The fragment sits inside a longer text, so the texts are joined before searching; a list's
  // contains would want a whole entry to match. The line breaks keep a match from spanning two
  // texts.
  EXPECT_TRUE(waitUntil([&] { return shownTexts(console).join(u'\n').contains(shown); })) << shown.toStdString();
}
