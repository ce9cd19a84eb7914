#pragma once
// Pictures that records carry: fetched from a web address, or decoded from a data URL.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

// The picture at `url` (https, or http on this machine; at most the picture cap), or nothing
// when it cannot be fetched or read. Destroying `owner` ends the fetch at once with nothing.
QCoro::Task<std::optional<QImage>> fetchImage(QUrl url, const QObject *owner = nullptr);
// `image` scaled and cropped to cover a square of `side`, with rounded corners of `radius`.
QPixmap coverSquare(const QImage &image, int side, double radius, qreal dpr);

} // namespace kavrel
