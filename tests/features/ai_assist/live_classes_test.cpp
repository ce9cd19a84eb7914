// The student's live classes and the principal's virtual classroom: joining a classroom class
// in the app and any other outside it, the empty note, and Zoom links saved over what the
// server holds now, removed with blank text, refused when the links cannot be read.
#include "features/ai_assist/live_classes_screen.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "support/clock_guard.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::ai_assist {
namespace {

using test::settle;

// Holds the clock at 10:30 on 10 March 2026, so nothing here depends on the day the tests run. The
// last snack is cleared first, or a text left by an earlier test could satisfy a check.
struct Live : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  test::FrozenClock clock{QDateTime(QDate(2026, 3, 10), QTime(10, 30))};
  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
  }
  void TearDown() override { Plugins::resetForTest(); }
  // Takes a screen made without a parent and hands it to the window. Qt hides a widget when its
  // parent is set, so show() has to come after. The wait covers both the first load and later
  // work, for at most 100 rounds.
  template <typename S> S *open(S *s) {
    s->setParent(&sw.window);
    s->resize(800, 700);
    sw.window.show();
    s->show();
    for (int i = 0; i < 100 && (s->state() == LoadingScreen::State::loading || s->busy()); ++i) settle(2);
    return s;
  }
  // Gives the label texts and then the button texts, leaving out hidden ones, so a check on it
  // speaks of what the user can see.
  static QStringList texts(QWidget *w) {
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
      if (l->isVisibleTo(w)) out << l->text();
    for (QPushButton *b : w->findChildren<QPushButton *>())
      if (b->isVisibleTo(w)) out << b->text();
    return out;
  }
};

TEST_F(Live, JoinOpensTheClassroomInTheAppAndOtherLinksOutside) {
  sw.signIn(1, "student");
  // This class has a Zoom link as well, but its platform decides: the page is pushed and no link
  // is opened outside.
  test::run(joinClass(&sw.window, Json{{"id", "oc1"}, {"platform", "classroom"}, {"zoom_join_url", "https://zoom.example/j/1"}}));
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  EXPECT_EQ(sw.navigator.pushed[0]->objectName(), u"liveClassPage"_s);
  EXPECT_TRUE(fakes.urls->opened.empty());
  // With no platform named, the manual link is used, trimmed of the spaces around it.
  test::run(joinClass(&sw.window, Json{{"id", "oc2"}, {"manual_link", " https://meet.example/x "}}));
  ASSERT_EQ(fakes.urls->opened.size(), 1u);
  EXPECT_EQ(fakes.urls->opened[0].toString(), u"https://meet.example/x"_s);
}

TEST_F(Live, StudentSeesTheEmptyNote) {
  sw.signIn(1, "student");
  sw.fake->reply("GET", u"/api/erp/online-classes?limit=100&offset=0"_s, 200, Json{{"items", Json::array()}});
  auto *s = open(new LiveClassesScreen);
  EXPECT_EQ(s->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(texts(s).contains(u"No live classes scheduled — when your teacher schedules an online class, it will appear here."_s));
}

// Plays the settings store: a GET returns stored and a PUT replaces it whole. A save that sent
// just its own link would therefore wipe the others, and the tests would see it.
struct Classroom : Live {
  Json stored;
  int reads = 0;
  bool failRead = false;
  std::function<test::Scripted(const HttpRequest &)> base;
  void SetUp() override {
    Live::SetUp();
    sw.signIn(1, "principal");
    stored = Json{{"key", "virtual_zoom_links"}, {"value", "not a map"}};
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r).section(u'?', 0, 0);
      const auto json = [](int st, const Json &j) { return test::Scripted{st, QByteArray::fromStdString(j.dump())}; };
      if (path == u"/api/erp/classes") return json(200, Json{{"items", {{{"id", "c1"}, {"name", "Class 5"}}}}});
      if (path == u"/api/erp/sections")
        return json(200, Json{{"items", {{{"id", "s1"}, {"class_id", "c1"}, {"name", "A"}, {"capacity", 40}},
                                         {{"id", "s2"}, {"class_id", "gone"}, {"name", "B"}}}}});
      if (path == u"/api/erp/settings/virtual_zoom_links" && r.method == "GET") {
        ++reads;
        // The read made on opening succeeds and later ones fail, so with failRead set the screen
        // loads as usual and the failure meets the save's own read.
        return failRead && reads > 1 ? json(500, Json{{"detail", "down"}}) : json(200, stored);
      }
      if (path == u"/api/erp/settings/virtual_zoom_links" && r.method == "PUT") {
        stored = test::FakeTransport::bodyOf(r);
        return json(200, stored);
      }
      return base(r);
    };
  }
};

TEST_F(Classroom, LinksSavedOverWhatTheServerHoldsAndRemovedWithBlanks) {
  auto *s = open(new VirtualClassroomScreen);
  ASSERT_EQ(s->sections().size(), 2u);
  const auto byId = [&](const char *id) {
    for (const RoomSection &r : s->sections())
      if (r.id == QLatin1String(id)) return r;
    return RoomSection{};
  };
  // The class of s2 is not in the class list, so its label falls back to the bare word "Class".
  EXPECT_EQ(byId("s2").label, u"Class · B"_s);
  EXPECT_EQ(byId("s1").label, u"Class 5 · A"_s);
  EXPECT_TRUE(s->links().isEmpty()); // a value that is no map is no links
  // another desk saved a link for s2 meanwhile
  stored = Json{{"value", {{"s2", "https://zoom.example/j/2"}}}};
  test::run(s->saveLink(byId("s1"), u" https://zoom.example/j/1 "_s));
  // Both links are there because the save read the store again before writing. The screen's own
  // copy was empty, and writing from that would have lost the link of s2.
  EXPECT_EQ(stored["value"], (Json{{"s1", "https://zoom.example/j/1"}, {"s2", "https://zoom.example/j/2"}}));
  EXPECT_EQ(lastSnack(), u"Zoom link saved ✓"_s);
  settle(2); // rows drawn again show on the next turn
  EXPECT_TRUE(texts(s).contains(u"Copy Zoom link"_s));
  // Blank text takes out the key of s1 and leaves s2 alone.
  test::run(s->saveLink(byId("s1"), u"   "_s));
  EXPECT_EQ(stored["value"], (Json{{"s2", "https://zoom.example/j/2"}}));
  EXPECT_EQ(lastSnack(), u"Zoom link removed"_s);
  settle(2);
  const QStringList shown = texts(s);
  EXPECT_TRUE(shown.contains(u"Zoom link: not set"_s));
  EXPECT_TRUE(shown.contains(u"Add Zoom"_s));
}

TEST_F(Classroom, NoSaveAfterAFailedReadOfTheLinks) {
  failRead = true;
  auto *s = open(new VirtualClassroomScreen);
  // A copy taken before the save. A PUT would replace stored, so equality afterwards shows that
  // nothing was written.
  const Json before = stored;
  test::run(s->saveLink(s->sections()[0], u"https://zoom.example/j/1"_s));
  EXPECT_EQ(stored, before);
  EXPECT_EQ(lastSnack(), u"Could not save the link."_s);
  EXPECT_TRUE(s->links().isEmpty());
}

} // namespace
} // namespace kavrel::ai_assist
