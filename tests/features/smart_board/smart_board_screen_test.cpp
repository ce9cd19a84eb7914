// The smart board screen on a scripted service: the stored board shown at open, the AI buttons
// by policy and configuration, the region an explanation sends, saving the board as a PDF note,
// opening a picture note, going live (and saying so when the board did not reach the class),
// and the note picker's failed read with its Retry.
#include "features/smart_board/smart_board_screen.h"

#include "core/content/board_store.h"
#include "core/content/lesson_layout.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/smart_board/board_canvas.h"
#include "features/smart_board/board_sheets.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::smart_board {
namespace {

using test::settle;

// A plain image of the given size in real PNG bytes, since the screen has to decode the note to
// learn its width and height.
QByteArray png(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::darkGreen);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return out;
}

// A signed-in teacher's window on a scripted service. The handler reads the fixture's fields at
// each request, so a test changes the policy, the configuration or a failure flag before the
// request it should affect, even while a screen is open.
struct Board : ::testing::Test {
  // the store outlives the screens the window holds, which write to it as they close
  QTemporaryDir dir;
  // Members are destroyed in reverse order, so the directory and the store must stay declared
  // above the window.
  std::unique_ptr<BoardStore> store;
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  Json policy = Json{{"allowed", {{"board", true}}}};
  Json config = Json{{"ai_available", true}};
  bool failNotes = false, failBoardPut = false, noClasses = false;
  Json lastBody;
  std::function<test::Scripted(const HttpRequest &)> base;

  void SetUp() override {
    fakes = test::installFakePlugins();
    // The last snack is kept outside the fixture; left over from an earlier test, it could satisfy
    // a check or end a wait too early.
    clearLastSnack();
    store = std::make_unique<BoardStore>(u"smart-board.json"_s, [this] { return std::optional<QString>(dir.path()); });
    sw.signIn(1, "teacher");
    // The handler in place after signing in is kept, and answers every path not scripted below.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      // The query is cut off, so a path matches whatever parameters the screen adds.
      const QString path = test::FakeTransport::pathOf(r).section(u'?', 0, 0);
      const auto json = [](int st, const Json &j) { return test::Scripted{st, QByteArray::fromStdString(j.dump())}; };
      // Only requests that send something are remembered, so a later read does not overwrite the
      // body a test wants to check.
      if (r.method != "GET") lastBody = test::FakeTransport::bodyOf(r);
      // Has to come before the usual answers for the same two paths.
      if (noClasses && (path == u"/api/erp/classes" || path == u"/api/erp/sections")) return json(200, Json{{"items", Json::array()}});
      if (path == u"/api/erp/classes") return json(200, Json{{"items", {{{"id", "c1"}, {"name", "Class 5"}}}}});
      if (path == u"/api/erp/sections")
        return json(200, Json{{"items", {{{"id", "s1"}, {"class_id", "c1"}, {"name", "A"}}}}});
      if (path == u"/api/ai/policy") return json(200, policy);
      if (path == u"/api/ai/board/config") return json(200, config);
      if (path == u"/api/ai/board/lookup") return json(200, Json{{"title", "A step"}, {"explanation", "Because."}});
      // One picture and one text file: the picker should offer only the first.
      if (path == u"/api/erp/course-materials" && r.method == "GET")
        return failNotes ? json(500, Json{{"detail", "Notes are down."}})
                         : json(200, Json{{"items", {{{"id", "n1"}, {"title", "Leaf"}, {"file_name", "leaf.png"}, {"file_type", "image/png"}},
                                                     {{"id", "n2"}, {"title", "Text"}, {"file_name", "a.txt"}, {"file_type", "text/plain"}}}}});
      if (path == u"/api/erp/course-materials/n1/file")
        return json(200, Json{{"file_name", "leaf.png"}, {"file_type", "image/png"},
                              {"file_data", png(2000, 1000).toBase64().toStdString()}});
      if (path == u"/api/erp/course-materials" && r.method == "POST") return json(201, Json{{"id", "m9"}});
      if (path == u"/api/ai/board/notes") return json(200, Json{{"title", "Fractions"}, {"summary", "Halves."}});
      if (path == u"/api/ai/board/notes/save") return json(200, Json{{"id", "m10"}});
      if (path == u"/api/erp/online-classes/go-live") return json(201, Json{{"id", "oc7"}});
      if (path == u"/api/erp/online-classes/oc7/board")
        return failBoardPut ? json(500, Json{{"detail", "Board store down."}}) : json(200, Json{{"id", "oc7"}});
      return base(r);
    };
  }
  // The plugins are global, so the fakes must not stay behind for the next test.
  void TearDown() override { Plugins::resetForTest(); }

  // The window owns the screen. Both are really shown, because the visibility checks would fail on
  // a hidden window. The wait lets the first reads finish, and gives up after 200 tries so that a
  // stuck screen fails in the test's own checks.
  SmartBoardScreen *open() {
    auto *s = new SmartBoardScreen(store.get(), &sw.window);
    s->resize(1000, 700);
    sw.window.resize(1000, 700);
    sw.window.show();
    s->show();
    for (int i = 0; i < 200 && !s->isSettled(); ++i) settle(2);
    settle(2);
    return s;
  }
  // Looks for a push button unless told otherwise, and gives null when the name or the type does
  // not match.
  template <typename T = QPushButton> T *button(QWidget *s, const char *name) {
    return s->findChild<T *>(QString::fromLatin1(name));
  }
  // Counts requests to a path by any method, again without the query.
  int sent(const QString &path) const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (test::FakeTransport::pathOf(r).section(u'?', 0, 0) == path) ++n;
    return n;
  }
};

