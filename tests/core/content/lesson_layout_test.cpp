/*
 * Checks how the ops of a lesson step are laid out on a page: page breaks, wrapped text, titles,
 * bullets, marks and the partial elements shown while something is being drawn. Tests build ops
 * from JSON and pass them to compile, or straight to mark, on a layout with a known cursor. Two
 * pieces of state link the calls: the cursor, where the next piece goes, and last, the box that a
 * mark applies to. Expected positions follow from the fixed measure and the starting cursor.
 */
#include "core/content/lesson_layout.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace std::chrono_literals;

namespace {

// Every character 10 wide at font 24, in proportion at other sizes.
double tenPerCharLessonLayout(const QString &text, double size) { return double(text.toUcs4().size()) * 10 * size / 24; }

// Starts with no selection, so a mark has something to mark once last is set or something has been
// written.
LessonLayout layoutAt(double cursor = 40, TextMeasure m = tenPerCharLessonLayout) {
  return LessonLayout(40, 40, std::move(m), std::nullopt, cursor);
}

LessonOp op(const char *json) { return LessonOp::fromJson(Json::parse(json)); }
LessonStep step(std::initializer_list<const char *> ops) {
  LessonStep s;
  for (const char *o : ops) s.ops.push_back(op(o));
  return s;
}
double numLessonLayout(const Json &e, const char *key) { return e[key].get<double>(); }

} // namespace

TEST(LessonLayoutPages, AFullPageBreaksBeforeAnythingButAMark) {
  struct Case { double cursor; const char *kind; bool breaks; };
  // The limit is inclusive: a write at 1740 stays on the page and one at 1740.5 starts a new one.
  const Case cases[] = {{1740, "write", false}, {1740.5, "write", true}, {1740.5, "mark", false},
                        {1740.5, "wave", true}};
  for (const Case &c : cases) {
    LessonLayout l = layoutAt(c.cursor);
    // Gives the mark case a target; the mark stays on the old page because what it marks is there.
    l.last = Box{40, 100, 200, 130};
    const std::string json = std::string(R"({"kind":")") + c.kind + R"(","text":"Hi"})";
    const auto items = l.compile(step({json.c_str()}));
    ASSERT_FALSE(items.empty() && c.breaks) << c.kind;
    EXPECT_EQ(!items.empty() && items.front().pageBreak, c.breaks) << c.kind << " at " << c.cursor;
    if (c.breaks && c.kind == std::string("write")) {
      // The break is an item of its own, so the text is the second one and starts at the top of
      // the new page.
      EXPECT_EQ(numLessonLayout(items[1].element, "y"), 40.0);
      EXPECT_EQ(l.cursor, 40 + 30 + 14);
    }
    // This kind draws nothing itself, yet the break before it is still emitted.
    if (c.kind == std::string("wave")) EXPECT_EQ(items.size(), 1u);
  }
}

TEST(LessonLayoutPages, ANewPageForgetsWhatAMarkWouldMark) {
  // Both a selection and a last box are set, so the two marks right after the new page would draw
  // if either survived it. Five ops therefore give three items: the break, the text and the box
  // around it. The start at 300, 500 is dropped for 40, 40.
  LessonLayout l(300, 500, tenPerCharLessonLayout, Box{0, 0, 10, 10}, 900);
  l.last = Box{1, 1, 2, 2};
  const auto items = l.compile(step({R"({"kind":"new_page"})", R"({"kind":"mark"})", R"({"kind":"mark","target":"selection"})",
                                      R"({"kind":"write","text":"Now"})", R"({"kind":"mark","style":"box"})"}));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].pageBreak);
  EXPECT_TRUE(items[0].element.empty());
  EXPECT_EQ(items[0].duration, 0ms);
  EXPECT_EQ(numLessonLayout(items[1].element, "x"), 40.0);
  EXPECT_EQ(numLessonLayout(items[1].element, "y"), 40.0);
  EXPECT_EQ(items[2].element["type"], "rectangle"); // marks the written line, 8 out
  EXPECT_EQ(numLessonLayout(items[2].element, "x"), 32.0);
  EXPECT_EQ(numLessonLayout(items[2].element, "width"), 30.0 + 16);
}

TEST(LessonLayoutText, WrappingIsGreedyByWords) {
  const LessonLayout l = layoutAt();
  // "aaaa bbbb" is nine characters, exactly 90 wide, so a line may fill the whole width.
  EXPECT_EQ(l.wrapText(u"aaaa bbbb cccc"_s, 24, 90), (QStringList{u"aaaa bbbb"_s, u"cccc"_s}));
  // Blank text gives one empty line rather than no lines.
  EXPECT_EQ(l.wrapText(u"  \n "_s, 24, 90), QStringList{QString()});
  EXPECT_EQ(l.wrapText(u"a\nb"_s, 24, 90), QStringList{u"a b"_s});
  // A word wider than the limit gets its own line and is not split.
  EXPECT_EQ(l.wrapText(u"x averyveryverylongword y"_s, 24, 90),
            (QStringList{u"x"_s, u"averyveryverylongword"_s, u"y"_s}));
  // Comparisons with NaN are false, and such a line has to count as not fitting: each word then
  // stands alone and wrapping still ends.
  const LessonLayout nan = layoutAt(40, [](const QString &, double) { return std::nan(""); });
  EXPECT_EQ(nan.wrapText(u"a b"_s, 24, 90), (QStringList{u"a"_s, u"b"_s}));
}

