/*
 * Feeds parseXlsx small archives built in memory and workbooks saved by other programs, then
 * compares the rows of text it returns or the sentence it fails with. Most tests go through
 * readSheet, which wraps a piece of sheet markup in an archive without a workbook part, so they
 * also depend on the reader finding the sheet by its usual path. The relationship test builds the
 * package parts itself to cover the other way of finding it. Failures are compared through
 * failureOf, where an empty string means that the bytes were read.
 */
#include "core/files/xlsx.h"
#include "support/zip_fixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;

namespace {
// Empty shared strings leave the whole part out instead of writing an empty table, which lets a
// test cover string cells that have no table to point into.
XlsxRows readSheet(const QByteArray &sheetData, const QByteArray &shared = {}) {
  QList<FixtureEntry> entries{{u"xl/worksheets/sheet1.xml"_s, sheetOf(sheetData)}};
  if (!shared.isEmpty()) entries.append({u"xl/sharedStrings.xml"_s, "<sst>" + shared + "</sst>"});
  return parseXlsx(zipOf(entries));
}

// A file that cannot be opened gives an empty array, so the caller has to check for that before
// parsing.
QByteArray fixture(const QString &name) {
  QFile f(QStringLiteral(KAVREL_FILES_FIXTURES "/") + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the opening tag: whoever uses it appends the relationships and then the closing tag.
const QByteArray kRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const QByteArray kDocType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

QByteArray relationship(const QByteArray &id, const QByteArray &type, const QByteArray &target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kDocType + type + "\" Target=\"" + target + "\"/>";
}

// Only ZipFormatError is turned into text; an exception of another type escapes and fails the test
// that called this.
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
  // Index 1 joins the two runs of the second entry. Index 5 lies past the three entries and "x" is
  // no number, so both cells are empty. Index 2 shows that escapes are decoded just once:
  // "&amp;lt;" becomes "&lt;", not "<".
  EXPECT_EQ(readSheet(R"(<row><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>5</v></c><c r="C1" t="s"><v>x</v></c>)"
                      R"(<c r="D1" t="s"><v>2</v></c><c r="E1" t="s"><v>0</v></c></row>)",
                      shared),
            (XlsxRows{{u"two runs"_s, u""_s, u""_s, u"&lt;"_s, u"zero"_s}}));
  // No shared-strings part: such cells are empty.
  EXPECT_EQ(readSheet(R"(<row><c r="A1" t="s"><v>0</v></c><c r="B1"><v>1</v></c></row>)"),
            (XlsxRows{{u""_s, u"1"_s}}));
}

TEST(XlsxRead, BlankRowsAreDroppedAndEmptyRowsDoNotSwallowTheNext) {
  // Row 1 holds only spaces and is dropped. Row 2 closes itself; taken for an opening tag, it
  // would swallow row 5. Dropped and absent rows leave no gaps in the result, while the missing
  // column A of row 5 is filled with an empty cell.
  EXPECT_EQ(readSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>  </t></is></c></row>)"
                      R"(<row r="2" ht="20" customHeight="1"/>)"
                      R"(<row r="5"><c r="B5"><v>5</v></c></row>)"),
            (XlsxRows{{u""_s, u"5"_s}}));
}

