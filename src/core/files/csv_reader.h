#pragma once
// The one CSV reader: rows of untrimmed cells (quotes, doubled quotes, CR, LF and CR LF line
// ends; blank rows dropped), and the header tools of the imports. Nothing here throws.
#include <QString>
#include <QStringList>
#include <QHash>
#include <optional>
#include <vector>

namespace kavrel {

using CsvRows = std::vector<QStringList>;

CsvRows parseCsv(const QString &text);
// Trims the characters an import treats as blank (white space, NEL, NBSP, the byte-order mark …).
QString importTrim(const QString &text);
// Drops the first row when it names the first two columns (the first, for one column).
CsvRows withoutHeader(const CsvRows &rows, const QStringList &columns);

using NamedRow = QHash<QString, QString>;
struct NamedImport {
  std::optional<QString> error;
  int firstRow = 1;
  std::vector<NamedRow> rows;
};
NamedImport namedImportRows(const CsvRows &rows, const QStringList &columns, bool headerRequired);

} // namespace kavrel
