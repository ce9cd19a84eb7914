/*
 * Checks the rows of the student reports: UDISE, new admissions, enquiries, homework and activity.
 * The plain row builders get parsed JSON directly, while the reports that fetch their own data run
 * against a ReportFixture, whose replies table maps a path with its query to a JSON answer. A path
 * that is not in the table gets a 404, so a scripted key has to match the request down to the
 * order of its parameters. Rows are compared by column position, so moving or adding a column
 * breaks these cases even when the values stay right.
 */
#include "core/reports/student_reports.h"

#include "core/forms/entity_form.h"
#include "report_fixture.h"

using namespace kavrel;
using namespace kavrel::reports;

namespace {

StudentRecord student(const char *json) { return StudentRecord::fromJson(Json::parse(json)); }

} // namespace

// Case and outer spaces do not matter, and longer forms such as "OBC-NCL" or "General
// (Unreserved)" still find their category. "SC/ST" names two categories at once and must land in
// Other, so a plain test for text starting with "SC" would break this case.
TEST(UdiseCategory, Texts) {
  const std::pair<const char *, const char *> cases[] = {
      {"gen", "General"}, {"General (Unreserved)", "General"},
      {"OBC-NCL", "OBC"}, {"BC-A", "OBC"},
      {" sc ", "SC"},     {"SC/ST", "Other"},
      {"st", "ST"},       {"ews", "EWS"},
      {"", "Other"},      {"Minority", "Other"}};
  for (const auto &[text, category] : cases)
    EXPECT_EQ(udiseCategory(QString::fromUtf8(text)), QString::fromUtf8(category)) << text;
}

TEST(UdiseRows, CountsOrderAndShares) {
  // Each student covers one counting rule. Student 3 has gender "Other" and student 4 has none, so
  // both count in the total but under neither boys nor girls. Student 4's section 99 does not
  // exist, which puts it under Unassigned. Student 5 is inactive and appears nowhere.
  const std::vector<StudentRecord> students = {
      student(R"({"id":"1","gender":"Male","section_id":"20","profile":{"category":"OBC-NCL"}})"),
      student(R"({"id":"2","gender":"f","section_id":"10","profile":{"category":"gen"}})"),
      student(R"({"id":"3","gender":"Other","section_id":"10"})"), student(R"({"id":"4","section_id":"99"})"),
      student(R"({"id":"5","gender":"m","status":"inactive","section_id":"10"})")};
  // The lists are held in named variables because the iterator pairs below must come from one
  // object. Calling demoClasses() once for begin and again for end would pair iterators of two
  // different temporaries.
  const Json classes = test::demoClasses(), sections = test::demoSections();
  // one teacher on the staff now: not the leaver, nor the accountant
  const std::vector<StaffRecord> staff = {
      StaffRecord::fromJson(Json::parse(R"({"id":"t1","designation":"Senior Teacher","status":"active"})")),
      StaffRecord::fromJson(Json::parse(R"({"id":"t2","designation":"Teacher","status":"inactive"})")),
      StaffRecord::fromJson(Json::parse(R"({"id":"t3","designation":"Accountant","status":"active"})"))};
  const Rows rows =
      udiseRows(students, {classes.begin(), classes.end()}, {sections.begin(), sections.end()}, staff);
  // Four active students make the base of the figures. One boy and one girl leave two uncounted by
  // gender, so the summary reads 1, 1, 4. Students 3 and 4 have no category and fall under Other:
  // 2 of 4 is 50%, while General and OBC have 1 of 4, or 25%. One teacher gives the ratio 4:1.
  const Rows expected = {{u"Summary"_s, u"Total Students"_s, u"1"_s, u"1"_s, u"4"_s, u""_s},
                         {u"Summary"_s, u"Teaching Staff"_s, u""_s, u""_s, u"1"_s, u""_s},
                         {u"Summary"_s, u"Classes"_s, u""_s, u""_s, u"2"_s, u""_s},
                         {u"Summary"_s, u"Sections"_s, u""_s, u""_s, u"3"_s, u""_s},
                         {u"Summary"_s, u"Pupil–Teacher Ratio"_s, u""_s, u""_s, u"4:1"_s, u""_s},
                         {u"By Class"_s, u"Class 5"_s, u"0"_s, u"1"_s, u"2"_s, u""_s},
                         {u"By Class"_s, u"Class 6"_s, u"1"_s, u"0"_s, u"1"_s, u""_s},
                         {u"By Class"_s, u"Unassigned"_s, u"0"_s, u"0"_s, u"1"_s, u""_s},
                         {u"By Social Category"_s, u"General"_s, u""_s, u""_s, u"1"_s, u"25%"_s},
                         {u"By Social Category"_s, u"OBC"_s, u""_s, u""_s, u"1"_s, u"25%"_s},
                         {u"By Social Category"_s, u"SC"_s, u""_s, u""_s, u"0"_s, u"0%"_s},
                         {u"By Social Category"_s, u"ST"_s, u""_s, u""_s, u"0"_s, u"0%"_s},
                         {u"By Social Category"_s, u"EWS"_s, u""_s, u""_s, u"0"_s, u"0%"_s},
                         {u"By Social Category"_s, u"Other"_s, u""_s, u""_s, u"2"_s, u"50%"_s}};
  EXPECT_EQ(rows, expected);

  // With no input the fixed rows still appear. Row 4 is the ratio, which shows a dash because
  // there is no teacher to divide by, and the shares read 0% instead of dividing by zero students.
  const Rows empty = udiseRows({}, {}, {}, {});
  EXPECT_EQ(empty[0], (QStringList{u"Summary"_s, u"Total Students"_s, u"0"_s, u"0"_s, u"0"_s, u""_s}));
  EXPECT_EQ(empty[4][4], u"—"_s);
  EXPECT_EQ(empty.back()[5], u"0%"_s);
}

