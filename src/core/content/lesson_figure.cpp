// Lesson figures on the board: a coordinate box with grid, axes and ticks, plotted functions,
// points, lines, polygons, circles, rectangles, labels and angles, and picture frames' places.
#include "core/content/lesson_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kavrel {

using namespace std::chrono_literals;

namespace {

const QString kAxisInk = u"#495057"_s;
const QString kTickInk = u"#868e96"_s;
const QString kGridInk = u"#e9ecef"_s;

LessonDrawn drawn(Json element, std::chrono::milliseconds duration) {
  return LessonDrawn{.element = std::move(element), .duration = duration};
}
// Grid lines, ticks and axis names take 40 ms apiece, so they pass quickly beside the 400 ms of an
// axis.
LessonDrawn quick(Json element) { return drawn(std::move(element), 40ms); }

// One figure being drawn: the board box its ranges fill.
struct Figure {
  // Held by reference: a Figure must not outlive the LessonFigure it was built from.
  const LessonFigure &f;
  Box box;
  double sx = 1, sy = 1;
  // Turns figure units into board units. Board y grows downward, so y is measured from ymax. With
  // x from -10 to 10 in a box 640 wide, sx is 32 and x = 0 lands 320 right of the box's left edge.
  Pt at(double x, double y) const { return {box.left + (x - f.xmin) * sx, box.top + (f.ymax - y) * sy}; }
  Pt at(const LessonPoint &p) const { return at(p.x, p.y); }
};

// Rounds to ten decimals to remove the drift of repeated addition: 0.30000000000000004 becomes
// 0.3, and a sum that ends a hair beside zero becomes zero, which the axis comparisons in figure()
// rely on.
double roundTen(double v) { return std::abs(v) < 1e15 ? std::round(v * 1e10) / 1e10 : v; }

QString tickLabel(double v) {
  if (std::floor(v) == v)
    if (const auto whole = wholeNumber(v)) return QString::number(*whole);
  return realText(roundTo(v, 2));
}

// Needs at least one point, since the element is placed at the first.
Json polyline(const std::vector<Pt> &points, const QString &colour) {
  RelativePoints rel = relativePoints(points);
  Json extra = Json::object();
  extra["points"] = std::move(rel.points);
  for (const char *key : {"lastCommittedPoint", "startBinding", "endBinding", "startArrowhead", "endArrowhead"})
    extra[key] = nullptr;
  return boardElement(u"line"_s, points.front().x, points.front().y, rel.width, rel.height,
                      {.strokeColor = colour, .strokeWidth = 2.0, .extra = std::move(extra)});
}

} // namespace

// Aims at about eight steps: for -10..10 the raw step is 2.5, the first of 1, 2 and 5 to reach it
// is 5, and the ticks are -10, -5, 0, 5 and 10.
std::vector<double> lessonTicks(double lo, double hi) {
  std::vector<double> out;
  // Written as a negated comparison so that NaN is turned away along with empty and reversed
  // ranges.
  if (!(hi - lo > 0) || !std::isfinite(hi - lo)) return out;
  const double raw = (hi - lo) / 8;
  const double m = std::pow(10.0, std::floor(std::log10(raw)));
  // Used when even 5 * m is too small: 0..56 gives a raw step of 7 and so a step of 10.
  double step = 10 * m;
  for (double k : {1.0, 2.0, 5.0})
    if (k * m >= raw) {
      step = k * m;
      break;
    }
  // A range tiny enough to underflow gives a step of zero, with which v would stand still.
  if (!(step > 0) || !std::isfinite(step)) return out;
  // The small tolerance keeps a last tick that rounding has pushed just past hi. The cap of 25
  // also ends the loop when v is so large that adding the step no longer changes it.
  for (double v = std::ceil(lo / step) * step; v <= hi + 1e-9 * step && out.size() < 25; v += step)
    out.push_back(roundTen(v));
  return out;
}

// Clips a + d * t, with t = 0 at a and t = 1 at b, against the four edges. In a box from x = 0 to
// 100, a at 20 and b at 40 on one height give t from -1 to 4, so the line runs from 0 to 100. A
// ray keeps t at 0 or more and starts at 20.
std::optional<std::pair<Pt, Pt>> lessonExtend(Pt a, Pt b, const Box &box, bool full) {
  const Pt d = b - a;
  // Two equal points give no direction to extend.
  if (std::hypot(d.x, d.y) == 0) return std::nullopt;
  double high = std::numeric_limits<double>::infinity();
  double low = full ? -std::numeric_limits<double>::infinity() : 0;
  const std::pair<double, double> edges[] = {
      {-d.x, a.x - box.left}, {d.x, box.right - a.x}, {-d.y, a.y - box.top}, {d.y, box.bottom - a.y}};
  for (const auto &[p, q] : edges) {
    // The line is parallel to this edge: it either lies outside it for its whole length or is not
    // limited by it.
    if (p == 0) {
      if (q < 0) return std::nullopt;
      continue;
    }
    // Where p is positive the line leaves through this edge, which limits high; where p is
    // negative it enters, which raises low.
    const double r = q / p;
    if (p > 0) high = std::min(high, r);
    else low = std::max(low, r);
  }
  // low above high means the line misses the box, or the ray points away from it.
  if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) return std::nullopt;
  return std::pair{a + d * low, a + d * high};
}

