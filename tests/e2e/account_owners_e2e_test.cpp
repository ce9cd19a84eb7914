// An account is changed only by whom it belongs to: no route of a school's office sets a
// password for, or switches off, an account that signs in elsewhere (another school, the college,
// the platform), whatever e-mail the office gives its pupils, parents and staff; the school's own
// logins still get made, reset and switched. An ended session stays ended.
#include "core/api/kavrel_api.h"
#include "core/forms/row_actions.h"
#include "e2e/sign_ins.h"

#include <functional>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// A write's status and reply, refused or not.
struct Answer {
  int status = 0;
  Json body;
  QString detail() const { return body.is_object() ? qs(body.value("detail", Json(""))) : QString(); }
  QString password() const {
    for (const char *key : {"password", "temp_password"})
      if (body.is_object() && body.value(key, Json()).is_string()) return qs(body[key]);
    return {};
  }
};

class AccountOwnersE2e : public SignInsTest {
public: // the path table's lambdas drive the fixture
  void SetUp() override {
    SignInsTest::SetUp();
    office = signInAs(demoEmail("principal"), demoPassword());
    school = qs(ApiClient::items(read(office.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
  }

  Answer send(const char *method, const QString &path, Json body, const QString &token = {}) {
    client->setToken(token.isEmpty() ? office.school : token);
    try {
      if (QByteArray(method) == "PATCH") return {200, test::run(client->patch(path, std::move(body)))};
      if (QByteArray(method) == "PUT") return {200, test::run(client->put(path, std::move(body)))};
      return {200, test::run(client->postAs(path, std::move(body), *client->token()))};
    } catch (const ApiError &e) {
      return {e.status, Json{{"detail", ss(e.message)}}};
    }
  }

  // A pupil with no login yet, and the guardian its parent login is made for, with none yet.
  std::pair<QString, QString> freshFamily() {
    for (const Json &klass : ApiClient::items(read(office.school, u"/api/erp/classes"_s))) {
      const auto rows = ApiClient::items(read(office.school, u"/api/erp/parent-logins?class_id="_s + qs(klass["id"])));
      std::map<std::string, std::vector<Json>> byStudent;
      for (const Json &row : rows) byStudent[row["student_id"].get<std::string>()].push_back(row);
      for (auto &[student, guardians] : byStudent) {
        if (used.contains(qstr(student))) continue;
        // the parent login is made for the first guardian by relation
        std::sort(guardians.begin(), guardians.end(), [](const Json &a, const Json &b) { return a["relation"] < b["relation"]; });
        if (guardians.front()["has_login"] == true) continue;
        const Json pupil = read(office.school, u"/api/erp/students/"_s + qstr(student));
        if (pupil["user_id"].is_string()) continue;
        used.insert(qstr(student));
        return {qstr(student), qs(guardians.front()["guardian_id"])};
      }
    }
    ADD_FAILURE() << "no family without a login is left";
    return {};
  }

  static QString qstr(const std::string &s) { return QString::fromStdString(s); }

  void giveGuardian(const QString &student, const QString &guardian, const QString &email) {
    for (const Json &g : ApiClient::items(read(office.school, u"/api/erp/students/"_s + student + u"/guardians"_s)))
      if (qs(g["id"]) == guardian)
        ASSERT_EQ(send("PATCH", u"/api/erp/guardians/"_s + guardian,
                       Json{{"first_name", g["first_name"]}, {"relation", g["relation"]}, {"email", ss(email)}})
                      .status,
                  200);
  }

  Held office;
  QString school;
  QSet<QString> used;
};

// Each takeover path an office has, given an e-mail: the passwords it was handed on the way.
struct Path {
  const char *what;
  std::function<QStringList(AccountOwnersE2e &, const QString &email)> tryWith;
};

TEST_F(AccountOwnersE2e, NoOfficeRouteChangesAnAccountThatSignsInElsewhere) {
  const Path paths[] = {
      {"a pupil's login made from the pupil's e-mail",
       [](AccountOwnersE2e &t, const QString &email) {
         const QString student = t.freshFamily().first;
         EXPECT_EQ(t.send("PATCH", u"/api/erp/students/"_s + student, Json{{"profile", {{"email", ss(email)}}}}).status, 200);
         const Answer made = t.send("POST", u"/api/erp/student-logins"_s, Json{{"student_id", ss(student)}});
         EXPECT_EQ(made.status, 409);
         EXPECT_TRUE(made.detail().contains(u"already belongs to another account"_s)) << made.body.dump();
         return QStringList{made.password()};
       }},
      {"an admission's pupil account",
       [](AccountOwnersE2e &t, const QString &email) {
         const Answer made = t.send("POST", u"/api/tenancy/schools/me/members"_s,
                                    Json{{"email", ss(email)}, {"full_name", "New Pupil"}, {"role", "student"}});
         EXPECT_EQ(made.status, 409);
         return QStringList{made.password()};
       }},
      {"a parent login, its reset and its switch",
       [](AccountOwnersE2e &t, const QString &email) {
         const auto [student, guardian] = t.freshFamily();
         t.giveGuardian(student, guardian, email);
         const Answer made = t.send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(student)}});
         QStringList handed{made.password()};
         if (made.status != 200) {
           EXPECT_EQ(made.status, 409); // the platform's own account is no parent's login
           return handed;
         }
         EXPECT_EQ(made.body.value("existed", Json()), true);
         const Answer reset = t.send("POST", u"/api/erp/parent-logins/"_s + guardian + u"/reset-password"_s, Json::object());
         EXPECT_EQ(reset.status, 409);
         EXPECT_TRUE(reset.detail().contains(u"changes their own password"_s)) << reset.body.dump();
         handed << reset.password();
         // the switch acts on this school's parent login alone
         EXPECT_EQ(t.send("PATCH", u"/api/erp/parent-logins/"_s + guardian, Json{{"is_active", false}}).status, 200);
         return handed;
       }},
      {"a member's invite reset",
       [](AccountOwnersE2e &t, const QString &email) {
         const Answer added = t.send("POST", u"/api/tenancy/schools/"_s + t.school + u"/rbac/members"_s,
                                     Json{{"email", ss(email)}, {"full_name", "Added"}, {"role", "staff"}, {"status", "active"}},
                                     t.office.account);
         if (added.status != 200) {
           EXPECT_EQ(added.status, 409); // the platform's own account joins no school
           return QStringList{added.password()};
         }
         const Answer reset = t.send("POST", u"/api/tenancy/memberships/"_s + qs(added.body.value("id", Json(""))) + u"/reset-invite"_s,
                                     Json::object(), t.office.account);
         EXPECT_EQ(reset.status, 409);
         return QStringList{added.password(), reset.password()};
       }},
      {"the staff list's new password",
       [](AccountOwnersE2e &t, const QString &email) {
         const Answer set = t.send("POST", u"/api/tenancy/schools/me/members/password"_s,
                                   Json{{"email", ss(email)}, {"full_name", "Someone"}, {"role", "teacher"}});
         EXPECT_EQ(set.status, 409);
         return QStringList{set.password()};
       }},
      {"the staff edit's role sync and the reset e-mail",
       [](AccountOwnersE2e &t, const QString &email) {
         // a member of staff here (the invite above) changes role here alone; the e-mail sends nothing
         EXPECT_LT(t.send("PATCH", u"/api/tenancy/schools/me/members/role"_s, Json{{"email", ss(email)}, {"role", "hr"}}).status, 500);
         const Answer forgot = t.send("POST", u"/api/auth/forgot-password"_s, Json{{"email", ss(email)}});
         EXPECT_EQ(forgot.status, 200);
         return QStringList{forgot.password()};
       }},
  };
  const char *const accounts[] = {"owner@greenvalley.example", "principal@stxaviers.example",
                                  "superadmin@demo.kavrel.example", "college@demo.kavrel.example"};
  for (const char *account : accounts) {
    SCOPED_TRACE(account);
    const QString email = QString::fromLatin1(account);
    const Held own = signInAs(email, demoPassword());
    const auto before = ApiClient::items(read(own.account, u"/api/tenancy/memberships/me"_s));
    QStringList handed;
    for (const Path &p : paths) {
      SCOPED_TRACE(p.what);
      handed << p.tryWith(*this, email);
    }
    // read back as the account itself: its own password, its sessions and its schools stand
    EXPECT_EQ(signInStatus(email, demoPassword()), 200);
    for (const QString &password : handed)
      if (!password.isEmpty()) EXPECT_EQ(signInStatus(email, password), 401) << "a password the office was handed signs in";
    EXPECT_EQ(statusOf(own.account, u"/api/auth/me"_s), 200);
    if (!own.school.isEmpty()) EXPECT_EQ(statusOf(own.school, u"/api/auth/me"_s), 200);
    EXPECT_EQ(renewStatus(own.refresh), 200);
    const auto after = ApiClient::items(read(qs(login(email, demoPassword())["access_token"]), u"/api/tenancy/memberships/me"_s));
    for (const Json &m : before) {
      const bool kept = std::any_of(after.begin(), after.end(), [&](const Json &n) {
        return n["id"] == m["id"] && n["status"] == m["status"];
      });
      EXPECT_TRUE(kept) << m.dump();
    }
    EXPECT_EQ(read(own.account, u"/api/auth/me"_s)["is_superadmin"], email.startsWith(u"superadmin"_s));
  }
}

