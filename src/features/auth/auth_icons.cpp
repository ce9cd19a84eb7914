/*
 * Draws the sign-in icons and the wordmark with QPainter, either straight onto a given painter or
 * into pixmaps and icons. Icons are looked up by name through iconName(), except that the check is
 * painted in two layers, and so authIcon() makes its pixmaps here.
 */
#include "auth_icons.h"

#include "core/values/kv.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kavrel::auth {

// The enum value is the index, so the names must keep the order of AuthIcon: checkCircle is 14 and
// gives "check-circle". A new icon needs its name at the same place.
QString iconName(AuthIcon icon) {
  static const char *names[] = {"crown", "users", "graduation-cap", "users-round", "security", "lock",
                                "play", "mail", "building", "badge", "eye", "eye-off",
                                "error", "chevron", "check-circle", "arrow-forward"};
  return QString::fromLatin1(names[int(icon)]);
}

void paintAuthIcon(QPainter &p, AuthIcon icon, const QRectF &box, const QColor &color) {
  if (icon == AuthIcon::checkCircle) {
    // the sign-in's check is a filled disc with the tick cut out in white
    kvPaintIcon(p, u"check-disc"_s, box, color);
    // Painted after the disc and in the same box, or the disc would cover it.
    kvPaintIcon(p, u"check"_s, box, Qt::white);
    return;
  }
  kvPaintIcon(p, iconName(icon), box, color);
}

QPixmap authPixmap(AuthIcon icon, const QColor &color, int size, qreal dpr) {
  // The pixmap has size × dpr real pixels but is painted in logical units: size 24 at 2.0 gives 48
  // × 48 pixels, still drawn into a 24 × 24 box.
  QPixmap pm(QSize(size, size) * dpr);
  pm.setDevicePixelRatio(dpr);
  // A new pixmap's contents are undefined until it is filled.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  paintAuthIcon(p, icon, QRectF(0, 0, size, size), color);
  return pm;
}

QIcon authIcon(AuthIcon icon, const QColor &color, int size) {
  if (icon != AuthIcon::checkCircle) return kvKeyIcon(iconName(icon), color);
  QIcon out;
  // One pixmap for normal and one for double-density screens, so the icon stays sharp on both.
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
  // The mark is drawn on a 24 × 24 grid scaled to the box height: at a height of 48, u is 2 and
  // at(12, 8) lies 24 right and 16 down from the corner.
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
  // The outline is closed by now; this last stroke is the spine, from the top middle to the bottom
  // middle.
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
  // The mark takes one height and the gap 0.28 of it, so a 200 × 40 box leaves 200 - 51.2 = 148.8
  // for the name.
  const QRectF text(mark.right() + h * 0.28, box.top(), box.width() - h * 1.28, h);
  const QString first = u"Kavrel "_s;
  p.setPen(kvColor(Kv::ink));
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, first);
  // Measured with its trailing space, so the second word starts one space after the first.
  const double firstWidth = QFontMetricsF(font).horizontalAdvance(first);
  p.setPen(kvColor(Kv::accent));
  p.drawText(text.adjusted(firstWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u"Bot"_s);
  p.restore();
}

QPixmap lockupPixmap(int width, qreal dpr) {
  // Whole-number division keeps the 5:1 shape and rounds down: a width of 204 gives a height of
  // 40.
  const int height = width / 5;
  QPixmap pm(QSize(width, height) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  paintLockup(p, QRectF(0, 0, width, height));
  return pm;
}

} // namespace kavrel::auth
