/*
 * Joins screens to the platform plugins and turns failures into an exception or a snack bar.
 * Picking and saving let exceptions reach the caller, while the link functions tell the user and
 * answer false. platformOpenLink and dial first narrow their input, then go through openExternal,
 * which sends data URLs to saveFile and gives other links to the system launcher after a scheme
 * check. The link functions hold their widget in a QPointer, because a screen can close while a
 * co_await is pending.
 */
#include "features/common/platform_glue.h"

#include "core/session/app_config.h"
#include "features/common/glue_snack.h"
#include "features/common/table_export.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <stdexcept>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Both callers are coroutines, so this exception is kept in their task and rethrown where the task
// is awaited.
FilePicker &picker() {
  FilePicker *p = Plugins::filePicker();
  if (!p) throw std::runtime_error("Picking files is not available.");
  return *p;
}

// Silent once the widget is destroyed, since the QPointer then reads as null.
void say(const QPointer<QWidget> &context, const QString &text) {
  if (context) glueSnack(context, text);
}

struct DataUrl {
  QString mediaType;
  QByteArray bytes;
};

// Nothing when there is no "," or the base64 text does not decode.
std::optional<DataUrl> parseDataUrl(const QString &link) {
  // The caller has checked the five characters of "data:". "data:text/plain;base64,SGk=" leaves
  // "text/plain;base64,SGk=", with the type ending at 10 and the comma at 17.
  const QString rest = link.mid(5);
  const qsizetype comma = rest.indexOf(u',');
  if (comma < 0) return std::nullopt;
  qsizetype typeEnd = rest.indexOf(u';');
  // A ";" after the comma belongs to the payload, so the type then ends at the comma.
  if (typeEnd < 0 || typeEnd > comma) typeEnd = comma;
  QString mediaType = rest.left(typeEnd).trimmed();
  if (mediaType.isEmpty()) mediaType = u"application/octet-stream"_s;
  const QString payload = rest.mid(comma + 1);
  // Base64 is plain ASCII: any other character refuses the link before toLatin1 could alter it.
  for (QChar c : payload)
    if (c.unicode() > 0x7F) return std::nullopt;
  // Without the abort flag Qt skips invalid characters and would return damaged bytes as a
  // success.
  auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return DataUrl{mediaType, *decoded};
}

QCoro::Task<bool> openDataUrl(QPointer<QWidget> context, QString link, std::optional<QString> fileName) {
  const auto data = parseDataUrl(link);
  bool saved = false;
  if (data) {
    const QString name =
        fileName && !fileName->trimmed().isEmpty() ? *fileName : dataUrlFileName(data->mediaType);
    try {
      const SavedFile file = co_await saveFile(name, data->bytes, data->mediaType);
      tellSaved(context, file);
      // Reached when nothing above has thrown; a share that reports no path counts as success too.
      saved = true;
    } catch (...) {
    }
  }
  if (!saved) say(context, u"This file could not be opened."_s);
  co_return saved;
}

} // namespace

QCoro::Task<std::optional<PickedFile>> pickFile(PickType type, QStringList allowedExtensions, qint64 maxBytes) {
  co_return co_await picker().pickFile(type, std::move(allowedExtensions), maxBytes);
}

QCoro::Task<std::vector<PickedFile>> pickFiles(QStringList allowedExtensions, qint64 maxBytes) {
  co_return co_await picker().pickFiles(std::move(allowedExtensions), maxBytes);
}

QCoro::Task<CameraPhoto> takeCameraPhoto(QWidget *parent, int maxWidth, int quality) {
  PhotoCamera *camera = Plugins::photoCamera();
  // A missing camera is reported in the result, not thrown as a missing picker or share sheet is.
  if (!camera) co_return CameraPhoto{{}, QStringLiteral("No camera was found on this computer.")};
  auto taking = camera->takePhoto(parent, maxWidth, quality);
  co_return co_await std::move(taking);
}

QCoro::Task<SavedFile> saveFile(QString fileName, QByteArray bytes, QString mimeType) {
  ShareSheet *sheet = Plugins::share();
  if (!sheet) throw std::runtime_error("Saving files is not available.");
  const QString path = co_await sheet->share(std::move(fileName), std::move(bytes), std::move(mimeType));
  // The defaults of SavedFile then stand: shared, with no name or folder.
  if (path.isEmpty()) co_return SavedFile{};
  co_return savedAt(path);
}

