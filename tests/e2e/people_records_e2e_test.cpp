// One record of a person wherever the office keeps it: Edit Student corrects the parent it names
// instead of adding a second, every guardian can be given a login, a staff member's corrected
// e-mail keeps the login and its role, Edit Employee reads the class teacher from the sections and
// writes one basic salary, a fee reminder reaches a departed pupil's family once per account, and
// Delete student ends the login the platform's console left.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/form_problem.h"
#include "core/forms/row_actions.h"
#include "core/forms/staff_forms.h"
#include "core/forms/student_forms.h"
#include "e2e/account_routes.h"
#include "support/qstring_print.h"

#include <QRegularExpression>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class PeopleRecordsE2e : public AccountRoutesTest {
protected:
  // A form submitted as the principal, as the office's screens send it.
  QString submitAsOffice(const char *href, const Json &values) {
    client->setToken(office.school);
    KavrelApi api(*client);
    return test::run(entityFormFor(QString::fromLatin1(href))->submit(api, values));
  }

  Json officeRead(const QString &path) { return read(office.school, path); }

  std::vector<Json> guardiansOf(const QString &student) {
    return ApiClient::items(officeRead(u"/api/erp/students/"_s + student + u"/guardians"_s));
  }
  Json guardianOf(const QString &student, const char *relation) {
    for (const Json &g : guardiansOf(student))
      if (g["relation"] == relation) return g;
    return Json();
  }

  // The parent-login page's rows of one student, by guardian id.
  std::map<QString, Json> loginRows(const QString &student) {
    const Json pupil = officeRead(u"/api/erp/students/"_s + student);
    const QString section = qs(pupil["section_id"]);
    QString klass;
    for (const Json &s : ApiClient::items(officeRead(u"/api/erp/sections"_s)))
      if (qs(s["id"]) == section) klass = qs(s["class_id"]);
    std::map<QString, Json> out;
    for (const Json &row : ApiClient::items(officeRead(u"/api/erp/parent-logins?class_id="_s + klass)))
      if (qs(row["student_id"]) == student) out[qs(row["guardian_id"])] = row;
    return out;
  }

  // The demo family: the student account's Aarav and his sister Diya, with no login of her own.
  QString pupilNamed(const char *first, const char *last) {
    for (const Json &s : ApiClient::items(officeRead(u"/api/erp/students?q="_s + QString::fromLatin1(first) + u"%20"_s +
                                                     QString::fromLatin1(last))))
      if (s["first_name"] == first && s["last_name"] == last) return qs(s["id"]);
    ADD_FAILURE() << "no pupil " << first << ' ' << last;
    return {};
  }

  Json staffNumbered(const char *number) {
    for (const Json &s : ApiClient::items(officeRead(u"/api/erp/staff?limit=100"_s)))
      if (s["employee_no"] == number) return s;
    ADD_FAILURE() << "no employee " << number;
    return Json::object();
  }

  std::vector<Json> members() {
    return ApiClient::items(read(office.account, u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s));
  }

  // A pupil of the school's own, with the guardians given (relation, name, e-mail, primary).
  QString pupilWith(const char *admission, std::initializer_list<std::tuple<const char *, const char *, const char *, bool>> family) {
    const Outcome made = send("POST", u"/api/erp/students"_s,
                              Json{{"first_name", "Tara"}, {"last_name", admission}, {"admission_no", admission}}, office.school);
    EXPECT_EQ(made.status, 200) << made.body.dump();
    const QString id = qs(made.body["id"]);
    for (const auto &[relation, name, email, primary] : family) {
      const Outcome g = send("POST", u"/api/erp/students/"_s + id + u"/guardians"_s,
                             Json{{"first_name", name}, {"last_name", admission}, {"relation", relation}, {"phone", "9876500444"},
                                  {"email", email}, {"is_primary", primary}},
                             office.school);
      EXPECT_EQ(g.status, 200) << g.body.dump();
    }
    return id;
  }
};

