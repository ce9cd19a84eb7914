/*
 * Paints the sign-in pictures with QPainter from fixed shapes and colours. The two widgets keep no
 * state of their own and call the free paint functions on each paint event. Those functions save
 * and restore the painter, while the helpers may leave pen and brush changed, so a helper must set
 * what it needs before drawing. Later shapes cover earlier ones, which makes the order of calls
 * part of the picture.
 */
#include "sign_in_backdrop.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <cmath>

namespace kavrel::auth {

using namespace Qt::StringLiterals;

namespace {

constexpr double pi = 3.14159265358979323846;

QColor rgb(unsigned v, double opacity = 1.0) {
  QColor c((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  c.setAlphaF(float(opacity));
  return c;
}

// Ten corners, 36 degrees apart and starting at the top, alternate between the full radius and
// 0.45 of it: r = 11 puts the inner ones at 4.95.
void star(QPainter &p, QPointF c, double r) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const double a = i * pi / 5 - pi / 2;
    const double d = i % 2 == 0 ? r : 0.45 * r;
    const QPointF pt(c.x() + d * std::cos(a), c.y() + d * std::sin(a));
    if (i == 0) path.moveTo(pt);
    else path.lineTo(pt);
  }
  path.closeSubpath();
  p.fillPath(path, rgb(0xF26522));
}

// Dashes 5 long every 10 along each contour; the last one is cut at the end.
void dashed(QPainter &p, const QPainterPath &path, const QColor &color) {
  // dashes of 5 and gaps of 5 along the curve, stroked at once (the pattern counts pen widths):
  // measuring the curve anew for every point cost more than all the rest of the first paint
  constexpr double width = 1.8;
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  // At a pen width of 1.8, a length of 5 is 5 / 1.8 = 2.78 pattern units. The round caps add 0.9
  // to each end of a dash, so the visible gap is about 3.2.
  pen.setDashPattern({5 / width, 5 / width});
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void bulbAndRays(QPainter &p, QPointF c) {
  QPen ray(rgb(0xE79B14), 2);
  ray.setCapStyle(Qt::RoundCap);
  p.setPen(ray);
  // y grows downwards, so these negative angles fan over the top from left to right in steps of 45
  // degrees.
  for (double a : {-pi, -3 * pi / 4, -pi / 2, -pi / 4, 0.0}) {
    const QPointF dir(std::cos(a), std::sin(a));
    p.drawLine(c + dir * 16, c + dir * 23);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(rgb(0xFFC24D));
  p.drawEllipse(c, 11, 11);
  p.setBrush(rgb(0xE79B14));
  p.drawRoundedRect(QRectF(c.x() - 5, c.y() + 13 - 3.5, 10, 7), 2, 2);
  QPen filament(rgb(0xE79B14), 1.5);
  p.setPen(filament);
  p.setBrush(Qt::NoBrush);
  const QPointF zig[] = {c + QPointF(-3.5, 2), c + QPointF(-1, -3), c + QPointF(1, 2), c + QPointF(3.5, -3)};
  p.drawPolyline(zig, 4);
}

// x is the middle of the figure and y its lower edge. The parts are fixed offsets from them, so
// the figure moves with its anchor but does not scale.
void student(QPainter &p, double x, double y) {
  p.setPen(Qt::NoPen);
  QPainterPath shirt;
  shirt.moveTo(x - 15, y);
  shirt.lineTo(x - 22, y);
  shirt.quadTo(x - 26, y - 30, x - 13, y - 40);
  shirt.lineTo(x + 13, y - 40);
  shirt.quadTo(x + 26, y - 30, x + 22, y);
  shirt.closeSubpath();
  p.fillPath(shirt, Qt::white);
  const QPointF lap[] = {{x - 22, y}, {x + 22, y}, {x + 20, y - 24}, {x - 20, y - 24}};
  p.setBrush(rgb(0x3F6DBF));
  p.drawPolygon(lap, 4);
  p.setBrush(rgb(0x2F55A0));
  for (int s : {-1, 1}) {
    const QPointF sleeve[] = {{x + 15 * s, y - 24}, {x + 9 * s, y - 24}, {x + 12 * s, y - 39}, {x + 17 * s, y - 38}};
    p.drawPolygon(sleeve, 4);
  }
  p.setBrush(rgb(0xF2C9A8));
  p.drawEllipse(QPointF(x, y - 74), 19, 19);
  QPainterPath hair;
  hair.moveTo(x - 19, y - 75);
  hair.arcTo(QRectF(x - 19, y - 94, 38, 38), 180, -180);
  hair.closeSubpath();
  p.fillPath(hair, rgb(0x3B2A22));
  p.setBrush(rgb(0x3B2A22));
  p.drawEllipse(QPointF(x + 1, y - 98), 8, 8);
  QPen band(Qt::white, 4.5);
  band.setCapStyle(Qt::RoundCap);
  p.setPen(band);
  p.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree, unlike arcTo, which takes degrees: 180 * 16 is the
  // upper half circle.
  p.drawArc(QRectF(x - 22, y - 96, 44, 44), 0, 180 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  for (int s : {-1, 1}) p.drawRoundedRect(QRectF(x + 21 * s - 4.5, y - 73 - 7.5, 9, 15), 4, 4);
  QPen smile(rgb(0x3B2A22, 0.7), 1.6);
  smile.setCapStyle(Qt::RoundCap);
  p.setPen(smile);
  // from 0.35 rad clockwise (downwards on screen) sweeping pi - 0.7
  QPainterPath arc;
  const QRectF mouth(x - 7, y - 77, 14, 14);
  // Qt counts angles anticlockwise, hence the minus signs: the arc starts at about -20 degrees and
  // sweeps about -140, along the lower side.
  arc.arcMoveTo(mouth, -0.35 * 180 / pi);
  arc.arcTo(mouth, -0.35 * 180 / pi, -(pi - 0.7) * 180 / pi);
  p.drawPath(arc);
  p.save();
  // The origin moves to the panel's middle so that it tilts about itself; restore() returns to
  // untilted coordinates for the hands, which are drawn over its edges.
  p.translate(x + 2, y - 16);
  p.rotate(-0.13 * 180 / pi);
  p.setPen(Qt::NoPen);
  p.setBrush(rgb(0x6B7B99));
  p.drawRoundedRect(QRectF(-23, -15, 46, 30), 4, 4);
  p.setBrush(rgb(0xE9F1FD));
  p.drawRoundedRect(QRectF(-20, -12, 40, 24), 2, 2);
  for (int j = 0; j < 3; ++j) {
    p.setBrush(rgb(0x0A55EB, 0.35 - 0.07 * j));
    p.drawRoundedRect(QRectF(QPointF(-16, 5 * j - 7), QPointF(10 - 6 * j, 5 * j - 4.6)), 1.2, 1.2);
  }
  p.restore();
  p.setPen(Qt::NoPen);
  p.setBrush(rgb(0xF2C9A8));
  for (int s : {-1, 1}) p.drawEllipse(QPointF(x + 22 * s, y - 13), 5.5, 5.5);
}

void caption(QPainter &p, double top, const QString &text, unsigned color, double size, double lineHeight) {
  QFont font(handwritingFamily());
  font.setPixelSize(int(std::lround(size)));
  font.setBold(true);
  p.setFont(font);
  p.setPen(rgb(color));
  const QStringList lines = text.split(u'\n');
  const double line = size * lineHeight;
  const double height = line * lines.size();
  p.save();
  // The tilt turns about the left end of the block's middle line. The first caption is 2 * 29.45 =
  // 58.9 high, so its pivot lies at 26 + 29.45 = 55.45.
  p.translate(22, 26 + top + height / 2);
  p.rotate(-0.055 * 180 / pi);
  const QFontMetricsF m(font);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Centres the font's own height in the line, which also works when the line is lower than the
    // font.
    const double baseline = -height / 2 + line * i + (line - m.height()) / 2 + m.ascent();
    p.drawText(QPointF(0, baseline), lines[i]);
  }
  p.restore();
}

} // namespace

QString handwritingFamily() {
  // The static runs the lookup once, so the font file is not registered again on every paint. The
  // first call needs an existing QGuiApplication, as font database calls do.
  static const QString family = [] {
    if (QFontDatabase::hasFamily(u"Caveat"_s)) return u"Caveat"_s;
    const int id = QFontDatabase::addApplicationFont(u":/kavrel/fonts/DancingScript-Bold.otf"_s);
    // addApplicationFont returns -1 when it cannot load the font; the generic name then leaves the
    // choice to Qt's font matching.
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? u"cursive"_s : families.first();
  }();
  return family;
}

// Shapes on the right are placed from w and those on the left from 0, at fixed distances from the
// top, so the height plays no part.
void paintBubbles(QPainter &p, double w, double) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const struct {
    QPointF c;
    double r, opacity;
  } circles[] = {{{w + 8, 92}, 66, 0.55}, {{w - 46, 176}, 15, 0.40}, {{24, 172}, 30, 0.48}, {{58, 130}, 11, 0.38}};
  for (const auto &c : circles) {
    p.setBrush(rgb(0xCFE2FA, c.opacity));
    p.drawEllipse(c.c, c.r, c.r);
  }
  star(p, QPointF(w - 52, 96), 11);
  QPainterPath curve;
  curve.moveTo(w - 40, 106);
  curve.quadTo(w - 8, 130, w - 34, 160);
  curve.quadTo(w - 52, 180, w - 30, 192);
  dashed(p, curve, rgb(0x8FB6E8, 0.75));
  p.restore();
}

void paintScene(QPainter &p, double w, double h) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath back;
  // The hills are fractions of the space and stretch with it. The back one comes first so that the
  // front one covers its foot.
  back.moveTo(0, 0.70 * h);
  back.quadTo(0.30 * w, 0.56 * h, 0.58 * w, 0.68 * h);
  back.quadTo(0.84 * w, 0.78 * h, w, 0.66 * h);
  back.lineTo(w, h);
  back.lineTo(0, h);
  back.closeSubpath();
  p.fillPath(back, rgb(0xDCEAFB));
  QPainterPath front;
  front.moveTo(0, 0.86 * h);
  front.quadTo(0.26 * w, 0.76 * h, 0.55 * w, 0.85 * h);
  front.quadTo(0.82 * w, 0.93 * h, w, 0.84 * h);
  front.lineTo(w, h);
  front.lineTo(0, h);
  front.closeSubpath();
  p.fillPath(front, rgb(0xC9DFF7));
  const double x = 0.72 * w;
  bulbAndRays(p, QPointF(x - 46, 0.17 * h));
  student(p, x, 0.9 * h);
  star(p, QPointF(x + 74, 0.74 * h), 8);
  p.restore();
}

void paintCaptions(QPainter &p) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Height of the first caption's two lines, 58.9; the second caption starts 2 below. The size and
  // factor must match those passed to caption().
  const double first = 31 * 0.95 * 2;
  caption(p, 0, u"Smarter\nLearning"_s, 0x0B1220, 31, 0.95);
  caption(p, first + 2, u"Better Futures"_s, 0xF26522, 29, 1.0);
  p.restore();
}

LoginBackdrop::LoginBackdrop(QWidget *parent) : QWidget(parent) {
  setObjectName(u"loginBackdrop"_s);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoginBackdrop::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, rgb(0xE9F2FE));
  g.setColorAt(0.45, rgb(0xF6FAFF));
  g.setColorAt(1, rgb(0xEFF6FE));
  p.fillRect(rect(), g);
  paintBubbles(p, width(), height());
}

LearningScene::LearningScene(int height, QWidget *parent) : QWidget(parent) {
  setObjectName(u"learningScene"_s);
  setFixedHeight(height);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The captions are painted pixels, so assistive tools can get the words only from this name.
  setAccessibleName(u"Smarter Learning, Better Futures"_s);
}

void LearningScene::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintScene(p, width(), height());
  paintCaptions(p);
}

} // namespace kavrel::auth
