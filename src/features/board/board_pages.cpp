/*
 * Turns a file's bytes into board pages that carry their pictures as data URLs, directly for an
 * image and through the platform's rasteriser for a PDF.
 */
#include "features/board/board_pages.h"

#include "platform/plugins.h"

#include <QBuffer>
#include <QImage>

namespace kavrel::board {

std::vector<BoardPage> filePages(const QByteArray &bytes, const QString &type, const QString &name) {
  std::vector<BoardPage> pages;
  if (type != u"application/pdf") {
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull()) return pages;
    // The picture keeps its original bytes; the decoding above only proves it readable and gives
    // its size.
    pages.push_back(
        picturePage(u"data:"_s + type + u";base64,"_s + QString::fromLatin1(bytes.toBase64()), name, image.width(), image.height()));
    return pages;
  }
  Printing *printing = Plugins::printing();
  if (!printing) return pages;
  std::vector<QImage> rasters = printing->rasterize(bytes, 144);
  if (rasters.size() > size_t(maxFilePages)) rasters.resize(size_t(maxFilePages));
  for (size_t i = 0; i < rasters.size(); ++i) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!rasters[i].save(&buffer, "PNG")) continue;
    // The number is the sheet's place, so a sheet that fails to encode leaves a gap: "name 1",
    // then "name 3".
    const QString pageName = rasters.size() == 1 ? name : name + u" "_s + QString::number(i + 1);
    pages.push_back(picturePage(u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64()), pageName, rasters[i].width(),
                                rasters[i].height()));
  }
  return pages;
}

} // namespace kavrel::board
