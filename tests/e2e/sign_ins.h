/*
 * Signs accounts in and turns the outcome of later requests into plain values a test can compare.
 * A sign-in yields the account's tokens and, through a context switch, a token for the first
 * school listed; the other helpers then take such a token as an argument. They share the fixture's
 * one client, and some of them replace the token it holds.
 */
#pragma once
// Sign-ins the account tests hold: the account's tokens and its first school's, and the status a
// token, or a renewal, gets back.
#include "e2e/standin_fixture.h"

namespace kavrel::e2e {

// What one sign-in holds.
struct Held {
  // School stays empty when the account has no membership.
  QString account, refresh, school;
};

class SignInsTest : public StandinTest {
protected:
  Held signInAs(const QString &email, const QString &password) {
    const Json pair = login(email, password);
    Held h{qs(pair["access_token"]), qs(pair["refresh_token"]), {}};
    client->setToken(h.account);
    const auto memberships = ApiClient::items(test::run(client->fresh().get(u"/api/tenancy/memberships/me"_s)));
    if (!memberships.empty())
      h.school = qs(test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                             Json{{"school_id", memberships[0]["school_id"]}, {"role", memberships[0]["role"]}},
                                             h.account))["access_token"]);
    return h;
  }

  int statusOf(const QString &token, const QString &path) {
    // The client keeps this token afterwards. 200 stands for any success, and only an ApiError
    // becomes a status; other exceptions fail the test.
    client->setToken(token);
    try {
      test::run(client->fresh().get(path));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }

  int renewStatus(const QString &refresh) {
    try {
      test::run(client->postAs(u"/api/auth/refresh"_s, Json{{"refresh_token", ss(refresh)}}, std::nullopt));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }

  // The status a sign-in with the password gets.
  int signInStatus(const QString &email, const QString &password) {
    try {
      test::run(client->postAs(u"/api/auth/login"_s, Json{{"email", ss(email)}, {"password", ss(password)}}, std::nullopt));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }

  Json as(const QString &token, const QString &path, Json body = Json::object()) {
    return test::run(client->postAs(path, std::move(body), token));
  }
  // Unlike statusOf, a refusal is thrown to the caller.
  Json read(const QString &token, const QString &path) {
    client->setToken(token);
    return test::run(client->fresh().get(path));
  }
};

} // namespace kavrel::e2e
