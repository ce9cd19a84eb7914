/*
 * Drives Session through start, sign-in, school lock, switching and sign-out against a scripted
 * service. Signing in yields the account token "acct-1" and the refresh token "rt-1"; choosing a
 * school trades the account token for one such as "scoped:s1:teacher". The tests read that token
 * back from the client to see which school and role the session works in. Storage is kept in
 * memory, so a test can fill it before a start, inspect it after a sign-out or hand it to a second
 * Session. Options and Swr are shared by the whole process and outlive a single fixture.
 */
#include "core/session/session.h"
#include "core/session/identity.h"
#include "core/net/swr.h"
#include "core/records/options.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {

Json membership(const char *school, const char *slug, const char *role) {
  return Json{{"school_id", school}, {"school_name", std::string("School ") + school}, {"school_slug", slug},
              {"role", role},        {"status", "active"}};
}

// The order of the members matters: the client needs the transport, and the session needs the
// client and the storage. The handler reads memberships, superadmin and broken at each request, so
// a test may change them after construction, as long as it does so before the call that depends on
// them.
struct SessionFixture {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  MemorySecureStorage storage;
  Session session{client, storage};
  Json memberships = Json::array();
  bool superadmin = false;
  QHash<QString, Scripted> broken; // by path: no answer, or a refusal, whatever else is scripted

  SessionFixture() {
    session.clientFactory = [this] { return std::make_unique<ApiClient>(fake); };
    fake->handler = [this](const HttpRequest &r) -> Scripted {
      const QString path = FakeTransport::pathOf(r);
      const Json body = FakeTransport::bodyOf(r);
      // This comes first so that an entry in broken overrides the normal answer of any route, and
      // it keeps doing so until the test clears it.
      if (broken.contains(path)) return broken.value(path);
      auto json = [](int status, const Json &j) { return Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (path.startsWith(u"/api/erp/classes")) return json(200, {{"items", {{{"id", 1}, {"name", "Class 5"}}}}});
      if (path == u"/api/auth/login" || path == u"/api/auth/login-by-id") {
        if (body["password"] != "right") return json(401, {{"detail", "Invalid credentials"}});
        return json(200, {{"access_token", "acct-1"}, {"refresh_token", "rt-1"}});
      }
      // A renewal hands out "acct-2" but keeps "rt-1", so the same stored token can renew again.
      // Any other refresh token is refused with 401.
      if (path == u"/api/auth/refresh") {
        if (body["refresh_token"] != "rt-1") return json(401, {{"detail", "bad refresh"}});
        return json(200, {{"access_token", "acct-2"}, {"refresh_token", "rt-1"}});
      }
      if (path == u"/api/auth/me") return json(200, {{"id", "u1"}, {"email", "a@b.c"}, {"is_superadmin", superadmin}});
      if (path == u"/api/tenancy/memberships/me") return json(200, {{"items", memberships}});
      if (path == u"/api/tenancy/context/switch") {
        // The role is part of the token only when the request names one. A superadmin entering a
        // school sends none and gets "scoped:s9", with the role superadmin in the answer.
        std::string tok = "scoped:" + body["school_id"].get<std::string>();
        if (body.contains("role")) tok += ":" + body["role"].get<std::string>();
        return json(200, {{"access_token", tok}, {"role", body.value("role", "superadmin")}});
      }
      if (path == u"/api/auth/logout") return json(200, Json::object());
      if (path.startsWith(u"/api/tenancy/schools/by-slug/")) {
        if (path.endsWith(u"/demo")) return json(200, {{"name", "Demo School"}, {"slug", "demo"}});
        return json(404, {{"detail", "Not found"}});
      }
      return json(404, {{"detail", "unscripted"}});
    };
  }
  // An ApiError is swallowed so that a test can look at the state a failed sign-in leaves; a test
  // that needs the error itself calls loginWithEmail directly. The spaces around the address are
  // deliberate: the session must trim them before sending.
  void login(const char *password = "right") {
    try {
      run(session.loginWithEmail(u" a@b.c "_s, QString::fromUtf8(password), true));
    } catch (const ApiError &) {
    }
  }
  static Scripted refusal(int status) { return Scripted{status, R"({"detail":"refused"})"}; }
};

const QString kSwitch = u"/api/tenancy/context/switch"_s;

} // namespace

TEST(SessionBoot, WithoutStoredTokenEndsSignedOut) {
  SessionFixture f;
  run(f.session.boot());
  EXPECT_EQ(f.session.stage(), SessionStage::loggedOut);
  EXPECT_TRUE(f.fake->requests.isEmpty());
}

