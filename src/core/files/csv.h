#pragma once
// The one CSV reader: text to rows of untrimmed cells (quotes, doubled quotes, CR, LF and CR LF),
// and the two ways import screens treat a header line. Plain functions; nothing throws.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrel {

using CsvRows = QList<QStringList>;

// Rows in file order; rows whose cells are all blank are dropped, ragged rows stay ragged.
CsvRows parseCsv(const QString &text);

// Trims the import set of blanks: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and the byte-order mark.
QString csvTrimmed(const QString &text);

// The rows after a first line that names the first two columns (the first alone when there is
// only one), or every row.
CsvRows withoutHeader(const CsvRows &rows, const QStringList &columns);

struct NamedImportRows {
  std::optional<QString> error;
  int firstRow = 1; // the input row number of the first named row, from 1
  QList<QList<std::pair<QString, QString>>> rows; // column name -> trimmed cell, in column order
};
NamedImportRows namedImportRows(const CsvRows &rows, const QStringList &columns, bool headerRequired);

} // namespace kavrel
