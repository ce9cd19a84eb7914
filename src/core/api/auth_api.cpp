/*
 * Sends the forgotten-password and change-password requests, each with a small JSON body built
 * from the arguments, and returns the reply as `client_` gives it.
 */
#include "core/api/auth_api.h"

namespace kavrel {

QCoro::Task<Json> AuthApi::forgotPassword(QString email) {
  Json body = Json::object();
  body["email"] = ss(email);
  co_return co_await client_.post(u"/api/auth/forgot-password"_s, body);
}

QCoro::Task<Json> AuthApi::changePassword(QString currentPassword, QString newPassword) {
  Json body = Json::object();
  body["current_password"] = ss(currentPassword);
  body["new_password"] = ss(newPassword);
  co_return co_await client_.post(u"/api/auth/change-password"_s, body);
}

} // namespace kavrel
