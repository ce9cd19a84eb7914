/*
 * Covers when an exam takes place, which grading schemes and exam labels a form offers, and which
 * subjects belong to an exam. The phase tests work from the span of an exam's papers and compare
 * it with a frozen local date, so each needs a live clock guard while it asks. The subject tests
 * pass in scripted asynchronous reads and run the task to its end. The recorded calls then show
 * which reads were made and in what order.
 */
#include "core/academic/exam_choices.h"
#include "core/academic/exam_phase.h"

#include "support/clock_guard.h"
#include "support/run_task.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
// Callers must keep the result in a named variable: an unnamed one would be destroyed at the end
// of its statement, before the checks run.
test::FrozenClock at(int y, int m, int d) {
  return test::FrozenClock(QDateTime(QDate(y, m, d), QTime(10, 0)));
}
} // namespace

TEST(ExamSpan, PapersWinOverOwnDates) {
  // The papers' earliest and latest days replace the exam's own start of 1 March. A time after the
  // date is cut off. The unpadded "2025-3-5" is skipped; if it were read, it would be the first
  // day.
  const ExamSpan s = examSpan(J(R"({"start_date":"2025-03-01","papers":[{"paper_date":"2025-03-12"},
      {"paper_date":"2025-03-10T09:00:00"},{"paper_date":"2025-3-5"},"junk",{}]})"));
  EXPECT_EQ(s.first, u"2025-03-10"_s);
  EXPECT_EQ(s.last, u"2025-03-12"_s);

  // With no readable paper date the exam's own dates are used, and a single one serves as both
  // first and last day.
  const ExamSpan onlyEnd = examSpan(J(R"({"end_date":"2025-04-02","papers":[{"paper_date":"2025-4-1"}]})"));
  EXPECT_EQ(onlyEnd.first, u"2025-04-02"_s);
  EXPECT_EQ(onlyEnd.last, u"2025-04-02"_s);
  const ExamSpan onlyStart = examSpan(J(R"({"start_date":"2025-04-01"})"));
  EXPECT_EQ(onlyStart.last, u"2025-04-01"_s);
  EXPECT_FALSE(examSpan(Json::object()).first);
}

TEST(ExamPhase, AgainstTheLocalDate) {
  const Json exam = J(R"({"papers":[{"paper_date":"2025-03-10"},{"paper_date":"2025-03-12"}]})");
  struct Case {
    int day;
    ExamPhase phase;
    bool ahead;
  };
  // Both edge days belong to the exam: it is ongoing on the 10th and still on the 12th, and
  // completed from the 13th. An exam counts as ahead until its last day is over.
  const Case cases[] = {{9, ExamPhase::upcoming, true},
                        {10, ExamPhase::ongoing, true},
                        {12, ExamPhase::ongoing, true},
                        {13, ExamPhase::completed, false}};
  for (const auto &c : cases) {
    // The guard lives for one pass of the loop, so each case sees its own day.
    auto clock = at(2025, 3, c.day);
    EXPECT_EQ(examPhase(exam), c.phase) << c.day;
    EXPECT_EQ(examIsAhead(exam), c.ahead) << c.day;
  }
  auto clock = at(2025, 3, 11);
  EXPECT_EQ(examPhase(Json::object()), ExamPhase::unscheduled);
  EXPECT_FALSE(examIsAhead(Json::object()));
}

TEST(ExamPhase, NextPaperDayUsesPapersOnly) {
  const Json exam =
      J(R"({"end_date":"2025-12-31","papers":[{"paper_date":"2025-03-12"},{"paper_date":"2025-03-10"}]})");
  {
    auto clock = at(2025, 3, 11);
    // The 10th has passed, leaving the 12th. The papers are listed out of order, so the earliest
    // remaining day must be searched for.
    EXPECT_EQ(nextPaperDate(exam), u"2025-03-12"_s);
  }
  {
    auto clock = at(2025, 3, 10);
    // A paper held today still counts as the next one.
    EXPECT_EQ(nextPaperDate(exam), u"2025-03-10"_s);
  }
  auto clock = at(2025, 3, 13);
  // The end date in December is no paper, so nothing is left after the 12th.
  EXPECT_EQ(nextPaperDate(exam), std::nullopt);
  EXPECT_EQ(nextPaperDate(J(R"({"start_date":"2025-04-01"})")), std::nullopt);
}

