// The gradebook's and the students list's own rules, and the gradebook on a scripted service.
#include "features/common/platform_widgets.h"
#include "features/teacher/gradebook_screen.h"
#include "features/teacher/teacher_students_screen.h"
#include "features/teacher/scripted_teacher.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::teacher {
namespace {

using test::settle;

TEST(GradebookRules, FiguresExamsAndSubjects) {
  // Figures keep at most one decimal and drop a zero one: 45.0 gives 45 and 12.34 gives 12.3. Text
  // passes through, and a missing mark gives an empty string.
  EXPECT_EQ(gradebookFigure(Json(45)), u"45");
  EXPECT_EQ(gradebookFigure(Json(45.0)), u"45");
  EXPECT_EQ(gradebookFigure(Json(12.34)), u"12.3");
  EXPECT_EQ(gradebookFigure(Json("50")), u"50");
  EXPECT_EQ(gradebookFigure(Json()), u"");
  // Ids come as numbers here and as text in the class list, so 1 and "1" must be matched as the
  // same exam.
  const std::vector<Json> ofSection{Json{{"id", 1}, {"name", "A"}, {"start_date", "2026-01-01"}, {"section_id", "s1"}},
                                    Json{{"id", 2}, {"name", "NoDate"}, {"section_id", "s1"}}};
  const std::vector<Json> ofClass{Json{{"id", 3}, {"name", "Whole class"}, {"start_date", "2026-03-01"}},
                                  Json{{"id", 4}, {"name", "Other section"}, {"section_id", "s2"}, {"start_date", "2027-01-01"}},
                                  Json{{"id", "1"}, {"name", "A again"}, {"start_date", "2026-01-01"}, {"section_id", "s1"}}};
  // Five entries become three. The exam of s2 is dropped although it has the latest date, and the
  // two with id 1 merge, with the class list's copy kept. The rest run newest first, with the
  // undated one last.
  const auto exams = gradebookExams(ofSection, ofClass, u"s1"_s);
  ASSERT_EQ(exams.size(), 3u);
  EXPECT_EQ(exams[0]["name"], "Whole class");
  EXPECT_EQ(exams[1]["name"], "A again");
  EXPECT_EQ(exams[2]["name"], "NoDate");
  const std::vector<Json> results{Json{{"subjects", Json::array({Json{{"subject", "Science"}}, Json{{"subject", ""}}})}},
                                  Json{{"subjects", Json::array({Json{{"subject", "English"}}, Json{{"subject", "Science"}}})}},
                                  Json{{"subjects", nullptr}}};
  // Names are sorted and listed once. The empty name is skipped, and a result whose subjects are
  // null adds nothing.
  EXPECT_EQ(gradebookSubjectNames(results), (QStringList{u"English"_s, u"Science"_s}));
}

TEST(StudentsRules, GenderAndAttendanceTally) {
  // Surrounding spaces and case are ignored, and the single letter is accepted.
  EXPECT_TRUE(genderMatches(GenderTile::girls, u"  Female"_s));
  EXPECT_TRUE(genderMatches(GenderTile::girls, u"F"_s));
  EXPECT_TRUE(genderMatches(GenderTile::boys, u"male"_s));
  EXPECT_FALSE(genderMatches(GenderTile::boys, u"other"_s));
  // A student with no recorded gender appears under the tile for all and not under girls.
  EXPECT_FALSE(genderMatches(GenderTile::girls, std::nullopt));
  EXPECT_TRUE(genderMatches(GenderTile::all, std::nullopt));
  std::vector<Json> rows;
  // Seven rows for one person, of which five count: holiday is no attendance status, and the
  // capitalised Present does not match either.
  for (const char *s : {"present", "present", "present", "late", "absent", "holiday", "Present"})
    rows.push_back(Json{{"person_id", 5}, {"status", s}});
  // A row of another person, which must stay out of the tally; person 5 is matched although the id
  // is a number in the rows and text in the call.
  rows.push_back(Json{{"person_id", "6"}, {"status", "absent"}});
  const AttendanceTally t = attendanceTally(rows, u"5"_s);
  EXPECT_EQ(t.present, 3);
  EXPECT_EQ(t.late, 1);
  EXPECT_EQ(t.absent, 1);
  EXPECT_EQ(t.marked, 5);
  // Late counts as attended: 3 present and 1 late out of 5 marked make 80.
  EXPECT_EQ(t.percent, 80);
  // With nothing marked there is no percentage, which differs from 0%.
  EXPECT_FALSE(attendanceTally({}, u"5"_s).percent);
}

struct Gradebook : ScriptedTeacher {
  // A null mark stands for an exam whose marks are not entered yet; such a result still names its
  // subject and maximum.
  static Json result(const char *name, Json mark, bool absent = false) {
    return Json{{"student_name", name}, {"roll_no", "1"},
                {"subjects", Json::array({Json{{"subject", "Maths"}, {"marks_obtained", mark}, {"max_marks", 50}, {"is_absent", absent}}})}};
  }
  void SetUp() override {
    Json exams = Json::array();
    // Exam number and month rise together, from 2026-01-01 to 2026-06-01, so e6 is the newest and
    // e1 the oldest.
    for (int i = 1; i <= 6; ++i)
      exams.push_back(Json{{"id", "e" + std::to_string(i)}, {"name", "Exam " + std::to_string(i)},
                           {"start_date", "2026-0" + std::to_string(i) + "-01"}, {"section_id", "s8"}});
    replies = {
        {u"/api/erp/classes"_s, Json{{"items", Json::array({Json{{"id", "c1"}, {"name", "Class 8"}}})}}},
        {u"/api/erp/sections"_s, Json{{"items", Json::array({Json{{"id", "s8"}, {"class_id", "c1"}, {"name", "A"}, {"class_teacher_id", "7"}}})}}},
        {u"/api/erp/staff/me"_s, Json{{"id", "7"}, {"first_name", "Arjun"}, {"status", "active"}}},
        {u"/api/erp/timetable"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/teaching-assignments/mine"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/exams"_s, Json{{"items", exams}}},
        {u"/api/lms/exams"_s, Json{{"items", Json::array({Json{{"id", "t1"}, {"title", "Quiz"}, {"exam_date", "2026-08-15"}, {"max_marks", 20}}})}}},
    };
    // newest first: e6, e5, e4 have no marks; e3 has
    for (int i = 1; i <= 6; ++i)
      replies.insert(u"/api/erp/exams/e"_s + QString::number(i) + u"/results"_s,
                     Json{{"items", Json::array({i == 3 ? result("Diya", 45) : result("Diya", nullptr)})}});
    ScriptedTeacher::SetUp();
  }
};

TEST_F(Gradebook, ShowsTheNewestExamWithMarksAndTheSheets) {
  auto *w = shown(new GradebookScreen);
  settle(40);
  // The opening search reads results exam by exam, so the checks below mean something only once it
  // has finished.
  ASSERT_FALSE(w->busy());
  EXPECT_EQ(w->sectionId(), u"s8"_s);
  EXPECT_EQ(w->exams().size(), 6u);
  EXPECT_EQ(w->examId(), u"e3"_s) << "the third newest is the first with marks";
  EXPECT_EQ(w->subject(), u"Maths");
  EXPECT_EQ(w->sheets().size(), 1u);
  QStringList figures;
  // Hidden labels are left out, so the figures found are those the user can see.
  for (QLabel *l : w->findChildren<QLabel *>())
    if (l->isVisibleTo(w)) figures << l->text();
  EXPECT_TRUE(figures.contains(u"45 / 50"_s)) << figures.join(u" | "_s).toStdString();
  EXPECT_TRUE(figures.contains(u"Roll 1 · Exam 3"_s));
  EXPECT_TRUE(figures.contains(u"Quiz"_s));
}

// a failed exam leaves the choices and "Change exam" in place, so another exam can be picked
TEST_F(Gradebook, AnExamThatFailsKeepsTheChoices) {
  auto *w = shown(new GradebookScreen);
  settle(40);
  ASSERT_EQ(w->examId(), u"e3"_s);
  replies.remove(u"/api/erp/exams/e2/results"_s); // one not tried at the start, so not cached
  w->loadResults(u"e2"_s);
  settle(40);
  EXPECT_FALSE(w->error()); // the screen stands; its marks failed
  // The marks part carries its own error, apart from the screen's, which is what lets the rest
  // stay usable.
  EXPECT_EQ(w->marks()->error(), std::optional<QString>(u"Could not load the marks."_s));
  QStringList texts;
  // Labels and buttons are gathered together, as the exam change is a button and the sheet's title
  // a label.
  for (QWidget *c : w->findChildren<QWidget *>())
    if (c->isVisible())
      if (auto *l = qobject_cast<QLabel *>(c)) texts << l->text();
      else if (auto *b = qobject_cast<QAbstractButton *>(c)) texts << b->text();
  EXPECT_TRUE(texts.contains(u"Change exam"_s)) << texts.join(u" | "_s).toStdString();
  EXPECT_TRUE(texts.contains(u"Quiz"_s)); // the sheets stay
  // Going back to an exam that loads must clear the error as well as bring the marks back.
  w->loadResults(u"e3"_s);
  settle(40);
  EXPECT_FALSE(w->marks()->error());
  EXPECT_EQ(w->examId(), u"e3"_s);
}

struct Students : ScriptedTeacher {
  void SetUp() override {
    // No reply for the students is given here, which makes the first load fail.
    replies = {
        {u"/api/erp/classes"_s, Json{{"items", Json::array({Json{{"id", "c1"}, {"name", "Class 8"}}})}}},
        {u"/api/erp/sections"_s, Json{{"items", Json::array({Json{{"id", "s8"}, {"class_id", "c1"}, {"name", "A"}, {"class_teacher_id", "7"}}})}}},
        {u"/api/erp/staff/me"_s, Json{{"id", "7"}, {"first_name", "Arjun"}, {"status", "active"}}},
        {u"/api/erp/timetable"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/teaching-assignments/mine"_s, Json{{"items", Json::array()}}},
    };
    ScriptedTeacher::SetUp();
  }
};

// the students' read fails first (it is not scripted), then a pull-down reads them again
TEST_F(Students, AFailedListSaysSoAndLoadsAgain) {
  auto *w = shown(new TeacherStudentsScreen);
  settle(40);
  ASSERT_TRUE(w->error());
  EXPECT_EQ(*w->error(), u"We couldn't load your students."_s);
  // Found by its object name, since its text is part of what is checked.
  auto *retry = w->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->text(), u"Pull down to try again"_s);
  EXPECT_TRUE(retry->isVisibleTo(w));
  replies.insert(u"/api/erp/students"_s,
                 Json{{"items", Json::array({Json{{"id", "p1"}, {"first_name", "Diya"}, {"section_id", "s8"}, {"roll_no", "1"}}})},
                      {"meta", Json{{"has_next", false}}}});
  // The reply is added before the click, so the same button now starts a read that succeeds.
  retry->click();
  settle(40);
  EXPECT_FALSE(w->error());
  // This shown() is the screen's own list of visible students, not the fixture's helper that puts
  // a widget on display.
  ASSERT_EQ(w->shown().size(), 1u);
  EXPECT_EQ(w->shown()[0].name(), u"Diya"_s);
}

} // namespace
} // namespace kavrel::teacher
