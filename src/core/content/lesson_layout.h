#pragma once
// Writes a lesson onto the whiteboard as a teacher would: each op of a step becomes timed board
// elements (titles, lines, bullets, formulas, figures, picture frames, marks) in a writing column
// whose cursor moves down the page, with a new page when the page is full.
#include "core/content/board_doc.h"
#include "core/content/lesson_script.h"

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace kavrel {

// One timed item of a compiled step.
struct LessonDrawn {
  Json element = Json::object(); // empty for a page break
  bool behind = false;           // laid under the writing (highlights)
  std::chrono::milliseconds duration{0};
  std::optional<QString> picturePrompt; // the placeholder's picture, fetched once it is drawn
  bool pageBreak = false;
};

// A formula row: plain Unicode texts and the fractions stacked at its top level.
struct TextRun {
  QString text;
  friend bool operator==(const TextRun &, const TextRun &) = default;
};
struct FracRun {
  QString num;
  QString den;
  friend bool operator==(const FracRun &, const FracRun &) = default;
};
using MathRun = std::variant<TextRun, FracRun>;
// Reads a practical subset of LaTeX; never fails.
std::vector<MathRun> latexRuns(const QString &latex);
// "TextRun(x + 1)", "FracRun(a / b)": a run as logs and test messages show it.
QString readable(const MathRun &run);
// The row as one line of plain text, each stacked fraction written inline as an inline fraction
// of the formula is ("1/2", "(x+1)/2"): what is copied and what screen readers hear.
QString mathText(const std::vector<MathRun> &runs);
// Every piece of a formula drawn on the board carries the row's plain text and the id of its
// first piece, so the row is spoken and copied as one: the text, or nothing for other elements.
std::optional<QString> boardMathText(const Json &element);
// The formulas among the page's live elements that `wanted` keeps (every one without it), each
// row once, in the order drawn.
QStringList boardMaths(const BoardPage &page, const std::function<bool(const Json &)> &wanted = {});

// A function of x read from text such as "2x^2 - 3x + 1"; nothing for a text it cannot read.
using RealFunction = std::function<double(double)>;
std::optional<RealFunction> parseFunction(const QString &text);

// Width of a text on the board at a font size; the screen's text painter gives it.
using TextMeasure = std::function<double(const QString &text, double fontSize)>;

class LessonLayout {
public:
  static constexpr double columnWidth = 920;

  LessonLayout(double left, double top, TextMeasure measure, std::optional<Box> selection = std::nullopt,
               std::optional<double> cursor = std::nullopt);

  double left;
  double top;
  double width = columnWidth;
  TextMeasure measure;
  std::optional<Box> selection;
  double cursor;
  std::optional<Box> last; // what the last op that drew anything drew

  std::vector<LessonDrawn> compile(const LessonStep &step);
  // Goes on below what the page already holds.
  void continueBelow(const Box &content);

  // Shared by the op kinds.
  static std::chrono::milliseconds typing(const QString &text, int perChar = 45);
  Json textAt(const QString &text, const QString &colour, double x, double y, double fontSize) const;
  static Json ellipseStroke(const Box &box, const QString &colour);
  QStringList wrapText(const QString &text, double fontSize, double maxWidth) const;

  std::vector<LessonDrawn> title(const LessonOp &op);
  std::vector<LessonDrawn> write(const LessonOp &op, bool bullet);
  std::vector<LessonDrawn> mark(const LessonOp &op);
  std::vector<LessonDrawn> math(const LessonOp &op);
  double runWidth(const MathRun &run, double fontSize) const;
  std::vector<LessonDrawn> figure(const LessonOp &op);
  std::vector<LessonDrawn> figureItem(const FigureItem &item, const LessonFigure &figure, const Box &box);
  // Strokes of board points through the samples of fn that fall inside the figure's y range.
  static std::vector<std::vector<Pt>> plot(const RealFunction &fn, const LessonFigure &figure, const Box &box);
  // A font size at which the text fits the width, never below 11.
  double fitSize(const QString &text, double width) const;
  std::vector<LessonDrawn> picture(const LessonOp &op);

private:
  void newPage();
};

// Tick values over lo..hi at a step of 1, 2 or 5 times a power of ten; at most 25.
std::vector<double> lessonTicks(double lo, double hi);
// The part of the line (or, when not full, the ray) through a and b inside the box.
std::optional<std::pair<Pt, Pt>> lessonExtend(Pt a, Pt b, const Box &box, bool full);

// The box around an element: its points when it has any, else its position and size.
Box elementBoundsOf(const Json &element);
// The element as drawn up to t (0..1); the element itself at 1, never changed.
Json partialElement(const Json &element, double t);

} // namespace kavrel