// Takes width to grow in proportion to size: a text 240 wide at 18 gets size 12 for a width of
// 160. A width of zero or less ends at the lower limit, unless the text itself measures zero.
double LessonLayout::fitSize(const QString &text, double w) const {
  const double m = measure(text, 18);
  if (m <= w || m == 0) return 18;
  return std::max(11.0, w * 18 / m);
}

// Samples fn at 161 evenly spaced x values and starts a new stroke wherever the curve leaves the
// range, has no finite value or jumps. The ranges must not be empty, as both scales divide by
// them.
std::vector<std::vector<Pt>> LessonLayout::plot(const RealFunction &fn, const LessonFigure &f, const Box &box) {
  const Figure fig{f, box, box.width() / (f.xmax - f.xmin), box.height() / (f.ymax - f.ymin)};
  std::vector<std::vector<Pt>> strokes;
  std::vector<Pt> current;
  // Samples up to 2% outside the range are kept and clamped onto the edge. For -10..10 the margin
  // is 0.4, so 10.3 is drawn at 10 while 10.5 ends the stroke.
  const double margin = 0.02 * (f.ymax - f.ymin);
  std::optional<double> previous;
  // A lone sample makes no stroke and is dropped. The clear() also puts the moved-from vector back
  // to a known empty state.
  auto endStroke = [&] {
    if (current.size() > 1) strokes.push_back(std::move(current));
    current.clear();
  };
  for (int i = 0; i <= 160; ++i) {
    const double x = f.xmin + i * (f.xmax - f.xmin) / 160;
    const double y = fn(x);
    const bool finite = std::isfinite(y);
    const bool inRange = finite && y >= f.ymin - margin && y <= f.ymax + margin;
    // Two neighbouring samples more than 90% of the height apart are taken for a break, as at a
    // pole of tan: 9.5 followed by -9.5 in -10..10 differs by 19, above the limit of 18.
    const bool jump = previous && finite && std::abs(y - *previous) > 0.9 * (f.ymax - f.ymin);
    if (!inRange || jump) endStroke();
    // Comes after endStroke() so that the sample behind a jump opens the next stroke.
    if (inRange) current.push_back(fig.at(x, std::clamp(y, f.ymin, f.ymax)));
    previous = finite ? std::optional(y) : std::nullopt;
  }
  endStroke();
  return strokes;
}

