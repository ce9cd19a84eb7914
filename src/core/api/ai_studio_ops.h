#pragma once
// The teacher's AI studio: AI policy and generation, own notes (course materials of the
// category "note"), quizzes (online exams of the type "quiz") and homework.
#include "core/net/api_client.h"

#include <optional>
#include <vector>

namespace kavrel {

class AiStudioApi {
public:
  explicit AiStudioApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<Json> aiPolicy();
  QCoro::Task<Json> aiTeacherGenerate(Json body);
  QCoro::Task<std::vector<Json>> myNotes(std::optional<QString> sectionId = std::nullopt,
                                         std::optional<QString> subjectId = std::nullopt);
  QCoro::Task<Json> createNote(Json body);
  QCoro::Task<Json> setNoteShared(QString materialId, bool visible);
  QCoro::Task<Json> reindexNote(QString materialId);
  QCoro::Task<Json> deleteNote(QString materialId);
  QCoro::Task<std::vector<Json>> myQuizzes();
  QCoro::Task<Json> createOnlineExam(Json body);
  QCoro::Task<Json> addExamQuestionsBulk(QString examId, std::vector<Json> questions);
  QCoro::Task<std::vector<Json>> homeworkTasks();
  QCoro::Task<Json> createHomeworkWithGuide(Json body);

private:
  ApiClient &client_;
};

} // namespace kavrel
