// Teaching and report-card replies come back as their record models.
#include "erp_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

// Both routes give the same JSON, so one set of checks covers a student's own view and a
// guardian's view of child k1. The reply is loose on purpose: the text "6" must become the number
// 6, a class teacher without a role gets "class", and a subject teacher without a name gets a
// placeholder.
TEST_F(ErpTest, TeachersOfAStudentAndOfAChildAreModels) {
  const Json reply = Json::parse(R"({"class_label":"5 A","class_teacher":{"staff_id":7,"name":"Asha"},
      "subjects":[{"subject_id":"m","subject":"Maths","periods_per_week":"6","teachers":[{"staff_id":"9"}]}]})");
  fake.reply("GET", u"/api/erp/students/me/teachers"_s, 200, reply);
  fake.reply("GET", u"/api/erp/guardians/me/children/k1/teachers"_s, 200, reply);
  for (const MyTeachers &t : {run(erp.myTeachers()), run(erp.childTeachers(u"k1"_s))}) {
    EXPECT_EQ(t.classLabel, u"5 A"_s);
    ASSERT_TRUE(t.classTeacher);
    EXPECT_EQ(t.classTeacher->role, u"class"_s);
    ASSERT_EQ(t.subjects.size(), 1u);
    EXPECT_EQ(t.subjects[0].periodsPerWeek, 6);
    EXPECT_EQ(t.subjects[0].teachers.at(0).name, u"Unnamed teacher"_s);
  }
  // not an object: the facade's shape error, not an empty model
  client.clearCache();
  // The earlier good reply to this path may sit in the client's GET cache, so without the clear
  // above the array might never be fetched.
  fake.reply("GET", u"/api/erp/students/me/teachers"_s, 200, Json::array());
  EXPECT_THROW(run(erp.myTeachers()), ApiError);
}

TEST_F(ErpTest, TeachingGridAndUnmatchedMappingsAreModels) {
  fake.reply("GET", u"/api/erp/teaching-assignments/grid?class_id=c%201"_s, 200,
             Json::parse(R"({"class":{"id":"c 1","name":"Class 5"},"unassigned":3,
                 "cells":{"s1:m":[{"id":"a1","role":"primary","staff_name":"Asha"}]}})"));
  const TeachingGrid grid = run(erp.teachingGrid(u"c 1"_s));
  EXPECT_EQ(grid.className, u"Class 5"_s);
  EXPECT_EQ(grid.unassigned, 3);
  // Cells are keyed by section and subject joined with a colon, so "s1:m" is found by asking for
  // s1 and m separately.
  ASSERT_TRUE(grid.primaryOf(u"s1"_s, u"m"_s));
  EXPECT_EQ(grid.primaryOf(u"s1"_s, u"m"_s)->id, u"a1"_s);

  fake.reply("GET", u"/api/erp/teaching-assignments/unmatched"_s, 200,
             Json::parse(R"({"items":[{"id":"u1","class_name":"5","subjects":["Art"],"problems":["no staff"]},
                 {"id":"u2","employee":"Ravi","section":"B"}]})"));
  // Each row leaves out different members: the first lacks the employee and section and gets
  // placeholder text for both, the second lacks problems and gets an empty list.
  const std::vector<UnmatchedMapping> rows = run(erp.unmatchedSubjectMappings());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].employee, u"Unknown teacher"_s);
  EXPECT_EQ(rows[0].section, u"All Sections"_s);
  EXPECT_EQ(rows[0].subjects, QStringList{u"Art"_s});
  EXPECT_EQ(rows[1].employee, u"Ravi"_s);
  EXPECT_TRUE(rows[1].problems.isEmpty());
}

TEST_F(ErpTest, ReportCardReadsAndIssueAreModels) {
  const Json reply = Json::parse(R"({"section_id":"s1","class_label":"5 A","term":"Term 1","scheme":"",
      "cards":[{"student_id":"st1","student_name":"Meera","subjects":[{"subject":"Maths","obtained":40,"max":50}]}]})");
  fake.reply("GET", u"/api/erp/report-cards/section/s1?term=Term%201"_s, 200, reply);
  fake.reply("GET", u"/api/erp/report-cards/child/k1/card?term=Term%201"_s, 200, reply);
  fake.reply("GET", u"/api/erp/report-cards/mine/card?term=Term%201"_s, 200, reply);
  // The section, child and own-card routes must all yield the same model, even for a single
  // student. An empty scheme text is read as no scheme, and the one card with marks (40 of 50)
  // makes withResults 1.
  const academic::SectionReportCards reads[] = {run(erp.sectionReportCards(u"s1"_s, u"Term 1"_s)),
                                                run(erp.childReportCard(u"k1"_s, u"Term 1"_s)),
                                                run(erp.myReportCard(u"Term 1"_s))};
  for (const auto &cards : reads) {
    EXPECT_EQ(cards.classLabel, u"5 A"_s);
    EXPECT_EQ(cards.scheme, std::nullopt);
    ASSERT_EQ(cards.cards.size(), 1);
    EXPECT_EQ(cards.cards[0].studentName, u"Meera"_s);
    EXPECT_EQ(cards.withResults(), 1);
  }

  fake.reply("POST", u"/api/erp/report-cards/issue"_s, 200,
             Json::parse(R"({"documents":[{"document_no":"RC-1"},{"document_no":"RC-2"}],"html":"<p>","reprinted":1})"));
  const academic::ReportCardIssue issue =
      run(erp.issueReportCards(u"lost"_s, true, u"s1"_s, {}, u"Term 1"_s, u"https://v.example"_s));
  // The issued documents are reduced to their numbers, in reply order.
  EXPECT_EQ(issue.documentNos, (QStringList{u"RC-1"_s, u"RC-2"_s}));
  EXPECT_EQ(issue.html, u"<p>"_s);
  EXPECT_EQ(issue.reprinted, 1);
  EXPECT_EQ(FakeTransport::bodyOf(fake.requests.back())["reason"], "lost");
}
