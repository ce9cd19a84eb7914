/*
 * Turns CSV text into rows of cells, then lets an import either drop a header line or map cells to
 * column names. The parser leaves cells untrimmed; trimming happens when a header is compared or a
 * named cell is read. One set of blank characters decides both what is trimmed and which rows
 * count as blank. The header tools expect the parser's rows, with a possible header first, and
 * compare names without regard to case.
 */
#include "core/files/csv.h"

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

bool isImportBlank(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

bool blankRow(const QStringList &row) {
  for (const QString &cell : row)
    for (QChar c : cell)
      if (!isImportBlank(c.unicode())) return false;
  return true;
}

QStringList lowerTrimmed(const QStringList &cells) {
  QStringList out;
  out.reserve(cells.size());
  for (const QString &c : cells) out << csvTrimmed(c).toLower();
  return out;
}

} // namespace

QString csvTrimmed(const QString &text) {
  qsizetype from = 0, to = text.size();
  while (from < to && isImportBlank(text[from].unicode())) ++from;
  while (to > from && isImportBlank(text[to - 1].unicode())) --to;
  return from == 0 && to == text.size() ? text : text.mid(from, to - from);
}

// Scans by index over the raw UTF-16 units, taking one cell per turn of the outer loop and then
// its separator. A quote that is never closed takes the rest of the text, separators included,
// into its cell.
CsvRows parseCsv(const QString &text) {
  CsvRows rows;
  const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
  const qsizetype n = text.size();
  QStringList row;
  qsizetype width = 0; // cells of the last row: the next one usually has as many
  auto endRow = [&] {
    if (!blankRow(row)) {
      width = row.size();
      rows.append(std::move(row));
    }
    // The row may have been moved from, so it is replaced by a fresh list before it is filled
    // again.
    row = QStringList();
    row.reserve(width);
  };
  qsizetype i = 0;
  while (i < n) {
    // one cell from i: a plain run is copied once; a quote anywhere switches to the slow path
    const qsizetype start = i;
    while (i < n && p[i] != u',' && p[i] != u'\r' && p[i] != u'\n' && p[i] != u'"') ++i;
    QString cell;
    // Quotes may open and close anywhere in a cell: a"b,c"d reads as the single cell ab,cd. The
    // text before the first quote is kept as the cell's start.
    if (i < n && p[i] == u'"') {
      cell = QString(reinterpret_cast<const QChar *>(p + start), i - start);
      bool quoted = false;
      while (i < n) {
        const char16_t c = p[i];
        if (quoted) {
          if (c == u'"') {
            // A doubled quote inside quotes stands for one quote, and both are stepped over so
            // that the second does not close the section.
            if (i + 1 < n && p[i + 1] == u'"') {
              cell.append(u'"');
              i += 2;
              continue;
            }
            quoted = false;
            ++i;
            continue;
          }
          const qsizetype run = i;
          while (i < n && p[i] != u'"') ++i;
          cell.append(QStringView(p + run, i - run));
          continue;
        }
        if (c == u',' || c == u'\r' || c == u'\n') break;
        if (c == u'"') {
          quoted = true;
          ++i;
          continue;
        }
        const qsizetype run = i;
        while (i < n && p[i] != u',' && p[i] != u'\r' && p[i] != u'\n' && p[i] != u'"') ++i;
        cell.append(QStringView(p + run, i - run));
      }
    } else if (i > start) {
      cell = QString(reinterpret_cast<const QChar *>(p + start), i - start);
    }
    if (i >= n) {
      // the text ends inside this cell: it counts when it holds text or the row has cells
      if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(std::move(cell));
        endRow();
      }
      break;
    }
    row.append(std::move(cell));
    const char16_t sep = p[i++];
    if (sep == u',') {
      // The outer loop ends here, since no text is left; without this step the whole last row
      // would be lost, not just its empty cell.
      if (i == n) { // "a," ends with an empty last cell
        row.append(QString());
        endRow();
      }
      continue;
    }
    // CR LF is one line end, so the LF is swallowed with its CR.
    if (sep == u'\r' && i < n && p[i] == u'\n') ++i;
    endRow();
  }
  return rows;
}

CsvRows withoutHeader(const CsvRows &rows, const QStringList &columns) {
  if (rows.isEmpty() || columns.isEmpty()) return rows;
  const QStringList first = lowerTrimmed(rows.first());
  // The two names may stand at any position in the line, and further columns are not checked: for
  // name, email, phone a line "Email,NAME" is a header.
  const qsizetype names = columns.size() > 1 ? 2 : 1;
  for (qsizetype i = 0; i < names; ++i)
    if (!first.contains(columns[i].toLower())) return rows;
  return rows.mid(1);
}

NamedImportRows namedImportRows(const CsvRows &rows, const QStringList &columns, bool headerRequired) {
  NamedImportRows out;
  if (rows.isEmpty() || columns.isEmpty()) return out;
  const QStringList header = lowerTrimmed(rows.first());
  // The first column's name alone marks a header. Without one, cells are taken by position, unless
  // a header is required.
  const bool hasHeader = header.contains(columns.first().toLower());
  if (!hasHeader && headerRequired) {
    out.error = u"Missing header row. The first line must contain the columns: "_s + columns.join(u", "_s) + u"."_s;
    return out;
  }
  if (hasHeader && headerRequired) {
    QStringList missing;
    for (const QString &c : columns)
      if (!header.contains(c.toLower())) missing << c;
    if (!missing.isEmpty()) {
      out.error = u"Missing required column"_s + (missing.size() > 1 ? u"s"_s : QString()) + u": "_s +
                  missing.join(u", "_s) + u"."_s;
      out.firstRow = 2;
      return out;
    }
  }
  QList<qsizetype> at;
  // Holds the cell position for each wanted column: for name, email under the header "Email,Name"
  // it is 1, 0. A column that an optional header lacks gets -1 and reads as empty below.
  for (qsizetype i = 0; i < columns.size(); ++i) at << (hasHeader ? header.indexOf(columns[i].toLower()) : i);
  out.firstRow = hasHeader ? 2 : 1;
  out.rows.reserve(rows.size());
  for (qsizetype r = hasHeader ? 1 : 0; r < rows.size(); ++r) {
    QList<std::pair<QString, QString>> named;
    named.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
      const qsizetype k = at[i];
      // A short row gives empty text for the cells it lacks, so each named row has one entry per
      // column.
      named.append({columns[i], k >= 0 && k < rows[r].size() ? csvTrimmed(rows[r][k]) : QString()});
    }
    out.rows.append(std::move(named));
  }
  return out;
}

} // namespace kavrel
