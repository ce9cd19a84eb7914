/*
 * Gives a teacher's screens their reads and a few updates, each a request through the shared
 * client. Most methods build a path, await the call and shape the reply with asMap or asList.
 * librarySubjects picks its rows out of the reply itself, and academicCalendar hands the work to a
 * helper. Ids in a path are checked by idPart; values in a query are only encoded, so an empty one
 * is still sent.
 */
#include "core/api/teacher_ops.h"

#include "core/api/calendar_reads.h"
#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
// Shared by updateCourseMaterial and courseMaterialFile, so both refuse a missing id before
// sending.
QString material(const QString &id) { return u"/api/erp/course-materials/"_s + idPart(id); }
} // namespace

QCoro::Task<Json> TeacherApi::contentContext() { co_return asMap(co_await client_.get(u"/api/erp/content-context"_s)); }

QCoro::Task<std::vector<Json>> TeacherApi::librarySubjects(QString boardCode, int classNumber) {
  const Json reply = co_await client_.get(u"/api/content/library/boards/"_s + idPart(boardCode) +
                                          u"/classes/"_s + QString::number(classNumber) + u"/subjects?lang=en"_s);
  // Lenient on purpose of shape: a reply that is not an object, or has no "subjects" array, gives
  // an empty list and no error. Elements that are not objects are skipped, so [{"id": 1}, null,
  // "x"] yields one row.
  std::vector<Json> out;
  if (reply.is_object()) {
    auto it = reply.find("subjects");
    if (it != reply.end() && it->is_array())
      for (const Json &e : *it)
        if (e.is_object()) out.push_back(e);
  }
  co_return out;
}

QCoro::Task<Json> TeacherApi::librarySyllabus(QString offering) {
  co_return asMap(co_await client_.get(u"/api/content/library/syllabus/"_s + idPart(offering) + u"?lang=en"_s));
}

QCoro::Task<std::vector<Json>> TeacherApi::markSheets(std::optional<QString> sectionId) {
  // The fixed limit comes first so that the optional filter can always be added with "&". No
  // section means no filter, and at most one page is requested; coursesOf works the same way.
  QString path = u"/api/lms/exams?limit=100"_s;
  if (sectionId) path += u"&section_id="_s + encodeComponent(*sectionId);
  co_return asList(co_await client_.get(path));
}

QCoro::Task<Json> TeacherApi::updateMarkSheet(QString examId, Json body) {
  co_return asMap(co_await client_.patch(u"/api/lms/exams/"_s + idPart(examId), std::move(body)));
}

QCoro::Task<std::vector<Json>> TeacherApi::coursesOf(std::optional<QString> teacherId) {
  QString path = u"/api/lms/courses?limit=100"_s;
  if (teacherId) path += u"&teacher_id="_s + encodeComponent(*teacherId);
  co_return asList(co_await client_.get(path));
}

QCoro::Task<std::vector<Json>> TeacherApi::assignmentSubmissions(QString assignmentId) {
  co_return asList(
      co_await client_.get(u"/api/lms/assignments/"_s + idPart(assignmentId) + u"/submissions?limit=100"_s));
}

QCoro::Task<std::vector<Json>> TeacherApi::courseMaterialsFor(QString category) {
  co_return asList(co_await client_.get(u"/api/erp/course-materials?category="_s + encodeComponent(category) +
                                        u"&mine_only=true"_s));
}

QCoro::Task<Json> TeacherApi::updateCourseMaterial(QString materialId, Json body) {
  // The reply is returned as it came, while courseMaterialFile insists on an object.
  co_return co_await client_.patch(material(materialId), std::move(body));
}

QCoro::Task<Json> TeacherApi::courseMaterialFile(QString materialId) {
  co_return asMap(co_await client_.get(material(materialId) + u"/file"_s));
}

QCoro::Task<Json> TeacherApi::myStaffAttendance() {
  co_return asMap(co_await client_.get(u"/api/erp/attendance/staff/mine"_s));
}

QCoro::Task<std::vector<Json>> TeacherApi::myPayslips() {
  co_return asList(co_await client_.get(u"/api/erp/hr/payroll/payslips/mine"_s));
}

// Not a coroutine: the helper's task goes straight to the caller, who awaits it.
QCoro::Task<std::vector<Json>> TeacherApi::academicCalendar() { return academicCalendarWithHolidays(client_); }

} // namespace kavrel
