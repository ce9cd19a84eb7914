// The college principal's main road against the stand-in's demo college: the overview with its
// running batches, a mark saved on the marks screen and shown after the sheet is read again,
// the semester's results worked out, a class recorded on the attendance screen that then reads
// as recorded, and the fee billing of the first batch.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/college/college_attendance_screen.h"
#include "features/college/college_core_module.h"
#include "features/college/college_batches_screen.h"
#include "features/college/college_departments_screen.h"
#include "features/college/college_programmes_screen.h"
#include "features/college/college_progression_screen.h"
#include "features/college/college_fee_billing_screen.h"
#include "features/college/college_grade_card_screen.h"
#include "features/college/college_marks_screen.h"
#include "features/college/college_results_screen.h"
#include "features/common/snack.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Fixture for the college screens. Unlike a test with its own client, these tests call the service
// through the app's session, so direct requests carry the same sign-in as the screens.
class CollegeE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    signIn("college", true);
  }
  // Builds the screen for a path, shows it in window and waits for its first load. Null means that
  // the path gave no screen of type S, so each caller asserts the pointer before using it.
  template <typename S> S *open(const char *href) {
    auto *s = qobject_cast<S *>(college_core::buildModuleScreen(u"principal"_s, QString::fromLatin1(href)));
    if (!s) return nullptr;
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    settled(s);
    return s;
  }
  static bool settled(LoadingScreen *s) {
    // Both conditions are needed: after a save the state may still be filled while the screen is
    // busy reading again.
    return waitUntil([&] { return s->state() != LoadingScreen::State::loading && !s->busy(); });
  }
};

} // namespace

TEST_F(CollegeE2e, TheCollegeIsACollegeAndItsOverviewListsTheRunningBatches) {
  EXPECT_TRUE(app->session().isCollege());
  // The base type is enough here, as the test reads the state and the shown texts and nothing
  // particular to the overview.
  auto *s = open<LoadingScreen>("/college");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"Batches running"_s); }));
  const QStringList shown = shownTexts(s);
  // filter() matches parts of a text, so a batch line counts whatever follows the programme code.
  EXPECT_TRUE(shown.filter(u"BCOM "_s).size() >= 1) << shown.join(u" | "_s).toStdString();
  // contains() on a list wants the whole text, here "4. Put 3 students in their batches"; it
  // therefore fixes the step's number and the demo college's count as well.
  EXPECT_TRUE(shown.contains(u"Put 3 students in their batches"_s.prepend(u"4. "_s)));
}

TEST_F(CollegeE2e, AMarkSavedIsShownWhenTheSheetIsReadAgain) {
  auto *s = open<college_core::CollegeMarksScreen>("/college/marks");
  ASSERT_TRUE(s);
  ASSERT_TRUE(waitUntil([&] { return s->state() == LoadingScreen::State::filled && !s->findChildren<QLineEdit *>().isEmpty(); }));
  QLineEdit *cell = nullptr;
  // Picks the first field whose name has the form cell_<key>-int and leaves the others alone.
  for (QLineEdit *e : s->findChildren<QLineEdit *>())
    if (e->objectName().startsWith(u"cell_"_s) && e->objectName().endsWith(u"-int"_s) && !cell) cell = e;
  ASSERT_TRUE(cell);
  // Drops the 5 characters of "cell_". The key is registration, colon, component:
  // "cell_r1:crs-7-int" would give "r1:crs-7-int".
  const QString key = cell->objectName().mid(5);
  // The new mark has to differ from the present one, or there would be no change to save: 33 is
  // used unless the cell already holds it, then 34.
  const QString typed = cell->text() == u"33"_s ? u"34"_s : u"33"_s;
  // Selecting first makes the typed mark replace the old one; otherwise 33 typed after 20 would
  // read 2033.
  cell->selectAll();
  QTest::keyClicks(cell, typed);
  ASSERT_TRUE(s->saveButton()->isEnabled());
  EXPECT_EQ(s->saveButton()->text(), u"Save 1"_s);
  test::run(s->save());
  EXPECT_EQ(lastSnack(), u"Saved 1 marks"_s);
  ASSERT_TRUE(settled(s));
  // The cell is found again by its key, since reading the sheet again may have built new fields.
  ASSERT_TRUE(s->cell(key));
  EXPECT_EQ(s->cell(key)->text(), typed);
  EXPECT_EQ(s->saveButton()->text(), u"Save"_s);

  // an entry past the component's maximum is refused by the service too
  const Json bad{{"entries", Json::array({Json{{"registration_id", ss(key.section(u':', 0, 0))},
                                              {"component_id", ss(key.section(u':', 1))},
                                              {"marks", 41},
                                              {"absent", false}}})}};
  // The course id is the first two dash-separated parts of the component id, so "crs-7-int" gives
  // "crs-7".
  const QString path = u"/api/erp/college/courses/"_s + key.section(u':', 1).section(u'-', 0, 1) + u"/marks"_s;
  // Sent past the screen, so its own checks play no part, and with the registration and component
  // that were accepted a moment ago.
  EXPECT_EQ(failureOf(app->session().client.put(path, bad)).status, 422);
}

