// The real client against the stand-in service on 127.0.0.1.
#include "standin_fixture.h"

namespace kavrel {
namespace {

using test::run;

// Json compares with this by content, so it serves both as request value and as expected answer.
constexpr auto principal = "principal@demo.kavrel.example";

// The session's refresh in miniature: spend the refresh token, keep its successor.
QCoro::Task<std::optional<QString>> refreshWith(ApiClient *client, std::shared_ptr<QString> refreshToken) {
  // Both parameters are taken by value, so the coroutine's frame keeps the shared token alive
  // while it waits for the reply. The request goes out with no access token, as the one the client
  // holds has just been refused.
  Json body = Json::object();
  body[std::string("refresh_token")] = ss(*refreshToken);
  // The old refresh token is spent once this succeeds, so its successor must be stored before the
  // access token is returned. If the call fails or the reply lacks the member, the exception
  // leaves the stored token as it was.
  const Json next = co_await client->postAs(QStringLiteral("/api/auth/refresh"), std::move(body), std::nullopt);
  *refreshToken = qs(next.at(std::string("refresh_token")));
  co_return qs(next.at(std::string("access_token")));
}

class SignInE2e : public e2e::StandinTest {
protected:
  // This name hides the fixture's login, so the call has to be qualified. It lets the tests pass
  // the plain string constant.
  Json login(const char *email, const QString &password) { return StandinTest::login(QString::fromLatin1(email), password); }
  static QString demoPassword() { return e2e::demoPassword(); }
};

TEST_F(SignInE2e, EmailSignInThenMeWithTheToken) {
  const Json pair = login(principal, demoPassword());
  ASSERT_TRUE(pair["access_token"].is_string());
  ASSERT_TRUE(pair["refresh_token"].is_string());
  client->setToken(qs(pair["access_token"]));

  // a real JWT: the client reads its 15-minute lifetime from iat and exp
  EXPECT_EQ(ApiClient::lifetimeOf(client->token()), std::chrono::seconds(900));
  const Json me = run(client->get(u"/api/auth/me"_s));
  EXPECT_EQ(me["email"], principal);
  EXPECT_EQ(me["full_name"], "Priya Sharma");
  EXPECT_EQ(me["is_superadmin"], false);
}

TEST_F(SignInE2e, AccessLifetimeFollowsTheOption) {
  test::StandinProcess shortLived(QStringLiteral(KAVREL_STANDIN_PATH), {u"--access-ttl"_s, u"120"_s});
  // Port 0 means the process did not come up, and failure() tells why.
  ASSERT_NE(shortLived.port(), 0) << shortLived.failure().toStdString();
  ApiClient other(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), shortLived.port()));
  const Json pair = run(other.post(u"/api/auth/login"_s, Json{{"email", principal}, {"password", ss(demoPassword())}}));
  EXPECT_EQ(pair["expires_in"], 120);
  EXPECT_EQ(ApiClient::lifetimeOf(qs(pair["access_token"])), std::chrono::seconds(120));
  // each run signs with its own secret: this run's tokens mean nothing to the other
  client->setToken(qs(pair["access_token"]));
  EXPECT_EQ(failureOf(client->get(u"/api/auth/me"_s)).status, 401);
}

TEST_F(SignInE2e, WrongPasswordShowsTheServersMessage) {
  const ApiError e = failureOf(client->post(u"/api/auth/login"_s, Json{{"email", principal}, {"password", "wrong"}}));
  EXPECT_EQ(e.status, 401);
  EXPECT_EQ(e.message, u"Incorrect email or password."_s);

  // An unknown address gets the same sentence as a wrong password, so the answer does not tell
  // which accounts exist.
  const ApiError unknown = failureOf(client->post(u"/api/auth/login"_s, Json{{"email", "nobody@demo.kavrel.example"}, {"password", "x"}}));
  EXPECT_EQ(unknown.message, u"Incorrect email or password."_s);
}

TEST_F(SignInE2e, ProtectedPathsRefuseMissingOrForgedTokens) {
  EXPECT_EQ(failureOf(client->get(u"/api/auth/me"_s)).status, 401);

  QString token = qs(login(principal, demoPassword())["access_token"]);
  // The swap always changes the character: an A becomes B, anything else becomes A. It is the last
  // but one because the final character of a base64url text can hold spare bits that a decoder
  // drops, and changing those could leave the signature as it was.
  token[token.size() - 2] = token[token.size() - 2] == u'A' ? u'B' : u'A'; // break the signature
  client->setToken(token);
  const ApiError forged = failureOf(client->get(u"/api/auth/me"_s));
  EXPECT_EQ(forged.status, 401);
  EXPECT_EQ(forged.message, ApiError::expired);
}