// Ayaan's father corrected on Edit Student is the same father, with his new phone and e-mail; the
// mother the guardian sheet corrected keeps the sheet's phone and her own login; the father's
// login made afterwards takes the corrected address.
TEST_F(PeopleRecordsE2e, EditStudentCorrectsTheNamedParentInPlaceAndTheSheetsCorrectionStands) {
  const QString diya = pupilNamed("Diya", "Kumar");
  ASSERT_FALSE(diya.isEmpty());
  const Json mother = guardianOf(diya, "mother");
  ASSERT_TRUE(mother["user_id"].is_string()) << "the demo parent signs in as the mother";
  // control: the guardian sheet corrects the mother's e-mail
  ASSERT_EQ(send("PATCH", u"/api/erp/guardians/"_s + qs(mother["id"]),
                 Json{{"first_name", mother["first_name"]}, {"last_name", mother["last_name"]}, {"relation", "mother"},
                      {"phone", mother["phone"]}, {"email", "meera.kumar@family.example"}},
                 office.school)
                .status,
            200);

  Json values = studentEditPrefill(officeRead(u"/api/erp/students/"_s + diya));
  ASSERT_EQ(values["fatherName"], "Rajesh Kumar");
  values["fatherName"] = "Rajesh Chandra Kumar";
  values["fatherContact"] = "9876500222";
  values["parentEmail"] = "rajesh.kumar@family.example";
  EXPECT_EQ(submitAsOffice("/students/edit", values), u"Student updated"_s);

  const std::vector<Json> after = guardiansOf(diya);
  ASSERT_EQ(after.size(), 2u) << "a second father was added";
  const Json father = guardianOf(diya, "father");
  EXPECT_EQ(father["first_name"], "Rajesh");
  EXPECT_EQ(father["last_name"], "Chandra Kumar");
  EXPECT_EQ(father["phone"], "9876500222");
  EXPECT_EQ(father["email"], "rajesh.kumar@family.example");
  const Json motherNow = guardianOf(diya, "mother");
  EXPECT_EQ(motherNow["phone"], mother["phone"]) << "the mother took the father's phone, which her entry only borrowed";
  EXPECT_EQ(motherNow["email"], "meera.kumar@family.example") << "the sheet's correction was undone";
  EXPECT_EQ(motherNow["user_id"], mother["user_id"]) << "the mother's login was lost";
  EXPECT_EQ(officeRead(u"/api/erp/students/"_s + diya)["profile"]["fatherName"], "Rajesh Chandra Kumar");
  EXPECT_EQ(signInStatus(demoEmail("parent"), demoPassword()), 200) << "the mother's login signs in as before";

  // a save that leaves the parents as they read corrects nobody
  values = studentEditPrefill(officeRead(u"/api/erp/students/"_s + diya));
  values["city"] = "Mysuru";
  EXPECT_EQ(submitAsOffice("/students/edit", values), u"Student updated"_s);
  EXPECT_EQ(guardiansOf(diya).size(), 2u);
  EXPECT_EQ(guardianOf(diya, "mother")["email"], "meera.kumar@family.example");

  // the father's login made afterwards takes the corrected address, the mother's row keeps hers
  const Outcome made = send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(diya)}}, office.school);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  EXPECT_EQ(made.body["username"], "rajesh.kumar@family.example");
  EXPECT_EQ(made.body["existed"], false);
  EXPECT_EQ(signInStatus(u"rajesh.kumar@family.example"_s, made.password()), 200);
  const auto rows = loginRows(diya);
  EXPECT_EQ(rows.at(qs(father["id"]))["username"], "rajesh.kumar@family.example");
  EXPECT_EQ(rows.at(qs(father["id"]))["has_login"], true);
  EXPECT_EQ(rows.at(qs(mother["id"]))["username"], ss(demoEmail("parent")));
}