TEST_F(AccountOwnersE2e, TheSchoolsOwnLoginsAreStillMadeResetAndSwitched) {
  {
    SCOPED_TRACE("a pupil with a new e-mail");
    const QString student = freshFamily().first;
    send("PATCH", u"/api/erp/students/"_s + student, Json{{"profile", {{"email", "new.pupil@family.example"}}}});
    const Answer made = send("POST", u"/api/erp/student-logins"_s, Json{{"student_id", ss(student)}});
    ASSERT_EQ(made.status, 200);
    EXPECT_EQ(signInStatus(u"new.pupil@family.example"_s, made.password()), 200);
  }
  {
    SCOPED_TRACE("a guardian with a new e-mail: a login, a reset, a switch off and on");
    const auto [student, guardian] = freshFamily();
    giveGuardian(student, guardian, u"new.parent@family.example"_s);
    const Answer made = send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(student)}});
    ASSERT_EQ(made.status, 200);
    EXPECT_EQ(made.body.value("existed", Json()), false);
    const Held first = signInAs(u"new.parent@family.example"_s, made.password());
    const Answer reset = send("POST", u"/api/erp/parent-logins/"_s + guardian + u"/reset-password"_s, Json::object());
    ASSERT_EQ(reset.status, 200);
    EXPECT_EQ(signInStatus(u"new.parent@family.example"_s, made.password()), 401);
    EXPECT_EQ(statusOf(first.school, u"/api/auth/me"_s), 401);
    const Held held = signInAs(u"new.parent@family.example"_s, reset.password());
    ASSERT_FALSE(held.school.isEmpty());

    EXPECT_EQ(send("PATCH", u"/api/erp/parent-logins/"_s + guardian, Json{{"is_active", false}}).status, 200);
    EXPECT_EQ(signInStatus(u"new.parent@family.example"_s, reset.password()), 401);
    EXPECT_EQ(send("PATCH", u"/api/erp/parent-logins/"_s + guardian, Json{{"is_active", true}}).status, 200);
    // on again: the lost phone's tokens stay dead, a fresh sign-in works
    EXPECT_EQ(statusOf(held.school, u"/api/auth/me"_s), 401);
    EXPECT_EQ(statusOf(held.account, u"/api/auth/me"_s), 401);
    EXPECT_EQ(renewStatus(held.refresh), 401);
    EXPECT_EQ(statusOf(signInAs(u"new.parent@family.example"_s, reset.password()).school, u"/api/erp/guardians/me"_s), 200);
  }
  {
    SCOPED_TRACE("a member only this school has: the invite reset and the staff list's new password");
    const Answer added = send("POST", u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s,
                              Json{{"email", "new.member@demo.kavrel.example"}, {"full_name", "New Member"},
                                   {"role", "staff"}, {"status", "active"}},
                              office.account);
    ASSERT_EQ(added.status, 200);
    const Answer reset = send("POST", u"/api/tenancy/memberships/"_s + qs(added.body.value("id", Json(""))) + u"/reset-invite"_s,
                              Json::object(), office.account);
    ASSERT_EQ(reset.status, 200);
    const Held held = signInAs(u"new.member@demo.kavrel.example"_s, reset.password());
    const Answer fresh = send("POST", u"/api/tenancy/schools/me/members/password"_s,
                              Json{{"email", "new.member@demo.kavrel.example"}, {"full_name", "New Member"}, {"role", "staff"}});
    ASSERT_EQ(fresh.status, 200);
    EXPECT_EQ(statusOf(held.school, u"/api/auth/me"_s), 401);
    EXPECT_EQ(renewStatus(held.refresh), 401);
    EXPECT_EQ(signInStatus(u"new.member@demo.kavrel.example"_s, reset.password()), 401);
    EXPECT_EQ(signInStatus(u"new.member@demo.kavrel.example"_s, fresh.password()), 200);
    // the role sync changes this school's membership; the old role's token is refused
    const Held staff = signInAs(u"new.member@demo.kavrel.example"_s, fresh.password());
    const Answer role = send("PATCH", u"/api/tenancy/schools/me/members/role"_s,
                             Json{{"email", "new.member@demo.kavrel.example"}, {"role", "hr"}});
    ASSERT_EQ(role.status, 200);
    EXPECT_EQ(role.body.value("role", Json()), "hr");
    EXPECT_EQ(statusOf(staff.school, u"/api/auth/me"_s), 401);
    EXPECT_EQ(statusOf(staff.account, u"/api/auth/me"_s), 200);
    // and the principal's own role never follows a staff record
    EXPECT_EQ(send("PATCH", u"/api/tenancy/schools/me/members/role"_s, Json{{"email", ss(demoEmail("principal"))}, {"role", "teacher"}})
                  .status,
              409);
  }
}

