/*
 * Checks the path of a formula from LaTeX to the board, and the parser for plotted functions.
 * latexRuns turns LaTeX into text runs and stacked fractions, mathText joins those into one plain
 * line, and LessonLayout::math places them as elements that carry the same line for reading and
 * copying. parseFunction is separate: it returns a callable, or nothing when the text is outside
 * its grammar. Both parsers are also given very deep input, which must end without overflowing the
 * stack.
 */
#include "core/content/lesson_layout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kavrel;
using namespace std::chrono_literals;

namespace {
// Brackets make the borders between runs visible, so a test fails when text is split or joined
// differently even if the characters are the same.
QString text(const std::vector<MathRun> &runs) {
  QString out;
  for (const MathRun &r : runs) {
    if (const auto *t = std::get_if<TextRun>(&r)) out += u"T[" + t->text + u"]";
    else out += u"F[" + std::get<FracRun>(r).num + u"|" + std::get<FracRun>(r).den + u"]";
  }
  return out;
}
double fixedWidth(const QString &t, double) { return double(t.toUcs4().size()) * 10; }
} // namespace

TEST(LatexRuns, SpelledInUnicode) {
  struct Case { const char16_t *latex; const char16_t *runs; };
  // Scripts use Unicode signs where the whole script has them: x^{10q} falls back to ^(10q)
  // because of the q, while a subscript without a sign is simply appended. Fractions are stacked
  // only at the top level; inside braces or a root they become inline, with brackets around sums,
  // as in 1/(x+1). Unknown commands keep their name, and stray braces, & and a final backslash
  // vanish.
  const Case cases[] = {
      {u"x^2 + y^2 = r^2", u"T[x² + y² = r²]"},
      {u"a_{12}", u"T[a₁₂]"},
      {u"e^{i\\pi}", u"T[e^(iπ)]"},
      {u"x^q", u"T[x^q]"},
      {u"x^{10q}", u"T[x^(10q)]"},
      {u"x_b", u"T[xb]"},
      {u"\\frac{a+b}{2}", u"F[a+b|2]"},
      {u"\\frac12", u"F[1|2]"},
      {u"y = \\frac{1}{2}x", u"T[y = ]F[1|2]T[x]"},
      {u"{\\frac{1}{x+1}}", u"T[1/(x+1)]"},
      {u"\\sqrt{\\frac{a}{b}}", u"T[√(a/b)]"},
      {u"\\sqrt{2} \\sqrt{x+1} \\sqrt[3]{8}", u"T[√2 √(x+1) ³√8]"},
      {u"\\vec{v} \\hat{x}\\bar{x}", u"T[v\u20D7 x\u0305x\u0305]"},
      {u"\\left( x \\right)", u"T[( x )]"},
      {u"\\left. x \\right|", u"T[x |]"},
      {u"\\oint", u"T[oint]"},
      {u"\\mathcal{A}", u"T[mathcalA]"},
      {u"a\\", u"T[a]"},
      {u"50\\%", u"T[50%]"},
      {u"  x + 1  ", u"T[x + 1]"},
      {u"\\alpha x", u"T[αx]"},
      {u"a \\le b", u"T[a ≤ b]"},
      {u"\\sin x - 3*2", u"T[sin x − 3×2]"},
      {u"a}b&c~d", u"T[abc d]"},
      {u"\\text{area} = l \\times b", u"T[area = l × b]"},
      {u"{x", u"T[x]"},
      {u"\\sum \\Pi \\sim 1", u"T[\u03A3\u03A0~ 1]"},
      {u"90^\\circ", u"T[90°]"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(text(latexRuns(QString::fromUtf16(c.latex))), QString::fromUtf16(c.runs))
        << QString::fromUtf16(c.latex).toStdString();
  // Blank input gives no runs at all, which lets math skip the row.
  EXPECT_TRUE(latexRuns(u"   "_s).empty());
  EXPECT_TRUE(latexRuns(QString()).empty());
}

// What is copied and read out: stacked fractions come out inline, as nested ones are spelled.
TEST(LatexRuns, ARowHasAPlainTextForm) {
  struct Case { const char16_t *latex; const char16_t *text; };
  const Case cases[] = {
      {u"y = \\frac{1}{2}x", u"y = 1/2x"},
      {u"\\frac{x+1}{x^2}", u"(x+1)/x²"},
      {u"\\frac{a}{b} + \\frac{\\pi}{\\sqrt{2}}", u"a/b + π/√2"},
      {u"x^2 + 1", u"x² + 1"},
      {u"", u""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(mathText(latexRuns(QString::fromUtf16(c.latex))), QString::fromUtf16(c.text))
        << QString::fromUtf16(c.latex).toStdString();
  EXPECT_EQ(readable(TextRun{u"x + 1"_s}), u"TextRun(x + 1)"_s);
  EXPECT_EQ(readable(FracRun{u"a+b"_s, u"2"_s}), u"FracRun(a+b / 2)"_s);
}

TEST(LatexRuns, HostileNestingEndsWithoutCrashing) {
  // Each brace, script or root can hold another, so a parser that recursed without a limit could
  // exhaust the stack here. The exact output matters less than ending with something.
  const QString deep = QString(20000, u'{') + u"x"_s + QString(20000, u'}');
  EXPECT_TRUE(text(latexRuns(deep)).endsWith(u"x]"_s));
  const QString scripts = QString(5000, u'^') + u"2"_s;
  EXPECT_FALSE(latexRuns(scripts).empty());
  QString roots;
  for (int i = 0; i < 5000; ++i) roots += u"\\sqrt"_s;
  EXPECT_FALSE(latexRuns(roots + u"2"_s).empty());
}

TEST(LessonLayoutMaths, RowSizesAndCursor) {
  LessonLayout l(40, 40, fixedWidth, std::nullopt, 100);
  auto items = l.math(LessonOp::fromJson(Json::parse(R"({"kind":"math","latex":"\\frac{a}{b}"})")));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].element["type"], "line");
  // The order is numerator, bar, denominator. The row runs from 100 to 170, so the bar lies at
  // 135, and a gap of 14 brings the cursor to 184.
  EXPECT_EQ(items[1].element["y"], 135.0); // mid: 70 high with a fraction
  EXPECT_EQ(items[0].element["fontSize"], 24.0);
  EXPECT_EQ(items[0].duration, 300ms);
  EXPECT_EQ(l.cursor, 184.0);

  l.cursor = 100;
  items = l.math(LessonOp::fromJson(Json::parse(R"({"kind":"math","latex":"x+1"})")));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].element["y"], 100.0);
  EXPECT_EQ(items[0].element["x"], 60.0);
  // A row without a fraction is 37.5 high: 100 + 37.5 + 14.
  EXPECT_EQ(l.cursor, 151.5);

  l.cursor = 100;
  EXPECT_TRUE(l.math(LessonOp::fromJson(Json::parse(R"({"kind":"math","latex":"  "})"))).empty());
  EXPECT_EQ(l.cursor, 100.0);

  // a row measuring 1200 at 30 is set at 22.5; one of 1687.5 or more at 16
  struct Case { int chars; double size; };
  // The row has 900 to fit in: 120 characters measure 1200 at 30, and 30 * 900 / 1200 = 22.5. 169
  // characters would need 15.98, which is held at 16.
  for (const Case c : {Case{120, 22.5}, Case{169, 16}}) {
    LessonLayout sized(40, 40, [](const QString &t, double s) { return double(t.size()) * 10 * s / 30; });
    const auto row = sized.math(LessonOp::fromJson(Json{{"kind", "math"}, {"latex", std::string(c.chars, 'a')}}));
    EXPECT_DOUBLE_EQ(row[0].element["fontSize"].get<double>(), c.size);
  }

  // a note beside the row, or below it when it does not fit
  l.cursor = 100;
  items = l.math(LessonOp::fromJson(Json::parse(R"({"kind":"math","latex":"x","text":"note"})")));
  ASSERT_EQ(items.size(), 2u);
  // The row starts at 60 and "x" is 10 wide, so the note follows 28 after its end.
  EXPECT_EQ(items[1].element["x"], 60.0 + 10 + 28);
  EXPECT_EQ(items[1].element["strokeColor"], "#F26522");
  l.cursor = 100;
  // This note is 1200 wide and cannot stand beside the row, so it goes 4 below it and adds 26.5 to
  // the cursor.
  items = l.math(LessonOp::fromJson(Json{{"kind", "math"}, {"latex", "x"}, {"text", std::string(120, 'n')}}));
  EXPECT_EQ(items[1].element["x"], 80.0);
  EXPECT_EQ(items[1].element["y"], 100 + 37.5 + 4);
  EXPECT_EQ(l.cursor, 100 + 37.5 + 14 + 26.5);
}

