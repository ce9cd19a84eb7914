// The HR console on a scripted service: the leave queue's failed read, its decisions, and the
// overview's figures, filters, line cap and quick import.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/hr/hr_console_screen.h"
#include "features/hr/hr_overview.h"
#include "features/hr/salary_screens.h"

#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::hr {
namespace {

using test::FakeTransport;
using test::run;
using test::Scripted;
using test::settle;

const QString kPending = u"/api/erp/hr/leave?status=pending"_s;
const QString kRoll = u"/api/erp/staff?limit=100&offset=0"_s;

// Google Test builds a new object of this fixture for each test, so the scripted replies and the
// recorded requests start empty. Replies are scripted on sw.fake before open() creates a screen,
// because the screen starts reading as it opens; later answers are added before the reload or
// click that needs them.
struct HrConsole : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    // The last snack is read through a free function rather than from the window, so a message
    // left by an earlier test could satisfy an expectation here.
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override {
    settle();
    // deleteLater() only posts an event, and outside a running event loop that event can stay
    // queued. Sending it by hand for all receivers destroys released widgets while the window
    // still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The window is passed as parent and so owns the screen; a test must not delete the pointer it
  // gets.
  template <typename S> S *open() {
    auto *s = new S(&sw.window);
    s->resize(900, 700);
    s->show();
    waitLoaded(s);
    return s;
  }
  // The first settle lets a read that was just asked for begin, since busy() could still be false
  // right after a click and end the loop at once. Forty rounds bound the wait, so a read that
  // hangs shows up as a failed expectation and not as a stuck run.
  static void waitLoaded(LoadingScreen *s) {
    settle(1);
    for (int i = 0; i < 40 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i)
      settle(1);
    settle(2);
  }
  // Bodies come back in the order the requests were recorded, so the size counts the attempts,
  // refused ones included, and back() is the latest.
  std::vector<Json> bodies(const QByteArray &method, const QString &path) const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
};

// An absent name is written as JSON null, not left out. The staff id is on none of the scripted
// rolls, so no name can be found there either.
Json leave(const char *id, std::optional<const char *> name) {
  Json row{{"id", id},           {"staff_id", "gone"},   {"leave_type", "casual"}, {"from_date", "2026-04-06"},
           {"to_date", "2026-04-07"}, {"days", 2}, {"status", "pending"}};
  row["staff_name"] = name ? Json(*name) : Json(nullptr);
  return row;
}

TEST_F(HrConsole, AFailedFirstReadOfTheQueueIsAFailureWithRetryNotAnEmptyQueue) {
  sw.fake->reply("GET", kPending, 500, Json{{"detail", "down"}});
  auto *queue = open<LeaveQueue>();
  EXPECT_EQ(queue->state(), LoadingScreen::State::error);
  EXPECT_FALSE(e2e::shownTexts(queue).contains(u"Nothing is waiting on you."_s));
  EXPECT_TRUE(e2e::shownTexts(queue).contains(u"Could not load the leave requests."_s));

  sw.fake->reply("GET", kPending, 200, Json{{"items", Json::array()}});
  // The second read is answered with an empty list, so the state has to move from error to empty,
  // and the text about nothing waiting may appear now.
  run(queue->reload());
  EXPECT_EQ(queue->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(queue).contains(u"Nothing is waiting on you."_s));
}

TEST_F(HrConsole, ApproveSendsTheStatusOnceAndReloadsAFailedOneSaysWhy) {
  sw.fake->reply("GET", kRoll, 200, Json{{"items", Json::array()}});
  sw.fake->reply("GET", kPending, 200, Json{{"items", Json::array({leave("l1", std::nullopt)})}});
  auto *queue = open<LeaveQueue>();
  ASSERT_EQ(queue->state(), LoadingScreen::State::filled);
  // no name on the record and none on the roll
  EXPECT_TRUE(e2e::shownTexts(queue).contains(u"Employee"_s));
  // the type and both days as the service sent them
  EXPECT_TRUE(e2e::shownTexts(queue).contains(u"casual · 2026-04-06 → 2026-04-07"_s));

  // a refusal keeps the request, says the server's reason and enables the buttons again
  sw.fake->reply("PATCH", u"/api/erp/hr/leave/l1"_s, 403, Json{{"detail", "You don't have access to that."}});
  // decide() is called directly with a request built here; it carries a name, while the row in the
  // queue has none.
  run(queue->decide(LeaveRequest::fromJson(leave("l1", "Asha Rao")), u"approved"_s));
  EXPECT_EQ(lastSnack(), u"Could not save that: You don't have access to that."_s);
  EXPECT_FALSE(queue->acting());
  // Rows replaced during the decision can still be found by name until their deletion is
  // delivered; flushing first makes findChild return a button that is in use.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(queue->findChild<QPushButton *>(u"approveLeave"_s)->isEnabled());

  sw.fake->reply("PATCH", u"/api/erp/hr/leave/l1"_s, 200, leave("l1", "Asha Rao"));
  // The queue holds one request until this reply is read, so the empty state at the end proves
  // that a successful decision reads the list again.
  sw.fake->reply("GET", kPending, 200, Json{{"items", Json::array()}});
  run(queue->decide(LeaveRequest::fromJson(leave("l1", "Asha Rao")), u"approved"_s));
  EXPECT_EQ(lastSnack(), u"Leave approved"_s);
  const auto sent = bodies("PATCH", u"/api/erp/hr/leave/l1"_s);
  // Two calls of decide() give two requests, the refused one and the accepted one; a third would
  // mean that a decision was sent twice.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent.back(), (Json{{"status", "approved"}}));
  EXPECT_EQ(queue->state(), LoadingScreen::State::empty);
}

// An empty department or role leaves its key out of the profile. The check reads the first
// character, so both must be strings and not null. Adding 1000 gives the names equal length, N1001
// to N1180, so text order and number order agree.
Json member(int k, const char *department, const char *role, const char *designation = "Clerk") {
  Json profile = Json::object();
  if (*department) profile["department"] = department;
  if (*role) profile["role"] = role;
  return Json{{"id", "s" + std::to_string(k)},  {"employee_no", "EMP-" + std::to_string(k)},
              {"first_name", "N" + std::to_string(1000 + k)}, {"last_name", nullptr},
              {"designation", designation},     {"status", "active"},
              {"profile", profile}};
}

TEST_F(HrConsole, OverviewFiguresFiltersAndTheLineCap) {
  Json roll = Json::array({member(1, " Science ", "", "Senior Teacher"), member(2, "", "Accountant"),
                           member(3, "Arts", "HOD Arts")});
  // Members 4 to 180 are 177 people in Science; with the three above, the roll has 180, which is
  // 30 more than the 150 lines drawn.
  for (int k = 4; k <= 180; ++k)
    roll.push_back(member(k, "Science", "Lab Assistant"));
  sw.fake->reply("GET", kRoll, 200, Json{{"items", roll}});
  // a summary without a payroll total: the month has not been run
  sw.fake->reply("GET", u"/api/erp/hr/summary"_s, 200,
                 Json{{"pending_leave", 3}, {"rows", Json::array({7, Json{{"staff_id", "s1"}, {"leave_balance", 9},
                                                                          {"leave_allotment", 22}}})}});
  auto *tab = open<HrOverview>();
  const QStringList texts = e2e::shownTexts(tab);
  EXPECT_TRUE(texts.contains(u"Payroll this month · not run yet"_s));
  EXPECT_TRUE(texts.contains(u"Showing 150 of 180 employees"_s));
  EXPECT_TRUE(texts.contains(u"Attendance — · Leave 9/22"_s));
  // visible() is the filtered list before the line cap, hence 180 here against the 150 in the text
  // above.
  EXPECT_EQ(tab->visible().size(), 180u);
  // the designation stands in for a missing role, trimmed departments, "—" never an option
  EXPECT_EQ(hrDeptRole(StaffRecord::fromJson(roll[0])), std::make_pair(u"Science"_s, u"Senior Teacher"_s));
  // teaching staff as the service counts them: a professor and a lecturer too, a lab assistant not
  for (const char *role : {"Senior Teacher", "Assistant Professor", "LECTURER"}) EXPECT_TRUE(isTeachingRole(QString::fromLatin1(role))) << role;
  EXPECT_FALSE(isTeachingRole(u"Lab Assistant"_s));
  // Member 1's " Science " is trimmed and falls together with the others' "Science". Arts precedes
  // it although it comes later on the roll.
  EXPECT_EQ(tab->departmentOptions(), (QStringList{u"all"_s, u"Arts"_s, u"Science"_s}));

  // "SCI" finds member 1 and the 177 others in any case. The dash finds the one person without a
  // department. "emp-3" finds EMP-3 and EMP-30 to EMP-39, which makes 11.
  const std::pair<const char *, size_t> searches[] = {{"SCI", 178}, {"—", 1}, {"emp-3", 11}, {"", 180}};
  for (const auto &[query, count] : searches) {
    SCOPED_TRACE(query);
    tab->setQuery(QString::fromUtf8(query));
    EXPECT_EQ(tab->visible().size(), count);
  }
  tab->setQuery({});
  tab->setDepartment(u"Arts"_s);
  EXPECT_EQ(tab->visible().size(), 1u);

  // a reload that removes the filter's last employee: the select shows all, the filter stays
  roll.erase(2);
  // Index 2 was EMP-3, the one person in Arts, so the filter set above now matches nobody among
  // the 179 left.
  sw.fake->reply("GET", kRoll, 200, Json{{"items", roll}});
  tab->refreshButton()->click();
  waitLoaded(tab);
  EXPECT_TRUE(tab->visible().empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto *departments = tab->findChild<PlatformSelect *>(u"departmentFilter"_s);
  ASSERT_TRUE(departments);
  EXPECT_EQ(departments->shownText(), u"All departments"_s);
  EXPECT_TRUE(e2e::shownTexts(tab).contains(u"No staff found."_s));
}

// The payroll figure and an employee's line give the month and the statuses as the summary sent
// them.
TEST_F(HrConsole, OverviewShowsThePayrollMonthAndStatusesAsSent) {
  sw.fake->reply("GET", kRoll, 200, Json{{"items", Json::array({member(1, "Science", "Teacher")})}});
  struct Case {
    Json summary;
    QString figure, status;
  };
  // The first summary names a payroll status, which is shown unchanged. The second has a total but
  // no status and reads as "run", and its row without a status gives the dash.
  const Case cases[] = {
      {Json{{"payroll_total", 123456},
            {"month", "2026-12"},
            {"payroll_status", "pending"},
            {"rows", Json::array({Json{{"staff_id", "s1"}, {"payroll_status", "paid"}, {"net_pay", 41000}}})}},
       u"Payroll 2026-12 · pending"_s, u"paid"_s},
      {Json{{"payroll_total", 5000}, {"month", "2026-11"}, {"rows", Json::array({Json{{"staff_id", "s1"}}})}},
       u"Payroll 2026-11 · run"_s, u"—"_s},
  };
  HrOverview *tab = nullptr;
  for (const Case &c : cases) {
    sw.fake->reply("GET", u"/api/erp/hr/summary"_s, 200, c.summary);
    // One tab serves both cases: the first opens it and the second goes through the refresh
    // button, so the new figures must replace the old ones on the same screen.
    if (!tab) {
      tab = open<HrOverview>();
    } else {
      tab->refreshButton()->click();
      waitLoaded(tab);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const QStringList texts = e2e::shownTexts(tab);
    EXPECT_TRUE(texts.contains(c.figure)) << qPrintable(texts.join(u" | "_s));
    EXPECT_TRUE(texts.contains(c.status)) << qPrintable(texts.join(u" | "_s));
  }
}

TEST_F(HrConsole, ImportSendsEachLineInTurnAndQuotesTheFirstFailure) {
  sw.fake->reply("GET", kRoll, 500, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/erp/hr/summary"_s, 500, Json{{"detail", "down"}});
  auto *tab = open<HrOverview>();
  EXPECT_TRUE(e2e::shownTexts(tab).contains(u"No staff found."_s));
  // without the roll the employee numbers would repeat existing ones: nothing is sent
  const QString lines = u"Asha Rao, Science\n\nBina Das, Arts\nCyra Iyer"_s;
  run(tab->importText(lines));
  EXPECT_EQ(lastSnack(), u"Could not read the staff roll, so nothing was imported. Refresh and try again."_s);
  EXPECT_TRUE(bodies("POST", u"/api/erp/staff"_s).empty());

  sw.fake->reply("GET", kRoll, 200, Json{{"items", Json::array({member(1500, "Arts", "Teacher")})}});
  tab->refreshButton()->click();
  waitLoaded(tab);
  int n = 0;
  // The handler is copied because the member is about to be overwritten; the replacement still
  // needs it to answer the reads.
  const auto handler = sw.fake->handler;
  sw.fake->handler = [handler, &n](const HttpRequest &r) -> Scripted {
    // The counter rises only for posts to the staff path, since && stops at the first false
    // operand. The second such post, Bina's, is the one refused.
    if (r.method == "POST" && FakeTransport::pathOf(r) == u"/api/erp/staff"_s && ++n == 2)
      return Scripted{400, R"({"detail":"Email already used."})"};
    if (r.method == "POST") return Scripted{201, R"({"id":"x"})"};
    return handler(r);
  };
  // The blank line is skipped, so three people are sent. Cyra is still sent after Bina's refusal,
  // which gives two imported and one failed.
  run(tab->importText(lines));
  EXPECT_EQ(lastSnack(), u"Imported 2; 1 failed — Bina: Email already used."_s);
  const auto sent = bodies("POST", u"/api/erp/staff"_s);
  ASSERT_EQ(sent.size(), 3u);
  // numbered after the roll's highest
  EXPECT_EQ(sent[0]["employee_no"], "EMP-1501");
}

TEST_F(HrConsole, TabsStartAfreshAndPayrollIsTheProcessPanel) {
  sw.fake->reply("GET", kRoll, 200, Json{{"items", Json::array()}});
  sw.fake->reply("GET", kPending, 200, Json{{"items", Json::array()}});
  auto *console = new HrConsoleScreen(&sw.window);
  console->resize(900, 700);
  console->show();
  settle(2);
  EXPECT_TRUE(qobject_cast<HrOverview *>(console->currentTab()));
  console->showTab(2);
  auto *payroll = qobject_cast<SalaryScreen *>(console->currentTab());
  ASSERT_TRUE(payroll);
  EXPECT_EQ(payroll->mode(), SalaryMode::process);
  console->showTab(1);
  EXPECT_TRUE(qobject_cast<LeaveQueue *>(console->currentTab()));
  // The old page serves only as an address to compare with and is not dereferenced, since it may
  // be gone after the tab changes.
  QWidget *before = console->currentTab();
  console->showTab(0);
  console->showTab(1);
  EXPECT_NE(console->currentTab(), before);
  settle(2);
}

} // namespace
} // namespace kavrel::hr