// A create gives the primary guardian the first login, the next guardian without one the next,
// and then answers with the primary's; a pupil with one guardian is answered with hers at once.
TEST_F(PeopleRecordsE2e, EveryGuardianOfAPupilIsGivenALoginPrimaryFirst) {
  const QString two = pupilWith("PL-2", {{"father", "Vikas", "vikas.pl2@family.example", false},
                                         {"mother", "Lata", "lata.pl2@family.example", true}});
  const auto create = [&](const QString &student) {
    return send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(student)}}, office.school);
  };
  const Outcome first = create(two);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["username"], "lata.pl2@family.example") << "the primary guardian comes first";
  const Outcome second = create(two);
  ASSERT_EQ(second.status, 200) << second.body.dump();
  EXPECT_EQ(second.body["username"], "vikas.pl2@family.example");
  EXPECT_EQ(second.body["existed"], false);
  const Outcome third = create(two);
  EXPECT_EQ(third.body["username"], "lata.pl2@family.example");
  EXPECT_EQ(third.body["existed"], true);
  EXPECT_TRUE(third.password().isEmpty());
  EXPECT_EQ(signInStatus(u"vikas.pl2@family.example"_s, second.password()), 200);
  EXPECT_EQ(signInStatus(u"lata.pl2@family.example"_s, first.password()), 200);
  for (const Json &g : guardiansOf(two)) EXPECT_TRUE(g["user_id"].is_string()) << g.dump();

  // control: one guardian, one login
  const QString one = pupilWith("PL-1", {{"guardian", "Usha", "usha.pl1@family.example", false}});
  const Outcome only = create(one);
  EXPECT_EQ(only.body["username"], "usha.pl1@family.example");
  EXPECT_EQ(only.body["existed"], false);
  const Outcome again = create(one);
  EXPECT_EQ(again.body["username"], "usha.pl1@family.example");
  EXPECT_EQ(again.body["existed"], true);
}

// The demo accountant's corrected e-mail: his login and its address stay, his role change on Edit
// Employee reaches that login, and "Generate new password" sets its password, making no second.
TEST_F(PeopleRecordsE2e, ACorrectedStaffEmailKeepsTheLoginItsRoleAndItsPassword) {
  const Json ravi = staffNumbered("E003");
  ASSERT_EQ(ravi["email"], ss(demoEmail("accountant")));
  const QString id = qs(ravi["id"]);
  const std::size_t membersBefore = members().size();
  Json values = staffEditPrefill(officeRead(u"/api/erp/staff/"_s + id));
  values["email"] = "ravi.iyer@school.example";
  EXPECT_EQ(submitAsOffice("/staff/edit", values), u"Staff updated — role synced"_s);
  Json after = officeRead(u"/api/erp/staff/"_s + id);
  EXPECT_EQ(after["email"], "ravi.iyer@school.example");
  EXPECT_EQ(after["profile"]["loginEmail"], ss(demoEmail("accountant")));
  EXPECT_EQ(after["user_id"], ravi["user_id"]);

  values = staffEditPrefill(after);
  values["role"] = "HR";
  EXPECT_EQ(submitAsOffice("/staff/edit", values), u"Staff updated — role synced"_s);
  const auto roleOf = [&](const QString &email) {
    for (const Json &m : members())
      if (qs(m["email"]) == email) return qs(m["role"]);
    return QString();
  };
  EXPECT_EQ(roleOf(demoEmail("accountant")), u"hr"_s);
  EXPECT_TRUE(roleOf(u"ravi.iyer@school.example"_s).isEmpty());

  // the staff list's row as it reads now
  client->setToken(office.school);
  KavrelApi api(*client);
  const QString text = test::run(staffNewPassword(api, staffNumbered("E003")));
  EXPECT_TRUE(text.startsWith(u"Sign-in email: "_s + demoEmail("accountant"))) << text.toStdString();
  static const QRegularExpression given(u"Password: (\\S+)"_s);
  const QString password = given.match(text).captured(1);
  ASSERT_FALSE(password.isEmpty()) << text.toStdString();
  EXPECT_EQ(signInStatus(demoEmail("accountant"), password), 200);
  EXPECT_EQ(signInStatus(demoEmail("accountant"), demoPassword()), 401) << "the old password still signs in";
  EXPECT_EQ(signInStatus(u"ravi.iyer@school.example"_s, password), 401) << "a second login was made";
  EXPECT_EQ(members().size(), membersBefore);
  EXPECT_EQ(officeRead(u"/api/erp/staff/"_s + id)["profile"]["loginEmail"], ss(demoEmail("accountant")));
  // a sender that still names the record's new e-mail reaches the same login, never a second one
  const Outcome synced = send("PATCH", u"/api/tenancy/schools/me/members/role"_s,
                              Json{{"email", "ravi.iyer@school.example"}, {"role", "accountant"}}, office.school);
  EXPECT_EQ(synced.body.value("synced", Json(true)), true) << synced.body.dump();
  EXPECT_EQ(roleOf(demoEmail("accountant")), u"accountant"_s);
  const Outcome reset = send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", "ravi.iyer@school.example"}}, office.school);
  EXPECT_EQ(reset.body["email"], ss(demoEmail("accountant"))) << reset.body.dump();
  EXPECT_EQ(signInStatus(demoEmail("accountant"), reset.password()), 200);
  EXPECT_EQ(members().size(), membersBefore);

  // control: a staff member without a login has her e-mail corrected, and no role is said synced
  const Json anita = staffNumbered("E004");
  ASSERT_TRUE(anita["user_id"].is_null());
  values = staffEditPrefill(anita);
  values["email"] = "anita.rao@school.example";
  EXPECT_EQ(submitAsOffice("/staff/edit", values),
            u"Staff updated — role not synced: no staff login of this school signs in with anita.rao@school.example."_s);
  const Json anitaNow = officeRead(u"/api/erp/staff/"_s + qs(anita["id"]));
  EXPECT_EQ(anitaNow["email"], "anita.rao@school.example");
  EXPECT_FALSE(anitaNow["profile"].contains("loginEmail"));
}