TEST_F(SignInE2e, RefreshGivesNewTokensAndSpendsTheOldOne) {
  const Json first = login(principal, demoPassword());
  // One body serves both calls, so the second sends exactly the token the first has spent.
  const Json body{{"refresh_token", first["refresh_token"]}};
  const Json second = run(client->postAs(u"/api/auth/refresh"_s, body, std::nullopt));
  ASSERT_TRUE(second["access_token"].is_string());
  EXPECT_NE(second["refresh_token"], first["refresh_token"]);

  client->setToken(qs(second["access_token"]));
  EXPECT_EQ(run(client->get(u"/api/auth/me"_s))["email"], principal);

  const ApiError reused = failureOf(client->postAs(u"/api/auth/refresh"_s, body, std::nullopt));
  EXPECT_EQ(reused.status, 401);
}

TEST_F(SignInE2e, ClientRenewsThroughItsRefresherAfterA401) {
  const Json pair = login(principal, demoPassword());
  auto refreshToken = std::make_shared<QString>(qs(pair["refresh_token"]));
  // Shared pointers, because the client keeps the refresher and the test reads the count
  // afterwards. The client itself is captured as a plain pointer, since it holds the refresher.
  auto refreshes = std::make_shared<int>(0);
  ApiClient *c = client.get();
  client->setRefresher([c, refreshToken, refreshes] {
    ++*refreshes;
    return refreshWith(c, refreshToken);
  });
  client->setToken(u"not-a-token"_s);
  // The bad token earns a 401, the client asks the refresher for a new one and sends the request
  // again, so the caller sees only the answer. A count of 1 shows that it renewed once.
  EXPECT_EQ(run(client->get(u"/api/auth/me"_s))["email"], principal);
  EXPECT_EQ(*refreshes, 1);
}

TEST_F(SignInE2e, SchoolCodeSignInAndContextSwitchReachTheSchoolsLists) {
  const Json pair = run(client->post(u"/api/auth/login-by-id"_s,
                                     Json{{"school_code", "kavreldemo"}, {"user_id", "T001"}, {"password", ss(demoPassword())}}));
  client->setToken(qs(pair["access_token"]));
  const auto memberships = ApiClient::items(run(client->get(u"/api/tenancy/memberships/me"_s)));
  ASSERT_EQ(memberships.size(), 1u);
  EXPECT_EQ(memberships[0]["school_slug"], "kavreldemo");
  EXPECT_EQ(memberships[0]["role"], "teacher");

  // an account token is not enough for school data
  EXPECT_EQ(failureOf(client->get(u"/api/erp/classes?limit=100"_s)).status, 403);

  const Json scoped = run(client->postAs(u"/api/tenancy/context/switch"_s,
                                         Json{{"school_id", memberships[0]["school_id"]}, {"role", "teacher"}},
                                         client->token()));
  EXPECT_EQ(scoped["role"], "teacher");
  client->setToken(qs(scoped["access_token"]));

  // With 12 classes, two to a page makes 6 pages. Offset 2 skips Class 1 and Class 2, so the page
  // starts at Class 3, and more follow since 2 + 2 is below 12.
  const Json page = run(client->get(u"/api/erp/classes?limit=2&offset=2"_s));
  const auto meta = ApiClient::meta(page);
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->total, 12);
  EXPECT_TRUE(meta->hasNext);
  EXPECT_EQ(meta->pages, 6);
  ASSERT_EQ(ApiClient::items(page).size(), 2u);
  EXPECT_EQ(ApiClient::items(page)[0]["name"], "Class 3");

  // a role the account does not hold at that school is refused
  const ApiError wrongRole = failureOf(client->postAs(u"/api/tenancy/context/switch"_s,
                                                      Json{{"school_id", memberships[0]["school_id"]}, {"role", "principal"}},
                                                      qs(pair["access_token"])));
  // The switch is asked with the account token from the sign-in, as the client now holds the
  // school's. 403 and not 401: the token is accepted, the role is not.
  EXPECT_EQ(wrongRole.status, 403);
}

} // namespace
} // namespace kavrel
