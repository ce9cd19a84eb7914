/*
 * Paints a page's live elements through one view transform and turns drags, wheel notches and keys
 * into new views. Input handlers never write the view themselves: they compute a new one from the
 * current one and hand it to setView. The fitted_ flag decides whether a resize refits the page;
 * fitToPage sets it, and panning or zooming clears it. Pictures are decoded when first painted and
 * kept by file id until another page is set.
 */
#include "features/board/board_surface.h"

#include "core/content/lesson_layout.h"
#include "features/common/drag_scroll.h"
#include "features/common/image_rules.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

namespace kavrel::board {

namespace {

// Unreadable colours are ink; an empty one draws nothing.
QColor colourOf(const Json &e, const char *key, const QColor &fallback) {
  const QString text = strOf(e, key);
  if (text.isEmpty() || text == u"transparent") return Qt::transparent;
  const QColor c = QColor::fromString(text);
  return c.isValid() ? c : fallback;
}

double numOf(const Json &e, const char *key, double fallback = 0) {
  return lessonNum(e.is_object() ? e.value(key, Json()) : Json(), fallback);
}

QPen penOf(const Json &e) {
  QPen pen(colourOf(e, "strokeColor", QColor(0x1e, 0x1e, 0x1e)));
  // A negative width is raised to 0, which Qt draws as a one-pixel line whatever the scale.
  pen.setWidthF(std::max(0.0, numOf(e, "strokeWidth", 2)));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  const QString style = strOf(e, "strokeStyle");
  // Any style other than dotted, solid or empty comes out dashed.
  if (style == u"dotted") pen.setStyle(Qt::DotLine);
  else if (style != u"solid" && !style.isEmpty()) pen.setStyle(Qt::DashLine);
  return pen;
}

// Entries that are not at least a pair are skipped. The points are offsets from the element's x
// and y, which the caller adds.
std::vector<QPointF> pointsOf(const Json &e) {
  std::vector<QPointF> out;
  const Json &pts = e.value("points", Json());
  if (!pts.is_array()) return out;
  for (const Json &p : pts)
    if (p.is_array() && p.size() >= 2) out.emplace_back(lessonNum(p[0]), lessonNum(p[1]));
  return out;
}

void drawHead(QPainter &p, QPointF from, QPointF to, double size) {
  // The two barbs run back from the tip, 0.45 radians to either side of the line's direction. For
  // a line heading right to (100, 0) with size 14, they end near (87.4, 6.1) and (87.4, -6.1).
  const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
  for (double side : {-0.45, 0.45})
    p.drawLine(to, to - QPointF(std::cos(a + side), std::sin(a + side)) * size);
}

} // namespace

BoardSurface::BoardSurface(QWidget *parent) : QWidget(parent) {
  keepOwnDrag(this); // a drag draws or moves the board, never scrolls the page
  setAccessibleName(u"Board"_s);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(120, 80);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

std::optional<Box> BoardSurface::pageBounds(const BoardPage &page) {
  std::optional<Box> box;
  for (const Json *e : page.live()) {
    const Box b = elementBoundsOf(*e);
    box = box ? box->united(b) : b;
  }
  return box;
}

void BoardSurface::setPage(BoardPage page) {
  page_ = std::move(page);
  // The cache is keyed by file id alone, so pictures of the previous page must go before ids of
  // the new one are looked up.
  images_.clear();
  fitToPage();
}

void BoardSurface::fitToPage() {
  fitted_ = true;
  setView(BoardView::fit(pageBounds(page_), width(), height()));
}

void BoardSurface::setView(const BoardView &view) {
  // An equal view stops here, so listeners to viewChanged hear of real changes only.
  if (view == view_) return;
  view_ = view;
  update();
  Q_EMIT viewChanged();
}

void BoardSurface::resizeEvent(QResizeEvent *) {
  if (fitted_) setView(BoardView::fit(pageBounds(page_), width(), height()));
}

// A missing or undecodable picture is cached as a null image, so it is not decoded again at each
// paint. The reference points into the hash and may dangle after the next insertion; use it at
// once.
const QImage &BoardSurface::imageOf(const QString &fileId) {
  auto it = images_.find(fileId);
  if (it != images_.end()) return *it;
  QImage image;
  const std::string key = ss(fileId);
  if (page_.files.is_object() && page_.files.contains(key))
    if (const auto bytes = dataUrlBytes(strOf(page_.files[key], "dataURL"))) image.loadFromData(*bytes);
  return *images_.insert(fileId, image);
}

void BoardSurface::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Translating before scaling keeps the offset in widget pixels: with offset (20, 10) and scale
  // 2, scene point (5, 5) lands at (30, 20).
  p.translate(view_.offset.x, view_.offset.y);
  p.scale(view_.scale, view_.scale);
  for (const Json *ep : page_.live()) {
    const Json &e = *ep;
    const QString type = strOf(e, "type");
    const QRectF box(numOf(e, "x"), numOf(e, "y"), numOf(e, "width"), numOf(e, "height"));
    p.save();
    p.setOpacity(std::clamp(numOf(e, "opacity", 100), 0.0, 100.0) / 100);
    // The angle is in radians and turns the element about its box centre; the drawing code below
    // can then work as if it were upright.
    if (const double angle = numOf(e, "angle"); angle != 0) {
      const QPointF c = box.center();
      p.translate(c);
      p.rotate(angle * 180 / std::numbers::pi);
      p.translate(-c);
    }
    p.setPen(penOf(e));
    p.setBrush(colourOf(e, "backgroundColor", QColor(0x1e, 0x1e, 0x1e)));
    if (type == u"rectangle") {
      if (e.value("roundness", Json()).is_null()) p.drawRect(box);
      else p.drawRoundedRect(box, 8, 8);
    } else if (type == u"ellipse") {
      p.drawEllipse(box);
    } else if (type == u"diamond") {
      const QPointF c = box.center();
      p.drawPolygon(QPolygonF{{QPointF(c.x(), box.top()), QPointF(box.right(), c.y()), QPointF(c.x(), box.bottom()),
                               QPointF(box.left(), c.y())}});
    } else if (type == u"freedraw" || type == u"line" || type == u"arrow") {
      const QPointF origin(box.x(), box.y());
      QPainterPath path;
      const auto pts = pointsOf(e);
      for (size_t i = 0; i < pts.size(); ++i)
        i == 0 ? path.moveTo(origin + pts[i]) : path.lineTo(origin + pts[i]);
      // The background brush set above would otherwise fill the area an open stroke encloses.
      p.setBrush(Qt::NoBrush);
      // A path holding nothing but a moveTo draws nothing, so a single-point stroke is drawn as a
      // dot.
      if (pts.size() == 1) p.drawPoint(origin + pts[0]);
      p.drawPath(path);
      if (type == u"arrow" && pts.size() >= 2 && !e.value("endArrowhead", Json()).is_null())
        drawHead(p, origin + pts[pts.size() - 2], origin + pts.back(), 10 + p.pen().widthF() * 2);
    } else if (type == u"text") {
      double size = numOf(e, "fontSize");
      if (size <= 0) size = 20;
      double lineHeight = numOf(e, "lineHeight");
      if (lineHeight <= 0) lineHeight = 1.25;
      QFont font = p.font();
      font.setPixelSize(std::max(1, int(std::lround(size))));
      p.setFont(font);
      const QString align = strOf(e, "textAlign");
      const Qt::Alignment h = align == u"center" ? Qt::AlignHCenter : align == u"right" ? Qt::AlignRight : Qt::AlignLeft;
      const QStringList lines = strOf(e, "text").split(u'\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF line(box.x(), box.y() + double(i) * size * lineHeight, std::max(box.width(), 1.0), size * lineHeight);
        p.drawText(line, int(h | Qt::AlignVCenter) | Qt::TextDontClip, lines[i]);
      }
    } else if (type == u"image") {
      const QImage &img = imageOf(strOf(e, "fileId"));
      if (!img.isNull()) p.drawImage(box, img);
    }
    p.restore();
  }
}

void BoardSurface::mousePressEvent(QMouseEvent *ev) {
  if (ev->button() == Qt::LeftButton) dragFrom_ = ev->position();
}

void BoardSurface::mouseMoveEvent(QMouseEvent *ev) {
  if (!dragFrom_) return;
  const QPointF d = ev->position() - *dragFrom_;
  // The anchor follows the pointer, so each move pans by the distance since the last event rather
  // than since the press.
  dragFrom_ = ev->position();
  fitted_ = false;
  setView(view_.panned({d.x(), d.y()}));
}

void BoardSurface::mouseReleaseEvent(QMouseEvent *) { dragFrom_.reset(); }

void BoardSurface::wheelEvent(QWheelEvent *ev) {
  // Counts whole notches of 120: a delta of 240 zooms by 1.2 squared, 1.44, and -120 by 1/1.2.
  // Smaller deltas round to zero.
  const int steps = ev->angleDelta().y() / 120;
  if (steps == 0) return;
  fitted_ = false;
  setView(view_.zoomed({ev->position().x(), ev->position().y()}, std::pow(1.2, steps)));
  ev->accept();
}

void BoardSurface::keyPressEvent(QKeyEvent *ev) {
  const Pt centre{width() / 2.0, height() / 2.0};
  switch (ev->key()) {
  case Qt::Key_Plus:
  case Qt::Key_Equal:
    fitted_ = false;
    setView(view_.zoomed(centre, 1.2));
    return;
  case Qt::Key_Minus:
    fitted_ = false;
    setView(view_.zoomed(centre, 1 / 1.2));
    return;
  case Qt::Key_0:
    fitToPage();
    return;
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Up:
  case Qt::Key_Down: {
    const double step = 40;
    // The step has the sign of a drag: Left shifts the content 40 pixels to the right, which
    // brings what lies further left into sight.
    const Pt d{ev->key() == Qt::Key_Left ? step : ev->key() == Qt::Key_Right ? -step : 0,
               ev->key() == Qt::Key_Up ? step : ev->key() == Qt::Key_Down ? -step : 0};
    fitted_ = false;
    setView(view_.panned(d));
    return;
  }
  default:
    QWidget::keyPressEvent(ev);
  }
}

} // namespace kavrel::board
