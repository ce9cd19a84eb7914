#include "core/files/xlsx.h"

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

const QString kXmlHead = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"_s;
const QString kMain = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"_s;
const QString kPkgRels = u"http://schemas.openxmlformats.org/package/2006/relationships"_s;
const QString kDocRels = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;

bool isHex(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// "_xHHHH_" is how spreadsheets spell a character XML cannot carry; a literal one gets its
// underscore spelled out so it reads back as written.
bool startsEscape(QStringView s, qsizetype i) {
  return i + 7 <= s.size() && s[i] == u'_' && s[i + 1] == u'x' && isHex(s[i + 2]) && isHex(s[i + 3]) &&
         isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == u'_';
}

void appendCode(QString &out, char16_t u) {
  out += u"_x"_s + QString::number(u, 16).toUpper().rightJustified(4, u'0') + u'_';
}

// Markup and the characters XML 1.0 forbids: C0 controls other than tab and line breaks,
// lone surrogates, U+FFFE and U+FFFF.
void appendEscaped(QString &out, QStringView s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    switch (u) {
    case u'&': out += u"&amp;"_s; continue;
    case u'<': out += u"&lt;"_s; continue;
    case u'>': out += u"&gt;"_s; continue;
    case u'"': out += u"&quot;"_s; continue;
    default: break;
    }
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
      out += s[i];
      out += s[++i];
    } else if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || QChar::isSurrogate(u) || u >= 0xFFFE) {
      appendCode(out, u);
    } else if (u == u'_' && startsEscape(s, i)) {
      appendCode(out, u);
    } else {
      out += s[i];
    }
  }
}

QString escaped(QStringView s) {
  QString out;
  out.reserve(s.size() + 8);
  appendEscaped(out, s);
  return out;
}

QString contentTypes() {
  return kXmlHead +
         u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "</Types>"_s;
}

QString relationships(const QString &type, const QString &target) {
  return kXmlHead + u"<Relationships xmlns=\""_s + kPkgRels + u"\"><Relationship Id=\"rId1\" Type=\""_s + kDocRels +
         type + u"\" Target=\""_s + target + u"\"/></Relationships>"_s;
}

QString workbook(const QString &sheetName) {
  return kXmlHead + u"<workbook xmlns=\""_s + kMain + u"\" xmlns:r=\""_s + kDocRels + u"\"><sheets><sheet name=\""_s +
         escaped(cleanSheetName(sheetName)) + u"\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"_s;
}

bool refusedInSheetName(char16_t u) {
  switch (u) {
  case u'[': case u']': case u':': case u'*': case u'?': case u'/': case u'\\': return true;
  default: return false;
  }
}

} // namespace

QString columnLetters(int column) {
  QString out;
  for (int n = column + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
  return out;
}

int columnIndex(QStringView letters) {
  if (letters.isEmpty() || letters.size() > 3) return -1;
  int n = 0;
  for (QChar c : letters) {
    if (c < u'A' || c > u'Z') return -1;
    n = n * 26 + (c.unicode() - u'A' + 1);
  }
  return n - 1;
}

bool isNumberCell(QStringView s) {
  qsizetype i = 0;
  if (i < s.size() && s[i] == u'-') ++i;
  const qsizetype intAt = i;
  while (i < s.size() && s[i].isDigit() && s[i].unicode() < 0x80) ++i;
  const qsizetype intEnd = i;
  if (intEnd == intAt || (s[intAt] == u'0' && intEnd - intAt > 1)) return false;
  qsizetype fracEnd = i;
  if (i < s.size()) {
    if (s[i] != u'.') return false;
    ++i;
    const qsizetype fracAt = i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    if (i == fracAt || i != s.size()) return false;
    fracEnd = i;
  }
  // Significant digits: from the first non-zero digit to the last one.
  qsizetype first = -1, last = -1;
  for (qsizetype k = intAt; k < fracEnd; ++k) {
    if (s[k] == u'.' || s[k] == u'0') continue;
    if (first < 0) first = k;
    last = k;
  }
  if (first < 0) return true;
  qsizetype digits = last - first + 1;
  if (first < intEnd && last > intEnd) --digits; // the point
  return digits <= 15;
}

QString cleanSheetName(const QString &name) {
  QString out;
  out.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t u = name[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
      out += name[i];
      out += name[++i];
    } else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || QChar::isSurrogate(u) || u >= 0xFFFE) {
      continue;
    } else {
      out += refusedInSheetName(u) ? QChar(u'-') : name[i];
    }
  }
  if (out.size() > 31) out.truncate(out[30].isHighSurrogate() ? 30 : 31);
  while (out.startsWith(u'\'')) out.remove(0, 1);
  while (out.endsWith(u'\'')) out.chop(1);
  return out.isEmpty() ? u"Sheet1"_s : out;
}

QString sheetXml(const XlsxRows &rows) {
  QString out;
  qsizetype guess = 64;
  for (const auto &row : rows) {
    guess += 24;
    for (const auto &cell : row) guess += cell.size() + 40;
  }
  out.reserve(guess);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const QString rowNumber = QString::number(i + 1);
    out += u"<row r=\""_s + rowNumber + u"\">"_s;
    const QStringList &row = rows[i];
    for (qsizetype j = 0; j < row.size(); ++j) {
      const QString &text = row[j];
      if (text.isEmpty()) continue;
      const QString ref = columnLetters(int(j)) + rowNumber;
      if (isNumberCell(text)) {
        out += u"<c r=\""_s + ref + u"\"><v>"_s + text + u"</v></c>"_s;
      } else {
        out += u"<c r=\""_s + ref + u"\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"_s;
        appendEscaped(out, text);
        out += u"</t></is></c>"_s;
      }
    }
    out += u"</row>"_s;
  }
  return out;
}

QByteArray buildXlsx(const XlsxRows &rows, const QString &sheetName) {
  const QString sheet =
      kXmlHead + u"<worksheet xmlns=\""_s + kMain + u"\"><sheetData>"_s + sheetXml(rows) + u"</sheetData></worksheet>"_s;
  return zipStored({
      {u"[Content_Types].xml"_s, contentTypes().toUtf8()},
      {u"_rels/.rels"_s, relationships(u"/officeDocument"_s, u"xl/workbook.xml"_s).toUtf8()},
      {u"xl/workbook.xml"_s, workbook(sheetName).toUtf8()},
      {u"xl/_rels/workbook.xml.rels"_s, relationships(u"/worksheet"_s, u"worksheets/sheet1.xml"_s).toUtf8()},
      {u"xl/worksheets/sheet1.xml"_s, sheet.toUtf8()},
  });
}

bool looksLikeZip(const QByteArray &bytes) { return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K'; }

} // namespace kavrel
