// The exam choice rules and the two exam reports over the facade on a fake transport.
#include "core/academic/exam_reports.h"
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "support/fake_transport.h"
#include "support/run_task.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;
using namespace kavrel::test;

namespace {

using kavrel::test::J;

// Gives the tests a class with two sections and, for section s1, two exams of the same name in
// different terms. A test adds the replies it needs, then compares the result and often the list
// of paths requested.
class ExamReads : public ::testing::Test {
protected:
  ExamReads() {
    // This cache is cleared through a static call and does not belong to the fixture's client. It
    // is emptied here and again in the destructor, so that no test reads another's answers.
    ErpApi::clearCache();
    // A path without its own scripted reply gets an empty list, so an unplanned read shows up in
    // the recorded requests and not as an error.
    fake->handler = [](const HttpRequest &) { return Scripted{200, "[]"}; };
    fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200, J(R"([{"id":"c5","name":"Class 5"}])"));
    fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200,
                J(R"([{"id":"s1","name":"A","class_id":"c5"},{"id":"s2","name":"B","class_id":"c5"}])"));
    fake->reply("GET", u"/api/erp/exams?limit=100&section_id=s1"_s, 200,
                J(R"([{"id":"e1","name":" Unit Test ","exam_term":"Term 1","result_status":"draft"},
                      {"id":"e2","name":"Unit Test","exam_term":"Term 2","schedule_published_at":"2025-03-01",
                       "result_status":"published"}])"));
  }
  ~ExamReads() override { ErpApi::clearCache(); }

  // Keeps the order in which requests were made, so a test can check the sequence as well as the
  // set.
  QStringList paths() const {
    QStringList out;
    for (const HttpRequest &r : fake->requests)
      out << FakeTransport::pathOf(r);
    return out;
  }

  // The order of these members matters: the client is built from the transport and the facade from
  // the client, and C++ initialises members in the order they are declared.
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
};

QStringList labelsOf(const QList<ExamChoice> &choices) {
  QStringList out;
  for (const ExamChoice &c : choices)
    out << c.label;
  return out;
}

} // namespace

TEST_F(ExamReads, GradingSchemesReadThroughTheFacade) {
  fake->reply("GET", u"/api/erp/grading-schemes"_s, 200,
              J(R"([{"id":"1","name":"A"},{"id":"2","name":"B","is_enabled":false,"is_default":true},
                    {"id":"3","name":"C","is_default":true}])"));
  QStringList names;
  for (const Json &s : run(examGradingSchemes(api)))
    names << QString::fromStdString(s["name"].get<std::string>());
  // B is left out because it is disabled, even though it is marked as default. C, the enabled
  // default, comes before A.
  EXPECT_EQ(names, (QStringList{u"C"_s, u"A"_s}));
  // A scheme name that is no longer offered falls back to the default scheme, so B gives the id of
  // C.
  EXPECT_EQ(run(gradingSchemeIdFor(api, u"B"_s)), u"3"_s);
  EXPECT_EQ(run(gradingSchemeIdFor(api, u"A"_s)), u"1"_s);
  EXPECT_EQ(run(defaultGradingSchemeName(api)), u"C"_s);

  client.clearCache(); // past the client's GET cache
  fake->reply("GET", u"/api/erp/grading-schemes"_s, 500, J(R"({"detail":"down"})"));
  // A failed read has to surface as an error. An empty or default id would look like a real
  // answer.
  EXPECT_THROW(run(gradingSchemeIdFor(api, u"A"_s)), ApiError);
}

TEST_F(ExamReads, ExamSubjectsUseTheFacadeLists) {
  fake->reply("GET", u"/api/erp/subjects?limit=100"_s, 200,
              J(R"([{"id":"m","class_id":"c5"},{"id":"old","class_id":"c9","is_enabled":false}])"));
  fake->reply("GET", u"/api/erp/subjects?class_id=c5&limit=100&offset=0"_s, 200,
              J(R"([{"id":"m","academic_year_id":"y2"},{"id":"x","academic_year_id":"y1"}])"));
  fake->reply("GET", u"/api/erp/academic-years"_s, 200, J(R"([{"id":"y2","is_current":true}])"));
  QStringList ids;
  // Section s2 leads to class c5, whose list holds m and x. x belongs to year y1 while y2 is
  // current, so it is dropped. "old" is disabled and sits in another class, but it stays because
  // its id was passed in as one to keep.
  for (const Json &s : run(examSubjects(api, J(R"({"section_id":"s2"})"), {u"old"_s})))
    ids << QString::fromStdString(s["id"].get<std::string>());
  EXPECT_EQ(ids, (QStringList{u"m"_s, u"old"_s}));
  // The exact list also proves that no read is repeated: section, all subjects, the class's
  // subjects, then the years.
  EXPECT_EQ(paths(), (QStringList{u"/api/erp/sections?limit=100&offset=0"_s, u"/api/erp/subjects?limit=100"_s,
                                  u"/api/erp/subjects?class_id=c5&limit=100&offset=0"_s,
                                  u"/api/erp/academic-years"_s}));
}

