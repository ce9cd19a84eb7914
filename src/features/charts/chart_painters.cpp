/*
 * Paints the chart widgets from a shared, read-only list of points, with positions taken from the
 * geometry functions. XYChart draws the grid and the value axis, then passes the painter, size and
 * maximum to the subclass's paintSeries(), which draws its shape and hands the x positions back to
 * paintLabels(). DonutChart stands apart: it paints ring and legend itself and sets its own height
 * from the number of points. A null list counts as an empty one throughout.
 */
#include "features/charts/chart_painters.h"

#include "features/charts/chart_geometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kavrel::charts {

namespace {
const QColor kGrid(0xE3, 0xEA, 0xF8);
const QColor kAxisText(0x6B, 0x76, 0x90);
const QColor kLegendText(0x4B, 0x5A, 0x75);
const QColor kInk(0x0B, 0x12, 0x20);
const QColor kLine(0x00, 0x54, 0xF8);

void drawOneLine(QPainter &p, const QRectF &box, Qt::Alignment align, const QString &text) {
  const QString shown = QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, box.width());
  p.drawText(box, int(align) | Qt::TextSingleLine, shown);
}
} // namespace

// Points are 1/72 inch, so the size follows the widget's logical DPI: 12 px at 96 DPI becomes 9
// pt.
QFont pixelFont(const QWidget *w, double px, int weight) {
  QFont f = w->font();
  f.setPointSizeF(px * 72.0 / w->logicalDpiY());
  f.setWeight(QFont::Weight(weight));
  return f;
}

