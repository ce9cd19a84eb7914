#include "core/files/xlsx.h"
#include "core/files/xml_scan.h"

#include <QHash>
#include <algorithm>
#include <string_view>
#include <vector>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// The text of a string item: its runs joined, phonetic readings (`rPh`) left out.
QString textRuns(QByteArrayView xml) {
  auto t = xml::next(xml, "t", 0);
  if (!t) return {};
  // Readings are rare; a plain search for the name saves a tag scan of every item.
  std::optional<xml::Element> reading;
  if (std::string_view(xml.data(), size_t(xml.size())).find("rPh") != std::string_view::npos)
    reading = xml::next(xml, "rPh", 0);
  QByteArray joined;
  QByteArrayView single;
  int runs = 0;
  for (; t; t = xml::next(xml, "t", t->end)) {
    while (reading && reading->end <= t->start) reading = xml::next(xml, "rPh", reading->end);
    if (reading && reading->start < t->start) continue;
    if (runs++ == 0) {
      single = t->content;
    } else {
      if (runs == 2) joined = single.toByteArray();
      joined += t->content;
    }
  }
  return xml::decodeEscapedChars(xml::text(runs > 1 ? QByteArrayView(joined) : single));
}

QString tooLargeSentence() { return u"The spreadsheet is too large to read."_s; }

// Each shared string counts as a cell: a table of millions of empty strings costs as much.
QStringList sharedStrings(QByteArrayView xml) {
  QStringList out;
  for (qsizetype at = 0;;) {
    auto si = xml::next(xml, "si", at);
    if (!si) break;
    if (out.size() >= xlsxMaxCells) throw ZipFormatError(tooLargeSentence());
    out.append(textRuns(si->content));
    at = si->end;
  }
  return out;
}

// Entry names as the package names its parts: without case, with "/" between folders.
class PartNames {
public:
  explicit PartNames(const ZipReader &zip) {
    for (const QString &name : zip.names()) byKey_.insert(key(name), name);
  }
  std::optional<QString> find(const QString &part) const {
    auto found = byKey_.constFind(key(part));
    if (found == byKey_.constEnd()) return std::nullopt;
    return *found;
  }
  QStringList all() const { return byKey_.values(); }

private:
  static QString key(QString name) {
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/')) name.remove(0, 1);
    return name.toLower();
  }
  QHash<QString, QString> byKey_;
};

struct Relationship {
  QByteArrayView id;
  QByteArrayView type;
  QString target; // a part name from the package root
};

// A relationship target resolved against the part `source` that holds it.
QString resolveTarget(const QString &source, QByteArrayView target) {
  QString path = xml::text(target);
  path.replace(u'\\', u'/');
  if (!path.startsWith(u'/')) path.prepend(source.left(source.lastIndexOf(u'/') + 1));
  QStringList parts;
  for (const QString &step : path.split(u'/')) {
    if (step.isEmpty() || step == u"."_s) continue;
    if (step == u".."_s) {
      if (!parts.isEmpty()) parts.removeLast();
    } else {
      parts.append(step);
    }
  }
  return parts.join(u'/');
}

// The relationships of `part` (from its ".rels" part beside it), in document order.
std::vector<Relationship> relationshipsOf(const ZipReader &zip, const PartNames &names, const QString &part,
                                          QByteArray &keep) {
  const qsizetype slash = part.lastIndexOf(u'/') + 1;
  const auto rels = names.find(part.left(slash) + u"_rels/"_s + part.mid(slash) + u".rels"_s);
  if (!rels) return {};
  keep = zip.read(*rels);
  const QByteArrayView xml(keep);
  std::vector<Relationship> out;
  for (auto r = xml::next(xml, "Relationship", 0); r; r = xml::next(xml, "Relationship", r->end)) {
    const auto mode = xml::attribute(r->attributes, "TargetMode");
    const auto target = xml::attribute(r->attributes, "Target");
    if (!target || (mode && *mode == "External")) continue;
    out.push_back({xml::attribute(r->attributes, "Id").value_or(QByteArrayView()),
                   xml::attribute(r->attributes, "Type").value_or(QByteArrayView()), resolveTarget(part, *target)});
  }
  return out;
}

const Relationship *ofType(const std::vector<Relationship> &rels, QByteArrayView suffix) {
  for (const auto &r : rels)
    if (r.type.endsWith(suffix)) return &r;
  return nullptr;
}

// The number of "xl/worksheets/sheetN.xml", or nothing for any other name.
std::optional<int> sheetNumber(const QString &name) {
  static const QString head = u"xl/worksheets/sheet"_s;
  static const QString tail = u".xml"_s;
  if (!name.startsWith(head, Qt::CaseInsensitive) || !name.endsWith(tail, Qt::CaseInsensitive)) return std::nullopt;
  const QStringView digits = QStringView(name).sliced(head.size(), name.size() - head.size() - tail.size());
  if (digits.isEmpty()) return std::nullopt;
  for (QChar c : digits)
    if (c < u'0' || c > u'9') return std::nullopt;
  bool ok = false;
  const int n = digits.toInt(&ok);
  return ok ? n : 0;
}

