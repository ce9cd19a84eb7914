/*
 * Appends the outlines of many icons to a caller's path, and finds icons by text name.
 * drawMoreIcon chooses the figures by enum value, in coordinates of a 24-unit square with y
 * growing downwards; whatever the path already held stays in it. Small helpers append recurring
 * shapes such as circles, torsos and arrows to that same path. kvIconNamed shares no state with
 * the drawing: it maps a name to an enum value through a fixed list.
 */
#include "features/common/kv_icon_paths.h"

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

void head(QPainterPath &path, double cx, double cy, double r) { path.addEllipse(QPointF(cx, cy), r, r); }

void shoulders(QPainterPath &path, double left, double right, double top, double bottom) {
  path.moveTo(left, bottom);
  path.cubicTo(left, top, right, top, right, bottom);
}

// The shaft and the tip are separate subpaths, and y grows downwards, so `top` must be the smaller
// number. For upload the tip is at (12, 4) and its wings start 4 units out and down, at (8, 8) and
// (16, 8).
void arrowUp(QPainterPath &path, double x, double top, double bottom) {
  path.moveTo(x, bottom);
  path.lineTo(x, top);
  path.moveTo(x - 4, top + 4);
  path.lineTo(x, top);
  path.lineTo(x + 4, top + 4);
}

} // namespace