TEST_F(CollegeE2e, ResultsAreWorkedOutAndARecordedClassReadsAsRecorded) {
  auto *results = open<college_core::CollegeResultsScreen>("/college/results");
  ASSERT_TRUE(results);
  ASSERT_TRUE(waitUntil([&] { return results->state() == LoadingScreen::State::filled && results->processButton()->isEnabled(); }));
  test::run(results->process());
  // The demo college has results that can be worked out and students whose marks are missing, so
  // one message has to report both.
  EXPECT_TRUE(lastSnack().contains(u"results worked out"_s)) << lastSnack().toStdString();
  EXPECT_TRUE(lastSnack().contains(u"still missing marks"_s));
  ASSERT_TRUE(settled(results));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(results).contains(u"Still missing marks"_s); }));

  auto *classes = open<college_core::CollegeClassAttendanceScreen>("/college/attendance");
  ASSERT_TRUE(classes);
  ASSERT_TRUE(waitUntil([&] { return classes->state() == LoadingScreen::State::filled && classes->saveButton()->isEnabled(); }));
  EXPECT_EQ(classes->saveButton()->text(), u"Save class"_s); // today has no class yet
  test::run(classes->save());
  EXPECT_TRUE(lastSnack().startsWith(u"Saved: "_s)) << lastSnack().toStdString();
  ASSERT_TRUE(settled(classes));
  // The label tells whether the class is already recorded, so its change shows that the screen has
  // taken in the saved class.
  EXPECT_EQ(classes->saveButton()->text(), u"Update class"_s);

  auto *billing = open<college_core::CollegeFeeBillingScreen>("/college/fee-billing");
  ASSERT_TRUE(billing);
  ASSERT_TRUE(waitUntil([&] { return billing->state() == LoadingScreen::State::filled && billing->raiseButton()->isEnabled(); }));
  // The number comes from the demo college's first batch and changes with that data.
  EXPECT_EQ(billing->raiseButton()->text(), u"Raise 6 invoices"_s);
}

TEST_F(CollegeE2e, TheGradeCardRegistersABacklogsNextAttempt) {
  // the demo college's fourth student missed half the classes of a course and was detained in it
  auto *card = open<college_core::CollegeGradeCardScreen>("/college/students/stu-1004");
  ASSERT_TRUE(card);
  ASSERT_EQ(card->state(), LoadingScreen::State::filled);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(card).contains(u"Courses still to clear"_s); }));
  QPushButton *next = nullptr;
  for (QPushButton *b : card->findChildren<QPushButton *>())
    if (b->text() == u"Register next attempt"_s && !next) next = b;
  ASSERT_TRUE(next);
  next->click();
  // The wait accepts whatever attempt number is given and the next check wants 2, so a wrong
  // number fails at once with the actual message instead of by running out of time.
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"Registered for attempt "_s); }));
  EXPECT_EQ(lastSnack(), u"Registered for attempt 2"_s);
  ASSERT_TRUE(settled(card));
  // The card may word it either way, so one of the two texts is enough.
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(card).filter(u"(attempt 2)"_s).isEmpty() ||
                                     !shownTexts(card).filter(u"2 attempts"_s).isEmpty(); }));
}

