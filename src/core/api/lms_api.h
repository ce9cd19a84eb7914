/*
 * Declares the client side of the learning area: a draft type for class tests and a class of
 * asynchronous calls that share one client. A caller fills a draft and passes it to createExam,
 * which turns it into the request body.
 */
#pragma once
// Courses of the learning area under /api/lms: lessons, assignments, submissions and grading,
// class-test exams and their results, the student's grades.
#include "core/net/api_client.h"

#include <optional>
#include <vector>

namespace kavrel {

struct ClassTestDraft {
  QString title;
  QString examType;
  // Stays 0 unless set, and is sent even then.
  qint64 maxMarks = 0;
  std::optional<QString> subjectId;
  std::optional<QString> examDate;
  std::optional<QString> sectionId;
  std::optional<QString> classId;
};

class LmsApi {
public:
  explicit LmsApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<std::vector<Json>> myGrades();
  QCoro::Task<std::vector<Json>> courses(std::optional<QString> sectionId = std::nullopt);
  QCoro::Task<Json> course(QString courseId);
  QCoro::Task<Json> createCourse(Json body);
  QCoro::Task<Json> createLesson(QString courseId, Json body);
  QCoro::Task<Json> createAssignment(QString courseId, Json body);
  QCoro::Task<Json> submitAssignment(QString assignmentId, QString studentId, QString content);
  QCoro::Task<Json> gradeSubmission(QString submissionId, Json points);
  QCoro::Task<Json> createExam(ClassTestDraft draft);
  QCoro::Task<std::vector<Json>> examResults(QString examId);

  // Static because it needs no client, so a body can be built without sending it.
  static Json examBody(const ClassTestDraft &draft);

private:
  // Not owned; it must outlive this object and its running tasks.
  ApiClient &client_;
};

} // namespace kavrel
