/*
 * Builds the exam schedule and result reports from canned replies and checks their titles, notes
 * and sizes. The section and exam are chosen by their shown names, which the builders must match
 * to ids 10 and 5 before the paper and result paths can be read.
 */
#include "core/reports/exam_report_builders.h"

#include "report_fixture.h"

using namespace kavrel;
using namespace kavrel::reports;

namespace {

struct Fixture : test::ReportFixture {
  Fixture() {
    replies[u"/api/erp/classes?limit=100"_s] = test::demoClasses();
    replies[u"/api/erp/sections?limit=100&offset=0"_s] = test::demoSections();
    // The schedule is published while the results are still a draft, so the two reports must show
    // different notes for the same exam.
    replies[u"/api/erp/exams?limit=100&section_id=10"_s] = Json::parse(
        R"([{"id":5,"name":"Mid Term","schedule_published_at":"2024-08-01","result_status":"draft"}])");
    replies[u"/api/erp/exams/5/papers"_s] =
        Json::parse(R"([{"subject_name":"Maths","paper_date":"2024-09-02","max_marks":80,"pass_marks":27}])");
    replies[u"/api/erp/exams/5/results"_s] = Json::array();
  }
};

} // namespace

TEST(ExamReportBuilders, ScheduleOfTheChosenExam) {
  Fixture f;
  EXPECT_EQ(test::run(examsOf(f.api, u"Class 5 · A"_s)), QStringList{u"Mid Term"_s});
  EXPECT_TRUE(test::run(examsOf(f.api, u""_s)).isEmpty());
  const FilterValues values = {{u"section"_s, u"Class 5 · A"_s}, {u"exam"_s, u"Mid Term"_s}};
  const ReportTable t = test::run(examScheduleReport(f.api, values));
  EXPECT_EQ(t.title, u"Mid Term · Class 5 · A"_s);
  EXPECT_EQ(t.note, u"Published"_s);
  ASSERT_EQ(t.rows.size(), 1);
  EXPECT_EQ(t.rows[0][1], u"Maths"_s);

  // With no exam chosen the schedule keeps its eight columns and has no rows.
  const ReportTable none = test::run(examScheduleReport(f.api, {{u"section"_s, u"Class 5 · A"_s}}));
  EXPECT_EQ(none.columns.size(), 8);
  EXPECT_TRUE(none.rows.isEmpty());
}

TEST(ExamReportBuilders, ResultsNoteAndFacts) {
  Fixture f;
  const ReportTable t =
      test::run(examResultReport(f.api, {{u"section"_s, u"Class 5 · A"_s}, {u"exam"_s, u"Mid Term"_s}}));
  EXPECT_EQ(t.note, u"Not published — students can't see this yet"_s);
  // The four facts are there even though the results list is empty.
  EXPECT_EQ(t.facts.size(), 4);
  // An exam name that the section doesn't have gives a result table without columns.
  const ReportTable none =
      test::run(examResultReport(f.api, {{u"section"_s, u"Class 5 · A"_s}, {u"exam"_s, u"Finals"_s}}));
  EXPECT_TRUE(none.columns.isEmpty());
}
