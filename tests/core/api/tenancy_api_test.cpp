/*
 * Sends tenancy, auth and platform calls through a real ApiClient on top of a fake transport, then
 * compares the last recorded request with the expected line and body. A second test watches the
 * client's cache to see which writes empty it.
 */
#include "core/api/kavrel_api.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
struct Fixture {
  // The order of these members matters: they are built top down, the client from the transport and
  // the api from the client.
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
  Fixture() {
    // One reply serves the whole table, so no case scripts its own. Its empty items list also ends
    // a paged read after the first request, which is why the expected paths stay at offset=0.
    fake->handler = [](const HttpRequest &) { return Scripted{200, R"({"items":[],"ok":true})"}; };
  }
  // Gives "GET /path?query" as one string to compare; at least one request must have been sent.
  QString last() const { return QString::fromLatin1(fake->requests.last().method) + u' ' + FakeTransport::pathOf(fake->requests.last()); }
  Json lastBody() const { return FakeTransport::bodyOf(fake->requests.last()); }
};
} // namespace

TEST(TenancyApi, OperationsSendTheirRequests) {
  Fixture f;
  // A null body stands for a request without one, while Json::object() expects an actual {}.
  struct Case { std::function<QCoro::Task<void>()> call; const char *request; Json body; };
  // The calls return tasks of different result types; this awaits any of them and drops the
  // result, so they fit one table. The task is taken by value and so lives in the coroutine's
  // frame until it has finished.
  auto done = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };
  // Archived schools are included by default, so schools(true) sends the same request as schools()
  // and just false adds a parameter. In the e-mail query, + must go out as %2B, since a bare + can
  // be read as a space.
  const Case cases[] = {
      {[&] { return done(f.api.tenancy.schools()); }, "GET /api/tenancy/schools?limit=100&offset=0", nullptr},
      {[&] { return done(f.api.tenancy.schools(true)); }, "GET /api/tenancy/schools?limit=100&offset=0", nullptr},
      {[&] { return done(f.api.tenancy.schools(false)); }, "GET /api/tenancy/schools?limit=100&include_archived=false&offset=0", nullptr},
      {[&] { return done(f.api.tenancy.checkAdminEmail(u"a+b@x.in"_s)); },
       "GET /api/tenancy/schools/admins/check-email?email=a%2Bb%40x.in", nullptr},
      {[&] { return done(f.api.tenancy.schoolMembers(u"s1"_s)); }, "GET /api/tenancy/schools/s1/memberships?limit=100&offset=0", nullptr},
      {[&] { return done(f.api.tenancy.updateMemberRole(u"e@x"_s, u"hr"_s)); }, "PATCH /api/tenancy/schools/me/members/role",
       Json{{"email", "e@x"}, {"role", "hr"}}},
      {[&] { return done(f.api.tenancy.resetMemberInvite(u"m1"_s)); }, "POST /api/tenancy/memberships/m1/reset-invite",
       Json::object()},
      {[&] { return done(f.api.tenancy.removeMember(u"m1"_s)); }, "DELETE /api/tenancy/memberships/m1", nullptr},
      {[&] { return done(f.api.tenancy.activityPage()); }, "GET /api/tenancy/activity?limit=100&offset=0", nullptr},
      {[&] { return done(f.api.tenancy.putPlatformSetting(Json{{"on", true}}, u""_s)); },
       "PUT /api/tenancy/platform-settings/maintenance", Json{{"value", {{"on", true}}}}},
      {[&] { return done(f.api.tenancy.putPlatformSetting(Json{{"on", true}}, u"2026-01-01T00:00:00Z"_s)); },
       "PUT /api/tenancy/platform-settings/maintenance",
       Json{{"value", {{"on", true}}}, {"if_unmodified_since", "2026-01-01T00:00:00Z"}}},
      {[&] { return done(f.api.auth.forgotPassword(u"a@b.in"_s)); }, "POST /api/auth/forgot-password", Json{{"email", "a@b.in"}}},
      {[&] { return done(f.api.auth.changePassword(u"old"_s, u"new"_s)); }, "POST /api/auth/change-password",
       Json{{"current_password", "old"}, {"new_password", "new"}}},
      {[&] { return done(f.api.platform.platformHealth()); }, "GET /health", nullptr},
  };
  for (const auto &c : cases) {
    run(c.call());
    EXPECT_EQ(f.last(), QString::fromLatin1(c.request));
    EXPECT_EQ(f.lastBody(), c.body) << c.request;
  }
}

TEST(TenancyApi, WritesClearTheCacheButPasswordChangesDoNot) {
  Fixture f;
  // This cached GET is the marker: the count stays 1 after the password change and drops to 0 once
  // a member is added.
  run(f.client.get(u"/api/erp/classes"_s));
  run(f.api.auth.changePassword(u"a"_s, u"b"_s));
  EXPECT_EQ(f.client.cachedCount(), 1);
  Json body{{"email", "n@x"}, {"full_name", "N"}, {"role", "staff"}};
  run(f.api.tenancy.addMember(body));
  EXPECT_EQ(f.client.cachedCount(), 0);
}