TEST(SessionBoot, RestoresTheLastSchoolAndRole) {
  SessionFixture f;
  // School s1 is held in two roles, so the stored school alone does not settle the choice; the
  // stored role does.
  f.memberships = Json::array({membership("s1", "one", "principal"), membership("s1", "one", "teacher"),
                               membership("s2", "two", "parent")});
  f.storage.values = {{u"refresh_token"_s, u"rt-1"_s}, {u"last_school_id"_s, u"s1"_s}, {u"last_role"_s, u"teacher"_s}};
  run(f.session.boot());
  EXPECT_EQ(f.session.stage(), SessionStage::ready);
  EXPECT_EQ(f.session.role(), u"teacher"_s);
  EXPECT_EQ(f.client.token(), u"scoped:s1:teacher"_s);

  SessionFixture g;
  g.memberships = f.memberships;
  // The stored role "parent" is held only at s2, while the stored school is s1. The school
  // outweighs the role, so the session goes back to s1 and takes its first membership there.
  g.storage.values = {{u"refresh_token"_s, u"rt-1"_s}, {u"last_school_id"_s, u"s1"_s}, {u"last_role"_s, u"parent"_s}};
  run(g.session.boot());
  EXPECT_EQ(g.session.role(), u"principal"_s); // the first membership of that school
}

TEST(SessionBoot, RefusedRefreshSignsOutButNoNetworkKeepsTheSignIn) {
  SessionFixture f;
  // The handler refuses "stale" with 401, which means this sign-in is over, so the last role is
  // erased along with the token.
  f.storage.values = {{u"refresh_token"_s, u"stale"_s}, {u"last_role"_s, u"teacher"_s}};
  run(f.session.boot());
  EXPECT_EQ(f.session.stage(), SessionStage::loggedOut);
  EXPECT_TRUE(f.storage.values.isEmpty());

  SessionFixture g;
  g.storage.values = {{u"refresh_token"_s, u"rt-1"_s}};
  // No answer says nothing about whether the token is still good. Erasing it here would make the
  // user type the password again after each start without a network.
  g.fake->reply("POST", u"/api/auth/refresh"_s, Scripted{.fail = true});
  run(g.session.boot());
  EXPECT_EQ(g.session.stage(), SessionStage::loggedOut);
  EXPECT_TRUE(g.session.offline());
  EXPECT_EQ(g.session.error(), ApiError::noAnswer);
  EXPECT_EQ(g.storage.values.value(u"refresh_token"_s), u"rt-1"_s);
}

TEST(SessionBoot, OnlyARefusalAfterTheRenewalEndsTheStoredSignIn) {
  struct Case { QString path; Scripted reply; bool kept; };
  // The stored sign-in survives a missing answer and a 503, which may pass, but not a 401 or 403,
  // which are verdicts on the account.
  const Case cases[] = {
      {u"/api/auth/me"_s, Scripted{.fail = true}, true},
      {u"/api/tenancy/memberships/me"_s, Scripted{.fail = true}, true},
      {kSwitch, Scripted{.fail = true}, true},
      {u"/api/auth/me"_s, SessionFixture::refusal(503), true},
      {u"/api/auth/me"_s, SessionFixture::refusal(401), false},
      {kSwitch, SessionFixture::refusal(403), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(c.reply.status));
    SessionFixture f;
    f.memberships = Json::array({membership("s1", "one", "principal")});
    f.storage.values = {{u"refresh_token"_s, u"rt-1"_s}, {u"last_school_id"_s, u"s1"_s}};
    f.broken.insert(c.path, c.reply);
    run(f.session.boot());
    // A start renews once. When a later call gets 401 the client renews a second time before
    // giving up, so that case counts 2 and the others 1.
    EXPECT_EQ(f.fake->count("POST", u"/api/auth/refresh"_s), 1 + (c.reply.status == 401 ? 1 : 0));
    EXPECT_EQ(f.session.stage(), SessionStage::loggedOut);
    EXPECT_FALSE(f.client.token());
    EXPECT_EQ(f.session.offline(), c.kept);
    EXPECT_EQ(f.storage.values.contains(u"refresh_token"_s), c.kept);
    EXPECT_EQ(f.storage.values.contains(u"last_school_id"_s), c.kept);
    if (!c.kept) continue;
    // Without any answer the session shows its own fixed sentence; with a 503 it shows the detail
    // sent by the service.
    EXPECT_EQ(f.session.error(), c.reply.fail ? ApiError::noAnswer : u"refused"_s);
    // the network is back: the retry signs in where the last run left off
    f.broken.clear();
    run(f.session.retry());
    EXPECT_EQ(f.session.stage(), SessionStage::ready);
    EXPECT_FALSE(f.session.offline());
    EXPECT_EQ(f.client.token(), u"scoped:s1:principal"_s);
  }
}

