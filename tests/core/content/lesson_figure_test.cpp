/*
 * Checks how figure and picture steps become lists of drawn elements, from the size of the box
 * down to single strokes and labels. Most tests parse a JSON figure, run it through one
 * LessonLayout, and read positions, durations and texts from the elements in drawing order. The
 * layout carries a cursor that figure and picture move down, so a second call on the same layout
 * starts lower. The tick, plot, line-extending and box helpers are also tested directly, without a
 * layout.
 */
#include "core/content/lesson_layout.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace std::chrono_literals;

namespace {

// Counts code points and ignores the font size, so a character outside the basic plane is still 10
// wide and text measures the same at every size.
double tenPerChar(const QString &text, double) { return double(text.toUcs4().size()) * 10; }

LessonOp figureOp(const char *figure) {
  return LessonOp::fromJson(Json{{"kind", "figure"}, {"figure", Json::parse(figure)}});
}

// Keeps drawing order, so comparing the result with a list checks the order of the labels as well
// as their wording.
std::vector<QString> texts(const std::vector<LessonDrawn> &items) {
  std::vector<QString> out;
  for (const LessonDrawn &d : items)
    if (d.element["type"] == "text") out.push_back(strOf(d.element, "text"));
  return out;
}

double num(const Json &e, const char *key) { return e[key].get<double>(); }

} // namespace

TEST(LessonFigureBox, SizeFollowsTheRanges) {
  struct Case { const char *figure; double w, h; };
  // Without axes a unit is equally long both ways: 10 by 5 gives 640 / 10 = 64 per unit, so 640 x
  // 320, and 1 by 10 gives 440 / 10 = 44, so 44 x 440. A range of 10 by 1 would be 64 high at that
  // scale, but 160 is expected, or 260 with axes.
  const Case cases[] = {
      {R"({"axes":true,"grid":true})", 640, 440},
      {R"({"grid":true,"xmin":0,"xmax":10,"ymin":0,"ymax":1})", 640, 160},
      {R"({"grid":true,"xmin":0,"xmax":1,"ymin":0,"ymax":10})", 44, 440},
      {R"({"grid":true,"xmin":0,"xmax":10,"ymin":0,"ymax":5})", 640, 320},
      {R"({"axes":true,"grid":true,"xmin":0,"xmax":10,"ymin":0,"ymax":1})", 640, 260},
  };
  for (const Case &c : cases) {
    LessonLayout l(40, 40, tenPerChar, std::nullopt, 100);
    const auto items = l.figure(figureOp(c.figure));
    // The box starts 10 below the cursor and leaves 34 under it: a height of 160 moves the cursor
    // from 100 to 304.
    EXPECT_DOUBLE_EQ(l.cursor, 100 + 10 + c.h + 34) << c.figure;
    // grid lines: the vertical ones span the height, the horizontal ones the width
    ASSERT_FALSE(items.empty()) << c.figure;
    EXPECT_EQ(items.front().element["strokeColor"], "#e9ecef");
    EXPECT_DOUBLE_EQ(num(items.front().element, "height"), c.h) << c.figure;
    // The first flat line is a grid line, since axes are drawn as arrows and do not match the type
    // "line".
    const auto across = std::find_if(items.begin(), items.end(), [](const LessonDrawn &d) {
      return d.element["type"] == "line" && d.element["height"] == 0.0;
    });
    ASSERT_NE(across, items.end());
    EXPECT_DOUBLE_EQ(num(across->element, "width"), c.w) << c.figure;
    EXPECT_DOUBLE_EQ(num(across->element, "x"), 80.0);
  }
  // An op without a figure draws nothing and must leave the cursor where it was, or it would leave
  // a gap on the board.
  LessonLayout l(40, 40, tenPerChar);
  EXPECT_TRUE(l.figure(LessonOp::fromJson(Json::parse(R"({"kind":"figure"})"))).empty());
  EXPECT_EQ(l.cursor, 40.0);
}

TEST(LessonFigureAxes, TicksSkipTheOriginAndLabelIt) {
  LessonLayout l(40, 40, tenPerChar, std::nullopt, 100);
  const auto items = l.figure(figureOp(R"({"axes":true})"));
  // The axis names come first, then the tick labels of both axes. Zero is missing from both runs
  // and appears once, at the end, for the shared origin.
  const std::vector<QString> want = {u"x"_s, u"y"_s, u"-10"_s, u"-5"_s, u"5"_s, u"10"_s,
                                     u"-10"_s, u"-5"_s, u"5"_s, u"10"_s, u"0"_s};
  EXPECT_EQ(texts(items), want);
  EXPECT_EQ(items[0].element["type"], "arrow");
  EXPECT_EQ(items[0].element["endArrowhead"], "arrow");
  EXPECT_EQ(items[0].duration, 400ms);
  // the box is 640 x 440 at (80, 110); the x axis lies at the middle
  EXPECT_EQ(num(items[0].element, "y"), 110 + 220.0);

  // The x range 2 to 8 has no zero, so no origin label is expected even though the y range passes
  // through zero.
  const auto shifted = l.figure(figureOp(R"({"axes":true,"xmin":2,"xmax":8,"ymin":-1,"ymax":1})"));
  const auto labels = texts(shifted);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), u"0"_s), 0);
  EXPECT_EQ(num(shifted[1].element, "x"), 80.0); // the y axis stands at x = 2, the box's left edge
}