// Edit Employee's "Class Teacher Of" reads the section that names him, and a pick that differs
// from the sections is written, also one his profile's copy already names; the typed basic salary
// is the structure's basic, its other heads kept.
TEST_F(PeopleRecordsE2e, EditEmployeeReadsTheClassTeacherFromTheSectionsAndWritesOneBasic) {
  const Json arjun = staffNumbered("E002");
  const QString id = qs(arjun["id"]);
  std::map<QString, Json> byLabel;
  QStringList led; // in class order, as the sections list them
  for (const Json &s : ApiClient::items(officeRead(u"/api/erp/sections?limit=100"_s))) {
    const QString label = qs(s["class_name"]) + u" · "_s + qs(s["name"]);
    byLabel[label] = s;
    if (qs(s["class_teacher_id"]) == id) led << label;
  }
  ASSERT_FALSE(led.isEmpty()) << "the demo teacher leads a section";
  const auto teacherOf = [&](const QString &label) {
    for (const Json &s : ApiClient::items(officeRead(u"/api/erp/sections?limit=100"_s)))
      if (qs(s["id"]) == qs(byLabel.at(label)["id"])) return qs(s["class_teacher_id"]);
    return QString();
  };
  Json values = staffEditPrefill(officeRead(u"/api/erp/staff/"_s + id));
  EXPECT_EQ(values["classTeacherOf"], ss(led.front()));

  // control: a class teacher picked on Edit Employee
  const QString picked = u"Class 9 · A"_s;
  ASSERT_FALSE(led.contains(picked));
  const QString kiran = qs(byLabel.at(picked)["class_teacher_id"]);
  values["classTeacherOf"] = ss(picked);
  EXPECT_EQ(submitAsOffice("/staff/edit", values), u"Staff updated — role synced"_s);
  EXPECT_EQ(teacherOf(picked), id);

  // Classes & Sections gives every section he leads to another: his form opens blank, and the
  // pick his profile's copy still names is written
  led << picked;
  for (const QString &label : led)
    ASSERT_EQ(send("PATCH", u"/api/erp/sections/"_s + qs(byLabel.at(label)["id"]), Json{{"class_teacher_id", ss(kiran)}}, office.school).status,
              200);
  values = staffEditPrefill(officeRead(u"/api/erp/staff/"_s + id));
  EXPECT_EQ(values["classTeacherOf"], "");
  EXPECT_EQ(values["_profile"]["classTeacherOf"], ss(picked));
  values["classTeacherOf"] = ss(picked);
  EXPECT_EQ(submitAsOffice("/staff/edit", values), u"Staff updated — role synced"_s);
  EXPECT_EQ(teacherOf(picked), id) << "the pick the profile's copy already named was not written";
  EXPECT_EQ(staffEditPrefill(officeRead(u"/api/erp/staff/"_s + id))["classTeacherOf"], ss(picked));

  // the basic salary: the structure's figure, shown and written as one
  Json paid;
  for (const Json &s : ApiClient::items(officeRead(u"/api/erp/staff?limit=100"_s)))
    if (paid.is_null() && s["profile"].value("payroll", Json::object()).contains("components")) paid = s;
  ASSERT_TRUE(paid.is_object()) << "no employee with a salary structure";
  const Json structure = paid["profile"]["payroll"]["components"];
  values = staffEditPrefill(paid);
  EXPECT_EQ(values["basicSalary"], ss(QString::number(structure["basic"].get<double>())));
  values["basicSalary"] = "45000";
  values["payrollEnabled"] = true;
  EXPECT_TRUE(submitAsOffice("/staff/edit", values).startsWith(u"Staff updated"_s));
  const Json payroll = officeRead(u"/api/erp/staff/"_s + qs(paid["id"]))["profile"]["payroll"];
  EXPECT_EQ(payroll["basicSalary"], 45000);
  EXPECT_EQ(payroll["components"]["basic"], 45000);
  for (const char *head : {"da", "hra", "otherAllowances", "deductions"})
    EXPECT_EQ(payroll["components"][head], structure[head]) << head;
  const auto figure = [](const Json &map, const char *key) { return map.value(key, Json(0.0)).get<double>(); };
  EXPECT_EQ(figure(payroll, "allowances"), figure(structure, "da") + figure(structure, "hra") + figure(structure, "otherAllowances"));
  EXPECT_EQ(staffEditPrefill(officeRead(u"/api/erp/staff/"_s + qs(paid["id"])))["basicSalary"], "45000");
}

