/*
 * Cleans a suggested file name, makes sure the folder exists and writes the bytes through a
 * QSaveFile. That class writes to a temporary file and puts it in place on commit, so a failed
 * write leaves an earlier file of the same name as it was. The private variant also narrows the
 * rights of the folder and file before any content is written.
 */
#include "core/files/file_save.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kavrel {

using namespace Qt::StringLiterals;

QString cleanFileName(const QString &name) {
  QString out;
  out.reserve(name.size());
  for (QChar c : name) {
    const char16_t u = c.unicode();
    // bidirectional controls make "gpj.exe" read as "exe.jpg"; ":" names a stream or a drive
    const bool bidi = u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
                      (u >= 0x2066 && u <= 0x2069);
    if (u == u'/' || u == u'\\' || u == u':' || u < 0x20 || (u >= 0x7F && u < 0xA0) || bidi)
      continue;
    out += c;
  }
  // Trimming comes before and after dots are stripped, so blanks cannot hide a leading dot:
  // "../a:b.txt" has become "..ab.txt" by now and ends as "ab.txt".
  out = out.trimmed();
  // no hidden file, and never "." or ".."
  while (out.startsWith(u'.')) out = out.mid(1).trimmed();
  if (out.isEmpty()) return u"file"_s;
  return out;
}

QString saveInto(const QString &directory, const QString &name, const QByteArray &bytes) {
  const QString fileName = cleanFileName(name);
  if (!QDir().mkpath(directory))
    throw SaveError(u"The folder "_s + QDir::toNativeSeparators(directory) + u" could not be created."_s);
  const QString path = QDir(directory).filePath(fileName);
  QSaveFile file(path);
  // The tests run in order and stop at the first failure, so a short write is never committed.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw SaveError(u"The file "_s + fileName + u" could not be saved ("_s + file.errorString() + u")."_s);
  return path;
}

QString savePrivately(const QString &directory, const QString &name, const QByteArray &bytes) {
  const QString fileName = cleanFileName(name);
  if (!QDir().mkpath(directory))
    throw SaveError(u"The folder "_s + QDir::toNativeSeparators(directory) + u" could not be created."_s);
  constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  // Rights are changed only when group or others hold some, which leaves an already private folder
  // alone.
  if (QFile::permissions(directory) & others)
    QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString path = QDir(directory).filePath(fileName);
  QSaveFile file(path);
  // the rights are set on the new file before a byte of it is written
  const bool whole = file.open(QIODevice::WriteOnly) &&
                     file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                     file.write(bytes) == bytes.size();
  // Gives up the temporary file; the test below then skips commit() and goes straight to the
  // error.
  if (!whole) file.cancelWriting();
  if (!whole || !file.commit())
    throw SaveError(u"The file "_s + fileName + u" could not be saved ("_s + file.errorString() + u")."_s);
  return path;
}

} // namespace kavrel
