/*
 * Splits CSV text in one pass over its characters, with `quoted` telling whether commas and line
 * breaks are data or separators. Rows are collected first, and those with nothing but blank cells
 * are dropped at the end.
 */
#include "core/values/csv_read.h"

namespace kavrel {

namespace {

bool blankUnit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) ||
         u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

} // namespace

QString csvTrimmed(const QString &text) {
  qsizetype a = 0, b = text.size();
  while (a < b && blankUnit(text[a])) ++a;
  while (b > a && blankUnit(text[b - 1])) --b;
  return text.mid(a, b - a);
}

// A quote may open or close anywhere in a cell, so a"b,c"d is the single cell ab,cd. If a quote is
// never closed, the rest of the text belongs to that cell.
QList<QStringList> parseCsv(const QString &text) {
  QList<QStringList> rows;
  QStringList row;
  QString cell;
  bool quoted = false;
  const qsizetype n = text.size();
  auto endLine = [&] {
    row << cell;
    rows << row;
    row.clear();
    cell.clear();
  };
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        // Inside quotes a doubled quote stands for one, and the second is skipped so that it does
        // not close the cell.
        if (i + 1 < n && text[i + 1] == u'"') {
          cell += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
      continue;
    }
    if (c == u'"') {
      quoted = true;
    } else if (c == u',') {
      row << cell;
      cell.clear();
    } else if (c == u'\r') {
      // A "\r\n" pair is taken as one line break, and a lone "\r" ends a line as well.
      if (i + 1 < n && text[i + 1] == u'\n') ++i;
      endLine();
    } else if (c == u'\n') {
      endLine();
    } else {
      cell += c;
    }
  }
  // Puts out a last line that has no line break after it.
  if (!cell.isEmpty() || !row.isEmpty()) endLine();
  QList<QStringList> kept;
  for (const QStringList &r : rows) {
    for (const QString &c : r)
      if (!csvTrimmed(c).isEmpty()) {
        kept << r;
        break;
      }
  }
  return kept;
}

} // namespace kavrel
