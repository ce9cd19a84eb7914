/*
 * Fetches and decodes a picture, reporting a failed fetch and unreadable bytes alike as nothing,
 * and separately crops a picture into a rounded square.
 */
#include "features/common/net_image.h"

#include "core/net/outside_fetch.h"

#include <QPainter>
#include <QPainterPath>

namespace kavrel {

QCoro::Task<std::optional<QImage>> fetchImage(QUrl url, const QObject *owner) {
  const auto bytes = co_await fetchOutside(std::move(url), FetchKind::picture, std::chrono::seconds(30), owner);
  QImage image;
  if (!bytes || !image.loadFromData(*bytes) || image.isNull()) co_return std::nullopt;
  co_return image;
}

QPixmap coverSquare(const QImage &image, int side, double radius, qreal dpr) {
  // Side 40 at dpr 2 allocates 80 by 80 pixels, while the drawing below stays in 40 by 40 units.
  QPixmap out(QSize(side, side) * dpr);
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  if (image.isNull()) return out;
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
  p.setClipPath(clip);
  // A 200 by 100 image with side 40 becomes 80 by 40 at x = -20, losing 20 on each side.
  const QSizeF scaled = QSizeF(image.size()).scaled(side, side, Qt::KeepAspectRatioByExpanding);
  const QRectF target((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled.width(), scaled.height());
  p.drawImage(target, image);
  return out;
}

} // namespace kavrel
