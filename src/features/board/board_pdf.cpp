/*
 * Decodes every PNG up front and paints those that load into a PDF held in memory, so unreadable
 * input adds no page.
 */
#include "features/board/board_pdf.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

namespace kavrel::board {

QByteArray picturesPdf(const std::vector<QByteArray> &pngs) {
  std::vector<QImage> images;
  for (const QByteArray &png : pngs) {
    QImage image;
    if (image.loadFromData(png, "PNG") && image.width() > 0) images.push_back(std::move(image));
  }
  QByteArray out;
  if (images.empty()) return out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  const auto sizeOf = [](const QImage &i) {
    // A 1190 by 1684 picture gives 595 by 842 points; the width check above rules out division by
    // zero.
    return QPageSize(QSizeF(595, 595.0 * i.height() / i.width()), QPageSize::Point, {}, QPageSize::ExactMatch);
  };
  QPdfWriter writer(&buffer);
  writer.setResolution(72);
  // The first page's size must be set before the painter begins, and later sizes before newPage()
  // starts their page.
  writer.setPageSize(sizeOf(images.front()));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  QPainter p(&writer);
  for (size_t i = 0; i < images.size(); ++i) {
    if (i > 0) {
      writer.setPageSize(sizeOf(images[i]));
      writer.newPage();
    }
    const QRectF page(QPointF(0, 0), writer.pageLayout().fullRect(QPageLayout::Point).size());
    p.drawImage(page, images[i]);
  }
  p.end();
  return out;
}

} // namespace kavrel::board
