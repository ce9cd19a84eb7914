/*
 * Follows a staff record from typed values to the writes that store it, and back into the edit
 * form. The first tests cover the rules alone: roles, names, checks, prefill and pay. The flow
 * tests then submit the add and edit forms, where the order of writes matters: the sign-in account
 * gives the user id for the staff record, and the record gives the id for the class teacher's
 * section. Since a later write can fail after an earlier one has succeeded, many checks are about
 * what the user is told and what is not repeated.
 */
#include "core/forms/people_rules.h"
#include "core/forms/row_actions.h"
#include "core/forms/staff_forms.h"
#include "forms_fixture.h"

#include "support/clock_guard.h"
#include <QRegularExpression>

namespace kavrel::forms_test {
namespace {

// The titles Chris and Three-shift Teacher both contain the letters hr inside a word and must not
// become hr, while Head - HR has it as a word of its own. Admin becomes plain staff, so a job
// title doesn't hand out an admin role.
TEST(MemberRole, MapsTitlesAndMatchesHrAsAWordOnly) {
  const std::pair<QString, QString> cases[] = {
      {u"Accountant"_s, u"accountant"_s},
      {u"HR Manager"_s, u"hr"_s},
      {u"Human Resources"_s, u"hr"_s},
      {u"hr"_s, u"hr"_s},
      {u"Principal"_s, u"teacher"_s},
      {u"Faculty"_s, u"teacher"_s},
      {u"Senior Teacher"_s, u"teacher"_s},
      {u"Librarian"_s, u"staff"_s},
      {u"Support Staff"_s, u"staff"_s},
      {u"Admin"_s, u"staff"_s},
      {u"Chris"_s, u"staff"_s},
      {u"Three-shift Teacher"_s, u"teacher"_s},
      {u"Head - HR"_s, u"hr"_s},
  };
  for (const auto &[text, role] : cases)
    EXPECT_EQ(mapMemberRole(text), role) << text.toStdString();
}

TEST(NameSplit, FirstWordAndTheRestJoinedOnce) {
  EXPECT_EQ(splitName(u"  Asha  "_s).first, u"Asha"_s);
  // A single word gives no last name at all, which differs from an empty one.
  EXPECT_FALSE(splitName(u"Asha"_s).last.has_value());
  const NameParts three = splitName(u" Asha   Rani  Verma "_s);
  EXPECT_EQ(three.first, u"Asha"_s);
  // The double space inside the name shrinks to one when the remaining words are joined.
  EXPECT_EQ(three.last, u"Rani Verma"_s);
}

// Values that pass all the checks of the add form, without a login or password. Tests copy them
// and spoil one thing at a time.
Json goodStaff() {
  return Json{{"fullName", "Asha Rani Verma"},
              {"email", "asha@school.in"},
              {"phone", "9876543210"},
              {"designation", "Teacher"},
              {"department", "Science"},
              {"joiningDate", "2024-06-01"},
              {"status", "Active"}};
}

TEST(StaffAddError, FirstProblemInOrder) {
  EXPECT_EQ(staffAddError(goodStaff()), std::nullopt);
  Json v = goodStaff();
  v["password"] = "abc";
  EXPECT_EQ(staffAddError(v), u"The password needs at least 6 characters — this one has 3."_s);
  // The short password is still in place, so getting the phone message shows that the phone is
  // checked first. The number has ten digits but starts with 5, and Indian mobile numbers start
  // with 6 to 9.
  v["phone"] = "5876543210";
  EXPECT_EQ(staffAddError(v), u"Enter a valid 10-digit Indian mobile number."_s);
  v = goodStaff();
  // Designation and department are both blank, and the designation is the one reported.
  v["designation"] = "  ";
  v["department"] = "";
  EXPECT_EQ(staffAddError(v), u"Designation is required."_s);
}

TEST(StaffPrefill, PayrollAccessAndStatus) {
  // The null last name must leave fullName as Asha, with no trailing space or the word null. The
  // profile's displayStatus is more exact than the record's active, so the form shows On Leave.
  Json record{{"id", 7},
              {"first_name", "Asha"},
              {"last_name", nullptr},
              {"status", "active"},
              {"profile",
               {{"displayStatus", "On Leave"},
                {"sections", Json::array({"A", "Section B"})},
                {"gender", "female"},
                {"payroll", {{"enabled", true}, {"basicSalary", 35000.0}}}}}};
  const Json p = staffEditPrefill(record);
  EXPECT_EQ(p["fullName"], "Asha");
  EXPECT_EQ(p["status"], "On Leave");
  EXPECT_EQ(p["gender"], "Female");
  // The prefix is added to A but not doubled on Section B, as stored lists may hold either form.
  EXPECT_EQ(p["sections"], Json::array({"Section A", "Section B"}));
  // The number 35000.0 becomes text without a decimal part, ready for a text field.
  EXPECT_EQ(p["basicSalary"], "35000");
  // The record stores no permissions, yet the form still gets its ten entries.
  EXPECT_EQ(p["permissions"].size(), 10u);
  EXPECT_EQ(p["enableLogin"], true);
  EXPECT_EQ(p["_id"], 7);

  // a stored choice the edit's list lacks is shown as it is, so a save keeps it
  record["profile"]["shift"] = "Night";
  record["profile"]["role"] = "";
  const Json kept = staffEditPrefill(record);
  EXPECT_EQ(kept["shift"], "Night");
  // An empty stored role is left out, unlike the unknown shift Night, which is kept.
  EXPECT_FALSE(kept.contains("role"));
}

TEST(StaffAccessPayroll, BasicSalarySentences) {
  // Turns the raised sentence into a return value; an empty string means that the values were
  // accepted.
  auto problem = [](Json v) -> QString {
    try {
      staffAccessPayrollProfile(Json::object(), v);
    } catch (const FormProblem &p) {
      return p.message;
    }
    return QString();
  };
  EXPECT_EQ(problem(Json{{"basicSalary", "35k"}}), u"Basic salary must be a number."_s);
  // Zero is refused because payroll is on. The same "0" is accepted further down, where payroll is
  // not enabled.
  EXPECT_EQ(problem(Json{{"basicSalary", "0"}, {"payrollEnabled", true}}),
            u"Basic salary must be greater than zero."_s);
  // The limit is a one followed by thirteen zeros. The typed number is far above it and too large
  // for a signed 64-bit integer as well.
  EXPECT_EQ(problem(Json{{"basicSalary", "100000000000000000000"}}),
            u"Basic salary must be less than ₹1,00,00,00,00,00,000."_s);
  // The new pay values are merged into the stored payroll, so hra stays at 500, and a missing pay
  // frequency is filled in as Monthly.
  const Json off = staffAccessPayrollProfile(Json{{"payroll", {{"hra", 500}}}}, Json{{"basicSalary", "0"}});
  EXPECT_EQ(off["payroll"]["basicSalary"], 0);
  EXPECT_EQ(off["payroll"]["hra"], 500);
  EXPECT_EQ(off["payroll"]["payFrequency"], "Monthly");
}

using StaffFlow = FormsFixture;

TEST_F(StaffFlow, CreateWithLoginAndClassTeacher) {
  // The employee number is made from the current time in milliseconds, so the clock has to stand
  // still for the check below to compute the same number.
  FrozenClock clock(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
  scriptSchool(*this);
  // The spaces around the password must not reach the message, where the user would copy them as
  // part of it.
  on("POST", u"/api/tenancy/schools/me/members"_s,
     Json{{"user_id", "u1"}, {"temp_password", " Tmp123 "}, {"emailed", true}});
  on("POST", u"/api/erp/staff"_s, Json{{"id", "st9"}});
  on("PATCH", u"/api/erp/sections/s5b"_s, Json::object());
  Json v = goodStaff();
  v["enableLogin"] = true;
  v["role"] = "HR";
  v["classTeacherOf"] = "Class 5 · B";
  v["sections"] = Json::array({"Section A", " "});
  // The second job has nothing but blanks and is dropped. The first is trimmed and gains empty
  // strings for the fields it lacks.
  v["workExperience"] = Json::array({Json{{"employer", " Acme "}}, Json{{"employer", ""}, {"years", " "}}});

  EXPECT_EQ(submit(u"/staff/add"_s, v),
            u"Employee added — sign-in asha@school.in, password Tmp123 (also emailed)"_s);
  // Only the writes are compared, so lookups may change without breaking the test. The account
  // comes first because the record stores its u1, and the section comes last because it stores the
  // record's st9.
  const QStringList writes = trail().filter(QRegularExpression(u"^(POST|PATCH)"_s));
  EXPECT_EQ(writes, (QStringList{u"POST /api/tenancy/schools/me/members"_s, u"POST /api/erp/staff"_s,
                                 u"PATCH /api/erp/sections/s5b"_s}));
  const Json member = bodies("POST", u"/api/tenancy/schools/me/members"_s).at(0);
  EXPECT_EQ(member["role"], "hr");
  // No password was typed, so none is sent, and the service answers with a temporary one.
  EXPECT_FALSE(member.contains("password"));
  const Json staff = bodies("POST", u"/api/erp/staff"_s).at(0);
  EXPECT_EQ(staff["user_id"], "u1");
  EXPECT_EQ(staff["first_name"], "Asha");
  EXPECT_EQ(staff["last_name"], "Rani Verma");
  EXPECT_EQ(staff["employee_no"], ss(u"EMP-"_s + QString::number(Clock::now().toMSecsSinceEpoch())));
  // The reverse of the prefill: Section A is stored as A, and the blank entry is dropped.
  EXPECT_EQ(staff["profile"]["sections"], Json::array({"A"}));
  EXPECT_EQ(staff["profile"]["loginEmail"], "asha@school.in");
  EXPECT_EQ(staff["profile"]["workExperience"], Json::parse(R"([{"employer":"Acme","role":"","years":""}])"));
  EXPECT_EQ(bodies("PATCH", u"/api/erp/sections/s5b"_s).at(0), Json({{"class_teacher_id", "st9"}}));
}

// A press that stops after the account or the record was made says what stands and hands it to
// the next press, which makes neither again and runs only the steps after them.
struct PartWay {
  // Used as the last part of the test's name, so it may hold only letters, digits and underscores.
  const char *stops;
  QByteArray method;
  QString path;
  // The body and status of the first answer to the named request; the retry gets the success
  // scripted after it.
  Json refusal;
  int status;
  // The full sentence shown when the first press stops. It has to repeat the password, since the
  // account already exists by then.
  QString said;
  // The writes expected from the second press, in order, and no others.
  QStringList retried;
};
const QString addedWithSignIn = u"Employee added — sign-in asha@school.in, password Tmp123 (also emailed)"_s;
// In the first case account and record both exist, so the retry is just the section's PATCH, and
// the 403 detail gives way to a general sentence. In the second only the account exists, so the
// record and the section are still to do, and the 422 detail is shown because it tells the user
// what to change.
const PartWay partWays[] = {
    {"AtTheClassTeacher", "PATCH", u"/api/erp/sections/s5b"_s, Json{{"detail", "no"}}, 403,
     addedWithSignIn + u" — class teacher not set: You don't have access to that."_s, {u"PATCH /api/erp/sections/s5b"_s}},
    {"AtTheRecord", "POST", u"/api/erp/staff"_s, Json{{"detail", "Employee code taken."}}, 422,
     u"Could not add the employee: Employee code taken. The sign-in was made: asha@school.in, password Tmp123 (also "
     "emailed). Press Add Employee again to add the employee."_s,
     {u"POST /api/erp/staff"_s, u"PATCH /api/erp/sections/s5b"_s}},
};
// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one FormsFixture already has.
struct StaffPartWay : FormsFixture, ::testing::WithParamInterface<PartWay> {};

TEST_P(StaffPartWay, TheNextPressGoesOnFromWhatItMade) {
  const PartWay &c = GetParam();
  scriptSchool(*this);
  on("POST", u"/api/tenancy/schools/me/members"_s, Json{{"user_id", "u1"}, {"temp_password", " Tmp123 "}, {"emailed", true}});
  on(c.method, c.path, c.refusal, c.status); // the first answer to this step, then the one after it
  on("POST", u"/api/erp/staff"_s, Json{{"id", "st9"}});
  on("PATCH", u"/api/erp/sections/s5b"_s, Json::object());
  Json v = goodStaff();
  v["enableLogin"] = true;
  v["classTeacherOf"] = "Class 5 · B";
  Json kept;
  try {
    submit(u"/staff/add"_s, v);
    // Without this, a submit that wrongly succeeds would skip the checks in the catch block
    // unnoticed.
    ADD_FAILURE() << "the press did not stop";
  } catch (const FormProblem &p) {
    EXPECT_EQ(p.message, c.said);
    kept = p.kept;
  }
  // the screen hands the kept values to the next press
  for (auto it = kept.begin(); it != kept.end(); ++it) v[it.key()] = it.value();
  // Marks where the first press ended, so that its writes are not counted among those of the
  // retry.
  const qsizetype before = trail().size();
  EXPECT_EQ(submit(u"/staff/add"_s, v), addedWithSignIn);
  EXPECT_EQ(trail().mid(before).filter(QRegularExpression(u"^(POST|PATCH)"_s)), c.retried);
  // Counted over both presses: the kept values must stop the second one from making another
  // account.
  EXPECT_EQ(fake->count("POST", u"/api/tenancy/schools/me/members"_s), 1);
  // Even when the record was made by the first press, the retry must still know its id st9.
  EXPECT_EQ(bodies("PATCH", u"/api/erp/sections/s5b"_s).back(), Json({{"class_teacher_id", "st9"}}));
}
// Names each run after its stopping point, so a failure reads as a step and not as an index.
INSTANTIATE_TEST_SUITE_P(Stops, StaffPartWay, ::testing::ValuesIn(partWays),
                         [](const auto &info) { return std::string(info.param.stops); });

TEST_F(StaffFlow, WrongClassTeacherLabelCreatesNoAccount) {
  scriptSchool(*this);
  Json v = goodStaff();
  v["enableLogin"] = true;
  v["classTeacherOf"] = "Class 9 · A";
  // The school has classes 5 and 6, so the label can't be resolved. That has to happen before the
  // first POST, or a typing mistake would leave an account without a staff record.
  EXPECT_EQ(problemOf(u"/staff/add"_s, v), u"Class \"Class 9\" was not found."_s);
  EXPECT_TRUE(trail().filter(u"POST"_s).isEmpty());
}

TEST_F(StaffFlow, WithoutLoginNoAccountAndNoLoginEmail) {
  on("POST", u"/api/erp/staff"_s, Json{{"id", "st9"}});
  EXPECT_EQ(submit(u"/staff/add"_s, goodStaff()), u"Employee added"_s);
  EXPECT_EQ(fake->count("POST", u"/api/tenancy/schools/me/members"_s), 0);
  // A stored loginEmail marks a sign-in, so a record made without one must not carry it, even
  // though an email was typed.
  EXPECT_FALSE(bodies("POST", u"/api/erp/staff"_s).at(0)["profile"].contains("loginEmail"));
}

TEST_F(StaffFlow, EditKeepsStoredKeysDropsPasswordAndSkipsUnchangedClassTeacher) {
  on("PATCH", u"/api/erp/staff/7"_s, Json::object());
  // The role sync runs after the record is saved, so its 404 becomes a note in the success message
  // and not a failed submit.
  on("PATCH", u"/api/tenancy/schools/me/members/role"_s, Json{{"detail", "no member"}}, 404);
  // Here _profile is the stored profile and the other keys are the edited fields. Its class
  // teacher label equals the chosen one, so the sections need not be fetched or written.
  Json v{{"_id", 7},
         {"_profile",
          {{"loginEmail", "asha@school.in"},
           {"username", "asha"},
           {"initialPassword", "Secret1"},
           {"classTeacherOf", "Class 5 · B"},
           {"payroll", {{"hra", 500}}}}},
         {"fullName", "Asha Verma"},
         {"email", ""},
         {"status", "On Leave"},
         {"designation", "Teacher"},
         {"classTeacherOf", "Class 5 · B"},
         {"basicSalary", "35000"},
         {"payrollEnabled", true}};
  // the record is saved; the role that did not follow is said
  EXPECT_EQ(submit(u"/staff/edit"_s, v), u"Staff updated — role not synced: no member"_s);
  EXPECT_EQ(fake->count("GET", u"/api/erp/sections?limit=100&offset=0"_s), 0);
  const Json body = bodies("PATCH", u"/api/erp/staff/7"_s).at(0);
  // On Leave is not stored as the record's status: that stays active, and the profile's
  // displayStatus holds the finer choice.
  EXPECT_EQ(body["status"], "active");
  // An emptied email is sent as null, which clears it, instead of being left out.
  EXPECT_EQ(body["email"], nullptr);
  EXPECT_EQ(body["profile"]["displayStatus"], "On Leave");
  EXPECT_EQ(body["profile"]["username"], "asha");
  EXPECT_EQ(body["profile"]["payroll"]["hra"], 500);
  // The typed "35000" is stored as a number beside the kept hra.
  EXPECT_EQ(body["profile"]["payroll"]["basicSalary"], 35000);
  // The stored profile is sent back nearly whole, but the old plain password must not go with it.
  EXPECT_FALSE(body["profile"].contains("initialPassword"));
  const Json role = bodies("PATCH", u"/api/tenancy/schools/me/members/role"_s).at(0);
  // The email field is empty, so the sync uses the stored loginEmail, and the role teacher comes
  // from the designation.
  EXPECT_EQ(role, Json({{"email", "asha@school.in"}, {"role", "teacher"}}));
}

TEST_F(StaffFlow, NewPasswordShownEvenWhenProfileUpdateFails) {
  on("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"password", " N3wPass "}});
  // The password has already been changed when this update fails. An error alone would lose the
  // new one, so the text must show it and add that the profile was not updated.
  on("PATCH", u"/api/erp/staff/7"_s, Json{{"detail", "Server busy"}}, 503);
  Json row{{"id", 7},
           {"first_name", "Asha"},
           {"email", "asha@school.in"},
           {"profile", {{"initialPassword", "old"}, {"role", "Accountant"}}}};
  const QString text = run(staffNewPassword(api, row));
  // The profile has no username, so the sign-in email fills that line too, and the spaces around
  // the new password are gone.
  EXPECT_TRUE(
      text.startsWith(u"Sign-in email: asha@school.in\nUsername: asha@school.in\nPassword: N3wPass"_s))
      << text.toStdString();
  EXPECT_TRUE(text.contains(u"not updated"_s));
  EXPECT_EQ(bodies("POST", u"/api/tenancy/schools/me/members/password"_s).at(0)["role"], "accountant");
  const Json profile = bodies("PATCH", u"/api/erp/staff/7"_s).at(0)["profile"];
  EXPECT_FALSE(profile.contains("initialPassword"));
  // The password reply names no address here, so the row's own email is stored.
  EXPECT_EQ(profile["loginEmail"], "asha@school.in");
}

TEST(RowTexts, LoginDetailsAndContact) {
  // A dash stands for no phone, so the contact copy takes the email. The username differs from the
  // email only in case, so the details show one address, not two.
  const Json staff{
      {"email", "asha@school.in"}, {"phone", "—"}, {"profile", {{"username", "ASHA@school.in"}}}};
  EXPECT_TRUE(staffHasLogin(staff));
  EXPECT_EQ(
      loginDetailsText(staff, false),
      u"Signs in with: asha@school.in\nPassword: not readable — only a hash is kept. Use \"Generate new "
      u"password\" to issue one."_s);
  EXPECT_EQ(staffContactCopy(staff).copied, u"asha@school.in"_s);
  // A user_id without any login details in the profile still reads as having no login.
  const Json student{{"user_id", "u3"}, {"profile", Json::object()}};
  EXPECT_TRUE(loginDetailsText(student, true).startsWith(u"No login for this student yet."_s));
  EXPECT_EQ(staffContactCopy(Json::object()).message,
            u"Nothing to copy — this employee has no email or phone."_s);
}

// The edit opens on what the service says: the section that names the employee its class teacher
// (the profile's copy is the copy) and the salary structure's basic.
TEST(StaffPrefill, ClassTeacherFromTheSectionsAndTheStructuresBasic) {
  // The sources disagree on purpose: the sections say Class 8 while the profile says Class 9, and
  // the structure's basic is 32000 against a basicSalary of 30000. With two sections listed, the
  // first is shown.
  Json record{{"id", 7},
              {"first_name", "Asha"},
              {"status", "active"},
              {"class_teacher_sections", Json::array({Json{{"id", "s8a"}, {"class_name", "Class 8"}, {"name", "A"}},
                                                      Json{{"id", "s9b"}, {"class_name", "Class 9"}, {"name", "B"}}})},
              {"profile",
               {{"classTeacherOf", "Class 9 - A"},
                {"payroll", {{"basicSalary", 30000}, {"components", {{"basic", 32000.0}, {"hra", 6400}}}}}}}};
  Json p = staffEditPrefill(record);
  EXPECT_EQ(p["classTeacherOf"], "Class 8 · A");
  EXPECT_EQ(p["_classTeacherOf"], "Class 8 · A");
  EXPECT_EQ(p["basicSalary"], "32000");
  // An empty list is still an answer: the employee is class teacher of nothing, so the profile's
  // older label must not come back. With the components gone, the basic falls back to basicSalary.
  record["class_teacher_sections"] = Json::array();
  record["profile"]["payroll"].erase("components");
  p = staffEditPrefill(record);
  EXPECT_EQ(p["classTeacherOf"], "");
  EXPECT_EQ(p["basicSalary"], "30000");
  // a record that does not say keeps the profile's copy
  record.erase("class_teacher_sections");
  EXPECT_EQ(staffEditPrefill(record)["classTeacherOf"], "Class 9 - A");
}

// The role follows the address the service says the record signs in with, and a sync that changed
// nothing is said; a pick that differs from the sections is written, one that matches is not.
TEST_F(StaffFlow, EditSyncsTheLoginsAddressSaysAnUnsyncedRoleAndWeighsThePickAgainstTheSections) {
  scriptSchool(*this);
  // The reply has a new contact email but the old loginEmail. The sync must use the login's
  // address, as the new one would match no account.
  on("PATCH", u"/api/erp/staff/7"_s, Json{{"id", 7}, {"email", "asha.new@school.in"}, {"profile", {{"loginEmail", "asha@school.in"}}}});
  // The request itself succeeds, so the callback has to read synced in the body to notice that the
  // role did not change.
  on("PATCH", u"/api/tenancy/schools/me/members/role"_s, Json{{"synced", false}, {"reason", "no_login"}});
  on("PATCH", u"/api/erp/sections/s5b"_s, Json::object());
  Json v{{"_id", 7},
         {"_profile", {{"classTeacherOf", "Class 5 · B"}}},
         {"_classTeacherOf", ""},
         {"fullName", "Asha Verma"},
         {"email", "asha.new@school.in"},
         {"designation", "Teacher"},
         {"classTeacherOf", "Class 5 · B"}};
  EXPECT_EQ(submit(u"/staff/edit"_s, v),
            u"Staff updated — role not synced: no staff login of this school signs in with asha@school.in."_s);
  EXPECT_EQ(bodies("PATCH", u"/api/tenancy/schools/me/members/role"_s).at(0)["email"], "asha@school.in");
  // The numeric id 7 is sent as text.
  EXPECT_EQ(bodies("PATCH", u"/api/erp/sections/s5b"_s).at(0), Json({{"class_teacher_id", "7"}}));
  v["_classTeacherOf"] = "Class 5 · B";
  submit(u"/staff/edit"_s, v);
  // The pick now matches the sections, so the count stays at the one PATCH from the first submit.
  EXPECT_EQ(fake->count("PATCH", u"/api/erp/sections/s5b"_s), 1);
}

// "Generate new password" keeps the address the service set the password for.
TEST_F(StaffFlow, NewPasswordKeepsTheLoginsOwnAddress) {
  // The row asks with asha.new but the reply names asha, the address the password now belongs to.
  // The reply's address is both shown and stored, or the user would be told to sign in with one
  // that doesn't work.
  on("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", "asha@school.in"}, {"password", "N3wPass"}});
  on("PATCH", u"/api/erp/staff/7"_s, Json::object());
  const Json row{{"id", 7}, {"first_name", "Asha"}, {"email", "asha.new@school.in"}, {"profile", Json::object()}};
  EXPECT_TRUE(run(staffNewPassword(api, row)).startsWith(u"Sign-in email: asha@school.in\n"_s));
  EXPECT_EQ(bodies("POST", u"/api/tenancy/schools/me/members/password"_s).at(0)["email"], "asha.new@school.in");
  EXPECT_EQ(bodies("PATCH", u"/api/erp/staff/7"_s).at(0)["profile"]["loginEmail"], "asha@school.in");
}

} // namespace
} // namespace kavrel::forms_test
