// The admission form's checks, the student body it sends and the admission's steps over a
// scripted service, retries after a part-way failure included.
#include "core/api/kavrel_api.h"
#include "core/forms/form_problem.h"
#include "features/admissions/admission_form_screen.h"
#include "features/admissions/admission_rules.h"
#include "features/admissions/admit_student.h"
#include "support/client_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kavrel::admissions {
namespace {

// Exercises admission from form values to finished record: the rules and payload builder run on
// plain values, admitStudent runs against scripted replies, and the form's grid is laid out as a
// real widget. The valid set from complete() is the base that the rule, payload and admission
// tests copy and then change. In the AdmitStudent tests the settings decide whether a fee is
// invoiced, and one progress object is handed to each run, so a second run knows what the first
// already made. The student reply must be scripted before a run that is meant to create one. Dates
// are judged against the fixed noon below, so birth dates do not depend on the day of the run.
const QDateTime noon(QDate(2026, 6, 15), QTime(12, 0));

// Passes the rules as it stands when the class has one section. It holds no email, so admitting it
// creates no login. Each call returns a new map, so a test can change its copy freely. A newly
// required field must be added here too, or the "complete" row fails.
AdmissionValues complete() {
  return {{u"name"_s, u"Asha Rao"_s},       {u"phone"_s, u"9876543210"_s},    {u"fatherName"_s, u"Ravi Rao"_s},
          {u"session"_s, u"2026-2027"_s},   {u"classId"_s, u"c1"_s},          {u"className"_s, u"Class 3"_s},
          {u"sectionId"_s, u"s1"_s}};
}

// The validator returns one problem at most, so a row with several faults also fixes which check
// comes first.
TEST(AdmissionRules, FirstProblemInOrder) {
  struct Case {
    const char *what;
    AdmissionValues change;
    // Removed before the changes are applied, so a key named in both ends up present with the
    // changed value.
    QStringList drop;
    // How many sections the chosen class has. With 0 a missing section is accepted; with 2 it is a
    // problem.
    int sections;
    // No value means the form passes; otherwise the exact sentence expected.
    std::optional<QString> expected;
  };
  // Two rows pin the order. The empty form breaks many rules yet reports the name, and "ravi@"
  // with no father's name reports the email, so parents' emails are checked before that name. The
  // limits are pinned too: a birth date equal to the day of noon passes and the next day fails.
  const std::vector<Case> cases{
      {"complete", {}, {}, 1, std::nullopt},
      {"empty form", {}, complete().keys(), 0, u"Student's name is required."_s},
      {"name alone", {}, {u"phone"_s}, 1, u"Enter a valid 10-digit Indian mobile number."_s},
      {"phone starting with 5", {{u"phone"_s, u"5876543210"_s}}, {}, 1, u"Enter a valid 10-digit Indian mobile number."_s},
      {"bad student email", {{u"email"_s, u"asha@x.c"_s}}, {}, 1,
       u"Enter a valid email — it is what creates the student's login."_s},
      {"father contact is not cleaned", {{u"fatherContact"_s, u"+91 9876543210"_s}}, {}, 1,
       u"Enter a valid 10-digit mobile number for the father."_s},
      {"guardian phone", {{u"guardianPhone"_s, u"12345"_s}}, {}, 1,
       u"Guardian phone must be a valid 10-digit Indian mobile."_s},
      {"mother email is the student's in another case",
       {{u"email"_s, u"asha@school.in"_s}, {u"motherEmail"_s, u"ASHA@school.in"_s}}, {}, 1,
       u"That is the student's own email — give the mother their own, or leave it blank."_s},
      {"parent email without a student email", {{u"fatherEmail"_s, u"ravi@mail.com"_s}}, {}, 1, std::nullopt},
      {"bad father email before the missing father's name", {{u"fatherEmail"_s, u"ravi@"_s}}, {u"fatherName"_s}, 1,
       u"Enter a valid email for the father."_s},
      {"born today", {{u"dob"_s, u"2026-06-15"_s}}, {}, 1, std::nullopt},
      {"born tomorrow", {{u"dob"_s, u"2026-06-16"_s}}, {}, 1, u"Date of birth cannot be in the future."_s},
      {"unreadable date is not reported", {{u"dob"_s, u"15/06/2030"_s}}, {}, 1, std::nullopt},
      {"no father", {}, {u"fatherName"_s}, 1, u"Father's name is required."_s},
      {"no session", {{u"session"_s, u"   "_s}}, {}, 1,
       u"Session is required — pick the academic year this admission is for."_s},
      {"no class", {}, {u"classId"_s}, 0, u"Class is required."_s},
      {"class without sections needs none", {}, {u"sectionId"_s}, 0, std::nullopt},
      {"class with sections needs one", {}, {u"sectionId"_s}, 2,
       u"Section is required — pick the section this student joins."_s},
      {"a height in feet", {{u"height"_s, u"4.8"_s}, {u"weight"_s, u"38"_s}}, {}, 1, std::nullopt},
      {"a height in words", {{u"height"_s, u"tall"_s}}, {}, 1, u"Height must be a number."_s},
      {"a weight past any child's", {{u"weight"_s, u"3800"_s}}, {}, 1, u"Weight cannot exceed 500."_s},
  };
  for (const Case &c : cases) {
    // A new copy for each row keeps one row's changes out of the next.
    AdmissionValues v = complete();
    for (const QString &k : c.drop) v.remove(k);
    for (auto it = c.change.begin(); it != c.change.end(); ++it) v[it.key()] = it.value();
    // The section count and the current time are passed in, so the rule needs neither the service
    // nor the system clock. The row's name is printed on failure, since the rows share this one
    // line.
    EXPECT_EQ(validateAdmission(v, c.sections, noon), c.expected) << c.what;
  }
}

// Some values are sent twice in different shapes: the top level uses lower case and null for a
// missing value, while the profile keeps the form's wording and often an empty string.
TEST(AdmissionPayload, TopLevelAndProfile) {
  AdmissionValues v = complete();
  // The first word becomes the first name and the others are joined by single spaces, so this
  // gives "Aa" and "Bb Cc".
  v[u"name"_s] = u"  Aa   Bb  Cc "_s;
  v[u"gender"_s] = u"Female"_s;
  // With the father blank and both the others filled, the profile's parent comes out as the
  // guardian, so the guardian goes before the mother.
  v[u"fatherName"_s] = u""_s;
  v[u"guardianName"_s] = u"Gita"_s;
  v[u"motherName"_s] = u"Meena"_s;
  v[u"currentAddress"_s] = u" 4 MG Road "_s;
  v.remove(u"sectionId"_s);
  // The last argument becomes the profile's enabled flag. The one academic row is left blank on
  // purpose, to show below that it is still sent.
  const Json body = buildAdmissionPayload(v, {AcademicRow{}}, {{u"tc.pdf"_s, u"application/pdf"_s, u"data:x"_s}}, false);
  EXPECT_EQ(body["first_name"], "Aa");
  EXPECT_EQ(body["last_name"], "Bb Cc");
  EXPECT_EQ(body["gender"], "female");
  EXPECT_TRUE(body["admission_no"].is_null());
  EXPECT_TRUE(body["roll_no"].is_null());
  EXPECT_TRUE(body["section_id"].is_null());
  EXPECT_FALSE(body.contains("class_id")); // the student joins through the section only
  const Json &p = body["profile"];
  EXPECT_EQ(p["gender"], "Female");
  // The two numbers differ when missing: the admission number is null in the profile, the roll
  // number an empty string. At the top level both are null.
  EXPECT_TRUE(p["admissionNo"].is_null());
  EXPECT_EQ(p["rollNo"], "");
  EXPECT_EQ(p["parent"], "Gita");
  EXPECT_EQ(p["contact"], p["phone"]);
  EXPECT_EQ(p["address"], "4 MG Road");
  EXPECT_EQ(p["enabled"], false);
  EXPECT_TRUE(p["photoUrl"].is_null());
  // A blank row keeps its four keys with empty strings instead of being dropped.
  EXPECT_EQ(p["academic"], Json::parse(R"([{"course":"","passingYear":"","marks":"","institution":""}])"));
  EXPECT_EQ(p["documents"][0]["name"], "tc.pdf");

  // A single word leaves nothing for the last name, which must be null and not an empty string.
  v[u"name"_s] = u"Aa"_s;
  v.remove(u"gender"_s);
  const Json one = buildAdmissionPayload(v, {}, {}, true);
  EXPECT_TRUE(one["last_name"].is_null());
  EXPECT_TRUE(one["gender"].is_null());
  EXPECT_EQ(one["profile"]["gender"], "");
}

// Prefill copies only what the enquiry really has, so a field it lacks stays out of the map
// instead of being set blank.
TEST(AdmissionForm, EnquiryPrefillAndDefaults) {
  // The ids are numbers here, while the form holds text, so a matched class arrives as "7".
  const std::vector<Json> classes{Json{{"id", 7}, {"name", "Class 3"}}, Json{{"id", 8}, {"name", "class 4"}}};
  // The phone loses its country code and spaces, the name its outer spaces, and the notes
  // everything after their first line.
  const Json enquiry{{"applicant_name", " Tara "}, {"phone", "+91 98765 43210"}, {"class_applied", "Class 3"},
                     {"academic_year", "2027-2028"}, {"notes", "Called twice\nsecond line"}};
  const AdmissionValues start = enquiryPrefill(enquiry, classes);
  EXPECT_EQ(start.value(u"name"_s), u"Tara"_s);
  EXPECT_EQ(start.value(u"phone"_s), u"9876543210"_s);
  EXPECT_EQ(start.value(u"classId"_s), u"7"_s);
  EXPECT_EQ(start.value(u"session"_s), u"2027-2028"_s);
  EXPECT_EQ(start.value(u"remarks"_s), u"Called twice"_s);
  EXPECT_FALSE(start.contains(u"email"_s));
  // the class name must match exactly, letter case included
  EXPECT_FALSE(enquiryPrefill(Json{{"class_applied", "Class 4"}}, classes).contains(u"classId"_s));

  // The widths sit on both sides of a step: 899 gives two columns and 900 gives three. 559 is
  // still narrow enough for one.
  EXPECT_EQ(admissionGridColumns(899), 2);
  EXPECT_EQ(admissionGridColumns(900), 3);
  EXPECT_EQ(admissionGridColumns(559), 1);

  // the registration number: "REG-", the year and a part wide enough not to repeat
  const QString reg = defaultRegistrationNo(QDate(2026, 6, 15));
  EXPECT_TRUE(QRegularExpression(u"^REG-2026-\\d{8}$"_s).match(reg).hasMatch()) << reg.toStdString();
  QSet<QString> seen;
  // With eight evenly spread digits, 2000 draws should repeat about 0.02 times, so the limit below
  // leaves ample room. A four-digit part would give only about 1800 different numbers and fail.
  for (int i = 0; i < 2000; ++i) seen.insert(defaultRegistrationNo(QDate(2026, 6, 15)));
  EXPECT_GT(seen.size(), 1990);
}

// ---- the admission's steps --------------------------------------------------------------------

class AdmitStudent : public ::testing::Test, protected test::ClientFixture {
protected:
  // Scripts the steps around the student creation, which is left out so a test can make it succeed
  // or fail. The guardian paths contain 41, the id that studentMade() replies with; the two must
  // change together.
  void SetUp() override {
    // The user id returned here is what the student record and the invoice must carry later.
    fake->reply("POST", u"/api/tenancy/schools/me/members"_s, 201,
                Json{{"user_id", "u9"}, {"temp_password", "pw"}, {"emailed", false}});
    fake->reply("GET", u"/api/erp/students/41/guardians"_s, 200, Json::array());
    fake->reply("POST", u"/api/erp/students/41/guardians"_s, 201, Json{{"id", "g1"}});
    fake->reply("POST", u"/api/payments/invoices"_s, 201, Json{{"id", "inv1"}});
    fake->reply("POST", u"/api/erp/admissions"_s, 201, Json{{"id", "a2"}});
  }
  // scripted replies are taken in order, so each test says how the student creation goes
  void studentMade() {
    // The admission number is quoted again in the failure message and in the converted enquiry's
    // notes.
    fake->reply("POST", u"/api/erp/students"_s, 201, Json{{"id", 41}, {"admission_no", "ADM20260007"}});
  }
  // Builds the payload from the same values the steps get, and passes the shared progress, so
  // calling it twice in one test acts as a retry. The result is the account reply, or nothing when
  // no login was made; exceptions reach the test.
  std::optional<Json> admit(const AdmissionValues &v, const std::optional<Json> &enquiry) {
    const Json payload = buildAdmissionPayload(v, {}, {}, true);
    return test::run(admitStudent(api_, v, payload, enquiry, settings, progress));
  }
  // Returns the body of the first matching request, so after a retry it still shows what the first
  // attempt sent. A request that was not made gives a null value.
  Json bodyOf(const QByteArray &method, const QString &path) const {
    for (const HttpRequest &r : fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) return test::FakeTransport::bodyOf(r);
    return Json();
  }
  KavrelApi api_{api};
  // A fee here leads to an invoice; a test that wants none replaces this with an empty object.
  Json settings{{"fee", 15000}};
  // Kept between calls to admit() within a test, which is how a retry learns what already exists.
  // The test framework builds a new fixture for each test, so nothing carries over.
  AdmissionProgress progress;
};

// Follows the new account's id through the chain: the member reply gives "u9", the student is
// created with it, and the invoice is addressed to it.
TEST_F(AdmitStudent, WalkInWithLogin) {
  studentMade();
  AdmissionValues v = complete();
  // The outer spaces must be gone in the profile's login fields and in the register entry alike.
  v[u"email"_s] = u" asha@school.in "_s;
  const std::optional<Json> account = admit(v, std::nullopt);
  ASSERT_TRUE(account);
  EXPECT_EQ((*account)["temp_password"], "pw");
  const Json student = bodyOf("POST", u"/api/erp/students"_s);
  EXPECT_EQ(student["user_id"], "u9");
  EXPECT_EQ(student["profile"]["loginEmail"], "asha@school.in");
  EXPECT_EQ(student["profile"]["username"], "asha@school.in");
  EXPECT_EQ(bodyOf("POST", u"/api/payments/invoices"_s)["recipient_user_id"], "u9");
  const Json entry = bodyOf("POST", u"/api/erp/admissions"_s);
  // The register entry can only carry this id once the student has been created, so that step must
  // come first.
  EXPECT_EQ(entry["enrolled_student_id"], 41);
  EXPECT_EQ(entry["source"], "walk_in");
  EXPECT_EQ(entry["email"], "asha@school.in");
  EXPECT_EQ(entry["fee_status"], "admission_invoiced");
}

TEST_F(AdmitStudent, WalkInWithoutEmailAndAFailingRegisterStillSucceeds) {
  studentMade();
  fake->reply("POST", u"/api/erp/admissions"_s, 500, Json{{"detail", "down"}});
  settings = Json::object(); // no fee: nothing invoiced
  EXPECT_FALSE(admit(complete(), std::nullopt));
  // Without an email there is no account to create, hence no result above and no user id in the
  // student body.
  EXPECT_EQ(fake->count("POST", u"/api/tenancy/schools/me/members"_s), 0);
  EXPECT_FALSE(bodyOf("POST", u"/api/erp/students"_s).contains("user_id"));
  EXPECT_EQ(fake->count("POST", u"/api/payments/invoices"_s), 0);
  const Json entry = bodyOf("POST", u"/api/erp/admissions"_s);
  // Values that do not apply are left out of the entry altogether, not sent blank.
  EXPECT_FALSE(entry.contains("email"));
  EXPECT_FALSE(entry.contains("fee_status"));
}

TEST_F(AdmitStudent, AFailedConversionSaysWhatStandsAndTheRetryOnlyFinishesIt) {
  studentMade();
  const Json enquiry{{"id", "e5"}, {"notes", "Called twice"}};
  // The conversion is the step that fails, after the login, student and invoice have been made.
  // That makes it a part-way failure.
  fake->reply("PATCH", u"/api/erp/admissions/e5"_s, 500, Json{{"detail", "The register is down."}});
  AdmissionValues v = complete();
  v[u"email"_s] = u"asha@school.in"_s;
  // Once something exists, the service's error arrives as a FormProblem that quotes the service's
  // sentence, then lists what was made and what was not.
  try {
    admit(v, enquiry);
    FAIL() << "the failed conversion passed";
  } catch (const FormProblem &p) {
    EXPECT_TRUE(p.message.startsWith(u"Could not admit: The register is down."_s)) << p.message.toStdString();
    EXPECT_TRUE(p.message.contains(u"the student record ADM20260007"_s)) << p.message.toStdString();
    EXPECT_TRUE(p.message.contains(u"Not made yet: the enquiry marked converted"_s)) << p.message.toStdString();
  }
  // This is the state the retry starts from: the student is remembered and the register step is
  // still open.
  ASSERT_TRUE(progress.student);
  EXPECT_FALSE(progress.registerDone);

  fake->reply("PATCH", u"/api/erp/admissions/e5"_s, 200, Json{{"id", "e5"}});
  ASSERT_TRUE(admit(v, enquiry)); // the account reply of the first run is still the result
  // One request each over both runs: a repeated step would mean a second login, student or invoice
  // for the same child.
  for (const char *path : {"/api/tenancy/schools/me/members", "/api/erp/students", "/api/payments/invoices"})
    EXPECT_EQ(fake->count("POST", QString::fromLatin1(path)), 1) << path;
  EXPECT_EQ(fake->count("PATCH", u"/api/erp/admissions/e5"_s), 2);
  EXPECT_EQ(fake->count("POST", u"/api/erp/admissions"_s), 0); // a conversion adds no walk-in row
  const Json patch = bodyOf("PATCH", u"/api/erp/admissions/e5"_s);
  EXPECT_EQ(patch["enrolled_student_id"], 41);
  EXPECT_EQ(patch["stage"], "enrolled");
  // The conversion line is added beneath the notes already there, so what the office wrote is
  // kept.
  EXPECT_EQ(patch["notes"], "Called twice\nConverted to admission ADM20260007");
}

TEST_F(AdmitStudent, FailuresBeforeAnythingWasMadeStayTheServicesAndConvertedEnquiriesAreRefused) {
  // These values hold no email, so no login comes first and the refused creation leaves nothing
  // behind. The service's own error can then pass through unchanged.
  fake->reply("POST", u"/api/erp/students"_s, 409, Json{{"detail", "Admission number 7 is already taken."}});
  try {
    admit(complete(), std::nullopt);
    FAIL() << "the failed creation passed";
  } catch (const ApiError &e) {
    EXPECT_EQ(e.message, u"Admission number 7 is already taken."_s);
  }
  EXPECT_FALSE(progress.anythingMade());

  // The second half starts from empty progress, so the refusal comes from the enquiry and not from
  // the failed run before it.
  AdmissionProgress fresh;
  progress = fresh;
  // An enquiry that already names an enrolled student has been converted; admitting it again would
  // create the child twice.
  const Json converted{{"id", "e6"}, {"enrolled_student_id", 12}};
  EXPECT_THROW(admit(complete(), converted), FormProblem);
  // The one request is the refused creation above, so the converted enquiry was stopped before a
  // student was posted.
  EXPECT_EQ(fake->count("POST", u"/api/erp/students"_s), 1);
}

} // namespace
} // namespace kavrel::admissions