TEST(LessonFigureAxes, TickValues) {
  struct Case { double lo, hi; std::vector<double> want; };
  // The vectors are compared exactly, so 0.6 has to be the double nearest to 0.6; adding 0.2 three
  // times gives 0.6000000000000001 and would fail. Ticks are multiples of the step inside the
  // range: -3 to 7 with step 2 starts at -2 and ends at 6. An empty or reversed range has none.
  const Case cases[] = {
      {-10, 10, {-10, -5, 0, 5, 10}},
      {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {0, 100, {0, 20, 40, 60, 80, 100}},
      {-3, 7, {-2, 0, 2, 4, 6}},
      {0, 0.001, {0, 0.0002, 0.0004, 0.0006, 0.0008, 0.001}},
      {5, 5, {}},
      {5, 1, {}},
  };
  for (const Case &c : cases) EXPECT_EQ(lessonTicks(c.lo, c.hi), c.want) << c.lo << ".." << c.hi;
  // The width of this range, 2e308, overflows a double to infinity, and the number of ticks must
  // still stay bounded.
  EXPECT_LE(lessonTicks(-1e308, 1e308).size(), 25u);
}

TEST(LessonFigureItems, PlotsSplitWhereTheFunctionBreaks) {
  const LessonFigure f = LessonFigure::fromJson(Json::object());
  const Box box = Box::fromLTWH(0, 0, 640, 640);
  // The curve is cut at x = 0, where 1/x is infinite. The counts fit samples 0.125 apart over -10
  // to 10: 80 from -10 to -0.125, and 80 on the other side.
  const auto inverse = LessonLayout::plot(*parseFunction(u"1/x"_s), f, box);
  ASSERT_EQ(inverse.size(), 2u);
  EXPECT_EQ(inverse[0].size(), 80u);
  EXPECT_EQ(inverse[1].size(), 80u);
  // Between -10 and 10 the tangent has poles near ±1.57, ±4.71 and ±7.85, which makes seven
  // branches; at least six must come out as separate strokes, with no point above or below the
  // box.
  const auto tangent = LessonLayout::plot(*parseFunction(u"tan(x)"_s), f, box);
  EXPECT_GE(tangent.size(), 6u);
  for (const auto &stroke : tangent)
    for (const Pt &p : stroke) EXPECT_TRUE(p.y >= 0 && p.y <= 640);

  LessonLayout l(40, 40, tenPerChar);
  const auto bad = l.figure(figureOp(R"({"items":[{"type":"function","fn":"y=x"},{"type":"function","fn":"x","label":"f"}]})"));
  ASSERT_EQ(bad.size(), 2u); // the unreadable one is left out
  EXPECT_EQ(bad[0].element["type"], "freedraw");
  EXPECT_EQ(bad[0].duration, 1400ms);
  EXPECT_EQ(bad[1].element["text"], "f");
}

TEST(LessonFigureItems, LinesRaysAndClipping) {
  const Box box{0, 0, 10, 10};
  // With false the result starts at the first point and runs through the second to the edge: from
  // (0, 10) in direction (1, -1) it leaves at (10, 0). With true it extends both ways.
  const auto ray = lessonExtend({0, 10}, {1, 9}, box, false);
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray->first, (Pt{0, 10}));
  EXPECT_EQ(ray->second, (Pt{10, 0}));
  const auto line = lessonExtend({5, 5}, {6, 5}, box, true);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->first, (Pt{0, 5}));
  EXPECT_EQ(line->second, (Pt{10, 5}));
  // A line that misses the box and a pair of equal points, which gives no direction, both yield
  // nothing.
  EXPECT_FALSE(lessonExtend({20, 20}, {21, 20}, box, true));
  EXPECT_FALSE(lessonExtend({1, 1}, {1, 1}, box, true));

  LessonLayout l(40, 40, tenPerChar);
  // The line lies outside the ranges and the segment has a single point, so both are dropped. The
  // ray gives one element and the arrow four: itself, its two point labels and its own label.
  const char *fig = R"({"xmin":0,"xmax":10,"ymin":0,"ymax":10,"items":[
      {"type":"ray","points":[{"x":0,"y":0},{"x":1,"y":1}]},
      {"type":"line","points":[{"x":20,"y":20},{"x":21,"y":20}]},
      {"type":"segment","points":[{"x":1,"y":1}]},
      {"type":"arrow","points":[{"x":0,"y":0,"label":"A"},{"x":2,"y":0,"label":"B"}],"label":"v"}]})";
  const auto items = l.figure(figureOp(fig));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].element["type"], "line");
  const Box board = Box::fromLTWH(80, 50, 440, 440);
  // Points are relative to the element's x, so the sum is the ray's end on the board: 80 + 440 =
  // 520, the right edge.
  EXPECT_NEAR(num(items[0].element, "x") + items[0].element["points"][1][0].get<double>(), board.right, 1e-9);
  EXPECT_EQ(items[1].element["type"], "arrow");
  EXPECT_EQ(items[1].duration, 450ms);
  EXPECT_EQ(texts(items), (std::vector<QString>{u"A"_s, u"B"_s, u"v"_s}));
}

