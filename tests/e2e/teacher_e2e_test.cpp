// The teacher's main road against the stand-in: sign in, the shell opens on the teacher's
// home, and the home shows their sections, today's periods and the next class.
#include "core/api/erp_api.h"
#include "core/api/teacher_ops.h"
#include "core/app_state.h"
#include "core/values/clock.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/shell_tab_scope.h"
#include "features/shell/app_shell.h"
#include "features/teacher/course_detail_screen.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_day.h"
#include "features/teacher/teacher_home_screen.h"
#include "features/teacher/teacher_screens.h"
#include "features/teacher/teacher_timetable_screen.h"
#include "support/fake_plugins.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

bool waitUntil(const std::function<bool()> &done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 15'000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

class TeacherE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    test::installFakePlugins();
    teacher::registerTeacherScreens();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("teacher"), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->access = &app->access();
    scope->attach(&window);
    window.resize(1280, 800);
  }
  void TearDown() override {
    Plugins::resetForTest();
    StandinTest::TearDown();
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;
};

TEST_F(TeacherE2e, HomeShowsTheTeachersSectionsAndTodaysPeriods) {
  // what the school's records say this teacher has
  ErpApi erp(app->client());
  const teacher::TeacherSections mine = test::run(teacher::loadTeacherSections(erp));
  ASSERT_TRUE(mine.staff);
  ASSERT_FALSE(mine.taughtIds.isEmpty());
  ASSERT_FALSE(mine.dailyRegister().empty()); // the demo teacher leads a section
  const int weekday = Clock::today().dayOfWeek() - 1;
  const std::vector<Json> today = teacher::periodsOn(mine.timetable, weekday);

  auto *shell = new AppShell(&window);
  window.show();
  // the root loads the role's module access on sign-in; the first tab then is the home
  ASSERT_TRUE(waitUntil([&] { return !shell->tabs().empty() && shell->tabs()[0].label == u"Today"; }));
  teacher::TeacherHomeScreen *home = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (home = shell->tabPage()->findChild<teacher::TeacherHomeScreen *>()) != nullptr; }));
  ASSERT_NE(home, nullptr) << "the teacher's first tab is the teacher home";
  ASSERT_TRUE(waitUntil([&] { return home->snapshot().value("loaded", false) && !home->busy(); }));

  Json s = home->snapshot();
  EXPECT_EQ(s["classesTaught"], mine.taughtIds.size());
  EXPECT_EQ(s["periodsToday"], today.size());
  EXPECT_GT(s["periodsWeek"].get<int>(), 0);
  EXPECT_GT(s["students"].get<int>(), 0);
  ASSERT_TRUE(s["myClasses"].is_array());
  EXPECT_FALSE(s["myClasses"].empty());
  // every class row names one of the teacher's sections
  QSet<QString> labels;
  for (const QString &id : mine.taughtIds) labels.insert(mine.of(id));
  for (const Json &c : s["myClasses"]) EXPECT_TRUE(labels.contains(qs(c["section"].get<std::string>()))) << c.dump();
  EXPECT_TRUE(s["notices"].is_array());
  EXPECT_FALSE(s["notices"].empty());

  // the timetable tile's page shows the same periods for today
  auto *timetable = new teacher::TeacherTimetableScreen(&window);
  timetable->show();
  ASSERT_TRUE(waitUntil([&] { return !timetable->busy() && !timetable->rowTitles().isEmpty(); }) || weekday == 6);
  delete timetable;
}

TEST_F(TeacherE2e, MeetingsAndLeaveReachTheStandin) {
  ErpApi erp(app->client());
  const std::vector<Json> meetings = test::run(erp.ptmMeetings());
  ASSERT_FALSE(meetings.empty());
  const Json requested = *std::find_if(meetings.begin(), meetings.end(), [](const Json &m) { return m["status"] == "requested"; });
  Json confirm{{"status", "scheduled"}};
  test::run(erp.updatePtmMeeting(qs(requested["id"].get<std::string>()), confirm));
  const std::vector<Json> after = test::run(ErpApi(app->client().fresh()).ptmMeetings());
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [&](const Json &m) { return m["id"] == requested["id"] && m["status"] == "scheduled"; }), 1);
  // a link of another scheme is refused by the service too
  Json bad{{"meeting_url", "javascript:alert(1)"}};
  EXPECT_EQ(failureOf(erp.updatePtmMeeting(qs(requested["id"].get<std::string>()), bad)).status, 422);

  const auto before = test::run(erp.myLeave()).size();
  Json leave{{"leave_type", "casual"}, {"from_date", "2027-02-10"}, {"to_date", "2027-02-11"}, {"reason", "Family function"}};
  test::run(erp.applyLeave(leave));
  const std::vector<LeaveRequest> now = test::run(ErpApi(app->client().fresh()).myLeave());
  ASSERT_EQ(now.size(), before + 1);
  EXPECT_FALSE(test::run(TeacherApi(app->client()).myPayslips()).empty());
  EXPECT_FALSE(test::run(TeacherApi(app->client()).academicCalendar()).empty());

  // the teacher's course opens with its lessons, and a new lesson lands in it
  const std::vector<Json> courses = test::run(TeacherApi(app->client()).coursesOf(std::nullopt));
  ASSERT_FALSE(courses.empty());
  auto *detail = new teacher::CourseDetailScreen(courses.front(), u"Mathematics · Class 8-A"_s, &window);
  window.show();
  detail->show();
  ASSERT_TRUE(waitUntil([&] { return !detail->busy() && !detail->lessons().empty(); }));
  const size_t lessons = detail->lessons().size();
  test::run(detail->addLesson(u" Ratios "_s, u"  "_s));
  ASSERT_TRUE(waitUntil([&] { return !detail->busy() && detail->lessons().size() == lessons + 1; }));
  EXPECT_EQ(detail->lessons().back()["title"], "Ratios");
  EXPECT_TRUE(detail->lessons().back()["body"].is_null());
  delete detail;
}

} // namespace
