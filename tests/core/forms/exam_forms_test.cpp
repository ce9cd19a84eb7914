/*
 * Covers exam forms at two levels. The rule tests pass JSON to the checks, prefills and body
 * builders, while the fixture tests run the submit callbacks against scripted replies and compare
 * the requests that come out. A callback checks the values, looks up the ids behind the chosen
 * names and then sends its POST or PATCH, so a refusal must leave no write behind. Keys that start
 * with an underscore carry stored ids and names beside the visible fields.
 */
#include "core/forms/exam_form_rules.h"
#include "core/forms/exam_forms.h"
#include "ops_forms_fixture.h"

using namespace kavrel;
using namespace kavrel::forms;
using namespace kavrel::test;

namespace {

// Scripts the lookups that scheduling needs. A test can call answer again to add a reply or
// replace one, because replies are kept by method and path with the query ignored.
class ExamFormsTest : public OpsFormsTest {
protected:
  ExamFormsTest() {
    // Section s9 shares the name A with s1 but belongs to c8, so matching by name alone would pick
    // up a section of another class.
    answer("GET", "/api/erp/sections",
           j(R"({"items":[{"id":"s1","name":"A","class_id":"c7"},{"id":"s9","name":"A","class_id":"c8"},
                          {"id":"s2","name":"B","class_id":"c7"},{"id":"s3","name":"C","class_id":"c7"}]})"));
    answer("GET", "/api/erp/students", j(R"({"items":[{"id":"p1"},{"id":"p2"}]})"));
    answer("GET", "/api/erp/staff", j(R"({"items":[{"id":"t1","first_name":"Asha","last_name":"Rao"}]})"));
    // Only g2 is marked as the default, so it is the scheme expected when the values choose none.
    answer("GET", "/api/erp/grading-schemes",
           j(R"({"items":[{"id":"g1","name":"Marks","is_enabled":true},{"id":"g2","name":"CBSE","is_default":true}]})"));
    answer("POST", "/api/erp/exams", j(R"({"id":"e1"})"));
  }
  // Gives values that can be scheduled as they stand. The keys in extra replace or join the
  // top-level keys, so a test names just what it changes.
  Json schedule(const char *extra = "{}") {
    Json v = j(R"({"name":"Unit Test 2","examTerm":"Term 1","examType":"Weekly","_class_id":"c7","_class_name":"Class 7",
                   "applyTo":"All sections of the class","section":"Section A","coordinator":"Asha Rao"})");
    v.update(j(extra));
    return v;
  }
};

} // namespace

TEST(ExamFormRules, ChecksReportTheFirstProblem) {
  // The rows fill in one more value at a time, so each message shows which check comes next. Row
  // two has neither type nor term and reports the type, which puts that check first. In the last
  // row the start and end are the same day, which is allowed.
  struct Case {
    const char *values;
    bool typeFound;
    const char *problem;
  };
  const Case cases[] = {
      {R"({})", true, "Please enter a name"},
      {R"({"name":"T"})", false, "Please select an exam type"},
      {R"({"name":"T"})", true, "Please select an exam term"},
      {R"({"name":"T","examTerm":"Term 1"})", true, "Please select a start date"},
      {R"({"name":"T","examTerm":"Term 1","startDate":"2026-07-01"})", true, "Please select an end date"},
      {R"({"name":"T","examTerm":"Term 1","startDate":"2026-07-02","endDate":"2026-07-01"})", true,
       "The end date can't be before the start date"},
      {R"({"name":" T ","examTerm":"Term 1","startDate":"2026-07-01","endDate":"2026-07-01"})", true, ""},
  };
  // No problem is compared as an empty string, and the values are printed on failure to tell which
  // row broke.
  for (const Case &c : cases)
    EXPECT_EQ(classYearExamProblem(j(c.values), c.typeFound).value_or(QString()), QString::fromUtf8(c.problem))
        << c.values;
  EXPECT_EQ(formalExamDatesProblem(u"2026-07-02"_s, u"2026-07-01"_s), u"The end date is before the start date."_s);
  // Without a start date there is nothing to compare, so the end date alone raises no problem.
  EXPECT_FALSE(formalExamDatesProblem(u""_s, u"2026-07-01"_s));
}

