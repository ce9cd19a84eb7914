// Who reaches the school's pay against the stand-in: a teacher is refused every employee's bank,
// statutory and salary figures, the month's register, payslips and files, and cannot change
// another employee's salary account, while their own payslip screen still fills; the principal
// still reads and changes them. Office staff reach them once the principal's office grants give
// them the whole HR tree (one HR page opens that page alone), and lose them when an override of
// their own takes those away. A completed leaving ends the leaver's login in the school and no
// other; the clerk given the exits page alone takes no one through a leaving whose end it may not
// switch off.
#include "core/values/field_read.h"
#include "e2e/account_routes.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/payroll/payroll_details_screen.h"
#include "features/teacher/teacher_payslips_screen.h"
#include "support/fake_plugins.h"

#include <QDate>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class HrAccessE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  // The employee's row of the payroll details as the principal reads them.
  Json detailsOf(const QString &staffId) {
    for (const Json &row : ApiClient::items(test::run(client->get(u"/api/erp/hr/payroll/details"_s))))
      if (textOf(row["staff_id"]) == staffId) return row;
    return Json();
  }
  test::FakePlugins fakes;
};

TEST_F(HrAccessE2e, ATeacherIsRefusedEveryonesPayAndKeepsTheirOwnPayslips) {
  // the principal, on the fixture's own client, keeps one colleague's salary account on file
  enterDemoSchool("principal");
  const std::vector<Json> roll = ApiClient::items(test::run(client->get(u"/api/erp/staff?limit=100"_s)));
  QString colleague; // one without a login: not the teacher who signs in below
  for (const Json &row : roll)
    if (colleague.isEmpty() && row["user_id"].is_null()) colleague = textOf(row["id"]);
  ASSERT_FALSE(colleague.isEmpty());
  const Json bank{{"account_no", "50100123456789"}, {"ifsc", "HDFC0001234"}, {"bank_name", "HDFC Bank"}};
  test::run(client->patch(u"/api/erp/hr/payroll/details/"_s + colleague,
                          Json{{"statutory", {{"pan", "ABCDE1234F"}}}, {"bank", bank}}));
  ASSERT_EQ(detailsOf(colleague)["bank"], bank);

  signIn("teacher");
  ApiClient &teacher = app->session().client;
  const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
  const QStringList office{u"/api/erp/hr/payroll/details"_s, u"/api/erp/hr/payroll/register?month="_s + month,
                            u"/api/erp/hr/payroll/payslips?month="_s + month, u"/api/erp/hr/payroll/files/bank?month="_s + month,
                            u"/api/erp/hr/payroll/lop?month="_s + month, u"/api/erp/hr/payroll/runs"_s, u"/api/erp/hr/summary"_s,
                            u"/api/erp/hr/leave"_s, u"/api/erp/hr/loans"_s, u"/api/erp/hr/pay/scales"_s, u"/api/erp/hr/pay/revisions"_s};
  for (const QString &path : office)
    EXPECT_EQ(failureOf(teacher.fresh().get(path)).status, 403) << path.toStdString();
  const Json otherBank{{"account_no", "99999999999"}, {"ifsc", "SBIN0000001"}, {"bank_name", "Elsewhere"}};
  EXPECT_EQ(failureOf(teacher.patch(u"/api/erp/hr/payroll/details/"_s + colleague, Json{{"bank", otherBank}})).status, 403);
  EXPECT_EQ(failureOf(teacher.patch(u"/api/erp/staff/"_s + colleague, Json{{"profile", {{"bank", otherBank}}}})).status, 403);
  EXPECT_EQ(failureOf(teacher.post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(month)}})).status, 403);
  // the staff roll still lists colleagues, without their pay
  for (const Json &row : ApiClient::items(test::run(teacher.fresh().get(u"/api/erp/staff?limit=100"_s)))) {
    const Json profile = row.value("profile", Json::object());
    for (const char *key : {"bank", "statutory", "payroll"}) EXPECT_FALSE(profile.contains(key)) << key;
  }

  // the office's screen shows the refusal and no one's account
  auto *details = new payroll_hr::PayrollDetailsScreen(&window);
  details->resize(1280, 800);
  details->show();
  ASSERT_TRUE(waitUntil([&] { return details->state() == LoadingScreen::State::error; }));
  EXPECT_TRUE(details->rows().empty());
  EXPECT_FALSE(shownTexts(details).join(u'\n').contains(u"50100123456789"_s));

  // the teacher's own payslips still open
  auto *mine = new teacher::TeacherPayslipsScreen(&window);
  mine->resize(1280, 800);
  mine->show();
  ASSERT_TRUE(waitUntil([&] { return mine->state() == LoadingScreen::State::filled; }));
  EXPECT_FALSE(mine->payslips().empty());

  // and nothing the teacher sent changed the colleague's account
  EXPECT_EQ(detailsOf(colleague)["bank"], bank);
}