// The demo family's two children's bills: one bell row for the parent naming both, one for Aarav;
// Diya deleted, her bill still reaches her mother.
TEST_F(PeopleRecordsE2e, AFeeReminderReachesEachAccountOnceAndADepartedPupilsFamily) {
  const QString aarav = pupilNamed("Aarav", "Kumar"), diya = pupilNamed("Diya", "Kumar");
  const auto owing = [&](const QString &student) {
    for (const Json &inv : ApiClient::items(officeRead(u"/api/payments/invoices?student_id="_s + student + u"&limit=100"_s)))
      if (inv["status"] != "paid" && inv["status"] != "cancelled") return qs(inv["id"]);
    return QString();
  };
  const QString aaravBill = owing(aarav), diyaBill = owing(diya);
  ASSERT_FALSE(aaravBill.isEmpty());
  ASSERT_FALSE(diyaBill.isEmpty());
  const Held parent = signInAs(demoEmail("parent"), demoPassword());
  const Held pupil = signInAs(demoEmail("student"), demoPassword());
  const auto feeBells = [&](const Held &who) {
    std::vector<Json> out;
    for (const Json &n : ApiClient::items(read(who.school, u"/api/comm/notifications?limit=100"_s)))
      if (n["kind"] == "fee" && qs(n["title"]).startsWith(u"Fee reminder"_s)) out.push_back(n);
    return out;
  };
  const Held accountant = signInAs(demoEmail("accountant"), demoPassword());
  const auto remind = [&](const QStringList &bills) {
    Json ids = Json::array();
    for (const QString &b : bills) ids.push_back(ss(b));
    const Outcome o = send("POST", u"/api/payments/reminders"_s, Json{{"invoice_ids", ids}}, accountant.school);
    EXPECT_EQ(o.status, 200) << o.body.dump();
    return o.body.value("reminders_sent", Json(-1));
  };

  const std::size_t parentHad = feeBells(parent).size(), pupilHad = feeBells(pupil).size();
  // control: the active children's bills, a bill named twice
  EXPECT_EQ(remind({aaravBill, diyaBill, diyaBill}), 2) << "the mother and Aarav, each once";
  const auto told = feeBells(parent);
  ASSERT_EQ(told.size(), parentHad + 1);
  EXPECT_EQ(told.front()["title"], "Fee reminder: 2 bills due");
  EXPECT_EQ(qs(told.front()["body"]).count(u" is still due on "_s), 2);
  EXPECT_EQ(feeBells(pupil).size(), pupilHad + 1);

  ASSERT_EQ(send("DELETE", u"/api/erp/students/"_s + diya, {}, office.school).status, 200);
  EXPECT_EQ(remind({diyaBill}), 1) << "the departed pupil's mother was not told";
  EXPECT_EQ(feeBells(parent).size(), parentHad + 2);
  EXPECT_EQ(feeBells(pupil).size(), pupilHad + 1);
}

