/*
 * Measures, hit-tests and paints board elements kept as loose JSON, and turns whole pages into PNG
 * bytes. Small readers give defaults for missing fields, and geometry, hit tests and painting
 * build on them. BoardImages decodes a page's pictures from the event loop and announces each with
 * changed(); until then the painter shows a tint in the picture's place. rasterisePage() runs the
 * same BoardPainter on an image, so exports share the drawing code.
 */
#include "features/board/board_painter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <numbers>

namespace kavrel::board {

namespace {

// An absent or non-numeric field reads as 0, so a missing opacity means 0 and not 100.
double d(const Json &e, const char *key) {
  if (!e.is_object()) return 0;
  auto it = e.find(key);
  return it != e.end() && it->is_number() ? it->get<double>() : 0;
}

double num(const Json &v) { return v.is_number() ? v.get<double>() : 0; }

bool isSet(const Json &e, const char *key) {
  if (!e.is_object()) return false;
  auto it = e.find(key);
  return it != e.end() && !it->is_null();
}

QString text(const Json &e, const char *key) {
  if (!e.is_object()) return {};
  auto it = e.find(key);
  if (it == e.end() || it->is_null()) return {};
  return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

const QColor kAccent(0x0A, 0x55, 0xEB);

QPen strokePen(const Json &e) {
  QPen pen(boardColour(e.value("strokeColor", Json()), d(e, "opacity")));
  // A width of 0 would give Qt's cosmetic pen, one pixel wide at every zoom, so the width never
  // falls below 0.5.
  pen.setWidthF(std::max(0.5, d(e, "strokeWidth")));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double len2 = QPointF::dotProduct(ab, ab);
  if (len2 == 0) return std::hypot(p.x() - a.x(), p.y() - a.y());
  // t is the nearest place along the segment, held to its ends. From (0, 0) to (10, 0), the point
  // (5, 3) gives t = 0.5 and distance 3; (13, 4) gives 1.3, cut to 1, and distance 5.
  const double t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
  const QPointF q = a + ab * t;
  return std::hypot(p.x() - q.x(), p.y() - q.y());
}

bool hits(const Json &e, QPointF p, double slop) {
  const QString type = text(e, "type");
  if (type == u"freedraw" || type == u"line" || type == u"arrow") {
    const auto pts = elementPoints(e);
    if (pts.empty()) return false;
    if (pts.size() == 1) return std::hypot(p.x() - pts[0].x(), p.y() - pts[0].y()) <= slop;
    // Strokes are hit by distance to a segment: a width of 2 with a slop of 6 reaches 8 from the
    // centre line.
    const double reach = d(e, "strokeWidth") + slop;
    for (size_t i = 1; i < pts.size(); ++i)
      if (distanceToSegment(p, pts[i - 1], pts[i]) <= reach) return true;
    return false;
  }
  const QRectF b = elementBounds(e).adjusted(-slop, -slop, slop, slop);
  return p.x() >= b.left() && p.x() < b.right() && p.y() >= b.top() && p.y() < b.bottom();
}

// The right and bottom edges count as outside. The rectangle must be normalised: one with a
// negative width holds no point.
bool inside(QPointF p, const QRectF &r) {
  return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// Draws with the pen already set on p. The arms open 0.5 rad, about 29 degrees, to each side and
// are 4 pen widths long but at least 10: width 2 gives 10, width 4 gives 16.
void head(QPainter &p, QPointF from, QPointF tip) {
  if (from == tip) return;
  const double a = std::atan2(tip.y() - from.y(), tip.x() - from.x());
  const double size = std::max(10.0, 4 * p.pen().widthF());
  QPainterPath v;
  v.moveTo(tip - QPointF(std::cos(a - 0.5), std::sin(a - 0.5)) * size);
  v.lineTo(tip);
  v.lineTo(tip - QPointF(std::cos(a + 0.5), std::sin(a + 0.5)) * size);
  p.setBrush(Qt::NoBrush);
  p.drawPath(v);
}

} // namespace

// Eight hex digits are read with alpha first, and that alpha is multiplied by opacity, which runs
// from 0 to 100. "#0af" becomes ff00aaff; "80ff0000" at opacity 50 gives 128 / 255 * 0.5, about
// 0.25. Text that is no hex number gives a dark grey.
QColor boardColour(const Json &value, double opacity) {
  QString t = value.is_null() ? QString() : value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                              : QString::fromStdString(value.dump());
  t = t.trimmed();
  if (t.isEmpty() || t == u"transparent") return Qt::transparent;
  if (t.startsWith(u'#')) t.remove(0, 1);
  if (t.size() == 3) {
    const QChar c[] = {t[0], t[0], t[1], t[1], t[2], t[2]};
    t = QString(c, 6);
  }
  if (t.size() == 6) t.prepend(u"ff"_s);
  bool ok = false;
  const qulonglong n = t.toULongLong(&ok, 16);
  if (!ok) return QColor(0x1e, 0x1e, 0x1e);
  QColor c(int((n >> 16) & 0xff), int((n >> 8) & 0xff), int(n & 0xff));
  c.setAlphaF(float(std::clamp(double((n >> 24) & 0xff) / 255 * opacity / 100, 0.0, 1.0)));
  return c;
}

QRectF elementBounds(const Json &e) {
  const double x = d(e, "x"), y = d(e, "y"), w = d(e, "width"), h = d(e, "height");
  // Negative sizes are turned round: x = 10 with width -4 becomes left 6, width 4. The hit tests
  // rely on this.
  return {std::min(x, x + w), std::min(y, y + h), std::abs(w), std::abs(h)};
}

std::vector<QPointF> elementPoints(const Json &e) {
  std::vector<QPointF> out;
  if (!e.is_object() || !e.contains("points") || !e["points"].is_array()) return out;
  // Points are stored relative to the element's x and y. Malformed entries are dropped, so callers
  // must check the count.
  const double x = d(e, "x"), y = d(e, "y");
  for (const Json &p : e["points"])
    if (p.is_array() && p.size() >= 2) out.emplace_back(x + num(p[0]), y + num(p[1]));
  return out;
}

std::optional<QRectF> pageBounds(const BoardPage &page) {
  std::optional<QRectF> box;
  for (const Json *e : page.live()) {
    const QRectF b = elementBounds(*e);
    // Joined by hand because QRectF::united() skips a null rectangle, while an element without
    // width and height still stretches the box here.
    if (!box) box = b;
    else box = QRectF(QPointF(std::min(box->left(), b.left()), std::min(box->top(), b.top())),
                      QPointF(std::max(box->right(), b.right()), std::max(box->bottom(), b.bottom())));
  }
  return box;
}

const Json *elementAt(const BoardPage &page, QPointF point, double slop) {
  const auto live = page.live();
  // Later elements are painted on top, so the search runs backwards and the topmost hit wins.
  // Locked ones are passed over, which lets a click reach what lies under them.
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    const Json &e = **it;
    if (e.value("locked", Json()) == Json(true)) continue;
    if (hits(e, point, slop)) return &e;
  }
  return nullptr;
}

QSet<QString> elementsIn(const BoardPage &page, const QRectF &rect) {
  QSet<QString> out;
  for (const Json *e : page.live()) {
    if (e->value("locked", Json()) == Json(true)) continue;
    const QRectF b = elementBounds(*e);
    if (inside(b.topLeft(), rect) && inside(b.bottomRight(), rect)) out.insert(text(*e, "id"));
  }
  return out;
}

// Cuts the path into separate pieces, to be stroked with an ordinary solid pen. At width 2, dashed
// is 8 on and 6 off, dotted 2 on and 4 off; any style other than solid and dotted is dashed.
QPainterPath styledPath(const QPainterPath &path, const Json &e) {
  const QString style = isSet(e, "strokeStyle") ? text(e, "strokeStyle") : u"solid"_s;
  if (style == u"solid") return path;
  const double w = std::max(1.0, d(e, "strokeWidth"));
  const double dash = style == u"dotted" ? w : 4 * w;
  const double gap = style == u"dotted" ? 2 * w : 3 * w;
  QPainterPath out;
  for (const QPolygonF &contour : path.toSubpathPolygons()) {
    // walk the contour's segments, emitting [start, start + dash) every dash + gap
    std::vector<double> at{0};
    // at[i] is the distance along the contour to its point i. A lone point leaves length 0, so the
    // loop below never calls pointAt, which needs a segment.
    for (qsizetype i = 1; i < contour.size(); ++i) {
      const QPointF s = contour[i] - contour[i - 1];
      at.push_back(at.back() + std::hypot(s.x(), s.y()));
    }
    const double length = at.back();
    const auto pointAt = [&](double t) {
      size_t i = 1;
      while (i + 1 < at.size() && at[i] < t) ++i;
      const double seg = at[i] - at[i - 1];
      const double f = seg > 0 ? (t - at[i - 1]) / seg : 0;
      return contour[qsizetype(i - 1)] + (contour[qsizetype(i)] - contour[qsizetype(i - 1)]) * f;
    };
    // Dashed at width 2, a contour of length 20 gives the pieces 0 to 8 and 14 to 20, the second
    // cut short by the end.
    for (double t = 0; t < length; t += dash + gap) {
      const double end = std::min(t + dash, length);
      out.moveTo(pointAt(t));
      // Keeps the corners that fall inside a dash, so that it bends with the contour instead of
      // cutting across.
      for (size_t i = 1; i < at.size(); ++i)
        if (at[i] > t && at[i] < end) out.lineTo(contour[qsizetype(i)]);
      out.lineTo(pointAt(end));
    }
  }
  return out;
}

// ---- text ---------------------------------------------------------------------------------

BoardText boardTextPainter(const Json &e) {
  BoardText t;
  double size = d(e, "fontSize");
  if (size == 0) size = 20;
  double factor = d(e, "lineHeight");
  if (factor == 0) factor = 1.25;
  t.font = QFont(u"Inter"_s);
  t.font.setPixelSize(std::max(1, int(std::lround(std::abs(size)))));
  t.colour = boardColour(e.value("strokeColor", Json()), d(e, "opacity"));
  const QString align = text(e, "textAlign");
  t.align = align == u"center" ? Qt::AlignHCenter : align == u"right" ? Qt::AlignRight : Qt::AlignLeft;
  t.lines = text(e, "text").split(u'\n');
  // The step uses the unrounded size: 20 * 1.25 = 25, so three lines are 75 high. Empty text still
  // counts as one line.
  t.lineStep = std::abs(size) * factor;
  const QFontMetricsF fm(t.font);
  double width = 0;
  for (const QString &line : t.lines) width = std::max(width, fm.horizontalAdvance(line));
  t.size = {width, t.lineStep * double(t.lines.size())};
  return t;
}

void BoardText::paint(QPainter &p, QPointF topLeft) const {
  p.setFont(font);
  p.setPen(colour);
  const QFontMetricsF fm(font);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const double w = fm.horizontalAdvance(lines[i]);
    const double dx = align == Qt::AlignHCenter ? (size.width() - w) / 2 : align == Qt::AlignRight ? size.width() - w : 0;
    const double top = topLeft.y() + double(i) * lineStep;
    p.drawText(QPointF(topLeft.x() + dx, top + (lineStep - fm.height()) / 2 + fm.ascent()), lines[i]);
  }
}

double boardTextWidth(const QString &t, double fontSize) {
  // Measures through the code that lays out painted text, so that width and drawing agree; colour
  // and opacity do not affect the result.
  return boardTextPainter(Json{{"text", t.toStdString()}, {"fontSize", fontSize}, {"lineHeight", 1.25},
                               {"strokeColor", "#1e1e1e"}, {"opacity", 100}})
      .size.width();
}

// ---- pictures -----------------------------------------------------------------------------

const QImage *BoardImages::at(const QString &fileId) const {
  auto it = decoded_.constFind(fileId);
  return it == decoded_.constEnd() ? nullptr : &*it;
}

void BoardImages::prime(const BoardPage &page) {
  if (disposed_ || !page.files.is_object()) return;
  for (auto it = page.files.begin(); it != page.files.end(); ++it) {
    const QString id = QString::fromStdString(it.key());
    if (decoded_.contains(id) || pending_.contains(id)) continue;
    if (!it.value().is_object() || !it.value().contains("dataURL") || !it.value()["dataURL"].is_string()) continue;
    pending_.insert(id);
    const QString url = QString::fromStdString(it.value()["dataURL"].get<std::string>());
    // A zero timer puts each decode in its own event, so prime() returns without decoding. With
    // this as context the call is dropped if the object dies, and the copied url does not depend
    // on the page.
    QTimer::singleShot(0, this, [this, id, url] { decode(id, url); });
  }
}

void BoardImages::decode(const QString &fileId, const QString &dataUrl) {
  // Removed before the early returns, so that a later prime() can queue a picture whose decoding
  // failed.
  pending_.remove(fileId);
  if (disposed_) return;
  const qsizetype comma = dataUrl.indexOf(u',');
  if (comma < 0) return;
  const QByteArray bytes = QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1());
  QImage image;
  if (!image.loadFromData(bytes) || image.isNull()) return;
  decoded_.insert(fileId, image);
  Q_EMIT changed();
}

