// The client's demo accounts against a stand-in seeded the way scripts/run seeds it.
#include "features/auth/demo_accounts.h"
#include "standin_fixture.h"

namespace kavrel {
namespace {

QString configuredPasswords() {
  QStringList words;
  for (const auto &a : auth::demoAccounts()) words << a.password;
  return words.join(u',');
}

TEST(DemoAccountsE2e, EachDemoAccountSignsInToItsRole) {
  test::StandinProcess standin(QString::fromLatin1(KAVREL_STANDIN_PATH), {u"--demo-password"_s, configuredPasswords()});
  ASSERT_NE(standin.port(), 0) << standin.failure().toStdString();
  ApiClient client(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  // The size also guards the fixed indexes 0 and 1 used after the loop.
  ASSERT_EQ(auth::demoAccounts().size(), 4u);
  for (const auto &account : auth::demoAccounts()) {
    SCOPED_TRACE(account.email.toStdString());
    Json credentials{{"email", ss(account.email)}, {"password", ss(account.password)}};
    const Json pair = test::run(client.post(u"/api/auth/login"_s, credentials));
    client.setToken(qs(pair["access_token"]));
    const auto mine = ApiClient::items(test::run(client.get(u"/api/tenancy/memberships/me"_s)));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(qs(mine[0]["role"]), account.role);
    // One client serves every account, so the token is dropped before the next login goes out.
    client.setToken(std::nullopt);
  }
  // one account's password does not open another
  Json wrong{{"email", ss(auth::demoAccounts()[1].email)}, {"password", ss(auth::demoAccounts()[0].password)}};
  EXPECT_THROW(test::run(client.post(u"/api/auth/login"_s, wrong)), ApiError);
}

} // namespace
} // namespace kavrel
