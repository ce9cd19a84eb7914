#pragma once
// Every route of a school's office that sets a password, switches a login or names a login's
// e-mail, tried by one member of the school (the sender) with the e-mail of an account that signs
// in elsewhere, and that account read back by signing in as it: its own password, its sessions
// and its schools stand, and no password the sender was handed signs in; a login the routes linked
// here is still reset by the school that made it. A route whose page the sender is not given is
// refused it (403) before it reaches the account.
#include "e2e/added_members.h"
#include "e2e/sign_ins.h"

#include <functional>

namespace kavrel::e2e {

// A write's status and reply, refused or not.
struct Outcome {
  int status = 0;
  Json body;
  QString detail() const { return body.is_object() ? qs(body.value("detail", Json(""))) : QString(); }
  QString password() const {
    for (const char *key : {"password", "temp_password"})
      if (body.is_object() && body.value(key, Json()).is_string()) return qs(body[key]);
    return {};
  }
};

// Accounts of the README that sign in elsewhere: other schools' owners, the platform
// administrator and the college's principal.
inline const char *const accountsElsewhere[] = {"owner@greenvalley.example", "principal@stxaviers.example",
                                                "superadmin@demo.kavrel.example", "college@demo.kavrel.example"};

// The logins among them that a school of the README made, with that school's principal: linked
// by another school, each is still reset by its own.
struct HomeOffice {
  const char *account, *principal;
};
inline const HomeOffice homeOffices[] = {{"college@demo.kavrel.example", "college@demo.kavrel.example"},
                                         {"owner@greenvalley.example", "owner@greenvalley.example"}};

class AccountRoutesTest : public SignInsTest {
public: // the route table's lambdas drive the fixture
  void SetUp() override {
    SignInsTest::SetUp();
    office = signInAs(demoEmail("principal"), demoPassword());
    school = qs(ApiClient::items(read(office.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
    sender = office;
  }

  Outcome send(const char *method, const QString &path, Json body, const QString &token = {}) {
    client->setToken(token.isEmpty() ? sender.school : token);
    try {
      if (QByteArray(method) == "PATCH") return {200, test::run(client->patch(path, std::move(body)))};
      if (QByteArray(method) == "PUT") return {200, test::run(client->put(path, std::move(body)))};
      if (QByteArray(method) == "DELETE") return {200, test::run(client->del(path))};
      return {200, test::run(client->postAs(path, std::move(body), *client->token()))};
    } catch (const ApiError &e) {
      return {e.status, Json{{"detail", ss(e.message)}}};
    }
  }

  // Whether the sender is let into `page`: the principal into all, office staff into the page it
  // was given; "principal" is the principal's Members page, "open" what anyone may send.
  bool letInto(const QString &page) const {
    return page == u"open"_s || opens == u"*"_s || (page != u"principal"_s && !page.isEmpty() && page == opens);
  }
  // False, with the refusal checked, when the sender is not let into the route being tried.
  bool letIn(const Outcome &a) {
    if (letInto(trying)) return true;
    EXPECT_EQ(a.status, 403) << a.body.dump();
    return false;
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

  // The sign-in's token for `schoolId`, in the first role it holds there.
  QString schoolToken(const Held &held, const QString &schoolId) {
    for (const Json &m : ApiClient::items(read(held.account, u"/api/tenancy/memberships/me"_s)))
      if (qs(m["school_id"]) == schoolId)
        return qs(as(held.account, u"/api/tenancy/context/switch"_s, Json{{"school_id", m["school_id"]}, {"role", m["role"]}})["access_token"]);
    ADD_FAILURE() << "no membership of " << schoolId.toStdString();
    return {};
  }

  // The school that made the login still resets it after another linked it, and the person then
  // signs in with the new password and keeps every school: a link is no takeover.
  void expectHomeStillResets(const QString &email, const QString &principal, const QString &homeSchool) {
    const Held home = signInAs(principal, demoPassword());
    const QString token = schoolToken(home, homeSchool);
    const auto before = ApiClient::items(read(home.account, u"/api/tenancy/memberships/me"_s));
    const Outcome reset = send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", ss(email)}}, token);
    ASSERT_EQ(reset.status, 200) << "the school that made the login is refused its reset: " << reset.detail().toStdString();
    const Json again = login(email, reset.password());
    EXPECT_EQ(ApiClient::items(read(qs(again["access_token"]), u"/api/tenancy/memberships/me"_s)).size(), before.size());
  }

  // The principal names `email` on the guardian.
  void giveGuardian(const QString &student, const QString &guardian, const QString &email) {
    for (const Json &g : ApiClient::items(read(office.school, u"/api/erp/students/"_s + student + u"/guardians"_s)))
      if (qs(g["id"]) == guardian)
        ASSERT_EQ(send("PATCH", u"/api/erp/guardians/"_s + guardian,
                       Json{{"first_name", g["first_name"]}, {"relation", g["relation"]}, {"email", ss(email)}}, office.school)
                      .status,
                  200);
  }

  // Every route of the table tried by the sender with each account's e-mail, and each account
  // read back as itself.
  void tryEveryAccountRoute(const std::vector<const char *> &emails);

  // Signing out ends the sign-in it is sent from, by its refresh token or by its bearer alone:
  // its access tokens and its renewal are refused; another sign-in of the account goes on.
  void expectSignOutEnds(const QString &email, const QString &password) {
    const Held byRefresh = signInAs(email, password);
    as(byRefresh.account, u"/api/auth/logout"_s, Json{{"refresh_token", ss(byRefresh.refresh)}});
    EXPECT_EQ(statusOf(byRefresh.account, u"/api/auth/me"_s), 401);
    if (!byRefresh.school.isEmpty()) EXPECT_EQ(statusOf(byRefresh.school, u"/api/auth/me"_s), 401);
    EXPECT_EQ(renewStatus(byRefresh.refresh), 401);

    const Held other = signInAs(email, password);
    const Held byToken = signInAs(email, password);
    as(byToken.school.isEmpty() ? byToken.account : byToken.school, u"/api/auth/logout"_s, Json::object());
    EXPECT_EQ(statusOf(byToken.school.isEmpty() ? byToken.account : byToken.school, u"/api/auth/me"_s), 401);
    EXPECT_EQ(renewStatus(byToken.refresh), 401);
    EXPECT_EQ(statusOf(other.school.isEmpty() ? other.account : other.school, u"/api/auth/me"_s), 200);
  }

  Held office, sender; // the principal, who names the e-mails; the member who sends the routes
  QString opens = u"*"_s; // the page the sender is given ("*": all of them)
  QString trying;         // the page of the route being tried
  QString school;
  QSet<QString> used;
};

// An office route that changes an account, tried with an e-mail: the passwords handed on the way.
struct AccountRoute {
  const char *what;
  const char *page; // the page that lets office staff send it (see letInto)
  std::function<QStringList(AccountRoutesTest &, const QString &email)> tryWith;
};

inline const std::vector<AccountRoute> &accountRoutes() {
  static const std::vector<AccountRoute> routes{
      {"a pupil's login made from the pupil's e-mail", "admission::/students",
       [](AccountRoutesTest &t, const QString &email) {
         const QString student = t.freshFamily().first;
         EXPECT_EQ(t.send("PATCH", u"/api/erp/students/"_s + student, Json{{"profile", {{"email", ss(email)}}}}, t.office.school).status,
                   200);
         const Outcome made = t.send("POST", u"/api/erp/student-logins"_s, Json{{"student_id", ss(student)}});
         if (!t.letIn(made)) return QStringList{made.password()};
         EXPECT_EQ(made.status, 409);
         EXPECT_TRUE(made.detail().contains(u"already belongs to another account"_s)) << made.body.dump();
         return QStringList{made.password()};
       }},
      {"an admission's pupil account", "admission::/students",
       [](AccountRoutesTest &t, const QString &email) {
         const Outcome made = t.send("POST", u"/api/tenancy/schools/me/members"_s,
                                    Json{{"email", ss(email)}, {"full_name", "New Pupil"}, {"role", "student"}});
         if (t.letIn(made)) EXPECT_EQ(made.status, 409);
         return QStringList{made.password()};
       }},
      {"a parent login, its reset and its switch", "",
       [](AccountRoutesTest &t, const QString &email) {
         const auto [student, guardian] = t.freshFamily();
         t.giveGuardian(student, guardian, email);
         const Outcome made = t.send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(student)}});
         QStringList handed{made.password()};
         if (!t.letIn(made)) {
           // refused the login, the sender is refused the reset and the switch of one the principal makes
           if (!email.startsWith(u"superadmin"_s))
             EXPECT_EQ(t.send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(student)}}, t.office.school).status, 200);
           EXPECT_EQ(t.send("POST", u"/api/erp/parent-logins/"_s + guardian + u"/reset-password"_s, Json::object()).status, 403);
           EXPECT_EQ(t.send("PATCH", u"/api/erp/parent-logins/"_s + guardian, Json{{"is_active", false}}).status, 403);
           return handed;
         }
         if (made.status != 200) {
           EXPECT_EQ(made.status, 409); // the platform's own account is no parent's login
           return handed;
         }
         EXPECT_EQ(made.body.value("existed", Json()), true);
         const Outcome reset = t.send("POST", u"/api/erp/parent-logins/"_s + guardian + u"/reset-password"_s, Json::object());
         EXPECT_EQ(reset.status, 409);
         EXPECT_TRUE(reset.detail().contains(u"changes their own password"_s)) << reset.body.dump();
         handed << reset.password();
         // the switch acts on this school's parent login alone
         EXPECT_EQ(t.send("PATCH", u"/api/erp/parent-logins/"_s + guardian, Json{{"is_active", false}}).status, 200);
         return handed;
       }},
      {"a member's invite reset", "principal",
       [](AccountRoutesTest &t, const QString &email) {
         const Json member{{"email", ss(email)}, {"full_name", "Added"}, {"role", "staff"}, {"status", "active"}};
         const QString members = u"/api/tenancy/schools/"_s + t.school + u"/rbac/members"_s;
         const Outcome added = t.send("POST", members, member, t.sender.account);
         if (!t.letIn(added)) {
           // nor does it reset the invite of a member the principal adds
           const Outcome byPrincipal = t.send("POST", members, member, t.office.account);
           if (byPrincipal.status == 200)
             EXPECT_EQ(t.send("POST", u"/api/tenancy/memberships/"_s + qs(byPrincipal.body.value("id", Json(""))) + u"/reset-invite"_s,
                              Json::object(), t.sender.account)
                           .status,
                       403);
           return QStringList{added.password()};
         }
         if (added.status != 200) {
           EXPECT_EQ(added.status, 409); // the platform's own account joins no school
           return QStringList{added.password()};
         }
         const Outcome reset = t.send("POST", u"/api/tenancy/memberships/"_s + qs(added.body.value("id", Json(""))) + u"/reset-invite"_s,
                                     Json::object(), t.sender.account);
         EXPECT_EQ(reset.status, 409);
         return QStringList{added.password(), reset.password()};
       }},
      {"the staff list's new password", "employee::/staff",
       [](AccountRoutesTest &t, const QString &email) {
         const Outcome set = t.send("POST", u"/api/tenancy/schools/me/members/password"_s,
                                   Json{{"email", ss(email)}, {"full_name", "Someone"}, {"role", "teacher"}});
         if (t.letIn(set)) EXPECT_EQ(set.status, 409);
         return QStringList{set.password()};
       }},
      {"the staff edit's role sync", "employee::/staff",
       [](AccountRoutesTest &t, const QString &email) {
         // a member of staff here (the invite above) changes role here alone
         const Outcome role = t.send("PATCH", u"/api/tenancy/schools/me/members/role"_s, Json{{"email", ss(email)}, {"role", "hr"}});
         if (t.letIn(role)) EXPECT_LT(role.status, 500);
         return QStringList{role.password()};
       }},
      {"the reset e-mail", "open",
       [](AccountRoutesTest &t, const QString &email) {
         // it says what the sign-in screen expects, and sends and hands nothing
         const Outcome forgot = t.send("POST", u"/api/auth/forgot-password"_s, Json{{"email", ss(email)}});
         EXPECT_EQ(forgot.status, 200);
         return QStringList{forgot.password()};
       }},
  };
  return routes;
}

