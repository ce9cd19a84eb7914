#pragma once
// The teacher's desk: content context and syllabus bank reads, class-test mark sheets,
// courses and submissions, own materials, attendance and payslips, the academic calendar.
#include "core/net/api_client.h"

#include <optional>
#include <vector>

namespace kavrel {

class TeacherApi {
public:
  explicit TeacherApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<Json> contentContext();
  QCoro::Task<std::vector<Json>> librarySubjects(QString boardCode, int classNumber);
  QCoro::Task<Json> librarySyllabus(QString offering);
  QCoro::Task<std::vector<Json>> markSheets(std::optional<QString> sectionId = std::nullopt);
  QCoro::Task<Json> updateMarkSheet(QString examId, Json body);
  QCoro::Task<std::vector<Json>> coursesOf(std::optional<QString> teacherId);
  QCoro::Task<std::vector<Json>> assignmentSubmissions(QString assignmentId);
  QCoro::Task<std::vector<Json>> courseMaterialsFor(QString category);
  QCoro::Task<Json> updateCourseMaterial(QString materialId, Json body);
  QCoro::Task<Json> courseMaterialFile(QString materialId);
  QCoro::Task<Json> myStaffAttendance();
  QCoro::Task<std::vector<Json>> myPayslips();
  QCoro::Task<std::vector<Json>> academicCalendar();

private:
  ApiClient &client_;
};

} // namespace kavrel
