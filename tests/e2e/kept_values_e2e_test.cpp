// What a form or a record is given is what reads back: Add Employee's typed password signs in,
// an employee's one-field edit keeps every other field, a certificate keeps its signatory and a
// guardian its primary flag (the ID card's contact). A member add refused before it makes a login
// leaves none behind.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/form_problem.h"
#include "core/forms/guardians.h"
#include "core/forms/service_calls.h"
#include "core/forms/staff_forms.h"
#include "e2e/account_routes.h"
#include "features/portals/student_profile_extras.h"
#include "support/qstring_print.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class KeptValuesE2e : public AccountRoutesTest {
protected:
  // Every stored value of `was` reads back in `now` (the city aside); a map may gain keys, as a
  // payroll map gains its switch.
  static void expectKept(const Json &now, const Json &was, const std::string &where) {
    if (!was.is_object() || !now.is_object()) {
      EXPECT_EQ(now, was) << where;
      return;
    }
    for (auto it = was.begin(); it != was.end(); ++it)
      if (where + it.key() != "city") expectKept(now.value(it.key(), Json()), it.value(), where + it.key() + ".");
  }

  Json staffRecord(const QString &id) { return read(office.school, u"/api/erp/staff/"_s + id); }

  Json staffNumbered(const char *number) {
    for (const Json &s : test::run(forms::allPages(*client, u"/api/erp/staff"_s)))
      if (s.value("employee_no", Json()) == number) return s;
    ADD_FAILURE() << "no employee " << number;
    return Json::object();
  }

  // The edit form opened on `record` and saved with only the city changed: every other field of
  // the record and of its profile reads back as it was.
  void expectCityOnlyEditKeepsTheRest(const Json &record) {
    KavrelApi api(*client);
    client->setToken(office.school);
    Json values = staffEditPrefill(record);
    values["city"] = "Nashik";
    const QString text = test::run(entityFormFor(u"/staff/edit"_s)->submit(api, values));
    EXPECT_TRUE(text.startsWith(u"Staff updated"_s)) << text.toStdString();
    const Json after = staffRecord(qs(record["id"]));
    for (const char *key : {"employee_no", "first_name", "last_name", "email", "phone", "designation", "status", "user_id"})
      EXPECT_EQ(after.value(key, Json()), record.value(key, Json())) << key;
    expectKept(after["profile"], record["profile"], "");
    EXPECT_EQ(after["profile"]["city"], "Nashik");
  }
};

TEST_F(KeptValuesE2e, AddEmployeesTypedPasswordSignsInAndAnEditKeepsEveryField) {
  client->setToken(office.school);
  KavrelApi api(*client);
  const Json values{{"fullName", "Kiran Joshi"},
                    {"phone", "9876512345"},
                    {"email", "kiran.joshi.t13@example.in"},
                    {"employeeId", "PASS-1"},
                    {"department", "Science"},
                    {"designation", "Teacher"},
                    {"role", "Teacher"},
                    {"joiningDate", "2026-06-01"},
                    {"joinedEarlier", true},
                    {"city", "Pune"},
                    {"qualification", "M.Sc., B.Ed."},
                    {"workExperience", Json::array({Json{{"employer", "Hill View School"}, {"role", "Teacher"}, {"years", "4"}}})},
                    {"enableLogin", true},
                    {"password", "  Leaver@2027x "}};
  EXPECT_EQ(test::run(entityFormFor(u"/staff/add"_s)->submit(api, values)),
            u"Employee added — sign-in kiran.joshi.t13@example.in, password Leaver@2027x"_s);
  EXPECT_EQ(signInStatus(u"kiran.joshi.t13@example.in"_s, u"Leaver@2027x"_s), 200);
  const Json made = staffNumbered("PASS-1");
  EXPECT_EQ(made["profile"]["workExperience"],
            Json::parse(R"([{"employer":"Hill View School","role":"Teacher","years":"4"}])"));
  EXPECT_EQ(made["profile"]["loginEmail"], "kiran.joshi.t13@example.in");
  EXPECT_EQ(made.dump().find("Leaver@2027x"), std::string::npos) << "the password was kept on the record";
  {
    SCOPED_TRACE("the form's new employee");
    expectCityOnlyEditKeepsTheRest(made);
  }
  {
    SCOPED_TRACE("a seeded employee, whose previous school is in the form's own shape");
    const Json seeded = staffNumbered("E002");
    const Json previous = seeded["profile"]["workExperience"];
    ASSERT_TRUE(previous.is_array() && !previous.empty());
    EXPECT_TRUE(previous[0].value("employer", Json()).is_string() && !previous[0]["employer"].get<std::string>().empty());
    EXPECT_TRUE(previous[0].value("years", Json()).is_string());
    expectCityOnlyEditKeepsTheRest(seeded);
  }
}