TEST(LessonFigureItems, ShapesLabelsAndAngles) {
  LessonLayout l(40, 40, [](const QString &t, double s) { return double(t.size()) * s * 200 / 18 / 4; });
  const char *fig = R"({"xmin":0,"xmax":10,"ymin":0,"ymax":10,"items":[
      {"type":"point","points":[{"x":5,"y":5,"label":"P"}]},
      {"type":"polygon","points":[{"x":0,"y":0},{"x":4,"y":0},{"x":0,"y":4}]},
      {"type":"circle","points":[{"x":5,"y":5}],"radius":2,"label":"c"},
      {"type":"rect","points":[{"x":1,"y":1},{"x":2,"y":2}],"label":"wide"},
      {"type":"label","points":[{"x":1,"y":1}]},
      {"type":"angle","points":[{"x":3,"y":0},{"x":0,"y":0},{"x":0,"y":3}],"label":"a"},
      {"type":"hexagon","points":[{"x":1,"y":1}]}]})";
  const auto items = l.figure(figureOp(fig));
  std::vector<std::string> types;
  for (const LessonDrawn &d : items) types.push_back(d.element["type"].get<std::string>());
  // The label item without text and the hexagon add nothing, so the angle's stroke follows the
  // rectangle's label directly.
  EXPECT_EQ(types, (std::vector<std::string>{"ellipse", "text", "line", "freedraw", "text", "rectangle", "text",
                                             "freedraw", "text"}));
  EXPECT_EQ(items[2].duration, 750ms);
  // A triangle has four points because the outline returns to its first corner.
  EXPECT_EQ(items[2].element["points"].size(), 4u);
  EXPECT_EQ(items[3].element["points"].size(), 53u);
  // Shrinking to fit would need 18 * 52 / 200 = 4.68, so 11 acts as the smallest size here.
  EXPECT_EQ(items[6].element["fontSize"], 11.0); // "wide" measures 200 at 18 in a 52 wide box
  EXPECT_EQ(items[7].element["points"].size(), 17u);

  // a label with no direction: left edge 16 right of the point, top 33.16 above it
  LessonLayout plain(40, 40, [](const QString &, double) { return 20.0; });
  const auto labelled = plain.figure(figureOp(R"({"xmin":0,"xmax":10,"ymin":0,"ymax":10,"items":[
      {"type":"polygon","points":[{"x":0,"y":0},{"x":4,"y":0},{"x":0,"y":4}],"label":"T"}]})"));
  ASSERT_EQ(labelled.size(), 2u);
  const Box board = Box::fromLTWH(80, 50, 440, 440);
  // The label hangs on the mean of the corners, (4/3, 4/3), at 44 per unit. Figure y grows upwards
  // and board y downwards, hence 10 - 4/3.
  const Pt c{board.left + 4.0 / 3 * 44, board.top + (10 - 4.0 / 3) * 44};
  EXPECT_NEAR(num(labelled[1].element, "x"), c.x + 16, 1e-9);
  EXPECT_NEAR(num(labelled[1].element, "y"), c.y - 33.16, 1e-9);
}

TEST(LessonFigureItems, PicturePlaceholders) {
  LessonLayout l(40, 40, tenPerChar, std::nullopt, 100);
  auto items = l.picture(LessonOp::fromJson(Json::parse(R"({"kind":"picture","picture_prompt":"a prism"})")));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].picturePrompt, u"a prism"_s);
  EXPECT_EQ(items[0].element["strokeStyle"], "dashed");
  EXPECT_EQ(items[0].element["customData"], (Json{{"lessonPicture", "a prism"}}));
  EXPECT_EQ(items[0].duration, 300ms);
  EXPECT_EQ(l.cursor, 100 + 382.0);
  items = l.picture(LessonOp::fromJson(Json::parse(R"({"kind":"picture","text":" A prism "})")));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].element["strokeColor"], "#495057");
  // The caption adds 22.5 to the 382 that a picture without one takes.
  EXPECT_EQ(l.cursor, 100 + 382 + 404.5);
}

TEST(LessonGeometry, PointsAndBoxes) {
  EXPECT_EQ((Pt{1, 2} + Pt{3, 4}), (Pt{4, 6}));
  // Corners may come in any order; the braces list left, top, right, bottom.
  EXPECT_EQ(Box::fromPoints({5, 1}, {2, 7}), (Box{2, 1, 5, 7}));
  EXPECT_EQ(Box::fromCenter({5, 5}, 4, 2), (Box{3, 4, 7, 6}));
  EXPECT_EQ(Box::fromLTWH(1, 2, 3, 4).inflate(1), (Box{0, 1, 5, 7}));
}
