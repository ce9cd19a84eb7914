// A batch's registrations: the core pills with their attempts, the elective lines, the batch
// registered in one press and the actions that stay off while one runs.
#include "e2e/screen_waits.h"
#include "features/college/college_registration_screen.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"

#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::college_core {
namespace {

using test::run;
using test::Scripted;
using test::settle;

TEST(CollegeRegistration, PillsShowTheAttemptBeyondTheFirst) {
  const Json course{{"id", "c1"}, {"code", "CS101"}};
  // The number in the text follows the attempt alone, the tooltip also the kind: attempt 3 without
  // a kind reads "CS101 (3)" but stays "Registered", while the backlog at attempt 2 gets "Attempt
  // 2". A dropped registration looks like none at all, whatever its attempt.
  const struct {
    Json reg;
    const char *text, *tooltip;
    bool registered;
  } cases[] = {
      {Json{{"status", "registered"}, {"kind", "backlog"}, {"attempt", 2}}, "CS101 (2)", "Attempt 2", true},
      {Json{{"status", "registered"}, {"kind", "regular"}, {"attempt", 1}}, "CS101", "Registered", true},
      {Json{{"status", "registered"}, {"attempt", 3}}, "CS101 (3)", "Registered", true},
      {Json{{"status", "dropped"}, {"attempt", 3}}, "CS101", "Not registered", false},
      {Json(), "CS101", "Not registered", false},
  };
  for (const auto &c : cases) {
    const RegistrationLook look = registrationLook(course, c.reg);
    EXPECT_EQ(look.text, QString::fromUtf8(c.text)) << c.reg.dump();
    EXPECT_EQ(look.tooltip, QString::fromUtf8(c.tooltip)) << c.reg.dump();
    EXPECT_EQ(look.registered, c.registered);
  }
  EXPECT_EQ(batchRegisteredText(Json{{"registrations", 0}, {"students", 60}}), u"Everyone was already registered"_s);
  EXPECT_EQ(batchRegisteredText(Json{{"registrations", 120}, {"students", 60}}), u"120 registrations for 60 students"_s);
}

// A course without an active flag counts as offered. Thus a and c are core, b is left out as
// inactive and d, e and f as electives; OE comes once although two courses share it, and PE goes
// because its one course is inactive.
TEST(CollegeRegistration, CoreCoursesAndGroupsLeaveOutWhatIsNotOffered) {
  const Json sheet{{"courses", Json::array({Json{{"id", "a"}, {"kind", "core"}}, Json{{"id", "b"}, {"kind", "lab"}, {"active", false}},
                                             Json{{"id", "c"}, {"kind", "audit"}}, Json{{"id", "d"}, {"kind", "elective"}, {"elective_group", "OE"}},
                                             Json{{"id", "e"}, {"kind", "elective"}, {"elective_group", "PE"}, {"active", false}},
                                             Json{{"id", "f"}, {"kind", "elective"}, {"elective_group", "OE"}}})}};
  QStringList core;
  for (const Json &c : coreCourses(sheet)) core << str(at(c, "id"));
  EXPECT_EQ(core, (QStringList{u"a"_s, u"c"_s}));
  EXPECT_EQ(electiveGroups(sheet), QStringList{u"OE"_s});
}

// current_semester is 3 here and in the query of sheetPath; the two must change together, or the
// screen asks for a path the tests have not scripted.
const Json batchRowsCollegeRegistration = Json::array({Json{{"id", "b1"}, {"name", "CS 24"}, {"programme_id", "p1"}, {"current_semester", 3}}});
const QString sheetPath = u"/api/erp/college/batches/b1/registrations?semester_no=3"_s;

Json sheetWith(Json students) {
  return Json{{"batch", "CS 24"},
              {"semester_no", 3},
              {"courses", Json::array({Json{{"id", "c1"}, {"code", "CS301"}, {"title", "Networks"}, {"kind", "core"}},
                                       Json{{"id", "e1"}, {"code", "OE1"}, {"title", "Music"}, {"kind", "elective"}, {"elective_group", "Open I"}},
                                       Json{{"id", "e2"}, {"code", "OE2"}, {"title", "Film"}, {"kind", "elective"}, {"elective_group", "Open I"}},
                                       Json{{"id", "e3"}, {"code", "PE1"}, {"title", "AI"}, {"kind", "elective"}, {"elective_group", "Prog"}}})},
              {"students", std::move(students)}};
}

// The batches are scripted before any screen opens; the sheet is left to the tests, which must
// script it before open(), as that waits for the load.
struct RegistrationScreen : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", u"/api/erp/college/batches"_s, 200, batchRowsCollegeRegistration);
  }
  void TearDown() override {
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  CollegeRegistrationScreen *open() {
    auto *s = new CollegeRegistrationScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  static void waitIdle(LoadingScreen *s) {
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
  }
};

TEST_F(RegistrationScreen, ElectiveLinesPickersAndTheBatchRegisteredOnce) {
  const Json students = Json::array(
      {Json{{"student_id", "s1"}, {"name", "Asha Rao"}, {"admission_no", "A1"}, {"branch", "AI"},
            {"registrations", {{"c1", {{"id", "r1"}, {"status", "registered"}, {"attempt", 1}}},
                               {"e2", {{"id", "r2"}, {"status", "registered"}, {"has_marks", false}}},
                               {"e3", {{"id", "r3"}, {"status", "registered"}, {"has_marks", true}}}}}},
       Json{{"student_id", "s2"}, {"name", "Ravi Das"}, {"admission_no", "A2"}, {"registrations", Json::object()}}});
  sw.fake->reply("GET", sheetPath, 200, sheetWith(students));
  auto *s = open();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"CS 24 · semester 3 · 2 students"_s)) << shown.join(u" | "_s).toStdString();
  // Asha holds both groups: one may change, the one with marks may not; Ravi picks in both
  EXPECT_EQ(s->findChildren<QPushButton *>(u"changeElective"_s).size(), 1);
  const auto pickers = s->findChildren<KvPicker *>(u"electivePicker"_s);
  ASSERT_EQ(pickers.size(), 2);
  EXPECT_EQ(pickers[0]->hintText(), u"Choose…"_s);

  // The first press gets no answer at all, so the screen cannot know whether the batch was
  // registered; the button has to come back for another try.
  sw.fake->reply("POST", u"/api/erp/college/batches/b1/register"_s, Scripted{.status = 0, .fail = true});
  run(s->registerBatch());
  EXPECT_TRUE(s->registerButton()->isEnabled());
  sw.fake->reply("POST", u"/api/erp/college/batches/b1/register"_s, 201, Json{{"registrations", 120}, {"students", 60}});
  // A QCoro task starts at once and runs up to its first wait, so the call is under way before
  // run() takes the task over. Holding it in pending lets the checks look at the screen in
  // between.
  auto pending = s->registerBatch();
  // while it runs nothing else may start
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Widgets waiting for deletion are still found by findChildren, hence the flush before the
  // pickers and buttons are looked up.
  EXPECT_FALSE(s->registerButton()->isEnabled());
  for (auto *p : s->findChildren<KvPicker *>(u"electivePicker"_s)) EXPECT_FALSE(p->isPickable());
  for (auto *b : s->findChildren<QPushButton *>(u"changeElective"_s)) EXPECT_FALSE(b->isEnabled());
  run(std::move(pending));
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"120 registrations for 60 students"_s);
  // A set folds equal keys into one, so size 1 means that a retry repeats the key of the failed
  // press. With a new key the service could not tell the retry from a second registration.
  QSet<QByteArray> keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/college/batches/b1/register"_s) {
      keys.insert(r.header("Idempotency-Key"));
      EXPECT_EQ(test::FakeTransport::bodyOf(r), (Json{{"semester_no", 3}}));
    }
  EXPECT_EQ(keys.size(), 1);
  EXPECT_TRUE(s->registerButton()->isEnabled());

  sw.fake->reply("POST", u"/api/erp/college/registrations/r2/drop"_s, 409, Json{{"detail", "Marks came in."}});
  run(s->drop(u"r2"_s));
  EXPECT_EQ(lastSnack(), u"Marks came in."_s);
}

TEST_F(RegistrationScreen, ASemesterWithoutCoursesShowsTheNoteAndAFailedReadSaysSo) {
  // A student is listed although there are no courses, so the note and the absence of cards come
  // from the courses alone.
  Json empty = sheetWith(Json::array({Json{{"student_id", "s1"}, {"name", "Asha Rao"}}}));
  empty["courses"] = Json::array();
  sw.fake->reply("GET", sheetPath, 200, empty);
  auto *s = open();
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"This semester has no courses yet; add them in Courses."_s));
  EXPECT_TRUE(s->findChildren<QWidget *>(u"registrationCard"_s).isEmpty());
  // From here on the same path answers 503, so the reload fails after a load that worked.
  sw.fake->reply("GET", sheetPath, 503, Json{{"detail", "Registrations are closed for the night."}});
  s->refreshButton()->click();
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Registrations are closed for the night."_s);
  // the reload keeps what it showed
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"This semester has no courses yet; add them in Courses."_s));
}

} // namespace
} // namespace kavrel::college_core
