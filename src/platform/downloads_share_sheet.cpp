#include "platform/downloads_share_sheet.h"

#include "core/files/file_save.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <utility>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// "report.pdf" → "report (n).pdf"; a name without an extension (or a leading dot only) gets
// the number at its end.
QString numbered(const QString &name, int n) {
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString suffix = u" ("_s + QString::number(n) + u")"_s;
  if (dot <= 0) return name + suffix;
  return name.left(dot) + suffix + name.mid(dot);
}

} // namespace

QString downloadsFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // a system that names the home folder itself as its downloads still gets a Downloads folder
  if (dir.isEmpty() || QDir(dir) == QDir::home()) dir = QDir::home().filePath(u"Downloads"_s);
  return dir;
}

QString saveWithoutOverwriting(const QString &folder, const QString &fileName, const QByteArray &bytes) {
  const QString name = cleanFileName(fileName);
  if (!QDir().mkpath(folder))
    throw SaveError(u"The folder "_s + QDir::toNativeSeparators(folder) + u" could not be created."_s);
  const QDir dir(folder);
  // The name is claimed with an empty file opened "new only", so a file that appears meanwhile
  // is never replaced; the contents then go in whole through QSaveFile.
  for (int n = 1; n < 10000; ++n) {
    const QString candidate = n == 1 ? name : numbered(name, n);
    const QString path = dir.filePath(candidate);
    QFile claim(path);
    if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (QFileInfo::exists(path)) continue;
      throw SaveError(u"The file "_s + candidate + u" could not be saved ("_s + claim.errorString() +
                      u")."_s);
    }
    claim.close();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return path;
    const QString reason = file.errorString();
    QFile::remove(path);
    throw SaveError(u"The file "_s + candidate + u" could not be saved ("_s + reason + u")."_s);
  }
  throw SaveError(u"The file "_s + name + u" could not be saved: too many files of that name."_s);
}

DownloadsShareSheet::DownloadsShareSheet(QString folder, Reveal reveal)
    : folder_(std::move(folder)), reveal_(std::move(reveal)) {
  if (!reveal_)
    reveal_ = [](const QString &path) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    };
}

QCoro::Task<QString> DownloadsShareSheet::share(QString fileName, QByteArray bytes, QString mimeType) {
  Q_UNUSED(mimeType); // the name's extension tells the system what it is
  const QString folder = folder_.isEmpty() ? downloadsFolder() : folder_;
  lastSaved_ = saveWithoutOverwriting(folder, fileName, bytes);
  reveal_(lastSaved_);
  co_return std::as_const(lastSaved_); // a copy: the task moves from what it is handed
}

} // namespace kavrel
