/*
 * Builds export files as CSV text or as an HTML table. The CSV cells pass through one formula
 * check, and then either get quotes where needed (csvCell, csvLine, csvText) or get them every
 * time (quotedCell, csvQuotedText). The HTML side escapes its cells with htmlCell instead and
 * wraps them in a fixed head and tail. csvExport and xlsExport bundle the bytes with a file name
 * and a MIME type.
 */
#include "core/values/export_text.h"

#include "core/values/json.h"

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// A spreadsheet reads a cell that starts with one of these as a formula; a number stays a number.
// A leading tab or carriage return is dropped by some programs, which then read what follows.
bool readsAsFormula(QStringView cell) {
  if (cell.isEmpty()) return false;
  const QChar c = cell.front();
  if (c == u'\t' || c == u'\r') return true;
  if (c != u'=' && c != u'+' && c != u'-' && c != u'@') return false;
  // "-5" is a number and stays as it is, while "-5+2" and "+91 98765" do not read as numbers and
  // get the guard.
  return !readNumber(cell.toString()).has_value();
}

bool needsQuotes(QStringView cell) {
  return cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r');
}

void appendCsvLine(QString &out, const QStringList &cells) {
  for (qsizetype i = 0; i < cells.size(); ++i) {
    if (i) out += u',';
    out += csvCell(cells[i]);
  }
}

QString htmlCell(const QString &cell) {
  QString s = cell;
  // The "&" must go first, or the "&" of a fresh "&lt;" would be escaped again.
  s.replace(u"&"_s, u"&amp;"_s);
  s.replace(u"<"_s, u"&lt;"_s);
  s.replace(u">"_s, u"&gt;"_s);
  // The pair goes before the single "\n"; the other way round, a stray "\r" would stay in front of
  // each break.
  s.replace(u"\r\n"_s, u"<br/>"_s);
  s.replace(u"\n"_s, u"<br/>"_s);
  return s;
}

// Leaves the table, body and html elements open; xlsBytes closes them after the last row.
const QString kXlsHead =
    u"<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
    "xmlns=\"http://www.w3.org/TR/REC-html40\"><head><meta charset=\"utf-8\"/>"
    "<!--[if gte mso 9]><xml><x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet><x:Name>Report</x:Name>"
    "<x:WorksheetOptions><x:DisplayGridlines/></x:WorksheetOptions></x:ExcelWorksheet></x:ExcelWorksheets>"
    "</x:ExcelWorkbook></xml><![endif]--></head><body><table border=\"1\">"_s;

} // namespace

QString csvGuarded(const QString &cell) { return readsAsFormula(cell) ? u'\'' + cell : cell; }

QString csvCell(const QString &cell) {
  // The common plain cell is returned as it is, without building a new string.
  if (!readsAsFormula(cell) && !needsQuotes(cell)) return cell;
  QString out;
  appendCsvCell(out, cell);
  return out;
}

void appendCsvCell(QString &out, QStringView cell) {
  const bool guard = readsAsFormula(cell);
  if (!needsQuotes(cell)) {
    if (guard) out += u'\'';
    out += cell;
    return;
  }
  out += u'"';
  // The guard goes inside the quotes, so that it is the first character of the value once the
  // quotes are read: =A1,B1 becomes "'=A1,B1".
  if (guard) out += u'\'';
  for (const QChar c : cell) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
}

QString quotedCell(const QString &cell) {
  QString out = csvGuarded(cell);
  // Quotes are doubled before the outer pair is added, so that the outer pair stays single.
  out.replace(u"\""_s, u"\"\""_s);
  return u'"' + out + u'"';
}

QString csvLine(const QStringList &cells) {
  QString out;
  appendCsvLine(out, cells);
  return out;
}

QString csvText(const QStringList &header, const ExportRows &rows) {
  QString out;
  appendCsvLine(out, header);
  for (const auto &row : rows) {
    out += u'\n';
    appendCsvLine(out, row);
  }
  return out;
}

QString csvQuotedText(const QStringList &header, const QList<QList<std::optional<QString>>> &rows) {
  QString out;
  for (qsizetype i = 0; i < header.size(); ++i) out += (i ? u","_s : QString()) + quotedCell(header[i]);
  out += u'\n';
  for (const auto &row : rows) {
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i) out += u',';
      // A missing value leaves nothing between the commas, while an empty text is written as "",
      // so the two can be told apart in the file.
      if (row[i]) out += quotedCell(*row[i]);
    }
    out += u'\n';
  }
  return out;
}

QByteArray csvBytes(const QString &text) { return text.toUtf8(); }

QByteArray csvLineBytes(const QStringList &cells) { return csvLine(cells).toUtf8(); }

QByteArray xlsBytes(const QStringList &header, const ExportRows &rows) {
  QString doc = kXlsHead + u"<tr>"_s;
  for (const auto &h : header) doc += u"<th style=\"text-align:left\">"_s + htmlCell(h) + u"</th>"_s;
  doc += u"</tr>"_s;
  for (const auto &row : rows) {
    doc += u"<tr>"_s;
    for (const auto &cell : row) doc += u"<td>"_s + htmlCell(cell) + u"</td>"_s;
    doc += u"</tr>"_s;
  }
  doc += u"</table></body></html>"_s;
  // The three bytes are the UTF-8 byte-order mark, added ahead of the encoded document.
  return QByteArray("\xEF\xBB\xBF") + doc.toUtf8();
}

// The check is case-sensitive: "fees.XLS" becomes "fees.XLS.xls".
QString xlsFileName(const QString &fileName) {
  return fileName.endsWith(u".xls"_s, Qt::CaseSensitive) ? fileName : fileName + u".xls"_s;
}

// The file name is used as given; no ".csv" is added to it.
ExportFile csvExport(const QString &fileName, const QStringList &header, const ExportRows &rows) {
  return {fileName, csvBytes(csvText(header, rows)), u"text/csv"_s};
}

ExportFile xlsExport(const QString &fileName, const QStringList &header, const ExportRows &rows) {
  return {xlsFileName(fileName), xlsBytes(header, rows), u"application/vnd.ms-excel"_s};
}

} // namespace kavrel
