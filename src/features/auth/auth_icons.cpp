#include "auth_icons.h"

#include "core/values/kv.h"
#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kavrel::auth {

namespace {

void person(QPainterPath &path, double cx, double headY, double headR, double shoulders, double bottom) {
  path.addEllipse(QPointF(cx, headY), headR, headR);
  const double top = headY + headR + 2;
  path.moveTo(cx - shoulders, bottom);
  path.cubicTo(cx - shoulders, top, cx + shoulders, top, cx + shoulders, bottom);
}

// Strokes (and a few fills) on the 24 grid; the pen is already set.
void draw(QPainter &p, AuthIcon icon) {
  QPainterPath path;
  switch (icon) {
  case AuthIcon::crown:
    path.moveTo(3, 8);
    path.lineTo(7.5, 12);
    path.lineTo(12, 5);
    path.lineTo(16.5, 12);
    path.lineTo(21, 8);
    path.lineTo(19, 18);
    path.lineTo(5, 18);
    path.closeSubpath();
    path.moveTo(5, 21);
    path.lineTo(19, 21);
    break;
  case AuthIcon::users:
    person(path, 9, 8, 3.5, 6, 20);
    path.moveTo(16, 4.5);
    path.arcTo(13, 4.5, 7, 7, 90, -180);
    path.moveTo(17.5, 13.5);
    path.cubicTo(20.5, 14.5, 21.5, 17, 21.5, 20);
    break;
  case AuthIcon::graduationCap:
    path.moveTo(12, 4);
    path.lineTo(22, 9);
    path.lineTo(12, 14);
    path.lineTo(2, 9);
    path.closeSubpath();
    path.moveTo(6, 11);
    path.lineTo(6, 16);
    path.cubicTo(8, 19, 16, 19, 18, 16);
    path.lineTo(18, 11);
    path.moveTo(22, 9);
    path.lineTo(22, 15);
    break;
  case AuthIcon::usersRound:
    person(path, 9, 8, 4, 6.5, 21);
    path.addEllipse(QPointF(17, 9), 3, 3);
    path.moveTo(17, 14);
    path.cubicTo(20, 14, 22, 16.5, 22, 20);
    break;
  case AuthIcon::security:
    path.moveTo(12, 3);
    path.lineTo(19.5, 6);
    path.cubicTo(19.5, 13, 17, 18, 12, 21);
    path.cubicTo(7, 18, 4.5, 13, 4.5, 6);
    path.closeSubpath();
    path.moveTo(8.5, 12);
    path.lineTo(11, 14.5);
    path.lineTo(15.5, 9.5);
    break;
  case AuthIcon::lock:
    path.addRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
    path.moveTo(8, 11);
    path.lineTo(8, 7.5);
    path.arcTo(8, 3.5, 8, 8, 180, -180);
    path.lineTo(16, 11);
    break;
  case AuthIcon::play: {
    QPainterPath tri;
    tri.moveTo(7, 4.5);
    tri.lineTo(19.5, 12);
    tri.lineTo(7, 19.5);
    tri.closeSubpath();
    p.fillPath(tri, p.pen().color());
    p.drawPath(tri);
    return;
  }
  case AuthIcon::mail:
    path.addRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
    path.moveTo(3.5, 7);
    path.lineTo(12, 13);
    path.lineTo(20.5, 7);
    break;
  case AuthIcon::building:
    path.addRect(QRectF(5, 3, 14, 18));
    for (double y : {7.0, 11.0, 15.0}) {
      path.moveTo(9, y);
      path.lineTo(10, y);
      path.moveTo(14, y);
      path.lineTo(15, y);
    }
    path.moveTo(10.5, 21);
    path.lineTo(10.5, 18);
    path.lineTo(13.5, 18);
    path.lineTo(13.5, 21);
    break;
  case AuthIcon::badge:
    path.addRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
    path.addEllipse(QPointF(8.5, 11), 2.2, 2.2);
    path.moveTo(5.5, 16.5);
    path.cubicTo(6, 14, 11, 14, 11.5, 16.5);
    path.moveTo(14, 10);
    path.lineTo(18, 10);
    path.moveTo(14, 14);
    path.lineTo(17, 14);
    break;
  case AuthIcon::eye:
  case AuthIcon::eyeOff:
    path.moveTo(2, 12);
    path.cubicTo(5, 6, 19, 6, 22, 12);
    path.cubicTo(19, 18, 5, 18, 2, 12);
    path.addEllipse(QPointF(12, 12), 3, 3);
    if (icon == AuthIcon::eyeOff) {
      path.moveTo(4, 4);
      path.lineTo(20, 20);
    }
    break;
  case AuthIcon::error:
    path.addEllipse(QPointF(12, 12), 9, 9);
    path.moveTo(12, 7.5);
    path.lineTo(12, 13);
    path.moveTo(12, 16.3);
    path.lineTo(12, 16.5);
    break;
  case AuthIcon::chevron:
    path.moveTo(9, 6);
    path.lineTo(15, 12);
    path.lineTo(9, 18);
    break;
  case AuthIcon::checkCircle: {
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 10, 10);
    p.fillPath(disc, p.pen().color());
    QPen white = p.pen();
    white.setColor(Qt::white);
    p.setPen(white);
    path.moveTo(7.5, 12.5);
    path.lineTo(10.5, 15.5);
    path.lineTo(16.5, 9);
    break;
  }
  case AuthIcon::arrowForward:
    path.moveTo(4, 12);
    path.lineTo(20, 12);
    path.moveTo(14, 6);
    path.lineTo(20, 12);
    path.lineTo(14, 18);
    break;
  }
  p.drawPath(path);
}

} // namespace

