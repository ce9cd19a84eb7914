#pragma once
// Finding tutor profiles and booking a tutor under /api/tutoring.
#include "core/net/api_client.h"

#include <vector>

namespace kavrel {

class TutoringApi {
public:
  explicit TutoringApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<std::vector<Json>> profiles(QString mode = {});
  QCoro::Task<Json> book(Json body);

private:
  ApiClient &client_;
};

} // namespace kavrel