void BoardImages::dispose() {
  // Decodes already queued still fire, and stop at this flag.
  disposed_ = true;
  decoded_.clear();
  pending_.clear();
}

// ---- painting -----------------------------------------------------------------------------

void BoardPainter::paintElement(QPainter &p, const Json &e) const {
  p.save();
  const QRectF bounds = elementBounds(e);
  if (const double angle = d(e, "angle"); angle != 0) {
    // Moves the middle of the bounds to the origin, rotates and moves back. The stored angle is in
    // radians, while QPainter wants degrees.
    p.translate(bounds.center());
    p.rotate(angle * 180 / std::numbers::pi);
    p.translate(-bounds.center());
  }
  const QString type = text(e, "type");
  const QPen pen = strokePen(e);
  if (type == u"freedraw") {
    const auto pts = elementPoints(e);
    if (pts.size() == 1) {
      const double r = std::max(1.0, d(e, "strokeWidth")) / 2;
      p.setPen(Qt::NoPen);
      p.setBrush(pen.color());
      p.drawEllipse(pts[0], r, r);
    } else if (pts.size() >= 2) {
      QPainterPath path(pts[0]);
      // Inner points act as control points and the curve passes through the midpoints, which
      // smooths the corners. Three points curve round the second to the middle of the last two,
      // then run straight to the third; two points give a plain line.
      for (size_t i = 1; i + 1 < pts.size(); ++i) path.quadTo(pts[i], (pts[i] + pts[i + 1]) / 2);
      path.lineTo(pts.back());
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawPath(styledPath(path, e));
    }
  } else if (type == u"line" || type == u"arrow") {
    const auto pts = elementPoints(e);
    if (pts.size() >= 2) {
      QPainterPath path(pts[0]);
      for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawPath(styledPath(path, e));
      if (type == u"arrow") {
        // The neighbouring point gives the direction. Heads stay solid when the shaft is dashed,
        // and any non-null value draws the same head.
        if (isSet(e, "endArrowhead")) head(p, pts[pts.size() - 2], pts.back());
        if (isSet(e, "startArrowhead")) head(p, pts[1], pts[0]);
      }
    }
  } else if (type == u"rectangle" || type == u"diamond" || type == u"ellipse") {
    QPainterPath shape;
    if (type == u"ellipse") {
      shape.addEllipse(bounds);
    } else if (type == u"diamond") {
      const QPointF c = bounds.center();
      shape.moveTo(c.x(), bounds.top());
      shape.lineTo(bounds.right(), c.y());
      shape.lineTo(c.x(), bounds.bottom());
      shape.lineTo(bounds.left(), c.y());
      shape.closeSubpath();
    } else {
      // A quarter of the shorter side, at most 32: 200 by 100 gives 25, 300 by 200 gives 32.
      const double r = isSet(e, "roundness") ? std::min(32.0, std::min(bounds.width(), bounds.height()) * 0.25) : 0;
      shape.addRoundedRect(bounds, r, r);
    }
    const QColor fill = boardColour(e.value("backgroundColor", Json()), d(e, "opacity"));
    if (fill.alpha() > 0) p.fillPath(shape, fill);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(styledPath(shape, e));
  } else if (type == u"text") {
    boardTextPainter(e).paint(p, {d(e, "x"), d(e, "y")});
  } else if (type == u"image") {
    const QImage *img = images && isSet(e, "fileId") && e["fileId"].is_string() ? images->at(text(e, "fileId")) : nullptr;
    if (img) {
      p.setOpacity(std::clamp(d(e, "opacity") / 100, 0.0, 1.0));
      p.drawImage(bounds, *img);
    } else {
      p.fillRect(bounds, QColor(0x0A, 0x55, 0xEB, 0x0F));
    }
  }
  p.restore();
}

