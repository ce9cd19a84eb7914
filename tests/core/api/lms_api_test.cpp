/*
 * Checks that each course, assignment, grading and exam operation of the LMS facade turns its
 * arguments into the right request. A single table goes through checkCalls, which compares bodies
 * as dumped text, so 8 and 8.0 would count as different. No reply contents are checked here.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class LmsApiTest : public FacadeTest {};
} // namespace

TEST_F(LmsApiTest, OperationsSendTheirRequests) {
  // gradeSubmission receives only an id and points; the feedback text in the expected body is
  // added by the operation itself. The optional section of courses appears as section_id in the
  // query only when given.
  checkCalls({
      {"myGrades", [](KavrelApi &a) { return drop(a.lms.myGrades()); }, "GET", u"/api/lms/my-grades"_s},
      {"courses", [](KavrelApi &a) { return drop(a.lms.courses()); }, "GET", u"/api/lms/courses"_s},
      {"courses of a section", [](KavrelApi &a) { return drop(a.lms.courses(u"s1"_s)); }, "GET", u"/api/lms/courses?section_id=s1"_s},
      {"course", [](KavrelApi &a) { return drop(a.lms.course(u"k1"_s)); }, "GET", u"/api/lms/courses/k1"_s},
      {"createCourse", [](KavrelApi &a) { return drop(a.lms.createCourse(j(R"({"title":"Physics"})"))); }, "POST",
       u"/api/lms/courses"_s, j(R"({"title":"Physics"})")},
      {"createLesson", [](KavrelApi &a) { return drop(a.lms.createLesson(u"k1"_s, j(R"({"title":"L1"})"))); }, "POST",
       u"/api/lms/courses/k1/lessons"_s, j(R"({"title":"L1"})")},
      {"createAssignment", [](KavrelApi &a) { return drop(a.lms.createAssignment(u"k1"_s, j(R"({"max_points":10})"))); }, "POST",
       u"/api/lms/courses/k1/assignments"_s, j(R"({"max_points":10})")},
      {"submitAssignment", [](KavrelApi &a) { return drop(a.lms.submitAssignment(u"a1"_s, u"s1"_s, u"done"_s)); }, "POST",
       u"/api/lms/assignments/a1/submissions"_s, j(R"({"student_id":"s1","content":"done"})")},
      {"gradeSubmission", [](KavrelApi &a) { return drop(a.lms.gradeSubmission(u"x1"_s, 8)); }, "POST",
       u"/api/lms/submissions/x1/grade"_s, j(R"({"points":8,"feedback":"Graded via portal"})")},
      {"createExam without date and subject",
       [](KavrelApi &a) {
         // Naming the fields leaves the subject and the date at their defaults. The body must then
         // lack subject_id and exam_date altogether, not carry them as empty strings.
         return drop(a.lms.createExam({.title = u"UT1"_s, .examType = u"unit"_s, .maxMarks = 25, .sectionId = u"s1"_s,
                                       .classId = u"c1"_s}));
       },
       "POST", u"/api/lms/exams"_s, j(R"({"title":"UT1","exam_type":"unit","max_marks":25,"section_id":"s1","class_id":"c1"})")},
      {"createExam full",
       [](KavrelApi &a) {
         // Here the fields are filled by position: title, type, marks, subject, date, section,
         // class. Reordering the struct would move these strings into the wrong members and still
         // compile.
         return drop(a.lms.createExam({u"UT1"_s, u"unit"_s, 25, u"m1"_s, u"2024-07-01"_s, u"s1"_s, u"c1"_s}));
       },
       "POST", u"/api/lms/exams"_s,
       j(R"({"title":"UT1","exam_type":"unit","max_marks":25,"subject_id":"m1","exam_date":"2024-07-01","section_id":"s1","class_id":"c1"})")},
      {"examResults", [](KavrelApi &a) { return drop(a.lms.examResults(u"e1"_s)); }, "GET", u"/api/lms/exams/e1/results?limit=100"_s},
  });
}
