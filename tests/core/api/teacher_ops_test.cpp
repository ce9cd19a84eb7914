/*
 * Pins the requests behind the teacher calls, then checks how replies are turned into rows. The
 * table covers method, path, query and body. The later tests script replies to follow the academic
 * calendar, which has a second source when the first answers 404, and to see which library
 * subjects survive reading.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class TeacherOpsTest : public FacadeTest {};
} // namespace

TEST_F(TeacherOpsTest, OperationsSendTheirRequests) {
  // Optional arguments join the query just when they are given: markSheets() sends limit=100 alone
  // and markSheets(s1) adds section_id=s1. Values such as lang=en and mine_only=true are put in by
  // the client.
  checkCalls({
      {"contentContext", [](KavrelApi &a) { return drop(a.teacher.contentContext()); }, "GET", u"/api/erp/content-context"_s},
      {"librarySubjects", [](KavrelApi &a) { return drop(a.teacher.librarySubjects(u"cbse"_s, 9)); }, "GET",
       u"/api/content/library/boards/cbse/classes/9/subjects?lang=en"_s},
      {"librarySyllabus", [](KavrelApi &a) { return drop(a.teacher.librarySyllabus(u"cbse-9-sci"_s)); }, "GET",
       u"/api/content/library/syllabus/cbse-9-sci?lang=en"_s},
      {"markSheets", [](KavrelApi &a) { return drop(a.teacher.markSheets()); }, "GET", u"/api/lms/exams?limit=100"_s},
      {"markSheets of a section", [](KavrelApi &a) { return drop(a.teacher.markSheets(u"s1"_s)); }, "GET",
       u"/api/lms/exams?limit=100&section_id=s1"_s},
      {"updateMarkSheet", [](KavrelApi &a) { return drop(a.teacher.updateMarkSheet(u"e1"_s, j(R"({"title":"T1"})"))); }, "PATCH",
       u"/api/lms/exams/e1"_s, j(R"({"title":"T1"})")},
      {"coursesOf nobody", [](KavrelApi &a) { return drop(a.teacher.coursesOf(std::nullopt)); }, "GET", u"/api/lms/courses?limit=100"_s},
      {"coursesOf a teacher", [](KavrelApi &a) { return drop(a.teacher.coursesOf(u"t1"_s)); }, "GET",
       u"/api/lms/courses?limit=100&teacher_id=t1"_s},
      {"assignmentSubmissions", [](KavrelApi &a) { return drop(a.teacher.assignmentSubmissions(u"a1"_s)); }, "GET",
       u"/api/lms/assignments/a1/submissions?limit=100"_s},
      {"courseMaterialsFor", [](KavrelApi &a) { return drop(a.teacher.courseMaterialsFor(u"worksheet"_s)); }, "GET",
       u"/api/erp/course-materials?category=worksheet&mine_only=true"_s},
      {"updateCourseMaterial", [](KavrelApi &a) { return drop(a.teacher.updateCourseMaterial(u"m1"_s, j(R"({"title":"X"})"))); },
       "PATCH", u"/api/erp/course-materials/m1"_s, j(R"({"title":"X"})")},
      {"courseMaterialFile", [](KavrelApi &a) { return drop(a.teacher.courseMaterialFile(u"m1"_s)); }, "GET",
       u"/api/erp/course-materials/m1/file"_s},
      {"myStaffAttendance", [](KavrelApi &a) { return drop(a.teacher.myStaffAttendance()); }, "GET", u"/api/erp/attendance/staff/mine"_s},
      {"myPayslips", [](KavrelApi &a) { return drop(a.teacher.myPayslips()); }, "GET", u"/api/erp/hr/payroll/payslips/mine"_s},
      {"academicCalendar", [](KavrelApi &a) { return drop(a.teacher.academicCalendar()); }, "GET", u"/api/erp/academic-calendar"_s},
  });
}

TEST_F(TeacherOpsTest, CalendarFallsBackToHolidaysOnlyOn404) {
  // The 404 leads to a second GET, for the holidays. Their rows arrive without a source, so the
  // "holiday" checked below is added by the client.
  fake->reply("GET", u"/api/erp/academic-calendar"_s, 404, j(R"({"detail":"Not found"})"));
  fake->reply("GET", u"/api/erp/holidays"_s, 200, j(R"([{"date":"2024-08-15"},{"date":"2024-10-02"}])"));
  const auto rows = run(api.teacher.academicCalendar());
  // Stops the test here on a wrong size, since rows[1] is read below.
  ASSERT_EQ(rows.size(), 2u);
  for (const Json &row : rows) EXPECT_EQ(row["source"], "holiday");
  EXPECT_EQ(rows[1]["date"], "2024-10-02");
}

TEST_F(TeacherOpsTest, OtherCalendarFailuresReachTheCaller) {
  // The holidays would answer 500 too, so the error alone does not prove that they were left
  // alone; the request count of 0 does. The message comes from the reply's detail.
  answerAll(500, R"({"detail":"Down"})");
  EXPECT_EQ(failure(api.family.academicCalendar()).message, u"Down"_s);
  EXPECT_EQ(fake->count("GET", u"/api/erp/holidays"_s), 0);
}

TEST_F(TeacherOpsTest, LibrarySubjectsKeepsOnlyObjects) {
  // The plain text "x" is skipped, which leaves two of the three entries.
  answerAll(200, R"({"subjects":["x",{"subject":"sci"},{"subject":"math"}]})");
  EXPECT_EQ(run(api.teacher.librarySubjects(u"cbse"_s, 9)).size(), 2u);
  answerAll(200, R"([{"subject":"sci"}])");
  // The next call repeats the same GET, so the cached first reply could otherwise hide the new
  // one. That new reply is a bare array without the "subjects" key, and it reads as an empty list,
  // not as an error.
  client.clearCache();
  EXPECT_TRUE(run(api.teacher.librarySubjects(u"cbse"_s, 9)).empty());
}
