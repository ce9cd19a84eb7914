#pragma once
// The picture and file rules of the form fields: logo and document MIME types, the logo's
// size limit and the photo's square 320-pixel JPEG. Only Qt Gui (QImage) is needed here.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace kavrel {

// A picked file refused with a sentence for the user.
struct FileRefused : std::runtime_error {
  explicit FileRefused(const QString &message) : std::runtime_error(message.toStdString()), message(message) {}
  QString message;
};

constexpr qint64 kLogoConsoleMaxBytes = 524288;
constexpr qint64 kPhotoMaxBytes = 2097152;
constexpr qint64 kPhotoMaxEncoded = 300000;
constexpr int kPhotoSide = 320;
constexpr int kPhotoQuality = 82;
constexpr qint64 kDocumentMaxBytes = 2097152;

// The text after the last ".", lower-cased; nothing without a ".".
std::optional<QString> lowerExtension(const QString &fileName);

// "png", "jpg", "jpeg", "webp", "svg", "gif": the logo picker's filter, in this order.
QStringList logoExtensions();
std::optional<QString> logoMimeType(const QString &fileName);
// "pdf", "doc", "docx", "jpg", "jpeg", "png".
QStringList documentExtensions();
QString documentMimeType(const QString &fileName);

QString dataUrl(const QString &mimeType, const QByteArray &bytes);
// The bytes after the last "," of a data URL, or nothing when they are not valid base64.
std::optional<QByteArray> dataUrlBytes(const QString &url);

// Throws FileRefused for a file that is not a logo image or is larger than maxBytes.
QString logoDataUrl(const QByteArray &bytes, const QString &fileName, qint64 maxBytes);
// The sentence for a logo of `size` bytes over maxBytes.
QString logoTooLarge(const QString &fileName, qint64 size, qint64 maxBytes);
// The centred square, at most 320 pixels, as a JPEG data URL; throws FileRefused.
QString photoDataUrl(const QByteArray &bytes);
// The sentence for a photo of `size` bytes, over kPhotoMaxBytes.
QString photoTooLarge(qint64 size);

} // namespace kavrel