// The staff list's role sync is the office's for the others it keeps: the clerk given the staff
// page changes a member's role, and never its own.
TEST_F(AccountOwnersE2e, AClerkOfTheStaffPageSyncsOthersRolesAndNeverItsOwn) {
  const Held clerk = signInAs(demoEmail("accountant"), demoPassword());
  const QString staff = qs(read(clerk.school, u"/api/erp/staff/me"_s)["id"]);
  ASSERT_EQ(send("PUT", u"/api/erp/settings/employee_privileges"_s,
                 Json{{"value", {{"employees", Json::array({Json{{"id", ss(staff)}, {"granted", {"employee::/staff"}}}})}}}})
                .status,
            200);
  const Held granted = signInAs(demoEmail("accountant"), demoPassword());
  ASSERT_EQ(send("POST", u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s,
                 Json{{"email", "synced.member@demo.kavrel.example"}, {"full_name", "Synced Member"}, {"role", "staff"},
                      {"status", "active"}},
                 office.account)
                .status,
            200);
  const Answer other = send("PATCH", u"/api/tenancy/schools/me/members/role"_s,
                            Json{{"email", "synced.member@demo.kavrel.example"}, {"role", "teacher"}}, granted.school);
  EXPECT_EQ(other.status, 200) << other.detail().toStdString();
  for (const char *role : {"hr", "teacher"}) {
    SCOPED_TRACE(role);
    const Answer own = send("PATCH", u"/api/tenancy/schools/me/members/role"_s,
                            Json{{"email", ss(demoEmail("accountant"))}, {"role", role}}, granted.school);
    EXPECT_EQ(own.status, 409);
    EXPECT_TRUE(own.detail().contains(u"Members page"_s)) << own.detail().toStdString();
  }
  // its own record saved with the role it holds is no change, and no fault
  EXPECT_EQ(send("PATCH", u"/api/tenancy/schools/me/members/role"_s,
                 Json{{"email", ss(demoEmail("accountant"))}, {"role", "accountant"}}, granted.school)
                .status,
            200);
  EXPECT_EQ(statusOf(granted.school, u"/api/auth/me"_s), 200) << "the clerk's own sign-in stands";
}

