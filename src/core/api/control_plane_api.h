#pragma once
// The platform administrators' control plane under /api/cp: AI routing, models, keys and usage,
// plans and modules, tenant school records and server deployments. Not held by KavrelApi: each
// platform screen builds one on the session's client.
#include "core/net/api_client.h"

#include <optional>
#include <vector>

namespace kavrel {

class ControlPlaneApi {
public:
  explicit ControlPlaneApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<Json> aiStatus();
  QCoro::Task<std::vector<Json>> aiFeatures();
  QCoro::Task<std::vector<Json>> aiRoutes();
  QCoro::Task<Json> setAiRoute(QString feature, std::optional<QString> fallbackModelId,
                               std::optional<QString> primaryModelId);
  QCoro::Task<std::vector<Json>> aiModels();
  QCoro::Task<Json> addAiModel(Json body);
  QCoro::Task<Json> updateAiModel(QString id, Json body);
  QCoro::Task<Json> deleteAiModel(QString id);
  QCoro::Task<Json> testAiModel(QString id);
  QCoro::Task<std::vector<Json>> aiKeys();
  QCoro::Task<Json> setAiKey(QString provider, QString key, QString baseUrl);
  QCoro::Task<Json> clearAiKey(QString provider);
  QCoro::Task<Json> aiUsage(QString end, std::optional<QString> schoolId, QString start);
  QCoro::Task<std::vector<Json>> aiRecentCalls(std::optional<QString> schoolId = std::nullopt);

  QCoro::Task<std::vector<Json>> plans();
  QCoro::Task<Json> savePlan(Json plan);
  QCoro::Task<Json> deletePlan(QString code);
  QCoro::Task<std::vector<Json>> modules();

  QCoro::Task<std::optional<Json>> school(QString schoolId);
  QCoro::Task<Json> updateSchool(QString schoolId, Json body);
  QCoro::Task<Json> syncAll();

  QCoro::Task<std::vector<Json>> deployments();
  QCoro::Task<Json> addDeployment(Json body);
  QCoro::Task<Json> updateDeployment(QString id, Json body);
  QCoro::Task<Json> rotateDeploymentKey(QString id);
  QCoro::Task<Json> syncDeployment(QString id);
  QCoro::Task<Json> checkDeployment(QString id);

private:
  ApiClient &client_;
};

} // namespace kavrel
