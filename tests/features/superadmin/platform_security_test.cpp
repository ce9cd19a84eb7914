// The audit log page on a scripted service: figures and search over the first page, a failed
// read said as such, and the export reading every page past the cache, one export at a time.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/superadmin/platform_security_screen.h"
#include "support/clock_guard.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::settle;

QString page(qint64 offset) { return u"/api/tenancy/activity?limit=100&offset="_s + QString::number(offset); }

// The content follows the index, so expected counts can be worked out: even events are
// school.update, odd ones auth.login, and each index divisible by three has no actor. Event 0 is
// therefore a school.update without an actor.
Json events(int from, int count, int total) {
  Json items = Json::array();
  for (int i = from; i < from + count; ++i)
    items.push_back({{"action", i % 2 ? "auth.login" : "school.update"},
                     {"actor_email", i % 3 ? Json("admin@kavrel.in") : Json()},
                     {"target_type", "school"},
                     {"target_id", "abcdefgh-" + std::to_string(i)},
                     {"created_at", "2026-06-01T04:00:00Z"},
                     {"detail", {{"n", i}}}});
  // has_next tells the reader whether to go on: for the page at 200 with 50 events of 250, 200 +
  // 50 is not below 250, so it is the last.
  return Json{{"items", items}, {"meta", {{"total", total}, {"has_next", from + count < total}}}};
}

struct SecurityPage : test::WithFakePlugins {
  test::ScopedWindow sw;
  // The clock stands at noon on the day the scripted events carry, which makes them count as
  // today's and fixes the date in the export's file name.
  test::FrozenClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};
  void SetUp() override {
    // This override hides the base fixture's SetUp, so it has to be called by hand for the fake
    // plugins to be ready.
    test::WithFakePlugins::SetUp();
    sw.signIn(1);
    sw.window.show();
    clearLastSnack();
  }
  PlatformSecurityScreen *open() {
    auto *s = new PlatformSecurityScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 40 && s->busy(); ++i) settle(1);
    settle(2);
    return s;
  }
  // Collects the text of each label in the strip without telling one figure from another, so tests
  // ask whether a value is present, not where.
  QStringList figures(PlatformSecurityScreen *s) {
    QStringList out;
    for (QLabel *l : s->findChild<PlatformStatStrip *>(u"activityFigures"_s)->findChildren<QLabel *>())
      out << l->text();
    return out;
  }
  int rows(PlatformSecurityScreen *s) {
    int n = 0;
    for (PlatformRow *r : s->findChildren<PlatformRow *>(u"eventRow"_s)) n += r->isVisibleTo(s);
    return n;
  }
};

TEST_F(SecurityPage, ListsTheFirstPageAndSearchesItWhileTheFiguresCountAll) {
  // The log holds 180 events but one page of 100 is loaded, and the figures and the list both work
  // from that page.
  sw.fake->reply("GET", page(0), 200, events(0, 100, 180));
  auto *screen = open();
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::filled);
  EXPECT_EQ(rows(screen), 100);
  // 100 events, all today, one actor (a third have none), two areas
  const QStringList f = figures(screen);
  for (const QString &v : {u"100"_s, u"1"_s, u"2"_s}) EXPECT_TRUE(f.contains(v)) << v.toStdString();
  const QStringList texts = e2e::shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"Activity log · 100 shown"_s));
  EXPECT_TRUE(texts.contains(u"system · school abcdefgh"_s)); // the id cut to eight

  // The search ignores case: "AUTH." finds the auth.login events, which are the 50 odd indices of
  // the 100.
  screen->search()->setText(u"AUTH."_s);
  settle(2);
  EXPECT_EQ(rows(screen), 50);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Activity log · 50 shown"_s));
  // The search narrows the rows and the heading, while the figures still cover the whole loaded
  // page.
  EXPECT_TRUE(figures(screen).contains(u"100"_s));
  screen->search()->setText(u"nobody"_s);
  settle(2);
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::empty);
  // A search without a match shares the empty state with an empty log but has its own words, so
  // the user knows that events exist.
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Nothing matches that search."_s));
}

TEST_F(SecurityPage, AFailedReadIsSaidAndNeverShownAsAnEmptyLog) {
  sw.fake->reply("GET", page(0), 500, Json{{"detail", "Activity store offline"}});
  auto *screen = open();
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::error);
  const QString shown = e2e::shownTexts(screen).join(u'\n');
  EXPECT_TRUE(shown.contains(u"Couldn't load the activity log"_s));
  EXPECT_TRUE(shown.contains(u"Activity store offline"_s));
  EXPECT_FALSE(shown.contains(u"No administrative activity recorded yet."_s));
  // Figures that could not be read show a dash; a 0 would claim that nothing happened.
  EXPECT_TRUE(figures(screen).contains(u"—"_s));
  EXPECT_FALSE(screen->exportButton()->isEnabled());

  sw.fake->reply("GET", page(0), 200, Json{{"items", Json::array()}, {"meta", {{"has_next", false}}}});
  // The same screen is loaded again, so this also covers the way out of the error state into the
  // empty one.
  test::run(screen->load());
  settle(2);
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"No administrative activity recorded yet."_s));
}

