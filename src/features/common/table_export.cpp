/*
 * Turns table rows or ready bytes into a file, waits for the save, then hands the result to one
 * shared message routine. Each waiting routine is a coroutine that keeps its widget in a QPointer,
 * because the screen may be closed before the save ends; the pointer then reads null and no
 * message is shown.
 */
#include "features/common/table_export.h"

#include "features/common/snack.h"

#include <QDir>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace kavrel {

using namespace Qt::StringLiterals;

void tellSaved(QWidget *context, const SavedFile &saved, const QString &done) {
  if (!context || saved.how == SavedAs::shared) return;
  // a screen's own sentence stands alone; "Show" opens the folder the file went to
  const QString folder = saved.folder;
  // The folder is copied into the button's handler, which can run long after the saved record is
  // gone.
  showSnack(context, done.isEmpty() ? u"Downloaded "_s + saved.name : done, u"Show"_s, [folder] {
    if (UrlLauncher *urls = Plugins::urls()) urls->open(QUrl::fromLocalFile(folder));
  });
}

QCoro::Task<void> saveAndTell(QWidget *contextWidget, QString fileName, QByteArray bytes, QString mimeType, QString done) {
  QPointer<QWidget> context(contextWidget);
  const SavedFile saved = co_await saveFile(std::move(fileName), std::move(bytes), std::move(mimeType));
  tellSaved(context, saved, done);
}

QCoro::Task<void> exportCsv(QWidget *context, QString fileName, QStringList header, ExportRows rows) {
  // Not a coroutine itself: it builds the text and returns the other routine's task, which does
  // the waiting.
  return exportCsvText(context, std::move(fileName), csvText(header, rows));
}

QCoro::Task<void> exportCsvText(QWidget *contextWidget, QString fileName, QString text) {
  QPointer<QWidget> context(contextWidget);
  const SavedFile saved = co_await saveCsv(fileName, text);
  tellSaved(context, saved);
}

QCoro::Task<void> exportXls(QWidget *contextWidget, QString fileName, QStringList header, ExportRows rows) {
  QPointer<QWidget> context(contextWidget);
  ExportFile file = xlsExport(fileName, header, rows);
  const SavedFile saved = co_await saveFile(file.name, file.bytes, file.mimeType);
  tellSaved(context, saved);
}

} // namespace kavrel