TEST(XlsxRead, FirstSheetByNumber) {
  const QByteArray ten = sheetOf(R"(<row><c r="A1"><v>10</v></c></row>)");
  const QByteArray two = sheetOf(R"(<row><c r="A1"><v>2</v></c></row>)");
  // Sheet numbers are compared as numbers, since as text "sheet10" would come before "sheet2". The
  // archive has no workbook part, so the choice rests on the names alone.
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
  // Each shortened copy must be refused, whatever the cut falls on, because the record that
  // locates the directory sits at the very end of the archive.
  for (qsizetype cut = 0; cut < book.size(); ++cut) EXPECT_FALSE(failureOf(book.left(cut)).isEmpty()) << cut;

  QByteArray badDirectory = book;
  badDirectory[book.size() - 6] = char(0x7F); // directory offset far past the end
  EXPECT_FALSE(failureOf(badDirectory).isEmpty());

  QByteArray badLocal = book;
  // The sheet is the last entry written, so the last directory record is its own. The offset fills
  // bytes 42 to 45 of that record, lowest byte first, so 0x7F in byte 45 points about 2 GB into a
  // small file.
  const qsizetype lastDir = book.lastIndexOf("PK\x01\x02");
  badLocal[lastDir + 45] = char(0x7F); // the sheet's local header offset
  EXPECT_FALSE(failureOf(badLocal).isEmpty());

  QByteArray badCrc = book;
  const qsizetype sheetAt = book.indexOf("<sheetData>");
  // The writer stores entries uncompressed, so the markup can be found and changed in place. One
  // letter changes case and all sizes still agree, which leaves the checksum as the only thing
  // that can reveal the damage.
  badCrc[sheetAt + 1] = 'S';
  EXPECT_EQ(failureOf(badCrc), u"The file is damaged or cut short, so it cannot be read."_s);
}

TEST(XlsxRead, InflatedSizeIsBounded) {
  // A run of one repeated byte deflates to a tiny fraction of its 16 MiB, so the archive stays
  // small while its content does not. In the fixture entries below, the fourth value is the size
  // the archive claims.
  const QByteArray zeros(16 * 1024 * 1024, '0');
  // Claims a small size but inflates to much more: refused once past the claim.
  EXPECT_EQ(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, zeros, true, 100}})),
            u"The file is damaged or cut short, so it cannot be read."_s);
  // Claims more than the reader ever inflates.
  EXPECT_EQ(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, "<x/>", true, quint32(ZipReader::maxEntryBytes + 1)}})),
            u"The file is too large to read."_s);
  // The largest value the 32-bit size field can hold; ZIP also uses it to say that the real size
  // is kept in a ZIP64 record. Here it is refused for its size like any other large claim.
  EXPECT_EQ(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, "<x/>", true, 0xFFFFFFFFu}})),
            u"The file is too large to read."_s);
}

TEST(XlsxRead, SheetSizeIsBounded) {
  // XFD, index 16383, is the last column a sheet can have, so XFE is one too far.
  EXPECT_FALSE(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, sheetOf(R"(<row><c r="XFE1"><v>1</v></c></row>)")}}))
                   .isEmpty());
  QByteArray far;
  // Each row has one value in the last column, and filling the gaps makes it 16,384 cells wide.
  // The 400 rows would therefore need 6,553,600 cells from a few kilobytes of markup, so counting
  // only the cells written in the file would not protect memory.
  for (int i = 0; i < 400; ++i) far += R"(<row><c r="XFD1"><v>1</v></c></row>)";
  EXPECT_EQ(failureOf(zipOf({{u"xl/worksheets/sheet1.xml"_s, sheetOf(far)}})), u"The spreadsheet is too large to read."_s);
}

TEST(XlsxRead, DamagedBytesNeverCrash) {
  XlsxRows rows;
  for (int i = 0; i < 50; ++i) rows.append({QString::number(i), u"name "_s + QString::number(i), u"x&y"_s});
  const QByteArray sheet = sheetOf(sheetXml(rows).toUtf8());
  const QByteArray book = zipOf({{u"xl/worksheets/sheet1.xml"_s, sheet},
                                 {u"xl/sharedStrings.xml"_s, "<sst><si><t>a</t></si></sst>"}});
  // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
  QRandomGenerator random(7);
  for (int round = 0; round < 500; ++round) {
    QByteArray bytes = book;
    // One to four bytes are overwritten, depending on the round. Reading the result may succeed or
    // throw ZipFormatError; any other exception fails the test.
    for (int k = 0; k < 1 + round % 4; ++k) bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
    try {
      parseXlsx(bytes);
    } catch (const ZipFormatError &) {
    }
  }
}

