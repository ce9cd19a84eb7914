#pragma once
#include "core/api_client.h"

namespace kavrel {

class AuthApi {
public:
  explicit AuthApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  // Asks the service to mail a reset link; the answer says nothing about the address.
  QCoro::Task<Json> forgotPassword(QString email) {
    Json body{{"email", ss(email)}};
    co_return co_await client_.post(u"/api/auth/forgot-password"_s, body);
  }

private:
  ApiClient &client_;
};

} // namespace kavrel
