// The AI teacher on a scripted service: asking with and without a marked region, where the
// lesson column goes, small regions dropped, a failed lesson's sentence, highlights laid under
// the writing but over an opened page, and a board closed during a lesson.
#include "features/smart_board/ai_teacher_screen.h"

#include "core/content/board_store.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/smart_board/board_canvas.h"
#include "features/smart_board/board_sheets.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro6/qcoro/qcorotimer.h>

namespace kavrel::smart_board {
namespace {

using test::settle;

// Runs the screen against a scripted tutor: a test sets ops or failLesson, opens the screen, asks,
// and then checks both what was sent and what landed on the board. The handler reads these members
// at each request, so they may change between lessons. The window is declared after the store and
// so is destroyed first, along with a screen still under it that uses the store.
struct Teacher : ::testing::Test {
  QTemporaryDir dir;
  std::unique_ptr<BoardStore> store;
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  Json lessonAsked;
  int lessons = 0;
  bool failLesson = false;
  Json ops = Json::array({Json{{"kind", "write"}, {"text", "Hello"}}});
  std::function<test::Scripted(const HttpRequest &)> base;

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    store = std::make_unique<BoardStore>(u"t.json"_s, [this] { return std::optional<QString>(dir.path()); });
    sw.signIn(1, "student");
    // The window's own handler is kept for the paths not scripted here, such as those of the
    // session.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      // The query is cut off so that the comparisons below see the bare path.
      const QString path = test::FakeTransport::pathOf(r).section(u'?', 0, 0);
      const auto json = [](int st, const Json &j) { return test::Scripted{st, QByteArray::fromStdString(j.dump())}; };
      if (path == u"/api/ai/tutor/lesson/config") return json(200, Json{{"available", true}});
      // With the stream refused, the lesson has to come from the plain path below, in one reply
      // that can be counted and inspected.
      if (path == u"/api/ai/tutor/lesson/stream") return json(404, Json{{"detail", "no stream"}});
      if (path == u"/api/ai/tutor/lesson") {
        // Counted before the failure is decided, so a failed lesson counts as asked.
        ++lessons;
        lessonAsked = test::FakeTransport::bodyOf(r);
        if (failLesson) return json(503, Json{{"detail", "The tutor is resting."}});
        return json(200, Json{{"title", "T"}, {"conversation_id", "c1"}, {"steps", Json::array({Json{{"say", "s"}, {"ops", ops}}})}});
      }
      if (path == u"/api/ai/tutor/files" && r.method == "GET")
        return json(200, Json{{"items", {{{"id", "f1"}, {"title", "Leaf"}, {"file_name", "leaf.png"}, {"file_type", "image/png"}}}}});
      // Twice as wide as high; the height expected of the opened page later follows from this
      // shape.
      if (path == u"/api/ai/tutor/files/f1/file") return test::Scripted{200, png(300, 150)};
      return base(r);
    };
  }
  // Real PNG bytes, so the file can be decoded and its size read like a genuine upload.
  static QByteArray png(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
  }
  // Sheets are windows of their own, so they are sought among the top-level widgets and not under
  // the screen. A null name accepts any widget of the type. Nothing found gives nullptr, which
  // lets callers poll until the sheet appears.
  template <typename T> static T *shown(const char *name) {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->isVisible())
        if (auto *t = qobject_cast<T *>(w); t && (!name || w->objectName() == QLatin1String(name))) return t;
    return nullptr;
  }
  void TearDown() override { Plugins::resetForTest(); }

  AiTeacherScreen *open() {
    // Takes the place of the pauses between strokes. A sleep of 0 still returns to the event loop,
    // so a test can catch the lesson while it is playing.
    const auto instant = [](std::chrono::milliseconds) -> QCoro::Task<void> {
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    };
    auto *s = new AiTeacherScreen(std::nullopt, {.store = store.get(), .sleep = instant}, &sw.window);
    s->resize(1000, 700);
    sw.window.resize(1000, 700);
    sw.window.show();
    s->show();
    // The screen asks the service for its configuration when it opens. The rounds are limited, so
    // a missing answer makes a test fail rather than hang.
    for (int i = 0; i < 200 && !s->configLoaded(); ++i) settle(2);
    return s;
  }
  // Asks and waits until the lesson is both answered and written out. Busy and playing are checked
  // together because the writing follows the answer. An empty q leaves the question box empty,
  // which the region test relies on.
  void askAndPlay(AiTeacherScreen *s, const QString &q) {
    s->findChild<QPlainTextEdit *>(u"question"_s)->setPlainText(q);
    auto t = s->ask();
    for (int i = 0; i < 500 && (s->isBusy() || s->isPlaying()); ++i) settle(1);
  }
};

