/*
 * Drives the admission, enquiry, student edit and guardian sync code against scripted HTTP replies
 * and checks both the sentence the user sees and the requests that went out. A fixture test
 * scripts replies by method and path, submits form values to a route, then inspects the recorded
 * bodies, counts and request trail. Replies have to be scripted before the submit that uses them.
 * Edit tests may first build their values with studentEditPrefill, because the edit compares the
 * form with what it held on opening. The prefill is also tested alone, with no transport.
 */
#include "core/forms/guardians.h"
#include "core/forms/student_forms.h"
#include "forms_fixture.h"

namespace kavrel::forms_test {
namespace {

using StudentFlow = FormsFixture;

// Builds one row of a section roster as the server lists it. The roll is taken as Json, so a
// caller can pass text, a number or null.
Json student(const char *id, const char *first, const char *last, Json roll) {
  return Json{{"id", id}, {"first_name", first}, {"last_name", last}, {"roll_no", std::move(roll)}};
}

// The typed roll 7 does not survive: the section is numbered by name, so Aarav, Bina and Chetan
// become 1, 2 and 3.
TEST_F(StudentFlow, AdmissionRenumbersTheSectionAndRecordsTheAdmission) {
  scriptSchool(*this);
  // Both values come back later: u5 must be sent as the student's user_id, and Pw1 must appear in
  // the closing sentence.
  on("POST", u"/api/tenancy/schools/me/members"_s, Json{{"user_id", "u5"}, {"temp_password", "Pw1"}});
  on("POST", u"/api/erp/students"_s, Json{{"id", "n1"}});
  // after the create the section lists the new student, who sorts first
  get(u"/api/erp/students?section_id=s5b&limit=100&offset=0"_s,
      Json{{"items", Json::array({student("b", "Bina", "Rao", "1"), student("c", "Chetan", "", "2"),
                                  student("n1", "Aarav", "Shah", "7")})}});
  // Every row's roll changes (Bina 1 to 2, Chetan 2 to 3, Aarav 7 to 1), so each needs a PATCH
  // reply of its own.
  on("PATCH", u"/api/erp/students/b"_s, Json::object());
  on("PATCH", u"/api/erp/students/c"_s, Json::object());
  on("PATCH", u"/api/erp/students/n1"_s, Json::object());
  // The register answers 500, yet the submit below still returns the plain success sentence: a
  // failed admission record does not undo or block the admission.
  on("POST", u"/api/erp/admissions"_s, Json{{"detail", "down"}}, 500);

  // The father's name is left blank on purpose, so that the admission record has to take the
  // mother's name as parent_name.
  Json v{
      {"name", "Aarav Shah"}, {"email", "aarav@mail.in"}, {"className", "Class 5"}, {"section", "Section B"},
      {"rollNo", "7"},        {"gender", "Male"},         {"fatherName", ""},       {"motherName", "Meera"},
      {"session", "2025-26"}};
  EXPECT_EQ(submit(u"/admissions/start"_s, v), u"Student admitted — sign-in aarav@mail.in, password Pw1"_s);

  const Json created = bodies("POST", u"/api/erp/students"_s).at(0);
  // The form holds only the names "Class 5" and "Section B"; the id s5b has to be looked up from
  // them.
  EXPECT_EQ(created["section_id"], "s5b");
  EXPECT_EQ(created["user_id"], "u5");
  // Admission sends the gender as typed, unlike the edit form, which sends it in lower case.
  EXPECT_EQ(created["gender"], "Male");
  EXPECT_EQ(created["profile"]["loginEmail"], "aarav@mail.in");
  EXPECT_EQ(bodies("PATCH", u"/api/erp/students/n1"_s).at(0), Json({{"roll_no", "1"}}));
  EXPECT_EQ(bodies("PATCH", u"/api/erp/students/b"_s).at(0), Json({{"roll_no", "2"}}));
  EXPECT_EQ(bodies("PATCH", u"/api/erp/students/c"_s).at(0), Json({{"roll_no", "3"}}));
  const Json admission = bodies("POST", u"/api/erp/admissions"_s).at(0);
  EXPECT_EQ(admission["parent_name"], "Meera");
  EXPECT_EQ(admission["stage"], "enrolled");

  // order: account, student, section roster, renumbering, register
  const QStringList t = trail();
  // indexOf gives the first match, so these lines compare where each request first appears in the
  // trail.
  EXPECT_LT(t.indexOf(u"POST /api/tenancy/schools/me/members"_s), t.indexOf(u"POST /api/erp/students"_s));
  EXPECT_LT(t.indexOf(u"POST /api/erp/students"_s), t.indexOf(u"PATCH /api/erp/students/n1"_s));
  EXPECT_LT(t.indexOf(u"PATCH /api/erp/students/c"_s), t.indexOf(u"POST /api/erp/admissions"_s));
}

// The renumbering refused after the student was made: the sentence says the student stands, and
// the next press renumbers again and records the admission, with no second account or student.
TEST_F(StudentFlow, AdmissionStoppedAtTheRenumberingGoesOnWithoutASecondStudent) {
  // The section here is Bina with roll 1 and the new student with roll 7, so renumbering must
  // change both rows.
  scriptSchool(*this);
  on("POST", u"/api/tenancy/schools/me/members"_s, Json{{"user_id", "u5"}, {"temp_password", "Pw1"}});
  on("POST", u"/api/erp/students"_s, Json{{"id", "n1"}});
  get(u"/api/erp/students?section_id=s5b&limit=100&offset=0"_s,
      Json{{"items", Json::array({student("b", "Bina", "Rao", "1"), student("n1", "Aarav", "Shah", "7")})}});
  // Two replies for the same path are used in turn: the first press gets the 403 and the second
  // press gets the success.
  on("PATCH", u"/api/erp/students/n1"_s, Json{{"detail", "no"}}, 403);
  on("PATCH", u"/api/erp/students/n1"_s, Json::object());
  on("PATCH", u"/api/erp/students/b"_s, Json::object());
  on("POST", u"/api/erp/admissions"_s, Json::object());
  Json v{{"name", "Aarav Shah"}, {"email", "aarav@mail.in"}, {"className", "Class 5"}, {"section", "Section B"}};
  // Holds the values the problem hands back, outside the try block because the second press needs
  // them.
  Json kept;
  try {
    submit(u"/admissions/start"_s, v);
    // Reached only when submit returns normally; without it, a press that wrongly succeeded would
    // skip the checks in the catch block.
    ADD_FAILURE() << "the press did not stop";
  } catch (const FormProblem &p) {
    // The message still gives the sign-in and password, since the account already exists and the
    // next press does not create it again. The server's own detail "no" is replaced by a general
    // sentence for the 403.
    EXPECT_EQ(p.message, u"Student admitted — sign-in aarav@mail.in, password Pw1 — rolls not renumbered: You don't have access to that."_s);
    kept = p.kept;
  }
  // The register comes after the renumbering, so a stop there must leave the admission unrecorded.
  EXPECT_EQ(fake->count("POST", u"/api/erp/admissions"_s), 0);
  // Copies the kept values over the form, overwriting equal keys. They are what tells the second
  // press that the account and student are already made.
  for (auto it = kept.begin(); it != kept.end(); ++it) v[it.key()] = it.value();
  EXPECT_EQ(submit(u"/admissions/start"_s, v), u"Student admitted — sign-in aarav@mail.in, password Pw1"_s);
  // The counts cover both presses together: one account, one student and one admission, but two
  // PATCH requests for n1, the refused one and the accepted one.
  EXPECT_EQ(fake->count("POST", u"/api/tenancy/schools/me/members"_s), 1);
  EXPECT_EQ(fake->count("POST", u"/api/erp/students"_s), 1);
  EXPECT_EQ(fake->count("PATCH", u"/api/erp/students/n1"_s), 2);
  EXPECT_EQ(fake->count("POST", u"/api/erp/admissions"_s), 1);
}

// "aarav@mail" has no dot in its domain and does not count as an address. The admission goes on
// without a sign-in instead of being refused, and with no class there is no section to look up or
// renumber.
TEST_F(StudentFlow, AdmissionWithoutClassOrValidEmailSendsOnlyTheRecords) {
  on("POST", u"/api/erp/students"_s, Json{{"id", "n1"}});
  on("POST", u"/api/erp/admissions"_s, Json::object());
  EXPECT_EQ(submit(u"/admissions/start"_s, Json{{"name", "Aarav"}, {"email", "aarav@mail"}}),
            u"Student admitted"_s);
  const Json created = bodies("POST", u"/api/erp/students"_s).at(0);
  EXPECT_FALSE(created.contains("section_id"));
  // A one-word name sends last_name as an explicit null, whereas the section with no value is left
  // out of the body altogether.
  EXPECT_EQ(created["last_name"], nullptr);
  // Compares the whole trail, so an account request or a roster read would fail here as well.
  EXPECT_EQ(trail(), (QStringList{u"POST /api/erp/students"_s, u"POST /api/erp/admissions"_s}));
}

// The class exists but the section does not, and this must be found out before the first write, or
// a student would be left without a section.
TEST_F(StudentFlow, WrongSectionSendsNothing) {
  scriptSchool(*this);
  EXPECT_EQ(problemOf(u"/admissions/start"_s,
                      Json{{"name", "A"}, {"className", "Class 6"}, {"section", "Section C"}}),
            u"Class 6 has no Section C."_s);
  EXPECT_TRUE(trail().filter(u"POST"_s).isEmpty());
}

// Syncs the same two parents twice against a small stateful server and expects the second run to
// find both already there.
TEST_F(StudentFlow, GuardianSyncAddsNothingTwice) {
  Json existing = Json::array();
  // Acts as the guardian endpoint: GET lists the array and any other method on this path appends
  // its body. A second sync therefore sees exactly what the first one stored. Other paths get a
  // 404.
  fake->handler = [&](const HttpRequest &r) -> Scripted {
    const QString path = FakeTransport::pathOf(r);
    if (path != u"/api/erp/students/s1/guardians") return Scripted{404, "{}"};
    if (r.method == "GET") return Scripted{200, QByteArray::fromStdString(Json{{"items", existing}}.dump())};
    Json body = FakeTransport::bodyOf(r);
    existing.push_back(body);
    return Scripted{200, QByteArray::fromStdString(body.dump())};
  };
  // parentsFrom reads the form through a lookup function. A key the table lacks gives an empty
  // string, which stands for a field left blank.
  const std::vector<ParentEntry> parents = parentsFrom([](const QString &key) {
    // The parent e-mail equals the student's own apart from case, and the father's entry is
    // expected to end up without one. The double space in the father's name is there to test loose
    // spacing.
    static const QHash<QString, QString> form{{u"fatherName"_s, u"Ravi  Kumar"_s},
                                              {u"motherName"_s, u"Meera Devi Rao"_s},
                                              {u"phone"_s, u"9876543210"_s},
                                              {u"email"_s, u"Kid@Mail.in"_s},
                                              {u"parentEmail"_s, u"kid@mail.in"_s}};
    return form.value(key);
  });
  ASSERT_EQ(parents.size(), 2u);
  // No phone was given for the mother in particular, so her entry takes the general one.
  EXPECT_EQ(parents[1].phone, u"9876543210"_s);
  EXPECT_TRUE(parents[0].email.isEmpty());

  run(syncGuardians(api, u"s1"_s, parents));
  ASSERT_EQ(existing.size(), 2u);
  // The first parent added to an empty list becomes the primary guardian and the second does not.
  EXPECT_EQ(existing[0]["is_primary"], true);
  EXPECT_EQ(existing[1]["is_primary"], false);
  // A name is split at its first space: "Meera Devi Rao" gives "Meera" and "Devi Rao".
  EXPECT_EQ(existing[1]["last_name"], "Devi Rao");
  // An empty field is left out of the body, not sent as a blank.
  EXPECT_FALSE(existing[0].contains("email"));
  // Changes the letter case of the stored father, so the second run matches him only if relation
  // and name are compared without regard to case.
  existing[0]["relation"] = "FATHER";
  existing[0]["first_name"] = "RAVI";

  // The second sync has to read the list again; a cached answer would predate the two additions.
  client.clearCache();
  run(syncGuardians(api, u"s1"_s, parents));
  EXPECT_EQ(existing.size(), 2u);
}

// When the list cannot be read, nobody can tell whether the father is already on it, so nothing is
// added.
TEST_F(StudentFlow, GuardianSyncAddsNothingWhenTheListCannotBeRead) {
  on("GET", u"/api/erp/students/s1/guardians"_s, Json{{"detail", "down"}}, 500);
  run(syncGuardians(api, u"s1"_s, {ParentEntry{{}, u"Ravi"_s, {}, u"father"_s}}));
  EXPECT_EQ(fake->count("POST", u"/api/erp/students/s1/guardians"_s), 0);
}

// The student starts in s6a. Choosing Class 5 with a blank section moves them to s5a, the first
// section of that class.
TEST_F(StudentFlow, EditMovesToFirstSectionOfClassAndLowerCasesGender) {
  scriptSchool(*this);
  on("PATCH", u"/api/erp/students/s1"_s, Json::object());
  // The keys with a leading underscore carry the record as it was opened: its id, its section and
  // its stored profile.
  Json v{{"_id", "s1"},
         {"_section_id", "s6a"},
         {"_profile", {{"feePlan", "A"}}},
         {"fullName", "Aarav Shah"},
         {"gender", "Male"},
         {"className", "Class 5"},
         {"section", ""},
         {"fatherContact", "9876543210"}};
  EXPECT_EQ(submit(u"/students/edit"_s, v), u"Student updated"_s);
  const Json body = bodies("PATCH", u"/api/erp/students/s1"_s).at(0);
  EXPECT_EQ(body["section_id"], "s5a");
  EXPECT_EQ(body["gender"], "male");
  // The PATCH carries a whole profile, so entries the form does not show, such as feePlan, must be
  // copied over from _profile.
  EXPECT_EQ(body["profile"]["feePlan"], "A");
  EXPECT_EQ(body["profile"]["contact"], "9876543210");
  EXPECT_EQ(fake->count("GET", u"/api/erp/students/s1/guardians"_s), 0); // no parent names given
}

// The one father on file is corrected with what the form changed since it opened, not added again;
// the mother keeps the phone her entry only borrows and the e-mail the guardian sheet gave her.
TEST_F(StudentFlow, EditCorrectsTheParentItNamesInPlace) {
  // Both guardians share one phone number, the father has no e-mail, and the mother has one that
  // the student's profile does not mention.
  Json existing = Json::array({Json{{"id", "g1"}, {"first_name", "Sanjay"}, {"last_name", "Jain"}, {"relation", "father"},
                                    {"phone", "9800000001"}, {"email", nullptr}, {"user_id", "u9"}},
                               Json{{"id", "g2"}, {"first_name", "Rekha"}, {"last_name", "Jain"}, {"relation", "mother"},
                                    {"phone", "9800000001"}, {"email", "rekha@mail.in"}}});
  get(u"/api/erp/students/s1/guardians"_s, Json{{"items", existing}});
  on("PATCH", u"/api/erp/students/s1"_s, Json::object());
  on("PATCH", u"/api/erp/guardians/g1"_s, Json::object());
  // Starts from the prefill, so the form also knows its opening values; the assignments that
  // follow are then the only differences.
  Json v = studentEditPrefill(Json{{"id", "s1"},
                                   {"first_name", "Ayaan"},
                                   {"last_name", "Jain"},
                                   {"profile",
                                    {{"fatherName", "Sanjay Jain"}, {"motherName", "Rekha Jain"}, {"phone", "9800000001"},
                                     {"contact", "9800000001"}, {"aadhar", "0288"}}}});
  v["fatherName"] = "Sanjay Kumar Jain";
  v["fatherContact"] = "9800000002";
  v["parentEmail"] = "sanjay@mail.in";
  v["aadhaar"] = "999988887777";
  EXPECT_EQ(submit(u"/students/edit"_s, v), u"Student updated"_s);
  EXPECT_EQ(fake->count("POST", u"/api/erp/students/s1/guardians"_s), 0) << "a second father was added";
  EXPECT_EQ(fake->count("PATCH", u"/api/erp/guardians/g2"_s), 0) << "the mother was changed";
  // "Sanjay Kumar Jain" is split at the first space. The guardian's user_id is not part of the
  // body, so the correction does not touch the link to the account.
  EXPECT_EQ(bodies("PATCH", u"/api/erp/guardians/g1"_s).at(0),
            Json({{"first_name", "Sanjay"}, {"relation", "father"}, {"last_name", "Kumar Jain"}, {"phone", "9800000002"},
                  {"email", "sanjay@mail.in"}}));
  const Json profile = bodies("PATCH", u"/api/erp/students/s1"_s).at(0)["profile"];
  // The profile had this under "aadhar" while the form field is "aadhaar". Both keys must get the
  // new number, or a reader of the older key would see 0288.
  EXPECT_EQ(profile["aadhar"], "999988887777");
  EXPECT_EQ(profile["aadhaar"], "999988887777");
}

// The edit shows what the admission stored under its own spellings, and a choice its list lacks.
TEST(StudentEditPrefill, ReadsTheAdmissionsPreviousSchoolAndKeepsAChoiceTheListLacks) {
  struct Case {
    const char *what;
    Json profile;
    // A null here means that nothing is prefilled; value() below returns its null default for a
    // missing key.
    Json previousSchool, category;
  };
  // The edit's own key wins unless it is blank, in which case the admission's key is used. A
  // category is trimmed and matched to the list without regard to case ("obc" gives "OBC"), and an
  // unlisted one is kept.
  const Case cases[] = {
      {"the admission's spelling", {{"prevSchool", "Sunrise Public School"}, {"category", "Other"}},
       "Sunrise Public School", "Other"},
      {"the edit's own spelling first", {{"prevSchool", "Old"}, {"previousSchool", "New"}, {"category", "obc"}}, "New", "OBC"},
      {"a blank left by an earlier edit", {{"prevSchool", "Sunrise"}, {"previousSchool", ""}, {"category", " NT-B "}},
       "Sunrise", "NT-B"},
      {"nothing stored", Json::object(), nullptr, nullptr},
  };
  for (const Case &c : cases) {
    const Json p = studentEditPrefill(Json{{"id", "s1"}, {"gender", "M"}, {"profile", c.profile}});
    EXPECT_EQ(p.value("previousSchool", Json()), c.previousSchool) << c.what;
    EXPECT_EQ(p.value("category", Json()), c.category) << c.what;
  }
  EXPECT_EQ(studentEditPrefill(Json{{"gender", "M"}})["gender"], "M");
}

TEST_F(StudentFlow, EditKeepsTheAdmissionsPreviousSchoolBesideItsOwn) {
  on("PATCH", u"/api/erp/students/s1"_s, Json::object());
  Json v = studentEditPrefill(Json{{"id", "s1"},
                                   {"first_name", "Aarav"},
                                   {"profile", {{"prevSchool", "Sunrise"}, {"prevClass", "4"}, {"category", "Other"}}}});
  // Only the city is changed, so whatever else the PATCH contains comes from the prefill and the
  // stored profile.
  v["city"] = "Kochi";
  EXPECT_EQ(submit(u"/students/edit"_s, v), u"Student updated"_s);
  Json profile = bodies("PATCH", u"/api/erp/students/s1"_s).at(0)["profile"];
  EXPECT_EQ(profile["previousSchool"], "Sunrise");
  EXPECT_EQ(profile["prevSchool"], "Sunrise");
  EXPECT_EQ(profile["prevClass"], "4");
  EXPECT_EQ(profile["category"], "Other");
  EXPECT_EQ(profile["city"], "Kochi");

  // cleared on the edit, it stays cleared under both spellings
  v["previousSchool"] = "";
  // Writing just one spelling would bring the old school back, because the prefill falls back to
  // prevSchool when previousSchool is blank.
  submit(u"/students/edit"_s, v);
  profile = bodies("PATCH", u"/api/erp/students/s1"_s).at(1)["profile"];
  EXPECT_EQ(profile["previousSchool"], "");
  EXPECT_EQ(profile["prevSchool"], "");
}

// The server lists no academic years, yet the body must carry 2025-26, so the year cannot depend
// on that list.
TEST_F(StudentFlow, EnquiryChecksAndYear) {
  get(u"/api/erp/academic-years"_s, Json{{"items", Json::array()}});
  on("POST", u"/api/erp/admissions"_s, Json::object());
  EXPECT_EQ(problemOf(u"/admissions/enquiry"_s, Json{{"applicantName", "Tara"}, {"source", "Walk-in"}}),
            u"Add a phone number or an email, or nobody can follow this up."_s);
  // The notes are long as well, but the phone problem is the one reported.
  EXPECT_EQ(problemOf(u"/admissions/enquiry"_s,
                      Json{{"applicantName", "Tara"}, {"phone", "1"}, {"notes", std::string(513, 'x')}}),
            u"Enter a valid 10-digit Indian mobile number."_s);
  // The prefix, space and hyphen are removed from the phone: "+91 98765-43210" is sent as
  // 9876543210.
  EXPECT_EQ(submit(u"/admissions/new"_s, Json{{"applicantName", "Tara"},
                                              {"phone", "+91 98765-43210"},
                                              {"source", "Walk-in"},
                                              {"stage", "Application"}}),
            u"Application added for Tara."_s);
  const Json body = bodies("POST", u"/api/erp/admissions"_s).at(0);
  // Compares the complete body, so a blank e-mail or notes key would make this fail.
  EXPECT_EQ(body, Json({{"applicant_name", "Tara"},
                        {"academic_year", "2025-26"},
                        {"source", "walk_in"},
                        {"stage", "application"},
                        {"phone", "9876543210"}}));
}

} // namespace
} // namespace kavrel::forms_test
