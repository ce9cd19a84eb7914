#pragma once
// One-sheet Office Open XML workbooks: written as five XML parts in a stored ZIP, read back
// as rows of texts from the first worksheet by a small tag scanner (no XML parser).
#include "core/files/zip.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kavrel {

using XlsxRows = QList<QStringList>;

QByteArray buildXlsx(const XlsxRows &rows, const QString &sheetName);
QString sheetXml(const XlsxRows &rows);
// Throws ZipFormatError for bytes that are not a readable workbook.
XlsxRows parseXlsx(const QByteArray &bytes);
bool looksLikeZip(const QByteArray &bytes);

// Column 0 -> "A", 25 -> "Z", 26 -> "AA", 701 -> "ZZ", 702 -> "AAA".
QString columnLetters(int column);
// "A" -> 0, "AA" -> 26; -1 for anything else.
int columnIndex(QStringView letters);
// True for texts written as number cells: -?(0|[1-9][0-9]*)(\.[0-9]+)? with at most
// 15 significant digits, the most a spreadsheet keeps.
bool isNumberCell(QStringView text);
// The sheet name as spreadsheets accept it: no control characters or []:*?/\ , no
// apostrophe at either end, at most 31 units (never half a surrogate pair), never empty.
QString cleanSheetName(const QString &name);

// The largest sheet the reader builds (cells, counting the empty ones padded in).
inline constexpr qint64 xlsxMaxCells = 5'000'000;
inline constexpr int xlsxMaxColumns = 16'384;

} // namespace kavrel
