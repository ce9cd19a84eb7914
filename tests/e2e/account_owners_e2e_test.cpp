// An account is changed only by whom it belongs to: no route of a school's office sets a
// password for, or switches off, an account that signs in elsewhere (another school, the college,
// the platform), whatever e-mail the office gives its pupils, parents and staff; the school's own
// logins still get made, reset and switched. An ended session stays ended.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/row_actions.h"
#include "core/forms/service_calls.h"
#include "core/forms/staff_forms.h"
#include "e2e/account_routes.h"
#include "support/qstring_print.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// The principal sends the routes: the suite's own office.
class AccountOwnersE2e : public AccountRoutesTest {};

TEST_F(AccountOwnersE2e, NoOfficeRouteChangesAnAccountThatSignsInElsewhere) {
  tryEveryAccountRoute(std::vector<const char *>(std::begin(accountsElsewhere), std::end(accountsElsewhere)));
}

TEST_F(AccountOwnersE2e, TheSchoolsOwnLoginsAreStillMadeResetAndSwitched) {
  {
    SCOPED_TRACE("a pupil with a new e-mail");
    const QString student = freshFamily().first;
    send("PATCH", u"/api/erp/students/"_s + student, Json{{"profile", {{"email", "new.pupil@family.example"}}}});
    const Outcome made = send("POST", u"/api/erp/student-logins"_s, Json{{"student_id", ss(student)}});
    ASSERT_EQ(made.status, 200);
    EXPECT_EQ(signInStatus(u"new.pupil@family.example"_s, made.password()), 200);
  }
  {
    SCOPED_TRACE("a guardian with a new e-mail: a login, a reset, a switch off and on");
    const auto [student, guardian] = freshFamily();
    giveGuardian(student, guardian, u"new.parent@family.example"_s);
    const Outcome made = send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(student)}});
    ASSERT_EQ(made.status, 200);
    EXPECT_EQ(made.body.value("existed", Json()), false);
    const Held first = signInAs(u"new.parent@family.example"_s, made.password());
    const Outcome reset = send("POST", u"/api/erp/parent-logins/"_s + guardian + u"/reset-password"_s, Json::object());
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
    const Outcome added = send("POST", u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s,
                              Json{{"email", "new.member@demo.kavrel.example"}, {"full_name", "New Member"},
                                   {"role", "staff"}, {"status", "active"}},
                              office.account);
    ASSERT_EQ(added.status, 200);
    const Outcome reset = send("POST", u"/api/tenancy/memberships/"_s + qs(added.body.value("id", Json(""))) + u"/reset-invite"_s,
                              Json::object(), office.account);
    ASSERT_EQ(reset.status, 200);
    const Held held = signInAs(u"new.member@demo.kavrel.example"_s, reset.password());
    const Outcome fresh = send("POST", u"/api/tenancy/schools/me/members/password"_s,
                              Json{{"email", "new.member@demo.kavrel.example"}, {"full_name", "New Member"}, {"role", "staff"}});
    ASSERT_EQ(fresh.status, 200);
    EXPECT_EQ(statusOf(held.school, u"/api/auth/me"_s), 401);
    EXPECT_EQ(renewStatus(held.refresh), 401);
    EXPECT_EQ(signInStatus(u"new.member@demo.kavrel.example"_s, reset.password()), 401);
    EXPECT_EQ(signInStatus(u"new.member@demo.kavrel.example"_s, fresh.password()), 200);
    // the role sync changes this school's membership; the old role's token is refused
    const Held staff = signInAs(u"new.member@demo.kavrel.example"_s, fresh.password());
    const Outcome role = send("PATCH", u"/api/tenancy/schools/me/members/role"_s,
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
  giveOnePage(*client, office.school, staff, u"employee::/staff"_s);
  const Held granted = signInAs(demoEmail("accountant"), demoPassword());
  ASSERT_EQ(send("POST", u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s,
                 Json{{"email", "synced.member@demo.kavrel.example"}, {"full_name", "Synced Member"}, {"role", "staff"},
                      {"status", "active"}},
                 office.account)
                .status,
            200);
  const Outcome other = send("PATCH", u"/api/tenancy/schools/me/members/role"_s,
                            Json{{"email", "synced.member@demo.kavrel.example"}, {"role", "teacher"}}, granted.school);
  EXPECT_EQ(other.status, 200) << other.detail().toStdString();
  for (const char *role : {"hr", "teacher"}) {
    SCOPED_TRACE(role);
    const Outcome own = send("PATCH", u"/api/tenancy/schools/me/members/role"_s,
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

  // The staff edit as its form sends it: a record whose e-mail signs in nowhere has no role to
  // follow, and says so; a role that can't follow (the clerk's own) is still named.
  const EntityForm *edit = entityFormFor(u"/staff/edit"_s);
  ASSERT_TRUE(edit);
  client->setToken(granted.school);
  KavrelApi api(*client);
  Json noLogin, own;
  for (const Json &s : test::run(forms::allPages(*client, u"/api/erp/staff"_s))) {
    if (noLogin.is_null() && s.value("user_id", Json()).is_null() && s.value("email", Json()).is_string()) noLogin = s;
    if (qs(s["id"]) == staff) own = s;
  }
  ASSERT_TRUE(noLogin.is_object() && own.is_object());
  EXPECT_EQ(test::run(edit->submit(api, staffEditPrefill(noLogin))),
            u"Staff updated — role not synced: no staff login of this school signs in with "_s + qs(noLogin["email"]) + u"."_s);
  Json ownValues = staffEditPrefill(own);
  ownValues["role"] = "Teacher";
  EXPECT_EQ(test::run(edit->submit(api, ownValues)),
            u"Staff updated — role not synced: That is your own login: your role here is changed by the principal on the "
            "Members page."_s);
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

// A login the school's own Members page makes stays the school's once the college links the
// same e-mail: the college is refused its reset, the school still resets the invite.
TEST_F(AccountOwnersE2e, ALoginTheSchoolMadeStaysItsOwnOnceAnotherSchoolLinksIt) {
  const QString email = u"two.schools@demo.kavrel.example"_s;
  const Outcome added = send("POST", u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s,
                            Json{{"email", ss(email)}, {"full_name", "Two Schools"}, {"role", "teacher"}, {"status", "active"}},
                            office.account);
  ASSERT_EQ(added.status, 200);
  const Held college = signInAs(u"college@demo.kavrel.example"_s, demoPassword());
  ASSERT_EQ(send("POST", u"/api/tenancy/schools/me/members"_s, Json{{"email", ss(email)}, {"role", "staff"}}, college.school).status,
            200);
  const Outcome refused = send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", ss(email)}}, college.school);
  EXPECT_EQ(refused.status, 409);
  EXPECT_TRUE(refused.detail().contains(u"Kavrel Demo School made"_s)) << refused.detail().toStdString();
  EXPECT_EQ(signInStatus(email, added.password()), 200);

  const Outcome reset = send("POST", u"/api/tenancy/memberships/"_s + qs(added.body.value("id", Json(""))) + u"/reset-invite"_s,
                            Json::object(), office.account);
  ASSERT_EQ(reset.status, 200) << reset.detail().toStdString();
  const Held person = signInAs(email, reset.password());
  EXPECT_EQ(ApiClient::items(read(person.account, u"/api/tenancy/memberships/me"_s)).size(), 2u) << "the link stands";
}

TEST_F(AccountOwnersE2e, SignOutEndsItsSessionAccessTokenIncluded) {
  expectSignOutEnds(demoEmail("teacher"), demoPassword());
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
  EXPECT_TRUE(refused.message.contains(u"Green Valley Public School made"_s)) << refused.message.toStdString();
}

// The staff roll's clerk, through the client's own staff list and edit form: a colleague whose
// login opens no office page gets a new password and its record's sign-in; a role that opens the
// fee office, and the reset of a colleague given Billing, are the principal's, each refused with
// the service's sentence and nothing changed; the principal's change of role opens what the
// accountants' entry gives.
TEST_F(AccountOwnersE2e, AStaffClerkHandsOnNoOfficePageItLacksAndThePrincipalStillDoes) {
  const QString billingEmail = u"billing.colleague@demo.kavrel.example"_s;
  const Outcome record = send("POST", u"/api/erp/staff"_s,
                              Json{{"employee_no", "BILL-1"}, {"first_name", "Bina"}, {"email", ss(billingEmail)},
                                   {"designation", "Clerk"}, {"profile", {{"role", "Support Staff"}}}});
  ASSERT_EQ(record.status, 200) << record.body.dump();
  const QString billingPassword = send("POST", u"/api/tenancy/schools/me/members/password"_s,
                                       Json{{"email", ss(billingEmail)}, {"full_name", "Bina"}, {"role", "staff"}})
                                      .password();
  ASSERT_FALSE(billingPassword.isEmpty());
  const QString clerkStaff = qs(read(signInAs(demoEmail("accountant"), demoPassword()).school, u"/api/erp/staff/me"_s)["id"]);
  const QString teacherStaff = qs(read(signInAs(demoEmail("teacher"), demoPassword()).school, u"/api/erp/staff/me"_s)["id"]);
  ASSERT_EQ(send("PUT", u"/api/erp/settings/employee_privileges"_s,
                 Json{{"value",
                       {{"employees", Json::array({Json{{"id", ss(clerkStaff)}, {"granted", {"employee::/staff"}}},
                                                   Json{{"id", record.body["id"]}, {"granted", {"fees::/billing"}}}})}}}})
                .status,
            200);
  const Held clerk = signInAs(demoEmail("accountant"), demoPassword());
  client->setToken(clerk.school);
  KavrelApi api(*client);
  const auto row = [&](const QString &id) {
    client->setToken(clerk.school);
    return test::run(client->fresh().get(u"/api/erp/staff/"_s + id));
  };

  // a colleague whose login opens no office page: the new password and the record's sign-in
  const QString text = test::run(staffNewPassword(api, row(teacherStaff)));
  ASSERT_TRUE(text.startsWith(u"Sign-in email: "_s + demoEmail("teacher"))) << text.toStdString();
  EXPECT_FALSE(text.contains(u"not updated"_s)) << text.toStdString();
  const QString handed = text.section(u"Password: "_s, 1).section(u'\n', 0, 0);
  EXPECT_EQ(signInStatus(demoEmail("teacher"), handed), 200);
  EXPECT_EQ(row(teacherStaff)["profile"].value("loginEmail", Json()), ss(demoEmail("teacher")));

  // the colleague given Billing: refused, and its own password stands
  const ApiError reset = failureOf(staffNewPassword(api, row(qs(record.body["id"]))));
  EXPECT_EQ(reset.status, 409);
  EXPECT_TRUE(reset.message.contains(u"only the principal sets its password"_s)) << reset.message.toStdString();
  EXPECT_EQ(signInStatus(billingEmail, billingPassword), 200);

  // the edit form's role made the accountants': refused with the sentence, nothing stored
  const EntityForm *edit = entityFormFor(u"/staff/edit"_s);
  ASSERT_NE(edit, nullptr);
  Json values = staffEditPrefill(row(teacherStaff));
  values["role"] = "Accountant";
  const ApiError refused = failureOf(edit->submit(api, values));
  EXPECT_EQ(refused.status, 409);
  EXPECT_TRUE(refused.message.contains(u"only the principal gives it"_s)) << refused.message.toStdString();
  EXPECT_NE(row(teacherStaff)["profile"].value("role", Json()), "Accountant");
  const Held teacher = signInAs(demoEmail("teacher"), handed);
  EXPECT_EQ(read(teacher.school, u"/api/erp/staff/me/office-access"_s)["modules"].dump().find("fees"), std::string::npos);

  // the principal's same edit goes through, and the login opens the accountants' fee office
  client->setToken(office.school);
  KavrelApi principal(*client);
  EXPECT_TRUE(test::run(edit->submit(principal, values)).startsWith(u"Staff updated"_s));
  const Held moved = signInAs(demoEmail("teacher"), handed);
  EXPECT_TRUE(read(moved.school, u"/api/erp/staff/me/office-access"_s)["modules"].dump().find("fees") != std::string::npos);
}

} // namespace

namespace {

// What the record's edit stores beside its profile, read back.
Json recordFields(const Json &row) {
  Json out = Json::object();
  for (const char *key : {"first_name", "last_name", "email", "phone", "employee_no", "designation", "status", "profile"})
    out[key] = row.value(key, Json());
  return out;
}

// The staff edit form keeps what it sends: the name, e-mail, phone, employee code and designation
// are read back as typed (on the roll too), the profile whole; a field of the wrong kind is refused
// with its sentence and nothing of the edit is stored; and a designation that opens office pages a
// clerk of the staff page lacks stays the principal's.
TEST_F(AccountOwnersE2e, TheStaffEditKeepsWhatItsFormSends) {
  const Outcome made = send("POST", u"/api/erp/staff"_s,
                            Json{{"employee_no", "EDIT-1"}, {"first_name", "Meena"}, {"designation", "Teacher"},
                                 {"profile", {{"role", "Teacher"}, {"bank", {{"ifsc", "SBIN0001234"}}}}}});
  ASSERT_EQ(made.status, 200) << made.body.dump();
  const QString id = qs(made.body["id"]);
  const QString path = u"/api/erp/staff/"_s + id;
  client->setToken(office.school);
  KavrelApi api(*client);
  const EntityForm *edit = entityFormFor(u"/staff/edit"_s);
  ASSERT_NE(edit, nullptr);

  Json values = staffEditPrefill(read(office.school, path));
  values["fullName"] = "Meena  Devi   Rao";
  values["email"] = " meena.rao@demo.kavrel.example ";
  values["phone"] = "9876501234";
  values["employeeId"] = "EDIT-2";
  values["designation"] = "Librarian";
  client->setToken(office.school);
  EXPECT_TRUE(test::run(edit->submit(api, values)).startsWith(u"Staff updated"_s));
  const Json row = read(office.school, path);
  EXPECT_EQ(row["first_name"], "Meena");
  EXPECT_EQ(row["last_name"], "Devi Rao");
  EXPECT_EQ(row["email"], "meena.rao@demo.kavrel.example");
  EXPECT_EQ(row["phone"], "9876501234");
  EXPECT_EQ(row["employee_no"], "EDIT-2");
  EXPECT_EQ(row["designation"], "Librarian");
  EXPECT_EQ(row["profile"]["bank"]["ifsc"], "SBIN0001234") << "the profile is kept whole";
  // the form opened again shows what was typed, and so does the roll
  const Json again = staffEditPrefill(row);
  EXPECT_EQ(again["fullName"], "Meena Devi Rao");
  EXPECT_EQ(again["employeeId"], "EDIT-2");
  bool listed = false;
  for (const Json &r : ApiClient::items(read(office.school, u"/api/erp/staff?limit=200"_s)))
    listed = listed || (r["id"] == ss(id) && r["employee_no"] == "EDIT-2" && r["last_name"] == "Devi Rao");
  EXPECT_TRUE(listed);

  // a one-word name and a cleared e-mail and phone
  values["fullName"] = "Meena";
  values["email"] = "";
  values["phone"] = "";
  client->setToken(office.school);
  test::run(edit->submit(api, values));
  const Json cleared = read(office.school, path);
  EXPECT_TRUE(cleared["last_name"].is_null());
  EXPECT_TRUE(cleared["email"].is_null());
  EXPECT_TRUE(cleared["phone"].is_null());

  // each wrong field is refused with its sentence; what came with it is not stored either
  const QString takenCode = qs(read(signInAs(demoEmail("teacher"), demoPassword()).school, u"/api/erp/staff/me"_s)["employee_no"]);
  const Json before = recordFields(read(office.school, path));
  const struct {
    const char *what;
    Json body;
    int status;
    QString says;
  } wrong[] = {
      {"a blank name", Json{{"first_name", "  "}, {"phone", "9000000000"}}, 422, u"Name is required."_s},
      {"an e-mail that is no address", Json{{"email", "meena at school"}, {"first_name", "Changed"}}, 422, u"valid email"_s},
      {"another's employee code", Json{{"employee_no", ss(takenCode)}, {"first_name", "Changed"}}, 409, u"already taken"_s},
      {"a designation that is no text", Json{{"designation", 5}, {"last_name", "Changed"}}, 422, u"designation must be text"_s},
      {"a blank designation", Json{{"designation", ""}}, 422, u"Designation is required."_s},
      {"a phone that is a list", Json{{"phone", Json::array({"9000000000"})}}, 422, u"phone must be text"_s},
      {"a profile that is text", Json{{"first_name", "Changed"}, {"profile", "none"}}, 422, u"profile must be an object"_s},
  };
  for (const auto &c : wrong) {
    SCOPED_TRACE(c.what);
    const Outcome refused = send("PATCH", path, c.body, office.school);
    EXPECT_EQ(refused.status, c.status);
    EXPECT_TRUE(refused.detail().contains(c.says)) << refused.detail().toStdString();
  }
  EXPECT_EQ(recordFields(read(office.school, path)), before);
  // Add Employee refuses a taken code as the edit does, and adds no one
  for (const QString &code : {takenCode, u"EDIT-2"_s}) {
    SCOPED_TRACE(code.toStdString());
    const Outcome twice = send("POST", u"/api/erp/staff"_s, Json{{"employee_no", ss(code)}, {"first_name", "Twice"}}, office.school);
    EXPECT_EQ(twice.status, 409);
    EXPECT_TRUE(twice.detail().contains(u"Employee code "_s + code + u" is already taken."_s)) << twice.detail().toStdString();
  }
  for (const Json &r : ApiClient::items(read(office.school, u"/api/erp/staff?limit=200"_s))) EXPECT_NE(r["first_name"], "Twice");

  // an e-mail is the school's own as a code is, read without case; another school's record may hold it
  const QString teachersMail = qs(read(signInAs(demoEmail("teacher"), demoPassword()).school, u"/api/erp/staff/me"_s)["email"]);
  ASSERT_FALSE(teachersMail.isEmpty());
  const auto addOne = [&](const char *code, const QString &mail, const QString &token) {
    return send("POST", u"/api/erp/staff"_s, Json{{"employee_no", code}, {"first_name", "Mailed"}, {"email", ss(mail)}}, token);
  };
  EXPECT_EQ(addOne("MAIL-1", u"kiran.joshi@example.in"_s, office.school).status, 200);
  for (const QString &taken : {u" Kiran.Joshi@Example.in"_s, teachersMail.toUpper()}) {
    SCOPED_TRACE(taken.toStdString());
    const Outcome again = addOne("MAIL-2", taken, office.school);
    EXPECT_EQ(again.status, 409);
    EXPECT_TRUE(again.detail().contains(u"is already in use by another employee"_s)) << again.detail().toStdString();
    const Outcome moved = send("PATCH", path, Json{{"email", ss(taken)}}, office.school);
    EXPECT_EQ(moved.status, 409);
    EXPECT_TRUE(moved.detail().contains(u"is already in use by another employee"_s)) << moved.detail().toStdString();
  }
  // Add Employee's form, its code left blank, is told the service's sentence
  client->setToken(office.school);
  const Json typed{{"fullName", "Kiran Joshi"}, {"phone", "9876512345"}, {"email", "kiran.joshi@example.in"},
                   {"department", "Science"},   {"designation", "Teacher"}, {"role", "Teacher"}, {"joiningDate", "2026-06-01"}};
  try {
    test::run(entityFormFor(u"/staff/add"_s)->submit(api, typed));
    ADD_FAILURE() << "a second Add Employee with a used e-mail went through";
  } catch (const ApiError &e) {
    EXPECT_EQ(e.status, 409);
    EXPECT_EQ(e.message, u"Email kiran.joshi@example.in is already in use by another employee."_s);
  }
  int mailed = 0;
  for (const Json &r : ApiClient::items(read(office.school, u"/api/erp/staff?limit=200"_s))) mailed += r["first_name"] == "Mailed";
  EXPECT_EQ(mailed, 1);
  EXPECT_TRUE(read(office.school, path)["email"].is_null());
  EXPECT_EQ(addOne("MAIL-2", u"kiran.joshi@example.in"_s, signInAs(u"owner@greenvalley.example"_s, demoPassword()).school).status, 200);

  // Add Employee holds each text to the edit's 200 characters, with the edit's sentence, which
  // names the field as the form does
  const std::pair<const char *, const char *> texts[] = {{"employee_no", "The employee code"}, {"first_name", "The first name"},
                                                          {"last_name", "The last name"},     {"email", "The email"},
                                                          {"phone", "The phone number"},      {"designation", "The designation"}};
  Json longest{{"employee_no", "L"}, {"first_name", "L"}};
  for (const auto &[key, words] : texts) {
    SCOPED_TRACE(key);
    Json body{{"employee_no", "LONG-1"}, {"first_name", "Long"}};
    body[key] = std::string(201, 'x');
    const Outcome refused = send("POST", u"/api/erp/staff"_s, body, office.school);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.detail(), QString::fromLatin1(words) + u" is too long: at most 200 characters."_s);
    const Outcome edited = send("PATCH", path, body, office.school);
    EXPECT_EQ(edited.detail(), refused.detail());
    longest[key] = std::string(199, key[0]) + "1";
  }
  const Outcome fits = send("POST", u"/api/erp/staff"_s, longest, office.school);
  EXPECT_EQ(fits.status, 200) << fits.detail().toStdString();
  for (const Json &r : ApiClient::items(read(office.school, u"/api/erp/staff?limit=200"_s)))
    EXPECT_NE(r["employee_no"], "LONG-1");

  // a clerk of the staff page alone edits the record, but its move to the accountants' designation
  // (which opens the fee office) is the principal's
  const QString clerkStaff = qs(read(signInAs(demoEmail("accountant"), demoPassword()).school, u"/api/erp/staff/me"_s)["id"]);
  giveOnePage(*client, office.school, clerkStaff, u"employee::/staff"_s);
  const Held clerk = signInAs(demoEmail("accountant"), demoPassword());
  EXPECT_EQ(send("PATCH", path, Json{{"first_name", "Meenakshi"}}, clerk.school).status, 200);
  const Outcome moved = send("PATCH", path, Json{{"designation", "Accountant"}}, clerk.school);
  EXPECT_EQ(moved.status, 409);
  EXPECT_TRUE(moved.detail().contains(u"only the principal gives it"_s)) << moved.detail().toStdString();
  EXPECT_EQ(read(office.school, path)["designation"], "Librarian");
  EXPECT_EQ(read(office.school, path)["first_name"], "Meenakshi");
}

// Add Employee with "Create a login for this employee": the login it made is the record's, so it
// opens its own staff record; a login that is not this school's staff login, or is another
// record's already, is refused with a sentence and no record is made. A teacher of two schools
// keeps one login, with a record in each.
TEST_F(AccountOwnersE2e, AddEmployeesLoginNamesItsRecordAndNoOtherLogin) {
  client->setToken(office.school);
  KavrelApi api(*client);
  const EntityForm *add = entityFormFor(u"/staff/add"_s);
  ASSERT_NE(add, nullptr);
  const Json values{{"fullName", "Kavya Iyer"},  {"phone", "9876512345"},        {"email", "kavya.iyer@demo.kavrel.example"},
                    {"employeeId", "LINK-1"},   {"department", "Science"},      {"designation", "Teacher"},
                    {"role", "Teacher"},        {"joiningDate", "2026-06-01"},  {"enableLogin", true}};
  const QString text = test::run(add->submit(api, values));
  ASSERT_TRUE(text.startsWith(u"Employee added — sign-in kavya.iyer@demo.kavrel.example, password "_s)) << text.toStdString();
  const Held kavya = signInAs(u"kavya.iyer@demo.kavrel.example"_s, text.section(u"password "_s, 1).section(u' ', 0, 0));
  ASSERT_FALSE(kavya.school.isEmpty());
  const Json own = read(kavya.school, u"/api/erp/staff/me"_s);
  EXPECT_EQ(own["employee_no"], "LINK-1");
  EXPECT_EQ(own["first_name"], "Kavya");

  const auto userOf = [&](const QString &email) { return read(signInAs(email, demoPassword()).account, u"/api/auth/me"_s)["id"]; };
  const auto total = [&] { return read(office.school, u"/api/erp/staff?limit=1"_s)["meta"]["total"]; };
  const Json before = total();
  const struct {
    const char *what;
    Json userId;
    int status;
    QString says;
  } wrong[] = {
      {"a login another record names", userOf(demoEmail("teacher")), 409, u"already signs in as"_s},
      {"the login just linked", own["user_id"], 409, u"already signs in as Kavya Iyer (LINK-1)"_s},
      {"a parent's login", userOf(demoEmail("parent")), 422, u"not one this school made for its staff"_s},
      {"the principal's login", userOf(demoEmail("principal")), 422, u"not one this school made for its staff"_s},
      {"another school's owner", userOf(u"owner@greenvalley.example"_s), 422, u"not one this school made for its staff"_s},
      {"the platform's own account", userOf(u"superadmin@demo.kavrel.example"_s), 422, u"not one this school made"_s},
      {"no account at all", Json("no-such-login"), 422, u"not one this school made for its staff"_s},
      {"a number", Json(42), 422, u"user_id must be text"_s},
  };
  int n = 0;
  for (const auto &c : wrong) {
    SCOPED_TRACE(c.what);
    const Outcome refused = send("POST", u"/api/erp/staff"_s,
                                 Json{{"employee_no", ss(u"LINK-2-"_s + QString::number(++n))}, {"first_name", "Other"}, {"designation", "Teacher"},
                                      {"user_id", c.userId}, {"profile", {{"role", "Teacher"}}}},
                                 office.school);
    EXPECT_EQ(refused.status, c.status);
    EXPECT_TRUE(refused.detail().contains(c.says)) << refused.detail().toStdString();
  }
  EXPECT_EQ(total(), before) << "a refused record was stored";

  // a teacher of two schools keeps one login: the other school's Add Employee links that login to
  // its own record there, and the teacher's record here stays this school's
  const Held green = signInAs(u"owner@greenvalley.example"_s, demoPassword());
  const Json greenSchool = ApiClient::items(read(green.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"];
  const Outcome joined = send("POST", u"/api/tenancy/schools/me/members"_s,
                              Json{{"email", ss(demoEmail("teacher"))}, {"full_name", "Arjun Mehta"}, {"role", "teacher"}}, green.school);
  ASSERT_EQ(joined.status, 200) << joined.body.dump();
  EXPECT_TRUE(joined.password().isEmpty()) << "linking the login set a password";
  const Outcome there = send("POST", u"/api/erp/staff"_s,
                             Json{{"employee_no", "GV-T1"}, {"first_name", "Arjun"}, {"designation", "Teacher"},
                                  {"user_id", joined.body["user_id"]}, {"profile", {{"role", "Teacher"}}}},
                             green.school);
  ASSERT_EQ(there.status, 200) << there.body.dump();
  const Held teacher = signInAs(demoEmail("teacher"), demoPassword());
  const auto recordIn = [&](const Json &schoolId) {
    const QString token = qs(as(teacher.account, u"/api/tenancy/context/switch"_s,
                                Json{{"school_id", schoolId}, {"role", "teacher"}})["access_token"]);
    return read(token, u"/api/erp/staff/me"_s);
  };
  EXPECT_EQ(recordIn(greenSchool)["employee_no"], "GV-T1");
  EXPECT_EQ(recordIn(ss(school))["first_name"], "Arjun");
  EXPECT_NE(recordIn(ss(school))["employee_no"], "GV-T1");
}

} // namespace
