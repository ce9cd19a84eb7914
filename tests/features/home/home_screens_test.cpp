// The dashboard and the bell on a scripted service: what shows, from where, and when the
// count is read.
#include "core/net/swr.h"
#include "e2e/screen_waits.h"
#include "features/common/comm_changes.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_app_bar.h"
#include "features/common/stat_widgets.h"
#include "features/home/audit_log_screen.h"
#include "features/home/dashboard_screen.h"
#include "features/home/early_warning_screen.h"
#include "features/home/home_hero.h"
#include "features/home/notification_bell.h"
#include "features/home/notifications_screen.h"
#include "features/home/role_home.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::home {
namespace {

using test::ScopedWindow;
using test::settle;

// The cache behind Swr is reached through static calls and outlives a single test, so it is
// emptied on both sides of each one. An entry left behind would let a dashboard start filled where
// a test expects it to start from nothing.
struct HomeScreens : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    // The cache goes first, before the sign-in and before any screen exists, because a
    // DashboardScreen already reads it in its constructor.
    Swr::clear();
    sw.signIn(1);
  }
  void TearDown() override { Swr::clear(); }
  // The window becomes the parent and so the owner, which is why the tests never delete what they
  // pass in. Reparenting hides a widget in Qt, so it needs its own show() as well as the window's.
  // The settle then lets the first replies arrive before the caller looks at anything.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(sw.window.size());
    sw.window.show();
    w->show();
    settle(60);
    return w;
  }
  // Finds labels at any depth by object name and skips the blank ones, so a comparison with a
  // one-item list is not upset by a label that is present but has nothing to say.
  QStringList texts(QWidget *w, const QString &name) {
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>(name))
      if (!l->text().isEmpty()) out << l->text();
    return out;
  }
};

// No reply is scripted before the screen is shown, so its first reads all fail. The test then
// scripts one reply and expects the page to recover through its own retry button.
TEST_F(HomeScreens, DashboardWithEveryReadFailingSaysSoAndRetries) {
  auto *screen = show(new DashboardScreen(false));
  settle(60);
  ASSERT_FALSE(screen->figures().busy);
  EXPECT_EQ(screen->figures().error, u"Could not reach the analytics service."_s);
  EXPECT_EQ(screen->state(), LoadingScreen::State::error);
  // The figures hold only the cause. The screen's error puts a heading and a line break in front
  // of that same cause.
  EXPECT_EQ(screen->error(), u"Could not load the dashboard\nCould not reach the analytics service."_s);
  auto *retry = screen->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(retry && retry->isVisible());
  EXPECT_EQ(retry->text(), u"Try again"_s);
  // Only the overview gets a reply here. The page must therefore count as filled, with its error
  // gone, on that one read.
  sw.fake->reply("GET", u"/api/analytics/overview"_s, 200, Json{{"students", 512}, {"classes", 12}, {"staff", 40}});
  QTest::mouseClick(retry, Qt::LeftButton);
  settle(60);
  EXPECT_FALSE(screen->figures().error.has_value());
  EXPECT_EQ(screen->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(screen->findChild<StatGrid *>());
  // A successful read is also written to the cache under this key. If the entry were absent,
  // value_or would give a null Json whose "students" is null, so the check would fail instead of
  // crashing.
  EXPECT_EQ(Swr::peek(u"dash:overview"_s).value_or(Json())["students"], 512);
  // The cards are looked up afresh on each call, so the lambda can be used again after a refresh
  // without holding pointers to cards that may have been replaced.
  const auto labels = [&] {
    QStringList out;
    for (StatCard *card : screen->findChildren<StatCard *>()) out << card->stat().label;
    return out;
  };
  EXPECT_FALSE(labels().contains(u"Fee Collected"_s)); // no fees: no card rather than a "—"
  // The newer reply takes the place of the earlier one for the same method and path. It carries a
  // fees block, which is what brings the fee card in after the refresh.
  sw.fake->reply("GET", u"/api/analytics/overview"_s, 200,
                 Json{{"students", 512}, {"fees", Json{{"total_billed", 900}, {"total_collected", 600}}}});
  QTest::mouseClick(screen->findChild<QToolButton *>(u"refresh"_s), Qt::LeftButton);
  settle(60);
  EXPECT_TRUE(labels().contains(u"Fee Collected"_s));
}

// The home tab's dashboard has no bar of its own, yet can be refreshed by button and by F5.
TEST_F(HomeScreens, TheEmbeddedDashboardRefreshes) {
  // The reply must be in place before the screen is shown, so that the later count starts from a
  // page that has loaded.
  sw.fake->reply("GET", u"/api/analytics/overview"_s, 200, Json{{"students", 512}});
  auto *screen = show(new DashboardScreen(true));
  EXPECT_FALSE(screen->findChild<KvAppBar *>());
  auto *refresh = screen->findChild<QToolButton *>(u"refresh"_s);
  ASSERT_TRUE(refresh && refresh->isVisible());
  EXPECT_FALSE(refresh->accessibleName().isEmpty());
  auto *hero = screen->findChild<HomeHero *>();
  ASSERT_TRUE(hero);
  // The button and the banner may sit under different parents, so both corners are mapped into the
  // screen's coordinates before their heights are compared. A smaller y is higher up.
  EXPECT_LT(refresh->mapTo(screen, QPoint(0, 0)).y(), hero->mapTo(screen, QPoint(0, 0)).y());
  EXPECT_EQ(hero->subtitle(), u"School · principal"_s); // the role key as it is
  // Counted after the first load, so the test doesn't depend on how many reads that load took,
  // only on the click adding exactly one.
  const int before = sw.fake->count("GET", u"/api/analytics/overview"_s);
  QTest::mouseClick(refresh, Qt::LeftButton);
  settle(60);
  EXPECT_EQ(sw.fake->count("GET", u"/api/analytics/overview"_s), before + 1);
  EXPECT_EQ(screen->state(), LoadingScreen::State::filled);
}

// Another role's home names the role by its key: a teacher sees the word teacher.
TEST_F(HomeScreens, TheRoleHomeBannerNamesTheRoleKey) {
  // Signs in again over the fixture's sign-in, whose default role shows as principal in the test
  // above.
  sw.signIn(1, "hr");
  auto *screen = show(new RoleHome(u"hr"_s, &sw.window));
  auto *hero = screen->findChild<HomeHero *>();
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->subtitle(), u"School · hr"_s);
  EXPECT_EQ(heroSubtitle(u"School"_s, u"teacher"_s), u"School · teacher"_s);
  // Without a school name the separator goes too, leaving the bare role key.
  EXPECT_EQ(heroSubtitle({}, u"teacher"_s), u"teacher"_s);
}