// After the console's delete, the school's Delete student ends the pupil's login as its confirm
// says; Edit Student's Aadhaar is the one the register reads, and its name holds to 200 characters.
TEST_F(PeopleRecordsE2e, DeleteAfterTheConsoleEndsTheLoginAndTheEditKeepsAadhaarAndName) {
  const Held platform = signInAs(u"superadmin@demo.kavrel.example"_s, demoPassword());
  const QString aarav = pupilNamed("Aarav", "Kumar");
  ASSERT_EQ(send("DELETE", u"/api/erp/students/"_s + aarav, {}, platform.account).status, 200);
  ASSERT_EQ(send("DELETE", u"/api/erp/students/"_s + aarav, {}, office.school).status, 200);
  EXPECT_EQ(signInStatus(demoEmail("student"), demoPassword()), 401) << "the pupil's login still signs in";

  // the Aadhaar corrected on Edit Student, read on the profile and the APAAR register
  const QString diya = pupilNamed("Diya", "Kumar");
  Json values = studentEditPrefill(officeRead(u"/api/erp/students/"_s + diya));
  ASSERT_FALSE(formText(values, "aadhaar").isEmpty()) << "the admission's Aadhaar reads on the form";
  values["aadhaar"] = "999988887777";
  EXPECT_EQ(submitAsOffice("/students/edit", values), u"Student updated"_s);
  const Json profile = officeRead(u"/api/erp/students/"_s + diya)["profile"];
  EXPECT_EQ(profile["aadhar"], "999988887777");
  EXPECT_EQ(profile["aadhaar"], "999988887777");
  Json register_;
  const Json apaar = officeRead(u"/api/erp/apaar"_s); // named: the loop reads a member of it
  for (const Json &row : apaar["students"])
    if (qs(row["id"]) == diya) register_ = row;
  ASSERT_TRUE(register_.is_object()) << "Diya is not on the APAAR register";
  EXPECT_EQ(register_["aadhaar_last4"], "7777");

  // a name of 250 characters is refused with the create's sentence and saves nothing; 200 are kept
  values = studentEditPrefill(officeRead(u"/api/erp/students/"_s + diya));
  values["fullName"] = ss(u"Diya "_s + QString(245, u'k'));
  client->setToken(office.school);
  KavrelApi api(*client);
  const ApiError refused = failureOf(entityFormFor(u"/students/edit"_s)->submit(api, values));
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.message, u"The name is too long: at most 200 characters."_s);
  EXPECT_EQ(officeRead(u"/api/erp/students/"_s + diya)["last_name"], "Kumar");
  values["fullName"] = ss(u"Diya "_s + QString(200, u'k'));
  EXPECT_EQ(submitAsOffice("/students/edit", values), u"Student updated"_s);
  const Outcome created = send("POST", u"/api/erp/students"_s,
                               Json{{"first_name", ss(QString(201, u'n'))}, {"admission_no", "LONG-1"}}, office.school);
  EXPECT_EQ(created.status, 422);
  EXPECT_EQ(created.detail(), u"The name is too long: at most 200 characters."_s);
}

} // namespace
