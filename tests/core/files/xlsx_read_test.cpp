#include "core/files/xlsx.h"
#include "support/zip_fixture.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;

namespace {
XlsxRows readSheet(const QByteArray &sheetData, const QByteArray &shared = {}) {
  QList<FixtureEntry> entries{{u"xl/worksheets/sheet1.xml"_s, sheetOf(sheetData)}};
  if (!shared.isEmpty()) entries.append({u"xl/sharedStrings.xml"_s, "<sst>" + shared + "</sst>"});
  return parseXlsx(zipOf(entries));
}

QString failureOf(const QByteArray &bytes) {
  try {
    parseXlsx(bytes);
  } catch (const ZipFormatError &e) {
    return e.message;
  }
  return {};
}
} // namespace

TEST(XlsxRead, CellsByColumnWithGapsFilled) {
  EXPECT_EQ(readSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="C1"><v>3</v></c></row>)"),
            (XlsxRows{{u"a"_s, u""_s, u"3"_s}}));
  // Cells without a reference take the next free column; a later cell replaces an earlier one.
  EXPECT_EQ(readSheet(R"(<row><c><v>1</v></c><c><v>2</v></c><c r="A1"><v>9</v></c></row>)"),
            (XlsxRows{{u"9"_s, u"2"_s}}));
  // Booleans, formulas and dates stay as the file holds them.
  EXPECT_EQ(readSheet(R"(<row><c r="A1" t="b"><v>1</v></c><c r="B1"><f>SUM(1,2)</f><v>3</v></c>)"
                      R"(<c r="C1" s="1"><v>45292</v></c><c r="D1" t="e"><v>#N/A</v></c></row>)"),
            (XlsxRows{{u"1"_s, u"3"_s, u"45292"_s, u"#N/A"_s}}));
}

TEST(XlsxRead, SharedStrings) {
  const QByteArray shared = R"(<si><t>zero</t></si><si><r><t>two </t></r><r><t xml:space="preserve">runs</t></r></si>)"
                            R"(<si><t>&amp;lt;</t></si>)";
  EXPECT_EQ(readSheet(R"(<row><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>5</v></c><c r="C1" t="s"><v>x</v></c>)"
                      R"(<c r="D1" t="s"><v>2</v></c><c r="E1" t="s"><v>0</v></c></row>)",
                      shared),
            (XlsxRows{{u"two runs"_s, u""_s, u""_s, u"&lt;"_s, u"zero"_s}}));
  // No shared-strings part: such cells are empty.
  EXPECT_EQ(readSheet(R"(<row><c r="A1" t="s"><v>0</v></c><c r="B1"><v>1</v></c></row>)"),
            (XlsxRows{{u""_s, u"1"_s}}));
}

TEST(XlsxRead, BlankRowsAreDroppedAndEmptyRowsDoNotSwallowTheNext) {
  EXPECT_EQ(readSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>  </t></is></c></row>)"
                      R"(<row r="2" ht="20" customHeight="1"/>)"
                      R"(<row r="5"><c r="B5"><v>5</v></c></row>)"),
            (XlsxRows{{u""_s, u"5"_s}}));
}

TEST(XlsxRead, FirstSheetByNumber) {
  const QByteArray ten = sheetOf(R"(<row><c r="A1"><v>10</v></c></row>)");
  const QByteArray two = sheetOf(R"(<row><c r="A1"><v>2</v></c></row>)");
  EXPECT_EQ(parseXlsx(zipOf({{u"xl/worksheets/sheet10.xml"_s, ten}, {u"xl/worksheets/sheet2.xml"_s, two},
                             {u"xl/worksheets/sheetX.xml"_s, ten}})),
            (XlsxRows{{u"2"_s}}));
  EXPECT_EQ(parseXlsx(zipOf({{u"xl/workbook.xml"_s, "<workbook/>"}})), XlsxRows{});
}

TEST(XlsxRead, StoredAndDeflatedEntriesWithUtf8) {
  const QByteArray sheet = sheetOf(u"<row><c r=\"A1\" t=\"inlineStr\"><is><t>₹ 1,200 — फीस</t></is></c></row>"_s.toUtf8());
  for (bool deflated : {false, true})
    EXPECT_EQ(parseXlsx(zipOf({{u"xl/worksheets/sheet1.xml"_s, sheet, deflated}})),
              (XlsxRows{{u"₹ 1,200 — फीस"_s}}));
}

TEST(XlsxRead, HostileArchivesGiveASentence) {
  const QByteArray book = buildXlsx({{u"Name"_s, u"Marks"_s}, {u"Asha"_s, u"42"_s}}, u"Marks"_s);
  EXPECT_EQ(failureOf("PK\x03\x04 not really"), u"The file is not a ZIP archive."_s);
  EXPECT_EQ(failureOf("Name,Marks\n"), u"The file is not a ZIP archive."_s);
  for (qsizetype cut = 0; cut < book.size(); ++cut) EXPECT_FALSE(failureOf(book.left(cut)).isEmpty()) << cut;

  QByteArray badDirectory = book;
  badDirectory[book.size() - 6] = char(0x7F); // directory offset far past the end
  EXPECT_FALSE(failureOf(badDirectory).isEmpty());

  QByteArray badLocal = book;
  const qsizetype lastDir = book.lastIndexOf("PK\x01\x02");
  badLocal[lastDir + 45] = char(0x7F); // the sheet's local header offset
  EXPECT_FALSE(failureOf(badLocal).isEmpty());

  QByteArray badCrc = book;
  const qsizetype sheetAt = book.indexOf("<sheetData>");
  badCrc[sheetAt + 1] = 'S';
  EXPECT_EQ(failureOf(badCrc), u"The file is damaged or cut short, so it cannot be read."_s);
}

TEST(XlsxRead, InflatedSizeIsBounded) {
  const QByteArray zeros(16 * 1024 * 1024, '0');
  // Claims a small size but inflates to much more: refused once past the claim.
  EXPECT_EQ(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, zeros, true, 100}})),
            u"The file is damaged or cut short, so it cannot be read."_s);
  // Claims more than the reader ever inflates.
  EXPECT_EQ(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, "<x/>", true, quint32(ZipReader::maxEntryBytes + 1)}})),
            u"The file is too large to read."_s);
  EXPECT_EQ(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, "<x/>", true, 0xFFFFFFFFu}})),
            u"The file is too large to read."_s);
}

TEST(XlsxRead, SheetSizeIsBounded) {
  EXPECT_FALSE(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, sheetOf(R"(<row><c r="XFE1"><v>1</v></c></row>)")}}))
                   .isEmpty());
  QByteArray far;
  for (int i = 0; i < 400; ++i) far += R"(<row><c r="XFD1"><v>1</v></c></row>)";
  EXPECT_EQ(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, sheetOf(far)}})), u"The spreadsheet is too large to read."_s);
}

TEST(XlsxRead, DamagedBytesNeverCrash) {
  XlsxRows rows;
  for (int i = 0; i < 50; ++i) rows.append({QString::number(i), u"name "_s + QString::number(i), u"x&y"_s});
  const QByteArray sheet = sheetOf(sheetXml(rows).toUtf8());
  const QByteArray book = zipOf({{u"xl/worksheets/sheet1.xml"_s, sheet},
                                 {u"xl/sharedStrings.xml"_s, "<sst><si><t>a</t></si></sst>"}});
  QRandomGenerator random(7);
  for (int round = 0; round < 500; ++round) {
    QByteArray bytes = book;
    for (int k = 0; k < 1 + round % 4; ++k) bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
    try {
      parseXlsx(bytes);
    } catch (const ZipFormatError &) {
    }
  }
}
