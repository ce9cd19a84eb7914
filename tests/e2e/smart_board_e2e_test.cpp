// The smart board and the AI teacher against the stand-in: a teacher draws on the board, saves
// it as a note that then shows among their notes, and takes it live to a class that then holds
// the board; a student asks the AI teacher and sees the lesson written on the board.
#include "core/content/board_store.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/snack.h"
#include "features/smart_board/ai_teacher_screen.h"
#include "features/smart_board/smart_board_screen.h"
#include "support/fake_plugins.h"

#include <QPlainTextEdit>
#include <qcoro6/qcoro/qcorotimer.h>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::smart_board;

namespace {

class BoardRoad : public SignedInTest {
protected:
  // Declared before the store, so the folder is removed only after the store is gone.
  QTemporaryDir boardDir;
  std::unique_ptr<BoardStore> store =
      std::make_unique<BoardStore>(u"board.json"_s, [this] { return std::optional<QString>(boardDir.path()); });
  template <typename W> W *put(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    w->show();
    return w;
  }
  // The screens hold a plain pointer to the store, and the window belongs to the base class, so it
  // would outlive the store. They are therefore deleted here. Only direct children are listed,
  // because deleting one frees its own children, and a full list would then hold dangling
  // pointers.
  void TearDown() override {
    for (QWidget *w : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) delete w;
    Plugins::resetForTest();
  }
};

TEST_F(BoardRoad, TeacherSavesTheBoardAsANoteAndTakesItLive) {
  signIn("teacher");
  auto *board = put(new SmartBoardScreen(store.get()));
  ASSERT_TRUE(waitUntil([&] { return board->isSettled(); }));
  ASSERT_FALSE(board->pick().sectionId.isEmpty());
  EXPECT_TRUE(board->aiAvailable());
  BoardEditor &ed = board->editor();
  ed.setTool(BoardTool::rectangle);
  // A drag from (100, 100) to (300, 220), so the movement passed along is (200, 120). It has to
  // leave exactly one element on the page.
  ed.scaleStart({100, 100}, 1);
  ed.scaleUpdate({300, 220}, {200, 120}, 1, 1);
  ed.scaleEnd();
  ASSERT_EQ(ed.page().live().size(), 1u);

  test::run(board->saveToNotes());
  EXPECT_EQ(lastSnack(), u"Saved to My Notes (not shared with the class yet)."_s);
  const std::vector<Json> notes = test::run(app->session().api.aiStudio.myNotes());
  bool found = false;
  for (const Json &n : notes) found = found || strOf(n, "title").startsWith(u"Board, "_s);
  EXPECT_TRUE(found);

  test::run(board->goLive());
  EXPECT_EQ(lastSnack(), u"The class is live. Join it from Online Class on this device or the portal."_s);
  const Json classes = test::run(app->session().client.get(u"/api/erp/online-classes"_s));
  // The class must be of the board's section and hold its single page. The member is looked for
  // before it is read, since reading a missing one from a const Json is undefined.
  bool live = false;
  for (const Json &c : classes["items"])
    live = live || (strOf(c, "section_id") == board->pick().sectionId && c.contains("board") && c["board"]["pages"].size() == 1);
  EXPECT_TRUE(live);
}

TEST_F(BoardRoad, StudentAsksAndTheLessonIsWrittenOnTheBoard) {
  signIn("student");
  // Replaces the pauses between steps by a zero sleep, which still goes through the event loop but
  // costs no real time.
  const auto instant = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); };
  auto *teacher = put(new AiTeacherScreen(std::nullopt, {.store = store.get(), .sleep = instant}));
  ASSERT_TRUE(waitUntil([&] { return teacher->configLoaded(); }));
  ASSERT_TRUE(teacher->available());
  teacher->findChild<QPlainTextEdit *>(u"question"_s)->setPlainText(u"Pythagoras theorem"_s);
  // The task is kept and not awaited; waitUntil turns the event loop that moves it on.
  auto asking = teacher->ask();
  // Step must be above 0 as well, since a teacher that has not begun is neither busy nor playing.
  ASSERT_TRUE(waitUntil([&] { return !teacher->isBusy() && !teacher->isPlaying() && teacher->step() > 0; }));
  EXPECT_FALSE(teacher->error());
  EXPECT_EQ(teacher->step(), 4); // every step played
  EXPECT_GE(teacher->doc().page().live().size(), 5u);
  EXPECT_EQ(teacher->layout()->left, 40);
  EXPECT_TRUE(store->hasPending());
}

} // namespace