TEST_F(Teacher, AsksWithARegionOrNeedsAQuestion) {
  AiTeacherScreen *s = open();
  // No question and no marked region: the screen says so and sends nothing.
  test::run(s->ask());
  EXPECT_EQ(lastSnack(), u"Type or say your question first."_s);
  EXPECT_EQ(lessons, 0);

  s->doc().page().elements.push_back(shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 0, 0, 200, 100, 2));
  s->setRegion(QRectF(10, 10, 50, 40));
  // With a region marked, an empty box is allowed and a standard question goes out in its place,
  // with a picture of the region.
  askAndPlay(s, QString());
  ASSERT_EQ(lessons, 1);
  EXPECT_EQ(strOf(lessonAsked, "question"), u"Explain this part to me."_s);
  EXPECT_TRUE(strOf(lessonAsked, "image").startsWith(u"data:image/png;base64,"_s));
  // Asking uses the region up, so the next question is not tied to it.
  EXPECT_FALSE(s->region());
  // a region puts the column right of the page's content, at the region's top
  EXPECT_EQ(s->layout()->left, 280);
  EXPECT_EQ(s->layout()->top, 10);

  askAndPlay(s, u"And then?"_s);
  EXPECT_EQ(strOf(lessonAsked, "conversation_id"), u"c1"_s); // the conversation carries on
}

TEST_F(Teacher, TheColumnStartsByWhatThePageHolds) {
  AiTeacherScreen *s = open();
  askAndPlay(s, u"q"_s); // an empty page
  EXPECT_EQ(s->layout()->left, 40);
  EXPECT_EQ(s->layout()->top, 40);
  // The cursor is how far down the column has got. A second lesson on the same page must not start
  // above it.
  const double cursor = s->layout()->cursor;
  askAndPlay(s, u"more"_s); // same page: continues below
  EXPECT_GE(s->layout()->cursor, cursor);
  EXPECT_EQ(s->layout()->left, 40);

  // A new board has no column yet, so the starting place is worked out again.
  s->newBoardNow();
  s->doc().page().elements.push_back(picturePage(u"data:image/png;base64,AAAA"_s, u"Scan"_s, 100, 50).elements[0]);
  askAndPlay(s, u"q"_s); // an opened page: to its right
  // The opened picture is laid out 1000 wide from x = 0, whatever its pixel size, and the gap of
  // 80 gives 1080. The top is level with the picture's.
  EXPECT_EQ(s->layout()->left, 1080);
  EXPECT_EQ(s->layout()->top, 0);
}

TEST_F(Teacher, DropsSmallRegionsAndShowsAFailedLesson) {
  AiTeacherScreen *s = open();
  // With this hand a drag on the canvas marks a region.
  s->setHand(TeacherHand::ask);
  auto *canvas = s->findChild<QWidget *>(u"boardCanvas"_s);
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
  // The drag is 40 high but 5 wide: being large in one direction is not enough to keep a region.
  QTest::mouseMove(canvas, QPoint(105, 140));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(105, 140));
  EXPECT_FALSE(s->region()); // 5 wide

  failLesson = true;
  askAndPlay(s, u"q"_s);
  // The sentence is the detail of the 503 reply, shown as the service wrote it.
  EXPECT_EQ(s->error(), u"The tutor is resting."_s);
  // A failure must end the busy state too, or no further question could be asked.
  EXPECT_FALSE(s->isBusy());
}

