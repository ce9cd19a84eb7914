// The admissions main road against the stand-in: an enquiry is logged, moved to an offer in the
// register and enrolled from it, which puts a student on the roll and raises the admission fee.
#include "core/api/erp_api.h"
#include "core/app_state.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/admissions/admissions_screen.h"
#include "features/students/guardian_sheet.h"
#include "features/students/student_records_screen.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Walks the application's top-level widgets and returns the first visible dialog whose object name
// matches. Hidden dialogs are passed over, and the result is null until one is showing, which lets
// a wait poll it.
QDialog *openDialogAdmissions(const QString &name) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

class AdmissionsE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    signIn("principal");
  }
  // Returns a copy of the first row whose applicant name matches, or nullopt when there is none.
  // The copy does not follow later changes to the screen's rows, so callers look the row up again
  // after each move.
  std::optional<Json> rowNamed(const std::vector<Json> &rows, const QString &name) {
    for (const Json &r : rows)
      if (fieldText(r, "applicant_name") == name) return r;
    return std::nullopt;
  }
};

TEST_F(AdmissionsE2e, AnEnquiryIsEnrolledAsAStudentWithItsAdmissionFee) {
  ErpApi api(app->client());
  // Asks for a single student and reads the total from the response's meta, so the roll is counted
  // without fetching it. The same request after enrolment is compared with this number.
  const qint64 before = test::run(app->client().fresh().get(u"/api/erp/students?limit=1"_s))["meta"]["total"].get<qint64>();
  Json enquiry = Json::object();
  enquiry["applicant_name"] = "Tara Kulkarni";
  enquiry["academic_year"] = "2026-2027";
  enquiry["source"] = "walk_in";
  enquiry["stage"] = "enquiry";
  enquiry["class_applied"] = "Class 3";
  enquiry["parent_name"] = "Mohan Kulkarni";
  enquiry["phone"] = "9845012345";
  // The enquiry is stored before the screen is built, so the screen's first load can already
  // include it.
  test::run(api.createAdmission(enquiry));

  auto *screen = new students::AdmissionsScreen(students::admissionViews().front(), &window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->rows().empty(); }));
  auto row = rowNamed(screen->rows(), u"Tara Kulkarni"_s);
  ASSERT_TRUE(row);
  EXPECT_TRUE(fieldText(*row, "application_no").startsWith(u"APP-"_s));

  // the pipeline: enquiry → application → interview → offer, each a move from the card
  for (const char *next : {"application", "interview", "offer"}) {
    screen->moveTo(*row, qs(next));
    // Each move has to show in the rows before the next one starts. Waiting on the stage as well
    // as on busy means an idle screen that still holds the earlier stage does not pass.
    ASSERT_TRUE(waitUntil([&] {
      const auto r = rowNamed(screen->rows(), u"Tara Kulkarni"_s);
      return !screen->busy() && r && fieldText(*r, "stage") == qs(next);
    })) << next;
    // Takes a new copy, so the next move starts from the stage just reached and not the one before
    // it.
    row = rowNamed(screen->rows(), u"Tara Kulkarni"_s);
  }

  // moving on from the offer enrols
  screen->moveTo(*row, u"enrolled"_s);
  // This last move asks for confirmation in a dialog. The wait comes first because the next line
  // uses the returned pointer without a null check.
  ASSERT_TRUE(waitUntil([] { return openDialogAdmissions(u"enrolDialog"_s) != nullptr; }));
  openDialogAdmissions(u"enrolDialog"_s)->findChild<QPushButton *>(u"dialogOk"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"Enrolled"_s); })) << lastSnack().toStdString();
  EXPECT_TRUE(lastSnack().endsWith(u" · admission fee invoiced."_s)) << lastSnack().toStdString();
  // The snack does not prove that the list has caught up, so this waits for the fee status in the
  // row itself before the student id is read from it.
  ASSERT_TRUE(waitUntil([&] {
    const auto r = rowNamed(screen->rows(), u"Tara Kulkarni"_s);
    return !screen->busy() && r && fieldText(*r, "fee_status") == u"admission_invoiced"_s;
  }));
  row = rowNamed(screen->rows(), u"Tara Kulkarni"_s);
  EXPECT_EQ(fieldText(*row, "stage"), u"enrolled"_s);
  const QString studentId = fieldText(*row, "enrolled_student_id");
  ASSERT_FALSE(studentId.isEmpty());

  // the student is on the roll, in the class applied for
  const Json after = test::run(app->client().fresh().get(u"/api/erp/students?limit=1"_s));
  EXPECT_EQ(after["meta"]["total"].get<qint64>(), before + 1);
  bool found = false;
  // Matches on id and not on name, so another student with the same name could not satisfy the
  // check.
  for (const StudentRecord &s : test::run(ErpApi(app->client().fresh()).allStudents()))
    if (s.id == studentId) {
      found = true;
      EXPECT_EQ(s.name(), u"Tara Kulkarni"_s);
      EXPECT_TRUE(s.sectionId.has_value());
    }
  // Without this, a roll lacking the student would pass, since the expectations inside the loop
  // would never run.
  EXPECT_TRUE(found);

  // enrolling again changes nothing
  const Json again = test::run(api.enrollAdmission(fieldText(*row, "id"), Json::object()));
  EXPECT_EQ(again["already_enrolled"], true);
  EXPECT_EQ(qs(again["student_id"].get<std::string>()), studentId);

  // the admission names as its pupil only a student of this school, and keeps the one it enrolled
  const QString admission = u"/api/erp/admissions/"_s + fieldText(*row, "id");
  // Tries an unknown id, a number and an array, so both a wrong value and a wrong type must be
  // refused with 422.
  for (const Json &other : {Json("no-such-student"), Json(5), Json::array()}) {
    SCOPED_TRACE(other.dump());
    EXPECT_EQ(failureOf(app->client().fresh().patch(admission, Json{{"enrolled_student_id", other}})).status, 422);
  }
  // Reads the admission back to show that the three refused patches left the link as it was.
  EXPECT_EQ(fieldText(test::run(app->client().fresh().get(admission)), "enrolled_student_id"), studentId);
}

