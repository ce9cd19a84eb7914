// The class-year exam list on a scripted service: the current session is chosen, the class's
// first year follows, and the list pages, searches and counts internal exams against the cap.
#include "features/common/common_fixture.h"
#include "features/exams/manage_exam_screen.h"
#include "support/json_literal.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Drives a ManageExamScreen over canned HTTP replies and checks what it shows once they have
// arrived. The fixture wraps the fake transport's handler: a request whose method and path are in
// `answers` gets that reply, and the rest go to the handler that was there before. The map is read
// when a request comes in, so a test can swap an entry and load again to play a failure or a
// recovery. Replies need settle() before the screen's state is read. The boot test builds its own
// window and handler for each case, because there the very first reads must differ.
struct ClassYearExams : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  // Status and body by "METHOD path". The query is no part of the key, so one entry answers
  // whatever session or class is asked for; a test that cares about the query looks through the
  // recorded requests.
  QHash<QString, std::pair<int, Json>> answers;
  ManageExamScreen *screen = nullptr;

  void SetUp() override {
    sw.signIn(1);
    // Copied before the handler is replaced, so that the fallback reaches the earlier handler and
    // does not call itself.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + r.url.path(); // queries aside
      if (answers.contains(key)) return {answers[key].first, QByteArray::fromStdString(answers[key].second.dump())};
      return base(r);
    };
    // The current session stands second, so choosing by position (y1) and by flag (y2) give
    // different ids.
    answers[u"GET /api/erp/academic-years"_s] = {
        200, J(R"({"items": [{"id": "y1", "name": "2025-26"}, {"id": "y2", "name": "2026-27", "is_current": true}]})")};
    answers[u"GET /api/erp/classes"_s] = {200, J(R"({"items": [{"id": "c5", "name": "Class 5"}]})")};
    // The cap arrives as the text "3" and is expected as a plain 3 in the heading and the footer.
    answers[u"GET /api/erp/class-details"_s] = {
        200, J(R"({"items": [{"id": "cy5", "name": "", "year_no": 1, "max_internal_exam": "3"}]})")};
    // Of the 23 exams, number 0 is a unit test, number 1 is internal and the other 21 are final.
    // The first two both count against the cap, which gives the "2/3" below.
    Json exams = Json::array();
    for (int i = 0; i < 23; ++i)
      exams.push_back(Json{{"id", i}, {"name", ss(u"Exam "_s + QChar(u'A' + i))},
                           {"exam_type", i == 0 ? "unit_test" : i == 1 ? "internal" : "final"}});
    answers[u"GET /api/erp/exams"_s] = {200, Json{{"items", exams}}};
    screen = new ManageExamScreen;
    // The window becomes the Qt parent and so deletes the screen; the fixture's pointer owns
    // nothing.
    screen->setParent(&sw.window);
    screen->resize(1280, 800);
    sw.window.show();
    screen->show();
    // Lets the opening reads finish, since a class can be picked only from a list that has come.
    settle(40);
    screen->pickClass(u"c5"_s);
    settle(60);
  }
};

TEST_F(ClassYearExams, PagesSearchesAndCountsInternalExamsAgainstTheCap) {
  ASSERT_EQ(screen->classYearId(), u"cy5"_s);
  bool askedWithSession = false;
  for (const auto &r : sw.fake->requests)
    askedWithSession = askedWithSession || r.url.query().contains(u"academic_year_id=y2"_s);
  EXPECT_TRUE(askedWithSession); // the current session, not the first
  ASSERT_EQ(screen->exams().size(), 23u);
  EXPECT_EQ(screen->headingText(), u"Exam List · Max 3 Internal Exam Allowed"_s);
  // Ten to a page: 23 exams fill two pages and leave 21 to 23 for the third.
  EXPECT_EQ(screen->pages(), 3);
  screen->goToPage(3);
  EXPECT_EQ(screen->footerText(), u"Showing 21 to 23 of 23 entries · 2/3 internal used"_s);
  // Page 3 is showing here and does not exist at 25 to a page, so the screen has to go back to
  // page 1.
  screen->setPageSize(25);
  EXPECT_EQ(screen->shownPage(), 1);
  EXPECT_EQ(screen->pages(), 1);
  screen->setQuery(u"internal"_s); // a type's label finds its exams; the count ignores the search
  EXPECT_EQ(screen->footerText(), u"Showing 1 to 1 of 1 entries · 2/3 internal used"_s);
  // With no match the range starts at 0 instead of 1, and the count of used exams still stands.
  screen->setQuery(u"nothing like it"_s);
  EXPECT_EQ(screen->footerText(), u"Showing 0 to 0 of 0 entries · 2/3 internal used"_s);
}