QString iconName(AuthIcon icon) {
  static const char *names[] = {"crown", "users", "graduation-cap", "users-round", "security", "lock",
                                "play", "mail", "building", "badge", "eye", "eye-off",
                                "error", "chevron", "check-circle", "arrow-forward"};
  return QString::fromLatin1(names[int(icon)]);
}

void paintAuthIcon(QPainter &p, AuthIcon icon, const QRectF &box, const QColor &color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(box.topLeft());
  p.scale(box.width() / 24.0, box.height() / 24.0);
  QPen pen(color, 2);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  draw(p, icon);
  p.restore();
}

QPixmap authPixmap(AuthIcon icon, const QColor &color, int size, qreal dpr) {
  QPixmap pm(QSize(size, size) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  paintAuthIcon(p, icon, QRectF(0, 0, size, size), color);
  return pm;
}

QIcon authIcon(AuthIcon icon, const QColor &color, int size) {
  QIcon out;
  for (qreal dpr : {1.0, 2.0}) out.addPixmap(authPixmap(icon, color, size, dpr));
  return out;
}

void paintLockup(QPainter &p, const QRectF &box) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double h = box.height();
  // the mark: a blue rounded square with a white open book and an orange spark
  const QRectF mark(box.left(), box.top(), h, h);
  QLinearGradient fill(mark.topLeft(), mark.bottomRight());
  fill.setColorAt(0, QColor(0x2B, 0x6F, 0xF5));
  fill.setColorAt(1, kvColor(Kv::brand));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(mark, h * 0.26, h * 0.26);
  const double u = h / 24.0;
  QPainterPath book;
  const QPointF o = mark.topLeft();
  auto at = [&](double x, double y) { return o + QPointF(x * u, y * u); };
  book.moveTo(at(12, 8));
  book.cubicTo(at(9, 6.5), at(6.5, 6.5), at(5, 7.5));
  book.lineTo(at(5, 17.5));
  book.cubicTo(at(6.5, 16.5), at(9, 16.5), at(12, 18));
  book.cubicTo(at(15, 16.5), at(17.5, 16.5), at(19, 17.5));
  book.lineTo(at(19, 7.5));
  book.cubicTo(at(17.5, 6.5), at(15, 6.5), at(12, 8));
  book.lineTo(at(12, 18));
  QPen pen(Qt::white, 1.6 * u);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(book);
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(Kv::accent));
  p.drawEllipse(at(18.5, 5), 2.4 * u, 2.4 * u);
  // the name: "Kavrel" in ink, "Bot" in orange
  QFont font = kvFont(h * 0.52, 800);
  font.setPixelSize(int(h * 0.56));
  p.setFont(font);
  const QRectF text(mark.right() + h * 0.28, box.top(), box.width() - h * 1.28, h);
  const QString first = u"Kavrel "_s;
  p.setPen(kvColor(Kv::ink));
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, first);
  const double firstWidth = QFontMetricsF(font).horizontalAdvance(first);
  p.setPen(kvColor(Kv::accent));
  p.drawText(text.adjusted(firstWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u"Bot"_s);
  p.restore();
}

QPixmap lockupPixmap(int width, qreal dpr) {
  const int height = width / 5;
  QPixmap pm(QSize(width, height) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  paintLockup(p, QRectF(0, 0, width, height));
  return pm;
}

} // namespace kavrel::auth
