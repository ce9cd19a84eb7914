// A password set for someone else ends every session the old one opened: its refresh token no
// longer renews and its access tokens, for the account and for the school, are refused; the new
// password signs in. A user's own change ends the other sessions and keeps the one that made it.
#include "e2e/sign_ins.h"

#include <functional>
#include <map>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using PasswordResetsE2e = SignInsTest;

TEST_F(PasswordResetsE2e, AResetEndsTheSessionsOfTheOldPassword) {
  const Held office = signInAs(demoEmail("principal"), demoPassword());
  const Held platform = signInAs(demoEmail("superadmin"), demoPassword());
  struct Case {
    const char *what;
    const char *role;
    // the reset, given the target's own sign-in; answers the new password
    std::function<QString(const Held &)> reset;
  };
  const Case cases[] = {
      {"the office's new password for a pupil", "student",
       [&](const Held &h) {
         const QString id = qs(read(h.school, u"/api/erp/students/me/profile"_s)["student"]["id"]);
         return qs(as(office.school, u"/api/erp/student-logins/"_s + id + u"/reset-password"_s)["password"]);
       }},
      {"the office's new password for a parent", "parent",
       [&](const Held &h) {
         const QString id = qs(read(h.school, u"/api/erp/guardians/me"_s)["id"]);
         return qs(as(office.school, u"/api/erp/parent-logins/"_s + id + u"/reset-password"_s)["password"]);
       }},
      {"the principal's new invitation for a member", "teacher",
       [&](const Held &h) {
         const QString id = qs(ApiClient::items(read(h.account, u"/api/tenancy/memberships/me"_s)).at(0)["id"]);
         return qs(as(office.school, u"/api/tenancy/memberships/"_s + id + u"/reset-invite"_s)["temp_password"]);
       }},
      {"the platform's new password for a login", "accountant",
       [&](const Held &) {
         as(platform.account, u"/api/tenancy/schools/admins/reset-password"_s,
            Json{{"email", ss(demoEmail("accountant"))}, {"password", "Fresh-start-2027"}});
         return u"Fresh-start-2027"_s;
       }},
      {"a new school's principal whose password is set again", "teacher",
       [&](const Held &) {
         const Json made = as(platform.account, u"/api/tenancy/schools/provision"_s,
                              Json{{"school", {{"name", "Second Campus"}, {"slug", "second-campus"}, {"plan", "basic"}}},
                                   {"admin", {{"email", ss(demoEmail("teacher"))}}},
                                   {"reset_existing_password", true}});
         return qs(made["temp_password"]);
       }},
  };
  // a role reset twice starts the second time from the password the first gave
  std::map<std::string, QString> current;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString before = current.contains(c.role) ? current[c.role] : demoPassword();
    const Held held = signInAs(demoEmail(c.role), before);
    ASSERT_FALSE(held.school.isEmpty());
    ASSERT_EQ(statusOf(held.school, u"/api/auth/me"_s), 200);
    const QString fresh = c.reset(held);
    ASSERT_FALSE(fresh.isEmpty());
    current[c.role] = fresh;

    EXPECT_EQ(renewStatus(held.refresh), 401);
    EXPECT_EQ(statusOf(held.account, u"/api/auth/me"_s), 401);
    EXPECT_EQ(statusOf(held.school, u"/api/auth/me"_s), 401);
    EXPECT_EQ(failureOf(client->post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail(c.role))}, {"password", ss(before)}})).status,
              401);
    const Held after = signInAs(demoEmail(c.role), fresh);
    EXPECT_EQ(statusOf(after.school, u"/api/auth/me"_s), 200);
    EXPECT_EQ(renewStatus(after.refresh), 200);
  }
  // the office's and the platform's own sessions go on
  EXPECT_EQ(statusOf(office.school, u"/api/auth/me"_s), 200);
  EXPECT_EQ(renewStatus(office.refresh), 200);
  EXPECT_EQ(statusOf(platform.account, u"/api/auth/me"_s), 200);
}

TEST_F(PasswordResetsE2e, AnOwnChangeEndsTheOtherSessionsAndKeepsThisOne) {
  const Held here = signInAs(demoEmail("principal"), demoPassword());
  const Held elsewhere = signInAs(demoEmail("principal"), demoPassword());
  as(here.school, u"/api/auth/change-password"_s,
     Json{{"current_password", ss(demoPassword())}, {"new_password", "a-new-pass-42"}});

  EXPECT_EQ(renewStatus(elsewhere.refresh), 401);
  EXPECT_EQ(statusOf(elsewhere.account, u"/api/auth/me"_s), 401);
  EXPECT_EQ(statusOf(elsewhere.school, u"/api/erp/classes"_s), 401);

  EXPECT_EQ(statusOf(here.school, u"/api/erp/classes"_s), 200);
  EXPECT_EQ(statusOf(here.account, u"/api/auth/me"_s), 200);
  EXPECT_EQ(renewStatus(here.refresh), 200);
  EXPECT_EQ(statusOf(signInAs(demoEmail("principal"), u"a-new-pass-42"_s).school, u"/api/auth/me"_s), 200);
}

} // namespace