// A formula on the board is read out as its plain text, and Copy takes the formula the
// selection touches as plain text; a selection without one leaves the clipboard alone.
TEST_F(Board, AFormulaIsHeardAndCopiedAsItsText) {
  SmartBoardScreen *s = open();
  // Ten units a character, so the layout does not depend on the fonts of the machine.
  LessonLayout layout(40, 40, [](const QString &t, double) { return double(t.size()) * 10; });
  for (const LessonDrawn &d : layout.math(LessonOp::fromJson(Json{{"kind", "math"}, {"latex", "\\frac{a+b}{2} = \\pi r^2"}})))
    s->editor().page().elements.push_back(d.element);
  // The elements went straight into the page, past the editor's own methods, so the screen has to
  // be told before it can renew the description.
  Q_EMIT s->editor().changed();
  auto *canvas = s->findChild<BoardCanvas *>();
  EXPECT_EQ(canvas->accessibleDescription(), u"Draw with the chosen tool; Ctrl and the wheel zoom.\n(a+b)/2 = πr²"_s);

  QGuiApplication::clipboard()->setText(u"before"_s);
  canvas->setFocus();
  // Only the first of the formula's elements is selected, yet the whole formula is copied.
  s->editor().selected = {strOf(s->editor().page().elements[0], "id")};
  QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"(a+b)/2 = πr²"_s);
  // Plain text is the only format offered, so pasting elsewhere brings no markup along.
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{u"text/plain"_s});

  QGuiApplication::clipboard()->setText(u"before"_s);
  // An id that matches nothing makes a selection without a formula; the copy must then leave the
  // old text in place.
  s->editor().selected = {u"no-such-element"_s};
  QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
}

