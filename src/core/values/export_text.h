#pragma once
// The bytes of table exports: comma-separated values, and an HTML table that spreadsheet
// programs open as a workbook under a ".xls" name.
#include <QByteArray>
#include <QByteArrayView>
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

// Every CSV the client writes builds its cells here. A cell that a spreadsheet would run as a
// formula (starting with "=", "+", "-" or "@" and not a number, or with a tab or a carriage
// return) gets a leading "'".
QString csvGuarded(const QString &cell);
// The guarded cell, quoted when it holds a comma, a double quote, a line feed or a carriage
// return (quotes doubled).
QString csvCell(const QString &cell);
// csvCell of the cell added to `out`, for lines written straight into a file's text.
void appendCsvCell(QString &out, QStringView cell);
// The guarded cell, always in double quotes.
QString quotedCell(const QString &cell);
// csvCell of each, joined by ",".
QString csvLine(const QStringList &cells);

// Lines of csvLine joined by "\n" with none after the last.
QString csvText(const QStringList &header, const ExportRows &rows);
// Every header cell and every present value in double quotes (quotes doubled, the same
// formula guard); a missing value is an empty field. Each line, the last too, ends in "\n".
QString csvQuotedText(const QStringList &header, const QList<QList<std::optional<QString>>> &rows);
// UTF-8 without a byte-order mark.
QByteArray csvBytes(const QString &text);
// csvLine of the cells as UTF-8, for lists that keep each row's line ready to export.
QByteArray csvLineBytes(const QStringList &cells);
// The header's line, then each of the lines (UTF-8, as csvLineBytes gives them) after a "\n",
// with none after the last: the bytes of csvText, made by copying lines encoded beforehand.
template <typename Lines> QByteArray csvJoinedBytes(const QStringList &header, const Lines &lines) {
  QByteArray out = csvLineBytes(header);
  qsizetype size = out.size();
  for (QByteArrayView line : lines) size += 1 + line.size();
  out.reserve(size);
  for (QByteArrayView line : lines) {
    out += '\n';
    out += line;
  }
  return out;
}
// A byte-order mark, then the HTML table of the header row and the rows.
QByteArray xlsBytes(const QStringList &header, const ExportRows &rows);
// ".xls" added unless the name already ends in exactly that.
QString xlsFileName(const QString &fileName);

ExportFile csvExport(const QString &fileName, const QStringList &header, const ExportRows &rows);
ExportFile xlsExport(const QString &fileName, const QStringList &header, const ExportRows &rows);

} // namespace kavrel
