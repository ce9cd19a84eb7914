// The college principal's batch page, eligibility, semester fees and course teachers against
// the stand-in's demo college: students added to a batch show in it, a stricter attendance rule
// shows more shortages and one is condoned, a semester's new fee reads back, and a course's
// teachers are stored.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/college/college_batch_screen.h"
#include "features/college/college_core_module.h"
#include "features/college/college_eligibility_screen.h"
#include "features/college/college_fee_plan_screen.h"
#include "features/college/college_teachers_sheet.h"
#include "features/common/snack.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Fixture signed in to the demo college. The screens work through the app's session, while the
// inherited client stays separate and has to be signed in by enterCollege() before it can read the
// college's data.
class CollegeBatchE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    signIn("college", true);
  }
  // Builds the screen as navigation would, from role and path, and gives null if the path leads to
  // another type. The result of the wait is not passed on, so callers check the state themselves.
  template <typename S> S *open(const QString &href) {
    auto *s = qobject_cast<S *>(college_core::buildModuleScreen(u"principal"_s, href));
    if (!s) return nullptr;
    // Changing the parent hides a widget in Qt, so show() has to come after it.
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    settled(s);
    return s;
  }
  // A load that failed also counts as settled, since any state but loading will do. Tests that
  // need data ask for filled as well.
  static bool settled(LoadingScreen *s) {
    return waitUntil([&] { return s->state() != LoadingScreen::State::loading && !s->busy(); });
  }
  // Waits for a visible child of the given type and returns null if none appears in time. Hidden
  // ones are skipped, so a sheet closed earlier is not picked up.
  template <typename D> D *waitFor() {
    D *found = nullptr;
    waitUntil([&] {
      for (D *d : window.findChildren<D *>())
        if (d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
  // The test's own client, as the college's principal.
  void enterCollege() {
    // The login token has to be set first, as the memberships are read with it. The switch then
    // returns a second token, bound to the first membership's school and the principal role, which
    // replaces it.
    client->setToken(qs(login(demoEmail("college"), demoPassword())["access_token"]));
    const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
    ASSERT_FALSE(memberships.empty());
    const Json scoped = test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                 Json{{"school_id", memberships[0]["school_id"]}, {"role", "principal"}}, client->token()));
    client->setToken(qs(scoped["access_token"]));
  }
  // Leaves the client signed in as the principal, and later calls in the same test depend on that.
  Json firstBatch() {
    enterCollege();
    return test::run(client->get(u"/api/erp/college/batches"_s))[0];
  }
};

} // namespace

TEST_F(CollegeBatchE2e, StudentsAddedToABatchShowInIt) {
  const Json batch = firstBatch();
  auto *s = open<college_core::CollegeBatchScreen>(u"/college/batches/"_s + qs(batch["id"]));
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // The starting count comes from the service, so the screen's heading is checked against it and
  // not against itself.
  const int before = int(batch["students"]);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"Students ("_s + QString::number(before) + u")"_s); }))
      << shownTexts(s).join(u" | "_s).toStdString();
  s->findChild<QPushButton *>(u"addStudents"_s)->click();
  auto *sheet = waitFor<college_core::AddStudentsSheet>();
  ASSERT_TRUE(sheet);
  // The search has to be done and the select-all box present before there is anything to tick.
  ASSERT_TRUE(waitUntil([&] { return sheet->searched() && sheet->allBox(); }));
  sheet->selectAll();
  // Read before submitting. With 6 students in the batch and 3 ticked, the message must say 3 and
  // the heading must become "Students (9)".
  const int added = int(sheet->selected().size());
  ASSERT_GT(added, 0);
  test::run(sheet->submitForm());
  EXPECT_TRUE(waitUntil([&] { return lastSnack() == QString::number(added) + u" students added"_s; })) << lastSnack().toStdString();
  ASSERT_TRUE(settled(s));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"Students ("_s + QString::number(before + added) + u")"_s); }));
}