TEST(SessionSignIn, ChoosesByMembershipCount) {
  SessionFixture one;
  one.memberships = Json::array({membership("s1", "one", "principal")});
  one.login();
  EXPECT_EQ(one.session.stage(), SessionStage::ready);
  EXPECT_EQ(one.storage.values.value(u"last_school_id"_s), u"s1"_s);
  EXPECT_EQ(one.storage.values.value(u"refresh_token"_s), u"rt-1"_s);
  // The sign-in is the first request, and the address has lost the spaces that login() put around
  // it.
  EXPECT_EQ(FakeTransport::bodyOf(one.fake->requests.first())["email"], "a@b.c");

  SessionFixture several;
  // Two schools and no preferred role leave the choice to the user.
  several.memberships = Json::array({membership("s1", "one", "principal"), membership("s2", "two", "parent")});
  several.login();
  EXPECT_EQ(several.session.stage(), SessionStage::needsSchool);

  SessionFixture preferred;
  preferred.memberships = Json::array({membership("s1", "one", "principal"), membership("s2", "two", "accountant")});
  // The account is no teacher anywhere, but accountant counts as the same kind of role as teacher.
  // That leaves one fitting membership, so the picker is skipped.
  preferred.session.preferredRole = u"teacher"_s;
  preferred.login();
  EXPECT_EQ(preferred.session.role(), u"accountant"_s);
}

TEST(SessionSignIn, FailuresAndAccountsWithoutASchool) {
  SessionFixture bad;
  bad.login("wrong");
  EXPECT_EQ(bad.session.stage(), SessionStage::loggedOut);
  EXPECT_EQ(bad.session.error(), Session::badDetailsMessage);

  // The password is right, but the account belongs to no school and is no superadmin. The tokens
  // already received must be dropped again, or the next start would pick up a sign-in that leads
  // nowhere.
  SessionFixture none;
  none.login();
  EXPECT_EQ(none.session.error(), Session::noSchoolMessage);
  EXPECT_FALSE(none.client.token());
  EXPECT_FALSE(none.session.refreshToken());
  EXPECT_FALSE(none.storage.values.contains(u"refresh_token"_s));

  // A superadmin needs no membership and is ready without choosing a school.
  SessionFixture admin;
  admin.superadmin = true;
  admin.login();
  EXPECT_EQ(admin.session.stage(), SessionStage::ready);
  EXPECT_EQ(admin.session.role(), u"superadmin"_s);
  EXPECT_EQ(admin.storage.values.value(u"last_role"_s), u"superadmin"_s);
}

