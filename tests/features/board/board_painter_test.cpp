// The board renderer: colour texts with opacity, hit testing and the marquee, dash patterns,
// the size of a rasterised page, and pictures that repaint once decoded.
#include "features/board/board_painter.h"

#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::board;

namespace {

// Two-point line in ink colour; the default stroke of 2 is the width that the hit-test sums below
// count on.
Json line(double x1, double y1, double x2, double y2, double stroke = 2) {
  Json e = linearElement(u"#1e1e1e"_s, u"line"_s, stroke, {x1, y1}, {x2, y2});
  return e;
}

BoardPage pageWith(std::vector<Json> elements) {
  BoardPage p{u"p1"_s, u"Page 1"_s};
  for (Json &e : elements) p.elements.push_back(std::move(e));
  return p;
}

// Encodes a single-colour picture in memory as a data URL. PNG is lossless and the format has no
// alpha, so a painted pixel can later be compared with exactly the colour given here.
QString pngUrl(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

} // namespace

TEST(BoardRenderer, ReadsColourTextsWithOpacity) {
  struct Case {
    Json colour;
    double opacity;
    QColor rgb;
    double alpha;
  };
  // Eight-digit texts put alpha first, and it multiplies with the opacity: 0x80 is about 0.5,
  // times 50 percent gives about 0.25. Empty, null and "transparent" colours all end up invisible.
  const Case cases[] = {
      {"#ff0000", 0, QColor(255, 0, 0), 0},        // a missing opacity reads as 0: invisible
      {"#ff0000", 50, QColor(255, 0, 0), 0.5},
      {"#80ff0000", 50, QColor(255, 0, 0), 0.25},
      {"#abc", 100, QColor(0xAA, 0xBB, 0xCC), 1},
      {"transparent", 100, QColor(0, 0, 0), 0},
      {"", 100, QColor(0, 0, 0), 0},
      {nullptr, 100, QColor(0, 0, 0), 0},
      {"red", 30, QColor(0x1E, 0x1E, 0x1E), 1},    // unknown names are ink, whatever the opacity
  };
  for (const Case &c : cases) {
    const QColor got = boardColour(c.colour, c.opacity);
    SCOPED_TRACE(c.colour.dump());
    EXPECT_NEAR(got.alphaF(), c.alpha, 0.01);
    // The colour is compared only where something would be visible; the mask leaves just the 24
    // bits of red, green and blue.
    if (c.alpha > 0) EXPECT_EQ(got.rgb() & 0xffffff, c.rgb.rgb() & 0xffffff);
  }
}

TEST(BoardRenderer, HitsStrokesWithinWidthAndSlopAndSkipsLockedOnes) {
  const BoardPage page = pageWith({line(0, 0, 100, 0)});
  EXPECT_NE(elementAt(page, {50, 9}), nullptr); // 9 <= 2 + 8
  EXPECT_EQ(elementAt(page, {50, 11}), nullptr);

  // a line with a single point is hit only within the slop of it
  Json dot = line(10, 10, 10, 10);
  // Points are relative to the element's own position, so this single point lies at (10, 10) on
  // the page. The probe at x = 17 is 7 away and hits; the one at x = 19 is 9 away, beyond the slop
  // of 8, and misses.
  dot["points"] = Json::array({Json::array({0, 0})});
  const BoardPage one = pageWith({dot});
  EXPECT_NE(elementAt(one, {17, 10}), nullptr);
  EXPECT_EQ(elementAt(one, {19, 10}), nullptr);

  // the later of two overlapping elements wins, unless it is locked
  Json lower = shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 0, 0, 100, 100, 2);
  Json upper = shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 50, 50, 100, 100, 2);
  // The order in the list is the stacking order. Both rectangles cover (60, 60), so the later one
  // is found first.
  BoardPage both = pageWith({lower, upper});
  EXPECT_EQ(strOf(*elementAt(both, {60, 60}), "id"), strOf(upper, "id"));
  // A locked element is passed over by hit testing and by the marquee alike, which lets the
  // pointer reach what lies beneath it.
  both.elements[1]["locked"] = true;
  EXPECT_EQ(strOf(*elementAt(both, {60, 60}), "id"), strOf(lower, "id"));
  EXPECT_TRUE(elementsIn(both, QRectF(-10, -10, 500, 500)).contains(strOf(lower, "id")));
  EXPECT_FALSE(elementsIn(both, QRectF(-10, -10, 500, 500)).contains(strOf(upper, "id")));
}

TEST(BoardRenderer, MarqueeTakesOnlyWhatLiesWhollyInsideItsLeftTopEdges) {
  const Json box = shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 10, 10, 90, 40, 2);
  const BoardPage page = pageWith({box});
  // The box spans 10 to 100 across and 10 to 50 down. A marquee of width 91 ends at 101 and takes
  // it; one of width 90 ends exactly on the box's right edge at 100 and does not. On the left,
  // sharing the edge at 10 is enough, but starting at 11 is too late.
  EXPECT_TRUE(elementsIn(page, QRectF(10, 10, 91, 41)).contains(strOf(box, "id")));
  EXPECT_TRUE(elementsIn(page, QRectF(10, 10, 90, 41)).isEmpty()); // the right edge is outside
  EXPECT_TRUE(elementsIn(page, QRectF(11, 10, 100, 100)).isEmpty());
}

