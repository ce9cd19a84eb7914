// The principal's main road against the stand-in: the dashboard opens filled from the demo
// school, the bell counts the unread notifications, and opening one in the list lowers it.
#include "core/app_state.h"
#include "core/net/swr.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/stat_widgets.h"
#include "features/home/dashboard_screen.h"
#include "features/home/notification_bell.h"
#include "features/home/notifications_screen.h"
#include "features/home/quick_exports.h"
#include "features/home/reports_screen.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Stands in for the app's navigator: pushed pages are only noted in `pushed` and not shown,
// canPop() answers false, and the two pop methods do nothing. A screen under test can ask to
// navigate without changing the window the test is looking at.
struct NoNavigator : Navigator {
  QList<QWidget *> pushed;
  void push(QWidget *page) override { pushed << page; }
  bool canPop(const QWidget *) const override { return false; }
  void pop(QWidget *) override {}
  void popToRoot() override {}
};

class HomeE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    // The Swr cache is reached by static calls, so entries from an earlier test in the process
    // could fill a screen before its own reads do. It is emptied here and again in TearDown().
    Swr::clear();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
    // A fatal failure in SetUp() makes gtest skip the test body, so the tests can take a ready
    // session for granted.
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->navigator = &navigator;
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  void TearDown() override {
    Swr::clear();
    StandinTest::TearDown();
  }
  // Member order matters: `app` is given the address of `storage` and the path of `dir`, so both
  // are declared before it and destroyed after it, while `window` and its screens go before the
  // session.
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  NoNavigator navigator;
  AppScope *scope = new AppScope;
};

TEST_F(HomeE2e, PrincipalDashboardOpensFilled) {
  auto *screen = new home::DashboardScreen(true, &window);
  bool ended = false;
  // Connected before show(), so a load that ends early still sets the flag.
  QObject::connect(screen, &LoadingScreen::loaded, [&] { ended = true; });
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return ended; }));
  const home::DashboardState &s = screen->figures();
  EXPECT_FALSE(s.error.has_value()) << s.error.value_or(QString()).toStdString();
  ASSERT_TRUE(s.overview.has_value());
  EXPECT_GT((*s.overview)["students"].get<qint64>(), 400);
  EXPECT_GT(s.teachers.value_or(0), 10);
  ASSERT_TRUE(s.attendance.has_value());
  EXPECT_GT(s.attendance->total, 0);
  EXPECT_TRUE(s.fees().has_value());
  // the exams with marks in: the first unit test and the half-yearly (the third is still to be sat)
  EXPECT_EQ(s.exams.size(), 2u);
  EXPECT_GT(s.high + s.watch, 0);
  ASSERT_TRUE(s.notices.has_value());
  EXPECT_FALSE(s.notices->empty());
  EXPECT_TRUE(screen->findChild<StatGrid *>());
  EXPECT_TRUE(Swr::peek(u"dash:finance"_s).has_value());
  // a second visit paints the cached figures before its reads come back
  auto *again = new home::DashboardScreen(false, &window);
  // Checked straight after the constructor, with no show() and no wait, so these figures have to
  // come from what the first visit left in the cache.
  EXPECT_FALSE(again->figures().busy);
  EXPECT_TRUE(again->findChild<StatGrid *>());
  delete again;
}

TEST_F(HomeE2e, BellCountAndTheNotificationList) {
  auto *bell = new home::NotificationBell(&window);
  bell->show();
  ASSERT_TRUE(waitUntil([&] { return bell->count() > 0; }));
  // The count is taken before the list opens: with 5 unread, opening one must bring the bell to
  // exactly 4, and readAll() then to 0, where the badge has no value instead of "0".
  const qint64 before = bell->count();
  EXPECT_EQ(bell->badge(), QString::number(before));
  auto *list = new home::NotificationsScreen(&window);
  list->resize(window.size());
  bool loaded = false;
  QObject::connect(list, &LoadingScreen::loaded, [&] { loaded = true; });
  list->show();
  ASSERT_TRUE(waitUntil([&] { return loaded; }));
  ASSERT_FALSE(list->notifications().empty());
  Json unread;
  for (const Json &n : list->notifications())
    if (n["read_at"].is_null()) {
      unread = n;
      break;
    }
  // `unread` stays a null Json when the list holds nothing unread, and this stops the test before
  // open() gets it.
  ASSERT_TRUE(unread.is_object());
  test::run(list->open(unread));
  // marking read bumps the change counter, and the bell reads the lower count
  ASSERT_TRUE(waitUntil([&] { return bell->count() == before - 1; }));
  test::run(list->readAll());
  ASSERT_TRUE(waitUntil([&] { return bell->count() == 0; }));
  EXPECT_FALSE(bell->badge().has_value());
}

