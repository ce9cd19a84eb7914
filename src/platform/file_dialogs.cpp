/*
 * Builds a fresh QFileDialog for each request, sets its filters or suggested name, and awaits
 * choose(), which turns the outcome into a list of paths. An empty list stands for a dialog that
 * was cancelled or destroyed, and the callers pass it on as nullopt or an empty vector. Picked
 * files are read whole into memory, and one that cannot be read raises SaveError. The save panel
 * returns only a path and writes nothing.
 */
#include "platform/file_dialogs.h"

#include "core/files/file_save.h"
#include "platform/dialog_wait.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Strips spaces and every leading dot: " .pdf" gives "pdf", while a lone "." gives an empty
// string.
QString bareExtension(QString ext) {
  ext = ext.trimmed();
  while (ext.startsWith(u'.'))
    ext.remove(0, 1);
  return ext;
}

QFileDialog *newDialog(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode) {
  auto *dialog = new QFileDialog(QApplication::activeWindow());
  // choose() still asks for the selected files after the dialog has closed, so closing must not
  // delete it; choose() does that itself.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(fileMode);
  return dialog;
}

// Reads the whole file; a file that cannot be read is a failure the caller hears about. One
// past `maxBytes` is measured, never read.
PickedFile readWhole(const QString &path, qint64 maxBytes = -1) {
  QFile file(path);
  const QString name = QFileInfo(path).fileName();
  if (!file.open(QIODevice::ReadOnly))
    throw SaveError(u"The file "_s + name + u" could not be read ("_s + file.errorString() + u")."_s);
  // A negative limit means none. With a limit of 100, a file of 100 bytes is read, and one of 101
  // comes back with no bytes but its size.
  if (maxBytes >= 0 && file.size() > maxBytes) return PickedFile{name, {}, file.size()};
  PickedFile picked{name, file.readAll()};
  // readAll() hands back whatever it got, so a read that broke off midway shows only in error().
  if (file.error() != QFileDevice::NoError)
    throw SaveError(u"The file "_s + name + u" could not be read ("_s + file.errorString() + u")."_s);
  return picked;
}

QCoro::Task<QStringList> choose(QFileDialog *dialog) {
  // The dialog belongs to the window that was active, which may be destroyed during the wait and
  // take the dialog with it; the guard is then null and the list stays empty.
  QPointer<QFileDialog> guard(dialog);
  const int result = co_await openAndWait(dialog);
  QStringList files;
  if (guard) {
    if (result == QDialog::Accepted) files = guard->selectedFiles();
    guard->deleteLater();
  }
  co_return files;
}

} // namespace

QStringList pickFilters(PickType type, const QStringList &allowedExtensions) {
  if (type == PickType::images)
    return {u"Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.PNG *.JPG *.JPEG *.GIF *.WEBP *.BMP)"_s};
  if (type == PickType::any || allowedExtensions.isEmpty()) return {};
  QStringList patterns;
  for (const QString &raw : allowedExtensions) {
    const QString ext = bareExtension(raw);
    if (ext.isEmpty()) continue;
    // An extension without letters, such as "001", is the same in both cases and gives one
    // pattern.
    for (const QString &variant : {ext.toLower(), ext.toUpper()})
      if (!patterns.contains(u"*."_s + variant)) patterns << u"*."_s + variant;
  }
  if (patterns.isEmpty()) return {};
  return {u"Files ("_s + patterns.join(u' ') + u")"_s};
}

bool hasAllowedExtension(const QString &name, const QStringList &allowedExtensions) {
  if (allowedExtensions.isEmpty()) return true;
  const auto ext = PickedFile{name, {}}.extension();
  if (!ext) return false;
  for (const QString &raw : allowedExtensions)
    if (bareExtension(raw).compare(*ext, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QCoro::Task<std::optional<PickedFile>> QtFilePicker::pickFile(PickType type, QStringList allowedExtensions, qint64 maxBytes) {
  QFileDialog *dialog = newDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
  const QStringList filters = pickFilters(type, allowedExtensions);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  const QStringList files = co_await choose(dialog);
  if (files.isEmpty()) co_return std::nullopt;
  co_return readWhole(files.first(), maxBytes);
}

QCoro::Task<std::vector<PickedFile>> QtFilePicker::pickFiles(QStringList allowedExtensions, qint64 maxBytes) {
  QFileDialog *dialog = newDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
  const QStringList filters = pickFilters(PickType::custom, allowedExtensions);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  const QStringList files = co_await choose(dialog);
  std::vector<PickedFile> picked;
  // Files outside the list are left out silently, but one that cannot be read ends the whole pick
  // with its error.
  for (const QString &path : files)
    if (hasAllowedExtension(QFileInfo(path).fileName(), allowedExtensions)) picked.push_back(readWhole(path, maxBytes));
  co_return picked;
}

QCoro::Task<std::optional<QString>> QtOpenSavePanels::chooseSavePath(QString suggestedName) {
  QFileDialog *dialog = newDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile);
  if (!suggestedName.isEmpty()) dialog->selectFile(cleanFileName(suggestedName));
  const QStringList files = co_await choose(dialog);
  if (files.isEmpty()) co_return std::nullopt;
  co_return QString(files.first());
}

} // namespace kavrel
