/*
 * Fetches and decodes the pictures and fonts that printed documents need. Downloads of both kinds
 * pass through printFetch, where a test hook can stand in for the network. Picture bytes may come
 * from a small in-memory cache, and are then decoded, cut and shrunk to the box they fill. The
 * document theme is settled once and kept in a slot until reset: a complete set of downloaded
 * fonts, else the built-in theme. Failures come back as empty optionals or missing entries.
 */
#include "features/print/print_fetch.h"

#include "core/net/outside_fetch.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <qcoro6/qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <atomic>
#include <thread>

#ifndef KAVREL_FONT_BASE
#define KAVREL_FONT_BASE ""
#endif

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
PrintFetch &fetchHook() {
  static PrintFetch hook;
  return hook;
}

std::optional<PdfTheme> &themeSlot() {
  static std::optional<PdfTheme> slot;
  return slot;
}
// Unset means the compiled-in KAVREL_FONT_BASE; a set value wins over it, and one set to empty
// text skips the download.
std::optional<QString> &fontBaseOverride() {
  static std::optional<QString> base;
  return base;
}

// Registers three font files; the family they share, or nothing when any is refused.
std::optional<QString> addFonts(const std::vector<QByteArray> &files) {
  QString family;
  for (const auto &bytes : files) {
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return std::nullopt;
    if (family.isEmpty()) family = families.first();
  }
  return family;
}

const char *const kFontFiles[] = {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf"};
} // namespace

QCoro::Task<std::optional<QByteArray>> printFetch(QUrl url, FetchKind kind) {
  if (fetchHook()) co_return co_await fetchHook()(std::move(url));
  // addresses come from the server: never a local file, never plain http off this machine
  co_return co_await fetchOutside(std::move(url), kind, std::chrono::seconds(20));
}

void setPrintFetchForTest(PrintFetch fetch) { fetchHook() = std::move(fetch); }

namespace {
std::optional<QByteArray> dataUrlBytes(const QString &url) {
  // Takes the text after the last comma: data:image/png;base64,QUJD gives QUJD, which decodes to
  // three bytes. Base64 has no comma of its own, and a stray character fails the decoding instead
  // of being skipped.
  const QString payload = url.section(u',', -1);
  auto decoded = QByteArray::fromBase64Encoding(payload.trimmed().toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  return std::move(decoded.decoded);
}

// The bytes behind a picture's address: a data URL's own, any other downloaded once for the run.
QCoro::Task<std::optional<QByteArray>> pictureBytes(QString url) {
  if (url.isEmpty()) co_return std::nullopt;
  if (url.startsWith(u"data:"_s)) co_return dataUrlBytes(url);
  static QCache<QString, QByteArray> cache(8 * 1024 * 1024);
  if (const QByteArray *kept = cache.object(url)) co_return *kept;
  const auto bytes = co_await printFetch(QUrl(url));
  if (!bytes || bytes->isEmpty()) co_return std::nullopt;
  // The cost is the size in bytes, so the cache keeps at most 8 MiB in total and drops the least
  // recently used first. It owns the new array, which is why a hit above is copied out.
  if (bytes->size() <= 8 * 1024 * 1024) cache.insert(url, new QByteArray(*bytes), int(bytes->size()));
  co_return bytes;
}
} // namespace

QImage fitPicture(const QImage &picture, QSize cover) {
  if (picture.isNull() || cover.isEmpty()) return picture;
  // The largest rectangle of the box's shape inside the picture: a 400 by 300 picture for a 100 by
  // 100 box gives 300 by 300, taken from x = 50 and then scaled to 100 by 100.
  const QSize cut = cover.scaled(picture.size(), Qt::KeepAspectRatio).boundedTo(picture.size());
  QImage out = picture;
  if (std::abs(cut.width() - picture.width()) > 1 || std::abs(cut.height() - picture.height()) > 1)
    out = picture.copy(QRect(QPoint((picture.width() - cut.width()) / 2, (picture.height() - cut.height()) / 2), cut));
  if (out.width() > cover.width()) out = out.scaled(cover, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return out;
}

std::optional<QImage> decodePicture(const QByteArray &bytes, QSize cover) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&buffer);
  const QSize full = reader.size();
  if (!cover.isEmpty() && !full.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
    // a JPEG decoder halves, quarters or eighths a picture almost for free (other ratios cost
    // more than decoding it whole): as far as the cut still covers the box
    const QSize cut = cover.scaled(full, Qt::KeepAspectRatio).boundedTo(full);
    int shrink = 1;
    // Each turn tests the next halving. A 1600 by 1200 photo for a 100 by 100 box has a cut of
    // 1200 by 1200, so shrink goes 2, 4, 8 and stops; the decoder yields 200 by 150 and fitPicture
    // does the rest.
    while (shrink < 8 && cut.width() >= 2 * shrink * cover.width() && cut.height() >= 2 * shrink * cover.height())
      shrink *= 2;
    if (shrink > 1) reader.setScaledSize(QSize(full.width() / shrink, full.height() / shrink));
  }
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return fitPicture(image, cover);
}

