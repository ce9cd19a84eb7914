/*
 * Lays the ops of a lesson step out as timed board elements and reads such elements back.
 * compile() sends each op to the method for its kind; these place their elements at the shared
 * cursor and move it down by the height they used, so ops must be compiled in order. The box of
 * the last op that drew something is kept for a later mark to point at. The free functions work on
 * finished elements: they find formula rows, measure bounds and cut an element down to the part
 * drawn so far.
 */
#include "core/content/lesson_layout.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kavrel {

using namespace std::chrono_literals;

namespace {

constexpr double kPageLimit = 1700; // cursor travel past the column's top that ends a page

// Counts a character outside the basic plane once, where size() would count its two surrogates.
int codePoints(const QString &text) { return int(text.toUcs4().size()); }

LessonDrawn drawnLessonLayout(Json element, std::chrono::milliseconds duration) {
  return LessonDrawn{.element = std::move(element), .duration = duration};
}

// At 45 ms a character, 20 characters take 900 ms, 3 are raised to 300 ms and 100 are held at 2600
// ms.
std::chrono::milliseconds clampedTime(int count, int perChar) {
  return std::chrono::milliseconds(std::clamp(qint64(count) * perChar, qint64(300), qint64(2600)));
}

} // namespace

LessonLayout::LessonLayout(double left, double top, TextMeasure measure, std::optional<Box> selection,
                           std::optional<double> cursor)
    : left(left), top(top), measure(std::move(measure)), selection(selection), cursor(cursor.value_or(top)) {}

// last and selection hold places on the page being left, so they are dropped: a mark made before
// anything is written on the new page finds no target.
void LessonLayout::newPage() {
  left = 40;
  top = 40;
  cursor = 40;
  last.reset();
  selection.reset();
}

// Moves the cursor down or leaves it, so content higher up cannot pull the writing back over
// itself.
void LessonLayout::continueBelow(const Box &content) { cursor = std::max(cursor, content.bottom + 60); }

std::chrono::milliseconds LessonLayout::typing(const QString &text, int perChar) {
  return clampedTime(codePoints(text), perChar);
}

Json LessonLayout::textAt(const QString &text, const QString &colour, double x, double y, double fontSize) const {
  Json e = textElement(colour, text, fontSize, x, y);
  // The measured width is stored because math() reads it back to place the next run and
  // elementBoundsOf() takes a text's box from it.
  e["width"] = measure(text, fontSize);
  return e;
}

Json LessonLayout::ellipseStroke(const Box &box, const QString &colour) {
  const Pt c = box.center();
  std::vector<Pt> points;
  // 48 steps make a full turn from the top; the last four run 30 degrees past the start, so the
  // ends overlap as in a stroke made by hand.
  for (int i = 0; i <= 52; ++i) {
    const double a = 2 * std::numbers::pi * i / 48 - std::numbers::pi / 2;
    points.push_back({c.x + box.width() / 2 * std::cos(a), c.y + box.height() / 2 * std::sin(a)});
  }
  return freedrawElement(points, colour, 2);
}

// Fills lines greedily. Runs of white space, line breaks among them, count as one space, and a
// word wider than maxWidth gets a line to itself uncut. Blank text gives one empty line, so
// callers have at least one to place.
QStringList LessonLayout::wrapText(const QString &text, double fontSize, double maxWidth) const {
  static const QRegularExpression space(u"\\s+"_s);
  QStringList lines;
  QString current;
  for (const QString &word : text.split(space, Qt::SkipEmptyParts)) {
    const QString candidate = current.isEmpty() ? word : current + u' ' + word;
    const double w = measure(candidate, fontSize);
    // The first word of a line is taken whatever its width, else an empty line would be put before
    // it.
    if (!(w <= maxWidth) && !current.isEmpty()) {
      lines << current;
      current = word;
    } else {
      current = candidate;
    }
  }
  if (!current.isEmpty()) lines << current;
  if (lines.isEmpty()) lines << QString();
  return lines;
}

std::vector<LessonDrawn> LessonLayout::compile(const LessonStep &step) {
  std::vector<LessonDrawn> out;
  auto pageBreak = [&] {
    // The break goes out before the op's elements, so what follows it belongs to the new page.
    out.push_back(LessonDrawn{.pageBreak = true});
    newPage();
  };
  for (const LessonOp &op : step.ops) {
    if (op.kind == u"new_page") {
      pageBreak();
      continue;
    }
    const bool isMark = op.kind == u"mark";
    // Tested before an op is laid out, so an op that starts just under the limit runs past it
    // whole. Marks do not break the page, since that would clear the very box they point at.
    if (!isMark && cursor - top > kPageLimit) pageBreak();
    std::vector<LessonDrawn> items;
    if (op.kind == u"title") items = title(op);
    else if (op.kind == u"write") items = write(op, false);
    else if (op.kind == u"bullet") items = write(op, true);
    else if (op.kind == u"math") items = math(op);
    else if (op.kind == u"figure") items = figure(op);
    else if (op.kind == u"picture") items = picture(op);
    else if (isMark) items = mark(op);
    // An op that drew nothing leaves last as it was.
    if (items.empty()) continue;
    // Marks do not become last, so two marks in a row point at the same writing.
    if (!isMark) {
      std::optional<Box> box;
      for (const LessonDrawn &d : items) {
        if (d.pageBreak) continue;
        const Box b = elementBoundsOf(d.element);
        box = box ? box->united(b) : b;
      }
      last = box;
    }
    for (LessonDrawn &d : items) out.push_back(std::move(d));
  }
  return out;
}