void drawMoreIcon(QPainter &p, QPainterPath &path, KvIcon icon) {
  switch (icon) {
  case KvIcon::camera:
    path.addRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
    path.moveTo(8, 7);
    path.lineTo(9.5, 4);
    path.lineTo(14.5, 4);
    path.lineTo(16, 7);
    head(path, 12, 13.5, 3.5);
    break;
  case KvIcon::upload:
    arrowUp(path, 12, 4, 15);
    path.moveTo(4, 15);
    path.lineTo(4, 20);
    path.lineTo(20, 20);
    path.lineTo(20, 15);
    break;
  case KvIcon::uploadFile:
    path.moveTo(14, 3);
    path.lineTo(6, 3);
    path.lineTo(6, 21);
    path.lineTo(18, 21);
    path.lineTo(18, 7);
    // Closing draws the slanted corner of the sheet, from (18, 7) back to (14, 3).
    path.closeSubpath();
    arrowUp(path, 12, 11, 18);
    break;
  case KvIcon::person:
    head(path, 12, 8, 4);
    shoulders(path, 4.5, 19.5, 12.5, 20.5);
    break;
  case KvIcon::users:
    head(path, 9, 8, 3.5);
    shoulders(path, 2.5, 15.5, 12.5, 20);
    path.moveTo(15.5, 4.8);
    // The arc runs on a circle centred at (16.5, 8) with radius 3.5, level with the first head. A
    // negative sweep goes clockwise, so it passes from just left of the top, round the right side,
    // to just left of the bottom. arcTo joins the current point to the arc's start at about (15.9,
    // 4.6), so the moveTo before it must stay close or a visible line appears.
    path.arcTo(13, 4.5, 7, 7, 100, -200);
    path.moveTo(18, 13.5);
    path.quadTo(21.5, 15, 21.5, 20);
    break;
  case KvIcon::personRemove:
    head(path, 10, 8, 4);
    shoulders(path, 2.5, 17.5, 12.5, 20.5);
    path.moveTo(17, 9);
    path.lineTo(22, 9);
    break;
  case KvIcon::image:
    path.addRoundedRect(QRectF(3, 4, 18, 16), 2.5, 2.5);
    head(path, 8.5, 9, 1.6);
    path.moveTo(3.5, 18);
    path.lineTo(9.5, 12.5);
    path.lineTo(13, 15.5);
    path.lineTo(16, 12.5);
    path.lineTo(20.5, 17);
    break;
  case KvIcon::brokenImage:
    path.moveTo(3, 12);
    path.lineTo(3, 4);
    path.lineTo(21, 4);
    path.lineTo(21, 11);
    path.moveTo(21, 15);
    path.lineTo(21, 20);
    path.lineTo(3, 20);
    path.lineTo(3, 16);
    // The jagged edge starts and ends where the lower part of the frame does, at (3, 16) and (21,
    // 15). The upper part stops 4 units higher on both sides, which leaves the gap.
    path.moveTo(3, 16);
    path.lineTo(8, 11);
    path.lineTo(12, 15);
    path.lineTo(16, 11);
    path.lineTo(21, 15);
    break;
  case KvIcon::school:
    path.moveTo(2, 10);
    path.lineTo(12, 4);
    path.lineTo(22, 10);
    path.moveTo(5, 10);
    path.lineTo(5, 20);
    path.lineTo(19, 20);
    path.lineTo(19, 10);
    path.moveTo(10, 20);
    path.lineTo(10, 14);
    path.lineTo(14, 14);
    path.lineTo(14, 20);
    break;
  case KvIcon::torch:
    path.moveTo(7, 3);
    path.lineTo(17, 3);
    path.lineTo(17, 7);
    path.lineTo(14.5, 11);
    path.lineTo(14.5, 21);
    path.lineTo(9.5, 21);
    path.lineTo(9.5, 11);
    path.lineTo(7, 7);
    path.closeSubpath();
    path.moveTo(7, 7);
    path.lineTo(17, 7);
    path.moveTo(12, 13);
    path.lineTo(12, 15);
    break;
  case KvIcon::privacy:
    path.moveTo(12, 3);
    path.lineTo(19.5, 6);
    // The two curves mirror each other about x = 12 and meet at the point (12, 21), so a change to
    // one needs the same change in the other.
    path.cubicTo(19.5, 14, 16, 18.5, 12, 21);
    path.cubicTo(8, 18.5, 4.5, 14, 4.5, 6);
    path.closeSubpath();
    path.moveTo(9, 12);
    path.lineTo(11.2, 14.2);
    path.lineTo(15.5, 9.8);
    break;
  case KvIcon::openInNew:
    path.moveTo(11, 5);
    path.lineTo(5, 5);
    path.lineTo(5, 19);
    path.lineTo(19, 19);
    path.lineTo(19, 13);
    path.moveTo(13, 4);
    path.lineTo(20, 4);
    path.lineTo(20, 11);
    path.moveTo(20, 4);
    path.lineTo(11, 13);
    break;
  case KvIcon::document:
    path.moveTo(14, 3);
    path.lineTo(6, 3);
    path.lineTo(6, 21);
    path.lineTo(18, 21);
    path.lineTo(18, 7);
    path.closeSubpath();
    path.moveTo(9, 12);
    path.lineTo(15, 12);
    path.moveTo(9, 16);
    path.lineTo(15, 16);
    break;
  case KvIcon::trash:
    path.moveTo(4, 7);
    path.lineTo(20, 7);
    path.moveTo(9, 7);
    path.lineTo(9, 4);
    path.lineTo(15, 4);
    path.lineTo(15, 7);
    path.moveTo(6, 7);
    path.lineTo(7, 20);
    path.lineTo(17, 20);
    path.lineTo(18, 7);
    break;
  case KvIcon::wallet:
    path.addRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
    path.moveTo(5, 6);
    path.lineTo(16, 3);
    path.lineTo(17, 6);
    // The clasp ends at x = 15 + 6 = 21, on the right edge of the body (3 + 18).
    path.addRoundedRect(QRectF(15, 11, 6, 4), 1.5, 1.5);
    break;
  case KvIcon::eye:
    path.moveTo(2, 12);
    // A quadratic curve goes only halfway to its control point: with controls at y = 2 and y = 22
    // the lids reach 7 and 17, leaving 2 units above and below the iris.
    path.quadTo(12, 2, 22, 12);
    path.quadTo(12, 22, 2, 12);
    head(path, 12, 12, 3);
    break;
  case KvIcon::graduationCap:
    path.moveTo(2, 9);
    path.lineTo(12, 4);
    path.lineTo(22, 9);
    path.lineTo(12, 14);
    path.closeSubpath();
    path.moveTo(6, 11);
    path.lineTo(6, 16);
    path.quadTo(12, 20, 18, 16);
    path.lineTo(18, 11);
    path.moveTo(22, 9);
    path.lineTo(22, 15);
    break;
  case KvIcon::layers:
    path.moveTo(12, 3);
    path.lineTo(21, 8);
    path.lineTo(12, 13);
    path.lineTo(3, 8);
    path.closeSubpath();
    // The lower sheets repeat the front edges of the top one, moved down by 4.5 and 8.5 units.
    path.moveTo(3, 12.5);
    path.lineTo(12, 17.5);
    path.lineTo(21, 12.5);
    path.moveTo(3, 16.5);
    path.lineTo(12, 21.5);
    path.lineTo(21, 16.5);
    break;
  case KvIcon::award:
    head(path, 12, 9, 6);
    // The ribbon begins just under the rim of the disc, which at x = 8.5 lies at about y = 13.9.
    path.moveTo(8.5, 14);
    path.lineTo(7, 22);
    path.lineTo(12, 19.5);
    path.lineTo(17, 22);
    path.lineTo(15.5, 14);
    break;
  // Other icons leave the path as it was, and the caller gets no sign of it.
  default:
    break;
  }
  (void)p;
}

std::optional<KvIcon> kvIconNamed(const QString &name) {
  // Built once, on the first call. Names are matched whole and case-sensitively, and may differ
  // from the enum's: "user" gives person and "file-text" gives document. An empty name matches
  // nothing.
  static const std::vector<std::pair<QString, KvIcon>> names{
      {u"wallet"_s, KvIcon::wallet},       {u"eye"_s, KvIcon::eye},
      {u"triangle-alert"_s, KvIcon::warning}, {u"graduation-cap"_s, KvIcon::graduationCap},
      {u"users"_s, KvIcon::users},         {u"layers"_s, KvIcon::layers},
      {u"award"_s, KvIcon::award},         {u"user"_s, KvIcon::person},
      {u"camera"_s, KvIcon::camera},       {u"image"_s, KvIcon::image},
      {u"school"_s, KvIcon::school},       {u"file-text"_s, KvIcon::document},
      {u"check-circle"_s, KvIcon::checkCircle}, {u"search"_s, KvIcon::search}};
  for (const auto &[n, icon] : names)
    if (n == name) return icon;
  return std::nullopt;
}

} // namespace kavrel
