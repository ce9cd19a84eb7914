#pragma once
// The export buttons' routines: a table the screen holds, saved as CSV or as a ".xls" HTML
// table through the share sheet. Save failures reach the caller.
#include "core/values/export_text.h"
#include "features/common/platform_glue.h"

class QWidget;

namespace kavrel {

QCoro::Task<void> exportCsv(QWidget *context, QString fileName, QStringList header, ExportRows rows);
// A CSV text already written (a long register made straight from its reply), saved the same way.
QCoro::Task<void> exportCsvText(QWidget *context, QString fileName, QString text);
// ".xls" is added unless the name already ends in it.
QCoro::Task<void> exportXls(QWidget *context, QString fileName, QStringList header, ExportRows rows);

// What the user is told after a save: nothing when the share sheet took it (or the screen has
// gone), else "Downloaded <name>", or the screen's own sentence `done` in its place, with
// "Show", which opens the folder the file went to.
void tellSaved(QWidget *context, const SavedFile &saved, const QString &done = {});
// Saves through the share sheet and tells the user so; failures reach the caller.
QCoro::Task<void> saveAndTell(QWidget *context, QString fileName, QByteArray bytes, QString mimeType, QString done = {});

} // namespace kavrel