std::vector<LessonDrawn> LessonLayout::title(const LessonOp &op) {
  // ink, the colour of an op that names none, turns into blue for titles; mark() turns it into
  // orange in the same way.
  const QString colour = lessonColour(op.color == u"ink" ? u"blue"_s : op.color);
  std::vector<LessonDrawn> out;
  double widest = 0;
  for (const QString &line : wrapText(op.text, 34, width)) {
    out.push_back(drawnLessonLayout(textAt(line, colour, left, cursor, 34), typing(line)));
    widest = std::max(widest, measure(line, 34));
    // A line is 1.25 times its font size high: 42.5 for 34 here, 30 for 24 in write() and 22.5 for
    // 18 in notes and captions.
    cursor += 42.5;
  }
  // A single overlong word can make a line wider than the column; the underline stops at the
  // column's width.
  const double w = std::min(widest, width);
  out.push_back(drawnLessonLayout(linearElement(lessonColour(u"orange"_s), u"line"_s, 4, {left, cursor + 4}, {left + w, cursor + 4}),
                      450ms));
  cursor += 32;
  return out;
}

std::vector<LessonDrawn> LessonLayout::write(const LessonOp &op, bool bullet) {
  const QString colour = lessonColour(op.color);
  const double x = bullet ? left + 34 : left;
  std::vector<LessonDrawn> out;
  if (bullet) {
    const QString orange = lessonColour(u"orange"_s);
    out.push_back(drawnLessonLayout(shapeElement(orange, u"ellipse"_s, left + 10, cursor + 12, 9, 9, 1, orange), 150ms));
  }
  // The indent of 34 is taken off the width, so bullets and plain lines end at the same right
  // edge.
  for (const QString &line : wrapText(op.text, 24, bullet ? width - 34 : width)) {
    out.push_back(drawnLessonLayout(textAt(line, colour, x, cursor, 24), typing(line)));
    cursor += 30;
  }
  cursor += 14;
  return out;
}

std::vector<LessonDrawn> LessonLayout::mark(const LessonOp &op) {
  // Any target other than selection means the last thing drawn. Without a box nothing is drawn,
  // the note included.
  const std::optional<Box> target = op.target == u"selection" ? selection : last;
  if (!target) return {};
  const Box box = *target;
  const QString colour = lessonColour(op.color == u"ink" ? u"orange"_s : op.color);
  std::vector<LessonDrawn> out;
  if (op.style == u"circle") {
    out.push_back(drawnLessonLayout(ellipseStroke(box.inflate(12), colour), 700ms));
  } else if (op.style == u"box") {
    const Box b = box.inflate(8);
    out.push_back(drawnLessonLayout(shapeElement(colour, u"rectangle"_s, b.left, b.top, b.width(), b.height(), 2), 400ms));
  } else if (op.style == u"highlight") {
    const Box b = box.inflate(4);
    LessonDrawn d = drawnLessonLayout(
        shapeElement(u"transparent"_s, u"rectangle"_s, b.left, b.top, b.width(), b.height(), 1, u"#ffe066"_s, 55),
        400ms);
    // Without this the filled rectangle would lie over the words it marks.
    d.behind = true;
    out.push_back(std::move(d));
  } else {
    // Other styles all come here: a wavy underline of one and a half waves, 3 pi over the width,
    // swinging 2 units either way.
    std::vector<Pt> wave;
    for (int i = 0; i <= 24; ++i)
      wave.push_back({box.left + box.width() * i / 24, box.bottom + 6 + 2 * std::sin(3 * std::numbers::pi * i / 24)});
    out.push_back(drawnLessonLayout(freedrawElement(wave, colour, 4), 600ms));
  }
  const QString note = op.text.trimmed();
  if (!note.isEmpty()) {
    // The note goes to the right if it ends within 200 units past the column. With left 40 and
    // width 920 the limit is 1160: from a box ending at 900, a note 200 wide fits and one 300 wide
    // goes below.
    if (box.right + 20 + measure(note, 18) <= left + width + 200) {
      out.push_back(drawnLessonLayout(textAt(note, colour, box.right + 20, box.top, 18), typing(note)));
    } else {
      const double y = box.bottom + 14;
      out.push_back(drawnLessonLayout(textAt(note, colour, box.left, y, 18), typing(note)));
      // The marked box may lie well above the cursor, so the cursor is moved only if the note
      // reaches below it.
      cursor = std::max(cursor, y + 22.5 + 14);
    }
  }
  return out;
}