TEST(LessonLayoutText, TitlesWritesAndBullets) {
  LessonLayout l = layoutAt();
  // Empty text still makes an element and takes a line: 30 high plus a gap of 14.
  auto items = l.compile(step({R"({"kind":"write","text":""})"}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].element["text"], "");
  EXPECT_EQ(items[0].duration, 300ms);
  EXPECT_EQ(l.cursor, 40 + 30 + 14);

  l = layoutAt();
  items = l.compile(step({R"({"kind":"bullet","text":"Light bends","color":"green"})"}));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].element["type"], "ellipse");
  EXPECT_EQ(numLessonLayout(items[0].element, "x"), 50.0);
  EXPECT_EQ(numLessonLayout(items[0].element, "y"), 52.0);
  // The dot keeps its own colour; the op's green goes to the text.
  EXPECT_EQ(items[0].element["backgroundColor"], "#F26522");
  EXPECT_EQ(items[0].duration, 150ms);
  EXPECT_EQ(numLessonLayout(items[1].element, "x"), 74.0);
  EXPECT_EQ(items[1].element["strokeColor"], "#2f9e44");
  EXPECT_EQ(numLessonLayout(items[1].element, "width"), 110.0); // measured, not estimated
  EXPECT_EQ(items[1].duration, 11 * 45ms);

  l = layoutAt();
  // The title stays on one line of 42.5 even at 1416.7 wide, while its underline stops at 920.
  // Typing would take 100 * 45 = 4500 ms and is capped at 2600.
  const std::string long100(100, 'w'); // 100 characters measure 1000 at 24, 1416.7 at 34
  const std::string title = R"({"kind":"title","text":")" + long100 + R"("})";
  items = l.compile(step({title.c_str()}));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].element["strokeColor"], "#0A55EB");
  EXPECT_EQ(items[0].duration, 2600ms);
  EXPECT_EQ(items[1].element["type"], "line");
  EXPECT_EQ(numLessonLayout(items[1].element, "width"), 920.0);
  EXPECT_EQ(numLessonLayout(items[1].element, "y"), 40 + 42.5 + 4);
  EXPECT_EQ(items[1].duration, 450ms);
  EXPECT_EQ(l.cursor, 40 + 42.5 + 32);
}