namespace kavrel::admissions {
namespace {

// Real widgets are needed because the column count depends on the width the layout finally grants.
TEST(AdmissionFormGrid, ColumnsFollowTheWidthAndEveryChildShows) {
  QWidget host;
  auto *column = new QVBoxLayout(&host);
  QList<QWidget *> cells;
  // captions that do not wrap: three of them side by side are wider than a phone
  for (int i = 0; i < 5; ++i) cells << new QLabel(u"Father's Aadhar Number, in full"_s);
  auto *grid = new AdmissionGrid(cells);
  column->addWidget(grid);
  // The stretch takes the spare height, so the grid is not pulled taller merely to fill the host.
  column->addStretch(1);
  // The widest comes first, so the later widths prove that the grid can shrink after being laid
  // out in three columns.
  for (const int width : {1280, 899, 900, 390}) {
    host.resize(width, 600);
    // A child counts as visible only once its window is shown, so the checks below depend on this.
    host.show();
    // Layout work is queued as events; measuring before they run could read the previous width's
    // geometry.
    QCoreApplication::processEvents();
    EXPECT_LE(grid->width(), width) << width; // laid out wide, it narrows again
    // Judged by the grid's own width, not the host's, since layout margins can leave the grid
    // narrower than its window.
    EXPECT_EQ(grid->columns(), admissionGridColumns(grid->width())) << width;
    EXPECT_GT(grid->height(), 0) << width;
    for (QWidget *c : cells) {
      EXPECT_TRUE(c->isVisible()) << width;
      EXPECT_GT(c->width(), 0) << width;
      EXPECT_GE(c->height(), c->sizeHint().height()) << width; // never drawn over each other
    }
  }
}

} // namespace
} // namespace kavrel::admissions