// Raising the minimum from 75 to 95 turns an attendance of, say, 80 percent into a shortage, and
// the lower limit of 60 leaves room to condone it.
TEST_F(CollegeBatchE2e, AStricterRuleShowsMoreShortagesAndOneIsCondoned) {
  auto *s = open<college_core::CollegeEligibilityScreen>(u"/college/eligibility"_s);
  ASSERT_TRUE(s);
  ASSERT_TRUE(waitUntil([&] { return s->report().is_object() && !s->busy(); }));
  EXPECT_EQ(s->minimumField()->text(), u"75"_s);
  const int shortBefore = int(s->findChildren<QWidget *>(u"shortageLine"_s).size());
  s->minimumField()->setText(u"95"_s);
  s->condonableField()->setText(u"60"_s);
  test::run(s->saveRule());
  EXPECT_EQ(lastSnack(), u"Attendance rule saved"_s);
  ASSERT_TRUE(settled(s));
  QList<QPushButton *> condone;
  ASSERT_TRUE(waitUntil([&] {
    // Emptied on each poll, so that buttons from an earlier drawing are not kept after the screen
    // has replaced them.
    condone.clear();
    for (QPushButton *b : s->findChildren<QPushButton *>(u"condone"_s))
      if (b->isVisibleTo(s)) condone << b;
    return !condone.isEmpty();
  }));
  int shortAfter = 0;
  // isVisibleTo(s) leaves out lines that are hidden within the screen, so leftovers cannot inflate
  // the count that must have grown.
  for (QWidget *w : s->findChildren<QWidget *>(u"shortageLine"_s)) shortAfter += w->isVisibleTo(s) ? 1 : 0;
  EXPECT_GT(shortAfter, shortBefore);
  condone.front()->click();
  auto *sheet = waitFor<college_core::CondoneSheet>();
  ASSERT_TRUE(sheet);
  sheet->reason()->setPlainText(u"Medical leave, certificate seen"_s);
  test::run(sheet->submitForm());
  EXPECT_TRUE(waitUntil([] { return lastSnack() == u"Shortage condoned: the student may sit the exam"_s; }));
  ASSERT_TRUE(settled(s));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"Condoned: Medical leave, certificate seen"_s); }));
}

TEST_F(CollegeBatchE2e, ASemesterFeeSavedReadsBack) {
  auto *s = open<college_core::CollegeSemesterFeesScreen>(u"/college/fees"_s);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << shownTexts(s).join(u" | "_s).toStdString();
  QLineEdit *lab = s->field(1, u"fh-lab"_s);
  ASSERT_TRUE(lab);
  // The field must start empty, because the keys below are added to what is there. Typing also
  // raises Qt's textEdited signal, which setText() does not.
  EXPECT_EQ(lab->text(), QString());
  QTest::keyClicks(lab, u"3000"_s);
  EXPECT_EQ(s->saveButton()->text(), u"Save 1 semester"_s);
  test::run(s->save());
  EXPECT_EQ(lastSnack(), u"Fees saved for 1 semester"_s);
  ASSERT_TRUE(settled(s));
  // The field is looked up again, as the reload may have replaced the widget that lab points to.
  ASSERT_TRUE(s->field(1, u"fh-lab"_s));
  EXPECT_EQ(s->field(1, u"fh-lab"_s)->text(), u"3000"_s);
  // A disabled button shows that the saved value is now the baseline and no change is left over.
  EXPECT_FALSE(s->saveButton()->isEnabled());
}

TEST_F(CollegeBatchE2e, ACoursesTeachersAreStored) {
  const Json batch = firstBatch();
  // Uses the client that firstBatch() signed in. The batch supplies both the programme and its
  // current semester, so the courses are ones being taught now.
  const Json courses = test::run(client->get(u"/api/erp/college/courses?programme_id="_s + qs(batch["programme_id"]) +
                                             u"&semester_no="_s + QString::number(int(batch["current_semester"]))));
  ASSERT_FALSE(courses.empty());
  auto *sheet = new college_core::TeachersSheet(courses[0], &window);
  sheet->open();
  ASSERT_TRUE(waitUntil([&] { return sheet->loaded(); }));
  QPushButton *chip = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QPushButton *b : sheet->findChildren<QPushButton *>())
      if (b->objectName().startsWith(u"teacherChip_"_s) && !b->isChecked() && !chip) chip = b;
    return chip != nullptr;
  }));
  chip->click();
  ASSERT_TRUE(sheet->submitButton()->isEnabled());
  test::run(sheet->submitForm());
  ASSERT_TRUE(sheet->value());
  EXPECT_EQ(sheet->value()->toString(), qs(courses[0]["code"]) + u": teachers saved"_s);
  const Json stored = test::run(client->get(u"/api/erp/college/courses/"_s + qs(courses[0]["id"]) + u"/teachers"_s));
  int ticked = 0;
  // Adds up the teachers over the rows: two rows with 1 and 0 give 1. It proves that something is
  // stored, not which teacher.
  for (const Json &row : stored) ticked += int(row["teachers"].size());
  EXPECT_GT(ticked, 0);
}
