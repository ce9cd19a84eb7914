#pragma once
#include "core/api_client.h"

namespace kavrel {

class LmsApi {
public:
  explicit LmsApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

private:
  ApiClient &client_;
};

} // namespace kavrel