// A fraction is as wide as its wider part at 0.8 of the size, plus 12. math() must advance x by
// the same amounts, or the total it scales by would be wrong.
double LessonLayout::runWidth(const MathRun &run, double fontSize) const {
  if (const auto *t = std::get_if<TextRun>(&run)) return measure(t->text, fontSize);
  const auto &f = std::get<FracRun>(run);
  return std::max(measure(f.num, 0.8 * fontSize), measure(f.den, 0.8 * fontSize)) + 12;
}

std::vector<LessonDrawn> LessonLayout::math(const LessonOp &op) {
  const QString colour = lessonColour(op.color);
  const std::vector<MathRun> runs = latexRuns(op.latex);
  if (runs.empty()) return {};
  double total = 0;
  bool hasFraction = false;
  for (const MathRun &r : runs) {
    total += runWidth(r, 30);
    hasFraction = hasFraction || std::holds_alternative<FracRun>(r);
  }
  // 27000 is 900 times 30: a row 1200 wide at size 30 is set at 22.5 to come down to 900. Below 16
  // it is not shrunk further, so a very long row stays wider.
  const double s = total > 900 ? std::max(16.0, 27000 / total) : 30;
  const double small = 0.8 * s, h = 1.25 * s;
  // At size 30 a row with a fraction is two lines of 30 plus a gap of 10, 70 high; a row without
  // one is 37.5 high.
  const double rowHeight = hasFraction ? 2 * 1.25 * small + 10 : h;
  // The fraction bars lie on this middle line and plain runs are centred on it, so the row reads
  // level.
  const double mid = cursor + rowHeight / 2;
  double x = left + 20;
  std::vector<LessonDrawn> out;
  for (const MathRun &r : runs) {
    if (const auto *t = std::get_if<TextRun>(&r)) {
      Json e = textAt(t->text, colour, x, mid - h / 2, s);
      x += lessonNum(e["width"]);
      out.push_back(drawnLessonLayout(std::move(e), typing(t->text, 70)));
      continue;
    }
    const auto &f = std::get<FracRun>(r);
    const double wn = measure(f.num, small), wd = measure(f.den, small), w = std::max(wn, wd);
    // The narrower part is centred over the wider one. The numerator's line ends 5 above the bar
    // and the denominator starts 5 below it.
    out.push_back(drawnLessonLayout(textAt(f.num, colour, x + (w + 12 - wn) / 2, mid - 5 - 1.25 * small, small), typing(f.num, 70)));
    out.push_back(drawnLessonLayout(linearElement(colour, u"line"_s, 2, {x + 2, mid}, {x + w + 10, mid}), 250ms));
    out.push_back(drawnLessonLayout(textAt(f.den, colour, x + (w + 12 - wd) / 2, mid + 5, small), typing(f.den, 70)));
    x += w + 12;
  }
  // the pieces of the row say what they write together
  const Json row = out.front().element.value("id", Json());
  // Runs before the note is added, so the note is not tagged as part of the formula.
  for (LessonDrawn &d : out) {
    Json &data = d.element["customData"];
    if (!data.is_object()) data = Json::object();
    data["mathText"] = ss(mathText(runs));
    data["mathRow"] = row;
  }
  const QString note = op.text.trimmed();
  if (!note.isEmpty()) {
    const QString orange = lessonColour(u"orange"_s);
    if (x + 28 + measure(note, 18) <= left + width + 200) {
      out.push_back(drawnLessonLayout(textAt(note, orange, x + 28, mid - 12.6, 18), typing(note)));
    } else {
      out.push_back(drawnLessonLayout(textAt(note, orange, left + 40, cursor + rowHeight + 4, 18), typing(note)));
      // Room for the note below the row: a gap of 4 and a line of 22.5.
      cursor += 26.5;
    }
  }
  cursor += rowHeight + 14;
  return out;
}

std::vector<LessonDrawn> LessonLayout::picture(const LessonOp &op) {
  Json frame = shapeElement(u"#ced4da"_s, u"rectangle"_s, left + 20, cursor, 360, 360, 1);
  frame["strokeStyle"] = "dashed";
  // The prompt is kept in the element itself as well as in the timed item, so the frame on the
  // board still tells which picture belongs in it.
  frame["customData"] = Json{{"lessonPicture", ss(op.picturePrompt)}};
  std::vector<LessonDrawn> out;
  LessonDrawn d = drawnLessonLayout(std::move(frame), 300ms);
  d.picturePrompt = op.picturePrompt;
  out.push_back(std::move(d));
  cursor += 368;
  const QString caption = op.text.trimmed();
  if (!caption.isEmpty()) {
    out.push_back(drawnLessonLayout(textAt(caption, u"#495057"_s, left + 20, cursor, 18), typing(caption)));
    cursor += 22.5;
  }
  cursor += 14;
  return out;
}