TEST_F(HrAccessE2e, OfficeStaffReachThePayOnlyWhileTheirGrantsGiveThemHr) {
  enterDemoSchool("principal"); // the fixture's client writes the grants
  const auto designations = [](const char *accountant) {
    return Json{{"value",
                 {{"designations", Json::array({Json{{"id", 1}, {"name", "Teacher"}, {"type", "Others"}, {"granted", {"home", "salary"}}},
                                                Json{{"id", 8}, {"name", "Accountant"}, {"type", "Others"}, {"granted", {"fees", accountant}}}})}}}};
  };
  const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
  const QStringList office{u"/api/erp/hr/payroll/details"_s, u"/api/erp/hr/payroll/register?month="_s + month, u"/api/erp/hr/summary"_s};
  const auto statuses = [&](ApiClient &c) {
    QList<int> out;
    for (const QString &path : office) {
      try {
        test::run(c.fresh().get(path));
        out << 200;
      } catch (const ApiError &e) {
        out << e.status;
      }
    }
    return out;
  };
  const QList<int> answered{200, 200, 200}, refused{403, 403, 403};

  // nothing granted yet: the accountant is refused like any teacher, and cannot grant themselves
  test::run(client->put(u"/api/erp/settings/designation_privileges"_s, designations("fees::/billing")));
  signIn("accountant");
  EXPECT_EQ(statuses(app->session().client), refused);
  EXPECT_EQ(failureOf(app->session().client.put(u"/api/erp/settings/designation_privileges"_s,
                                                designations("employee"))).status, 403);
  const QString accountantStaff = textOf(test::run(app->session().client.get(u"/api/erp/staff/me"_s))["id"]);

  // one page of the HR tree opens that page and not the pay
  test::run(client->put(u"/api/erp/settings/designation_privileges"_s, designations("employee::/staff/exits")));
  EXPECT_EQ(statuses(app->session().client), refused);
  EXPECT_NO_THROW(test::run(app->session().client.fresh().get(u"/api/erp/hr/moves/exits"_s)));

  // the principal gives the accountants' designation the whole HR tree
  test::run(client->put(u"/api/erp/settings/designation_privileges"_s, designations("employee")));
  EXPECT_EQ(statuses(app->session().client), answered);
  bool bankShown = false;
  for (const Json &row : ApiClient::items(test::run(app->session().client.fresh().get(u"/api/erp/staff?limit=100"_s))))
    bankShown = bankShown || row.value("profile", Json::object()).contains("payroll");
  EXPECT_TRUE(bankShown) << "the office's staff roll carries the pay";

  // a teacher, whose designation has no HR page, stays refused
  signIn("teacher");
  EXPECT_EQ(statuses(app->session().client), refused);

  // an override for the accountant's own record wins over the designation
  test::run(client->put(u"/api/erp/settings/employee_privileges"_s,
                        Json{{"value", {{"employees", Json::array({Json{{"id", ss(accountantStaff)}, {"granted", {"fees"}}}})}}}}));
  signIn("accountant");
  EXPECT_EQ(statuses(app->session().client), refused);
}

// Leavings sent as the exits page sends them, by the principal or by a member of the school.
class LeavingE2e : public AccountRoutesTest {
protected:
  // A leaving recorded by `recorder` and taken to its end by `taker`: every step's outcome, the
  // completion's last; it stops at the first refused.
  std::vector<Outcome> leave(const QString &staffId, const QString &recorder, const QString &taker) {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const Outcome made = send("POST", u"/api/erp/hr/moves/exits"_s,
                              Json{{"staff_id", ss(staffId)}, {"kind", "termination"}, {"submitted_on", ss(today)},
                                   {"last_working_day", ss(today)}, {"notice_days", 0}},
                              recorder);
    std::vector<Outcome> out{made};
    if (made.status != 200) return out;
    const QString base = u"/api/erp/hr/moves/exits/"_s + qs(made.body["id"]);
    Json ticks = Json::array();
    for (const Json &item : made.body.value("clearance", Json::array())) ticks.push_back(Json{{"key", item["key"]}, {"done", true}});
    const std::vector<std::tuple<const char *, QString, Json>> steps{{"PATCH", base, Json{{"status", "accepted"}}},
                                                                     {"PATCH", base + u"/clearance"_s, Json{{"items", ticks}}},
                                                                     {"PATCH", base + u"/settlement"_s, Json{{"lines", Json::array()}}},
                                                                     {"POST", base + u"/complete"_s, Json::object()}};
    for (const auto &[method, path, body] : steps) {
      out.push_back(send(method, path, body, taker));
      if (out.back().status != 200) break;
    }
    return out;
  }
  std::vector<Outcome> leave(const QString &staffId, const QString &sender) { return leave(staffId, sender, sender); }