TEST_F(Board, ANewBoardStartsWithPenInkAndNothingToUndo) {
  SmartBoardScreen *s = open();
  EXPECT_EQ(s->editor().doc.pages.size(), 1u);
  EXPECT_EQ(s->editor().page().name, u"Page 1"_s);
  EXPECT_TRUE(button<QToolButton>(s, "tool_pen")->isChecked());
  EXPECT_TRUE(button<QToolButton>(s, "width2")->isChecked());
  EXPECT_EQ(button<QToolButton>(s, "fillShapes")->text(), u"Shapes are outlines"_s);
  // With a single page and no history, none of these four has anything to do.
  for (const char *name : {"undo", "redo", "previousPage", "nextPage"})
    EXPECT_FALSE(button<QToolButton>(s, name)->isEnabled()) << name;
  // The only class and section served are chosen without the teacher picking them.
  EXPECT_EQ(s->pick().sectionId, u"s1"_s);
  EXPECT_TRUE(button(s, "explain")->isVisible());

  // a drag on the canvas draws and is kept
  auto *canvas = s->findChild<BoardCanvas *>();
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
  // The moves between press and release matter: a pen press without movement is a tap and draws
  // nothing.
  QTest::mouseMove(canvas, QPoint(140, 120));
  QTest::mouseMove(canvas, QPoint(180, 140));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(180, 140));
  EXPECT_EQ(s->editor().page().live().size(), 1u);
  EXPECT_TRUE(button<QToolButton>(s, "undo")->isEnabled());
  // The drawing has been handed to the store but is not written out yet; the store saves with a
  // delay.
  EXPECT_TRUE(store->hasPending());
}

TEST_F(Board, OpensTheStoredBoardAtItsPage) {
  BoardDoc stored = BoardDoc::empty();
  stored.addPage();
  stored.page().elements.push_back(shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 0, 0, 100, 50, 2));
  store->write(stored.toJson());
  // The write is only queued until it is flushed, and the board must be on disk before the screen
  // reads it.
  ASSERT_TRUE(store->flushNow());
  SmartBoardScreen *s = open();
  EXPECT_EQ(s->editor().doc.index(), 1);
  EXPECT_TRUE(button<QToolButton>(s, "previousPage")->isEnabled());
  // The view is no longer the identity, so the stored drawing was brought into sight on opening.
  EXPECT_NE(s->editor().view, BoardView{}); // fitted
}

TEST_F(Board, AiButtonsFollowPolicyThenConfiguration) {
  struct Case {
    Json policy;
    Json config;
    bool shown;
  };
  // A policy that says no hides the buttons even when AI is available, and an empty policy forbids
  // nothing. The text "yes" is not the boolean true, so it counts as not available.
  const Case cases[] = {{Json{{"allowed", {{"board", false}}}}, Json{{"ai_available", true}}, false},
                        {Json::object(), Json{{"ai_available", true}}, true},
                        {Json::object(), Json{{"ai_available", "yes"}}, false}};
  for (const Case &c : cases) {
    policy = c.policy;
    config = c.config;
    SmartBoardScreen *s = open();
    EXPECT_EQ(s->aiAvailable(), c.shown) << c.policy.dump();
    EXPECT_EQ(button(s, "makeNotes")->isVisible(), c.shown);
    // Deleted before the next case, so that two screens never share the window and the store.
    delete s;
  }
}

TEST_F(Board, ExplainSendsTheSelectionGrownBySixteen) {
  SmartBoardScreen *s = open();
  BoardEditor &ed = s->editor();
  // The two rectangles reach from (100, 100) to (200, 150) and from (180, 140) to (260, 220).
  // Together they cover 160 by 120; 16 more on each side makes 192 by 152.
  Json a = shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 100, 100, 100, 50, 2);
  Json b = shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 180, 140, 80, 80, 2);
  ed.page().elements.push_back(a);
  ed.page().elements.push_back(b);
  // With nothing selected, the screen only tells the teacher what to do and sends no request.
  test::run(s->explain());
  EXPECT_EQ(lastSnack(), u"Select what to explain first: drag a box around it with the select tool."_s);
  EXPECT_EQ(sent(u"/api/ai/board/lookup"_s), 0);

  ed.selected = {strOf(a, "id"), strOf(b, "id")};
  auto task = s->explain();
  // The explanation opens a sheet, and the task stays busy until it is closed. The test therefore
  // can't simply run the task to its end: it has to close the sheet as soon as it shows.
  for (int i = 0; i < 200 && s->isBusy(); ++i) {
    settle(2);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->objectName() == u"explainSheet" && w->isVisible()) static_cast<QDialog *>(w)->reject();
  }
  EXPECT_FALSE(s->isBusy());
  ASSERT_EQ(sent(u"/api/ai/board/lookup"_s), 1);
  const QString image = strOf(lastBody, "image");
  ASSERT_TRUE(image.startsWith(u"data:image/png;base64,"_s));
  QImage got;
  // The prefix checked above is 22 characters long; the rest is the base64 of the image.
  ASSERT_TRUE(got.loadFromData(QByteArray::fromBase64(image.mid(22).toLatin1()), "PNG"));
  EXPECT_EQ(got.size(), QSize(192, 152)); // (84, 84)-(276, 236)
}