struct BookParts {
  std::optional<QString> sheet;
  std::optional<QString> shared;
};

// The first worksheet in the workbook's own sheet order and the shared strings, found through
// the package relationships; by the usual part names where those say nothing.
BookParts findParts(const ZipReader &zip, const PartNames &names) {
  BookParts parts;
  QByteArray keep;
  std::optional<QString> book;
  // held by name: ofType points into the list, which must outlive the read of its target
  const auto packageRels = relationshipsOf(zip, names, u""_s, keep);
  if (const auto *doc = ofType(packageRels, "/officeDocument")) book = names.find(doc->target);
  if (!book) book = names.find(u"xl/workbook.xml"_s);
  if (book) {
    const auto rels = relationshipsOf(zip, names, *book, keep);
    if (const auto *strings = ofType(rels, "/sharedStrings")) parts.shared = names.find(strings->target);
    const QByteArray workbook = zip.read(*book);
    const QByteArrayView xml(workbook);
    for (auto s = xml::next(xml, "sheet", 0); s && !parts.sheet; s = xml::next(xml, "sheet", s->end)) {
      const auto id = xml::prefixedAttribute(s->attributes, "id");
      if (!id) continue;
      for (const auto &r : rels)
        if (r.id == *id && r.type.endsWith("/worksheet")) parts.sheet = names.find(r.target);
    }
  }
  if (!parts.shared) parts.shared = names.find(u"xl/sharedStrings.xml"_s);
  if (!parts.sheet) {
    std::optional<std::pair<int, QString>> first;
    for (const QString &name : names.all())
      if (auto n = sheetNumber(name); n && (!first || *n < first->first)) first = {{*n, name}};
    if (first) parts.sheet = first->second;
  }
  return parts;
}

// The column of a reference such as "B3"; nothing unless it is capital letters then digits.
std::optional<int> referenceColumn(QByteArrayView ref) {
  qsizetype i = 0;
  int column = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
    if (i < 4) column = column * 26 + (ref[i] - 'A' + 1);
    ++i;
  }
  if (i == 0 || i == ref.size()) return std::nullopt;
  for (qsizetype k = i; k < ref.size(); ++k)
    if (ref[k] < '0' || ref[k] > '9') return std::nullopt;
  if (i > 3 || column > xlsxMaxColumns)
    throw ZipFormatError(u"The spreadsheet has a cell beyond its last column, so it cannot be read."_s);
  return column - 1;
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
  const auto v = c.content.isEmpty() ? std::nullopt : xml::next(c.content, "v", 0);
  const QByteArrayView value = v ? v->content : QByteArrayView();
  if (type == "s") {
    const QByteArrayView digits = value.trimmed();
    qint64 index = digits.isEmpty() || digits.size() > 12 ? -1 : 0;
    for (char d : digits) index = d >= '0' && d <= '9' && index >= 0 ? index * 10 + (d - '0') : -1;
    return index >= 0 && index < shared.size() ? shared[qsizetype(index)] : QString();
  }
  return xml::text(value);
}

bool hasText(const QStringList &row) {
  return std::any_of(row.begin(), row.end(), [](const QString &s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return !c.isSpace(); });
  });
}

} // namespace

XlsxRows parseXlsx(const QByteArray &bytes) {
  const ZipReader zip(bytes);
  const PartNames names(zip);
  const BookParts parts = findParts(zip, names);

  QStringList shared;
  if (parts.shared) shared = sharedStrings(zip.read(*parts.shared));
  if (!parts.sheet) return {};
  const QByteArray sheet = zip.read(*parts.sheet);
  const QByteArrayView xml(sheet);

  XlsxRows rows;
  qint64 cells = shared.size(); // shared strings count against the same cap
  std::vector<char> recorded; // whether a column of the row has had a cell
  qsizetype width = 0; // of the row before, so a row's list is mostly allocated once
  for (auto row = xml::next(xml, "row", 0); row; row = xml::next(xml, "row", row->end)) {
    QStringList texts;
    recorded.clear();
    int distinct = 0;
    for (auto c = xml::next(row->content, "c", 0); c; c = xml::next(row->content, "c", c->end)) {
      std::optional<int> column;
      if (auto ref = xml::attribute(c->attributes, "r")) column = referenceColumn(*ref);
      const int at = column ? *column : distinct;
      if (at >= texts.size()) {
        if (cells + at + 1 > xlsxMaxCells) throw ZipFormatError(tooLargeSentence());
        if (texts.isEmpty()) texts.reserve(std::max<qsizetype>(at + 1, std::min<qsizetype>(width, 1024)));
        texts.resize(at + 1);
        recorded.resize(at + 1, 0);
      }
      if (!recorded[at]) ++distinct;
      recorded[at] = true;
      texts[at] = cellText(*c, shared);
    }
    if (texts.isEmpty()) continue;
    width = texts.size();
    cells += texts.size();
    if (cells > xlsxMaxCells) throw ZipFormatError(tooLargeSentence());
    if (hasText(texts)) rows.append(std::move(texts));
  }
  return rows;
}

} // namespace kavrel