// The member add weighs what it can before it makes a login, so each of these refusals leaves no
// login behind: the address then takes a login as if never tried. A login that already exists
// is linked with the password it has.
TEST_F(KeptValuesE2e, TheMemberAddRefusesBeforeItMakesALoginAndLinksWithTheOwnPassword) {
  ASSERT_EQ(send("POST", u"/api/erp/staff"_s,
                 Json{{"employee_no", "HELD-1"}, {"first_name", "Held"}, {"email", "held.address@example.in"}})
                .status,
            200);
  const struct {
    const char *what, *email, *password;
    int status;
    QString says, name = u"Tried"_s;
  } refused[] = {
      {"a short password", "short.password@example.in", " abc  ", 422,
       u"The password needs at least 6 characters — this one has 3."_s},
      {"another record's e-mail", "Held.Address@example.in", "Leaver@2027x", 409,
       u"Email Held.Address@example.in is already in use by another employee."_s},
      {"a name the record would refuse", "long.name@example.in", "Leaver@2027x", 422,
       u"The name is too long: at most 200 characters."_s, u"Neha "_s + QString(201, u'v')},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.what);
    const Outcome o = send("POST", u"/api/tenancy/schools/me/members"_s,
                           Json{{"email", c.email}, {"full_name", ss(c.name)}, {"role", "teacher"}, {"password", c.password}});
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.detail(), c.says);
    EXPECT_EQ(signInStatus(QString::fromLatin1(c.email), QString::fromLatin1(c.password).trimmed()), 401);
  }
  EXPECT_EQ(send("POST", u"/api/tenancy/schools/me/members"_s,
                 Json{{"email", "short.password@example.in"}, {"full_name", "Tried"}, {"role", "teacher"}})
                .status,
            200)
      << "the refused add left a member behind";
  // a pupil's login is not weighed against the staff roll
  EXPECT_EQ(send("POST", u"/api/tenancy/schools/me/members"_s,
                 Json{{"email", "held.address@example.in"}, {"full_name", "Pupil"}, {"role", "student"}})
                .status,
            200);

  // Add Employee with another record's e-mail is told the record's sentence, and no sign-in was made
  client->setToken(office.school);
  KavrelApi api(*client);
  const EntityForm *add = entityFormFor(u"/staff/add"_s);
  Json typed{{"fullName", "Kiran Joshi"}, {"phone", "9876512345"}, {"email", "joshi.taken@example.in"},
             {"department", "Science"},   {"designation", "Teacher"}, {"role", "Teacher"},
             {"joiningDate", "2026-06-01"}, {"enableLogin", true},      {"password", "Leaver@2027x"}};
  ASSERT_EQ(send("POST", u"/api/erp/staff"_s, Json{{"employee_no", "HELD-2"}, {"first_name", "Held"}, {"email", "joshi.taken@example.in"}})
                .status,
            200);
  const ApiError taken = failureOf(add->submit(api, typed));
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.message, u"Email joshi.taken@example.in is already in use by another employee."_s);
  EXPECT_EQ(signInStatus(u"joshi.taken@example.in"_s, u"Leaver@2027x"_s), 401);

  // a name the record would refuse is refused before the login, in the form's one "Name"
  typed["email"] = "joshi.long@example.in";
  typed["fullName"] = ss(u"Kiran "_s + QString(207, u'k'));
  const ApiError named = failureOf(add->submit(api, typed));
  EXPECT_EQ(named.status, 422);
  EXPECT_EQ(named.message, u"The name is too long: at most 200 characters."_s);
  EXPECT_EQ(signInStatus(u"joshi.long@example.in"_s, u"Leaver@2027x"_s), 401);
  // a field the member add is not given is weighed after the login: its sentence, and a second press
  typed["fullName"] = "Kiran Joshi";
  typed["employeeId"] = ss(QString(207, u'7'));
  try {
    test::run(add->submit(api, typed));
    ADD_FAILURE() << "a 207-character employee code was saved";
  } catch (const FormProblem &p) {
    EXPECT_EQ(p.message, u"Could not add the employee: The employee code is too long: at most 200 characters. The sign-in was made: "
                         "joshi.long@example.in, password Leaver@2027x. Press Add Employee again to add the employee."_s);
    typed.update(p.kept);
  }
  typed["employeeId"] = "PASS-2";
  EXPECT_EQ(test::run(add->submit(api, typed)), u"Employee added — sign-in joshi.long@example.in, password Leaver@2027x"_s);
  EXPECT_EQ(signInStatus(u"joshi.long@example.in"_s, u"Leaver@2027x"_s), 200);

  // another school's Add Employee links the demo teacher's login: its password stays its own
  const Held green = signInAs(u"owner@greenvalley.example"_s, demoPassword());
  client->setToken(green.school);
  const Json linkValues{{"fullName", "Arjun Mehta"}, {"phone", "9876512346"}, {"email", ss(demoEmail("teacher"))},
                        {"employeeId", "GV-T9"},     {"department", "Maths"},   {"designation", "Teacher"},
                        {"role", "Teacher"},         {"joiningDate", "2026-06-01"}, {"enableLogin", true},
                        {"password", "Changed@2027"}};
  EXPECT_EQ(test::run(add->submit(api, linkValues)),
            u"Employee added — sign-in "_s + demoEmail("teacher") + u", with its own password"_s);
  EXPECT_EQ(signInStatus(demoEmail("teacher"), demoPassword()), 200);
  EXPECT_EQ(signInStatus(demoEmail("teacher"), u"Changed@2027"_s), 401);
}

