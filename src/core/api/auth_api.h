#pragma once
// Account operations besides sign-in, refresh and sign-out (those are the session's own).
#include "core/net/api_client.h"

namespace kavrel {

class AuthApi {
public:
  explicit AuthApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<Json> forgotPassword(QString email);
  // A 401 here keeps the server's own message (a wrong current password).
  QCoro::Task<Json> changePassword(QString currentPassword, QString newPassword);

private:
  ApiClient &client_;
};

} // namespace kavrel