TEST_F(HomeScreens, DashboardPaintsFromTheCacheBeforeAnyReply) {
  // Both entries must be there before the constructor runs, since that is when the screen is
  // expected to pick them up.
  Swr::put(u"dash:overview"_s, Json{{"students", 300}, {"classes", 10}, {"staff", 30}});
  Swr::put(u"dash:academic"_s, Json{{"exam_performance", Json::array({Json{{"title", "Unit Test"}, {"avg_pct", 61.5}}})}});
  // Built directly and not through show(), which would settle and let requests run before the
  // first checks.
  auto *screen = new DashboardScreen(false);
  // before it is shown and before any request: the cached grid and exam row are there
  EXPECT_FALSE(screen->figures().busy);
  EXPECT_TRUE(screen->findChild<StatGrid *>());
  EXPECT_EQ(screen->figures().exams.size(), 1u);
  // what is on screen is the cached data, not a load
  EXPECT_EQ(screen->state(), LoadingScreen::State::filled);
  // a teachers-only reply keeps the page, and a failed refresh leaves the cached figures
  sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200,
                 Json{{"items", Json::array({Json{{"id", "1"}, {"first_name", "A"}, {"designation", "HOD Science"}},
                                             Json{{"id", "2"}, {"first_name", "B"}, {"designation", "Lab Assistant"}},
                                             // a teacher who has left is no longer counted
                                             Json{{"id", "3"}, {"first_name", "C"}, {"designation", "Teacher"}, {"status", "inactive"}}})}});
  // Only now do the reads run. The staff list has a reply, while the overview has none and fails,
  // so the next checks cover a partly failed refresh.
  show(screen);
  settle(60);
  // Of the three staff rows, "HOD Science" counts as a teacher, "Lab Assistant" does not, and the
  // inactive "Teacher" is left out, which gives 1.
  EXPECT_EQ(screen->figures().teachers, 1);
  EXPECT_EQ(screen->figures().overview.value_or(Json())["students"], 300);
  EXPECT_EQ(screen->state(), LoadingScreen::State::filled);
  // The overview read failed, yet no page error is raised, because there are cached figures to
  // keep showing.
  EXPECT_FALSE(screen->error());
  const QStringList averages = [&] {
    QStringList out;
    for (QWidget *w : screen->findChildren<QWidget *>(u"examAverage"_s)) out << w->accessibleName();
    return out;
  }();
  // The average is read from the accessible name of the exam widget, where the cached 61.5 keeps
  // its decimal and gains a percent sign.
  EXPECT_EQ(averages, QStringList{u"61.5%"_s});
}