TEST_F(KeptValuesE2e, ACertificateKeepsTheSignatoryItIsGiven) {
  client->setToken(office.school);
  KavrelApi api(*client);
  const EntityForm *issue = entityFormFor(u"/certificates/new"_s);
  ASSERT_NE(issue, nullptr);
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  const auto issued = [&](Json values) {
    values["cert_type"] = "Experience Certificate";
    values["employee"] = "Arjun Mehta";
    values["issued_date"] = ss(today);
    const QString text = test::run(issue->submit(api, values));
    const QString number = text.section(u' ', 1, 1);
    for (const Json &c : ApiClient::items(read(office.school, u"/api/erp/certificates?limit=100"_s)))
      if (c.value("certificate_no", Json()) == number.toStdString()) return c;
    ADD_FAILURE() << "no certificate " << number.toStdString();
    return Json::object();
  };
  const Json signedBy = issued(Json{{"approved_by", " Śrī Gaṇeśa Ayyar "}});
  EXPECT_EQ(signedBy["approved_by"], "Śrī Gaṇeśa Ayyar");
  EXPECT_EQ(signedBy["cert_type"], "experience");
  EXPECT_EQ(signedBy["status"], "issued");
  EXPECT_EQ(signedBy["student_name"], "Arjun Mehta");
  EXPECT_EQ(signedBy["adm_no"], "E002");
  EXPECT_EQ(signedBy["issued_date"], ss(today));
  // none named: the service signs as the office
  EXPECT_EQ(issued(Json::object())["approved_by"], "Office");
}