// Both parts come from the final path: "/tmp/report (2).pdf" gives "report (2).pdf" and "/tmp".
SavedFile savedAt(const QString &path) {
  const QFileInfo file(path);
  return SavedFile{SavedAs::downloaded, file.fileName(), file.absolutePath()};
}

QCoro::Task<SavedFile> saveCsv(QString fileName, QString text) {
  QByteArray bytes = text.toUtf8();
  co_return co_await saveFile(std::move(fileName), std::move(bytes), u"text/csv"_s);
}

// An allow-list, so an unknown scheme is refused by default. Case is ignored: "HTTPS" passes.
bool isLaunchableScheme(const QString &scheme) {
  const QString s = scheme.toLower();
  return s == u"http"_s || s == u"https"_s || s == u"mailto"_s || s == u"tel"_s;
}

// "IMAGE/PNG" gives "image.png"; a type not listed here gives "file", without an extension.
QString dataUrlFileName(const QString &mediaType) {
  const QString type = mediaType.trimmed().toLower();
  if (type == u"application/pdf"_s) return u"document.pdf"_s;
  if (type == u"image/png"_s) return u"image.png"_s;
  if (type == u"image/jpeg"_s) return u"image.jpg"_s;
  if (type == u"text/plain"_s) return u"document.txt"_s;
  return u"file"_s;
}

QCoro::Task<bool> openExternal(QWidget *contextWidget, QString link, std::optional<QString> fileName) {
  QPointer<QWidget> context(contextWidget);
  // Trimming comes first because a leading space would defeat the "data:" test below.
  link = link.trimmed();
  if (link.isEmpty()) {
    say(context, u"There is nothing to open."_s);
    co_return false;
  }
  // Data URLs leave here, before the scheme check that would refuse them.
  if (link.startsWith(u"data:"_s, Qt::CaseInsensitive))
    co_return co_await openDataUrl(context, link, fileName);

  // Strict mode rejects malformed text that Qt's tolerant default would try to repair.
  const QUrl url(absoluteLink(link), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) {
    say(context, u"That link is not valid."_s);
    co_return false;
  }
  // Links come from server data and records: only web, mail and phone links reach the system,
  // never file:, javascript: or an application's own scheme.
  if (!isLaunchableScheme(url.scheme())) {
    say(context, u"Only web, e-mail and phone links can be opened."_s);
    co_return false;
  }
  UrlLauncher *launcher = Plugins::urls();
  bool opened = false;
  // Tells two failures apart: it stays false when the launcher is missing or throws, and is true
  // when the launcher answered, even with false.
  bool asked = false;
  if (launcher) {
    try {
      opened = co_await launcher->open(url);
      asked = true;
    } catch (...) {
    }
  }
  if (!asked) {
    say(context, u"Could not open that link."_s);
    co_return false;
  }
  // "mailto:" and "tel:" links have no host, so their message says "that".
  if (!opened) say(context, u"Could not open "_s + (url.host().isEmpty() ? u"that"_s : url.host()) + u"."_s);
  co_return opened;
}

QCoro::Task<void> platformOpenLink(QWidget *contextWidget, QString link) {
  QPointer<QWidget> context(contextWidget);
  const QString trimmed = link.trimmed();
  // empty or unreadable addresses are openExternal's to explain; a readable one must be a web page
  const QUrl url(absoluteLink(trimmed), QUrl::StrictMode);
  if (!trimmed.isEmpty() && url.isValid() && !url.scheme().isEmpty()) {
    // openExternal also accepts "mailto:" and "tel:", so this narrower check has to run before it.
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s) {
      say(context, u"Only web links can be opened."_s);
      co_return;
    }
  }
  (void)co_await openExternal(context, trimmed);
}

QCoro::Task<bool> dial(QWidget *contextWidget, QString phone) {
  QPointer<QWidget> context(contextWidget);
  // Keeps ASCII digits and "+" only: "(020) 555-01" becomes "02055501".
  QString number;
  for (QChar c : phone)
    if ((c >= u'0' && c <= u'9') || c == u'+') number += c;
  if (number.isEmpty()) {
    say(context, u"No phone number on record."_s);
    co_return false;
  }
  const QString link = u"tel:"_s + number;
  co_return co_await openExternal(context, link);
}

} // namespace kavrel
