/*
 * Builds a one-sheet workbook in memory from rows of text, and holds the small rules for columns,
 * numbers and sheet names that this needs. The rows are written straight to UTF-8, each cell as a
 * number or as inline text, and the sheet is then packed with four fixed-layout parts that point
 * to one another by name and id. Part names, content types and relationship targets must therefore
 * change together.
 */
#include "core/files/xlsx.h"

#include <algorithm>
#include <vector>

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

// Writes `_xHHHH_` at `p`.
char *putCode(char *p, char16_t u) {
  static const char hex[] = "0123456789ABCDEF";
  *p++ = '_';
  *p++ = 'x';
  // Takes four bits at a time, highest first, so 0x0B gives "_x000B_".
  for (int shift = 12; shift >= 0; shift -= 4) *p++ = hex[(u >> shift) & 0xF];
  *p++ = '_';
  return p;
}

// Copies without the closing null and returns the place after the last byte written.
char *putLiteral(char *p, const char *s) {
  while (*s) *p++ = *s++;
  return p;
}

// The text as UTF-8 with markup escaped and the characters XML 1.0 forbids (C0 controls other
// than tab and line breaks, lone surrogates, U+FFFE and U+FFFF) spelled as codes.
void appendEscaped(QByteArray &out, QStringView s) {
  const qsizetype at = out.size();
  // The writes below go through a bare pointer with no bounds test, so this size must cover the
  // worst case: seven bytes for a code, against six for "&quot;" and three for a UTF-8 unit. A
  // longer spelling would need a larger factor.
  out.resize(at + 7 * s.size()); // the longest spelling of one unit
  char *p = out.data() + at;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (u < 0x80) {
      switch (u) {
      // Here continue moves on to the next character of the text, while break leads to the control
      // and underscore test below.
      case u'&': p = putLiteral(p, "&amp;"); continue;
      case u'<': p = putLiteral(p, "&lt;"); continue;
      case u'>': p = putLiteral(p, "&gt;"); continue;
      case u'"': p = putLiteral(p, "&quot;"); continue;
      default: break;
      }
      // A literal "_x0041_" is written as "_x005F_x0041_", so a reader gets the same text back and
      // not "A".
      if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || (u == u'_' && startsEscape(s, i))) p = putCode(p, u);
      else *p++ = char(u);
    } else if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
      // The pair is one character of four bytes, and the increment steps over its second half.
      // U+1F600 becomes F0 9F 98 80.
      const char32_t c = QChar::surrogateToUcs4(u, s[++i].unicode());
      *p++ = char(0xF0 | (c >> 18));
      *p++ = char(0x80 | ((c >> 12) & 0x3F));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    } else if (QChar::isSurrogate(u) || u >= 0xFFFE) {
      // Must stay ahead of the three-byte branch, which would otherwise encode a lone surrogate as
      // invalid UTF-8.
      p = putCode(p, u);
    } else if (u < 0x800) {
      *p++ = char(0xC0 | (u >> 6));
      *p++ = char(0x80 | (u & 0x3F));
    } else {
      *p++ = char(0xE0 | (u >> 12));
      *p++ = char(0x80 | ((u >> 6) & 0x3F));
      *p++ = char(0x80 | (u & 0x3F));
    }
  }
  // Cuts the buffer back to the bytes really used.
  out.resize(p - out.constData());
}

QByteArray escaped(QStringView s) {
  QByteArray out;
  appendEscaped(out, s);
  return out;
}

// The worksheet rows as UTF-8, written straight into one buffer.
QByteArray sheetRows(const XlsxRows &rows) {
  QByteArray out;
  // The guess only saves reallocations; a low one is harmless, because the buffer still grows.
  qsizetype guess = 64;
  qsizetype widest = 0;
  for (const auto &row : rows) {
    guess += 24;
    widest = std::max(widest, row.size());
    for (const auto &cell : row) guess += cell.size() + 48;
  }
  out.reserve(guess);
  // Column letters are worked out once for the widest row and shared by the rows, which may differ
  // in length.
  std::vector<QByteArray> letters(static_cast<size_t>(widest));
  for (qsizetype j = 0; j < widest; ++j) letters[size_t(j)] = columnLetters(int(j)).toLatin1();
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const QByteArray rowNumber = QByteArray::number(i + 1);
    out += "<row r=\"";
    out += rowNumber;
    out += "\">";
    const QStringList &row = rows[i];
    for (qsizetype j = 0; j < row.size(); ++j) {
      const QString &text = row[j];
      // Empty cells are left out, and the address on the others keeps them in place: "a", "", "c"
      // gives A1 and C1.
      if (text.isEmpty()) continue;
      out += "<c r=\"";
      out += letters[size_t(j)];
      out += rowNumber;
      if (isNumberCell(text)) {
        out += "\"><v>";
        out += text.toLatin1(); // digits, "-" and "." only
        out += "</v></c>";
      } else {
        // Inline text needs no shared string part in the package. The space attribute keeps
        // leading and trailing blanks.
        out += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        appendEscaped(out, text);
        out += "</t></is></c>";
      }
    }
    out += "</row>";
  }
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