// A guardian made primary is the ID card's contact, and an edit that leaves the flag out keeps it.
TEST_F(KeptValuesE2e, AGuardianKeepsItsPrimaryFlagAndTheIdCardNamesIt) {
  client->setToken(office.school);
  KavrelApi api(*client);
  const Held student = signInAs(demoEmail("student"), demoPassword());
  const Json profile = read(student.school, u"/api/erp/students/me/profile"_s);
  const QString id = qs(profile["student"]["id"]);
  const auto guardians = [&] {
    std::map<std::string, Json> byName;
    for (const Json &g : ApiClient::items(read(office.school, u"/api/erp/students/"_s + id + u"/guardians"_s)))
      byName[g["first_name"].get<std::string>()] = g;
    return byName;
  };
  const size_t seeded = guardians().size();
  ASSERT_GE(seeded, 1u);
  // the seed's first guardian is the primary one
  for (const auto &[name, g] : guardians()) EXPECT_EQ(g["is_primary"], name == "Rajesh") << name;

  const Outcome added = send("POST", u"/api/erp/students/"_s + id + u"/guardians"_s,
                             Json{{"first_name", "Kamala"}, {"last_name", "Devi"}, {"relation", "guardian"},
                                  {"phone", "9876500011"}, {"email", "kamala.devi@family.example"}, {"is_primary", true}});
  ASSERT_EQ(added.status, 200) << added.body.dump();
  const QString kamala = qs(added.body["id"]);
  const Json kept = guardians().at("Kamala");
  for (const auto &[key, value] : {std::pair{"last_name", Json("Devi")}, {"relation", Json("guardian")}, {"phone", Json("9876500011")},
                                   {"email", Json("kamala.devi@family.example")}, {"is_primary", Json(true)}})
    EXPECT_EQ(kept.value(key, Json()), value) << key;
  const auto contact = [&] { return portals::studentCard(read(student.school, u"/api/erp/students/me/profile"_s), QString()).emergencyName; };
  EXPECT_EQ(contact(), u"Kamala Devi"_s);

  // one field changed, the flag left out: it stays; made primary, another takes the card
  ASSERT_EQ(send("PATCH", u"/api/erp/guardians/"_s + kamala,
                 Json{{"first_name", "Kamala"}, {"last_name", "Devi"}, {"relation", "guardian"}, {"phone", "9876500022"},
                      {"email", "kamala.devi@family.example"}})
                .status,
            200);
  EXPECT_EQ(guardians().at("Kamala")["is_primary"], true);
  EXPECT_EQ(guardians().at("Kamala")["phone"], "9876500022");
  const auto all = guardians();
  const Json father = std::find_if(all.begin(), all.end(), [](const auto &g) { return g.first != "Kamala"; })->second;
  ASSERT_EQ(send("PATCH", u"/api/erp/guardians/"_s + qs(father["id"]),
                 Json{{"first_name", father["first_name"]}, {"last_name", father["last_name"]}, {"relation", father["relation"]},
                      {"phone", father["phone"]}, {"email", father["email"]}, {"is_primary", true}})
                .status,
            200);
  EXPECT_EQ(guardians().at("Kamala")["is_primary"], false) << "a student has one primary guardian";
  EXPECT_EQ(guardians().at(father["first_name"].get<std::string>())["is_primary"], true);
  EXPECT_TRUE(contact().startsWith(qs(father["first_name"]))) << contact().toStdString();
  EXPECT_EQ(send("PATCH", u"/api/erp/guardians/"_s + kamala, Json{{"first_name", "Kamala"}, {"relation", "guardian"}, {"is_primary", "yes"}})
                .status,
            422);

  // the admission's guardians, as the form's sync adds them to a student who had none: the first
  // one primary, the next not
  const Outcome fresh = send("POST", u"/api/erp/students"_s,
                             Json{{"first_name", "Nila"}, {"last_name", "Shah"}, {"admission_no", "KEEP-1"}});
  ASSERT_EQ(fresh.status, 200) << fresh.body.dump();
  const QString nila = qs(fresh.body["id"]);
  test::run(syncGuardians(api, nila, {{u""_s, u"Mohan Shah"_s, u"9876500033"_s, u"father"_s}, {u""_s, u"Rita Shah"_s, u""_s, u"mother"_s}}));
  std::map<std::string, bool> primary;
  for (const Json &g : ApiClient::items(read(office.school, u"/api/erp/students/"_s + nila + u"/guardians"_s)))
    primary[g["first_name"].get<std::string>()] = g["is_primary"].get<bool>();
  EXPECT_EQ(primary, (std::map<std::string, bool>{{"Mohan", true}, {"Rita", false}}));
}

} // namespace
