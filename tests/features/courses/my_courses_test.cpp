// The student's online subjects on a scripted service: which courses count as completed, how a
// course's line names its subject and teacher, a student without a class, and handing in.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/family_bits.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/courses/my_courses_screen.h"
#include "support/fake_plugins.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::courses {
namespace {

using test::settle;

// Requests go through a handler that looks in answers first and falls back to auth, the handler
// that was there before. Tests fill answers before they build a screen, because shown() gives it
// time to load at once.
struct MyCourses : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  std::function<test::Scripted(const HttpRequest &)> auth;
  QHash<QString, test::Scripted> answers; // "METHOD path?query" -> reply
  // Filled before the reply is chosen, so a refused hand-in is recorded as well as an accepted
  // one.
  QList<Json> handIns;

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    // The copy has to be taken before the next statement replaces the handler; taken later, the
    // fallback would call itself without end.
    auth = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r);
      if (r.method == "POST" && key.endsWith(u"/submissions"_s)) handIns << test::FakeTransport::bodyOf(r);
      // The key carries the query, so an answer for section_id=11 serves no other section, and a
      // read with other parameters falls through to auth.
      if (answers.contains(key)) return answers.value(key);
      return auth(r);
    };
    // Signing in comes after the handler is in place. No answers are scripted yet, so its requests
    // are passed on to auth.
    sw.signIn(1, "student");
  }
  void TearDown() override { Plugins::resetForTest(); }
  static test::Scripted ok(const Json &j) { return {200, QByteArray::fromStdString(j.dump())}; }
  // Inserting under a key that is already there replaces the reply, which lets a test change the
  // profile later on.
  void profile(const Json &student) { answers.insert(u"GET /api/erp/students/me/profile"_s, ok(Json{{"student", student}})); }
  // The window becomes the parent and so deletes the widget. Setting a parent hides a widget in
  // Qt, hence the show() after it, and settle lets the scripted replies reach the screen before it
  // is returned.
  template <typename W> W *shown(W *w) {
    w->setParent(&sw.window);
    w->resize(390, 800);
    sw.window.show();
    w->show();
    settle(80);
    return w;
  }
  int sent(const QString &key) const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      n += QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r) == key;
    return n;
  }
};

TEST(MyCoursesRules, CompletedAndSubjectLine) {
  // Case does not matter, archived counts as completed, and a null status counts as not completed.
  for (const auto &[status, done] : {std::pair{Json("Completed"), true}, std::pair{Json("ARCHIVED"), true},
                                     std::pair{Json("active"), false}, std::pair{Json("draft"), false},
                                     std::pair{Json(), false}})
    EXPECT_EQ(courseCompleted(status), done) << status.dump();
  // The maps are keyed by text, yet the course gives its subject as the number 5 and its teacher
  // as the string "7"; both forms have to find their name.
  const QHash<QString, QString> subjects{{u"5"_s, u"Mathematics"_s}}, teachers{{u"7"_s, u"Arjun Rao"_s}};
  EXPECT_EQ(courseSubjectLine(Json{{"subject_id", 5}, {"teacher_id", "7"}}, subjects, teachers), u"Mathematics · Arjun Rao");
  // A missing subject takes its separator with it. "General" stands in only when neither name is
  // known.
  EXPECT_EQ(courseSubjectLine(Json{{"teacher_id", "7"}}, subjects, teachers), u"Arjun Rao");
  EXPECT_EQ(courseSubjectLine(Json::object(), subjects, teachers), u"General");
}

TEST_F(MyCourses, CountsCoursesAndNamesTheClassTeacher) {
  // The section id from the profile ends up in the query of the courses read, so it has to agree
  // with the key scripted next.
  profile(Json{{"id", "s1"}, {"section_id", "11"}});
  // c1 and c2 are completed in different letter case, c3 is active, and c4 has no status and so
  // counts as ongoing: 4 in total, 2 and 2.
  answers.insert(u"GET /api/lms/courses?section_id=11"_s,
                 ok(Json{{"items", Json::array({Json{{"id", "c1"}, {"title", "Maths"}, {"status", "Completed"}, {"subject_id", "5"}, {"teacher_id", "9"}},
                                                Json{{"id", "c2"}, {"status", "ARCHIVED"}},
                                                Json{{"id", "c3"}, {"status", "active"}, {"description", "Weekly sets"}},
                                                Json{{"id", "c4"}}})}}));
  // Subject 5 has an empty teachers list, so the id 9 of course c1 can be resolved through
  // class_teacher alone.
  answers.insert(u"GET /api/erp/students/me/teachers"_s,
                 ok(Json{{"class_teacher", Json{{"staff_id", "9"}, {"name", "Meera Iyer"}}},
                         {"subjects", Json::array({Json{{"subject_id", "5"}, {"subject", "Mathematics"}, {"teachers", Json::array()}}})}}));
  auto *screen = shown(new MyCoursesScreen);
  ASSERT_EQ(screen->courses().size(), 4u);
  QStringList tiles;
  for (QWidget *tile : screen->findChildren<CountTiles *>().value(0)->tileWidgets()) tiles << tile->accessibleName();
  EXPECT_EQ(tiles, (QStringList{u"Total subjects: 4"_s, u"Ongoing: 2"_s, u"Completed: 2"_s})) << tiles.join(u", "_s).toStdString();
  QStringList lines;
  // Rows follow the order of the reply. c2 has neither subject nor teacher and reads "General"; c3
  // gets its description added after that.
  for (PlatformRow *row : screen->findChildren<PlatformRow *>(u"courseRow"_s)) lines << row->subtitleLabel()->text();
  // the class teacher is named although no subject lists them
  EXPECT_EQ(lines, (QStringList{u"Mathematics · Meera Iyer"_s, u"General"_s, u"General · Weekly sets"_s, u"General"_s}));
  QStringList chips;
  for (KvChip *c : screen->findChildren<KvChip *>()) chips << c->label();
  EXPECT_EQ(chips, (QStringList{u"Completed"_s, u"Completed"_s, u"Ongoing"_s, u"Ongoing"_s}));
}