// Sizes the box, then puts out grid, axes and items in that order and moves the cursor below. With
// axes the height is clamped on its own, so the x and y scales may differ.
std::vector<LessonDrawn> LessonLayout::figure(const LessonOp &op) {
  if (!op.figure) return {};
  const LessonFigure &f = *op.figure;
  const double xr = f.xmax - f.xmin, yr = f.ymax - f.ymin;
  const double h = 640 * yr / xr;
  double w = 640, height = h;
  if (f.axes) {
    height = std::clamp(h, 260.0, 440.0);
  } else if (h > 440) {
    height = 440;
    // Narrowing the box keeps both scales equal: a range 10 wide and 20 high becomes 220 by 440,
    // 22 board units to one on each axis.
    w = xr * 440 / yr;
  } else if (h < 160) {
    height = 160;
    w = std::min(xr * 160 / yr, 640.0);
  }
  const Box box = Box::fromLTWH(left + 40, cursor + 10, w, height);
  const Figure fig{f, box, w / xr, height / yr};
  std::vector<LessonDrawn> out;
  if (f.grid) {
    for (double t : lessonTicks(f.xmin, f.xmax)) {
      const double X = fig.at(t, 0).x;
      out.push_back(quick(linearElement(kGridInk, u"line"_s, 1, {X, box.top}, {X, box.bottom})));
    }
    for (double t : lessonTicks(f.ymin, f.ymax)) {
      const double Y = fig.at(0, t).y;
      out.push_back(quick(linearElement(kGridInk, u"line"_s, 1, {box.left, Y}, {box.right, Y})));
    }
  }
  if (f.axes) {
    // Each axis runs through zero when the range holds it, else along the lower end: for x from 2
    // to 8 the y axis stands at x = 2.
    const double ox = f.xmin <= 0 && 0 <= f.xmax ? 0 : f.xmin;
    const double oy = f.ymin <= 0 && 0 <= f.ymax ? 0 : f.ymin;
    const double X0 = fig.at(ox, 0).x, Y0 = fig.at(0, oy).y;
    out.push_back(drawn(linearElement(kAxisInk, u"arrow"_s, 2, {box.left, Y0}, {box.right + 14, Y0}, "arrow"), 400ms));
    out.push_back(drawn(linearElement(kAxisInk, u"arrow"_s, 2, {X0, box.bottom}, {X0, box.top - 14}, "arrow"), 400ms));
    out.push_back(quick(textAt(u"x"_s, kAxisInk, box.right + 18, Y0 - 12, 18)));
    out.push_back(quick(textAt(u"y"_s, kAxisInk, X0 + 8, box.top - 30, 18)));
    for (double t : lessonTicks(f.xmin, f.xmax)) {
      // The tick at the crossing is left out, as its label would sit on the other axis. At the
      // origin one shared 0 is written further down instead.
      if (t == ox) continue;
      const double X = fig.at(t, 0).x;
      out.push_back(quick(linearElement(kAxisInk, u"line"_s, 1, {X, Y0 - 4}, {X, Y0 + 4})));
      const QString label = tickLabel(t);
      const double lw = measure(label, 14);
      out.push_back(quick(textAt(label, kTickInk, X - lw / 2, Y0 + 6, 14)));
    }
    for (double t : lessonTicks(f.ymin, f.ymax)) {
      if (t == oy) continue;
      const double Y = fig.at(0, t).y;
      out.push_back(quick(linearElement(kAxisInk, u"line"_s, 1, {X0 - 4, Y}, {X0 + 4, Y})));
      const QString label = tickLabel(t);
      const double lw = measure(label, 14);
      out.push_back(quick(textAt(label, kTickInk, X0 - 8 - lw, Y - 9, 14)));
    }
    if (ox == 0 && oy == 0) {
      const Pt o = fig.at(0, 0) + Pt{-14, 4};
      out.push_back(quick(textAt(u"0"_s, kTickInk, o.x, o.y, 14)));
    }
  }
  for (const FigureItem &item : f.items)
    for (LessonDrawn &d : figureItem(item, f, box)) out.push_back(std::move(d));
  cursor = box.bottom + 20 + 14;
  return out;
}