TEST_F(AccountOwnersE2e, AParentLoginOfTwoSchoolsIsSwitchedHereAlone) {
  const QString email = u"owner@greenvalley.example"_s;
  const auto [student, guardian] = freshFamily();
  giveGuardian(student, guardian, email);
  ASSERT_EQ(send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(student)}}).status, 200);
  Held own = signInAs(email, demoPassword());
  for (const Json &m : ApiClient::items(read(own.account, u"/api/tenancy/memberships/me"_s)))
    if (qs(m["school_id"]) != school)
      own.school = qs(as(own.account, u"/api/tenancy/context/switch"_s, Json{{"school_id", m["school_id"]}, {"role", m["role"]}})["access_token"]);
  const QString asParent = qs(as(own.account, u"/api/tenancy/context/switch"_s,
                                 Json{{"school_id", ss(school)}, {"role", "parent"}})["access_token"]);
  ASSERT_EQ(statusOf(asParent, u"/api/erp/guardians/me"_s), 200);

  ASSERT_EQ(send("PATCH", u"/api/erp/parent-logins/"_s + guardian, Json{{"is_active", false}}).status, 200);
  EXPECT_EQ(statusOf(asParent, u"/api/erp/guardians/me"_s), 401);
  EXPECT_EQ(statusOf(own.school, u"/api/auth/me"_s), 200) << "the owner is not locked out of its own school";
  EXPECT_EQ(signInStatus(email, demoPassword()), 200);
  ASSERT_EQ(send("PATCH", u"/api/erp/parent-logins/"_s + guardian, Json{{"is_active", true}}).status, 200);
  // on again, the sign-in the school ended stays ended here; a fresh one comes in
  EXPECT_EQ(statusOf(asParent, u"/api/erp/guardians/me"_s), 401);
  client->setToken(own.account);
  EXPECT_EQ(failureOf(client->postAs(u"/api/tenancy/context/switch"_s, Json{{"school_id", ss(school)}, {"role", "parent"}},
                                     own.account))
                .status,
            403);
  const Held again = signInAs(email, demoPassword());
  const QString fresh = qs(as(again.account, u"/api/tenancy/context/switch"_s,
                              Json{{"school_id", ss(school)}, {"role", "parent"}})["access_token"]);
  EXPECT_EQ(statusOf(fresh, u"/api/erp/guardians/me"_s), 200);
}

