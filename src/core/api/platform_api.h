#pragma once
#include "core/net/api_client.h"

namespace kavrel {

class PlatformApi {
public:
  explicit PlatformApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  // "/health" is cacheable, so a reply may be up to three minutes old.
  QCoro::Task<Json> platformHealth();

private:
  ApiClient &client_;
};

} // namespace kavrel