TEST(ExamFormRules, PrefillsAndBody) {
  // The row leaves out marks_include and is_enabled, and both prefills below start from it. Its
  // type mid_term has a label on the formal form but none on the class-year form, which therefore
  // gets null.
  const Json row = j(R"({"id":9,"exam_type":"mid_term","exam_term":"Midway","name":"Mid","hall_plan":"Main",
                         "grading_scheme_id":"g1","start_date":"2026-07-01"})");
  const Json formal = formalExamEditPrefill(row);
  EXPECT_EQ(formal["_id"], 9);
  EXPECT_EQ(formal["examType"], "Mid Term");
  EXPECT_TRUE(formal["examTerm"].is_null()); // not one of the four terms
  const Json cy = classYearExamEditPrefill(row);
  EXPECT_TRUE(cy["examType"].is_null()); // not a class-year code
  // A flag missing from the row is prefilled as true, not false.
  EXPECT_EQ(cy["marksInclude"], true);
  EXPECT_EQ(cy["isEnabled"], true);

  // A blank hall plan becomes null, while missing dates and the missing description become empty
  // strings. The explicit false for marksInclude must survive, since a missing isEnabled turns
  // into true.
  const Json body = classYearExamBody(j(R"({"name":"T","examTerm":"Term 1","hallPlan":" ","marksInclude":false})"), u"test"_s);
  // Comparing the dumped text pins the order of the keys as well as their values.
  EXPECT_EQ(body.dump(), R"({"name":"T","exam_type":"test","exam_term":"Term 1","hall_plan":null,"description":"","marks_include":false,"is_enabled":true,"start_date":"","end_date":""})");
  // An exam that doesn't say whether it is enabled counts as enabled.
  EXPECT_TRUE(examEnabled(j("{}")));
  EXPECT_FALSE(examDisabled(j("{}")));
  EXPECT_EQ(examsScheduledText(1), u"Exam scheduled for 1 section"_s);
}

TEST_F(ExamFormsTest, SchedulingForEverySectionSendsOneExamEach) {
  // Class c7 has s1, s2 and s3, so three exams are made; s9 belongs to c8 and is left out. The
  // section named in the values has no effect while applyTo covers the whole class.
  EXPECT_EQ(run(scheduleFormalExam(api, schedule())), u"Exam scheduled for 3 sections"_s);
  const auto posts = bodies("POST");
  ASSERT_EQ(posts.size(), 3u);
  // The label Weekly is sent as unit_test, Asha Rao is resolved to t1, and the unset scheme
  // becomes the default g2. The total of 2 comes from the two students in the scripted reply.
  // Dates that were not given are left out of the body.
  EXPECT_EQ(posts[0].dump(), R"({"name":"Unit Test 2","exam_type":"unit_test","exam_term":"Term 1","subject_scope":"All Subjects","coordinator_id":"t1","grading_scheme_id":"g2","section_id":"s1","total_students":2})");
  EXPECT_EQ(posts[1]["section_id"], "s2");
  EXPECT_EQ(posts[2]["section_id"], "s3");
  // Each section's students are counted just before its exam is created.
  QStringList steps;
  // The text is cut at the first ampersand, so the comparison rests on the section id and not on
  // later query parameters.
  for (const QString &r : sent())
    if (r.startsWith(u"GET /api/erp/students"_s) || r.startsWith(u"POST"_s)) steps << r.section(u'&', 0, 0);
  EXPECT_EQ(steps, (QStringList{u"GET /api/erp/students?section_id=s1"_s, u"POST /api/erp/exams"_s,
                                u"GET /api/erp/students?section_id=s2"_s, u"POST /api/erp/exams"_s,
                                u"GET /api/erp/students?section_id=s3"_s, u"POST /api/erp/exams"_s}));
}

// The four refusals cover the checks on the values and those that need the section list. Class c99
// has no sections at all, which gives a different sentence from a class that merely lacks Section
// D.
TEST_F(ExamFormsTest, SchedulingProblems) {
  EXPECT_EQ(outcome(scheduleFormalExam(api, schedule(R"({"name":""})"))), u"Give the exam a name."_s);
  EXPECT_EQ(outcome(scheduleFormalExam(api, schedule(R"({"startDate":"2026-07-02","endDate":"2026-07-01"})"))),
            u"The end date is before the start date."_s);
  EXPECT_EQ(outcome(scheduleFormalExam(api, schedule(R"({"applyTo":"This section only","section":"Section D"})"))),
            u"Class 7 has no Section D."_s);
  EXPECT_EQ(outcome(scheduleFormalExam(api, schedule(R"({"_class_id":"c99","_class_name":""})"))),
            u"Add a section to this class first, then schedule the exam."_s);
  // Checked after all four refusals, so none of them may have created an exam before stopping.
  EXPECT_TRUE(bodies("POST").empty());
  // The same class that gave three exams gives one when a single section is chosen.
  EXPECT_EQ(run(scheduleFormalExam(api, schedule(R"({"applyTo":"This section only","section":"Section B"})"))),
            u"Exam scheduled for 1 section"_s);
}

TEST_F(ExamFormsTest, EditingKeepsTheStoredSchemeAndCoordinator) {
  // The type and scheme are left empty and the coordinator is absent, so the stored underscore
  // values must stand in for them.
  const Json values = j(R"({"_id":"e5","_exam_type":"final","_coordinator_id":"t9","_grading_scheme_id":"g1",
                            "name":"Finals","examTerm":"Annual","examType":"","gradingScheme":""})");
  EXPECT_EQ(run(editFormalExam(api, values)), u"Exam updated"_s);
  // With the stored ids at hand the edit needs no lookup, so the PATCH is the sole request.
  EXPECT_EQ(sent(), QStringList{u"PATCH /api/erp/exams/e5"_s});
  // The scheme is left out of the body, which leaves the stored one alone, whereas missing dates
  // are sent as null.
  EXPECT_EQ(bodies("PATCH")[0].dump(), R"({"name":"Finals","exam_term":"Annual","exam_type":"final","subject_scope":"All Subjects","coordinator_id":"t9","start_date":null,"end_date":null})");

  // An exam without a scheme gets the default when the choice is left empty.
  Json noScheme = values;
  noScheme["_grading_scheme_id"] = nullptr;
  run(editFormalExam(api, noScheme));
  // Index 1 is the second edit, since the recorded requests build up across both runs.
  EXPECT_EQ(bodies("PATCH")[1]["grading_scheme_id"], "g2");
}