TEST_F(ClassYearExams, AFailedExamReadSaysSoAndTheNextLoadClearsIt) {
  // SetUp has already loaded 23 exams, so this is a failure on a reload and not on the first read.
  answers[u"GET /api/erp/exams"_s] = {500, J(R"({"detail": "down"})")};
  screen->loadExams(true);
  settle(40);
  EXPECT_EQ(screen->error(), u"Couldn't load the exam list."_s);
  answers[u"GET /api/erp/exams"_s] = {200, J(R"({"items": []})")};
  screen->loadExams(true);
  settle(40);
  EXPECT_FALSE(screen->error());
  // Only the exam list was emptied: the used count drops to 0 while the cap of 3, read from the
  // class details, stays.
  EXPECT_EQ(screen->footerText(), u"Showing 0 to 0 of 0 entries · 0/3 internal used"_s);
}

// Every failed read is said: with nothing to pick the sentence stands alone with its retry, on the
// failure page when a read failed and in the empty state when both came back empty; beside a list that came, it stands in the note over the
// pickers, which offer what was read, and the note's retry reads both again.
TEST(ClassYearExamsBoot, EveryFailedReadSaysTheSentence) {
  const char *none = R"({"items": []})";
  const char *years = R"({"items": [{"id": "y2", "name": "2026-27", "is_current": true}]})";
  const char *classes = R"({"items": [{"id": "c5", "name": "Class 5"}]})";
  enum class Shown { page, empty, note, nothing };
  // A null body stands for a read that fails with 500; `none` is a read that succeeds with an
  // empty list.
  struct Case { const char *sessions, *classes; Shown shown; };
  const Case cases[] = {
      {nullptr, nullptr, Shown::page}, {nullptr, none, Shown::page},     {none, nullptr, Shown::page},
      {none, none, Shown::empty},
      {nullptr, classes, Shown::note}, {years, nullptr, Shown::note},    {years, classes, Shown::nothing},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.sessions ? c.sessions : "fails") + " / " + (c.classes ? c.classes : "fails"));
    ScopedWindow sw;
    sw.signIn(1);
    const auto base = sw.fake->handler;
    bool down = true;
    // Captured by reference, so setting `down` to false later changes the handler that is already
    // installed.
    sw.fake->handler = [&](const HttpRequest &r) -> test::Scripted {
      const QString path = r.url.path();
      if (path == u"/api/erp/academic-years"_s || path == u"/api/erp/classes"_s) {
        const char *body = path.endsWith(u"classes"_s) ? c.classes : c.sessions;
        // Once the service is up, both paths give full lists whatever the case began with.
        if (!down) body = path.endsWith(u"classes"_s) ? classes : years;
        if (!body) return {500, R"({"detail": "down"})"};
        return {200, body};
      }
      return base(r);
    };
    auto *screen = new ManageExamScreen;
    screen->setParent(&sw.window);
    screen->resize(390, 800);
    sw.window.show();
    screen->show();
    settle(40);
    EXPECT_FALSE(screen->booting());
    // A widget that was never built counts as not shown, just like a hidden one.
    const auto shown = [&](const char *name) {
      const auto *w = screen->findChild<QWidget *>(QString::fromLatin1(name));
      return w && w->isVisibleTo(screen);
    };
    // Each check compares with the case in both directions, so a form of the message that does not
    // belong to the case fails too.
    EXPECT_EQ(shown("loadError"), c.shown == Shown::page);
    EXPECT_EQ(shown("loadErrorNote") && shown("noteRetry"), c.shown == Shown::note);
    EXPECT_EQ(shown("loadEmpty"), c.shown == Shown::empty);
    EXPECT_EQ(shown("classYearClass"), c.shown == Shown::note || c.shown == Shown::nothing);
    const char *sentence = c.shown == Shown::page    ? "loadError"
                           : c.shown == Shown::empty ? "loadEmptyText"
                           : c.shown == Shown::note  ? "loadErrorNote"
                                                     : nullptr;
    if (sentence) EXPECT_EQ(screen->findChild<QLabel *>(QString::fromLatin1(sentence))->text(), u"Could not load sessions and classes."_s);
    // With both lists read there is no sentence and no retry to press.
    if (c.shown == Shown::nothing) continue;
    down = false;
    // Each place has a retry button with its own name; one press must bring back sessions and
    // classes together, also when both reads had failed.
    const char *retry = c.shown == Shown::page ? "retry" : c.shown == Shown::empty ? "loadEmptyAction" : "noteRetry";
    screen->findChild<QPushButton *>(QString::fromLatin1(retry))->click();
    settle(40);
    EXPECT_FALSE(shown("loadError") || shown("loadErrorNote") || shown("loadEmpty"));
    EXPECT_TRUE(shown("classYearClass"));
  }
}

} // namespace
} // namespace kavrel::exams