TEST_F(Teacher, HighlightsGoOverTheOpenedPageButUnderTheWriting) {
  // The highlight comes after the text in the lesson because it marks the last thing written, yet
  // it has to end up beneath it.
  ops = Json::array({Json{{"kind", "write"}, {"text", "Hello"}},
                     Json{{"kind", "mark"}, {"target", "last"}, {"style", "highlight"}}});
  AiTeacherScreen *s = open();
  s->doc().page().elements.push_back(picturePage(u"data:image/png;base64,AAAA"_s, u"Scan"_s, 100, 50).elements[0]);
  askAndPlay(s, u"q"_s);
  // The list runs from the bottom layer to the top, so the expected order is picture, highlight,
  // text. The size is asserted first because the entries are then read by index.
  const auto live = s->doc().page().live();
  ASSERT_GE(live.size(), 3u);
  EXPECT_EQ(strOf(*live[0], "type"), u"image"_s);
  EXPECT_NE(strOf(*live[1], "type"), u"text"_s); // the highlight
  EXPECT_EQ(strOf(*live.back(), "type"), u"text"_s);
}

// The lesson's formula is heard as its text, and Copy over a marked part takes the formulas in it.
TEST_F(Teacher, AFormulaOnTheLessonBoardIsHeardAndCopiedAsItsText) {
  ops = Json::array({Json{{"kind", "math"}, {"latex", "x = \\frac{-b}{2a}"}}});
  AiTeacherScreen *s = open();
  askAndPlay(s, u"q"_s);
  auto *canvas = s->findChild<BoardCanvas *>();
  ASSERT_TRUE(canvas);
  // The fraction is spoken on one line, with brackets round the numerator and a true minus sign in
  // place of the hyphen. The formula comes last in the description, on a line of its own.
  EXPECT_TRUE(canvas->accessibleDescription().endsWith(u"\nx = (−b)/2a"_s)) << canvas->accessibleDescription().toStdString();
  // A known text on the clipboard shows whether the key press copied something or left it alone.
  QGuiApplication::clipboard()->setText(u"before"_s);
  canvas->setFocus();
  QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier); // nothing marked: nothing copied
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
  // Large enough to cover the formula wherever the column was placed.
  s->setRegion(QRectF(-5000, -5000, 10000, 10000));
  QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"x = (−b)/2a"_s);
}

TEST_F(Teacher, ClosingDuringALessonAddsNothingMoreAndWritesTheBoard) {
  ops = Json::array({Json{{"kind", "write"}, {"text", "A long line that takes a while to write out"}}});
  AiTeacherScreen *s = open();
  // askAndPlay would wait for the end of the lesson, and this test needs to stop in the middle of
  // it.
  s->findChild<QPlainTextEdit *>(u"question"_s)->setPlainText(u"q"_s);
  auto t = s->ask();
  for (int i = 0; i < 200 && !s->isPlaying(); ++i) settle(1);
  ASSERT_TRUE(s->isPlaying());
  // A stroke made during the lesson gives the store something to write just before the screen
  // goes.
  s->doc().page().elements.push_back(freedrawElement({{0, 0}, {5, 5}}, u"#F26522"_s, 2));
  store->write(s->doc().toJson());
  delete s;
  // No events run between the delete and this check, so the write must be finished by then and not
  // left for a later turn of the loop.
  EXPECT_FALSE(store->hasPending());
  for (int i = 0; i < 50; ++i) settle(1); // nothing left running touches the closed screen
}

// Something drawn before the kept board is back does not push that board out: both stay.
TEST_F(Teacher, AKeptBoardComesBackBesideWhatIsAlreadyDrawn) {
  // Written and flushed before the screen exists, as if left by an earlier session.
  BoardDoc kept = BoardDoc::empty();
  kept.page().elements.push_back(freedrawElement({{0, 0}, {9, 9}}, u"#1e1e1e"_s, 2));
  store->write(kept.toJson());
  test::run(store->flush());
  const auto instant = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); };
  // Built by hand because open() waits for the screen to load, and the stroke below has to be on
  // the board before the kept one arrives.
  auto *s = new AiTeacherScreen(std::nullopt, {.store = store.get(), .sleep = instant}, &sw.window);
  s->doc().page().elements.push_back(freedrawElement({{0, 0}, {5, 5}}, u"#F26522"_s, 2));
  const QString drawn = s->doc().page().id;
  sw.window.show();
  s->show();
  // The second page appears once the kept board has been read and joined to the one on screen.
  for (int i = 0; i < 200 && s->doc().pages.size() < 2; ++i) settle(2);
  ASSERT_EQ(s->doc().pages.size(), 2u);
  EXPECT_EQ(s->doc().pages[0].id, kept.page().id);
  // The kept pages come first and the page drawn on moves behind them, taking the name for its new
  // place. The screen stays on it, now at index 1.
  EXPECT_EQ(s->doc().pages[1].name, u"Page 2"_s);
  EXPECT_EQ(s->doc().page().id, drawn); // still on the page being drawn on
  // The joined board must reach the store as well, or the next opening would bring back just one
  // of the two.
  const std::optional<BoardDoc> written = asBoard(test::run(store->read()));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->pages.size(), 2u);
}