  struct Login {
    QString staff, email, password;
  };
  // A staff record the principal adds with a first login in `role`.
  Login withLogin(const char *tag, const char *designation, const char *role) {
    const QString email = QString::fromLatin1(tag).toLower() + u"@demo.kavrel.example"_s;
    const Outcome record = send("POST", u"/api/erp/staff"_s,
                                Json{{"employee_no", tag}, {"first_name", tag}, {"email", ss(email)}, {"designation", designation},
                                     {"profile", {{"role", designation}}}},
                                office.school);
    EXPECT_EQ(record.status, 200) << record.body.dump();
    const Outcome first = send("POST", u"/api/tenancy/schools/me/members/password"_s,
                               Json{{"email", ss(email)}, {"full_name", tag}, {"role", role}}, office.school);
    EXPECT_EQ(first.status, 200) << first.body.dump();
    return {qs(record.body.value("id", Json(""))), email, first.password()};
  }

  // A login of another school's that the principal adds here as a teacher, with its staff record.
  QString linkedHere(const QString &email) {
    const Outcome member = send("POST", u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s,
                                Json{{"email", ss(email)}, {"full_name", "Linked"}, {"role", "teacher"}, {"status", "active"}},
                                office.account);
    EXPECT_EQ(member.status, 200) << member.body.dump();
    const Outcome record = send("POST", u"/api/erp/staff"_s,
                                Json{{"employee_no", "TWO-1"}, {"first_name", "Linked"}, {"email", ss(email)}, {"designation", "Teacher"},
                                     {"user_id", member.body.value("user_id", Json())}, {"profile", {{"role", "Teacher"}}}},
                                office.school);
    EXPECT_EQ(record.status, 200) << record.body.dump();
    return qs(record.body.value("id", Json("")));
  }

