#include "features/common/net_image.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <qcoro6/qcoro/qcoronetworkreply.h>

namespace kavrel {

QCoro::Task<std::optional<QImage>> fetchImage(QUrl url) {
  static QNetworkAccessManager *manager = new QNetworkAccessManager;
  QNetworkRequest request(url);
  request.setTransferTimeout(30000);
  std::unique_ptr<QNetworkReply> reply(manager->get(request));
  co_await reply.get();
  if (reply->error() != QNetworkReply::NoError) co_return std::nullopt;
  QImage image;
  if (!image.loadFromData(reply->readAll()) || image.isNull()) co_return std::nullopt;
  co_return image;
}

QPixmap coverSquare(const QImage &image, int side, double radius, qreal dpr) {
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
  const QSizeF scaled = QSizeF(image.size()).scaled(side, side, Qt::KeepAspectRatioByExpanding);
  const QRectF target((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled.width(), scaled.height());
  p.drawImage(target, image);
  return out;
}

} // namespace kavrel
