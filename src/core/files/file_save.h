#pragma once
// Writing an export into a folder: the name cleaned of path separators and control
// characters, the bytes written whole through QSaveFile.
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace kavrel {

struct SaveError : std::runtime_error {
  explicit SaveError(const QString &message) : std::runtime_error(message.toStdString()), message(message) {}
  QString message;
};

// A file name that stays inside its folder: no "/" or "\", no control characters, and never
// empty, "." or "..".
QString cleanFileName(const QString &name);

// Writes `bytes` as `name` (cleaned) in `directory`, creating the folder when needed, and
// returns the full path. Throws SaveError with a sentence for the user.
QString saveInto(const QString &directory, const QString &name, const QByteArray &bytes);

// The same for a file that holds one person's data (a board, kept answers): the file is
// readable and writable by its owner only, and so is the folder, also when it was there before
// with wider rights.
QString savePrivately(const QString &directory, const QString &name, const QByteArray &bytes);

} // namespace kavrel