std::optional<QImage> logoFromDataUrl(const QString &url) {
  const auto bytes = dataUrlBytes(url);
  return bytes ? decodePicture(*bytes) : std::nullopt;
}

// Takes the address by value, since a caller's string could be gone by the time the download
// resumes this coroutine.
QCoro::Task<std::optional<QImage>> resolvePicture(QString url, QSize cover) {
  const auto bytes = co_await pictureBytes(std::move(url));
  co_return bytes ? decodePicture(*bytes, cover) : std::nullopt;
}

QCoro::Task<std::optional<QImage>> resolveLogo(QString url) { return resolvePicture(std::move(url), QSize()); }

QCoro::Task<QHash<QString, QImage>> resolvePictures(QStringList urls, QSize cover) {
  // a data URL's text is decoded with its picture, off this thread
  struct Source {
    QString url;
    std::optional<QByteArray> bytes;
    std::optional<QImage> image;
  };
  std::vector<Source> sources;
  constexpr qsizetype together = 8;
  for (qsizetype from = 0; from < urls.size(); from += together) {
    std::vector<std::pair<QString, QCoro::Task<std::optional<QByteArray>>>> fetching;
    for (qsizetype i = from; i < std::min(urls.size(), from + together); ++i) {
      if (urls[i].startsWith(u"data:"_s)) sources.push_back({urls[i], std::nullopt, std::nullopt});
      else if (!urls[i].isEmpty()) fetching.emplace_back(urls[i], pictureBytes(urls[i]));
    }
    // The tasks began running when they were created above, so awaiting them one after another
    // still lets the downloads of a batch overlap.
    for (auto &[url, fetch] : fetching)
      if (auto bytes = co_await std::move(fetch)) sources.push_back({url, std::move(bytes), std::nullopt});
  }
  // Each worker claims the next index atomically, so no two touch the same source; the vector must
  // not grow while they run.
  std::atomic<size_t> next = 0;
  auto decode = [&] {
    for (size_t i; (i = next++) < sources.size();) {
      Source &s = sources[i];
      if (!s.bytes) s.bytes = dataUrlBytes(s.url);
      if (s.bytes) s.image = decodePicture(*s.bytes, cover);
    }
  };
  std::vector<std::thread> helpers;
  // hardware_concurrency may report 0, hence the lower bound of 1. With 3 sources and 8 cores
  // there are 3 workers: two helper threads and this one. With no sources, no helper starts.
  const size_t workers = std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u), sources.size());
  for (size_t w = 1; w < workers; ++w) helpers.emplace_back(decode);
  decode();
  // The helpers hold references to locals of this function, so they must end before the results
  // are read or the function returns.
  for (auto &h : helpers) h.join();
  QHash<QString, QImage> out;
  for (Source &s : sources)
    if (s.image && !s.image->isNull()) out.insert(s.url, std::move(*s.image));
  co_return out;
}

PdfTheme builtInTheme() {
  // Runs once per process; a failure is remembered as well, and later calls do not register the
  // fonts again.
  static const std::optional<QString> family = [] {
    std::vector<QByteArray> files;
    for (const char *name : kFontFiles) {
      QFile f(u":/kavrel/fonts/"_s + QLatin1StringView(name));
      if (!f.open(QIODevice::ReadOnly)) return std::optional<QString>();
      files.push_back(f.readAll());
    }
    return addFonts(files);
  }();
  if (!family) return PdfTheme{}; // the PDF's own Helvetica
  return PdfTheme{*family, false, true};
}

QCoro::Task<PdfTheme> documentTheme() {
  if (themeSlot()) co_return PdfTheme(*themeSlot());
  QString base = fontBaseOverride() ? *fontBaseOverride() : QString::fromUtf8(KAVREL_FONT_BASE);
  std::vector<QByteArray> files;
  if (!base.isEmpty()) {
    if (!base.endsWith(u'/')) base += u'/';
    for (const char *name : kFontFiles) {
      const auto bytes = co_await printFetch(QUrl(base + QLatin1StringView(name)), FetchKind::font);
      // One missing file is enough to give up: the count check below then fails and the built-in
      // theme is used, so the two sets are not mixed.
      if (!bytes) break;
      files.push_back(*bytes);
    }
  }
  std::optional<QString> fetched;
  if (files.size() == std::size(kFontFiles)) fetched = addFonts(files);
  // The fallback is stored too, so a failed download is not tried again until the slot is reset.
  themeSlot() = fetched ? PdfTheme{*fetched, true, false} : builtInTheme();
  co_return PdfTheme(*themeSlot());
}

void resetDocumentThemeForTest(std::optional<QString> fontBase) {
  themeSlot().reset();
  fontBaseOverride() = std::move(fontBase);
}

} // namespace kavrel