// Each piece of a row names the whole formula, so the row is heard and copied as one; a note
// beside it is no formula.
TEST(LessonLayoutMaths, EveryPieceOfARowCarriesItsReadableText) {
  LessonLayout l(40, 40, fixedWidth, std::nullopt, 100);
  BoardPage page;
  // Collects the elements of successive rows on one page, as a real board would hold them; the
  // shared layout keeps moving down.
  const auto draw = [&](const char *latex, const char *note) {
    const auto items = l.math(LessonOp::fromJson(Json{{"kind", "math"}, {"latex", latex}, {"text", note}}));
    for (const LessonDrawn &d : items) page.elements.push_back(d.element);
    return items;
  };
  const auto half = draw("y = \\frac{1}{2}x", "half");
  ASSERT_EQ(half.size(), 6u); // "y = ", numerator, bar, denominator, "x", the note
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(boardMathText(half[i].element), u"y = 1/2x"_s) << i;
  EXPECT_FALSE(boardMathText(half[5].element));
  draw("y = \\frac{1}{2}x", "");
  draw("x^2", "");
  // The same formula drawn twice is listed twice, so pieces are grouped by row and not by equal
  // text.
  EXPECT_EQ(boardMaths(page), (QStringList{u"y = 1/2x"_s, u"y = 1/2x"_s, u"x²"_s}));
  // a part of one row is the whole row
  const QString denominator = strOf(half[3].element, "id");
  EXPECT_EQ(boardMaths(page, [&](const Json &e) { return strOf(e, "id") == denominator; }), QStringList{u"y = 1/2x"_s});
  // Index 3 is the denominator on the page too, because that row was added first. Once deleted it
  // no longer stands for its row, though the other pieces are still there.
  page.elements[3]["isDeleted"] = true;
  EXPECT_TRUE(boardMaths(page, [&](const Json &e) { return strOf(e, "id") == denominator; }).isEmpty());
}

