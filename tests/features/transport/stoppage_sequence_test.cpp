// Putting a route's stops in order: the add checks, moving and removing, the picked time, the
// sequence saved whole (each stop with its time and map position), and a reload that drops
// unsaved edits.
#include "features/common/common_fixture.h"
#include "features/common/date_pick.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/transport/assign_stoppage_screen.h"
#include "features/transport/transport_fixture.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QTime>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::transport {
namespace {

using test::settle;

// Tries the ordering rules first as plain functions on a list, then through the screen that edits
// a route's stops. The fixture scripts the server's replies, opens the screen and waits for the
// load to end, so a test begins with routes and stoppages at hand. Edits change the screen's
// working list and reach the server when a save sends that list in one PATCH. A refused save
// leaves the edits standing, while a reload puts back the stops the routes reply holds.
TEST(StopSequence, MoveStaysInsideAndAddChecksInOrder) {
  const std::vector<RouteStop> three = {{u"A"_s, std::nullopt}, {u"B"_s, u"07:10"_s}, {u"C"_s, std::nullopt}};
  EXPECT_EQ(moveStop(three, 1, -1)[0].name, u"B");
  EXPECT_EQ(moveStop(three, 1, +1)[2].name, u"B");
  EXPECT_EQ(moveStop(three, 0, -1)[0].name, u"A"); // the first cannot go up
  EXPECT_EQ(moveStop(three, 2, +1)[2].name, u"C");
  EXPECT_EQ(addStopProblem(three, {}, u"D"_s), u"Please select a route.");
  EXPECT_EQ(addStopProblem(three, u"r1"_s, {}), u"Pick a stoppage to add.");
  EXPECT_EQ(addStopProblem(three, u"r1"_s, u"B"_s), u"“B” is already on this route.");
  EXPECT_FALSE(addStopProblem(three, u"r1"_s, u"b"_s)); // another letter case is another stop
}

// The data covers the awkward shapes: a route id that is a number beside one that is text, a route
// with no "stops" key, a stoppage name padded with spaces and one that is the word "null".
struct StoppageScreen : test::WithFakePlugins {
  test::ScopedWindow sw;
  AssignStoppageScreen *s = nullptr;
  Json routes = Json::array({Json{{"id", 7}, {"name", "North"}, {"stops", Json::array({Json{{"name", "Gate"}, {"time", "07:00"}, {"lat", 12.9}, {"lng", 77.5}}})}},
                             Json{{"id", "r2"}, {"name", "South"}}});
  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.signIn(1, "principal");
    sw.window.show();
    // The replies are scripted before the screen is built, because the wait at the end of SetUp
    // needs them to finish the load.
    sw.fake->reply("GET", u"/api/erp/transport/routes?limit=100&offset=0"_s, 200, routes);
    sw.fake->reply("GET", u"/api/erp/transport/assignments?limit=100&offset=0"_s, 200, Json::array());
    sw.fake->reply("GET", u"/api/erp/records/transport-stoppage?limit=100"_s, 200,
                   Json::array({Json{{"id", "s1"}, {"data", {{"name", " Market "}}}}, Json{{"id", "s2"}, {"data", {{"name", "null"}}}},
                                Json{{"id", "s3"}, {"data", {{"name", "Temple"}}}}}));
    s = new AssignStoppageScreen(&sw.window);
    s->resize(900, 800);
    s->show();
    waitLoaded();
  }
  // The time hook outlives a test and its lambda writes to a local by reference, so it is cleared
  // before the next test runs.
  void TearDown() override { datePickHooksForTest() = {}; }
  void waitLoaded() {
    // Bounded, so a load that hangs fails a later check instead of blocking the run.
    for (int i = 0; i < 200 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(2);
    settle(4);
  }
  QStringList names() const {
    QStringList out;
    for (const RouteStop &r : s->stops()) out << r.name;
    return out;
  }
};

TEST_F(StoppageScreen, EditsTheSequenceAndSavesItWhole) {
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // " Market " comes back trimmed and the name "null" is dropped, so three records give two
  // choices.
  EXPECT_EQ(stoppageNames(s->data().stoppages), (QStringList{u"Market"_s, u"Temple"_s}));
  // The stored id is the number 7; the screen is asked for it as text.
  s->selectRoute(u"7"_s);
  EXPECT_EQ(names(), QStringList{u"Gate"_s});
  QTime asked;
  datePickHooksForTest().time = [&](QTime initial) -> std::optional<QTime> {
    asked = initial;
    return QTime(7, 5);
  };
  s->chooseStoppage(u"Market"_s);
  test::run(s->pickTime());
  EXPECT_EQ(s->chosenTime(), u"07:05");
  test::run(s->pickTime()); // opens at 07:30 whatever is chosen
  EXPECT_EQ(asked, QTime(7, 30));
  s->addStop();
  s->chooseStoppage(u"Temple"_s);
  s->addStop(); // no time: sent as null
  // The list is Gate, Market, Temple here; moving index 2 up by one swaps the last two.
  s->move(2, -1);
  EXPECT_EQ(names(), (QStringList{u"Gate"_s, u"Temple"_s, u"Market"_s}));
  settle(2);
  std::vector<QToolButton *> ups, downs;
  // findChildren also returns hidden buttons, so the visible ones are picked out before counting
  // one per stop.
  for (QToolButton *b : s->findChildren<QToolButton *>(u"stopUp"_s))
    if (b->isVisibleTo(s)) ups.push_back(b);
  for (QToolButton *b : s->findChildren<QToolButton *>(u"stopDown"_s))
    if (b->isVisibleTo(s)) downs.push_back(b);
  ASSERT_EQ(ups.size(), 3u);
  EXPECT_FALSE(ups[0]->isEnabled());
  EXPECT_FALSE(downs[2]->isEnabled());
  EXPECT_TRUE(downs[0]->isEnabled());

  sw.fake->reply("PATCH", u"/api/erp/transport/routes/7"_s, 500, Json{{"detail", "Try later."}});
  test::run(s->save());
  EXPECT_EQ(s->problem(), u"Try later.");
  EXPECT_EQ(names().size(), 3); // the edits stay after a failed save

  sw.fake->reply("PATCH", u"/api/erp/transport/routes/7"_s, 200, Json::object());
  test::run(s->save());
  // Gate carries its lat and lng although nothing here touched them, and Temple's missing time is
  // an explicit null, not a left-out key.
  EXPECT_EQ(lastBody(*sw.fake, "PATCH"),
            (Json{{"stops", Json::array({Json{{"name", "Gate"}, {"time", "07:00"}, {"lat", 12.9}, {"lng", 77.5}},
                                         Json{{"name", "Temple"}, {"time", nullptr}},
                                         Json{{"name", "Market"}, {"time", "07:05"}}})}}));
  EXPECT_EQ(lastSnack(), u"Stoppages saved to North ✓");
}

TEST_F(StoppageScreen, AReloadDropsUnsavedEditsAndAnEmptyRouteSavesNoStops) {
  s->selectRoute(u"7"_s);
  s->removeAt(0);
  EXPECT_TRUE(s->stops().empty());
  test::run(s->reload());
  waitLoaded();
  EXPECT_EQ(names(), QStringList{u"Gate"_s});
  s->selectRoute(u"r2"_s);
  settle(2);
  bool note = false;
  for (QLabel *l : s->findChildren<QLabel *>())
    note = note || (l->isVisibleTo(s) && l->text() == u"No stoppages on this route yet.");
  EXPECT_TRUE(note);
  sw.fake->reply("PATCH", u"/api/erp/transport/routes/r2"_s, 200, Json::object());
  test::run(s->save());
  // An empty array is sent, not a body without "stops".
  EXPECT_EQ(lastBody(*sw.fake, "PATCH"), (Json{{"stops", Json::array()}}));
  s->selectRoute(QString());
  EXPECT_TRUE(s->stops().empty());
}

} // namespace
} // namespace kavrel::transport
