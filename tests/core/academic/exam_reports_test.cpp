/*
 * Checks how exam JSON turns into the tables for datesheets and results. Rows are compared as
 * complete string lists, so column order, number formatting and blanks are covered together.
 * Results go through examResultTable with an explicit published flag first, and then through
 * examResultReportTable, where the flag and the title come from the chosen exam.
 */
#include "core/academic/exam_reports.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
QString ExamReportsQ(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(ExamSchedule, RowsInPaperOrder) {
  const auto rows = datesheetRows(J(R"([
    {"subject":"Art","max_marks":50},
    {"subject_name":"Maths","subject":"M","paper_date":"2025-03-10","start_time":"13:00","end_time":"16:00",
     "room":"R1","max_marks":80.0,"pass_marks":"26.40"},
    {"subject_name":"","subject":"English","paper_date":"2025-03-10","start_time":"09:00","pass_marks":"n/a"}])"));
  // ASSERT rather than EXPECT, because the lines below index into rows and must not run on a
  // shorter list.
  ASSERT_EQ(rows.size(), 3);
  // This paper is last in the input but first here: papers sort by date, then start time, and are
  // numbered afterwards. Its empty subject_name falls back to subject, and "n/a" is kept because
  // it is no number.
  EXPECT_EQ(rows[0],
            (QStringList{u"1"_s, u"English"_s, u"10 Mar 2025"_s, u"09:00"_s, u""_s, u""_s, u""_s, u"n/a"_s}));
  // subject_name wins over subject when both are filled. Trailing zeros go, for numbers and
  // numeric text alike: 80.0 gives 80 and "26.40" gives 26.4.
  EXPECT_EQ(rows[1], (QStringList{u"2"_s, u"Maths"_s, u"10 Mar 2025"_s, u"13:00"_s, u"16:00"_s, u"R1"_s,
                                  u"80"_s, u"26.4"_s}));
  // A paper without a date goes to the end, although it came first in the input.
  EXPECT_EQ(rows[2][1], u"Art"_s);
  EXPECT_EQ(rows[2][2], u""_s);
}

TEST(ExamSchedule, TableForAChoiceOrNone) {
  // Without a chosen exam the eight headings remain, but there are no rows and no title.
  const ExamTable none = examScheduleTable(std::nullopt, Json::array(), u"5 A"_s);
  EXPECT_EQ(none.columns.size(), 8);
  EXPECT_TRUE(none.rows.isEmpty());
  EXPECT_TRUE(none.title.isEmpty());

  // An exam without a name is titled "Datesheet", and one without schedule_published_at gets the
  // draft note.
  const ExamChoice draft{J(R"({"id":1})"), u"1"_s, u"x"_s};
  const ExamTable t = examScheduleTable(draft, J(R"([{"subject":"Art"}])"), u"5 A"_s);
  EXPECT_EQ(t.title, ExamReportsQ("Datesheet · 5 A"));
  EXPECT_EQ(t.note, ExamReportsQ("Draft — not yet visible to students"));
  const ExamChoice published{J(R"({"name":"Final","schedule_published_at":"2025-02-01T10:00:00Z"})"), u"2"_s,
                             u"y"_s};
  EXPECT_EQ(examScheduleTable(published, Json::array(), u"5 A"_s).note, u"Published"_s);
  EXPECT_EQ(examScheduleTable(published, Json::array(), u"5 A"_s).title, ExamReportsQ("Final · 5 A"));
}

TEST(ExamResults, TableWithAbsencesShortRowsAndFacts) {
  const Json results = J(R"([
    {"rank":1,"roll_no":"4","student_name":"Asha","subjects":[{"subject":"Maths","marks_obtained":78.5},
      {"subject":"Science","is_absent":true,"marks_obtained":0}],"total_marks":78.5,"total_max":200,
      "percentage":"85.5","grade_letter":"A","passed":true},
    {"admission_no":"A9","student_name":"Ravi","subjects":[{"subject":"Maths","marks_obtained":"70"}],
      "total_marks":70,"total_max":100,"percentage":70,"passed":"true"},
    {"student_name":"Mira","subjects":[],"percentage":"absent"},
    {"student_name":"Dev"}])");
  const ExamTable t = examResultTable(results, false, u"Final · 5 A"_s);
  // The subjects found in the results sit between three fixed columns and five closing ones: 3 + 2
  // + 5 = 10.
  EXPECT_EQ(t.columns, (QStringList{u"Rank"_s, u"Roll No"_s, u"Student"_s, u"Maths"_s, u"Science"_s,
                                    u"Total"_s, u"Max"_s, u"%"_s, u"Grade"_s, u"Result"_s}));
  ASSERT_EQ(t.rows.size(), 4);
  // is_absent decides the cell, so the stored 0 for Science shows as AB and not as a mark.
  EXPECT_EQ(t.rows[0], (QStringList{u"1"_s, u"4"_s, u"Asha"_s, u"78.5"_s, u"AB"_s, u"78.5"_s, u"200"_s,
                                    u"85.5"_s, u"A"_s, u"Pass"_s}));
  // Ravi has one subject, so his row holds 9 cells, not 10; no blank is added for Science. The
  // admission number stands in for the missing roll number, and the text "true" is not a pass,
  // only the JSON boolean is.
  EXPECT_EQ(t.rows[1],
            (QStringList{u""_s, u"A9"_s, u"Ravi"_s, u"70"_s, u"70"_s, u"100"_s, u"70"_s, u""_s, u"Fail"_s}));
  EXPECT_EQ(t.rows[3], (QStringList{u""_s, u""_s, u"Dev"_s, u""_s, u""_s, u""_s, u""_s, u"Fail"_s}));
  // (85.5 + 70 + 0) / 3 = 51.83…; Dev has no percentage and is left out.
  EXPECT_EQ(t.facts, (QList<QPair<QString, QString>>{{u"Students"_s, u"4"_s},
                                                     {u"Passed all papers"_s, u"1"_s},
                                                     {u"Class average"_s, u"51.8%"_s},
                                                     {u"Highest"_s, u"85.5%"_s}}));
  EXPECT_EQ(t.note, u"Not published — students can't see this yet"_s);
  EXPECT_EQ(t.title, ExamReportsQ("Final · 5 A"));

  // With no results there are no subject columns, leaving 3 + 5 = 8. Average and highest have
  // nothing to work on and show a dash.
  const ExamTable empty = examResultTable(Json::array(), true, u""_s);
  EXPECT_EQ(empty.columns.size(), 8);
  EXPECT_EQ(empty.facts[2].second, ExamReportsQ("—"));
  EXPECT_EQ(empty.facts[3].second, ExamReportsQ("—"));
  EXPECT_TRUE(empty.note.isEmpty());
}

TEST(ExamResults, ReportTableFromTheChoice) {
  // Unlike the schedule table, this one has no columns either when no exam is chosen.
  EXPECT_TRUE(examResultReportTable(std::nullopt, Json::array(), u"5 A"_s).columns.isEmpty());
  const ExamChoice c{J(R"({"name":"Mid Term","result_status":"published"})"), u"3"_s, u"Mid Term"_s};
  const ExamTable t = examResultReportTable(c, Json::array(), u"5 A"_s);
  EXPECT_EQ(t.title, ExamReportsQ("Mid Term · 5 A"));
  EXPECT_TRUE(t.note.isEmpty());
  // Only result_status differs in kind from the case above: "published" leaves the note empty,
  // "draft" fills it.
  const ExamChoice draft{J(R"({"result_status":"draft"})"), u"4"_s, u""_s};
  EXPECT_EQ(examResultReportTable(draft, Json::array(), u"5 A"_s).note,
            u"Not published — students can't see this yet"_s);
}