TEST(FunctionParser, ReadsTheSmallGrammar) {
  struct Case { const char *text; double x; double want; };
  // Powers group from the right, 2^3^2 = 2^9 = 512, and bind tighter than a leading minus, so -2^2
  // is -4. A function without brackets takes the next factor with its power: sin 2x is sin(2) * x,
  // and sqrt x^2 at -3 is 3. Letters side by side multiply, so 1e5 is 1 * e * 5 and no exponent.
  const Case cases[] = {
      {"2x^2 - 3x + 1", 2, 3},   {"3(x+1)", 1, 6},        {"x(x-1)", 3, 6},       {"2^3^2", 0, 512},
      {"-2^2", 0, -4},           {"2^-1", 0, 0.5},        {"--x", 7, 7},          {"sin x + 1", 0, 1},
      {"sin 2x", 3, std::sin(2.0) * 3}, {"sqrt x^2", -3, 3}, {"SIN(X)", 1, std::sin(1.0)}, {"x**2", 3, 9},
      {"log(100)", 0, 2},        {"ln(e)", 0, 1},         {"abs(-3)", 0, 3},      {"1e5", 0, 5 * 2.718281828459045},
      {"2*-3", 0, -6},           {"sin(x)^2", 2, std::pow(std::sin(2.0), 2)}, {"2pi", 0, 2 * 3.141592653589793},
      {"xx", 3, 9},              {"exp(0) + .5", 0, 1.5}, {"cos(pi)", 0, -1},     {"x/2/2", 8, 2},
  };
  for (const Case &c : cases) {
    const auto f = parseFunction(QString::fromLatin1(c.text));
    ASSERT_TRUE(f) << c.text;
    EXPECT_NEAR((*f)(c.x), c.want, 1e-9) << c.text;
  }
  const auto inv = parseFunction(u"1/x"_s);
  ASSERT_TRUE(inv);
  // Division by zero is a value, not a refusal; a plot uses it to break the curve.
  EXPECT_TRUE(std::isinf((*inv)(0)));
}

TEST(FunctionParser, RefusesWhatItCannotRead) {
  // The whole text must be read, so leftovers such as the bracket in "2)" refuse it, and so does a
  // sign right after a bare function name.
  for (const char *bad : {"", "   ", "y = 2x", "sinh(x)", "(x+1", "x+", "2)", "1.2.3", "log(2, 8)", "sin -x", "π",
                          ".", "*x", "x^"})
    EXPECT_FALSE(parseFunction(QString::fromUtf8(bad))) << bad;
}

TEST(FunctionParser, DeepOrLongTextIsRefusedNotOverflowed) {
  EXPECT_FALSE(parseFunction(QString(1000, u'(') + u"x"_s + QString(1000, u')')));
  EXPECT_FALSE(parseFunction(QString(3000, u'-') + u"x"_s));
  EXPECT_FALSE(parseFunction(QString(100000, u'x')));
  // Moderate nesting is still accepted, so the limit must stay above 50 brackets.
  EXPECT_TRUE(parseFunction(QString(50, u'(') + u"x"_s + QString(50, u')')));
  QString sum = u"x"_s;
  // A long flat sum is not deep: 1001 terms must parse and evaluate, so a limit on nesting must
  // not count terms.
  for (int i = 0; i < 1000; ++i) sum += u"+x"_s;
  const auto f = parseFunction(sum);
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)(1), 1001);
}