inline void AccountRoutesTest::tryEveryAccountRoute(const std::vector<const char *> &emails) {
  for (const char *account : emails) {
    SCOPED_TRACE(account);
    const QString email = QString::fromLatin1(account);
    const Held own = signInAs(email, demoPassword());
    const auto before = ApiClient::items(read(own.account, u"/api/tenancy/memberships/me"_s));
    QStringList handed;
    for (const AccountRoute &route : accountRoutes()) {
      SCOPED_TRACE(route.what);
      trying = QString::fromLatin1(route.page);
      handed << route.tryWith(*this, email);
    }
    // read back as the account itself: its own password, its sessions and its schools stand
    for (const QString &password : handed)
      if (!password.isEmpty()) EXPECT_EQ(signInStatus(email, password), 401) << "a password the office was handed signs in";
    const int ownSignIn = signInStatus(email, demoPassword()), ownSession = statusOf(own.account, u"/api/auth/me"_s);
    EXPECT_EQ(ownSignIn, 200) << "the account's own password no longer signs in";
    EXPECT_EQ(ownSession, 200) << "the account's own sign-in was ended";
    if (!own.school.isEmpty()) EXPECT_EQ(statusOf(own.school, u"/api/auth/me"_s), 200);
    EXPECT_EQ(renewStatus(own.refresh), 200);
    if (ownSignIn != 200 || ownSession != 200) continue;
    const auto after = ApiClient::items(read(qs(login(email, demoPassword())["access_token"]), u"/api/tenancy/memberships/me"_s));
    for (const Json &m : before) {
      const bool kept = std::any_of(after.begin(), after.end(), [&](const Json &n) {
        return n["id"] == m["id"] && n["status"] == m["status"];
      });
      EXPECT_TRUE(kept) << m.dump();
    }
    EXPECT_EQ(read(own.account, u"/api/auth/me"_s)["is_superadmin"], email.startsWith(u"superadmin"_s));
    // a membership the routes added here leaves the login with the school that made it
    const bool linked = std::any_of(after.begin(), after.end(), [&](const Json &n) {
      return std::none_of(before.begin(), before.end(), [&](const Json &m) { return m["id"] == n["id"]; });
    });
    for (const HomeOffice &h : homeOffices)
      if (linked && email == QString::fromLatin1(h.account)) {
        const QString homeSchool = qs(before.at(0)["school_id"]);
        expectHomeStillResets(email, QString::fromLatin1(h.principal), homeSchool);
      }
  }
}

} // namespace kavrel::e2e
