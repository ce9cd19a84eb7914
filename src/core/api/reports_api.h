#pragma once
// The report service under /api/reports: catalogue, runs and exports, templates, schedules
// and the audit trail.
#include "core/net/api_client.h"

#include <optional>
#include <vector>

namespace kavrel {

class ReportsApi {
public:
  explicit ReportsApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<Json> catalog();
  QCoro::Task<Json> run(QString reportKey, std::optional<Json> filters = std::nullopt);
  QCoro::Task<Json> exportReport(QString reportKey, Json filters, QString format);
  QCoro::Task<std::vector<Json>> templates();
  QCoro::Task<Json> saveTemplate(Json body);
  QCoro::Task<Json> deleteTemplate(QString id);
  QCoro::Task<std::vector<Json>> schedules();
  QCoro::Task<Json> createSchedule(Json body);
  QCoro::Task<Json> deleteSchedule(QString id);
  QCoro::Task<Json> runScheduleNow(QString id);
  QCoro::Task<std::vector<Json>> auditTrail(); // at most 20 rows

private:
  ApiClient &client_;
};

} // namespace kavrel
