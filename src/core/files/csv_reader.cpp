/*
 * Reads CSV text one character at a time into a vector of rows, and offers header handling that
 * yields a hash per row. Blank rows are filtered after the whole text is parsed, so the header
 * functions can take the first row as the possible header. Trimming is left to header comparison,
 * blank-row tests and the building of named rows.
 */
#include "core/files/csv_reader.h"

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
bool blank(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) ||
         u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}
} // namespace

QString importTrim(const QString &text) {
  qsizetype a = 0, b = text.size();
  while (a < b && blank(text[a])) ++a;
  while (b > a && blank(text[b - 1])) --b;
  return text.mid(a, b - a);
}

CsvRows parseCsv(const QString &text) {
  CsvRows rows;
  QStringList row;
  QString cell;
  bool quoted = false;
  const qsizetype n = text.size();
  // Ends the current cell and row together; both are cleared because they are reused for the next
  // line.
  const auto endLine = [&] {
    row << cell;
    rows.push_back(row);
    row.clear();
    cell.clear();
  };
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    // Inside quotes, commas and line ends are plain text, so this branch comes before the
    // separator tests.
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
      // A quote opens a quoted section even in mid-cell, and is not itself kept.
      quoted = true;
    } else if (c == u',') {
      row << cell;
      cell.clear();
    } else if (c == u'\r') {
      endLine();
      if (i + 1 < n && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      endLine();
    } else {
      cell += c;
    }
  }
  // A last line without a line end still counts. After "a," the cell is empty but the row is not,
  // which keeps the empty last cell; after a final line end both are empty and no extra row
  // appears.
  if (!cell.isEmpty() || !row.isEmpty()) endLine();
  CsvRows out;
  for (QStringList &r : rows) {
    bool any = false;
    for (const QString &v : r)
      if (!importTrim(v).isEmpty()) {
        any = true;
        break;
      }
    if (any) out.push_back(std::move(r));
  }
  return out;
}

CsvRows withoutHeader(const CsvRows &rows, const QStringList &columns) {
  if (rows.empty() || columns.isEmpty()) return rows;
  QStringList first;
  for (const QString &c : rows.front()) first << importTrim(c).toLower();
  // At most two names are looked for, in any position, so a header with other later columns is
  // still dropped.
  const qsizetype check = std::min<qsizetype>(2, columns.size());
  for (qsizetype i = 0; i < check; ++i)
    if (!first.contains(columns[i].toLower())) return rows;
  return CsvRows(rows.begin() + 1, rows.end());
}

NamedImport namedImportRows(const CsvRows &rows, const QStringList &columns, bool headerRequired) {
  NamedImport out;
  if (rows.empty()) return out;
  QStringList header;
  for (const QString &c : rows.front()) header << importTrim(c).toLower();
  // The emptiness test must come first, as front() needs at least one column.
  const bool hasHeader = !columns.isEmpty() && header.contains(columns.front().toLower());
  if (!hasHeader && headerRequired) {
    out.error = u"Missing header row. The first line must contain the columns: "_s + columns.join(u", "_s) + u"."_s;
    return out;
  }
  if (hasHeader && headerRequired) {
    QStringList missing;
    for (const QString &c : columns)
      if (!header.contains(c.toLower())) missing << c;
    if (!missing.isEmpty()) {
      out.error = u"Missing required column"_s + (missing.size() > 1 ? u"s"_s : QString()) + u": "_s + missing.join(u", "_s) + u"."_s;
      out.firstRow = 2;
      return out;
    }
  }
  out.firstRow = hasHeader ? 2 : 1;
  for (size_t r = hasHeader ? 1 : 0; r < rows.size(); ++r) {
    NamedRow named;
    for (qsizetype i = 0; i < columns.size(); ++i) {
      const qsizetype at = hasHeader ? header.indexOf(columns[i].toLower()) : i;
      // The key is the caller's spelling of the column, not the header's. A column missing from
      // the header, or a row too short, gives empty text rather than a missing key.
      named.insert(columns[i], at >= 0 && at < rows[r].size() ? importTrim(rows[r][at]) : QString());
    }
    out.rows.push_back(std::move(named));
  }
  return out;
}

} // namespace kavrel