TEST_F(AdmissionsE2e, ARecordEntryAndAGuardianAreSavedAndShown) {
  const auto kind = *students::recordKindFor(u"/achievements"_s);
  auto *screen = new students::StudentRecordsScreen(kind, &window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->records().empty(); }));
  // The count is taken once loading has ended, so the later wait can look for exactly one more: 6
  // records would have to become 7.
  const size_t seeded = screen->records().size();
  const std::vector<StudentRecord> roll = test::run(ErpApi(app->client()).allStudents());
  ASSERT_FALSE(roll.empty());
  Json body = Json::object();
  body["student_id"] = ss(roll.front().id);
  body["kind"] = "achievement";
  body["title"] = "Inter-school quiz, second place";
  body["points"] = 4;
  body["occurred_on"] = "2026-12-01";
  test::run(ErpApi(app->client()).createStudentRecord(body));
  // The entry was created through the API and not through the screen, so the screen is told to
  // load again.
  screen->reload();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->records().size() == seeded + 1; }));
  EXPECT_EQ(fieldText(screen->records().front(), "student_name"), roll.front().name());

  auto *sheet = new students::GuardianSheet(std::nullopt, roll, app->client(), &window);
  sheet->pick(roll.front().id);
  // The spaces around the name are deliberate: the check below expects the stored name without
  // them.
  sheet->findChild<QLineEdit *>(u"firstName"_s)->setText(u" Lakshmi "_s);
  ASSERT_TRUE(sheet->ready());
  test::run(sheet->save());
  bool linked = false;
  // The relation is never set in this test, so the link counts only if the guardian was saved as
  // "guardian" without being told to.
  for (const Json &g : test::run(ErpApi(app->client().fresh()).studentGuardians(roll.front().id)))
    if (fieldText(g, "first_name") == u"Lakshmi"_s) linked = fieldText(g, "relation") == u"guardian"_s;
  EXPECT_TRUE(linked);
}

} // namespace
