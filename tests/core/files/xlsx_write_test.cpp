/*
 * Checks the workbook writer from its small helpers up to the finished archive. Column letters,
 * number detection, sheet markup and sheet names are compared as plain values. The output of
 * buildXlsx is then checked byte by byte against the ZIP layout, read back through ZipReader and
 * parseXlsx, and finally opened in LibreOffice where that is installed.
 */
#include "core/files/xlsx.h"
#include "core/files/zip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {
// Reads a little-endian number of up to four bytes by starting at its highest byte: 50 4B 03 04
// gives 0x04034B50. The cast to quint8 keeps bytes from 0x80 up from being sign-extended into the
// higher bits.
quint32 le(const QByteArray &b, qsizetype at, int width) {
  quint32 v = 0;
  for (int k = width - 1; k >= 0; --k) v = (v << 8) | quint8(b[at + k]);
  return v;
}

QString entryText(const QByteArray &workbook, const QString &name) {
  return QString::fromUtf8(ZipReader(workbook).read(name));
}
} // namespace

TEST(Zip, Crc32OfCheckString) {
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32(""), 0u);
}

TEST(Xlsx, ColumnLetters) {
  // The letters have no zero digit, so Z at 25 is followed by AA at 26. One and two letters cover
  // 26 + 676 = 702 columns, which is why index 702 is the first with three.
  const std::pair<int, const char16_t *> cases[] = {
      {0, u"A"}, {25, u"Z"}, {26, u"AA"}, {27, u"AB"}, {701, u"ZZ"}, {702, u"AAA"}, {16383, u"XFD"}};
  for (auto [column, letters] : cases) {
    EXPECT_EQ(columnLetters(column), QString::fromUtf16(letters)) << column;
    EXPECT_EQ(columnIndex(QString::fromUtf16(letters)), column) << column;
  }
  EXPECT_EQ(columnIndex(u"a"), -1);
  EXPECT_EQ(columnIndex(u"AAAA"), -1);
}

TEST(Xlsx, NumberCellsAndInlineStrings) {
  // Only plain decimal text may become a number cell, because a number forgets how it was typed:
  // 007 would come back as 7. Digits of other scripts are refused too, although Unicode counts
  // them as digits.
  for (const char16_t *n : {u"42", u"0", u"-0", u"0.50", u"-12.25", u"9876543210", u"123456789012345"})
    EXPECT_TRUE(isNumberCell(QString::fromUtf16(n))) << QString::fromUtf16(n).toStdString();
  // More than 15 significant digits (an account number) would come back rounded.
  for (const char16_t *s : {u"007", u"1e5", u"3.", u" 5", u"5 ", u"+4", u"1,200", u"12.5%", u"-", u".5", u"", u"١٢",
                            u"1234567890123456"})
    EXPECT_FALSE(isNumberCell(QString::fromUtf16(s))) << QString::fromUtf16(s).toStdString();
}

TEST(Xlsx, SheetRowsAndCells) {
  // Empty cells are left out of the markup, so the cells after them depend on their reference, as
  // B3 does here. A row of empty cells is still written, which keeps the row numbers in step with
  // the input.
  const XlsxRows rows{{u"Roll no"_s, u"Name & class"_s}, {u"A-12"_s, u"42"_s}, {u""_s, u"7.5"_s}, {u""_s, u""_s, u""_s}};
  EXPECT_EQ(sheetXml(rows),
            u"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Roll no</t></is></c>"
            "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Name &amp; class</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">A-12</t></is></c>"
            "<c r=\"B2\"><v>42</v></c></row>"
            "<row r=\"3\"><c r=\"B3\"><v>7.5</v></c></row>"
            "<row r=\"4\"></row>"_s);
  QStringList wide(27, u"x"_s);
  EXPECT_TRUE(sheetXml({wide}).contains(u"<c r=\"AA1\" t=\"inlineStr\">"_s));
}

