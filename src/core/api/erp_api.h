#pragma once
#include "core/api_client.h"

namespace kavrel {

class ErpApi {
public:
  explicit ErpApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

private:
  ApiClient &client_;
};

} // namespace kavrel
