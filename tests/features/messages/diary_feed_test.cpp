// The student's diary feed on a scripted service: the server's order, no child names, the
// byline, and the states of an odd or failed reply.
#include "features/common/common_fixture.h"
#include "features/messages/diary_feed_screen.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace kavrel::messages {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// Collects the labels in the order of the widget tree, which the order check below relies on.
// Hidden labels are skipped, so a text counts only if it would be seen.
QStringList texts(QWidget *w) {
  QStringList out;
  for (QLabel *l : w->findChildren<QLabel *>())
    if (l->isVisibleTo(w)) out << l->text();
  return out;
}

struct Feed : ::testing::Test {
  test::ScopedWindow sw;
  // Replies must be scripted before this call, because it shows the screen and lets the first load
  // settle before returning.
  DiaryFeedScreen *open() {
    sw.signIn(1, "student");
    auto *s = new DiaryFeedScreen(false, &sw.window);
    s->resize(1280, 800);
    sw.window.show();
    s->show();
    settle(60);
    return s;
  }
};

TEST_F(Feed, AStudentReadsEveryEntryInTheServersOrderWithoutChildNames) {
  // The first entry carries a student_name so that the test can prove it is left out for a
  // student. The second has no author or update time.
  sw.fake->reply("GET", u"/api/erp/diary/mine"_s, 200,
                 Json::array({Json{{"date", "2026-01-05"}, {"class_name", "Class 5"}, {"section_name", "A"}, {"diary", "Bring crayons."},
                                   {"author", "Ms Rao"}, {"updated_at", "2026-01-05T12:00:00Z"}, {"student_name", "Asha"}},
                              Json{{"date", "2026-01-07"}, {"class_name", "Class 5"}, {"section_name", "A"}, {"diary", "Read ch. 3."}}}));
  DiaryFeedScreen *s = open();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  ASSERT_EQ(s->shown().size(), 2u);
  const QStringList shown = texts(s);
  EXPECT_TRUE(shown.contains(u"Mon, 05 Jan 2026"_s));
  EXPECT_TRUE(shown.contains(u"Class 5 - Section A"_s)); // no " · Asha" for a student
  EXPECT_TRUE(shown.contains(u"By Ms Rao · Updated"_s));
  // The server sends the older day first, and a feed that sorted newest first would fail here. A
  // missing second date gives index -1, which fails too, and the first date was checked above.
  EXPECT_EQ(shown.indexOf(u"Mon, 05 Jan 2026"_s) < shown.indexOf(u"Wed, 07 Jan 2026"_s), true);
  EXPECT_EQ(shown.count(u"By Ms Rao · Updated"_s), 1); // the second entry has no byline
}

TEST_F(Feed, AnOddReplyIsEmptyAndAFailureSaysSo) {
  // The feed expects a bare array; an object wrapping the entries is treated as no entries rather
  // than as a failure.
  sw.fake->reply("GET", u"/api/erp/diary/mine"_s, 200, Json{{"items", Json::array({Json{{"diary", "x"}}})}});
  DiaryFeedScreen *s = open();
  EXPECT_EQ(s->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(texts(s).contains(u"No diary entries yet."_s));
  sw.fake->reply("GET", u"/api/erp/diary/mine"_s, 500, Json{{"detail", "down"}});
  test::run(s->reload());
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  // The screen uses its own sentence and not the server's "down".
  EXPECT_EQ(*s->error(), u"Couldn't load the diary."_s);
}

} // namespace
} // namespace kavrel::messages