XYChart::XYChart(Points points, QWidget *parent) : QWidget(parent), points_(std::move(points)) {
  setFixedHeight(int(axisHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void XYChart::setPoints(Points points) {
  // This compares the shared pointers, not the values. A new list with equal contents still
  // repaints, and a list changed in place behind the same pointer would not, so callers hand over
  // a new list for new data.
  if (points == points_) return;
  points_ = std::move(points);
  update();
}

void XYChart::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = width(), h = height();
  const double max = chartMax(points_ ? *points_ : std::vector<ChartPoint>{});
  p.setFont(pixelFont(this, 9.5));
  for (int k = 0; k <= 4; ++k) {
    const double y = gridY(k, h);
    p.setPen(QPen(kGrid, 1));
    p.drawLine(QPointF(plotLeft, y), QPointF(w, y));
    p.setPen(kAxisText);
    drawOneLine(p, QRectF(0, y - 6, 32, 14), Qt::AlignRight | Qt::AlignTop, compactNumber(gridValue(k, max)));
  }
  // The guard lets paintSeries() and paintLabels() dereference points() without a check of their
  // own. With no points, the grid still appears, scaled to a maximum of 1.
  if (points_ && !points_->empty()) paintSeries(p, w, h, max);
}

// xs must hold one x per point in list order, because the same index picks the label from
// points().
void XYChart::paintLabels(QPainter &p, const std::vector<double> &xs, double h) {
  p.setFont(pixelFont(this, 9.5));
  p.setPen(kAxisText);
  const size_t step = size_t(labelStep(xs.size()));
  for (size_t i = 0; i < xs.size(); i += step)
    drawOneLine(p, QRectF(xs[i] - 20, h - 17, 40, 14), Qt::AlignHCenter | Qt::AlignTop, (*points())[i].label);
}

void LineChart::paintSeries(QPainter &p, double w, double h, double max) {
  const auto &pts = *points();
  std::vector<double> xs;
  QPainterPath path;
  for (size_t i = 0; i < pts.size(); ++i) {
    const QPointF at(lineX(i, pts.size(), w), pointY(pts[i].value, max, h));
    xs.push_back(at.x());
    if (i == 0) path.moveTo(at);
    else path.lineTo(at);
  }
  QPen pen(kLine, 2.5);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // A single point leaves the path with a moveTo and no line, so just its dot shows. The dots are
  // painted afterwards to lie on top of the line.
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(kLine);
  for (size_t i = 0; i < pts.size(); ++i) p.drawEllipse(QPointF(xs[i], pointY(pts[i].value, max, h)), 3, 3);
  paintLabels(p, xs, h);
}

void BarChart::paintSeries(QPainter &p, double w, double h, double max) {
  const auto &pts = *points();
  std::vector<double> xs;
  p.setPen(Qt::NoPen);
  for (size_t i = 0; i < pts.size(); ++i) {
    const BarSpan bar = barSpan(i, pts.size(), w);
    xs.push_back(bar.centre);
    // A negative value puts its y below the baseline. Taking the smaller y as the top and the
    // absolute difference as the height keeps the rectangle's height from going negative.
    const double top = pointY(pts[i].value, max, h), bottom = baseline(h);
    const QRectF r(bar.centre - bar.width / 2, std::min(top, bottom), bar.width, std::fabs(bottom - top));
    // The radius shrinks with the bar so the curves never exceed its sides: a bar 2 px high gets a
    // radius of 2, and one of height 0 gets none.
    const double radius = std::min({4.0, r.width() / 2, r.height()});
    QPainterPath path;
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    p.fillPath(path, seriesColor(i));
  }
  paintLabels(p, xs, h);
}

DonutChart::DonutChart(Points points, QWidget *parent) : QWidget(parent), points_(std::move(points)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

void DonutChart::setPoints(Points points) {
  if (points == points_) return;
  points_ = std::move(points);
  // The height depends on the number of legend rows, so it has to be set again with each new list.
  setFixedHeight(sizeHint().height());
  update();
}

double DonutChart::legendLineHeight() const { return QFontMetricsF(pixelFont(this, 12)).height() + 6; }

// The ring's 120 px is the least height. If a legend line measured 21 px, five points would fit in
// that and six would raise it to 126.
QSize DonutChart::sizeHint() const {
  const size_t n = points_ ? points_->size() : 0;
  return {320, int(std::ceil(std::max(120.0, double(n) * legendLineHeight())))};
}

void DonutChart::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const std::vector<ChartPoint> empty;
  const auto &pts = points_ ? *points_ : empty;
  const double ring = 120, stroke = 0.18 * ring;
  const double top = (height() - ring) / 2;
  // A pen paints half its width on either side of the path. Insetting by half the stroke keeps the
  // ring's outer edge within the 120 px square.
  const QRectF circle = QRectF(0, top, ring, ring).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  const auto sweeps = donutSweeps(pts);
  QPen pen(kGrid, stroke);
  pen.setCapStyle(Qt::FlatCap);
  p.setBrush(Qt::NoBrush);
  if (sweeps.empty()) {
    p.setPen(pen);
    p.drawEllipse(circle);
  } else {
    double start = 90; // twelve o'clock; Qt counts counter-clockwise
    for (size_t i = 0; i < sweeps.size(); ++i) {
      pen.setColor(seriesColor(i));
      p.setPen(pen);
      // drawArc counts in sixteenths of a degree, and a negative span runs clockwise. A quarter
      // share sweeps 90 degrees, so it is drawn from 1440 with a span of -1440, and the next arc
      // starts at 0.
      p.drawArc(circle, int(std::round(start * 16)), -int(std::round(sweeps[i] * 16)));
      start -= sweeps[i];
    }
  }

  const double total = donutTotal(pts);
  const double left = ring + 16, lineH = legendLineHeight();
  const double legendW = width() - left;
  double y = std::max(0.0, (height() - lineH * double(pts.size())) / 2);
  const QFont label = pixelFont(this, 12), figure = pixelFont(this, 12, QFont::Bold);
  for (size_t i = 0; i < pts.size(); ++i, y += lineH) {
    // The row is inset by 3 px above and below, which takes up the 6 px that legendLineHeight()
    // adds to the font height.
    const QRectF row(left, y + 3, legendW, lineH - 6);
    p.setPen(Qt::NoPen);
    p.setBrush(seriesColor(i));
    p.drawRoundedRect(QRectF(row.left(), row.center().y() - 5, 10, 10), 3, 3);
    const QString fig = legendFigure(pts[i].value, total);
    p.setFont(figure);
    const double figW = QFontMetricsF(figure).horizontalAdvance(fig);
    p.setPen(kInk);
    p.drawText(QRectF(row.right() - figW, row.top(), figW, row.height()), Qt::AlignRight | Qt::AlignVCenter, fig);
    p.setFont(label);
    p.setPen(kLegendText);
    // The figure is measured first and keeps its full width. The label gets what is left after 18
    // px for the swatch and an 8 px gap, and is elided there; the clamp stops a narrow widget from
    // giving a negative width.
    drawOneLine(p, QRectF(row.left() + 18, row.top(), std::max(0.0, row.width() - 18 - figW - 8), row.height()),
                Qt::AlignLeft | Qt::AlignVCenter, pts[i].label);
  }
}

} // namespace kavrel::charts