TEST(Xlsx, CharactersXmlForbidsAreSpelledOut) {
  // The control character, the lone surrogate and U+FFFF become _xHHHH_ escapes. Text that already
  // looks like such an escape gets its first underscore escaped as _x005F_, or it would be read
  // back as "A". The emoji is a complete pair and stays.
  const QString text = QString() + u"a\x01"_s + QChar(0xD800) + u"b"_s + QChar(0xFFFF) + u"\t\n<\"'_x0041_😀"_s;
  EXPECT_EQ(sheetXml({{text}}), u"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                "a_x0001__xD800_b_xFFFF_\t\n&lt;&quot;'_x005F_x0041_😀</t></is></c></row>"_s);
}

TEST(Xlsx, SheetNames) {
  EXPECT_EQ(cleanSheetName(u"Marks"_s), u"Marks"_s);
  EXPECT_EQ(cleanSheetName(QString(40, u'x')), QString(31, u'x'));
  // Each character that a sheet name may not hold becomes a dash, so the final "]?\" turns into
  // three.
  EXPECT_EQ(cleanSheetName(u"Fees 2025/26: [Term*1]?\\"_s), u"Fees 2025-26- -Term-1---"_s);
  EXPECT_EQ(cleanSheetName(u""_s), u"Sheet1"_s);
  // The outer quotes and the control character are removed, which leaves nothing, so the default
  // name steps in.
  EXPECT_EQ(cleanSheetName(u"'\x07'"_s), u"Sheet1"_s);
  EXPECT_EQ(cleanSheetName(u"'Quoted'"_s), u"Quoted"_s);
  const QString emoji = QString(30, u'x') + u"😀"_s; // the pair would straddle unit 31
  EXPECT_EQ(cleanSheetName(emoji), QString(30, u'x'));
  // Here 29 units and the pair make exactly 31, so the emoji stays and only the "y" is cut.
  EXPECT_EQ(cleanSheetName(QString(29, u'x') + u"😀y"_s), QString(29, u'x') + u"😀"_s);

  const QByteArray book = buildXlsx({{u"1"_s}}, u"Tom & Jerry <\"x\">"_s);
  EXPECT_TRUE(entryText(book, u"xl/workbook.xml"_s)
                  .contains(u"<sheet name=\"Tom &amp; Jerry &lt;&quot;x&quot;&gt;\" sheetId=\"1\" r:id=\"rId1\"/>"_s));
}

TEST(Xlsx, ArchiveLayout) {
  const QByteArray book = buildXlsx({{u"a"_s, u"1"_s}}, u"Marks"_s);
  ASSERT_TRUE(looksLikeZip(book));
  const QStringList names{u"[Content_Types].xml"_s, u"_rels/.rels"_s, u"xl/workbook.xml"_s,
                          u"xl/_rels/workbook.xml.rels"_s, u"xl/worksheets/sheet1.xml"_s};
  EXPECT_EQ(ZipReader(book).names(), names);

  // Walks the entries in file order: a fixed header of 30 bytes, then the name, then the data. An
  // entry with an extra field or a trailing record would make the next signature check fail.
  qsizetype at = 0;
  for (const QString &name : names) {
    ASSERT_EQ(le(book, at, 4), 0x04034B50u);
    EXPECT_EQ(le(book, at + 4, 2), 20u);
    // The flag 0x0800 marks the entry name as UTF-8.
    EXPECT_EQ(book.mid(at + 6, 2), QByteArray("\x00\x08", 2));
    // Method 0 means stored, so the two sizes compared below have to be equal.
    EXPECT_EQ(le(book, at + 8, 2), 0u);
    // The time stamp is constant, so the bytes do not depend on when the workbook is written.
    EXPECT_EQ(book.mid(at + 10, 4), QByteArray("\x21\x00\x41\x5A", 4));
    const quint32 size = le(book, at + 18, 4);
    EXPECT_EQ(le(book, at + 22, 4), size);
    EXPECT_EQ(book.mid(at + 30, le(book, at + 26, 2)), name.toUtf8());
    EXPECT_EQ(le(book, at + 14, 4), crc32(book.mid(at + 30 + name.size(), size)));
    at += 30 + name.size() + size;
  }
  EXPECT_EQ(le(book, at, 4), 0x02014B50u); // the directory follows the last entry's data
  // The end record is 22 bytes long when it carries no comment. Its offset and size fields must
  // describe exactly the stretch from the last entry's data up to the record itself.
  const qsizetype end = book.size() - 22;
  EXPECT_EQ(le(book, end, 4), 0x06054B50u);
  EXPECT_EQ(le(book, end + 8, 2), 5u);
  EXPECT_EQ(le(book, end + 16, 4), quint32(at));
  EXPECT_EQ(le(book, end + 12, 4), quint32(end - at));

  EXPECT_TRUE(entryText(book, u"[Content_Types].xml"_s)
                  .startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types xmlns="_s));
  EXPECT_EQ(entryText(book, u"xl/_rels/workbook.xml.rels"_s),
            u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/></Relationships>"_s);
}

TEST(Xlsx, LooksLikeZip) {
  EXPECT_FALSE(looksLikeZip("P"));
  EXPECT_FALSE(looksLikeZip(""));
  EXPECT_FALSE(looksLikeZip("Name,Marks\n"));
  // Two letters are enough here; whether the rest is a usable archive is found out by the reader.
  EXPECT_TRUE(looksLikeZip("PK"));
  EXPECT_TRUE(looksLikeZip("PKanything"));
}

TEST(Xlsx, WrittenWorkbookReadsBackEqual) {
  XlsxRows rows{{u"Roll"_s, u"Name"_s, u"Marks"_s, u"Remark"_s},
                {u"007"_s, u"Ānanya \"Anu\" <Rao>"_s, u"92.5"_s, u"two\nlines & tab\there"_s},
                {u"8"_s, u""_s, u"-0"_s, u"&lt; stays"_s},
                {QString(u"x\x01y"_s + QChar(0xDC00) + QChar(0xFFFE)), u"_x0041_ literal"_s, u"😀"_s}};
  // This row is wider than the others and runs past column Z. The comparison also shows that
  // shorter rows are not padded to the widest one.
  QStringList wide;
  for (int i = 0; i < 30; ++i) wide.append(QString::number(i * 3));
  rows.append(wide);
  EXPECT_EQ(parseXlsx(buildXlsx(rows, u"Marks"_s)), rows);
  EXPECT_EQ(parseXlsx(buildXlsx({}, u"Empty"_s)), XlsxRows{});
}

// Whether a real spreadsheet program opens what we write; skipped where none is installed.
TEST(Xlsx, OpensInLibreOffice) {
  const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
  if (soffice.isEmpty()) GTEST_SKIP() << "soffice is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const XlsxRows rows{{u"Name"_s, u"Marks"_s}, {u"Asha & Co"_s, u"42"_s}, {u"bell\x07"_s, u"7.5"_s}, {u"_x0041_"_s, u"😀 & <b>"_s}};
  QFile file(dir.filePath(u"marks.xlsx"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(buildXlsx(rows, u"Marks: 2025/26"_s));
  // Closing flushes the workbook to disk before the other program opens it.
  file.close();

  QProcess p;
  p.setWorkingDirectory(dir.path());
  // A profile inside the temporary folder keeps the run apart from the user's own settings and
  // from an instance that is already open. In the filter options, 44 and 34 are the codes of the
  // comma and the double quote, and 76 selects UTF-8.
  p.start(soffice, {u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s), u"--headless"_s,
                    u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76"_s, u"--outdir"_s, dir.path(), file.fileName()});
  ASSERT_TRUE(p.waitForFinished(120'000));
  QFile csv(dir.filePath(u"marks.csv"_s));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
  const QString text = QString::fromUtf8(csv.readAll());
  EXPECT_EQ(text.trimmed(), u"Name,Marks\nAsha & Co,42\nbell\x07,7.5\n_x0041_,😀 & <b>"_s);
}
