// The teacher's AI studio against the stand-in: the home lists the tools and the readable notes,
// a quiz drafted by the AI is saved and then listed, an assignment is sent to the class, and a
// task's hand-ins are marked by the AI and accepted.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/ai_studio/ai_assignments_screen.h"
#include "features/ai_studio/ai_check_screen.h"
#include "features/ai_studio/ai_quiz_builder_screen.h"
#include "features/ai_studio/ai_studio_screen.h"
#include "features/ai_studio/my_notes_screen.h"
#include "features/common/kv_picker.h"
#include "features/common/tap_frame.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::ai_studio;

namespace {

// Drives the studio's screens as a signed-in teacher, partly through their widgets and partly
// through their awaitable methods. The fixture installs the fake plugins and signs in before a
// test, and show() places a screen in the shared window. Screens load in their own time, so a test
// waits for the loaded state before it acts. Work started by a method is run to its end with
// test::run; work started by a click is followed through the snack text and the widgets that
// appear.
class AiStudioE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // The fakes are in before signIn, so a plugin call made during sign-in or by a screen already
    // meets them.
    fakes = test::installFakePlugins();
    signIn("teacher", true);
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  template <typename S> S *show(S *s) {
    // Qt hides a widget when its parent changes, so show() has to come after setParent. The window
    // then owns the screen and deletes it.
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    return s;
  }
  test::FakePlugins fakes;
};

TEST_F(AiStudioE2e, HomeAndNotesAreFilledFromTheSchool) {
  auto *home = show(new AiStudioScreen);
  ASSERT_TRUE(waitUntil([&] { return home->findChild<QWidget *>(u"tool_quiz"_s) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] {
    auto *line = home->findChild<QLabel *>(u"notesLine"_s);
    return line && line->text() == u"2 of your notes are ready for the AI to write from."_s;
  }));
  auto *notes = show(new MyNotesScreen);
  // At least four cards although the home counts two notes as ready: this screen also lists those
  // the AI cannot read.
  ASSERT_TRUE(waitUntil([&] { return notes->findChildren<QWidget *>(u"noteCard"_s).size() >= 4; })) << shownTexts(notes).join(u" | "_s).toStdString();
  EXPECT_TRUE(waitUntil([&] { return shownTexts(notes).contains(u"AI can't read this type"_s); }));
}

TEST_F(AiStudioE2e, DraftAQuizSaveItAndSeeItListed) {
  auto *quiz = show(new AiQuizBuilderScreen);
  ASSERT_TRUE(waitUntil([&] { return quiz->scopeLoaded() && quiz->quizzes(); }));
  auto *cls = quiz->findChild<KvPicker *>(u"classPicker"_s);
  ASSERT_TRUE(cls);
  ASSERT_GT(cls->combo()->count(), 0);
  cls->combo()->setCurrentIndex(0);
  // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
  // sent by hand.
  Q_EMIT cls->combo()->activated(0);
  quiz->findChild<QLineEdit *>(u"quizTopic"_s)->setText(u"Photosynthesis"_s);
  test::run(quiz->generate());
  // No question count is set here, so ten is the default; the saved quiz is matched on the same
  // number below.
  ASSERT_EQ(quiz->questions().size(), 10u);
  EXPECT_EQ(quiz->title(), u"Quiz: Photosynthesis"_s);
  test::run(quiz->save(false));
  EXPECT_EQ(lastSnack(), u"Quiz saved as a draft — publish it from the list below."_s);
  ASSERT_TRUE(waitUntil([&] {
    // The list may be unset while it is read again, and dereferencing it then would fail.
    if (!quiz->quizzes()) return false;
    for (const Json &q : *quiz->quizzes())
      if (q.value("title", Json()) == "Quiz: Photosynthesis" && q.value("num_questions", Json()) == 10) return true;
    return false;
  }));
  // A successful save also empties the builder.
  EXPECT_TRUE(quiz->questions().empty());
}

TEST_F(AiStudioE2e, SendAnAssignmentToTheClass) {
  auto *writer = show(new AiAssignmentsScreen);
  ASSERT_TRUE(waitUntil([&] { return writer->scopeLoaded(); }));
  auto *cls = writer->findChild<KvPicker *>(u"classPicker"_s);
  ASSERT_TRUE(cls);
  cls->combo()->setCurrentIndex(0);
  Q_EMIT cls->combo()->activated(0);
  writer->findChild<QLineEdit *>(u"assignmentTopic"_s)->setText(u"Fractions"_s);
  test::run(writer->generate());
  ASSERT_TRUE(writer->draftOpen());
  test::run(writer->send(true));
  ASSERT_TRUE(writer->outcome());
  // The text between this opening and the ending below is left unchecked.
  EXPECT_TRUE(writer->outcome()->startsWith(u"“Assignment: Fractions” was sent to "_s));
  EXPECT_TRUE(writer->outcome()->endsWith(u"Students see it on their Assignments page."_s));
}

TEST_F(AiStudioE2e, CheckAllWithAiThenAcceptTheSureMarks) {
  auto *check = show(new AiCheckScreen);
  ASSERT_TRUE(waitUntil([&] { return !check->findChildren<QWidget *>(u"taskCard"_s).isEmpty(); }));
  auto *header = check->findChild<QWidget *>(u"taskHeader"_s);
  ASSERT_TRUE(header);
  // The lookup goes by object name, so the cast relies on taskHeader being a TapFrame.
  QMetaObject::invokeMethod(header, [header] { static_cast<TapFrame *>(header)->tap(); });
  QPushButton *all = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // The button is looked up again on each try, and must be enabled with hand-ins listed before
    // it is clicked.
    all = check->findChild<QPushButton *>(u"checkAll"_s);
    return all && all->isEnabled() && !check->findChildren<QWidget *>(u"submissionCard"_s).isEmpty();
  }));
  all->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"The AI is reading "_s); }));
  ASSERT_TRUE(waitUntil([&] { return check->findChild<QWidget *>(u"aiPanel"_s) != nullptr; }));
  QPushButton *accept = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (accept = check->findChild<QPushButton *>(u"acceptAll"_s)) != nullptr; }));
  accept->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"Accepted "_s); }));
}

} // namespace