TEST_F(CollegeE2e, ADepartmentAddedAndABatchOpenedShowOnTheirLists) {
  auto *departments = open<college_core::CollegeDepartmentsScreen>("/college/departments");
  ASSERT_TRUE(departments);
  ASSERT_EQ(departments->state(), LoadingScreen::State::filled);
  // An empty Json makes the sheet add a department; there is no record to edit.
  auto *sheet = new college_core::DepartmentSheet(Json(), departments);
  sheet->show();
  sheet->nameField()->setText(u"Physics"_s);
  sheet->codeField()->setText(u"phy"_s);
  test::run(sheet->submitForm());
  ASSERT_TRUE(sheet->value().has_value());
  EXPECT_EQ(sheet->value()->toString(), u"Physics added"_s);
  // The test opened the sheet itself, not through the screen's button, so it has to ask for the
  // reload. The code typed as "phy" is expected back as "PHY".
  test::run(departments->reload());
  EXPECT_TRUE(waitUntil([&] { return shownTexts(departments).contains(u"PHY · Head: Not set · 0 programmes"_s); }));

  auto *batches = open<college_core::CollegeBatchesScreen>("/college/batches");
  ASSERT_TRUE(batches);
  ASSERT_TRUE(waitUntil([&] { return batches->state() == LoadingScreen::State::filled && batches->openButton()->isEnabled(); }));
  // From here on this name hides the fixture's open(), so another screen cannot be opened by that
  // helper further down in this test.
  auto *open = new college_core::NewBatchSheet(college_core::rowsOf(test::run(app->session().client.get(u"/api/erp/college/programmes"_s))),
                                               batches);
  open->show();
  open->programme()->setCurrentIndex(0);
  open->year()->setText(u"2026"_s);
  test::run(open->submitForm());
  ASSERT_TRUE(open->value().has_value());
  EXPECT_EQ(open->value()->toString(), u"Batch opened with 6 semesters"_s);
  test::run(batches->reload());
  // A start in 2026 and 6 semesters, two a year, make three years, hence 2026–29.
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(batches).filter(u"BCOM 2026–29"_s).isEmpty(); }));
}

TEST_F(CollegeE2e, AProgrammeOfNoYearsIsRefusedAndABranchAddedShowsAsAChip) {
  auto *screen = open<college_core::CollegeProgrammesScreen>("/college/programmes");
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->state(), LoadingScreen::State::filled);
  const Json programmes = test::run(app->session().client.get(u"/api/erp/college/programmes"_s));
  ASSERT_FALSE(programmes.empty());
  // a programme of 0 years: the sheet says why and sends nothing; the service refuses it too
  auto *sheet = new college_core::ProgrammeSheet(programmes[0], screen);
  sheet->show();
  sheet->field(u"years"_s)->setText(u"0"_s);
  test::run(sheet->submitForm());
  EXPECT_FALSE(sheet->value().has_value());
  ASSERT_TRUE(sheet->problem().has_value());
  // Takes the body the sheet would send and puts the 0 in by hand, so the refusal comes from the
  // service and concerns the duration.
  Json zero = sheet->saveBody();
  zero["duration_years"] = 0;
  EXPECT_EQ(failureOf(app->session().client.put(u"/api/erp/college/programmes/"_s + qs(programmes[0]["id"]), zero)).status, 422);
  sheet->close();

  // The programme is the parent and the empty Json means a new branch of it.
  auto *branch = new college_core::BranchSheet(programmes[0], Json(), screen);
  branch->show();
  branch->nameField()->setText(u"Banking"_s);
  branch->codeField()->setText(u"bk"_s);
  branch->intakeField()->setText(u"40"_s);
  test::run(branch->submitForm());
  ASSERT_TRUE(branch->value().has_value());
  EXPECT_EQ(branch->value()->toString(), u"Banking added to "_s + qs(programmes[0]["code"]));
  test::run(screen->reload());
  // The chip joins code, name and intake, with the code in capitals although "bk" was typed.
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"BK Banking · 40"_s); }));
}

TEST_F(CollegeE2e, ABlankBacklogLimitIsRefusedAndASavedRuleIsWhatTheStandingUses) {
  auto *screen = open<college_core::CollegeProgressionScreen>("/college/progression");
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->state(), LoadingScreen::State::filled);
  screen->limitField()->clear();
  // Typing a space after clearing tests a field that is not empty but has no number in it.
  QTest::keyClicks(screen->limitField(), u" "_s);
  EXPECT_FALSE(screen->saveRuleButton()->isEnabled()); // blank: not sent as 0
  // The space is selected so that the 3 replaces it.
  screen->limitField()->selectAll();
  QTest::keyClicks(screen->limitField(), u"3"_s);
  ASSERT_TRUE(screen->saveRuleButton()->isEnabled());
  test::run(screen->saveRule());
  EXPECT_EQ(lastSnack(), u"ATKT rule saved"_s);
  ASSERT_TRUE(settled(screen));
  EXPECT_FALSE(screen->saveRuleButton()->isEnabled());
  // The saved limit has to come back in the standing's own text, which shows that the rule is used
  // there and not merely kept in the field.
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(screen).filter(u" · up to 3 backlogs"_s).isEmpty(); }));
}
