// The smart board's editing: strokes and shapes from gestures, the 60-step undo, pages, the
// eraser's reach at any zoom, locked pictures, text and pictures placed, moving a selection,
// and the two ways a board used to lose work (drawing before the stored board was read, undoing
// a deleted picture whose file had been dropped).
#include "features/smart_board/board_editor.h"

#include <gtest/gtest.h>

namespace kavrel::smart_board {
namespace {

// Every test gets an editor whose stored board has already been read and found missing. The keeper
// stands where the real store would be: it counts the calls and keeps the last document, so a test
// can check what would be written without touching a disk.
struct Editor : ::testing::Test {
  BoardEditor ed;
  int keeps = 0;
  Json kept;
  void SetUp() override {
    ed.keeper = [this](const Json &doc) {
      ++keeps;
      kept = doc;
    };
    // Gestures are dropped until the stored board has been read, so without this call no drag in
    // these tests would draw anything.
    ed.restore(std::nullopt);
  }
  // One-finger drag in surface points (the view is the identity unless a test zooms).
  void drag(QPointF from, QPointF to) {
    // The update carries the new position, the movement since the last event, the zoom factor and
    // the number of fingers. One update is enough to make a whole gesture.
    ed.scaleStart(from, 1);
    ed.scaleUpdate(to, to - from, 1, 1);
    ed.scaleEnd();
  }
  // These are pointers, so fetch them again after an edit: adding an element may move the ones
  // they point to.
  std::vector<const Json *> live() const { return ed.page().live(); }
};

TEST_F(Editor, ShapesFromDragsKeepTheirCornerAndTinyOnesAreDropped) {
  ed.setTool(BoardTool::rectangle);
  drag({100, 100}, {97, 102}); // 3 by 2
  EXPECT_TRUE(live().empty());
  // Dragged left and down, so the corner is not the starting point: x is the smaller of 100 and
  // 70, y the smaller of 100 and 120, and the size is 30 by 20.
  drag({100, 100}, {70, 120});
  ASSERT_EQ(live().size(), 1u);
  const Json &r = *live()[0];
  EXPECT_EQ(r["x"], 70);
  EXPECT_EQ(r["y"], 100);
  EXPECT_EQ(r["width"], 30);
  EXPECT_EQ(r["height"], 20);

  ed.setTool(BoardTool::ellipse);
  ed.colour = QColor(0xE0, 0x31, 0x31);
  // The fill has no colour of its own: it takes the stroke's colour, or is transparent when
  // filling is off.
  ed.filled = true;
  drag({0, 0}, {50, 50});
  EXPECT_EQ(strOf(*live().back(), "strokeColor"), u"#e03131"_s);
  EXPECT_EQ(strOf(*live().back(), "backgroundColor"), u"#e03131"_s);
  ed.filled = false;
  drag({0, 0}, {50, 50});
  EXPECT_EQ(strOf(*live().back(), "backgroundColor"), u"transparent"_s);

  ed.setTool(BoardTool::pen);
  ed.scaleStart({5, 5}, 1); // a pen tap draws nothing
  ed.scaleEnd();
  // The rectangle and the two ellipses; the tap added no fourth element.
  EXPECT_EQ(live().size(), 3u);
}

TEST_F(Editor, UndoesSixtyStepsAndNewWorkEmptiesRedo) {
  for (int i = 0; i < 61; ++i) drag({0, double(i)}, {50, double(i)});
  // The sixty-first call finds an empty history and must do nothing, which leaves the first line
  // standing.
  for (int i = 0; i < 61; ++i) ed.undoOnce();
  ASSERT_EQ(live().size(), 1u); // only sixty of them could be undone
  EXPECT_FALSE(ed.canUndo());
  ed.redoOnce();
  // One redo out of sixty leaves fifty-nine, so the drag below has something to empty.
  EXPECT_TRUE(ed.canRedo());
  drag({0, 0}, {10, 10});
  EXPECT_FALSE(ed.canRedo());
  EXPECT_TRUE(ed.canUndo());

  const QString first = ed.page().id;
  ed.addPage();
  // The history does not outlive a change of page: the line just drawn can no longer be undone
  // after coming back.
  ed.show(first);
  EXPECT_FALSE(ed.canUndo());
  EXPECT_FALSE(ed.canRedo());
}

TEST_F(Editor, PagesRemoveToThePreviousOne) {
  ed.addPage();
  ed.addPage();
  ASSERT_EQ(ed.doc.pages.size(), 3u);
  EXPECT_EQ(ed.page().name, u"Page 3"_s);
  ed.removeCurrentPage();
  EXPECT_EQ(ed.page().name, u"Page 2"_s);
  ed.removeCurrentPage();
  // Three removals on three pages; the third is refused, because the board must keep a page to
  // show.
  ed.removeCurrentPage(); // the last page stays
  EXPECT_EQ(ed.doc.pages.size(), 1u);
}

TEST_F(Editor, EraserReachesTenScreenPointsAtAnyZoomAndSparesLockedPictures) {
  // Elements are pushed straight into the page, so this setup makes no undo step and no gesture.
  ed.page().elements.push_back(linearElement(u"#1e1e1e"_s, u"line"_s, 0, {0, 0}, {100, 0}));
  ed.page().elements.push_back(picturePage(u"data:image/png;base64,AAAA"_s, u"Scan"_s, 10, 10).elements[0]);
  ed.setTool(BoardTool::eraser);
  ed.view = BoardView{{0, 0}, 2}; // reach 5 scene units
  // Taps come in surface points. At zoom 2 this one lands at (50, 5.5) in the scene, half a unit
  // beyond the reach of 10 / 2 = 5; the next lands at 4.5 and takes the line.
  ed.tap({100, 2 * 5.5});
  EXPECT_EQ(live().size(), 2u);
  ed.tap({100, 2 * 4.5});
  EXPECT_EQ(live().size(), 1u);
  ed.view = BoardView{{0, 0}, 1};
  ed.tap({500, 500}); // on the locked picture
  EXPECT_EQ(live().size(), 1u);
  ed.setTool(BoardTool::select);
  // The select tool passes over a locked picture too, so it can't be picked up and moved by
  // accident.
  ed.tap({500, 500});
  EXPECT_TRUE(ed.selected.isEmpty());

  ed.page().elements.push_back(linearElement(u"#1e1e1e"_s, u"line"_s, 0, {0, 0}, {100, 0}));
  ed.setTool(BoardTool::eraser);
  ed.view = BoardView{{0, 0}, 0.5}; // reach 20
  // At zoom 0.5 the reach is 10 / 0.5 = 20, and the tap lands at (50, 19), just inside it.
  ed.tap({50 * 0.5, 19 * 0.5});
  EXPECT_EQ(live().size(), 1u);
}

TEST_F(Editor, WritesTextTrimmedAtTheEndAndSizedByWidth) {
  ed.width = 4;
  // The spaces in front are kept, as they may be indentation; the space and line break at the end
  // go.
  ed.addText(u"  Hello \n"_s, {10, 20});
  ASSERT_EQ(live().size(), 1u);
  EXPECT_EQ(strOf(*live()[0], "text"), u"  Hello"_s);
  EXPECT_EQ((*live()[0])["fontSize"], 36);
  // Nothing is left after trimming, so no invisible element is added.
  ed.addText(u"  \n "_s, {0, 0});
  EXPECT_EQ(live().size(), 1u);
  EXPECT_EQ(fontSizeFor(1), 16);
  EXPECT_EQ(fontSizeFor(2), 20);
}

TEST_F(Editor, PlacesPicturesFourHundredWideAndNamesTheirType) {
  // 800 by 600 is halved to the width of 400, so the height follows as 300. The given point
  // becomes the top left corner.
  ed.addPicture(u"data:image/png;base64,AAAA"_s, {800, 600}, {50, 60});
  const Json &pic = *live()[0];
  EXPECT_EQ(pic["x"], 50);
  EXPECT_EQ(pic["y"], 60);
  EXPECT_EQ(pic["width"], 400);
  EXPECT_EQ(pic["height"], 300);
  // The element holds only the id of its file; the image data sits in the page's files, and the
  // picture needs both.
  EXPECT_TRUE(ed.page().files.contains(ss(strOf(pic, "fileId"))));
  // The ending is matched without regard to case, and an unknown or missing one counts as JPEG.
  const std::pair<const char *, const char *> types[] = {
      {"a.PNG", "image/png"}, {"b.WEBP", "image/webp"}, {"c.gif", "image/gif"}, {"d.heic", "image/jpeg"}, {"e", "image/jpeg"}};
  for (const auto &[name, type] : types) EXPECT_EQ(pictureMime(QString::fromLatin1(name)), QString::fromLatin1(type));
}

TEST_F(Editor, MovesTheWholeSelectionAsOneStep) {
  ed.setTool(BoardTool::rectangle);
  drag({0, 0}, {40, 40});
  drag({100, 0}, {140, 40});
  ed.setTool(BoardTool::select);
  drag({-10, -10}, {200, 100}); // marquee around both
  ASSERT_EQ(ed.selected.size(), 2);
  // The gesture starts on a selected shape, so it moves the selection instead of drawing a new
  // marquee.
  ed.scaleStart({20, 20}, 1);
  ed.scaleUpdate({30, 25}, {10, 5}, 1, 1);
  // The movements add up: twice (10, 5) takes x from 0 to 20 and from 100 to 120, and y from 0 to
  // 10.
  ed.scaleUpdate({40, 30}, {10, 5}, 1, 1);
  ed.scaleEnd();
  EXPECT_EQ((*live()[0])["x"], 20);
  EXPECT_EQ((*live()[1])["x"], 120);
  EXPECT_EQ((*live()[1])["y"], 10);
  // A single undo takes back both updates for both shapes.
  ed.undoOnce();
  EXPECT_EQ((*live()[0])["x"], 0);
  EXPECT_EQ((*live()[1])["x"], 100);
}

TEST_F(Editor, APinchDropsTheStrokeUnderWay) {
  ed.scaleStart({0, 0}, 1);
  ed.scaleUpdate({10, 0}, {10, 0}, 1, 1);
  // The second finger turns the stroke into a zoom. The draft is dropped at once, so the end of
  // the gesture has nothing to keep.
  ed.scaleUpdate({20, 0}, {10, 0}, 1.5, 2);
  EXPECT_FALSE(ed.draft);
  EXPECT_DOUBLE_EQ(ed.view.scale, 1.5);
  ed.scaleEnd();
  EXPECT_TRUE(live().empty());
}

TEST_F(Editor, UndoAfterDeletingAPictureKeepsItsFile) {
  ed.addPicture(u"data:image/png;base64,AAAA"_s, {100, 100}, {0, 0});
  const QString fileId = strOf(*live()[0], "fileId");
  ed.selected = {strOf(*live()[0], "id")};
  ed.deleteSelected();
  EXPECT_TRUE(live().empty());
  ed.undoOnce();
  ASSERT_EQ(live().size(), 1u);
  EXPECT_TRUE(ed.page().files.contains(ss(fileId)));
  EXPECT_TRUE(kept["pages"][0]["files"].contains(ss(fileId))); // what is stored has it too
  // once nothing can bring it back, the file goes
  ed.selected = {strOf(*live()[0], "id")};
  ed.deleteSelected();
  // Adding a page empties the history, so no undo can need the picture any more and its file is
  // dropped from the first page.
  ed.addPage();
  EXPECT_FALSE(ed.doc.pages[0].files.contains(ss(fileId)));
}

TEST(EditorRestore, DrawingWaitsForTheStoredBoard) {
  // Built without the fixture, whose SetUp would already have restored it.
  BoardEditor ed;
  int keeps = 0;
  ed.keeper = [&](const Json &) { ++keeps; };
  ed.scaleStart({0, 0}, 1); // before the read: dropped, nothing written over the file
  ed.scaleUpdate({50, 50}, {50, 50}, 1, 1);
  ed.scaleEnd();
  EXPECT_EQ(keeps, 0);
  BoardDoc stored = BoardDoc::empty();
  // An empty document has one page; the added one becomes current, hence index 1 after the
  // restore.
  stored.addPage();
  stored.page().elements.push_back(shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 0, 0, 10, 10, 2));
  ed.restore(stored);
  ASSERT_EQ(ed.doc.pages.size(), 2u);
  EXPECT_EQ(ed.doc.index(), 1);
  EXPECT_EQ(ed.page().live().size(), 1u);
}

TEST(BoardHex, WritesLowerCaseSixDigits) {
  EXPECT_EQ(boardHex(QColor(0x0A, 0x55, 0xEB)), u"#0a55eb"_s);
  // Small values are padded to two digits, and the alpha of 10 is left out.
  EXPECT_EQ(boardHex(QColor(0, 0, 1, 10)), u"#000001"_s);
}

} // namespace
} // namespace kavrel::smart_board