// Turns one item into timed elements. An unknown type, or one with too few points, draws nothing
// and the rest of the figure goes on.
std::vector<LessonDrawn> LessonLayout::figureItem(const FigureItem &item, const LessonFigure &f, const Box &box) {
  const Figure fig{f, box, box.width() / (f.xmax - f.xmin), box.height() / (f.ymax - f.ymin)};
  const QString colour = lessonColour(item.color);
  std::vector<Pt> pts;
  for (const LessonPoint &p : item.points) pts.push_back(fig.at(p));
  std::vector<LessonDrawn> out;

  // Sets text 16 units from p along dir and shifts it by its own width: pointing right it starts
  // beyond p, pointing left it ends before p, pointing straight up it is centred.
  const auto labelAt = [&](Pt p, const QString &text, Pt dir = {1, -1}) {
    if (text.isEmpty()) return;
    const double len = std::hypot(dir.x, dir.y);
    const Pt u = len == 0 ? Pt{1, -1} : dir / len;
    const double w = measure(text, 18);
    out.push_back(drawn(textAt(text, colour, p.x + 16 * u.x - w / 2 + u.x * w / 2, p.y + 16 * u.y - 11.16 + 6 * u.y, 18),
                        typing(text)));
  };
  // Pushes each point's label away from c, so that it falls outside the shape.
  const auto pointLabels = [&](const std::vector<Pt> &at, Pt c) {
    for (size_t i = 0; i < at.size() && i < item.points.size(); ++i) labelAt(at[i], item.points[i].label, at[i] - c);
  };

  const QString &type = item.type;
  if (type == u"function") {
    const std::optional<RealFunction> fn = parseFunction(item.fn);
    if (!fn) return {};
    const auto strokes = plot(*fn, f, box);
    for (const auto &stroke : strokes) {
      // A full curve takes 1400 ms and a part its share, no less than 300 ms: 80 samples take 700
      // ms.
      const auto ms = std::clamp<qint64>(qint64(std::round(double(stroke.size()) * 1400 / 160)), 300, 1400);
      out.push_back(drawn(freedrawElement(stroke, colour, 3), std::chrono::milliseconds(ms)));
    }
    if (!item.label.isEmpty() && !strokes.empty()) {
      // plot() returns strokes of two points or more, so the last one has an end.
      const Pt end = strokes.back().back();
      labelAt({std::min(end.x, box.right - 60), end.y}, item.label, {-1, -1});
    }
  } else if (type == u"point") {
    if (pts.empty()) return {};
    const Pt p = pts[0];
    out.push_back(drawn(shapeElement(colour, u"ellipse"_s, p.x - 5, p.y - 5, 10, 10, 1, colour), 200ms));
    labelAt(p, item.label.isEmpty() ? item.points[0].label : item.label);
  } else if (type == u"segment" || type == u"arrow" || type == u"line" || type == u"ray") {
    if (pts.size() < 2) return {};
    const Pt a = pts[0], b = pts[1];
    std::pair<Pt, Pt> ends{a, b};
    if (type == u"line" || type == u"ray") {
      // Lines and rays are cut to the box; segments and arrows are drawn between their points as
      // given.
      const auto clipped = lessonExtend(a, b, box, type == u"line");
      if (!clipped) return {};
      ends = *clipped;
    }
    const bool arrow = type == u"arrow";
    out.push_back(drawn(linearElement(colour, arrow ? u"arrow"_s : u"line"_s, 2, ends.first, ends.second,
                                      arrow ? Json("arrow") : Json()),
                        450ms));
    const Pt mid = (a + b) / 2;
    pointLabels({a, b}, mid);
    const Pt d = b - a;
    // A direction square to the segment: drawn from left to right, d = (10, 0) gives (0, -10),
    // which is above it.
    labelAt(mid, item.label, {d.y, -d.x});
  } else if (type == u"polygon") {
    if (pts.size() < 3) return {};
    std::vector<Pt> closed = pts;
    closed.push_back(pts.front());
    out.push_back(drawn(polyline(closed, colour), std::chrono::milliseconds(250 * qint64(pts.size()))));
    Pt c;
    for (const Pt &p : pts) c = c + p;
    c = c / double(pts.size());
    pointLabels(pts, c);
    labelAt(c, item.label, {0, 0});
  } else if (type == u"circle") {
    if (pts.empty()) return {};
    const Pt p = pts[0];
    const double r = item.radius;
    // The radius is in figure units and scaled per axis, so the circle becomes an ellipse where
    // the scales differ.
    out.push_back(drawn(ellipseStroke(Box::fromCenter(p, 2 * r * fig.sx, 2 * r * fig.sy), colour), 800ms));
    pointLabels({p}, p + Pt{-1, 1});
    labelAt({p.x + 0.7 * r * fig.sx, p.y - 0.7 * r * fig.sy}, item.label);
  } else if (type == u"rect") {
    if (pts.size() < 2) return {};
    const Box b = Box::fromPoints(pts[0], pts[1]);
    out.push_back(drawn(shapeElement(colour, u"rectangle"_s, b.left, b.top, b.width(), b.height(), 2), 350ms));
    if (!item.label.isEmpty()) {
      const double s = fitSize(item.label, b.width() - 12);
      const double w = measure(item.label, s);
      out.push_back(drawn(textAt(item.label, colour, b.center().x - w / 2, b.center().y - 0.62 * s, s),
                          typing(item.label)));
    }
  } else if (type == u"label") {
    if (pts.empty()) return {};
    const QString text = item.label.isEmpty() ? item.points[0].label : item.label;
    if (text.isEmpty()) return {};
    out.push_back(drawn(textAt(text, colour, pts[0].x, pts[0].y - 11.16, 18), typing(text)));
  } else if (type == u"angle") {
    if (pts.size() < 3) return {};
    const Pt a = pts[0], v = pts[1], c = pts[2];
    // The middle point is the vertex. Angles are taken between board points, so the arc meets the
    // arms as drawn even when the two scales differ.
    const double alpha = std::atan2(a.y - v.y, a.x - v.x);
    double sweep = std::atan2(c.y - v.y, c.x - v.x) - alpha;
    // atan2 keeps the difference within one turn either way, so one correction is enough
    if (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
    // Leaves the smaller of the two angles: arms at 170 and -170 degrees differ by -340, which
    // becomes 20.
    if (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;
    std::vector<Pt> arc;
    for (int i = 0; i <= 16; ++i) {
      const double t = alpha + i * sweep / 16;
      arc.push_back(v + Pt{std::cos(t), std::sin(t)} * 26);
    }
    out.push_back(drawn(freedrawElement(arc, colour, 2), 350ms));
    const double mu = alpha + sweep / 2;
    labelAt(v + Pt{std::cos(mu), std::sin(mu)} * 32, item.label, {std::cos(mu), std::sin(mu)});
  }
  return out;
}

} // namespace kavrel
