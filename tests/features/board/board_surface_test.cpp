/*
 * Drives the board widget as a user would, with resizes, a drag, a wheel turn and keys, and checks
 * the resulting view and rendered pixels. A surface starts out fitted to its page and follows its
 * own size until the user moves the view; after that the view stays put until the 0 key fits it
 * again. A view is an offset plus a scale, and a scene point lands on screen at offset + point *
 * scale. The pixel checks rely on that sum to find where to look.
 */
#include "features/board/board_surface.h"

#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::board;

namespace {

// One live blue box and one erased red one. The erased element stays in the page's list, so it is
// up to the surface to leave it out of both the drawing and the bounds.
BoardPage twoBoxes() {
  BoardPage page{u"p1"_s, u"Page 1"_s};
  page.elements.push_back(shapeElement(u"#0A55EB"_s, u"rectangle"_s, 0, 0, 100, 50, 2, u"#0A55EB"_s));
  Json erased = shapeElement(u"#e03131"_s, u"rectangle"_s, 400, 400, 100, 100, 2, u"#e03131"_s);
  tombstone(erased);
  page.elements.push_back(erased);
  return page;
}

// render() paints on demand, so this also works for a surface that was never shown.
QImage shot(BoardSurface &s) {
  QImage img(s.size(), QImage::Format_ARGB32);
  img.fill(Qt::white);
  s.render(&img);
  return img;
}

} // namespace

TEST(BoardSurface, FitsThePageAndDrawsOnlyLiveElements) {
  BoardSurface s;
  s.resize(580, 330);
  s.show();
  s.setPage(twoBoxes());
  // Fitting leaves 40 free on every side: (580 - 80) / 100 and (330 - 80) / 50 both give 5. Had
  // the erased box counted, the bounds would stretch to about 500 and the scale would be far
  // smaller.
  EXPECT_EQ(s.view(), (BoardView{{40, 40}, 5})); // the erased box does not count
  const QImage img = shot(s);
  EXPECT_EQ(img.pixelColor(290, 165), QColor(0x0A, 0x55, 0xEB));
  EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::white));
  EXPECT_EQ(s.accessibleName(), u"Board"_s);

  s.resize(1160, 660); // still fitted: follows the size
  // The fit alone would give 1080 / 100 = 10.8 across and 580 / 50 = 11.6 down, so this shows the
  // scale being capped at 8.
  EXPECT_DOUBLE_EQ(s.view().scale, 8);
}

TEST(BoardSurface, DragPansWheelZoomsAndZeroFitsAgain) {
  BoardSurface s;
  s.resize(580, 330);
  s.setPage(twoBoxes());
  s.show();
  QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(&s, QPoint(130, 90));
  QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(130, 90));
  // The drag went 30 right and 10 up, and the offset moved by just that much, from (40, 40) to
  // (70, 30); the scale is untouched.
  EXPECT_EQ(s.view(), (BoardView{{70, 30}, 5}));

  const Pt before = s.view().toScene({200, 150});
  // One notch towards the user, a delta of -120, divides the scale by 1.2. The offset has to
  // change with it, or the scene point under the pointer would drift.
  QWheelEvent wheel(QPointF(200, 150), s.mapToGlobal(QPointF(200, 150)), {}, QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&s, &wheel);
  EXPECT_NEAR(s.view().scale, 5 / 1.2, 1e-9);
  const Pt after = s.view().toScene({200, 150});
  EXPECT_NEAR(after.x, before.x, 1e-9); // the point under the pointer stays under it
  EXPECT_NEAR(after.y, before.y, 1e-9);

  s.resize(600, 400); // a moved view is kept when the size changes
  EXPECT_NEAR(s.view().scale, 5 / 1.2, 1e-9);
  QTest::keyClick(&s, Qt::Key_0);
  EXPECT_EQ(s.view(), BoardView::fit(BoardSurface::pageBounds(s.page()), 600, 400));
  QTest::keyClick(&s, Qt::Key_Left);
  // The left arrow adds 40 to the offset: the content moves right, so the view travels left over
  // the page.
  EXPECT_EQ(s.view().offset.x, BoardView::fit(BoardSurface::pageBounds(s.page()), 600, 400).offset.x + 40);
}

TEST(BoardSurface, DrawsTextStrokesAndPictures) {
  QImage red(10, 10, QImage::Format_RGB32);
  red.fill(QColor(0xe0, 0x31, 0x31));
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  red.save(&buf, "PNG");
  BoardPage page = picturePage(u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64()), u"Scan"_s, 10, 10);
  // The arrow is thick so that it is still a few pixels wide once the page is shrunk into 400 by
  // 400. The pixel check samples its middle at (500, 500), well away from the head.
  page.elements.push_back(linearElement(u"#2f9e44"_s, u"arrow"_s, 8, {100, 500}, {900, 500}, "arrow"));
  page.elements.push_back(textElement(u"#1e1e1e"_s, u"Hello\nBoard"_s, 40, 100, 100));
  // An unreadable stroke colour and an empty fill must not keep the rest of the page from being
  // painted.
  Json badColour = shapeElement(u"not a colour"_s, u"diamond"_s, 600, 600, 100, 100, 2, u""_s);
  page.elements.push_back(badColour);

  BoardSurface s;
  s.resize(400, 400);
  s.setPage(page);
  const QImage img = shot(s);
  const Pt picture = {s.view().offset.x + 50 * s.view().scale, s.view().offset.y + 50 * s.view().scale};
  EXPECT_EQ(img.pixelColor(int(picture.x), int(picture.y)), QColor(0xe0, 0x31, 0x31));
  const double lineY = s.view().offset.y + 500 * s.view().scale;
  EXPECT_EQ(img.pixelColor(int(s.view().offset.x + 500 * s.view().scale), int(lineY)), QColor(0x2f, 0x9e, 0x44));
}
