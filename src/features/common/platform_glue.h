#pragma once
// The thin wrappers through which screens use the platform: picking files, handing a file to
// the share sheet, and opening links, telephone numbers and data URLs with the system.
#include "core/net/web_link.h"
#include "platform/plugins.h"

namespace kavrel {

// What saveFile did: saved into a folder (under `name`, which may differ from the name asked
// for: "report (2).pdf"), or handed to another application. Confirmations are worded by it.
enum class SavedAs { downloaded, shared };
struct SavedFile {
  SavedAs how = SavedAs::shared;
  QString name;   // the final file name when downloaded
  QString folder; // and the folder it is in
};
// A file saved at `path`.
SavedFile savedAt(const QString &path);

// The picked file read whole, or nothing when the user cancels. A file past `maxBytes` comes
// back unread with its size in `skippedSize`; an unreadable one throws SaveError. Every picker
// names its limit, so no file is read whole before it is measured.
QCoro::Task<std::optional<PickedFile>> pickFile(PickType type, QStringList allowedExtensions, qint64 maxBytes);
// Several files, restricted to the extensions; cancelling gives none. Each file past `maxBytes`
// comes back unread with its size in `skippedSize`.
QCoro::Task<std::vector<PickedFile>> pickFiles(QStringList allowedExtensions, qint64 maxBytes);

// A photo from the camera (the back one preferred), or why none could be taken; nothing in
// either when the user closed the camera.
QCoro::Task<CameraPhoto> takeCameraPhoto(QWidget *parent, int maxWidth, int quality);

// Hands the file to the share sheet and completes when it is done. Failures reach the caller.
QCoro::Task<SavedFile> saveFile(QString fileName, QByteArray bytes, QString mimeType);
// The text as UTF-8 without a byte-order mark, saved as "text/csv".
QCoro::Task<SavedFile> saveCsv(QString fileName, QString text);

// Opens a link with the system, or saves a data URL as a file. Never throws: problems are told
// in a snack bar of `context` (when it is still there) and give false.
QCoro::Task<bool> openExternal(QWidget *context, QString link,
                               std::optional<QString> fileName = std::nullopt);
// An address of the platform's pages (a portal, an admin site) opened outside the app. Only web
// addresses go on to openExternal, which tells every problem in a snack bar of `context`.
QCoro::Task<void> platformOpenLink(QWidget *context, QString link);
// Opens "tel:" with the digits and "+" signs of `phone`.
QCoro::Task<bool> dial(QWidget *context, QString phone);

// Schemes that a link from outside (server data, a record) may launch.
bool isLaunchableScheme(const QString &scheme);
// The file name a data URL of `mediaType` is saved under when none is given.
QString dataUrlFileName(const QString &mediaType);

} // namespace kavrel