TEST(GradingSchemes, EnabledDefaultFirstAndIdByName) {
  // Scheme 3 has no is_enabled and counts as enabled. Scheme 4 holds the flags as texts, which are
  // not taken as booleans, so it is neither disabled nor a default.
  const Json schemes = J(R"([{"id":1,"name":"A","is_enabled":true,"is_default":false},
      {"id":2,"name":"B","is_enabled":false,"is_default":true},{"id":3,"name":"C","is_default":true},
      {"id":4,"name":"D","is_enabled":"false","is_default":"true"}])");
  std::vector<int> ids;
  for (const Json &s : examGradingSchemes(schemes))
    ids.push_back(s["id"].get<int>());
  EXPECT_EQ(ids, (std::vector<int>{3, 1, 4}));
  // A lookup by name also finds the disabled scheme B, so an exam already using it keeps its id. A
  // blank or unmatched name, "a" in the wrong case included, falls back to the enabled default, 3.
  EXPECT_EQ(gradingSchemeIdFor(schemes, u"B"_s), u"3"_s);
  EXPECT_EQ(gradingSchemeIdFor(schemes, u""_s), u"3"_s);
  EXPECT_EQ(gradingSchemeIdFor(schemes, u"A"_s), u"1"_s);
  EXPECT_EQ(gradingSchemeIdFor(schemes, u"a"_s), u"3"_s);
  EXPECT_EQ(defaultGradingSchemeName(schemes), u"C"_s);
  const Json noDefault = J(R"([{"id":1,"name":"A"}])");
  // Without a default there is nothing to fall back on; the first scheme is not taken in its
  // place.
  EXPECT_EQ(gradingSchemeIdFor(noDefault, u"Z"_s), std::nullopt);
  EXPECT_EQ(defaultGradingSchemeName(noDefault), std::nullopt);
}

TEST(ExamChoices, DisambiguatesRepeatedNames) {
  const Json exams =
      J(R"([{"exam_term":"Term 1"},{},{"exam_term":" ","start_date":""},{"start_date":"2025-01-05"}])");
  const QStringList names = {u"Unit Test 1"_s, u"Unit Test 1"_s, u"Unit Test 1"_s, u"Weekly"_s};
  // Repeated names get their term or date in brackets. The second and third have neither, as
  // blanks do not count, so the later of them becomes "#2". "Weekly" occurs once and stays bare
  // despite its date.
  EXPECT_EQ(disambiguate(names, exams),
            (QStringList{u"Unit Test 1 (Term 1)"_s, u"Unit Test 1"_s, u"Unit Test 1 #2"_s, u"Weekly"_s}));

  // The first name has spaces around it and must be trimmed before comparing, or the two would not
  // be seen as repeats.
  const Json terms = J(R"([{"id":1,"name":" Unit Test 1 ","exam_term":"Term 1","start_date":"2025-04-10"},
      {"id":2,"name":"Unit Test 1","exam_term":"Term 2","start_date":"2025-09-01"},{"id":3,"name":"Final"}])");
  const auto choices = examChoicesFrom(terms);
  ASSERT_EQ(choices.size(), 3);
  EXPECT_EQ(choices[0].label, u"Unit Test 1 (Term 1, 2025-04-10)"_s);
  EXPECT_EQ(choices[1].label, u"Unit Test 1 (Term 2, 2025-09-01)"_s);
  EXPECT_EQ(choices[1].id, u"2"_s);
  EXPECT_EQ(choiceLabelled(choices, u"Unit Test 1 (Term 2, 2025-09-01)"_s)->exam["id"], 2);
  // The bare name is not a label once it has been told apart, so it picks neither exam; an empty
  // text picks nothing too.
  EXPECT_FALSE(choiceLabelled(choices, u"Unit Test 1"_s));
  EXPECT_FALSE(choiceLabelled(choices, u""_s));
}