void BoardPainter::paint(QPainter &p) const {
  if (!page) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Translating before scaling keeps the offset in target pixels: with offset 5 and scale 2, board
  // x 10 lands on 25.
  p.translate(view.offset.x, view.offset.y);
  p.scale(view.scale, view.scale);
  const auto live = page->live();
  for (const Json *e : live) paintElement(p, *e);
  if (draft) paintElement(p, *draft);
  // One target pixel in board units, which keeps the outlines equally thin at any zoom. view.scale
  // must not be 0.
  const double px = 1 / view.scale;
  if (!selected.isEmpty()) {
    QPen outline(kAccent);
    outline.setWidthF(px);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    for (const Json *e : live)
      if (selected.contains(text(*e, "id"))) p.drawRect(elementBounds(*e).adjusted(-4 * px, -4 * px, 4 * px, 4 * px));
  }
  if (marquee) {
    p.fillRect(*marquee, QColor(0x0A, 0x55, 0xEB, 0x14));
    QPen outline(kAccent);
    outline.setWidthF(px);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawRect(*marquee);
  }
  p.restore();
}

QSize rasterSize(const QRectF &r) {
  // Shrinks to a longest side of 2400 and never enlarges: 4800 by 1200 gives 2400 by 600. The
  // lower limit of 1 keeps a very thin area from rounding to nothing.
  const double s = std::min(1.0, 2400 / std::max(r.width(), r.height()));
  return {std::max(1, int(std::lround(r.width() * s))), std::max(1, int(std::lround(r.height() * s)))};
}

std::optional<QByteArray> rasterisePage(const BoardPage &page, const BoardImages *images, std::optional<QRectF> clip) {
  std::optional<QRectF> r = clip ? clip : pageBounds(page);
  if (!r || r->left() >= r->right() || r->top() >= r->bottom()) return std::nullopt;
  // A clip is taken exactly; only the page's own box gets a margin.
  if (!clip) r = r->adjusted(-24, -24, 24, 24);
  // Must be the factor rasterSize() uses, or the drawing would not fit the image.
  const double s = std::min(1.0, 2400 / std::max(r->width(), r->height()));
  const QSize size = rasterSize(*r);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  {
    // The block ends the painter before the image is saved. White goes first because a new QImage
    // is uninitialised. Pictures not yet decoded come out as the tint, so prime them and let the
    // event loop run before exporting.
    QPainter p(&image);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.scale(s, s);
    p.translate(-r->left(), -r->top());
    BoardPainter{.page = &page, .images = images}.paint(p);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG") || png.isEmpty()) return std::nullopt;
  return png;
}

} // namespace kavrel::board
