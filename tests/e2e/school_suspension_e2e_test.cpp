// A school the platform suspends stays suspended until the platform lifts it: its principal's
// own settings cannot reactivate it, so nobody of the school signs back in meanwhile. A standing
// the school gave itself stays its principal's to undo. A school on trial or with dues works as
// an active one; a suspended or archived one is listed with its standing and refused in one sentence.
#include "core/app_state.h"
#include "core/session/secure_storage.h"
#include "e2e/standin_fixture.h"

#include <QTemporaryDir>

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

QStringList standings(const std::vector<Json> &memberships) {
  QStringList out;
  for (const Json &m : memberships) out << qs(m["status"]);
  return out;
}

const QString suspendedSentence = u"This school is suspended. Nobody can sign in to it until the platform reactivates it."_s;
const QString archivedSentence = u"This school is archived. Its people can no longer sign in to it."_s;

TEST_F(SchoolSuspensionE2e, OnlyThePlatformLiftsItsSuspension) {
  const QString demo = school(u"kavreldemo"_s).first;
  ASSERT_FALSE(demo.isEmpty());
  run(platform->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "suspended"}}));

  EXPECT_EQ(standings(signInAs(demoEmail("principal"))), QStringList{u"suspended"_s});
  EXPECT_EQ(failureOf(client->post(u"/api/tenancy/context/switch"_s, Json{{"school_id", ss(demo)}})).message, suspendedSentence);
  for (const Json &body : {Json{{"status", "active"}}, Json{{"name", "Kavrel Demo School"}, {"status", "active"}},
                           Json{{"status", "archived"}}}) {
    // the closed school is closed to its principal's changes, in the service's sentence
    const ApiError refused = failureOf(client->patch(u"/api/tenancy/schools/"_s + demo, body));
    EXPECT_EQ(refused.status, 423) << body.dump();
    EXPECT_EQ(refused.message, suspendedSentence) << body.dump();
  }
  EXPECT_EQ(school(u"kavreldemo"_s).second, u"suspended"_s);
  EXPECT_EQ(standings(signInAs(demoEmail("teacher"))), QStringList{u"suspended"_s});

  // the seeded school the platform suspended earlier holds the same way for its own principal
  const auto [riverside, standing] = school(u"riverside"_s);
  ASSERT_EQ(standing, u"suspended"_s);
  signInAs(u"admin@riverside.example"_s);
  EXPECT_EQ(failureOf(client->patch(u"/api/tenancy/schools/"_s + riverside, Json{{"status", "active"}})).status, 423);
  EXPECT_EQ(school(u"riverside"_s).second, u"suspended"_s);

  // the platform lifts it and the school's people sign in again
  run(platform->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "active"}}));
  EXPECT_EQ(standings(signInAs(demoEmail("teacher"))), QStringList{u"active"_s});
  EXPECT_EQ(standings(signInAs(demoEmail("principal"))), QStringList{u"active"_s});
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
  EXPECT_EQ(failureOf(client->patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "active"}})).status, 423);
  EXPECT_EQ(school(u"kavreldemo"_s).second, u"suspended"_s);
}

// The owners of the seeded schools that are not active, as the README names them.
TEST_F(SchoolSuspensionE2e, OwnersOfSchoolsThatAreNotActiveMeetTheirSchoolsStanding) {
  struct Case {
    const char16_t *email, *listed;
    std::optional<QString> refusal;
  };
  const Case cases[] = {{u"head@sunrise.example", u"active", std::nullopt},
                        {u"office@hillview.example", u"active", std::nullopt},
                        {u"admin@riverside.example", u"suspended", suspendedSentence},
                        {u"owner@oldtown.example", u"archived", archivedSentence}};
  for (const Case &c : cases) {
    const QString email = QString::fromUtf16(c.email);
    SCOPED_TRACE(email.toStdString());
    const std::vector<Json> mine = signInAs(email);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(qs(mine[0]["role"]), u"principal"_s);
    EXPECT_EQ(standings(mine), QStringList{QString::fromUtf16(c.listed)});

    // and so the client's own sign-in: into the school, or out with the service's sentence
    MemorySecureStorage storage;
    QTemporaryDir dir;
    AppState app(AppState::Options{std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage,
                                   dir.path()});
    Session &session = app.session();
    if (c.refusal) {
      EXPECT_THROW(run(session.loginWithEmail(email, demoPassword(), false)), ApiError);
      EXPECT_EQ(session.stage(), SessionStage::loggedOut);
      EXPECT_EQ(session.error(), c.refusal);
      continue;
    }
    run(session.loginWithEmail(email, demoPassword(), false));
    ASSERT_EQ(session.stage(), SessionStage::ready);
    EXPECT_EQ(session.membership()->schoolId, qs(mine[0]["school_id"]));
    // the school's own reads answer
    EXPECT_TRUE(run(session.client.get(u"/api/analytics/overview"_s)).contains("students"));
  }
}

} // namespace