TEST(BoardRenderer, DashesByStrokeStyle) {
  struct Case {
    const char *style;
    double stroke;
    int pieces;
    double firstLength;
  };
  // a 100-long line: dashed is 4w on, 3w off; dotted w on, 2w off; widths below 1 count as 1
  const Case cases[] = {{"dashed", 2, 8, 8}, {"dotted", 2, 17, 2}, {"dashed", 0.5, 15, 4}, {"solid", 2, 1, 100}};
  // The piece counts follow from the period of each pattern. Dashed at width 2 is 8 on and 6 off,
  // so dashes start at 0, 14 and so on up to 98: 8 pieces, the last cut short. Dotted at 2 repeats
  // every 6, giving 17. Dashed at 0.5 counts as width 1 and repeats every 7, giving 15.
  for (const Case &c : cases) {
    Json e = line(0, 0, 100, 0, c.stroke);
    e["strokeStyle"] = c.style;
    QPainterPath path(QPointF(0, 0));
    path.lineTo(100, 0);
    // Each dash begins a new subpath, so the number of polygons is the number of dashes; a solid
    // line stays in one piece.
    const auto pieces = styledPath(path, e).toSubpathPolygons();
    SCOPED_TRACE(c.style);
    ASSERT_EQ(int(pieces.size()), c.pieces);
    EXPECT_NEAR(pieces[0].last().x() - pieces[0].first().x(), c.firstLength, 1e-9);
  }
}

TEST(BoardRenderer, RasterisesAtMost2400AndNeverEnlarges) {
  EXPECT_EQ(rasterSize(QRectF(-24, -24, 1048, 548)), QSize(1048, 548));
  // A margin of 24 on every side makes the page 4800 by 1200, which is halved to bring the longer
  // side down to 2400. Pixel (1, 1) then falls in the margin and shows the white background.
  const BoardPage big = pageWith({shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 0, 0, 4752, 1152, 2)});
  const auto png = rasterisePage(big, nullptr);
  ASSERT_TRUE(png);
  QImage img;
  ASSERT_TRUE(img.loadFromData(*png, "PNG"));
  EXPECT_EQ(img.size(), QSize(2400, 600));
  EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::white));

  EXPECT_FALSE(rasterisePage(pageWith({line(0, 0, 300, 0)}), nullptr)); // no height
  EXPECT_FALSE(rasterisePage(pageWith({}), nullptr));
  const auto clip = rasterisePage(big, nullptr, QRectF(0, 0, 200, 100)); // a clip is not grown
  ASSERT_TRUE(clip);
  ASSERT_TRUE(img.loadFromData(*clip, "PNG"));
  EXPECT_EQ(img.size(), QSize(200, 100));
}

TEST(BoardRenderer, PicturesArePlaceholdersUntilDecodedThenRepaint) {
  BoardImage pic = imageElement(pngUrl(10, 10, QColor(0xe0, 0x31, 0x31)), 0, 0, 100, 100);
  BoardPage page = pageWith({pic.element});
  // The element holds only a file id; the picture data is looked up in the page's files under that
  // id.
  page.files[ss(pic.fileId)] = pic.file;
  BoardImages images;
  // The spy has to exist before prime() starts the decoding, or the signal could be missed.
  QSignalSpy repaint(&images, &BoardImages::changed);
  images.prime(page);
  EXPECT_TRUE(images.isPending(pic.fileId));
  // Paints directly, without running the event loop. The first shot therefore still sees the
  // picture as pending, even though prime() has already been called.
  const auto shot = [&] {
    QImage out(100, 100, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    BoardPainter{.page = &page, .images = &images}.paint(p);
    return out.pixelColor(50, 50);
  };
  const QColor faint = shot();
  EXPECT_GT(faint.red(), 200); // a faint blue wash over white
  EXPECT_LT(faint.blue() - faint.red(), 40);
  // Runs the event loop until the decoded picture is announced. The second shot then has to show
  // its exact colour, where the first allowed a range.
  ASSERT_TRUE(repaint.wait(1000));
  EXPECT_FALSE(images.isPending(pic.fileId));
  EXPECT_EQ(shot(), QColor(0xe0, 0x31, 0x31));

  // a damaged picture stays a placeholder and is tried again at the next prime
  BoardPage broken = page;
  broken.files[ss(pic.fileId)]["dataURL"] = "data:image/png;base64,AAAA";
  // A fresh store is needed, because the first one already holds the good picture under this same
  // file id.
  BoardImages other;
  other.prime(broken);
  QTest::qWait(0);
  QCoreApplication::processEvents();
  // A failed decode leaves no picture but also clears the pending state, so callers must not read
  // "not pending" as "ready to draw".
  EXPECT_EQ(other.at(pic.fileId), nullptr);
  EXPECT_FALSE(other.isPending(pic.fileId));
}

TEST(BoardRenderer, DrawsADotForASinglePointStrokeAndSkipsUnknownKinds) {
  Json stroke = freedrawElement({{50, 50}}, u"#0a55eb"_s, 6);
  // This filled red rectangle would cover the whole image if it were drawn, so the white pixel at
  // (10, 10) shows that an unknown type is skipped while the stroke after it is still painted.
  Json odd = shapeElement(u"#e03131"_s, u"rectangle"_s, 0, 0, 100, 100, 2, u"#e03131"_s);
  odd["type"] = "cloud";
  const BoardPage page = pageWith({odd, stroke});
  QImage out(100, 100, QImage::Format_ARGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  BoardPainter{.page = &page}.paint(p);
  // Ends painting on the image before its pixels are read.
  p.end();
  EXPECT_EQ(out.pixelColor(50, 50), QColor(0x0a, 0x55, 0xeb));
  // A width of 6 gives a dot of radius 3, reaching from 47 to 53, so x = 55 lies outside it.
  EXPECT_EQ(out.pixelColor(55, 50), QColor(Qt::white)); // diameter 6
  EXPECT_EQ(out.pixelColor(10, 10), QColor(Qt::white));
}
