/*
 * Sends course, assignment and exam requests on the shared client. Inputs are put into JSON bodies
 * or paths, and replies come back through asList or asMap, or unchanged for lessons, assignments,
 * submissions and grades. Nothing is stored between calls.
 */
#include "core/api/lms_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
// The id is passed raw and goes through idPart here; callers add "/lessons" or "/assignments".
QString courseOf(const QString &id) { return u"/api/lms/courses/"_s + idPart(id); }
} // namespace

QCoro::Task<std::vector<Json>> LmsApi::myGrades() { co_return asList(co_await client_.get(u"/api/lms/my-grades"_s)); }

QCoro::Task<std::vector<Json>> LmsApi::courses(std::optional<QString> sectionId) {
  QString path = u"/api/lms/courses"_s;
  if (sectionId) path += u"?section_id="_s + encodeComponent(*sectionId);
  co_return asList(co_await client_.get(path));
}

QCoro::Task<Json> LmsApi::course(QString courseId) { co_return asMap(co_await client_.get(courseOf(courseId))); }

QCoro::Task<Json> LmsApi::createCourse(Json body) {
  co_return asMap(co_await client_.post(u"/api/lms/courses"_s, std::move(body)));
}

// The reply is returned unchecked, whereas createCourse passes its reply through asMap.
QCoro::Task<Json> LmsApi::createLesson(QString courseId, Json body) {
  co_return co_await client_.post(courseOf(courseId) + u"/lessons"_s, std::move(body));
}

QCoro::Task<Json> LmsApi::createAssignment(QString courseId, Json body) {
  co_return co_await client_.post(courseOf(courseId) + u"/assignments"_s, std::move(body));
}

QCoro::Task<Json> LmsApi::submitAssignment(QString assignmentId, QString studentId, QString content) {
  Json body = Json{{"student_id", ss(studentId)}, {"content", ss(content)}};
  co_return co_await client_.post(u"/api/lms/assignments/"_s + idPart(assignmentId) + u"/submissions"_s,
                                  std::move(body));
}

// Points stay as JSON, so the caller decides between a whole and a fractional number. The feedback
// text is the same for each grade.
QCoro::Task<Json> LmsApi::gradeSubmission(QString submissionId, Json points) {
  Json body = Json{{"points", std::move(points)}, {"feedback", "Graded via portal"}};
  co_return co_await client_.post(u"/api/lms/submissions/"_s + idPart(submissionId) + u"/grade"_s,
                                  std::move(body));
}

// Optional fields are left out when absent, not sent as null: a draft with only a title gives
// title, exam_type and max_marks 0.
Json LmsApi::examBody(const ClassTestDraft &d) {
  Json body = {{"title", ss(d.title)}, {"exam_type", ss(d.examType)}, {"max_marks", d.maxMarks}};
  if (d.subjectId) body["subject_id"] = ss(*d.subjectId);
  if (d.examDate) body["exam_date"] = ss(*d.examDate);
  if (d.sectionId) body["section_id"] = ss(*d.sectionId);
  if (d.classId) body["class_id"] = ss(*d.classId);
  return body;
}

QCoro::Task<Json> LmsApi::createExam(ClassTestDraft draft) {
  co_return asMap(co_await client_.post(u"/api/lms/exams"_s, examBody(draft)));
}

// Asks for up to 100 results and follows no further pages.
QCoro::Task<std::vector<Json>> LmsApi::examResults(QString examId) {
  co_return asList(co_await client_.get(u"/api/lms/exams/"_s + idPart(examId) + u"/results?limit=100"_s));
}

} // namespace kavrel