TEST_F(ExamFormsTest, ClassYearExamLooksUpAChangedClassByName) {
  answer("GET", "/api/erp/classes", j(R"({"items":[{"id":"c7","name":"Class 7"},{"id":"c8","name":"Class 8"}]})"));
  answer("GET", "/api/erp/academic-years", j(R"({"items":[{"id":"y1","name":"2025-26"},{"id":"y2","name":"2026-27","is_current":true}]})"));
  answer("GET", "/api/erp/class-details", j(R"({"items":[{"id":"cd8"}]})"));
  // The chosen Class 8 differs from the stored Class 7, so c7 and cd7 no longer apply. The name
  // leads to c8, and c8 with year y2 leads to the detail cd8.
  const Json values = j(R"({"session":"2026-27","className":"Class 8","name":"Weekly","examType":"Test","examTerm":"Term 1",
                            "startDate":"2026-07-01","endDate":"2026-07-03","_class_name":"Class 7","_session_name":"2026-27",
                            "_class_id":"c7","_class_year_detail_id":"cd7","_academic_year_id":"y2"})");
  EXPECT_EQ(run(createClassYearExam(api, values)), u"Exam added"_s);
  EXPECT_TRUE(sent().contains(u"GET /api/erp/class-details?class_id=c8&academic_year_id=y2"_s));
  const Json body = bodies("POST").back();
  EXPECT_EQ(body["class_id"], "c8");
  EXPECT_EQ(body["class_year_detail_id"], "cd8");
  EXPECT_EQ(body["academic_year_id"], "y2");
  EXPECT_FALSE(body.contains("hall_plan")); // nulls are dropped

  // This replaces the earlier reply, so the class is still found but its detail for the session is
  // not.
  answer("GET", "/api/erp/class-details", j(R"({"items":[]})"));
  EXPECT_EQ(outcome(createClassYearExam(api, values)),
            u"Class 8 has no set-up for that session yet — add it under Class Management first."_s);
}

TEST_F(ExamFormsTest, UpdatingKeepsAStoredTypeOutsideTheClassYearTable) {
  // The type mid_term has no label on this form, so the field arrives empty. Treating that as a
  // missing type would block the edit; the stored code is sent back instead.
  const Json values = j(R"({"_id":"e3","_exam_type":"mid_term","_grading_scheme_id":"g1","name":"Mid","examType":"",
                            "examTerm":"Term 2","startDate":"2026-07-01","endDate":"2026-07-01","hallPlan":""})");
  EXPECT_EQ(run(updateClassYearExam(api, values)), u"Exam updated"_s);
  const Json body = bodies("PATCH").front();
  EXPECT_EQ(body["exam_type"], "mid_term");
  EXPECT_TRUE(body["hall_plan"].is_null()); // an emptied hall plan clears it
  // The unchanged scheme is not sent, so the update can't overwrite it.
  EXPECT_FALSE(body.contains("grading_scheme_id"));
}

TEST_F(ExamFormsTest, DisableAndEnableAndDefaults) {
  EXPECT_EQ(run(disableExam(api, j(R"({"id":"e1"})"))), u"Exam disabled — hidden from students and parents"_s);
  EXPECT_EQ(run(enableExam(api, j(R"({"id":"e1"})"))), u"Exam enabled"_s);
  // The body holds just the flag, so switching an exam off or on touches none of its other values.
  EXPECT_EQ(bodies("PATCH")[0].dump(), R"({"is_enabled":false})");
  EXPECT_EQ(bodies("PATCH")[1].dump(), R"({"is_enabled":true})");
  EXPECT_EQ(run(examDefaults(api)).dump(), R"({"gradingScheme":"CBSE"})");
}

TEST(ExamFormCatalogue, FormsAndRequiredFields) {
  const auto forms = examForms();
  ASSERT_EQ(forms.size(), 4u);
  EXPECT_EQ(forms[0].href, u"/exams/schedule"_s);
  // The defaults are a callback, and this checks that one is set without running it.
  EXPECT_TRUE(bool(forms[0].defaults));
  EXPECT_EQ(forms[2].fields().size(), 12u);
  // The message looks for presence alone: x and y pass as dates here, and the blank name is the
  // one gap.
  EXPECT_EQ(missingFieldsMessage(forms[3], j(R"({"name":" ","examTerm":"Term 1","startDate":"x","endDate":"y"})")),
            u"Name is required."_s);
}
