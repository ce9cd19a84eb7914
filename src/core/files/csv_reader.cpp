#include "core/files/csv_reader.h"

namespace kavrel {

QList<QStringList> parseCsv(const QString &text) {
  QList<QStringList> rows;
  QStringList row;
  QString cell;
  bool quoted = false;
  const auto endRow = [&] {
    row << cell;
    cell.clear();
    bool blank = true;
    for (const QString &c : row)
      if (!c.trimmed().isEmpty()) blank = false;
    if (!blank) rows << row;
    row.clear();
  };
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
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
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      endRow();
    } else {
      cell += c;
    }
  }
  if (!cell.isEmpty() || !row.isEmpty()) endRow();
  return rows;
}

} // namespace kavrel