TEST_F(Board, SavesEveryDrawnPageAsOnePdfNote) {
  SmartBoardScreen *s = open();
  BoardEditor &ed = s->editor();
  ed.page().elements.push_back(shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 0, 0, 100, 50, 2));
  // Of the three pages only the first and the last are drawn on, so the PDF should have two.
  ed.addPage(); // left empty
  ed.addPage();
  ed.page().elements.push_back(shapeElement(u"#1e1e1e"_s, u"ellipse"_s, 0, 0, 60, 60, 2));
  test::run(s->saveToNotes());
  EXPECT_EQ(lastSnack(), u"Saved to My Notes (not shared with the class yet)."_s);
  EXPECT_EQ(strOf(lastBody, "section_id"), u"s1"_s);
  EXPECT_EQ(strOf(lastBody, "category"), u"note"_s);
  EXPECT_EQ(lastBody["visible_to_students"], false);
  EXPECT_TRUE(strOf(lastBody, "title").startsWith(u"Board, "_s));
  const QByteArray pdf = QByteArray::fromBase64(strOf(lastBody, "file_data").toLatin1());
  // The size is that of the PDF itself, not of its longer base64 text.
  EXPECT_EQ(lastBody["file_size"], pdf.size());
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  // The character after the word is part of each search, because "/Type /Pages", the node that
  // lists the pages, would otherwise be counted as well.
  EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
}

// With no class chosen, notes asked to be shared are kept private, and the teacher is told so.
TEST_F(Board, NotesWithoutAClassAreSavedPrivately) {
  // Set before the screen opens, because the classes are read while it opens.
  noClasses = true;
  SmartBoardScreen *s = open();
  ASSERT_TRUE(s->pick().sectionId.isEmpty());
  s->editor().page().elements.push_back(shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 0, 0, 100, 50, 2));
  // The task is held, not run to its end, because it waits for the teacher's answer in the sheet.
  auto task = s->makeNotes();
  // A guarded pointer turns null if the sheet is deleted, so it can't be left dangling.
  QPointer<QWidget> sheet;
  for (int i = 0; i < 200 && !sheet; ++i) {
    settle(2);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->objectName() == u"notesSheet" && w->isVisible()) sheet = w;
  }
  ASSERT_TRUE(sheet);
  // Sharing is ticked on purpose: the request must still say false, as there is no class to share
  // with.
  sheet->findChild<QCheckBox *>(u"shareNotes"_s)->setChecked(true);
  sheet->findChild<QPushButton *>(u"saveNotes"_s)->click();
  for (int i = 0; i < 200 && s->isBusy(); ++i) settle(2);
  ASSERT_EQ(sent(u"/api/ai/board/notes/save"_s), 1);
  EXPECT_EQ(lastBody["share"], false);
  EXPECT_EQ(lastSnack(), u"Saved to My Notes. Choose a class to share notes with it."_s);
}