  int switchStatus(const Held &held, const QString &schoolId) {
    try {
      as(held.account, u"/api/tenancy/context/switch"_s, Json{{"school_id", ss(schoolId)}});
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }

  QString ownStaff(const Held &held) { return qs(read(held.school, u"/api/erp/staff/me"_s)["id"]); }

  // The open leavings' staff, as the principal lists them.
  QStringList openLeavers() {
    QStringList out;
    for (const Json &x : ApiClient::items(read(office.school, u"/api/erp/hr/moves/exits"_s))) out << qs(x["staff_id"]);
    return out;
  }
};

TEST_F(LeavingE2e, ALeaversLoginEndsInTheSchoolAndTheirOtherSchoolStays) {
  const Login leaver = withLogin("Leaver", "Accountant", "accountant");
  const Held before = signInAs(leaver.email, leaver.password);
  EXPECT_EQ(read(before.school, u"/api/erp/staff/me/office-access"_s)["modules"], Json::array({"fees", "payments"}));
  QString open;
  for (const Json &inv : ApiClient::items(read(office.school, u"/api/payments/invoices?limit=100"_s)))
    if (open.isEmpty() && qs(inv["status"]) != u"paid"_s && !inv["student_id"].is_null()) open = qs(inv["id"]);
  ASSERT_FALSE(open.isEmpty());
  const QString pay = u"/api/payments/invoices/"_s + open + u"/pay"_s;
  const Json rupee{{"amount", 1}, {"method", "cash"}};
  ASSERT_EQ(send("POST", pay, rupee, before.school).status, 200) << "the counter is the leaver's before the leaving";

  const std::vector<Outcome> steps = leave(leaver.staff, office.school);
  ASSERT_EQ(steps.size(), 5u) << steps.back().body.dump();
  ASSERT_EQ(steps.back().status, 200) << steps.back().body.dump();
  EXPECT_EQ(steps.back().body.value("login_suspended", Json()), true);
  EXPECT_EQ(steps.back().body.value("status", Json()), "completed");

  // signed in again, the school is refused; the earlier token reads and pays nothing
  const Json again = login(leaver.email, leaver.password);
  EXPECT_EQ(switchStatus(Held{qs(again["access_token"]), {}, {}}, school), 403);
  EXPECT_EQ(statusOf(before.school, u"/api/erp/staff/me/office-access"_s), 401);
  EXPECT_EQ(send("POST", pay, rupee, before.school).status, 401);
  // switched on again on the Members page (taken back on), only a fresh sign-in reads
  const auto memberships = ApiClient::items(read(qs(again["access_token"]), u"/api/tenancy/memberships/me"_s));
  ASSERT_EQ(memberships.size(), 1u);
  EXPECT_EQ(memberships[0]["status"], "suspended");
  ASSERT_EQ(send("PATCH", u"/api/tenancy/memberships/"_s + qs(memberships[0]["id"]), Json{{"status", "active"}}, office.account).status, 200);
  EXPECT_EQ(statusOf(before.school, u"/api/erp/staff/me/office-access"_s), 401);
  EXPECT_EQ(statusOf(signInAs(leaver.email, leaver.password).school, u"/api/erp/staff/me/office-access"_s), 200);
  // the record and its leaving stay
  EXPECT_EQ(read(office.school, u"/api/erp/staff/"_s + leaver.staff)["status"], "inactive");
  bool listed = false;
  for (const Json &x : ApiClient::items(read(office.school, u"/api/erp/hr/moves/exits?status=completed"_s)))
    listed = listed || qs(x["staff_id"]) == leaver.staff;
  EXPECT_TRUE(listed);

  // a record with no login has none to suspend
  QString plain;
  for (const Json &row : ApiClient::items(read(office.school, u"/api/erp/staff?limit=100"_s)))
    if (plain.isEmpty() && row["user_id"].is_null() && qs(row["status"]) == u"active"_s) plain = qs(row["id"]);
  const std::vector<Outcome> none = leave(plain, office.school);
  ASSERT_EQ(none.back().status, 200) << none.back().body.dump();
  EXPECT_EQ(none.back().body.value("login_suspended", Json()), false);
  // nor one whose sign-in e-mail is a colleague's, whose own record names that login
  const Held colleague = signInAs(demoEmail("teacher"), demoPassword());
  const Outcome copy = send("POST", u"/api/erp/staff"_s,
                            Json{{"employee_no", "COPY-1"}, {"first_name", "Copy"}, {"email", "copy@demo.kavrel.example"},
                                 {"designation", "Teacher"}, {"profile", {{"role", "Teacher"}, {"loginEmail", ss(demoEmail("teacher"))}}}},
                            office.school);
  ASSERT_EQ(copy.status, 200) << copy.body.dump();
  const std::vector<Outcome> copied = leave(qs(copy.body["id"]), office.school);
  ASSERT_EQ(copied.back().status, 200) << copied.back().body.dump();
  EXPECT_EQ(copied.back().body.value("login_suspended", Json()), false);
  EXPECT_EQ(statusOf(colleague.school, u"/api/erp/staff/me"_s), 200);

  // a member of two schools who leaves this one still signs in to the other, and reads there
  const QString email = u"owner@greenvalley.example"_s;
  const QString linked = linkedHere(email);
  const Held two = signInAs(email, demoPassword());
  QString home;
  for (const Json &m : ApiClient::items(read(two.account, u"/api/tenancy/memberships/me"_s)))
    if (qs(m["school_id"]) != school) home = qs(m["school_id"]);
  ASSERT_FALSE(home.isEmpty());
  const QString hereBefore = schoolToken(two, school);
  const std::vector<Outcome> left = leave(linked, office.school);
  ASSERT_EQ(left.back().status, 200) << left.back().body.dump();
  EXPECT_EQ(left.back().body.value("login_suspended", Json()), true);
  EXPECT_EQ(statusOf(hereBefore, u"/api/auth/me"_s), 401);
  const Held after = signInAs(email, demoPassword());
  EXPECT_EQ(switchStatus(after, school), 403);
  EXPECT_EQ(statusOf(schoolToken(after, home), u"/api/erp/classes"_s), 200);
  EXPECT_EQ(statusOf(two.account, u"/api/auth/me"_s), 200) << "the other school's sign-in goes on";
}

// The clerk given the exits page alone: refused the principal's record, a wider login's, another
// school's login and its own, at the record and again at the end; it takes a colleague whose login
// opens no office page through to the end. The last active principal is switched off by no one.
TEST_F(LeavingE2e, TheExitsClerkSwitchesOffOnlyWhatItMay) {
  const Held accountant = signInAs(demoEmail("accountant"), demoPassword());
  const QString clerkStaff = ownStaff(accountant);
  const QString principalStaff = ownStaff(office);
  const Login wider = withLogin("Wider", "Accountant", "accountant");
  const QString elsewhere = linkedHere(u"principal@stxaviers.example"_s);
  // a login this school made that another school links too
  const Login shared = withLogin("Shared", "Teacher", "teacher");
  const Held owner = signInAs(u"owner@greenvalley.example"_s, demoPassword());
  const QString ownerSchool = qs(ApiClient::items(read(owner.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
  ASSERT_EQ(send("POST", u"/api/tenancy/schools/"_s + ownerSchool + u"/rbac/members"_s,
                 Json{{"email", ss(shared.email)}, {"full_name", "Shared"}, {"role", "teacher"}, {"status", "active"}}, owner.account)
                .status,
            200);
  giveOnePage(*client, office.school, clerkStaff, u"employee::/staff/exits"_s);
  const Held clerk = signInAs(demoEmail("accountant"), demoPassword());

  const struct {
    const char *what;
    QString staff, sentence;
  } refused[] = {{"the principal's record", principalStaff, u"only a principal records or completes"_s},
                 {"a wider login's", wider.staff, u"opens office pages your own access does not"_s},
                 {"another school's login", elsewhere, u"St. Xavier's High School made, so only the principal of"_s},
                 {"a login another school links", shared.staff, u"also signs in to another school or college"_s},
                 {"its own", clerkStaff, u"That is your own record"_s}};
  for (const auto &c : refused) {
    SCOPED_TRACE(c.what);
    const std::vector<Outcome> byClerk = leave(c.staff, clerk.school);
    ASSERT_EQ(byClerk.size(), 1u);
    EXPECT_EQ(byClerk[0].status, 409);
    EXPECT_TRUE(byClerk[0].detail().contains(c.sentence) && byClerk[0].detail().endsWith(u"Nothing was saved."_s))
        << byClerk[0].detail().toStdString();
    EXPECT_FALSE(openLeavers().contains(c.staff));
    // recorded by the principal, its end is still the clerk's to be refused
    if (c.staff == principalStaff) continue;
    const std::vector<Outcome> ended = leave(c.staff, office.school, clerk.school);
    EXPECT_EQ(ended.size(), 5u);
    EXPECT_EQ(ended.back().status, 409) << ended.back().body.dump();
    EXPECT_TRUE(openLeavers().contains(c.staff));
  }
  EXPECT_EQ(statusOf(clerk.school, u"/api/auth/me"_s), 200);
  EXPECT_EQ(statusOf(signInAs(wider.email, wider.password).school, u"/api/erp/staff/me"_s), 200);

  // a colleague whose login opens no office page is the clerk's to take through
  const Held teacher = signInAs(demoEmail("teacher"), demoPassword());
  const std::vector<Outcome> taken = leave(ownStaff(teacher), clerk.school);
  ASSERT_EQ(taken.back().status, 200) << taken.back().body.dump();
  EXPECT_EQ(taken.back().body.value("login_suspended", Json()), true);
  EXPECT_EQ(statusOf(teacher.school, u"/api/auth/me"_s), 401);

  // the platform's administrator in the school: never the last active principal, once a second one is
  const Held platform = signInAs(u"superadmin@demo.kavrel.example"_s, demoPassword());
  const QString inSchool =
      qs(as(platform.account, u"/api/tenancy/context/switch"_s, Json{{"school_id", ss(school)}, {"role", "superadmin"}})["access_token"]);
  const Outcome last = leave(principalStaff, inSchool).front();
  EXPECT_EQ(last.status, 409);
  EXPECT_TRUE(last.detail().contains(u"only active principal"_s)) << last.detail().toStdString();
  ASSERT_EQ(send("POST", u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s,
                 Json{{"email", "second.principal@demo.kavrel.example"}, {"full_name", "Second"}, {"role", "principal"}, {"status", "active"}},
                 office.account)
                .status,
            200);
  const std::vector<Outcome> second = leave(principalStaff, inSchool);
  ASSERT_EQ(second.back().status, 200) << second.back().body.dump();
  EXPECT_EQ(statusOf(office.school, u"/api/auth/me"_s), 401);
}

// "Delete employee" erases the record with its leave, payslips and loans and ends its login in
// this school alone: the sections, periods and homework it was on stay, unassigned; a login
// another school holds still enters there, and one nothing else holds is gone, its e-mail free.
class StaffDeleteE2e : public LeavingE2e {
protected:
  // The ids of the rows of a list that name `staff` under `key`.
  // Every row of a list, page by page.
  std::vector<Json> all(const QString &path) {
    std::vector<Json> out;
    for (int offset = 0;; offset += 500) {
      const auto page = ApiClient::items(read(office.school, path + u"?limit=500&offset="_s + QString::number(offset)));
      out.insert(out.end(), page.begin(), page.end());
      if (page.size() < 500) return out;
    }
  }
  QStringList naming(const QString &path, const char *key, const QString &staff) {
    QStringList out;
    for (const Json &row : all(path))
      if (row.value(key, Json()) == Json(ss(staff))) out << qs(row["id"]);
    return out;
  }
  // The rows of a list with those ids, as they read now.
  std::vector<Json> rowsWith(const QString &path, const QStringList &ids) {
    std::vector<Json> out;
    for (const Json &row : all(path))
      if (ids.contains(qs(row["id"]))) out.push_back(row);
    return out;
  }
  // The student record whose login is the user's.
  QString pupilRecordOf(const Json &user) {
    for (const Json &row : all(u"/api/erp/students"_s))
      if (row.value("user_id", Json()) == user["id"]) return qs(row["id"]);
    return {};
  }
  QString otherSchool(const Held &held) {
    for (const Json &m : ApiClient::items(read(held.account, u"/api/tenancy/memberships/me"_s)))
      if (qs(m["school_id"]) != school) return qs(m["school_id"]);
    return {};
  }
  // The id of the sign-in's membership in this school, as the Members page switches it.
  QString membershipHere(const Held &held) {
    for (const Json &m : ApiClient::items(read(held.account, u"/api/tenancy/memberships/me"_s)))
      if (qs(m["school_id"]) == school) return qs(m["id"]);
    return {};
  }
};

TEST_F(StaffDeleteE2e, TheSchoolsDeleteErasesTheRecordAndEndsItsLoginHereAlone) {
  const Held teacher = signInAs(demoEmail("teacher"), demoPassword());
  const QString staff = ownStaff(teacher);
  // the demo teacher's login is linked by Green Valley too
  const Held owner = signInAs(u"owner@greenvalley.example"_s, demoPassword());
  const QString green = qs(ApiClient::items(read(owner.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
  ASSERT_EQ(send("POST", u"/api/tenancy/schools/"_s + green + u"/rbac/members"_s,
                 Json{{"email", ss(demoEmail("teacher"))}, {"full_name", "Arjun"}, {"role", "teacher"}, {"status", "active"}}, owner.account)
                .status,
            200);
  const Held linked = signInAs(demoEmail("teacher"), demoPassword());
  const QString here = schoolToken(linked, school), there = schoolToken(linked, green);
  ASSERT_EQ(send("POST", u"/api/erp/hr/loans"_s, Json{{"staff_id", ss(staff)}, {"amount", 12000}, {"installments", 6}, {"reason", "Books"}},
                 office.school)
                .status,
            200);
  const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
  const QString own[] = {u"/api/erp/hr/leave?limit=500"_s, u"/api/erp/hr/loans?limit=500"_s,
                         u"/api/erp/hr/payroll/payslips?limit=500&month="_s + month};
  for (const QString &path : own) ASSERT_NE(read(office.school, path).dump().find(ss(staff)), std::string::npos) << path.toStdString();
  const std::pair<QString, const char *> kept[] = {
      {u"/api/erp/sections"_s, "class_teacher_id"}, {u"/api/erp/timetable"_s, "teacher_id"}, {u"/api/erp/homework"_s, "teacher_id"}};
  std::vector<QStringList> keptIds;
  for (const auto &[path, key] : kept) {
    keptIds.push_back(naming(path, key, staff));
    ASSERT_FALSE(keptIds.back().isEmpty()) << path.toStdString();
  }

  // refused to its own login and to a colleague with the staff page alone (a login of two schools)
  EXPECT_EQ(send("DELETE", u"/api/erp/staff/"_s + staff, {}, teacher.school).status, 403);
  const Held accountant = signInAs(demoEmail("accountant"), demoPassword());
  giveOnePage(*client, office.school, ownStaff(accountant), u"employee::/staff"_s);
  const Outcome byClerk = send("DELETE", u"/api/erp/staff/"_s + staff, {}, signInAs(demoEmail("accountant"), demoPassword()).school);
  EXPECT_EQ(byClerk.status, 409);
  EXPECT_TRUE(byClerk.detail().contains(u"also signs in to another school or college"_s)) << byClerk.detail().toStdString();
  EXPECT_EQ(statusOf(here, u"/api/erp/staff/me"_s), 200) << "a refused delete ended the login";

  const Outcome gone = send("DELETE", u"/api/erp/staff/"_s + staff, {}, office.school);
  ASSERT_EQ(gone.status, 200) << gone.body.dump();
  EXPECT_EQ(statusOf(office.school, u"/api/erp/staff/"_s + staff), 404);
  for (const Json &row : all(u"/api/erp/staff"_s)) EXPECT_NE(qs(row["id"]), staff) << "still on the roll";
  for (const QString &path : own) EXPECT_EQ(read(office.school, path).dump().find(ss(staff)), std::string::npos) << path.toStdString();
  for (size_t i = 0; i < std::size(kept); ++i) {
    const std::vector<Json> rows = rowsWith(kept[i].first, keptIds[i]);
    EXPECT_EQ(rows.size(), size_t(keptIds[i].size())) << kept[i].first.toStdString() << ": a row the employee was on went";
    for (const Json &row : rows) EXPECT_TRUE(row.value(kept[i].second, Json()).is_null()) << row.dump();
  }
  // here: every earlier token and a fresh sign-in refused; at Green Valley still in
  EXPECT_EQ(statusOf(here, u"/api/auth/me"_s), 401);
  EXPECT_EQ(statusOf(teacher.school, u"/api/auth/me"_s), 401);
  const Held after = signInAs(demoEmail("teacher"), demoPassword());
  EXPECT_EQ(switchStatus(after, school), 403);
  EXPECT_EQ(statusOf(there, u"/api/erp/classes"_s), 200);
  EXPECT_EQ(statusOf(schoolToken(after, green), u"/api/erp/classes"_s), 200);

  // a login nothing else holds is erased with the record: the e-mail makes a new one
  const Login solo = withLogin("Solo", "Teacher", "teacher");
  const Held soloIn = signInAs(solo.email, solo.password);
  ASSERT_EQ(send("DELETE", u"/api/erp/staff/"_s + solo.staff, {}, office.school).status, 200);
  EXPECT_EQ(signInStatus(solo.email, solo.password), 401);
  EXPECT_EQ(statusOf(soloIn.account, u"/api/auth/me"_s), 401);
  const Login again = withLogin("Solo", "Teacher", "teacher");
  EXPECT_FALSE(again.password.isEmpty());
  EXPECT_EQ(statusOf(signInAs(again.email, again.password).school, u"/api/erp/staff/me"_s), 200);
  // the last active principal is deleted by no one, the platform in the school included
  const Held platform = signInAs(u"superadmin@demo.kavrel.example"_s, demoPassword());
  const QString inSchool =
      qs(as(platform.account, u"/api/tenancy/context/switch"_s, Json{{"school_id", ss(school)}, {"role", "superadmin"}})["access_token"]);
  for (const QString &token : {inSchool, platform.account}) {
    const Outcome last = send("DELETE", u"/api/erp/staff/"_s + ownStaff(office), {}, token);
    EXPECT_EQ(last.status, 409);
    EXPECT_TRUE(last.detail().contains(u"only active principal"_s)) << last.detail().toStdString();
  }
  EXPECT_EQ(statusOf(office.school, u"/api/auth/me"_s), 200);
}

// The platform's delete of a record switches off that school's membership alone, as the Members
// page does, and keeps the record inactive; the principal's switch-on gives a fresh sign-in and
// revives no earlier token.
TEST_F(StaffDeleteE2e, ThePlatformsDeleteEndsOnlyTheRecordsSchool) {
  const Held collegeHead = signInAs(u"college@demo.kavrel.example"_s, demoPassword());
  const QString college = qs(ApiClient::items(read(collegeHead.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
  const Held platform = signInAs(u"superadmin@demo.kavrel.example"_s, demoPassword());
  const QString inSchool =
      qs(as(platform.account, u"/api/tenancy/context/switch"_s, Json{{"school_id", ss(school)}, {"role", "superadmin"}})["access_token"]);
  struct Case {
    const char *what;
    QString token;
  };
  for (const Case &c : {Case{"from the platform", platform.account}, Case{"acting in the school", inSchool}}) {
    SCOPED_TRACE(c.what);
    const Login both = withLogin(c.token == platform.account ? "BothA" : "BothB", "Teacher", "teacher");
    ASSERT_EQ(send("POST", u"/api/tenancy/schools/"_s + college + u"/rbac/members"_s,
                   Json{{"email", ss(both.email)}, {"full_name", "Both"}, {"role", "teacher"}, {"status", "active"}}, collegeHead.account)
                  .status,
              200);
    const Held before = signInAs(both.email, both.password);
    const QString here = schoolToken(before, school), there = schoolToken(before, college);
    const Outcome deleted = send("DELETE", u"/api/erp/staff/"_s + both.staff, {}, c.token);
    ASSERT_EQ(deleted.status, 200) << deleted.body.dump();
    EXPECT_EQ(deleted.body.value("status", Json()), "inactive");
    EXPECT_EQ(read(office.school, u"/api/erp/staff/"_s + both.staff)["status"], "inactive") << "the record is kept";
    EXPECT_EQ(statusOf(here, u"/api/auth/me"_s), 401);
    EXPECT_EQ(statusOf(there, u"/api/erp/classes"_s), 200) << "the college's token was ended";
    const Held after = signInAs(both.email, both.password);
    EXPECT_EQ(switchStatus(after, college), 200);
    EXPECT_EQ(switchStatus(after, school), 403);
    // the principal switches it on: a fresh sign-in enters, the earlier token stays refused
    const QString membership = membershipHere(after);
    ASSERT_FALSE(membership.isEmpty());
    ASSERT_EQ(send("PATCH", u"/api/tenancy/memberships/"_s + membership, Json{{"status", "active"}}, office.account).status, 200);
    EXPECT_EQ(statusOf(here, u"/api/auth/me"_s), 401);
    EXPECT_EQ(statusOf(schoolToken(signInAs(both.email, both.password), school), u"/api/auth/me"_s), 200);
  }
  // another school's principal linked here keeps that school's principal
  const QString linked = linkedHere(u"principal@stxaviers.example"_s);
  const Held xavier = signInAs(u"principal@stxaviers.example"_s, demoPassword());
  const QString home = otherSchool(xavier);
  ASSERT_EQ(send("DELETE", u"/api/erp/staff/"_s + linked, {}, platform.account).status, 200);
  // its first membership, the switched-off one here, is no school a sign-in enters
  EXPECT_EQ(switchStatus(Held{qs(login(u"principal@stxaviers.example"_s, demoPassword())["access_token"]), {}, {}}, home), 200);
  EXPECT_EQ(statusOf(schoolToken(xavier, home), u"/api/tenancy/schools/"_s + home + u"/rbac/members"_s), 200);

  // a pupil: its membership here switched off, its record and history kept
  const Held pupil = signInAs(demoEmail("student"), demoPassword());
  const Json me = read(pupil.account, u"/api/auth/me"_s);
  const QString student = pupilRecordOf(me);
  ASSERT_FALSE(student.isEmpty());
  const auto history = [&] {
    const Json p = read(office.school, u"/api/erp/students/"_s + student + u"/portfolio"_s);
    return p["exams"].dump() + p["attendance"].dump();
  };
  const std::string marks = history();
  ASSERT_EQ(send("DELETE", u"/api/erp/students/"_s + student, {}, platform.account).status, 200);
  EXPECT_EQ(statusOf(pupil.school, u"/api/auth/me"_s), 401);
  EXPECT_EQ(read(office.school, u"/api/erp/students/"_s + student)["status"], "inactive");
  EXPECT_EQ(history(), marks) << "the pupil's history changed";
}

} // namespace

namespace {

// After the platform's delete the school's row actions give the person a way in again: "Create
// login" on the pupil marked active links her own login back with a new password; "Generate new
// password" on an employee whose membership here is still off says so and shows no password,
// and once the principal switches it on the new password enters the school.
TEST_F(StaffDeleteE2e, AfterThePlatformsDeleteTheRowActionsLetThePersonInAgain) {
  const Held platform = signInAs(u"superadmin@demo.kavrel.example"_s, demoPassword());
  const Held pupil = signInAs(demoEmail("student"), demoPassword());
  const Json me = read(pupil.account, u"/api/auth/me"_s);
  const QString student = pupilRecordOf(me);
  ASSERT_FALSE(student.isEmpty());
  ASSERT_EQ(send("DELETE", u"/api/erp/students/"_s + student, {}, platform.account).status, 200);
  ASSERT_EQ(send("PATCH", u"/api/erp/students/"_s + student, Json{{"status", "active"}}, office.school).status, 200);
  const Outcome made = send("POST", u"/api/erp/student-logins"_s, Json{{"student_id", ss(student)}}, office.school);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  EXPECT_EQ(qs(made.body["username"]), demoEmail("student")) << "her own login, not another";
  EXPECT_EQ(signInStatus(demoEmail("student"), demoPassword()), 401) << "the old password is gone";
  const Held back = signInAs(demoEmail("student"), made.password());
  EXPECT_EQ(switchStatus(back, school), 200);
  EXPECT_EQ(read(back.school, u"/api/erp/students/me/profile"_s)["student"]["id"], Json(ss(student)));
  EXPECT_EQ(read(office.school, u"/api/erp/students/"_s + student)["user_id"], me["id"]);
  // control: her row now has a login, and a new password for it signs in
  const Outcome renewed = send("POST", u"/api/erp/student-logins/"_s + student + u"/reset-password"_s, Json::object(), office.school);
  ASSERT_EQ(renewed.status, 200) << renewed.body.dump();
  const Held renewedIn = signInAs(demoEmail("student"), renewed.password());
  EXPECT_EQ(switchStatus(renewedIn, school), 200);
  // switched off on the Members page, her row's new password is refused in a sentence
  const QString pupilMembership = membershipHere(renewedIn);
  ASSERT_FALSE(pupilMembership.isEmpty());
  ASSERT_EQ(send("PATCH", u"/api/tenancy/memberships/"_s + pupilMembership, Json{{"status", "suspended"}}, office.account).status, 200);
  const Outcome switchedOff = send("POST", u"/api/erp/student-logins/"_s + student + u"/reset-password"_s, Json::object(), office.school);
  EXPECT_EQ(switchedOff.status, 409);
  EXPECT_TRUE(switchedOff.password().isEmpty());
  EXPECT_TRUE(switchedOff.detail().contains(u"switched off in this school"_s)) << switchedOff.detail().toStdString();

  // an employee: refused while the membership here is off, no password shown
  const Login ravi = withLogin("Ravi", "Teacher", "teacher");
  ASSERT_EQ(send("DELETE", u"/api/erp/staff/"_s + ravi.staff, {}, platform.account).status, 200);
  ASSERT_EQ(send("PATCH", u"/api/erp/staff/"_s + ravi.staff, Json{{"status", "active"}}, office.school).status, 200);
  const Outcome off = send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", ss(ravi.email)}}, office.school);
  EXPECT_EQ(off.status, 409);
  EXPECT_TRUE(off.password().isEmpty());
  EXPECT_TRUE(off.detail().contains(u"switched off in this school"_s)) << off.detail().toStdString();
  EXPECT_EQ(signInStatus(ravi.email, ravi.password), 200) << "nothing was changed";
  // switched on at the Members page, the row's new password enters and the record knows its login
  const Held after{qs(login(ravi.email, ravi.password)["access_token"]), {}, {}};
  EXPECT_EQ(switchStatus(after, school), 403);
  const QString membership = membershipHere(after);
  ASSERT_FALSE(membership.isEmpty());
  ASSERT_EQ(send("PATCH", u"/api/tenancy/memberships/"_s + membership, Json{{"status", "active"}}, office.account).status, 200);
  const Outcome on = send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", ss(ravi.email)}}, office.school);
  ASSERT_EQ(on.status, 200) << on.body.dump();
  const Held entered{qs(login(ravi.email, on.password())["access_token"]), {}, {}};
  EXPECT_EQ(switchStatus(entered, school), 200);
  EXPECT_EQ(qs(read(schoolToken(entered, school), u"/api/erp/staff/me"_s)["id"]), ravi.staff);
}

} // namespace
