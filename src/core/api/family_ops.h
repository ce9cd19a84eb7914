#pragma once
// The student and family portals: calendar, transport, a child's documents and materials,
// course lessons and assignments, achievements, the AI tutor conversation and preferences.
#include "core/net/api_client.h"

#include <optional>
#include <vector>

namespace kavrel {

class FamilyApi {
public:
  explicit FamilyApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<std::vector<Json>> academicCalendar();
  QCoro::Task<std::vector<Json>> myTransportList();
  QCoro::Task<std::vector<Json>> myTransportRequests();
  QCoro::Task<Json> requestTransportChange(QString startDate, QString kind, std::optional<QString> newStop,
                                           QString reason, QString studentId);
  QCoro::Task<std::vector<Json>> childDocuments(QString childId);
  QCoro::Task<Json> childDocumentFile(QString childId, QString documentId);
  QCoro::Task<std::vector<Json>> myMaterials(std::optional<QString> category = std::nullopt);
  QCoro::Task<std::vector<Json>> childMaterials(QString childId, std::optional<QString> category);
  QCoro::Task<Json> materialFile(QString materialId);
  QCoro::Task<std::vector<Json>> courseLessons(QString courseId);
  QCoro::Task<std::vector<Json>> courseAssignments(QString courseId);
  QCoro::Task<std::vector<Json>> studentRecords(QString studentId);
  QCoro::Task<std::vector<Json>> tutorMessages(QString conversationId);
  QCoro::Task<Json> preference(QString key); // the stored `value` object, else an empty one
  QCoro::Task<Json> putPreference(QString key, Json document);

private:
  ApiClient &client_;
};

} // namespace kavrel
