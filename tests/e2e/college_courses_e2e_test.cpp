// The principal's courses and registration against the stand-in's demo college: a course added
// to a semester then listed there, and an elective chosen for a student then shown on the card.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/college/college_core_module.h"
#include "features/college/college_courses_screen.h"
#include "features/college/college_registration_screen.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Drives the college screens through their real widgets after a sign-in and checks what each
// screen then shows. Every test gets its screen from open(), which builds it from a route, hangs
// it under the fixture's window and lets it settle. Replies arrive asynchronously, so a test acts
// and then polls with waitUntil() on the snack text, the drawn texts or the child widgets. ASSERT
// guards whatever later lines dereference or build on, while EXPECT lets a test run on and report
// more.
class CollegeCoursesE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    signIn("college", true);
    // The snack is read through a free function, so text left by the sign-in could otherwise
    // satisfy a later wait on lastSnack().
    clearLastSnack();
  }
  // Gives null when the route builds no screen or one of another type, so callers assert before
  // use. The result of settled() is dropped: a load that times out shows up in the caller's own
  // checks.
  template <typename S> S *open(const char *href) {
    auto *s = qobject_cast<S *>(college_core::buildModuleScreen(u"principal"_s, QString::fromLatin1(href)));
    if (!s) return nullptr;
    // Must come before show(), because QWidget::setParent() hides the widget.
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    settled(s);
    return s;
  }
  static bool settled(LoadingScreen *s) {
    return waitUntil([&] { return s->state() != LoadingScreen::State::loading && !s->busy(); });
  }
};

} // namespace

TEST_F(CollegeCoursesE2e, ACourseAddedToASemesterIsListedThere) {
  auto *s = open<college_core::CollegeCoursesScreen>("/college/courses");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(waitUntil([&] { return !s->findChildren<QWidget *>(u"courseCard"_s).isEmpty(); }));
  s->chooseSemester(6);
  // settled() runs its own wait inside this one, and only once the semester reads 6.
  EXPECT_TRUE(waitUntil([&] { return s->semester() == 6 && settled(s); }));
  s->addButton()->click();
  college_core::CourseSheet *form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = window.findChild<college_core::CourseSheet *>()) != nullptr; }));
  QTest::keyClicks(form->codeField(), u"bc699"_s);
  QTest::keyClicks(form->titleField(), u"Research Seminar"_s);
  // setText() replaces whatever the field already holds, where key clicks would insert into it.
  form->numberField(u"credits"_s)->setText(u"2.5"_s);
  form->submitButton()->click();
  EXPECT_TRUE(waitUntil([] { return lastSnack() == u"BC699 added"_s; })) << lastSnack().toStdString();
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).join(u" "_s).contains(u"Research Seminar"_s); }));
  // Matches one whole shown text, unlike the joined search above. The test enters only the credits
  // of this line; "Core" and 3-1-0 are what a course gets when nothing else is chosen.
  EXPECT_TRUE(shownTexts(s).contains(u"Core · 2.5 credits · L-T-P 3-1-0"_s)) << shownTexts(s).join(u" | "_s).toStdString();
}

TEST_F(CollegeCoursesE2e, AnElectiveChosenForAStudentShowsOnTheirCard) {
  auto *s = open<college_core::CollegeRegistrationScreen>("/college/registration");
  ASSERT_TRUE(s);
  ASSERT_TRUE(waitUntil([&] { return !s->findChildren<KvPicker *>(u"electivePicker"_s).isEmpty(); }));
  // the counts are shown once the sheet is drawn, which the pickers alone do not tell
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(s).filter(u" students"_s).isEmpty(); }))
      << shownTexts(s).join(u" | "_s).toStdString();
  // No elective is chosen at the start, so the single change button awaited at the end can only
  // come from this test's choice.
  EXPECT_TRUE(s->findChildren<QPushButton *>(u"changeElective"_s).isEmpty());
  ASSERT_FALSE(s->findChildren<QWidget *>(u"registrationCard"_s).isEmpty());
  KvPicker *picker = s->findChildren<KvPicker *>(u"electivePicker"_s).front();
  picker->combo()->setCurrentIndex(0);
  // QComboBox emits activated() for a user's choice, not for setCurrentIndex(), so the signal is
  // raised by hand.
  Q_EMIT picker->combo()->activated(0);
  EXPECT_TRUE(waitUntil([] { return lastSnack() == u"Elective chosen"_s; })) << lastSnack().toStdString();
  EXPECT_TRUE(waitUntil([&] { return s->findChildren<QPushButton *>(u"changeElective"_s).size() == 1; }));
}

// A code the programme holds already: the sheet says so and keeps what was typed.
TEST_F(CollegeCoursesE2e, ACourseCodeHeldAlreadyIsRefusedAndTheSheetKeepsItsFields) {
  auto *s = open<college_core::CollegeCoursesScreen>("/college/courses");
  ASSERT_TRUE(s);
  s->chooseSemester(1);
  EXPECT_TRUE(waitUntil([&] { return s->semester() == 1 && settled(s); }));
  const auto cards = [&] { return s->findChildren<QWidget *>(u"courseCard"_s).size(); };
  ASSERT_TRUE(waitUntil([&] { return cards() > 0; }));
  const qsizetype before = cards();
  s->addButton()->click();
  college_core::CourseSheet *form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = window.findChild<college_core::CourseSheet *>()) != nullptr; }));
  QTest::keyClicks(form->codeField(), u"bc101"_s);
  QTest::keyClicks(form->titleField(), u"Financial Accounting II"_s);
  form->numberField(u"credits"_s)->setText(u"4"_s);
  // Turns null if the sheet is destroyed, which the raw form pointer cannot show; the assertion on
  // it below protects the later reads through form.
  const QPointer<college_core::CourseSheet> sheet(form);
  form->submitButton()->click();
  const QString sentence = u"BC101 is already a course of this programme."_s;
  EXPECT_TRUE(waitUntil([&] { return lastSnack().contains(sentence) || (sheet && shownTexts(sheet).join(u" "_s).contains(sentence)); }))
      << lastSnack().toStdString();
  // A vanished sheet also ends this wait, leaving the next assertion to report it at once.
  ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->busy(); }));
  ASSERT_TRUE(sheet && sheet->isVisible()) << "the sheet stays open";
  // The code was typed in lower case; upper-casing accepts the field whether or not it changed the
  // case.
  EXPECT_EQ(form->codeField()->text().toUpper(), u"BC101"_s);
  EXPECT_EQ(form->titleField()->text(), u"Financial Accounting II"_s);
  EXPECT_EQ(form->numberField(u"credits"_s)->text(), u"4"_s);
  EXPECT_NE(lastSnack(), u"BC101 added"_s);
  EXPECT_EQ(cards(), before) << "the semester is as it was";
}