TEST_F(HomeE2e, ReportCatalogueRunsAgainstTheDemoSchool) {
  auto *catalogue = new home::ReportsScreen(&window);
  bool loaded = false;
  QObject::connect(catalogue, &LoadingScreen::loaded, [&] { loaded = true; });
  catalogue->show();
  ASSERT_TRUE(waitUntil([&] { return loaded; }));
  EXPECT_GE(catalogue->categories().size(), 3u);
  // the quick exports above the catalogue read the school's live figures
  home::QuickExports *quick = catalogue->quickExports();
  ASSERT_TRUE(waitUntil([&] { return quick->data().has_value(); }));
  EXPECT_GT(quick->data()->students.size(), 100u);
  EXPECT_FALSE(quick->data()->invoices.empty());
  ASSERT_FALSE(quick->data()->payrollRuns.empty());
  EXPECT_GT(home::exportNumber(quick->data()->payrollRuns.front()["staff_count"]), 0);
  auto *run = new home::ReportRunScreen(u"class_strength"_s, u"Class-wise strength"_s, &window);
  // The flag is shared with the catalogue and already true; left so, the wait below would end
  // before the report had loaded.
  loaded = false;
  QObject::connect(run, &LoadingScreen::loaded, [&] { loaded = true; });
  run->show();
  ASSERT_TRUE(waitUntil([&] { return loaded; }));
  EXPECT_GT(run->rows().size(), 10u);
  EXPECT_EQ(run->summary().size(), 2u);
}

// The dashboard, the fee screens and the reports read one set of fee totals; the catalogue has
// an Overview category for the hub's "/analytics/overview".
TEST_F(HomeE2e, FeeTotalsAreOneFigureEverywhere) {
  enterDemoSchool("principal");
  const Json dashboard = test::run(client->get(u"/api/analytics/finance"_s));
  const Json fees = test::run(client->get(u"/api/payments/summary"_s));
  const Json report = test::run(client->post(u"/api/reports/generate"_s, Json{{"reportKey", "fee_collection"}}));
  for (const char *key : {"total_billed", "total_collected", "outstanding"}) {
    EXPECT_EQ(readNumber(dashboard[key]), readNumber(fees[key])) << key;
    // readNumber() gives an optional, and two empty ones compare equal, so the line above could
    // pass on two unreadable figures; asking for more than 0 rules that out.
    EXPECT_GT(readNumber(fees[key]).value_or(0), 0) << key;
  }
  ASSERT_EQ(report["summary"].size(), 3u);
  EXPECT_EQ(readNumber(report["summary"][1]["value"]), readNumber(fees["total_collected"]));
  const Json catalog = test::run(client->get(u"/api/reports/catalog"_s));
  const auto overview = std::find_if(catalog["categories"].begin(), catalog["categories"].end(),
                                     [](const Json &c) { return c["key"] == "overview"; });
  ASSERT_NE(overview, catalog["categories"].end());
  ASSERT_FALSE((*overview)["reports"].empty());
  // The key comes from the catalogue's own first Overview entry, so a report listed there but
  // unable to run fails here.
  const Json glance = test::run(client->post(u"/api/reports/generate"_s, Json{{"reportKey", (*overview)["reports"][0]["key"]}}));
  EXPECT_FALSE(glance["summary"].empty());
}

} // namespace
