#pragma once
// The bytes of table exports: comma-separated values, and an HTML table that spreadsheet
// programs open as a workbook under a ".xls" name.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrel {

using ExportRows = QList<QStringList>;

// A file ready for the save routine.
struct ExportFile {
  QString name;
  QByteArray bytes;
  QString mimeType;
};

// Cells quoted only when they hold a comma, a double quote or a line feed; lines joined by
// "\n" with none after the last. A cell that a spreadsheet would run as a formula (starting
// with "=", "+", "-" or "@", and not a number) gets a leading "'".
QString csvText(const QStringList &header, const ExportRows &rows);
// Every header cell and every present value in double quotes (quotes doubled, the same
// formula guard); a missing value is an empty field. Each line, the last too, ends in "\n".
QString csvQuotedText(const QStringList &header, const QList<QList<std::optional<QString>>> &rows);
// UTF-8 without a byte-order mark.
QByteArray csvBytes(const QString &text);
// A byte-order mark, then the HTML table of the header row and the rows.
QByteArray xlsBytes(const QStringList &header, const ExportRows &rows);
// ".xls" added unless the name already ends in exactly that.
QString xlsFileName(const QString &fileName);

ExportFile csvExport(const QString &fileName, const QStringList &header, const ExportRows &rows);
ExportFile xlsExport(const QString &fileName, const QStringList &header, const ExportRows &rows);

} // namespace kavrel
