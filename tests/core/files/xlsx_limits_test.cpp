// A small workbook must not cost a lot of memory: inflation is capped across all entries, and
// shared strings count against the cell cap.
#include "core/files/xlsx.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;

TEST(XlsxLimits, InflationIsCappedAcrossEntries) {
  const qint64 part = ZipReader::maxTotalBytes / 2 + 1; // each alone is within its own cap
  ASSERT_LE(part, ZipReader::maxEntryBytes);
  const QByteArray filler(qsizetype(part), ' ');
  const ZipReader zip(zipOf({{u"a"_s, filler}, {u"b"_s, filler}}));
  EXPECT_EQ(zip.read(u"a"_s).size(), part);
  try {
    zip.read(u"b"_s);
    ADD_FAILURE() << "read past the total";
  } catch (const ZipFormatError &e) {
    EXPECT_EQ(e.message, u"The file is too large to read."_s);
  }
}

TEST(XlsxLimits, SharedStringsCountAsCells) {
  QByteArray shared = "<sst>";
  shared.reserve(qsizetype(xlsxMaxCells) * 9 + 16);
  for (qint64 i = 0; i <= xlsxMaxCells; ++i) shared += "<si></si>";
  shared += "</sst>";
  const QByteArray bytes = zipOf({{u"xl/worksheets/sheet1.xml"_s, sheetOf(R"(<row><c r="A1"><v>1</v></c></row>)")},
                                  {u"xl/sharedStrings.xml"_s, shared}});
  try {
    parseXlsx(bytes);
    ADD_FAILURE() << "read a table of millions of strings";
  } catch (const ZipFormatError &e) {
    EXPECT_EQ(e.message, u"The spreadsheet is too large to read."_s);
  }
}
