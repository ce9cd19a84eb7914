// Grading the hand-ins of a course assignment on a scripted service: the maximum and the points
// a field starts with, who a hand-in is shown as, what is refused before sending, and what a
// failed grade leaves behind.
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/teacher/course_detail_screen.h"
#include "features/teacher/course_submissions_screen.h"
#include "scripted_teacher.h"

#include <QLineEdit>
#include <QPushButton>

namespace kavrel::teacher {
namespace {

using test::settle;

// Serves both as the key of the scripted list and as the stem of the request that listReads
// counts.
const QString kList = u"/api/lms/assignments/a1/submissions"_s;

struct CourseGrading : ScriptedTeacher {
  QList<Json> grades; // bodies of the grade posts, in order
  // Read afresh at each grade post, so a test changes the outcome by assigning to it.
  test::Scripted answer{200, R"({"status":"graded"})"};

  void SetUp() override {
    ScriptedTeacher::SetUp();
    // One hand-in for each way of showing: submitted, a capitalised status, graded with points,
    // and graded without any.
    replies.insert(kList, Json{{"items", Json::array({
                                             Json{{"id", "h1"}, {"student_id", "s1"}, {"content", "Q1 −7, Q2 12"}, {"status", "submitted"}},
                                             Json{{"id", "h2"}, {"student_id", "9f3c2a71-77aa"}, {"status", "Graded"}},
                                             Json{{"id", "h3"}, {"student_id", "s1"}, {"status", "graded"}, {"points", 16.0}},
                                             Json{{"id", "h4"}, {"student_id", "s2"}, {"status", "graded"}},
                                         })}});
    write = [this](const HttpRequest &r) -> std::optional<test::Scripted> {
      // Only grade posts are recorded and given the scripted answer; for other requests the hook
      // returns nothing.
      if (pathOnly(r).endsWith(u"/grade"_s)) {
        grades << test::FakeTransport::bodyOf(r);
        return answer;
      }
      return std::nullopt;
    };
  }
  // The count is for the exact request, query included, so a change of the page limit must be made
  // here too.
  int listReads() const { return sw.fake->count("GET", kList + u"?limit=100"_s); }
  CourseSubmissionsScreen *open(Json assignment) {
    // The roster names s1 alone, which leaves the other students to be shown by id.
    auto *screen = shown(new CourseSubmissionsScreen(std::move(assignment), {{u"s1"_s, u"Asha Rao"_s}}));
    settle(60);
    return screen;
  }
};

TEST(CourseGradingRules, MaximumAndStartingPoints) {
  struct Case {
    Json maxPoints;
    double max;
    QString start;
  };
  // A field starts at 80% of the maximum, rounded to a whole number: 7 gives 5.6 and so 6, and
  // 12.5 gives 10. A maximum sent as text is read as a number, and an unreadable one counts as
  // 100.
  for (const Case &c : {Case{Json(), 100, u"80"_s}, Case{Json(25), 25, u"20"_s}, Case{Json(7), 7, u"6"_s},
                        Case{Json("12.5"), 12.5, u"10"_s}, Case{Json("lots"), 100, u"80"_s}}) {
    // The null case leaves the key out altogether, standing for an assignment without a maximum.
    const Json assignment = c.maxPoints.is_null() ? Json{{"id", "a1"}} : Json{{"id", "a1"}, {"max_points", c.maxPoints}};
    EXPECT_EQ(assignmentMax(assignment), c.max) << c.maxPoints.dump();
    EXPECT_EQ(defaultPoints(assignmentMax(assignment)), c.start) << c.maxPoints.dump();
  }
  const QHash<QString, QString> names{{u"s1"_s, u"Asha Rao"_s}};
  EXPECT_EQ(handInName(Json{{"student_id", "s1"}}, names), u"Asha Rao");
  // An id missing from the names is cut to its start, and a numeric id such as 42 works as well as
  // text.
  EXPECT_EQ(handInName(Json{{"student_id", "9f3c2a71-77aa"}}, names), u"Student 9f3c2a71");
  EXPECT_EQ(handInName(Json{{"student_id", 42}}, {}), u"Student 42");
}

TEST_F(CourseGrading, ShowsEachHandInByItsStatus) {
  auto *screen = open(Json{{"id", "a1"}, {"title", "Practice set 1"}, {"max_points", "12.5"}});
  ASSERT_EQ(screen->handIns().size(), 4u);
  // an unlisted student by the id's start; "Graded" with a capital is not graded
  EXPECT_NE(screen->pointsField(u"h1"_s), nullptr);
  EXPECT_EQ(screen->pointsField(u"h1"_s)->text(), u"10");
  EXPECT_NE(screen->pointsField(u"h2"_s), nullptr);
  // A graded hand-in offers no field, so it cannot be graded again from here.
  EXPECT_EQ(screen->pointsField(u"h3"_s), nullptr);
  QStringList chips;
  for (KvChip *c : screen->findChildren<KvChip *>()) chips << c->label();
  // Stored points are shown as they are, even 16 out of 12.5, and a graded hand-in without points
  // shows the bare word.
  EXPECT_EQ(chips, (QStringList{u"Graded · 16 / 12.5"_s, u"Graded"_s}));
  QStringList texts;
  for (QLabel *l : screen->findChildren<QLabel *>()) texts << l->text();
  EXPECT_TRUE(texts.contains(u"Practice set 1 · 12.5 pts"_s));
  EXPECT_TRUE(texts.contains(u"Student 9f3c2a71"_s));
  EXPECT_TRUE(texts.contains(u"Asha Rao"_s));
  EXPECT_TRUE(texts.contains(u"—"_s)) << "a hand-in without content";
}

TEST_F(CourseGrading, PointsOutsideTheRangeAreRefusedAndBothEndsAreSent) {
  auto *screen = open(Json{{"id", "a1"}, {"title", "Practice set 1"}});
  // The assignment has no maximum, so the range is 0 to 100. An empty field is refused too, unlike
  // a blank mark on a class-test sheet, which is merely skipped.
  for (const QString typed : {u"100.5"_s, u"-1"_s, u"ten"_s, u""_s}) {
    clearLastSnack();
    // The field is looked up anew on each pass, because a pointer kept from before may not outlive
    // a rebuilt list.
    QLineEdit *field = screen->pointsField(u"h1"_s);
    field->setText(typed);
    // setText alone does not emit textEdited, so the signal is sent by hand as typing would.
    Q_EMIT field->textEdited(typed);
    test::run(screen->grade(u"h1"_s));
    EXPECT_EQ(lastSnack(), u"Points must be between 0 and 100.") << typed.toStdString();
    EXPECT_EQ(screen->pointsField(u"h1"_s)->text(), typed) << "the field keeps what was typed";
  }
  EXPECT_TRUE(grades.isEmpty());
  // Both ends of the range are valid, and spaces around the number are ignored. The scripted list
  // does not change after a grade, so h2 keeps its field and can be graded twice.
  for (const QString typed : {u"0"_s, u" 100 "_s}) {
    QLineEdit *field = screen->pointsField(u"h2"_s);
    field->setText(typed);
    Q_EMIT field->textEdited(typed);
    test::run(screen->grade(u"h2"_s));
    settle(20);
  }
  ASSERT_EQ(grades.size(), 2);
  EXPECT_EQ(grades[0], (Json{{"points", 0}, {"feedback", "Graded via portal"}}));
  EXPECT_EQ(grades[1], (Json{{"points", 100}, {"feedback", "Graded via portal"}}));
}

TEST_F(CourseGrading, TypedPointsSurviveAReloadAndAFailedGradeKeepsTheList) {
  auto *screen = open(Json{{"id", "a1"}, {"max_points", 20}});
  QLineEdit *field = screen->pointsField(u"h1"_s);
  field->setText(u"14.5"_s);
  Q_EMIT field->textEdited(u"14.5"_s);
  test::run(screen->reload());
  settle(20);
  // The typed 14.5 wins over the starting value, which would be 16 for a maximum of 20.
  EXPECT_EQ(screen->pointsField(u"h1"_s)->text(), u"14.5");

  answer = {422, R"({"detail":"This hand-in is locked."})"};
  // Taken after the reload above, so the comparisons below count only the reads that grading
  // causes.
  const int reads = listReads();
  test::run(screen->grade(u"h1"_s));
  settle(20);
  EXPECT_EQ(lastSnack(), u"This hand-in is locked.");
  EXPECT_EQ(listReads(), reads) << "a failed grade reloads nothing";
  // The busy mark must be cleared on failure as well, or the button would stay disabled and the
  // grade could not be retried.
  EXPECT_FALSE(screen->grading(u"h1"_s));
  EXPECT_TRUE(screen->gradeButton(u"h1"_s)->isEnabled());
  ASSERT_EQ(grades.size(), 1);
  EXPECT_EQ(grades[0]["points"], Json(14.5));

  // a grade that goes through reloads the list
  answer = {200, R"({"status":"graded"})"};
  test::run(screen->grade(u"h1"_s));
  settle(20);
  EXPECT_EQ(listReads(), reads + 1);
}

TEST_F(CourseGrading, AFailedLoadSaysSoAndKeepsTheFields) {
  auto *screen = open(Json{{"id", "a1"}});
  QLineEdit *field = screen->pointsField(u"h1"_s);
  field->setText(u"55"_s);
  Q_EMIT field->textEdited(u"55"_s);
  // From here on this one request fails, until the reply is replaced further down.
  sw.fake->reply("GET", kList + u"?limit=100"_s, 500, Json{{"detail", "down"}});
  test::run(screen->reload());
  settle(20);
  EXPECT_EQ(screen->state(), LoadingScreen::State::error);
  EXPECT_EQ(screen->error(), u"Could not load the submissions."_s);
  // The new list holds h1 without a status, which still counts as not graded and so gets a field.
  sw.fake->reply("GET", kList + u"?limit=100"_s, 200, Json{{"items", Json::array({Json{{"id", "h1"}, {"student_id", "s1"}}})}});
  test::run(screen->reload());
  settle(20);
  // The typed 55 outlasts both the failed load and the good one after it; a fresh field would
  // start at 80.
  EXPECT_EQ(screen->pointsField(u"h1"_s)->text(), u"55");
}

TEST_F(CourseGrading, CourseAssignmentsOpenTheirHandInsNamedByTheRoster) {
  replies.insert(u"/api/lms/courses/c1"_s, Json{{"id", "c1"}, {"title", "Maths 8-A"}, {"section_id", "11"}});
  replies.insert(u"/api/lms/courses/c1/lessons"_s, Json{{"items", Json::array()}});
  replies.insert(u"/api/lms/courses/c1/assignments"_s,
                 Json{{"items", Json::array({Json{{"id", "a1"}, {"title", "Practice set 1"}, {"max_points", 20.0}}})}});
  replies.insert(u"/api/erp/students"_s,
                 Json{{"items", Json::array({Json{{"id", "s1"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"admission_no", "A1"},
                                                  {"status", "active"}}})}});
  auto *detail = shown(new CourseDetailScreen(Json{{"id", "c1"}, {"section_id", "11"}}, u"Mathematics · Class 8-A"_s));
  settle(60);
  // The assignments are on the second tab, counted from 0.
  detail->showTab(1);
  EXPECT_EQ(detail->rosterNames().value(u"s1"_s), u"Asha Rao");
  QStringList subtitles;
  for (PlatformRow *row : detail->findChildren<PlatformRow *>(u"assignmentRow"_s))
    if (row->subtitleLabel()) subtitles << row->subtitleLabel()->text();
  // The maximum arrives as 20.0 and is shown without the decimal.
  EXPECT_EQ(subtitles, QStringList{u"20 pts · Submissions"_s});
  // The second screen is built from what the first one loaded, so its names come from the course's
  // roster, not from a fixed table.
  auto *page = new CourseSubmissionsScreen(detail->assignments().front(), detail->rosterNames());
  // Qt hides a widget when its parent changes, so show() has to come after this.
  page->setParent(&sw.window);
  page->show();
  settle(60);
  QStringList texts;
  for (QLabel *l : page->findChildren<QLabel *>()) texts << l->text();
  EXPECT_TRUE(texts.contains(u"Asha Rao"_s));
  EXPECT_TRUE(texts.contains(u"Practice set 1 · 20 pts"_s));
}

} // namespace
} // namespace kavrel::teacher
