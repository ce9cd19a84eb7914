#include "features/common/table_export.h"

#include "features/common/snack.h"

#include <QPointer>
#include <QWidget>

namespace kavrel {

using namespace Qt::StringLiterals;

void tellSaved(QWidget *context, SavedAs how, const QString &savedName) {
  if (!context || how == SavedAs::shared) return;
  showSnack(context, u"Downloaded "_s + savedName);
}

QCoro::Task<void> exportCsv(QWidget *context, QString fileName, QStringList header, ExportRows rows) {
  return exportCsvText(context, std::move(fileName), csvText(header, rows));
}

QCoro::Task<void> exportCsvText(QWidget *contextWidget, QString fileName, QString text) {
  QPointer<QWidget> context(contextWidget);
  const SavedFile saved = co_await saveCsv(fileName, text);
  tellSaved(context, saved.how, saved.name);
}

QCoro::Task<void> exportXls(QWidget *contextWidget, QString fileName, QStringList header, ExportRows rows) {
  QPointer<QWidget> context(contextWidget);
  ExportFile file = xlsExport(fileName, header, rows);
  const SavedFile saved = co_await saveFile(file.name, file.bytes, file.mimeType);
  tellSaved(context, saved.how, saved.name);
}

} // namespace kavrel
