#include "core/files/file_save.h"

#include <QDir>
#include <QSaveFile>

namespace kavrel {

using namespace Qt::StringLiterals;

QString cleanFileName(const QString &name) {
  QString out;
  out.reserve(name.size());
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if (u == u'/' || u == u'\\' || u < 0x20 || (u >= 0x7F && u < 0xA0))
      continue;
    out += c;
  }
  out = out.trimmed();
  if (out.isEmpty() || out == u"."_s || out == u".."_s) return u"file"_s;
  return out;
}

QString saveInto(const QString &directory, const QString &name, const QByteArray &bytes) {
  const QString fileName = cleanFileName(name);
  if (!QDir().mkpath(directory))
    throw SaveError(u"The folder "_s + QDir::toNativeSeparators(directory) + u" could not be created."_s);
  const QString path = QDir(directory).filePath(fileName);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw SaveError(u"The file "_s + fileName + u" could not be saved ("_s + file.errorString() + u")."_s);
  return path;
}

} // namespace kavrel