// Goes through each event that makes the bell read its count. After the first show every step
// expects exactly one more read than the step before, so a doubled or missing read fails at the
// step that caused it.
TEST_F(HomeScreens, BellReadsOnShowTickForegroundAndChanges) {
  std::function<void()> tick;
  int interval = 0;
  auto previous = NotificationBell::timerFactory();
  // The replacement starts no real timer. It keeps the interval and the callback so the test can
  // fire a tick by hand, and it has to be installed before the bell is created.
  NotificationBell::timerFactory() = [&](QObject *, int ms, std::function<void()> t) {
    interval = ms;
    tick = std::move(t);
  };
  sw.fake->reply("GET", u"/api/comm/notifications/unread-count"_s, 200, Json{{"unread", 100}});
  auto *bell = show(new NotificationBell);
  EXPECT_EQ(interval, 45'000);
  // the first show may also bring the app to the foreground, which reads once more
  const int base = bell->reads();
  EXPECT_GE(base, 1);
  // Counts above 99 are capped, so 100 unread shows as "99+", while the 3 scripted next shows as
  // it is.
  EXPECT_EQ(bell->badge(), u"99+"_s);
  sw.fake->reply("GET", u"/api/comm/notifications/unread-count"_s, 200, Json{{"unread", 3}});
  ASSERT_TRUE(tick);
  // Stands in for the 45 seconds passing.
  tick();
  settle();
  EXPECT_EQ(bell->reads(), base + 1);
  EXPECT_EQ(bell->badge(), u"3"_s);
  // Emitting the application's own signal imitates the return to the foreground without needing a
  // window system to do it.
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
  settle();
  EXPECT_EQ(bell->reads(), base + 2);
  // The last good count was 3. Failing the next read checks that the badge goes away and does not
  // keep that old number.
  sw.fake->reply("GET", u"/api/comm/notifications/unread-count"_s, 500, Json::object());
  notifyCommChanged();
  settle();
  EXPECT_EQ(bell->reads(), base + 3);
  EXPECT_EQ(bell->badge(), std::nullopt); // a failed read hides the badge
  // One click does two things: it reads the count again and pushes the notifications page.
  QTest::mouseClick(bell, Qt::LeftButton);
  settle();
  EXPECT_EQ(bell->reads(), base + 4);
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  EXPECT_TRUE(qobject_cast<NotificationsScreen *>(sw.navigator.pushed[0]));
  // Deleting the pushed page plays the part of the user closing it, which the bell answers with
  // one more read.
  delete sw.navigator.pushed[0];
  settle();
  EXPECT_EQ(bell->reads(), base + 5); // the list closed
  NotificationBell::timerFactory() = previous;
}

// The list is updated locally even though the server refuses the change. The shared change counter
// moves only for a mark the server accepted, so here it must stay put.
TEST_F(HomeScreens, OpeningANotificationMarksItReadEvenWhenTheServerIsAway) {
  sw.signIn(1, "parent");
  sw.fake->reply("GET", u"/api/comm/notifications?limit=100"_s, 200,
                 Json{{"items", Json::array({Json{{"id", "n1"}, {"title", "Fee due"}, {"kind", "fee"}, {"read_at", nullptr}},
                                             Json{{"id", "n2"}, {"title", "Seen"}, {"kind", "exam"}, {"read_at", "2026-01-01T00:00:00Z"}}})}});
  sw.fake->reply("PATCH", u"/api/comm/notifications/n1/read"_s, 503, Json::object());
  // Taken before the screen exists, because the counter is a single shared instance and other
  // tests may already have moved it.
  const quint64 changes = CommChanges::instance().value();
  auto *screen = show(new NotificationsScreen);
  // n1 has a null read_at, so there is something to mark. Once n1 is opened both rows carry a
  // time, and the button is disabled.
  EXPECT_TRUE(screen->markAllButton()->isEnabled());
  test::run(screen->open(screen->notifications()[0]));
  settle();
  EXPECT_FALSE(screen->notifications()[0]["read_at"].is_null());
  EXPECT_FALSE(screen->markAllButton()->isEnabled());
  EXPECT_EQ(CommChanges::instance().value(), changes); // a failed mark does not bump the counter
  // One attempt only: the 503 is not retried.
  EXPECT_EQ(sw.fake->count("PATCH", u"/api/comm/notifications/n1/read"_s), 1);
}

TEST_F(HomeScreens, AuditChipsReloadWithTheirFilterAndAFailureSaysSo) {
  // The first row has neither an actor nor a readable time, so it should show both fallbacks,
  // "system" and a dash. Both rows share one action, which gives its chip a count of 2.
  sw.fake->reply("GET", u"/api/erp/audit"_s, 200,
                 Json::array({Json{{"action", "fee.pay"}, {"summary", "Rs 500"}, {"created_at", "nope"}},
                              Json{{"action", "fee.pay"}, {"actor_email", "a@b.c"}, {"created_at", "2026-03-07T03:35:00Z"}}}));
  // The fake tells paths apart by their query, so the plain list can succeed while the filtered
  // one fails.
  sw.fake->reply("GET", u"/api/erp/audit?action=fee.pay"_s, 500, Json{{"detail", "down"}});
  auto *screen = show(new AuditLogScreen);
  ASSERT_EQ(screen->rows().size(), 2u);
  QStringList chips;
  for (QPushButton *b : screen->findChildren<QPushButton *>(u"auditChip"_s)) chips << b->text();
  // Only the action found in the loaded rows carries a count. "All" and the actions with no rows
  // show the bare label.
  EXPECT_EQ(chips, (QStringList{u"All"_s, u"Grade recorded"_s, u"Fee paid · 2"_s, u"Book issued"_s, u"Book returned"_s}));
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"system · —"_s)) << "a row with no actor names the system in lower case";
  screen->choose(u"fee.pay"_s);
  settle(40);
  // Choosing a chip asks the server for the filtered list instead of filtering the two rows
  // already held.
  EXPECT_EQ(sw.fake->count("GET", u"/api/erp/audit?action=fee.pay"_s), 1);
  // The user sees a fixed sentence, not the "down" sent by the server.
  EXPECT_EQ(screen->error(), u"Could not load the audit log."_s);
}