TEST_F(Teacher, OpensAKeptFileAsAPageToAskAbout) {
  AiTeacherScreen *s = open();
  s->findChild<QPushButton *>(u"openPage"_s)->click();
  QDialog *from = nullptr;
  // The sheet opens some turns after the click, so it is polled for.
  for (int i = 0; i < 200 && !from; ++i, settle(1)) from = shown<QDialog>("openPageSheet");
  ASSERT_TRUE(from);
  from->findChild<QPushButton *>(u"openFrom1"_s)->click();
  FileListSheet *list = nullptr;
  // The list can be on screen before its rows have come from the service, so the loop waits for a
  // row as well as for the sheet.
  for (int i = 0; i < 200 && !(list && list->findChild<QPushButton *>(u"fileRow"_s)); ++i, settle(1)) list = shown<FileListSheet>(nullptr);
  ASSERT_TRUE(list);
  list->findChild<QPushButton *>(u"fileRow"_s)->click();
  for (int i = 0; i < 200 && s->doc().pages.size() < 2; ++i) settle(1);
  ASSERT_EQ(s->doc().pages.size(), 2u);
  EXPECT_EQ(s->doc().page().name, u"Leaf"_s);
  // The 300 by 150 picture is scaled to a width of 1000, so its height becomes 1000 * 150 / 300 =
  // 500.
  EXPECT_EQ((*s->doc().page().live()[0])["height"], 500);
  EXPECT_EQ(lastSnack(), u"Draw a box round what you want explained."_s);
  EXPECT_FALSE(s->isBusy());
}

TEST_F(Teacher, APhotoOfAPageOpensAsAPageAndNoCameraLeavesTheBoardAsItWas) {
  AiTeacherScreen *s = open();
  const auto takePhoto = [&] {
    s->findChild<QPushButton *>(u"openPage"_s)->click();
    QDialog *from = nullptr;
    for (int i = 0; i < 200 && !from; ++i, settle(1)) from = shown<QDialog>("openPageSheet");
    ASSERT_TRUE(from);
    auto *entry = from->findChild<QPushButton *>(u"openFromCamera"_s);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text(), u"Take a photo of a page"_s);
    entry->click();
    // Done when the camera has been asked, the screen is idle and a message is up. The message has
    // to be cleared before a second call, or the old one would satisfy the last condition.
    for (int i = 0; i < 200 && (fakes.photoCamera->asked.empty() || s->isBusy() || lastSnack().isEmpty()); ++i) settle(1);
  };
  // The whole board is compared as JSON, so an added page or a changed name would show.
  const Json before = s->doc().toJson();
  takePhoto(); // this machine's camera: none
  EXPECT_EQ(lastSnack(), u"No camera was found on this computer."_s);
  EXPECT_EQ(s->doc().toJson(), before);

  clearLastSnack();
  QImage page(500, 250, QImage::Format_RGB32);
  page.fill(Qt::white);
  // The fake camera hands out what is queued here; the first call found the queue empty and so
  // reported no camera.
  fakes.photoCamera->next.push_back(CameraPhoto{photoJpeg(page, 2000, 85), {}});
  takePhoto();
  ASSERT_EQ(s->doc().pages.size(), 2u);
  EXPECT_EQ(s->doc().page().name, u"Photo"_s);
  EXPECT_EQ(lastSnack(), u"Draw a box round what you want explained."_s);
  EXPECT_FALSE(s->isBusy());
  // Both calls asked for the same size limit and JPEG quality, the one that found no camera
  // included.
  EXPECT_EQ(fakes.photoCamera->asked, (std::vector<std::pair<int, int>>{{2000, 85}, {2000, 85}}));
  fakes.photoCamera->asked.clear();
}

} // namespace
} // namespace kavrel::smart_board