TEST_F(Board, OpensAPictureNoteAsALockedPage) {
  SmartBoardScreen *s = open();
  auto task = s->openNote();
  FileListSheet *picker = nullptr;
  for (int i = 0; i < 200 && !picker; ++i) {
    settle(2);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *p = qobject_cast<FileListSheet *>(w); p && p->isVisible()) picker = p;
  }
  ASSERT_TRUE(picker);
  // The sheet appears before its list has been read, so the rows need a wait of their own.
  for (int i = 0; i < 100 && picker->findChildren<QPushButton *>(u"fileRow"_s).isEmpty(); ++i) settle(2);
  const auto rows = picker->findChildren<QPushButton *>(u"fileRow"_s);
  ASSERT_EQ(rows.size(), 1); // the text note is not offered
  rows[0]->click();
  // Waits for the message as well as for the end of the work, so that the checks can't run before
  // the page has been added.
  for (int i = 0; i < 200 && (s->isBusy() || lastSnack().isEmpty()); ++i) settle(2);
  EXPECT_EQ(lastSnack(), u"Opened on a new page."_s);
  BoardEditor &ed = s->editor();
  ASSERT_EQ(ed.doc.pages.size(), 2u);
  // The name comes from the file, leaf.png without its ending, and not from the note's title,
  // which has a capital.
  EXPECT_EQ(ed.page().name, u"leaf"_s);
  const Json &pic = *ed.page().live()[0];
  // The 2000 by 1000 picture is brought down to a width of 1000, and its height halves with it.
  EXPECT_EQ(pic["width"], 1000);
  EXPECT_EQ(pic["height"], 500);
  EXPECT_EQ(pic["locked"], true);
}

TEST_F(Board, NotePickerShowsAFailedReadWithRetry) {
  failNotes = true;
  SmartBoardScreen *s = open();
  auto task = s->openNote();
  FileListSheet *picker = nullptr;
  // Waits for the Retry button and not just for the sheet, which is visible before the read has
  // failed.
  for (int i = 0; i < 200 && !(picker && picker->findChild<QPushButton *>(u"filesRetry"_s)); ++i) {
    settle(2);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *p = qobject_cast<FileListSheet *>(w); p && p->isVisible()) picker = p;
  }
  ASSERT_TRUE(picker);
  auto *error = picker->findChild<QLabel *>(u"filesError"_s);
  ASSERT_TRUE(error);
  // The service's own words reach the teacher, not just a general message.
  EXPECT_TRUE(error->text().contains(u"Notes are down."_s));
  // The flag is read at each request, so the retry gets the normal answer.
  failNotes = false;
  picker->findChild<QPushButton *>(u"filesRetry"_s)->click();
  for (int i = 0; i < 100 && picker->findChildren<QPushButton *>(u"fileRow"_s).isEmpty(); ++i) settle(2);
  EXPECT_EQ(picker->findChildren<QPushButton *>(u"fileRow"_s).size(), 1);
  // Closing the picker without a choice must let the waiting task finish; otherwise the screen
  // would stay busy.
  picker->reject();
  for (int i = 0; i < 50; ++i) settle(2);
  EXPECT_FALSE(s->isBusy());
}

TEST_F(Board, GoingLiveSaysWhenTheBoardDidNotReachTheClass) {
  SmartBoardScreen *s = open();
  test::run(s->goLive());
  EXPECT_EQ(lastSnack(), u"The class is live. Join it from Online Class on this device or the portal."_s);
  // The last body sent is the board's, since the board is handed over after the class has gone
  // live.
  EXPECT_EQ(lastBody["pages"].size(), 1u);
  failBoardPut = true;
  // The class is already live when the board fails, so the message reports both instead of calling
  // the whole thing a failure.
  test::run(s->goLive());
  EXPECT_EQ(lastSnack(), u"The class is live, but the board could not be handed to it. Join it from Online Class."_s);

  // a board too large is refused before anything is sent
  const int before = sent(u"/api/erp/online-classes/go-live"_s);
  // Nine million characters of text make the board too large without needing any picture.
  s->editor().page().elements.push_back(textElement(u"#1e1e1e"_s, QString(9'000'000, u'x'), 20, 0, 0));
  test::run(s->goLive());
  EXPECT_EQ(lastSnack(), u"This board is too large to take live — remove some pictures."_s);
  // The size is checked before the class goes live; checked later, it would leave a live class
  // without its board.
  EXPECT_EQ(sent(u"/api/erp/online-classes/go-live"_s), before);
}

} // namespace
} // namespace kavrel::smart_board
