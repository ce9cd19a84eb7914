#pragma once
// What printed documents fetch outside the service: the fonts and the school logo.
#include "core/net/outside_fetch.h"
#include "features/print/pdf_element.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

using PrintFetch = std::function<QCoro::Task<std::optional<QByteArray>>(QUrl)>;

// The bytes at an https address (http on this machine), or nothing on any failure or past the
// cap of its kind.
QCoro::Task<std::optional<QByteArray>> printFetch(QUrl url, FetchKind kind = FetchKind::picture);
void setPrintFetchForTest(PrintFetch fetch); // empty restores the network

// The logo of a letterhead: a data URL decoded, any other address downloaded (and kept in
// memory for the run); nothing on any failure.
QCoro::Task<std::optional<QImage>> resolveLogo(QString url);
std::optional<QImage> logoFromDataUrl(const QString &url);

// A picture for a box of `cover` pixels, read as resolveLogo reads a logo: cut around its
// centre to the box's shape and, when larger, brought down to the box (a large JPEG partly
// inside its decoder). An empty `cover` keeps the picture whole.
QCoro::Task<std::optional<QImage>> resolvePicture(QString url, QSize cover);
std::optional<QImage> decodePicture(const QByteArray &bytes, QSize cover = {});
// The picture cut around its centre to the box's shape and, when larger, scaled down to it.
QImage fitPicture(const QImage &picture, QSize cover);
// Many pictures for one box, by address: a few addresses fetched at once, so a class's photos
// take about as long as the slowest few, then all decoded side by side. Failures are left out.
QCoro::Task<QHash<QString, QImage>> resolvePictures(QStringList urls, QSize cover);

// The fonts of every document this run: fetched Noto Sans once, else the built-in Noto Sans.
QCoro::Task<PdfTheme> documentTheme();
PdfTheme builtInTheme();
void resetDocumentThemeForTest(std::optional<QString> fontBase = std::nullopt);

} // namespace kavrel