// An empty section_id means the same as no class: the screen says so and skips the courses read.
TEST_F(MyCourses, AStudentWithoutAClassAsksForNoCourses) {
  profile(Json{{"id", "s1"}, {"section_id", ""}});
  auto *screen = shown(new MyCoursesScreen);
  EXPECT_FALSE(screen->enrolled());
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Not placed in a class yet"_s));
  // The prefix leaves the query out, so a courses read for any section, even an empty one, would
  // fail here.
  for (const HttpRequest &r : sw.fake->requests) EXPECT_FALSE(test::FakeTransport::pathOf(r).startsWith(u"/api/lms/courses"_s));

  // The same screen is loaded again with a failing profile. The 503's detail "down" is not shown;
  // the student gets a fixed text.
  answers.insert(u"GET /api/erp/students/me/profile"_s, {503, R"({"detail":"down"})"});
  test::run(screen->reload());
  settle(20);
  EXPECT_EQ(screen->error(), u"We couldn't load your subjects. Please try again in a moment."_s);
}

TEST_F(MyCourses, HandingInMarksTheCardAndABlankAnswerSendsNothing) {
  const Json course{{"id", "c1"}, {"title", "Maths"}};
  answers.insert(u"GET /api/lms/courses/c1/lessons?limit=100"_s,
                 ok(Json{{"items", Json::array({Json{{"title", "Fractions"}, {"is_published", false}, {"content_type", "video"}}})}}));
  answers.insert(u"GET /api/lms/courses/c1/assignments?limit=100"_s,
                 ok(Json{{"items", Json::array({Json{{"id", "a1"}, {"title", "Practice set 1"}, {"due_date", "2025-06-12"}},
                                                Json{{"id", "a2"}, {"max_points", 20}}})}}));
  // Without a student id the lessons and assignments still load, but each hand-in button found
  // must be disabled.
  auto *unknown = shown(new StudentCourseDetailScreen(course, std::nullopt));
  // The word comes from the lesson with is_published false.
  EXPECT_TRUE(e2e::shownTexts(unknown).contains(u"draft"_s));
  unknown->showTab(1);
  settle(20);
  for (QPushButton *b : unknown->findChildren<QPushButton *>(u"submitWork"_s))
    EXPECT_FALSE(b->isEnabled()) << "no student id, no hand-in";

  auto *screen = shown(new StudentCourseDetailScreen(course, u"s1"_s));
  screen->showTab(1);
  settle(20);
  QStringList texts = e2e::shownTexts(screen);
  // a1 has no max_points and shows a dash, a2 shows its 20, and the date 2025-06-12 is cut to day
  // and month.
  EXPECT_TRUE(texts.contains(u"— pts"_s));
  EXPECT_TRUE(texts.contains(u"20 pts"_s));
  EXPECT_TRUE(texts.contains(u"Due 12 Jun"_s));
  // Three spaces trim to nothing, so submit ends before any request and without a snack; SetUp
  // cleared the last one, so an empty text proves it.
  test::run(screen->submit(screen->assignments()[0], u"   "_s));
  EXPECT_TRUE(handIns.isEmpty());
  EXPECT_TRUE(lastSnack().isEmpty());

  // Unlike the failed profile above, this 422 has its detail shown to the student word for word.
  answers.insert(u"POST /api/lms/assignments/a1/submissions"_s, {422, R"({"detail":"Hand-ins are closed."})"});
  test::run(screen->submit(screen->assignments()[0], u" x = 4 "_s));
  EXPECT_EQ(lastSnack(), u"Hand-ins are closed.");
  EXPECT_FALSE(screen->handedIn(u"a1"_s));
  answers.insert(u"POST /api/lms/assignments/a1/submissions"_s, ok(Json{{"id", "h1"}}));
  // The refusal left a1 open, so the same answer can be sent again after the scripted reply has
  // changed.
  test::run(screen->submit(screen->assignments()[0], u" x = 4 "_s));
  settle(20);
  EXPECT_EQ(lastSnack(), u"Submitted.");
  EXPECT_TRUE(screen->handedIn(u"a1"_s));
  // Two bodies are the refused and the accepted attempt; the blank one added none. The assertion
  // also guards back(), which needs a list that is not empty.
  ASSERT_EQ(handIns.size(), 2);
  // The answer " x = 4 " is sent trimmed, with the student id the screen was built with.
  EXPECT_EQ(handIns.back(), (Json{{"student_id", "s1"}, {"content", "x = 4"}}));
  // The earlier list was a snapshot, so the texts are collected again to see the card after the
  // hand-in.
  texts = e2e::shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"Submitted"_s));
}

} // namespace
} // namespace kavrel::courses
