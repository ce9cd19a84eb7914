/*
 * Checks picked files and turns them into data URLs that hold the bytes as base64 text. Logos and
 * documents are typed by file name alone, and a logo's bytes are passed on unchanged. A photo is
 * decoded, cropped, scaled and encoded again, so its file name plays no part. Refusals are thrown
 * as FileRefused with a sentence that can be shown as it stands.
 */
#include "features/common/image_rules.h"

#include "core/values/json.h"

#include <QBuffer>
#include <QImage>

namespace kavrel {

using namespace Qt::StringLiterals;

// A name ending in "." gives an empty text rather than nothing, so callers have to handle both.
std::optional<QString> lowerExtension(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot < 0) return std::nullopt;
  return fileName.mid(dot + 1).toLower();
}

QStringList logoExtensions() { return {u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s, u"svg"_s, u"gif"_s}; }

// Nothing means the file is no logo. A type added to logoExtensions() needs a line here too, or
// logoDataUrl() refuses what the picker offers.
std::optional<QString> logoMimeType(const QString &fileName) {
  const auto ext = lowerExtension(fileName);
  if (!ext) return std::nullopt;
  if (*ext == u"png") return u"image/png"_s;
  if (*ext == u"jpg" || *ext == u"jpeg") return u"image/jpeg"_s;
  if (*ext == u"webp") return u"image/webp"_s;
  if (*ext == u"svg") return u"image/svg+xml"_s;
  if (*ext == u"gif") return u"image/gif"_s;
  return std::nullopt;
}

QStringList documentExtensions() {
  return {u"pdf"_s, u"doc"_s, u"docx"_s, u"jpg"_s, u"jpeg"_s, u"png"_s};
}

QString documentMimeType(const QString &fileName) {
  const auto ext = lowerExtension(fileName);
  if (!ext || ext->isEmpty()) return u"application/octet-stream"_s;
  if (*ext == u"pdf") return u"application/pdf"_s;
  if (*ext == u"jpg" || *ext == u"jpeg") return u"image/jpeg"_s;
  if (*ext == u"png") return u"image/png"_s;
  if (*ext == u"doc") return u"application/msword"_s;
  if (*ext == u"docx") return u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s;
  // An unlisted extension is not refused: "a.zip" becomes "application/zip".
  return u"application/"_s + *ext;
}

QString dataUrl(const QString &mimeType, const QByteArray &bytes) {
  return u"data:"_s + mimeType + u";base64,"_s + QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> dataUrlBytes(const QString &url) {
  // Without a comma lastIndexOf() gives -1 and mid(0) keeps everything, so bare base64 is accepted
  // too.
  const QString payload = url.mid(url.lastIndexOf(u',') + 1).trimmed();
  for (QChar c : payload)
    if (c.unicode() > 0x7F) return std::nullopt;
  auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *decoded;
}

QString logoDataUrl(const QByteArray &bytes, const QString &fileName, qint64 maxBytes) {
  const auto mime = logoMimeType(fileName);
  if (!mime)
    throw FileRefused(fileName + u" is not an image the portal can use — choose a PNG, JPG, WEBP, GIF or SVG."_s);
  // A file of exactly maxBytes passes.
  if (bytes.size() > maxBytes) throw FileRefused(logoTooLarge(fileName, bytes.size(), maxBytes));
  return dataUrl(*mime, bytes);
}

QString logoTooLarge(const QString &fileName, qint64 size, qint64 maxBytes) {
  // 600000 bytes are 585.9 KB and read as 586 KB; a limit of 524288 reads as 512 KB.
  const auto kb = static_cast<qint64>(roundHalfAway(static_cast<double>(size) / 1024.0));
  return fileName + u" is "_s + QString::number(kb) + u" KB — the logo must be under "_s + QString::number(maxBytes / 1024) +
         u" KB."_s;
}

QString photoTooLarge(qint64 size) {
  const double mb = static_cast<double>(size) / 1048576.0;
  // 3000000 bytes read as 2.9 MB. The limit is written out in the sentence, so it must change
  // together with kPhotoMaxBytes.
  return u"That image is "_s + fixedText(mb, 1) + u" MB — the limit is 2 MB."_s;
}

QString photoDataUrl(const QByteArray &bytes) {
  if (bytes.size() > kPhotoMaxBytes) throw FileRefused(photoTooLarge(bytes.size()));
  QImage image;
  if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull())
    throw FileRefused(u"That file is not an image we can read."_s);
  const int side = std::min(image.width(), image.height());
  // A 400 × 300 picture gives a side of 300, cut from x 50 and y 0.
  QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
  // Only larger squares are scaled; a small picture keeps its size.
  if (side > kPhotoSide)
    square = square.scaled(kPhotoSide, kPhotoSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // JPEG has no alpha: flatten onto white so transparent pixels don't turn black.
  if (square.hasAlphaChannel()) {
    QImage flat(square.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QImage src = square.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < flat.height(); ++y) {
      auto *d = reinterpret_cast<QRgb *>(flat.scanLine(y));
      const auto *s = reinterpret_cast<const QRgb *>(src.constScanLine(y));
      for (int x = 0; x < flat.width(); ++x) {
        const int a = qAlpha(s[x]);
        // Premultiplied channels are never above the alpha, so adding 255 - a puts the pixel over
        // white without passing 255. Black at alpha 128 becomes 127, and a fully transparent pixel
        // becomes 255. Plain ARGB values could overflow here.
        d[x] = qRgb(qRed(s[x]) + (255 - a), qGreen(s[x]) + (255 - a), qBlue(s[x]) + (255 - a));
      }
    }
    square = flat;
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!square.save(&buffer, "JPEG", kPhotoQuality)) throw FileRefused(u"That file is not an image we can read."_s);
  // The limit counts JPEG bytes. Base64 adds a third, so the returned text can reach about 400000
  // characters.
  if (jpeg.size() > kPhotoMaxEncoded)
    throw FileRefused(u"That photo is still too large after resizing — try another."_s);
  return u"data:image/jpeg;base64,"_s + QString::fromLatin1(jpeg.toBase64());
}

} // namespace kavrel