TEST(NewAdmissionReport, DatesWindowOrderAndYear) {
  test::ReportFixture f;
  f.school(Json::parse(R"([
      {"id":"1","admission_no":"N1","first_name":"Zara","section_id":"10","orig_admission_date":"2024-06-01","academic_year_id":"y1","status":"active"},
      {"id":"2","admission_no":"N2","first_name":"Anil","section_id":"20","created_at":"2024-06-01T09:00:00Z","date_of_birth":"2015-02-03"},
      {"id":"3","admission_no":"N3","first_name":"Old","orig_admission_date":"2023-01-01"},
      {"id":"4","admission_no":"N4","first_name":"Last","orig_admission_date":"2024-06-30","academic_year_id":"y2"},
      {"id":"5","admission_no":"N5","first_name":"Undated"}])"),
           test::demoClasses(), test::demoSections());
  // The filter carries the name of the year while students carry its id, so the report needs this
  // list to turn "2024-25" into "y1".
  f.replies[u"/api/erp/academic-years"_s] = Json::parse(R"([{"id":"y1","name":"2024-25"}])");
  const Rows rows = test::run(newAdmissionReport(
      f.api, {{u"session"_s, u"2024-25"_s}, {u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2024-06-30"_s}}));
  // Student 4 is of another year; 3 falls outside the window and 5 has no date.
  ASSERT_EQ(rows.size(), 2);
  // Anil has no orig_admission_date, so the date part of created_at stands in for it. He also has
  // no academic year, yet the session filter keeps him; it drops a student whose year is known to
  // be another. He and Zara share a date, and he comes first although she is first in the input.
  EXPECT_EQ(rows[0], (QStringList{u"N2"_s, u"Anil"_s, u"Class 6 - A"_s, u""_s, u""_s, u"03 Feb 2015"_s,
                                  u"01 Jun 2024"_s, u""_s}));
  EXPECT_EQ(rows[1][1], u"Zara"_s);

  // Without a session the year no longer counts, so student 4 of year y2 comes back and makes
  // three rows. The date 2024-06-30 equals the "to" bound, which shows that the window includes
  // its last day.
  const Rows noYear =
      test::run(newAdmissionReport(f.api, {{u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2024-06-30"_s}}));
  ASSERT_EQ(noYear.size(), 3);
  EXPECT_EQ(noYear[0][1], u"Last"_s); // newest first, admitted on the last day
}

TEST(EnquiryRows, FunnelAndSources) {
  // The six funnel rows come first, then one row per source in the order sent. A count that is
  // missing from the answer reads as 0, as row 1 shows, and a number sent as text, like "10",
  // still counts.
  const Rows rows = enquiryRows(Json::parse(R"({"total_enquiries":40,"enrolled":10,"conversion_pct":25.5,
      "sources":[{"source":"walk_in","value":30},{"source":"campaign","value":"10"},{"source":"social"}]})"));
  EXPECT_EQ(rows[0], (QStringList{u"Funnel · Enquiries"_s, u"40"_s, u""_s}));
  EXPECT_EQ(rows[1][1], u"0"_s);
  EXPECT_EQ(rows[5], (QStringList{u"Funnel · Conversion"_s, u"25.5%"_s, u""_s}));
  // The share is 30 of 40, or 75%; the next source has 10 of 40, or 25%.
  EXPECT_EQ(rows[6], (QStringList{u"Walk-in"_s, u"30"_s, u"75%"_s}));
  EXPECT_EQ(rows[7], (QStringList{u"campaign"_s, u"10"_s, u"25%"_s})); // a source the report does not name, as sent
  EXPECT_EQ(rows[8], (QStringList{u"Social media"_s, u"0"_s, u"0%"_s}));
  // Here the total is zero, so the share has to be settled without a division.
  EXPECT_EQ(enquiryRows(Json::parse(R"({"sources":[{"source":"x","value":0}]})")).back()[2], u"0%"_s);
}

TEST(EnquiryReport, SessionGoesEncodedIntoTheQuery) {
  test::ReportFixture f;
  // Both forms of the path are scripted because any other gets a 404. Without a session the query
  // is left out altogether, not sent empty, and the space in "2024 25" must arrive as %20.
  f.replies[u"/api/erp/admissions/summary"_s] = Json::object();
  f.replies[u"/api/erp/admissions/summary?academic_year=2024%2025"_s] = Json::object();
  test::run(enquiryReport(f.api, {}));
  test::run(enquiryReport(f.api, {{u"session"_s, u"2024 25"_s}}));
  EXPECT_EQ(f.paths(), (QStringList{u"/api/erp/admissions/summary"_s,
                                    u"/api/erp/admissions/summary?academic_year=2024%2025"_s}));
}

TEST(HomeworkReport, EveryTaskOfTheSectionWithHandIns) {
  test::ReportFixture f;
  f.replies[u"/api/erp/classes?limit=100"_s] = test::demoClasses();
  f.replies[u"/api/erp/sections?limit=100&offset=0"_s] = test::demoSections();
  f.replies[u"/api/erp/homework?limit=100&section_id=11"_s] =
      Json::parse(R"([{"id":1,"title":"Essay"},{"id":2,"title":"Maps"}])");
  f.replies[u"/api/erp/students?section_id=11&limit=100&offset=0"_s] = Json::parse(
      R"([{"id":"a","first_name":"Asha","roll_no":"1","admission_no":"A1"},{"id":"b","first_name":"Bo"}])");
  // Asha handed in the essay twice. The report gives one row per task and student, so the second
  // hand-in, which is also the later one, replaces the first: Late, 03 May, grade B.
  f.replies[u"/api/erp/homework/1/submissions"_s] = Json::parse(
      R"([{"student_id":"a","is_late":false,"submitted_at":"2024-05-02T10:00:00","grade":"A"},
          {"student_id":"a","is_late":true,"submitted_at":"2024-05-03","grade":"B","feedback":"Redone"}])");
  f.replies[u"/api/erp/homework/2/submissions"_s] = Json::array();
  // The label leads to section id 11 through the class list and the section list. Two tasks and
  // two students make four rows, grouped by task, and a student without a hand-in still gets a
  // row.
  const Rows rows = test::run(homeworkReport(f.api, {{u"section"_s, u"Class 5 · Section B"_s}}));
  EXPECT_EQ(rows,
            test::rowsOf(
                {{u"Essay"_s, u"Asha"_s, u"1"_s, u"A1"_s, u"Late"_s, u"03 May 2024"_s, u"B"_s, u"Redone"_s},
                 {u"Essay"_s, u"Bo"_s, u""_s, u""_s, u"Not Submitted"_s, u""_s, u""_s, u""_s},
                 {u"Maps"_s, u"Asha"_s, u"1"_s, u"A1"_s, u"Not Submitted"_s, u""_s, u""_s, u""_s},
                 {u"Maps"_s, u"Bo"_s, u""_s, u""_s, u"Not Submitted"_s, u""_s, u""_s, u""_s}}));
  // The word "Section" may be left out of the label, and the homework title is trimmed before it
  // is compared. One matching task with two students leaves two rows.
  EXPECT_EQ(test::run(homeworkReport(f.api, {{u"section"_s, u"Class 5 · B"_s}, {u"homework"_s, u" Maps "_s}}))
                .size(),
            2);
  // No section chosen means no rows and no error, unlike a label that cannot be resolved.
  EXPECT_TRUE(test::run(homeworkReport(f.api, {})).isEmpty());
}

TEST(HomeworkReport, SectionLabelsThatNameNoSection) {
  test::ReportFixture f;
  f.replies[u"/api/erp/classes?limit=100"_s] = test::demoClasses();
  f.replies[u"/api/erp/sections?limit=100&offset=0"_s] = test::demoSections();
  // The demo data has a Section A in both classes and a Section B only in Class 5. So "Class 6 ·
  // B" finds the class but not the section, and a bare "A" is ambiguous and must be refused, not
  // settled by taking the first match.
  const std::pair<const char *, const char *> cases[] = {
      {"Class 9 · A", "Class \"Class 9\" was not found."},
      {"Class 6 · B", "Class 6 has no Section B."},
      {"A", "Pick the class too — 2 classes have a Section A."},
      {"Z", "Section Z was not found."}};
  for (const auto &[label, sentence] : cases) {
    try {
      test::run(homeworkReport(f.api, {{u"section"_s, QString::fromUtf8(label)}}));
      // Without this line a label that was wrongly accepted would throw nothing and the case would
      // pass unnoticed.
      ADD_FAILURE() << label;
    } catch (const FormProblem &e) {
      EXPECT_EQ(e.message, QString::fromUtf8(sentence));
    }
  }
}

TEST(ActivityRows, ActorAndDetailFallbacks) {
  // The first entry has no actor_email or detail, so the user id and the metadata as compact JSON
  // stand in for them, and the numeric target id becomes text. In the second, actor_email wins
  // over actor, and created_at is given in place of at.
  const Rows rows = activityRows(
      {Json::parse(R"({"at":"2024-03-05T10:00:00Z","user_id":"u1","action":"login",
      "target_type":"user","target_id":7,"metadata":{"ip":"1.2.3.4"}})"),
       Json::parse(R"({"created_at":"2024-03-06","actor_email":"a@b.in","actor":"x","detail":"ok"})")});
  EXPECT_EQ(rows[0], (QStringList{u"05 Mar 2024"_s, u"u1"_s, u"login"_s, u"user"_s, u"7"_s,
                                  u"{\"ip\":\"1.2.3.4\"}"_s}));
  EXPECT_EQ(rows[1][1], u"a@b.in"_s);
  EXPECT_EQ(rows[1][5], u"ok"_s);
}