TEST_F(ExamReads, SectionChoicesByIdAndByLabel) {
  // An empty id or a blank label means nothing has been picked, so both return before any request
  // is made.
  EXPECT_TRUE(run(sectionExamChoices(api, QString())).isEmpty());
  EXPECT_TRUE(run(examChoicesForSectionLabel(api, u"  "_s)).isEmpty());
  EXPECT_TRUE(fake->requests.isEmpty());

  const QList<ExamChoice> byId = run(sectionExamChoices(api, u"s1"_s));
  // The term in brackets tells two exams of the same name apart, and the padding around the first
  // name is trimmed.
  EXPECT_EQ(labelsOf(byId), (QStringList{u"Unit Test (Term 1)"_s, u"Unit Test (Term 2)"_s}));
  EXPECT_EQ(byId[1].id, u"e2"_s);
  // The label goes through the classes and sections to reach s1, so it must give the same choices
  // as the id does.
  EXPECT_EQ(labelsOf(run(examChoicesForSectionLabel(api, u"Class 5 · A"_s))), labelsOf(byId));

  // the resolver's sentence reaches the caller unchanged
  try {
    run(examChoicesForSectionLabel(api, u"Class 9 · A"_s));
    // Reached only if the call returns normally, which would mean that the unknown class was
    // accepted.
    ADD_FAILURE() << "no refusal";
  } catch (const FormProblem &p) {
    EXPECT_EQ(p.message, u"Class \"Class 9\" was not found."_s);
  }
}

TEST_F(ExamReads, ScheduleReportReadsThePickedExamsPapers) {
  // The later paper comes first in the reply and the two use different keys for the subject, so
  // the report has to sort by date and read both "subject_name" and "subject".
  fake->reply("GET", u"/api/erp/exams/e2/papers"_s, 200,
              J(R"([{"subject_name":"Maths","paper_date":"2025-03-12","max_marks":80},
                    {"subject":"Art","paper_date":"2025-03-10","pass_marks":"12.50"}])"));
  EXPECT_EQ(run(examsOf(api, u"Class 5 · A"_s)), (QStringList{u"Unit Test (Term 1)"_s, u"Unit Test (Term 2)"_s}));
  const ExamTable t =
      run(examScheduleReport(api, {{u"section"_s, u"Class 5 · A"_s}, {u"exam"_s, u"Unit Test (Term 2)"_s}}));
  EXPECT_EQ(t.title, u"Unit Test · Class 5 · A"_s);
  EXPECT_EQ(t.note, u"Published"_s);
  ASSERT_EQ(t.rows.size(), 2);
  // Art, on 10 March, moves up to row 1. Values the paper lacks become empty cells, which keeps
  // the eight columns aligned, and "12.50" loses its trailing zero.
  EXPECT_EQ(t.rows[0], (QStringList{u"1"_s, u"Art"_s, u"10 Mar 2025"_s, u""_s, u""_s, u""_s, u""_s, u"12.5"_s}));

  // an exam label that matches nothing: the columns and no rows, and no paper read
  fake->requests.clear();
  // The requests were cleared just before, so the paths checked below come from this call alone.
  const ExamTable none = run(examScheduleReport(api, {{u"section"_s, u"Class 5 · A"_s}, {u"exam"_s, u"Final"_s}}));
  EXPECT_EQ(none.columns.size(), 8);
  EXPECT_TRUE(none.rows.isEmpty());
  EXPECT_FALSE(paths().join(u' ').contains(u"papers"_s));
  // Leaving the exam out altogether is treated like a label that matches nothing.
  EXPECT_TRUE(run(examScheduleReport(api, {{u"section"_s, u"Class 5 · A"_s}})).rows.isEmpty());
}

TEST_F(ExamReads, ResultReportReadsThePickedExamsResults) {
  fake->reply("GET", u"/api/erp/exams/e1/results"_s, 200,
              J(R"([{"rank":1,"student_name":"Meera","subjects":[{"subject":"Maths","marks_obtained":40}],
                     "total_marks":40,"total_max":50,"percentage":80,"passed":true}])"));
  const ExamTable t =
      run(examResultReport(api, {{u"section"_s, u"Class 5 · A"_s}, {u"exam"_s, u"Unit Test (Term 1)"_s}}));
  // The picked label has to be turned back into the id e1 before the results can be read; the last
  // path shows it was.
  EXPECT_EQ(paths().last(), u"/api/erp/exams/e1/results"_s);
  EXPECT_EQ(t.title, u" Unit Test  · Class 5 · A"_s); // the exam's name as written
  EXPECT_EQ(t.note, u"Not published — students can't see this yet"_s);
  // The subject columns come from the results themselves, so Maths appears because Meera's row
  // carries it.
  EXPECT_TRUE(t.columns.contains(u"Maths"_s));
  ASSERT_EQ(t.rows.size(), 1);
  EXPECT_EQ(t.rows[0].at(2), u"Meera"_s);

  const ExamTable none = run(examResultReport(api, {{u"section"_s, u"Class 5 · A"_s}, {u"exam"_s, u"Final"_s}}));
  // With no exam there are no results to take subjects from, so even the columns are empty, unlike
  // the schedule report, which keeps its eight.
  EXPECT_TRUE(none.columns.isEmpty());
}