// Each relationship part holds a single entry, rId1, which the workbook's sheet refers to. The
// target is relative to the folder of the part that owns it, hence "worksheets/sheet1.xml" for the
// workbook in xl.
QString relationships(const QString &type, const QString &target) {
  return kXmlHead + u"<Relationships xmlns=\""_s + kPkgRels + u"\"><Relationship Id=\"rId1\" Type=\""_s + kDocRels +
         type + u"\" Target=\""_s + target + u"\"/></Relationships>"_s;
}

// The name is cleaned before it is escaped, so the length limit counts characters of the name and
// not of "&amp;".
QByteArray workbook(const QString &sheetName) {
  return (kXmlHead + u"<workbook xmlns=\""_s + kMain + u"\" xmlns:r=\""_s + kDocRels + u"\"><sheets><sheet name=\""_s)
             .toUtf8() +
         escaped(cleanSheetName(sheetName)) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

bool refusedInSheetName(char16_t u) {
  switch (u) {
  case u'[': case u']': case u':': case u'*': case u'?': case u'/': case u'\\': return true;
  default: return false;
  }
}

} // namespace

// Counts without a zero digit, which is why one is taken off at each step: 25 is Z, 26 is AA. For
// 27, n is 28, giving B, then 1, giving A, so "AB". A negative column gives empty text.
QString columnLetters(int column) {
  QString out;
  for (int n = column + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
  return out;
}

// The inverse of columnLetters for up to three capital letters: "AB" is 1 * 26 + 2 = 28, so 27.
// Other input, lower case included, gives -1.
int columnIndex(QStringView letters) {
  if (letters.isEmpty() || letters.size() > 3) return -1;
  int n = 0;
  for (QChar c : letters) {
    if (c < u'A' || c > u'Z') return -1;
    n = n * 26 + (c.unicode() - u'A' + 1);
  }
  return n - 1;
}

// Accepts only plain decimals that a spreadsheet can hold without changing their digits. "007",
// "+5", ".5", "1." and "1e3" stay text, so codes and phone numbers keep their leading zeros and
// signs.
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
  // No significant digit at all means a zero such as "0" or "-0.00", which is a number.
  if (first < 0) return true;
  qsizetype digits = last - first + 1;
  // The span counts the point only when it lies between the two digits: "12.5" spans 4 and has 3
  // digits, "0.05" has 1. Above 15 digits a spreadsheet would round, so the cell stays text.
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
      // Controls, lone surrogates and the last two code units are dropped, whereas refused
      // punctuation becomes a dash: "Q1/Q2" gives "Q1-Q2".
      continue;
    } else {
      out += refusedInSheetName(u) ? QChar(u'-') : name[i];
    }
  }
  // A sheet name holds at most 31 units; the cut moves to 30 when it would split a surrogate pair.
  // Apostrophes are stripped afterwards, since the cut can leave a new one at the end.
  if (out.size() > 31) out.truncate(out[30].isHighSurrogate() ? 30 : 31);
  while (out.startsWith(u'\'')) out.remove(0, 1);
  while (out.endsWith(u'\'')) out.chop(1);
  return out.isEmpty() ? u"Sheet1"_s : out;
}

QString sheetXml(const XlsxRows &rows) { return QString::fromUtf8(sheetRows(rows)); }

QByteArray buildXlsx(const XlsxRows &rows, const QString &sheetName) {
  const QByteArray sheet = (kXmlHead + u"<worksheet xmlns=\""_s + kMain + u"\"><sheetData>"_s).toUtf8() + sheetRows(rows) +
                           "</sheetData></worksheet>";
  return zipStored({
      {u"[Content_Types].xml"_s, contentTypes().toUtf8()},
      {u"_rels/.rels"_s, relationships(u"/officeDocument"_s, u"xl/workbook.xml"_s).toUtf8()},
      {u"xl/workbook.xml"_s, workbook(sheetName)},
      {u"xl/_rels/workbook.xml.rels"_s, relationships(u"/worksheet"_s, u"worksheets/sheet1.xml"_s).toUtf8()},
      {u"xl/worksheets/sheet1.xml"_s, sheet},
  });
}

// Looks at the first two bytes only, so true does not promise a readable workbook. The size test
// comes first to keep the indexing in range.
bool looksLikeZip(const QByteArray &bytes) { return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K'; }

} // namespace kavrel