TEST_F(SecurityPage, ExportReadsEveryPageOnceAndWritesTheDetailQuoted) {
  sw.fake->reply("GET", page(0), 200, events(0, 100, 250));
  sw.fake->reply("GET", page(100), 200, events(100, 100, 250));
  sw.fake->reply("GET", page(200), 200, events(200, 50, 250));
  auto *screen = open();
  // The export is under way as soon as it is called, before anything waits for it: exporting() is
  // already true and the button disabled on the next lines.
  auto first = screen->exportLog();
  EXPECT_TRUE(screen->exporting());
  EXPECT_FALSE(screen->exportButton()->isEnabled());
  test::run(screen->exportLog()); // refused while the first runs
  test::run(std::move(first));
  // A second export that was not refused would bring this count to 3.
  EXPECT_EQ(sw.fake->count("GET", page(0)), 2); // the list, then the export past the cache
  EXPECT_EQ(sw.fake->count("GET", page(200)), 1);
  // The page at 200 says there is no next one, so offset 300 is not asked for.
  EXPECT_EQ(sw.fake->count("GET", page(300)), 0);
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  const auto &file = fakes.share->shared[0];
  EXPECT_EQ(file.fileName, u"kavrel-audit-log-2026-06-01.csv"_s);
  const QList<QByteArray> lines = file.bytes.split('\n');
  // One header and 250 events make 251 lines. A newline at the end of the file would add an empty
  // one and make it 252.
  ASSERT_EQ(lines.size(), 251);
  EXPECT_EQ(lines[0], QByteArray("Timestamp (ISO),Action,Actor,Target type,Target id,Detail"));
  // Event 0 has no actor, so that field is empty, and the target id is written in full, unlike on
  // the screen. The detail {"n":0} contains quotes, so each is doubled and the field is wrapped in
  // quotes.
  EXPECT_EQ(lines[1], QByteArray("2026-06-01T04:00:00Z,school.update,,school,abcdefgh-0,\"{\"\"n\"\":0}\""));
  EXPECT_EQ(lastSnack(), u"Exported 250 events."_s);
  EXPECT_TRUE(screen->exportButton()->isEnabled());
}

// The export keeps to its first 10,000 events and says so when the log holds more.
TEST_F(SecurityPage, ExportPastTheCapSaysTheFileHoldsTheFirst10000) {
  // The loop scripts the page at 10,000 as well, one past the cap, so a read beyond it would
  // succeed and be counted below.
  for (int offset = 0; offset <= 10'000; offset += 100) sw.fake->reply("GET", page(offset), 200, events(offset, 100, 10'250));
  auto *screen = open();
  test::run(screen->exportLog());
  // The cap is 100 pages of 100 events, which makes offset 9,900 the last one read.
  EXPECT_EQ(sw.fake->count("GET", page(9'900)), 1);
  EXPECT_EQ(sw.fake->count("GET", page(10'000)), 0);
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  // 10,000 newlines separate 10,001 lines: the header and 10,000 events, with no newline at the
  // end.
  EXPECT_EQ(fakes.share->shared[0].bytes.count('\n'), 10'000);
  EXPECT_EQ(lastSnack(), u"Exported 10000 events. The log holds more: the file has the first 10,000."_s);
}

TEST_F(SecurityPage, ExportOfOneEventAndAFailedExport) {
  sw.fake->reply("GET", page(0), 200, events(0, 1, 1));
  auto *screen = open();
  test::run(screen->exportLog());
  EXPECT_EQ(lastSnack(), u"Exported 1 event."_s);

  // The first page was read successfully twice before this. The export reads past the cache, so it
  // meets the 503 and not an earlier reply.
  sw.fake->reply("GET", page(0), 503, Json{{"detail", "Try later"}});
  test::run(screen->exportLog());
  EXPECT_TRUE(lastSnack().startsWith(u"Couldn't export the log: "_s)) << lastSnack().toStdString();
  EXPECT_EQ(fakes.share->shared.size(), 1u); // nothing saved by the failed one
  // A failed export also clears the running flag; if it stayed set, each later export would be
  // refused.
  EXPECT_FALSE(screen->exporting());
}

} // namespace
} // namespace kavrel::superadmin