TEST(SessionSignIn, ALaterStepThatFailsLeavesNothingBehind) {
  struct Case { QString path; Scripted reply; };
  // These are the steps after the password was accepted, when tokens are already in hand. With one
  // membership the sign-in goes straight on to the switch, so a failure there belongs to it as
  // well.
  const Case cases[] = {
      {u"/api/auth/me"_s, Scripted{.fail = true}},
      {u"/api/tenancy/memberships/me"_s, SessionFixture::refusal(500)},
      {kSwitch, SessionFixture::refusal(403)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    SessionFixture f;
    f.memberships = Json::array({membership("s1", "one", "principal")});
    f.broken.insert(c.path, c.reply);
    EXPECT_THROW(run(f.session.loginWithEmail(u"a@b.c"_s, u"right"_s, true)), ApiError);
    EXPECT_EQ(f.session.stage(), SessionStage::loggedOut);
    EXPECT_TRUE(f.session.error());
    EXPECT_FALSE(f.session.accountToken());
    EXPECT_FALSE(f.session.refreshToken());
    EXPECT_FALSE(f.session.user());
    EXPECT_FALSE(f.client.token());
    EXPECT_FALSE(f.storage.values.contains(u"refresh_token"_s));
    // revoked at the service as well
    EXPECT_EQ(FakeTransport::bodyOf(f.fake->requests.last())["refresh_token"], "rt-1");

    // the next start signs nobody in
    f.broken.clear();
    // A second session on the same storage plays the next start of the program. The unchanged
    // number of requests shows that it found no token to renew.
    ApiClient nextClient{f.fake};
    Session next{nextClient, f.storage};
    const int before = f.fake->requests.size();
    run(next.boot());
    EXPECT_EQ(next.stage(), SessionStage::loggedOut);
    EXPECT_EQ(f.fake->requests.size(), before);
  }
}

TEST(SessionLock, FiltersMembershipsToTheLockedSchool) {
  SessionFixture f;
  // Slugs are compared without case and outer spaces, so " DEMO " and " Demo " both mean "demo".
  f.memberships = Json::array({membership("s1", " Demo ", "teacher"), membership("s2", "two", "student")});
  run(f.session.lockToSchool(u" DEMO "_s));
  EXPECT_EQ(f.session.lockedSchool()->name, u"Demo School"_s);
  EXPECT_EQ(f.storage.values.value(u"school_slug"_s), u"demo"_s);
  // The student role is held at s2 only. The lock filters first, so the session ends up as teacher
  // at s1 and does not follow the preferred role out of the locked school.
  f.session.preferredRole = u"student"_s;
  f.login();
  EXPECT_EQ(f.session.membership()->schoolId, u"s1"_s);

  SessionFixture g;
  // The account is valid but has nothing at the locked school. It is signed out again with a
  // sentence that fits the preferred role, and its refresh token is revoked through the logout
  // call.
  g.memberships = Json::array({membership("s2", "two", "parent")});
  run(g.session.lockToSchool(u"demo"_s));
  g.session.preferredRole = u"parent"_s;
  g.login();
  EXPECT_EQ(g.session.stage(), SessionStage::loggedOut);
  EXPECT_EQ(g.session.error(), u"This account isn't a parent at \"demo\"."_s);
  EXPECT_EQ(g.fake->count("POST", u"/api/auth/logout"_s), 1);
  // sign-out keeps only the lock
  EXPECT_EQ(g.storage.values.keys(), QStringList{u"school_slug"_s});
}

TEST(SessionLock, UnknownSchoolAndTheLatestLookupWins) {
  SessionFixture f;
  run(f.session.lockToSchool(u"nowhere"_s));
  EXPECT_EQ(f.session.lockError(), u"We don't recognise the school \"nowhere\". Check the address and try again."_s);
  // The slug stays readable after a failed lookup, next to the error that quotes it.
  EXPECT_EQ(f.session.lockSlug(), u"nowhere"_s);
  // QCoro tasks start running when they are called, so both lookups are under way before the first
  // is awaited. The earlier one must not put its error over the later result. The lambda has a
  // name because the coroutine uses its captures after the call and the lambda object must live
  // that long.
  auto both = [&]() -> QCoro::Task<void> {
    auto first = f.session.lockToSchool(u"nowhere"_s);
    auto second = f.session.lockToSchool(u"demo"_s);
    co_await first;
    co_await second;
  };
  run(both());
  EXPECT_FALSE(f.session.lockError());
  EXPECT_EQ(f.session.lockedSchool()->slug, u"demo"_s);
  f.session.unlockSchool();
  // unlockSchool() is not awaited, so pending work has to run before the storage is checked.
  settle();
  EXPECT_FALSE(f.storage.values.contains(u"school_slug"_s));
}

TEST(SessionLockRules, SentencesAndPreference) {
  struct Case { std::optional<QString> role; QString sentence; };
  const Case cases[] = {
      {u"student"_s, u"This account isn't enrolled at \"x\"."_s},
      {u"principal"_s, u"This account isn't a principal at \"x\"."_s},
      {u"teacher"_s, u"This account isn't a staff member at \"x\"."_s},
      {u"hr"_s, u"This account isn't a member of \"x\"."_s},
      {std::nullopt, u"This account isn't a member of \"x\"."_s},
  };
  for (const auto &c : cases) EXPECT_EQ(notMemberMessage(u"x"_s, c.role), c.sentence);
  std::vector<Membership> ms = {Membership::fromJson(membership("a", "x", "principal")),
                                Membership::fromJson(membership("a", "x", "teacher"))};
  // The result has three forms: nothing when several memberships fit and no role decides, a
  // Membership when one is chosen, and a sentence when the account has none at the locked school.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(preferLockedSchool(ms, u"x"_s, std::nullopt)));
  EXPECT_EQ(std::get<Membership>(preferLockedSchool(ms, u"X "_s, u"teacher"_s)).role, u"teacher"_s);
  EXPECT_TRUE(std::holds_alternative<QString>(preferLockedSchool(ms, u"y"_s, std::nullopt)));
  // This is wider than equality: librarian and teacher count as the same, yet teacher and staff do
  // not.
  EXPECT_TRUE(sameRole(u"librarian"_s, u"teacher"_s));
  EXPECT_FALSE(sameRole(u"teacher"_s, u"staff"_s));
}

TEST(SessionSignOut, ErasesEverythingButTheLockAndForgetsTheIdentity) {
  SessionFixture f;
  f.memberships = Json::array({membership("s1", "one", "principal")});
  f.storage.values[u"identity_token"_s] = u"id-tok"_s;
  Identity identity(f.client, f.storage);
  // The identity is told of a sign-out through this signal. Without the connection its token would
  // stay on the client after logout().
  QObject::connect(&f.session, &Session::signedOut, &identity, &Identity::forget);
  run(identity.boot());
  f.login();
  // This cache belongs to the whole process, so without clearing it the next user could be shown
  // figures of the previous one.
  Swr::put(u"dash:overview"_s, Json(1));
  run(f.session.logout());
  EXPECT_EQ(f.session.stage(), SessionStage::loggedOut);
  // No school was locked in this test, so nothing at all may remain in storage.
  EXPECT_TRUE(f.storage.values.isEmpty());
  EXPECT_FALSE(f.client.token());
  EXPECT_FALSE(f.client.identity());
  EXPECT_FALSE(Swr::peek(u"dash:overview"_s));
  EXPECT_EQ(FakeTransport::bodyOf(f.fake->requests.last())["refresh_token"], "rt-1");
}

TEST(SessionSignOut, WaitsForARenewalAndRevokesWhatItMade) {
  SessionFixture f;
  f.memberships = Json::array({membership("s1", "one", "principal")});
  f.login();
  // The renewal replaces "rt-1" with "rt-2" while the sign-out is starting. Revoking "rt-1" would
  // leave the new token valid, and a renewal finishing late could store it again. So logout() has
  // to wait and revoke "rt-2".
  f.fake->reply("POST", u"/api/auth/refresh"_s, 200, Json{{"access_token", "acct-2"}, {"refresh_token", "rt-2"}});
  auto renewal = f.client.renew(true); // under way when the user signs out
  run(f.session.logout());
  settle();
  ASSERT_EQ(f.fake->count("POST", u"/api/auth/logout"_s), 1);
  for (const auto &r : f.fake->requests)
    if (FakeTransport::pathOf(r) == u"/api/auth/logout") EXPECT_EQ(FakeTransport::bodyOf(r)["refresh_token"], "rt-2");
  EXPECT_TRUE(f.storage.values.isEmpty());
  EXPECT_FALSE(f.client.token());
  EXPECT_FALSE(f.session.refreshToken());
}

TEST(SessionSchools, ARefusedKeychainWriteNeverLeavesTheSwitchOnTheSplash) {
  // from the shell with one school: back in that school, on its own token
  SessionFixture one;
  one.memberships = Json::array({membership("s1", "one", "principal")});
  one.login();
  ASSERT_EQ(one.session.stage(), SessionStage::ready);
  // From here on storage writes throw. The session has to undo its move to the loading stage
  // before it passes the error on, or the screen would have no way out.
  one.storage.failing = true;
  EXPECT_ANY_THROW(run(one.session.switchTo(Membership::fromJson(one.memberships[0]))));
  EXPECT_EQ(one.session.stage(), SessionStage::ready);
  EXPECT_EQ(one.client.token(), u"scoped:s1:principal"_s);
  EXPECT_EQ(one.session.role(), u"principal"_s);

  // from the picker: the picker again, nothing chosen
  SessionFixture several;
  several.memberships = Json::array({membership("s1", "one", "principal"), membership("s2", "two", "teacher")});
  several.login();
  ASSERT_EQ(several.session.stage(), SessionStage::needsSchool);
  several.storage.failing = true;
  EXPECT_ANY_THROW(run(several.session.switchTo(Membership::fromJson(several.memberships[1]))));
  EXPECT_EQ(several.session.stage(), SessionStage::needsSchool);
  EXPECT_FALSE(several.session.membership());
  // No school is chosen, so the client is back on the account token and not on the one scoped to
  // s2.
  EXPECT_EQ(several.client.token(), u"acct-1"_s);
}

TEST(SessionCaches, OptionListsGoAtEveryChangeOfSchoolUserAndSignOut) {
  // The option lists are held by one instance for the whole process, so lists loaded by an earlier
  // test have to go first.
  Options::instance().clear();
  SessionFixture f;
  f.memberships = Json::array({membership("s1", "one", "principal"), membership("s2", "two", "teacher")});
  f.superadmin = true;
  f.login();
  // These run in order on one session, and each starts from the state the one before it left:
  // leaving a school needs the entered one, and sign-out comes last because it ends the session
  // the others work on. Choosing the same school again must drop the lists too.
  const std::pair<const char *, std::function<void()>> changes[] = {
      {"school", [&] { run(f.session.switchTo(Membership::fromJson(f.memberships[1]))); }},
      {"same school again", [&] { run(f.session.selectMembership(Membership::fromJson(f.memberships[1]))); }},
      {"user", [&] { f.login(); }},
      {"entered school", [&] { run(f.session.enterSchool(u"s9"_s, u"Nine"_s)); }},
      {"left school", [&] { run(f.session.leaveSchool()); }},
      {"sign-out", [&] { run(f.session.logout()); }},
  };
  for (const auto &[what, change] : changes) {
    SCOPED_TRACE(what);
    // The list is loaded anew before each change. Otherwise the check after the change would pass
    // simply because the list had been dropped earlier.
    EXPECT_EQ(run(Options::instance().resolve(f.session.api, u"classes"_s)), QStringList{u"Class 5"_s});
    ASSERT_TRUE(Options::instance().holds(u"classes"_s));
    change();
    EXPECT_FALSE(Options::instance().holds(u"classes"_s));
  }
}

TEST(SessionSchools, SwitchEnterLeaveAndWorkInAnotherSchool) {
  SessionFixture f;
  f.memberships = Json::array({membership("s1", "one", "principal"), membership("s2", "two", "teacher")});
  f.login();
  run(f.session.switchTo(Membership::fromJson(f.memberships[1])));
  EXPECT_EQ(f.session.stage(), SessionStage::ready);
  EXPECT_EQ(f.client.token(), u"scoped:s2:teacher"_s);

  // a failed switch returns to the picker with the reason
  f.fake->reply("POST", u"/api/tenancy/context/switch"_s, 403, Json::object());
  EXPECT_THROW(run(f.session.switchTo(Membership::fromJson(f.memberships[0]))), ApiError);
  EXPECT_EQ(f.session.stage(), SessionStage::needsSchool);
  EXPECT_EQ(f.session.error(), ApiError::forbidden);

  SessionFixture admin;
  admin.superadmin = true;
  admin.login();
  run(admin.session.enterSchool(u"s9"_s, u"Nine"_s));
  EXPECT_EQ(admin.client.token(), u"scoped:s9"_s);
  EXPECT_EQ(admin.session.enteredSchool()->name, u"Nine"_s);
  // The work runs on a client of its own with a token for s7. The session's client stays on s9, so
  // other requests made meanwhile do not land in the wrong school.
  const QString seen = run(admin.session.inSchool<QString>(u"s7"_s, [](ApiClient &c) -> QCoro::Task<QString> {
    co_return c.token().value_or(QString());
  }));
  EXPECT_EQ(seen, u"scoped:s7"_s);
  EXPECT_EQ(admin.client.token(), u"scoped:s9"_s);
  run(admin.session.leaveSchool());
  // Leaving a school brings back the account token from the sign-in.
  EXPECT_EQ(admin.client.token(), u"acct-1"_s);
  EXPECT_FALSE(admin.session.enteredSchool());
}

TEST(SessionPortal, SeedOfThePortalPage) {
  SessionFixture f;
  auto empty = f.session.portalSession();
  EXPECT_EQ(empty[u"token"_s], u""_s);
  // The user is an empty object as text, not an empty string, so a reader that parses it as JSON
  // does not fail before sign-in.
  EXPECT_EQ(empty[u"user"_s], u"{}"_s);
  f.memberships = Json::array({membership("s1", "one", "principal")});
  f.login();
  auto seed = f.session.portalSession();
  EXPECT_EQ(seed[u"token"_s], u"scoped:s1:principal"_s);
  // The values are strings, so user and school hold JSON text that has to be parsed. The scripted
  // profile has no auth_provider; the session adds it from the way the user signed in.
  EXPECT_EQ(Json::parse(ss(seed[u"user"_s]))["auth_provider"], "password");
  EXPECT_EQ(Json::parse(ss(seed[u"school"_s]))["school_slug"], "one");
}