namespace {

// Scripted reads that record which ones were made. Copies are returned: QCoro moves from an
// lvalue given to co_return.
struct Reads {
  Json sections, subjects, classSubjects, years;
  QStringList calls;

  // The readers hold a pointer to this object, so it must outlive the task. They look at the
  // fields when called, which lets a test change a reply between two runs.
  SubjectReads make() {
    return {[this]() -> QCoro::Task<Json> {
              calls << u"sections"_s;
              co_return Json(sections);
            },
            [this]() -> QCoro::Task<Json> {
              calls << u"subjects"_s;
              co_return Json(subjects);
            },
            [this](QString id) -> QCoro::Task<Json> {
              calls << u"class:"_s + id;
              co_return Json(classSubjects);
            },
            [this]() -> QCoro::Task<Json> {
              calls << u"years"_s;
              co_return Json(years);
            }};
  }
};

std::vector<int> idsOfExamPhase(const Json &rows) {
  std::vector<int> ids;
  for (const Json &r : rows)
    ids.push_back(r["id"].get<int>());
  return ids;
}

} // namespace

TEST(ExamSubjects, ClassFromSectionAndCurrentYear) {
  Reads r;
  r.sections = J(R"([{"id":"s1","class_id":"c1"},{"id":"s2","class_id":"c2"}])");
  r.subjects = J(
      R"([{"id":1,"name":"Maths","class_id":"c2"},{"id":9,"name":"Old","class_id":"c9","is_enabled":false}])");
  // Of the class list, 1 matches the current year y2 and 3 has no year, so both stay. 2 belongs to
  // y1 and 4 is switched off.
  r.classSubjects = J(R"([{"id":1,"academic_year_id":"y2"},{"id":2,"academic_year_id":"y1"},
      {"id":3},{"id":4,"academic_year_id":"y2","is_enabled":false}])");
  r.years = J(R"([{"id":"y1"},{"id":"y2","is_current":true}])");
  const Json out = test::run(examSubjects(r.make(), J(R"({"section_id":"s2"})"), {u"9"_s, u"1"_s, u""_s}));
  // 9 comes from the school's list although it is switched off and of another class, because the
  // caller asked for it by id. 1 is already there and is not repeated, and the blank id adds
  // nothing.
  EXPECT_EQ(idsOfExamPhase(out), (std::vector<int>{1, 3, 9}));
  EXPECT_EQ(r.calls, (QStringList{u"sections"_s, u"subjects"_s, u"class:c2"_s, u"years"_s}));
}

TEST(ExamSubjects, FallbacksWhenNothingMatches) {
  Reads r;
  r.subjects = J(R"([{"id":1,"class_id":"c1"},{"id":2},{"id":3,"class_id":""},{"id":4,"is_enabled":false}])");
  r.classSubjects = J(R"([{"id":7,"academic_year_id":"y1"}])");
  // The year filter leaves nothing: the whole class list.
  EXPECT_EQ(idsOfExamPhase(test::run(examSubjects(r.make(), J(R"({"class_id":"c1","academic_year_id":"y2"})")))),
            (std::vector<int>{7}));
  // The exam names its own year, so the years need not be read to find the current one.
  EXPECT_FALSE(r.calls.contains(u"years"_s));
  // An empty class list: the school's subjects without a class.
  r.classSubjects = Json::array();
  // Subject 1 is left out because it is tied to a class, even though that is the exam's own; 3 has
  // a blank class id, which counts as none.
  EXPECT_EQ(idsOfExamPhase(test::run(examSubjects(r.make(), J(R"({"class_id":"c1","academic_year_id":"y2"})")))),
            (std::vector<int>{2, 3}));
  // No class at all: every switched-on subject, no class read.
  r.calls.clear();
  // Subject 4 is switched off and is present because its id was passed in; the other three come
  // from the list itself.
  EXPECT_EQ(idsOfExamPhase(test::run(examSubjects(r.make(), Json::object(), {u"4"_s}))),
            (std::vector<int>{1, 2, 3, 4}));
  // The calls were cleared before this run, so the list shows that without a class or section a
  // single read is enough.
  EXPECT_EQ(r.calls, (QStringList{u"subjects"_s}));
}