TEST_F(AccountOwnersE2e, SignOutEndsItsSessionAccessTokenIncluded) {
  const Held byRefresh = signInAs(demoEmail("teacher"), demoPassword());
  as(byRefresh.account, u"/api/auth/logout"_s, Json{{"refresh_token", ss(byRefresh.refresh)}});
  EXPECT_EQ(statusOf(byRefresh.account, u"/api/auth/me"_s), 401);
  EXPECT_EQ(statusOf(byRefresh.school, u"/api/auth/me"_s), 401);
  EXPECT_EQ(renewStatus(byRefresh.refresh), 401);

  // the bearer alone ends its sign-in too; another sign-in of the same account goes on
  const Held other = signInAs(demoEmail("teacher"), demoPassword());
  const Held byToken = signInAs(demoEmail("teacher"), demoPassword());
  as(byToken.school, u"/api/auth/logout"_s, Json::object());
  EXPECT_EQ(statusOf(byToken.school, u"/api/auth/me"_s), 401);
  EXPECT_EQ(renewStatus(byToken.refresh), 401);
  EXPECT_EQ(statusOf(other.school, u"/api/auth/me"_s), 200);
}

// The employee list's "Generate new password" through the client's own row action: the new
// sign-in for a member only this school has, the service's sentence for one that signs in elsewhere.
TEST_F(AccountOwnersE2e, TheStaffListShowsTheNewSignInOrTheServicesSentence) {
  client->setToken(office.school);
  KavrelApi api(*client);
  const Json own{{"id", "none"},
                 {"first_name", "Arjun"},
                 {"email", ss(demoEmail("teacher"))},
                 {"profile", {{"role", "Teacher"}}}};
  const QString text = test::run(staffNewPassword(api, own));
  ASSERT_TRUE(text.startsWith(u"Sign-in email: "_s + demoEmail("teacher"))) << text.toStdString();
  const QString password = text.section(u"Password: "_s, 1).section(u'\n', 0, 0);
  EXPECT_EQ(signInStatus(demoEmail("teacher"), password), 200);

  const Json elsewhere{{"id", "none"}, {"first_name", "Owner"}, {"email", "owner@greenvalley.example"}, {"profile", Json::object()}};
  const ApiError refused = failureOf(staffNewPassword(api, elsewhere));
  EXPECT_EQ(refused.status, 409);
  EXPECT_TRUE(refused.message.contains(u"signs in to another school"_s)) << refused.message.toStdString();
}

} // namespace