std::optional<QString> boardMathText(const Json &element) {
  if (!element.is_object()) return std::nullopt;
  const auto data = element.find("customData");
  if (data == element.end() || !data->is_object()) return std::nullopt;
  const auto text = data->find("mathText");
  if (text == data->end() || !text->is_string()) return std::nullopt;
  return qs(text->get<std::string>());
}

// Pieces are folded by the row's id, so the same formula written twice in two rows is listed
// twice. Without an id, pieces with equal text fold into one. A row is listed as soon as one of
// its pieces passes wanted.
QStringList boardMaths(const BoardPage &page, const std::function<bool(const Json &)> &wanted) {
  QStringList out;
  QSet<QString> rows;
  for (const Json *e : page.live()) {
    const std::optional<QString> text = boardMathText(*e);
    if (!text || (wanted && !wanted(*e))) continue;
    const Json row = e->at("customData").value("mathRow", Json());
    const QString key = row.is_string() ? qs(row.get<std::string>()) : textOf(row) + *text;
    if (rows.contains(key)) continue;
    rows.insert(key);
    out << *text;
  }
  return out;
}

// Fields are looked up only after contains(), because reading an absent key from a const Json is
// undefined.
Box elementBoundsOf(const Json &e) {
  const double x = lessonNum(e.is_object() && e.contains("x") ? e["x"] : Json());
  const double y = lessonNum(e.is_object() && e.contains("y") ? e["y"] : Json());
  if (e.is_object() && e.contains("points") && e["points"].is_array()) {
    std::optional<Box> box;
    for (const Json &p : e["points"]) {
      if (!p.is_array() || p.size() < 2) continue;
      // Points are offsets from the element's x and y and may be negative, so the box is built
      // from them rather than from width and height.
      const Pt at{x + lessonNum(p[0]), y + lessonNum(p[1])};
      box = box ? box->united({at.x, at.y, at.x, at.y}) : Box{at.x, at.y, at.x, at.y};
    }
    if (box) return *box;
  }
  const double w = lessonNum(e.is_object() && e.contains("width") ? e["width"] : Json());
  const double h = lessonNum(e.is_object() && e.contains("height") ? e["height"] : Json());
  return Box::fromPoints({x, y}, {x + w, y + h});
}

Json partialElement(const Json &e, double t) {
  // std::clamp would let NaN through, so it is taken as nothing drawn.
  t = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
  if (t >= 1 || !e.is_object()) return e;
  Json out = e;
  const QString type = strOf(e, "type");
  if (type == u"text") {
    // Cutting by code points keeps surrogate pairs whole. The count is rounded up: a quarter of 10
    // characters shows 3.
    const QList<uint> text = strOf(e, "text").toUcs4();
    const qsizetype keep = qsizetype(std::ceil(double(text.size()) * t));
    const QString cut = QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData()), keep);
    out["text"] = ss(cut);
    out["originalText"] = ss(cut);
  } else if (type == u"freedraw" || type == u"line" || type == u"arrow") {
    if (e.contains("points") && e["points"].is_array() && e["points"].size() >= 2) {
      const Json &pts = e["points"];
      Json kept = Json::array();
      // A straight line has no points between its ends, so its end is moved instead: a line from 0
      // to 100 reaches 25 at t = 0.25.
      if (pts.size() == 2) {
        const Json &a = pts[0], &b = pts[1];
        const auto coord = [](const Json &p, size_t i) { return p.is_array() && p.size() > i ? lessonNum(p[i]) : 0.0; };
        kept.push_back(a);
        kept.push_back(Json::array({coord(a, 0) + (coord(b, 0) - coord(a, 0)) * t,
                                    coord(a, 1) + (coord(b, 1) - coord(a, 1)) * t}));
      } else {
        // At least two points are kept, as fewer make no stroke; half of a 53-point ellipse is 27.
        const size_t n = std::max<size_t>(2, size_t(std::ceil(double(pts.size()) * t)));
        for (size_t i = 0; i < n && i < pts.size(); ++i) kept.push_back(pts[i]);
      }
      out["points"] = std::move(kept);
    }
    // The head appears with the finished arrow, which was returned whole above.
    out.erase("endArrowhead");
  } else {
    // Other shapes have no order of drawing and fade in by opacity, taken as 100 where none is
    // given.
    out["opacity"] = lessonNum(e.value("opacity", Json()), 100) * t;
  }
  return out;
}

} // namespace kavrel
