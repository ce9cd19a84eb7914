#pragma once
// Ready-made figures under /api/analytics: overviews and the early-warning list.
#include "core/net/api_client.h"
#include "core/values/models.h"

#include <vector>

namespace kavrel {

struct EarlyWarning {
  std::vector<AtRiskStudent> students;
  qint64 high = 0;
  qint64 watch = 0;
  qint64 scanned = 0;
  qint64 rosterTotal = 0;
  bool capped = false;

  static EarlyWarning fromJson(const Json &reply); // a member of the wrong type fails
};

class AnalyticsApi {
public:
  explicit AnalyticsApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<Json> overview();
  QCoro::Task<Json> academic();
  QCoro::Task<Json> finance();
  QCoro::Task<Json> platformOverview();
  QCoro::Task<EarlyWarning> earlyWarning(int limit);

private:
  ApiClient &client_;
};

} // namespace kavrel