TEST_F(HomeScreens, ScanAllWidensTheScanToTheRoll) {
  // A capped first scan with 30 of 120 students done is what brings up the button. The second
  // reply is keyed by limit=120, so it is reached only if the click asks for the full roster.
  sw.fake->reply("GET", u"/api/analytics/early-warning?live=1&limit=30"_s, 200,
                 Json{{"at_risk", Json::array()}, {"counts", Json{{"high", 0}, {"watch", 0}}}, {"scanned", 30},
                      {"roster_total", 120}, {"capped", true}});
  sw.fake->reply("GET", u"/api/analytics/early-warning?live=1&limit=120"_s, 200,
                 Json{{"at_risk", Json::array({Json{{"identity", Json{{"name", "Ira"}}}, {"risk", "high"}, {"flags", {"Fees overdue"}}}})},
                      {"counts", Json{{"high", 1}, {"watch", 0}}}, {"scanned", 120}, {"roster_total", 120}, {"capped", false}});
  auto *screen = show(new EarlyWarningScreen);
  // With nobody flagged in a capped scan, the sentence must limit itself to the 30 students
  // scanned and not speak for the whole school.
  EXPECT_EQ(texts(screen, u"noRisk"_s), QStringList{u"None of the first 30 students is flagged. Scan all to check the rest."_s});
  auto *all = screen->findChild<QPushButton *>(u"scanAll"_s);
  ASSERT_TRUE(all);
  QTest::mouseClick(all, Qt::LeftButton);
  settle(40);
  EXPECT_EQ(screen->limit(), 120);
  EXPECT_EQ(texts(screen, u"scanLine"_s), QStringList{u"Scanned all 120 students."_s});
  // The second reply is no longer capped, so there is nothing left to scan and the button goes.
  EXPECT_FALSE(screen->findChild<QPushButton *>(u"scanAll"_s));
  EXPECT_EQ(texts(screen, u"riskName"_s), QStringList{u"Ira"_s});
}

TEST_F(HomeScreens, ScanAllOfAHugeRollScansTheMostACountHolds) {
  // 2^32 + 30 students: narrowed to an int it would read 30 and scan the same page again
  sw.fake->reply("GET", u"/api/analytics/early-warning?live=1&limit=30"_s, 200,
                 Json{{"at_risk", Json::array()}, {"scanned", 30}, {"roster_total", qint64(4294967326)}, {"capped", true}});
  sw.fake->reply("GET", u"/api/analytics/early-warning?live=1&limit=1000000000"_s, 200,
                 Json{{"at_risk", Json::array()}, {"scanned", 1000}, {"roster_total", 1000}, {"capped", false}});
  auto *screen = show(new EarlyWarningScreen);
  auto *all = screen->findChild<QPushButton *>(u"scanAll"_s);
  ASSERT_TRUE(all);
  QTest::mouseClick(all, Qt::LeftButton);
  settle(40);
  // The roster of 4,294,967,326 is held to 1,000,000,000, which fits a 32-bit int. The request
  // count below shows that the same number went into the query.
  EXPECT_EQ(screen->limit(), 1000000000);
  EXPECT_EQ(sw.fake->count("GET", u"/api/analytics/early-warning?live=1&limit=1000000000"_s), 1);
}

} // namespace
} // namespace kavrel::home