// Workbooks saved by other spreadsheet writers (see fixtures/README.md), read as their authors
// see them.
TEST(XlsxRead, WorkbooksOfOtherWriters) {
  struct Case {
    const char *file;
    XlsxRows rows;
  };
  const Case cases[] = {
      // Inline strings with numeric character references, absolute relationship targets.
      {"openpyxl_marks.xlsx",
       {{u"Roll"_s, u"Name"_s, u"Fee"_s, u"Remark"_s},
        {u"1"_s, u"शर्मा आशा"_s, u"₹ 1,200"_s, u"  spaced  "_s},
        {u"2"_s, u"Ravi & Sons <Ltd>"_s, u"12.5"_s, u"1"_s}}},
      // Shared strings with rich-text runs; the first sheet of the workbook is "sheet2.xml".
      {"exceljs_fees.xlsx",
       {{u"Name"_s, u"Head"_s, u"Amount"_s, u"Note"_s},
        {u"आशा शर्मा"_s, u"Tuition ₹"_s, u"1200"_s, u"two runs"_s},
        {u"Ravi & Sons <Ltd>"_s, u"Bus"_s, u"2400"_s, u"x'y\"z"_s},
        {u"Mary"_s, u"Hostel"_s, u"10.25"_s, u"45688"_s}}},
      {"sheetjs_attendance.xlsx",
       {{u"Roll"_s, u"Name"_s, u"Present"_s, u"Note"_s},
        {u"1"_s, u"श्रेया"_s, u"1"_s, u" leading space"_s},
        {u"2"_s, u"Zoë & Ñandú"_s, u"0"_s, u"line\nbreak"_s},
        {u"3"_s, u"₹ paid"_s, u"0.5"_s, u""_s}}},
      // A line break written as "&#10;".
      {"libreoffice_marks.xlsx",
       {{u"Roll"_s, u"Name"_s, u"Fee"_s, u"Remark"_s},
        {u"1"_s, u"शर्मा आशा"_s, u"₹ 1,200"_s, u"Tom & Jerry <b>"_s},
        {u"2"_s, u"Zoë"_s, u"12.5"_s, u"two\nlines"_s}}},
  };
  for (const auto &c : cases) {
    const QByteArray bytes = fixture(QString::fromLatin1(c.file));
    // Stops at a missing fixture and names it, instead of reporting a confusing parse failure.
    ASSERT_FALSE(bytes.isEmpty()) << c.file;
    EXPECT_EQ(parseXlsx(bytes), c.rows) << c.file;
  }
}

// In the first sheet, 2358 and 20B9 are valid references and become characters. The capital X, the
// zero, the lone surrogate, the empty number and the undeclared "nbsp" are not, so they stay as
// written. Spaces are kept in the text value of A1 but ignored around the shared index in D1, and
// the phonetic reading in "rPh" does not join the string.
TEST(XlsxRead, AnyWellFormedMarkup) {
  // Attributes on value and text tags, character references, CDATA, comments and prefixes.
  EXPECT_EQ(readSheet(R"(<row><c r="A1" t="str"><f>B1</f><v xml:space="preserve"> x </v></c>)"
                      R"(<c r="B1" t="inlineStr"><is><t>&#2358;&#x20B9;&#X41;&#0;&#xD800;&#;&nbsp;</t></is></c>)"
                      R"(<c r="C1" t="inlineStr"><is><!-- <t>no</t> --><t><![CDATA[a<b & c]]></t></is></c>)"
                      R"(<c r="D1" t="s"><v xml:space="preserve"> 0 </v></c></row>)"
                      R"(<x:row><x:c r="A2"><x:v>7</x:v ></x:c><c:c r="B2"><c:v>8</c:v></c:c></x:row>)",
                      R"(<si><t>zero</t><rPh sb="0" eb="1"><t>reading</t></rPh></si>)"),
            (XlsxRows{{u" x "_s, u"श₹&#X41;&#0;&#xD800;&#;&nbsp;"_s, u"a<b & c"_s, u"zero"_s}, {u"7"_s, u"8"_s}}));
  // A tag whose name only starts like the one looked for, or carries it after a colon-less
  // prefix, is another element.
  EXPECT_EQ(readSheet(R"(<row><c r="A1" t="inlineStr"><is><t:x>no</t:x><tx>no</tx><t>yes</t></is></c></row>)"),
            (XlsxRows{{u"yes"_s}}));
  // Slashes and ">" in attribute values and text, a longer name after the same "</c", and
  // underscores that spell no character.
  EXPECT_EQ(readSheet(R"(<row><c r="A1" t="inlineStr" x='a/>b'><is><t>ADM/2025 a&lt;/c&gt; _x_ _x0041_</t></is>)"
                      R"(<cx>no</cx></c ><c r="B1"><v>1/2</v></c></row>)"),
            (XlsxRows{{u"ADM/2025 a</c> _x_ A"_s, u"1/2"_s}}));
  // Rich text inside an inline string; line ends as a parser reads them.
  EXPECT_EQ(readSheet("<row><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>a\r\nb</t></r><r><t>&#13;c</t></r>"
                      "</is></c></row>"),
            (XlsxRows{{u"a\nb\rc"_s}}));
}