TEST(LessonLayoutMarks, StylesTargetsAndNotes) {
  struct Case { const char *style; const char *type; bool behind; std::chrono::milliseconds ms; };
  // The highlight is the one style here drawn behind, so that it does not cover the text it marks.
  const Case cases[] = {{"circle", "freedraw", false, 700ms}, {"box", "rectangle", false, 400ms},
                        {"highlight", "rectangle", true, 400ms}, {"zigzag", "freedraw", false, 600ms}};
  for (const Case &c : cases) {
    LessonLayout l = layoutAt(500);
    l.last = Box{100, 100, 200, 130};
    const std::string json = std::string(R"({"kind":"mark","style":")") + c.style + R"("})";
    const auto items = l.compile(step({json.c_str()}));
    ASSERT_EQ(items.size(), 1u) << c.style;
    EXPECT_EQ(items[0].element["type"], c.type) << c.style;
    EXPECT_EQ(items[0].behind, c.behind) << c.style;
    EXPECT_EQ(items[0].duration, c.ms) << c.style;
    // A mark without a note changes neither the cursor nor last, so further marks can go on the
    // same piece.
    EXPECT_EQ(l.cursor, 500.0);
    EXPECT_EQ(l.last, (Box{100, 100, 200, 130}));
  }
  LessonLayout l = layoutAt(100);
  l.last = Box{100, 100, 200, 130};
  const auto wave = l.mark(op(R"({"kind":"mark"})"));
  EXPECT_EQ(wave[0].element["points"].size(), 25u);
  EXPECT_EQ(wave[0].element["strokeColor"], "#F26522");
  EXPECT_EQ(numLessonLayout(wave[0].element, "y"), 136.0);

  // Beside this box the note would start at 1120, too far right, so it goes 14 under it at the
  // box's left edge. The text is trimmed, and the cursor moves below the note.
  l.last = Box{900, 100, 1100, 130};
  const auto below = l.mark(op(R"({"kind":"mark","text":"  a long note that cannot fit  "})"));
  ASSERT_EQ(below.size(), 2u);
  EXPECT_EQ(numLessonLayout(below[1].element, "x"), 900.0);
  EXPECT_EQ(numLessonLayout(below[1].element, "y"), 144.0);
  EXPECT_EQ(below[1].element["text"], "a long note that cannot fit");
  EXPECT_EQ(l.cursor, 144 + 36.5);

  l.last = Box{100, 100, 200, 130};
  const auto beside = l.mark(op(R"({"kind":"mark","text":"here"})"));
  // There is room here, so the note starts 20 right of the box and the cursor stays put.
  EXPECT_EQ(numLessonLayout(beside[1].element, "x"), 220.0);
  EXPECT_EQ(l.cursor, 144 + 36.5);
}

TEST(LessonLayoutDrawing, PartialElements) {
  // Four characters but five UTF-16 units: half is "a😀", and cutting by units would split the
  // emoji.
  const Json text = textElement(u"#1e1e1e"_s, u"a😀bc"_s, 24, 0, 0);
  EXPECT_EQ(partialElement(text, 0)["text"], "");
  EXPECT_EQ(partialElement(text, 0.5)["originalText"], "a😀");
  EXPECT_EQ(text["text"], "a😀bc");
  EXPECT_EQ(partialElement(text, 1.2), text);

  std::vector<Pt> seven;
  for (int i = 0; i < 7; ++i) seven.push_back({double(i), 0});
  const Json stroke = freedrawElement(seven, u"#1e1e1e"_s, 2);
  // Half of seven points is 3.5 and gives four; even at 0 two points remain, so the stroke is
  // still a line.
  EXPECT_EQ(partialElement(stroke, 0.5)["points"].size(), 4u);
  EXPECT_EQ(partialElement(stroke, 0)["points"].size(), 2u);

  const Json arrow = linearElement(u"#1e1e1e"_s, u"arrow"_s, 2, {0, 0}, {10, 20}, "arrow");
  const Json half = partialElement(arrow, 0.5);
  EXPECT_EQ(half["points"], Json::parse("[[0.0,0.0],[5.0,10.0]]"));
  // The head is left off while the arrow is still growing, and its end point moves in proportion.
  EXPECT_FALSE(half.contains("endArrowhead"));
  EXPECT_EQ(partialElement(arrow, 0)["points"][1], Json::parse("[0.0,0.0]"));

  const Json shape = shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 0, 0, 5, 5, 2, u"transparent"_s, 55);
  // Shapes fade in instead of growing: half of opacity 55 is 27.5.
  EXPECT_EQ(partialElement(shape, 0)["opacity"], 0.0);
  EXPECT_DOUBLE_EQ(partialElement(shape, 0.5)["opacity"].get<double>(), 27.5);
}

TEST(LessonLayoutDrawing, ElementBounds) {
  // Points are offsets from x and y: (10, -5) from (100, 50) is (110, 45), which sets the top and
  // right edges.
  EXPECT_EQ(elementBoundsOf(Json::parse(R"({"x":100,"y":50,"points":[[0,0],[10,-5]]})")), (Box{100, 45, 110, 50}));
  // A negative width reaches left, from 10 to 6, and the box comes out with its edges in order.
  EXPECT_EQ(elementBoundsOf(Json::parse(R"({"x":10,"y":10,"width":-4,"height":6})")), (Box{6, 10, 10, 16}));
  // Malformed points are passed over in favour of width and height; in the next case missing or
  // non-numeric fields count as 0.
  EXPECT_EQ(elementBoundsOf(Json::parse(R"({"x":1,"y":2,"points":[5,[1]],"width":3,"height":4})")), (Box{1, 2, 4, 6}));
  EXPECT_EQ(elementBoundsOf(Json::parse(R"({"x":"a"})")), (Box{0, 0, 0, 0}));
}

TEST(LessonLayoutDrawing, ContinueBelowAndTypingTimes) {
  LessonLayout l = layoutAt(40);
  l.continueBelow({0, 0, 100, 300});
  EXPECT_EQ(l.cursor, 360.0);
  // The cursor only moves down: this box would put it at 160, above the 360 already reached.
  l.continueBelow({0, 0, 100, 100});
  EXPECT_EQ(l.cursor, 360.0);
  // Typing takes 45 ms a character, held between 300 and 2600: two characters would be 90 and give
  // 300. The second argument replaces the 45.
  EXPECT_EQ(LessonLayout::typing(u"ab"_s), 300ms);
  EXPECT_EQ(LessonLayout::typing(QString(20, u'a')), 900ms);
  EXPECT_EQ(LessonLayout::typing(QString(100, u'a')), 2600ms);
  EXPECT_EQ(LessonLayout::typing(QString(10, u'a'), 70), 700ms);
}
