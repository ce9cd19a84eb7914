#pragma once
// The AI teacher: lessons (streamed, or whole when the server has no stream), pictures drawn
// on request, spoken narration, and the documents a learner uploads for the tutor.
#include "core/net/api_client.h"
#include "core/content/lesson_script.h"

#include <memory>
#include <optional>
#include <vector>

namespace kavrel {

class AiTeacherApi {
public:
  explicit AiTeacherApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<Json> lessonConfig();
  // Delivered once the first step is in (or the lesson is complete); later steps, the end and
  // any error reach the same script while the stream runs.
  QCoro::Task<std::shared_ptr<LessonScript>> teachLive(std::optional<QString> conversationId,
                                                       std::optional<QString> picture, QString language,
                                                       QString question);
  QCoro::Task<std::shared_ptr<LessonScript>> teach(std::optional<QString> conversationId,
                                                   std::optional<QString> picture, QString language,
                                                   QString question);
  QCoro::Task<QString> lessonPicture(QString prompt);
  QCoro::Task<QByteArray> lessonSpeech(QString text, QString language);
  QCoro::Task<std::vector<Json>> tutorFiles();
  QCoro::Task<Json> uploadTutorFile(QString base64, QString fileName);
  QCoro::Task<QByteArray> tutorFileBytes(QString fileId);
  QCoro::Task<Json> deleteTutorFile(QString fileId);

  static Json lessonBody(const std::optional<QString> &conversationId, const std::optional<QString> &picture,
                         const QString &language, const QString &question);
  static const QString cutOff;

private:
  ApiClient &client_;
};

} // namespace kavrel