TEST(XlsxRead, FirstWorksheetThroughTheRelationships) {
  const QByteArray one = sheetOf(R"(<row><c r="A1"><v>1</v></c></row>)");
  const QByteArray two = sheetOf(R"(<row><c r="A1" t="s"><v>0</v></c></row>)");
  // The workbook lies outside the usual "xl" folder, so only this relationship leads to it. A
  // target starting with a slash counts from the root of the package.
  const QByteArray rootRels = kRels + relationship("d", "officeDocument", "/book/main.xml") + "</Relationships>";
  // The chart sheet listed first is passed over; the worksheet's target climbs a folder.
  const QByteArray book = R"(<workbook xmlns:rel="r"><sheets><sheet name="Chart" sheetId="3" rel:id="c"/>)"
                          R"(<sheet name="B" sheetId="2" rel:id="w2"/><sheet name="A" sheetId="1" rel:id="w1"/>)"
                          R"(</sheets></workbook>)";
  // Other targets count from the folder of the part that owns them, here "book/".
  // "./../Data/Two.xml" therefore climbs out to "Data/Two.xml".
  const QByteArray bookRels = kRels + relationship("c", "chartsheet", "charts/c1.xml") +
                              relationship("w1", "worksheet", "sheets/first.xml") +
                              relationship("w2", "worksheet", "./../Data/Two.xml") +
                              relationship("s", "sharedStrings", "strings.xml") + "</Relationships>";
  // The last part is a decoy at the usual path: a reader that went by name would return "1"
  // instead of "second". The order of this list matters, because an entry is removed by its index
  // further down.
  const QList<FixtureEntry> parts{{u"_rels/.rels"_s, rootRels},
                                  {u"book/main.xml"_s, book},
                                  {u"book/_rels/main.xml.rels"_s, bookRels},
                                  {u"book/sheets/first.xml"_s, one},
                                  {u"data/two.xml"_s, two}, // names are matched without case
                                  {u"book/strings.xml"_s, "<sst><si><t>second</t></si></sst>"},
                                  {u"xl/worksheets/sheet1.xml"_s, one}};
  EXPECT_EQ(parseXlsx(zipOf(parts)), (XlsxRows{{u"second"_s}}));
  // A listed sheet whose part is missing gives way to the next one in the workbook's order.
  QList<FixtureEntry> missing = parts;
  // Index 4 is "data/two.xml", the target of sheet B, so sheet A is next in line.
  missing.removeAt(4);
  EXPECT_EQ(parseXlsx(zipOf(missing)), (XlsxRows{{u"1"_s}}));
}
