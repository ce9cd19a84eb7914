#include "core/files/xlsx.h"
#include "core/files/xml_scan.h"

#include <algorithm>
#include <map>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// The joined contents of the `t` elements in `xml`, unescaped.
QString textRuns(QByteArrayView xml) {
  auto t = xml::next(xml, "t", 0);
  if (!t) return {};
  auto more = xml::next(xml, "t", t->end);
  if (!more) return xml::decodeEscapedChars(xml::unescape(t->content)); // the usual single run
  QByteArray joined = t->content.toByteArray();
  for (; more; more = xml::next(xml, "t", more->end)) joined += more->content;
  return xml::decodeEscapedChars(xml::unescape(joined));
}

QString tooLargeSentence() { return u"The spreadsheet is too large to read."_s; }

// Each shared string counts as a cell: a table of millions of empty strings costs as much.
QStringList sharedStrings(QByteArrayView xml) {
  QStringList out;
  for (qsizetype at = 0;;) {
    auto si = xml::next(xml, "si", at, true);
    if (!si) break;
    if (out.size() >= xlsxMaxCells) throw ZipFormatError(tooLargeSentence());
    out.append(textRuns(si->content));
    at = si->end;
  }
  return out;
}

// The number of "xl/worksheets/sheetN.xml", or nothing for any other name.
std::optional<int> sheetNumber(const QString &name) {
  static const QString head = u"xl/worksheets/sheet"_s;
  static const QString tail = u".xml"_s;
  if (!name.startsWith(head) || !name.endsWith(tail)) return std::nullopt;
  const QStringView digits = QStringView(name).sliced(head.size(), name.size() - head.size() - tail.size());
  if (digits.isEmpty()) return std::nullopt;
  for (QChar c : digits)
    if (c < u'0' || c > u'9') return std::nullopt;
  bool ok = false;
  const int n = digits.toInt(&ok);
  return ok ? n : 0;
}

// The column of a reference such as "B3"; nothing unless it is capital letters then digits.
std::optional<int> referenceColumn(QByteArrayView ref) {
  qsizetype i = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') ++i;
  if (i == 0 || i == ref.size()) return std::nullopt;
  for (qsizetype k = i; k < ref.size(); ++k)
    if (ref[k] < '0' || ref[k] > '9') return std::nullopt;
  const int column = columnIndex(QString::fromLatin1(ref.sliced(0, i)));
  if (column < 0 || column >= xlsxMaxColumns)
    throw ZipFormatError(u"The spreadsheet has a cell beyond its last column, so it cannot be read."_s);
  return column;
}

bool isWordValue(QByteArrayView v) {
  if (v.isEmpty()) return false;
  return std::all_of(v.begin(), v.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

QString cellText(const xml::Element &c, const QStringList &shared) {
  const auto typeAttr = xml::attribute(c.attributes, "t");
  const QByteArrayView type = typeAttr && isWordValue(*typeAttr) ? *typeAttr : QByteArrayView();
  if (type == "inlineStr") return textRuns(c.content);
  const auto v = xml::next(c.content, "v", 0, true);
  const QByteArrayView value = v ? v->content : QByteArrayView();
  if (type == "s") {
    bool ok = false;
    const qint64 index = QByteArray(value.data(), value.size()).toLongLong(&ok);
    return ok && index >= 0 && index < shared.size() ? shared[qsizetype(index)] : QString();
  }
  return xml::unescape(value);
}

bool hasText(const QStringList &row) {
  return std::any_of(row.begin(), row.end(), [](const QString &s) { return !s.trimmed().isEmpty(); });
}

} // namespace

XlsxRows parseXlsx(const QByteArray &bytes) {
  const ZipReader zip(bytes);

  QStringList shared;
  if (zip.contains(u"xl/sharedStrings.xml"_s)) shared = sharedStrings(zip.read(u"xl/sharedStrings.xml"_s));

  QList<QPair<int, QString>> sheets;
  for (const QString &name : zip.names())
    if (auto n = sheetNumber(name)) sheets.append({*n, name});
  if (sheets.isEmpty()) return {};
  std::stable_sort(sheets.begin(), sheets.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  const QByteArray sheet = zip.read(sheets.first().second);
  const QByteArrayView xml(sheet);

  XlsxRows rows;
  qint64 cells = shared.size();
  for (qsizetype at = 0;;) {
    auto row = xml::next(xml, "row", at);
    if (!row) break;
    at = row->end;
    std::map<int, QString> byColumn;
    for (qsizetype cAt = 0;;) {
      auto c = xml::next(row->content, "c", cAt);
      if (!c) break;
      cAt = c->end;
      std::optional<int> column;
      if (auto ref = xml::attribute(c->attributes, "r")) column = referenceColumn(*ref);
      byColumn[column ? *column : int(byColumn.size())] = cellText(*c, shared);
    }
    if (byColumn.empty()) continue;
    const int width = byColumn.rbegin()->first + 1;
    cells += width;
    if (cells > xlsxMaxCells) throw ZipFormatError(tooLargeSentence());
    QStringList texts(width);
    for (auto &[column, text] : byColumn) texts[column] = std::move(text);
    if (hasText(texts)) rows.append(std::move(texts));
  }
  return rows;
}

} // namespace kavrel
