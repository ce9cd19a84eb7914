#include "features/common/kv_icons.h"

#include "features/common/kv_icon_paths.h"
#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kavrel {

namespace {

// Strokes on a 24-unit grid.
void draw(QPainter &p, KvIcon icon) {
  QPainterPath path;
  switch (icon) {
  case KvIcon::logout:
    path.moveTo(10, 4);
    path.lineTo(5, 4);
    path.lineTo(5, 20);
    path.lineTo(10, 20);
    path.moveTo(10, 12);
    path.lineTo(20, 12);
    path.moveTo(16, 8);
    path.lineTo(20, 12);
    path.lineTo(16, 16);
    break;
  case KvIcon::sparkles: {
    auto star = [&](double cx, double cy, double r) {
      path.moveTo(cx, cy - r);
      path.quadTo(cx, cy, cx + r, cy);
      path.quadTo(cx, cy, cx, cy + r);
      path.quadTo(cx, cy, cx - r, cy);
      path.quadTo(cx, cy, cx, cy - r);
    };
    star(10, 13, 8);
    star(18.5, 5.5, 3.5);
    p.fillPath(path, p.pen().color());
    return;
  }
  case KvIcon::cloudOff:
    path.moveTo(7, 18);
    path.lineTo(18, 18);
    path.arcTo(15, 11, 7, 7, -90, 180);
    path.arcTo(9, 5, 10, 10, 30, 150);
    path.arcTo(3, 10, 8, 8, 90, 180);
    path.moveTo(3, 3);
    path.lineTo(21, 21);
    break;
  case KvIcon::search:
    path.addEllipse(QPointF(10, 10), 6, 6);
    path.moveTo(14.5, 14.5);
    path.lineTo(20, 20);
    break;
  case KvIcon::plus:
    path.moveTo(12, 5);
    path.lineTo(12, 19);
    path.moveTo(5, 12);
    path.lineTo(19, 12);
    break;
  case KvIcon::back:
    path.moveTo(20, 12);
    path.lineTo(4, 12);
    path.moveTo(10, 6);
    path.lineTo(4, 12);
    path.lineTo(10, 18);
    break;
  case KvIcon::dropDown:
    path.moveTo(7, 10);
    path.lineTo(12, 15);
    path.lineTo(17, 10);
    break;
  case KvIcon::forward:
    path.moveTo(4, 12);
    path.lineTo(20, 12);
    path.moveTo(14, 6);
    path.lineTo(20, 12);
    path.lineTo(14, 18);
    break;
  case KvIcon::checkCircle:
    path.addEllipse(QPointF(12, 12), 9, 9);
    path.moveTo(8, 12.5);
    path.lineTo(11, 15.5);
    path.lineTo(16.5, 9.5);
    break;
  case KvIcon::warning:
    path.moveTo(12, 3);
    path.lineTo(22, 20);
    path.lineTo(2, 20);
    path.closeSubpath();
    path.moveTo(12, 9);
    path.lineTo(12, 14);
    path.moveTo(12, 16.8);
    path.lineTo(12, 17.2);
    break;
  case KvIcon::refresh:
    path.arcMoveTo(5, 5, 14, 14, 60);
    path.arcTo(5, 5, 14, 14, 60, 300);
    path.moveTo(15.5, 3);
    path.lineTo(15.5, 7.2);
    path.lineTo(19.5, 7.2);
    break;
  case KvIcon::close:
    path.moveTo(6, 6);
    path.lineTo(18, 18);
    path.moveTo(18, 6);
    path.lineTo(6, 18);
    break;
  default:
    drawMoreIcon(p, path, icon);
    break;
  }
  p.drawPath(path);
}

} // namespace

QPixmap kvPixmap(KvIcon icon, Argb color, int size, qreal dpr) {
  QPixmap pm(QSize(size, size) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 24.0, size / 24.0);
  QPen pen(kvColor(color), 2);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  draw(p, icon);
  return pm;
}

QIcon kvIcon(KvIcon icon, Argb color, int size) {
  QIcon out;
  out.addPixmap(kvPixmap(icon, color, size, 1.0));
  out.addPixmap(kvPixmap(icon, color, size, 2.0));
  return out;
}

} // namespace kavrel
