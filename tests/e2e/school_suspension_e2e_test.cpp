// A school the platform suspends stays suspended until the platform lifts it: its principal's
// own settings cannot reactivate it, so nobody of the school signs back in meanwhile. A standing
// the school gave itself stays its principal's to undo.
#include "e2e/standin_fixture.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

class SchoolSuspensionE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    platform = std::make_unique<ApiClient>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
    platform->setToken(qs(run(platform->post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail("superadmin"))},
                                                                         {"password", ss(demoPassword())}}))["access_token"]));
  }
  // The school's id and status as the platform lists them.
  std::pair<QString, QString> school(const QString &slug) {
    for (const Json &s : ApiClient::items(run(platform->get(u"/api/tenancy/schools"_s))))
      if (qs(s["slug"]) == slug) return {qs(s["id"]), qs(s["status"])};
    return {};
  }
  // Signs `email` in on the fixture's client; the schools it may now enter.
  std::vector<Json> signInAs(const QString &email) {
    client->setToken(qs(login(email, demoPassword())["access_token"]));
    return ApiClient::items(run(client->get(u"/api/tenancy/memberships/me"_s)));
  }
  std::unique_ptr<ApiClient> platform;
};

TEST_F(SchoolSuspensionE2e, OnlyThePlatformLiftsItsSuspension) {
  const QString demo = school(u"kavreldemo"_s).first;
  ASSERT_FALSE(demo.isEmpty());
  run(platform->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "suspended"}}));

  EXPECT_TRUE(signInAs(demoEmail("principal")).empty());
  for (const Json &body : {Json{{"status", "active"}}, Json{{"name", "Kavrel Demo School"}, {"status", "active"}},
                           Json{{"status", "archived"}}}) {
    EXPECT_EQ(failureOf(client->patch(u"/api/tenancy/schools/"_s + demo, body)).status, 403) << body.dump();
  }
  EXPECT_EQ(school(u"kavreldemo"_s).second, u"suspended"_s);
  EXPECT_TRUE(signInAs(demoEmail("teacher")).empty());

  // the seeded school the platform suspended earlier holds the same way for its own principal
  const auto [riverside, standing] = school(u"riverside"_s);
  ASSERT_EQ(standing, u"suspended"_s);
  signInAs(u"admin@riverside.example"_s);
  EXPECT_EQ(failureOf(client->patch(u"/api/tenancy/schools/"_s + riverside, Json{{"status", "active"}})).status, 403);
  EXPECT_EQ(school(u"riverside"_s).second, u"suspended"_s);

  // the platform lifts it and the school's people sign in again
  run(platform->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "active"}}));
  EXPECT_EQ(signInAs(demoEmail("teacher")).size(), 1u);
  EXPECT_EQ(signInAs(demoEmail("principal")).size(), 1u);
}

TEST_F(SchoolSuspensionE2e, APrincipalUndoesOnlyTheirSchoolsOwnSuspension) {
  const QString demo = school(u"kavreldemo"_s).first;
  signInAs(demoEmail("principal"));
  run(client->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "suspended"}}));
  EXPECT_EQ(school(u"kavreldemo"_s).second, u"suspended"_s);
  run(client->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "active"}}));
  EXPECT_EQ(school(u"kavreldemo"_s).second, u"active"_s);

  // once the platform takes over the suspension, it is the platform's
  run(client->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "suspended"}}));
  run(platform->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "suspended"}}));
  EXPECT_EQ(failureOf(client->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "active"}})).status, 403);
  EXPECT_EQ(school(u"kavreldemo"_s).second, u"suspended"_s);
}

} // namespace
