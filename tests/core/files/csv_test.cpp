// The CSV reader and the two header rules of the import screens.
#include "core/files/csv.h"
#include "core/values/export_text.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

struct CsvCase {
  const char16_t *text;
  CsvRows rows;
};

TEST(ParseCsv, CasesOfQuotesLineEndsAndBlankRows) {
  // A row is dropped when all its cells are blank, quoted or not, but spaces inside a kept row
  // survive, as in " b". The text "a\n\rb" holds two line ends with an empty row between them,
  // which is why only two rows remain. A byte order mark stays in the first cell.
  const std::vector<CsvCase> cases{
      {u"a,\"b,c\",d", {{u"a"_s, u"b,c"_s, u"d"_s}}},
      {u"\"say \"\"hi\"\"\"", {{u"say \"hi\""_s}}},
      {u"ab\"c,d\"e,f", {{u"abc,de"_s, u"f"_s}}}, // a quote mid-cell opens quoting there
      {u"a\r\nb\rc\nd", {{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}}},
      {u"a\n\rb", {{u"a"_s}, {u"b"_s}}},
      {u"\"two\nlines\",x", {{u"two\nlines"_s, u"x"_s}}},
      {u"a,\n b", {{u"a"_s, u""_s}, {u" b"_s}}},
      {u"a\n", {{u"a"_s}}},
      {u"a,", {{u"a"_s, u""_s}}},
      {u"\"open, never closed\nstill", {{u"open, never closed\nstill"_s}}},
      {u"\n   \n,,,\n\"\",\" \"\nz", {{u"z"_s}}},
      {u"one\nx,y,z", {{u"one"_s}, {u"x"_s, u"y"_s, u"z"_s}}},
      {u"\uFEFFName,Code", {{u"\uFEFFName"_s, u"Code"_s}}},
      {u"", {}},
  };
  for (const CsvCase &c : cases) EXPECT_EQ(parseCsv(QStringView(c.text).toString()), c.rows) << QStringView(c.text).toString().toStdString();
}

TEST(ParseCsv, KeepsSurrogatePairsAndUntrimmedCells) {
  // The emoji takes two UTF-16 units, so a reader that handled units wrongly would split it.
  const QString text = u"  \U0001F600 ,x"_s;
  const CsvRows rows = parseCsv(text);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0], u"  \U0001F600 "_s);
}

TEST(WithoutHeader, DropsAHeaderNamingTheFirstTwoColumns) {
  const QStringList columns{u"Name"_s, u"Email"_s, u"Phone"_s};
  // Names are compared trimmed and without case, and two matching columns are enough even though
  // three are expected.
  const CsvRows header{{u" name "_s, u"EMAIL"_s}, {u"Asha"_s, u"a@x.in"_s}};
  EXPECT_EQ(withoutHeader(header, columns), CsvRows({{u"Asha"_s, u"a@x.in"_s}}));
  // Only one of the first two names matches, so the row is taken for data and kept.
  const CsvRows onlyName{{u"Name"_s, u"Mail"_s}, {u"Asha"_s}};
  EXPECT_EQ(withoutHeader(onlyName, columns), onlyName);
  // parseCsv leaves the mark in front of "Name", so the header match has to look past it: two rows
  // go in and one comes out.
  const CsvRows bom = parseCsv(u"\uFEFFName,Email\nAsha,a@x.in"_s);
  EXPECT_EQ(withoutHeader(bom, columns).size(), 1);
  EXPECT_TRUE(withoutHeader({}, columns).isEmpty());
}

TEST(NamedImportRows, MapsByNameOrPositionAndNamesWhatIsMissing) {
  const QStringList columns{u"Name"_s, u"Email"_s, u"Phone"_s};
  // Pairs come out in the order of the expected columns, not of the file, and the absent Email
  // becomes an empty value because the last argument does not demand every column. firstRow is the
  // 1-based row where data starts, here 2 because the header takes row 1.
  NamedImportRows r = namedImportRows(parseCsv(u" PHONE ,name\n98765, Asha \n"_s), columns, false);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.firstRow, 2);
  ASSERT_EQ(r.rows.size(), 1);
  EXPECT_EQ(r.rows[0][0], std::make_pair(u"Name"_s, u"Asha"_s));
  EXPECT_EQ(r.rows[0][1], std::make_pair(u"Email"_s, QString()));
  EXPECT_EQ(r.rows[0][2], std::make_pair(u"Phone"_s, u"98765"_s));

  r = namedImportRows(parseCsv(u"Name,Phone\nAsha,1"_s), columns, true);
  EXPECT_EQ(r.error, u"Missing required column: Email."_s);
  EXPECT_EQ(r.firstRow, 2);
  r = namedImportRows(parseCsv(u"Name\nAsha"_s), columns, true);
  EXPECT_EQ(r.error, u"Missing required columns: Email, Phone."_s);
  // No cell matches a column name, so this is reported as a lacking header instead of three
  // missing columns, and no rows are returned.
  r = namedImportRows(parseCsv(u"Asha,a@x.in,1"_s), columns, true);
  EXPECT_EQ(r.error, u"Missing header row. The first line must contain the columns: Name, Email, Phone."_s);
  EXPECT_TRUE(r.rows.isEmpty());

  // Without a header and without the demand for one, cells are mapped by position and the short
  // row is filled up with an empty Phone.
  r = namedImportRows(parseCsv(u"Asha,a@x.in"_s), columns, false);
  EXPECT_EQ(r.firstRow, 1);
  ASSERT_EQ(r.rows.size(), 1);
  EXPECT_EQ(r.rows[0][1].second, u"a@x.in"_s);
  EXPECT_EQ(r.rows[0][2].second, QString());
  EXPECT_EQ(namedImportRows({}, columns, true).firstRow, 1);
}

} // namespace
} // namespace kavrel

namespace kavrel {
namespace {

// What the exports write, the reader reads back cell for cell: header and cells are quoted alike.
TEST(ParseCsv, ReadsBackWhatTheExportWrites) {
  const QStringList header{u"Name, full"_s, u"Say \"hi\""_s, u"Notes"_s};
  // The null string comes back as an empty one, which Qt compares as equal.
  const ExportRows rows{{u"Asha"_s, u"two\nlines"_s, u"tab\there"_s}, {u" padded "_s, QString(), u"x"_s}};
  CsvRows expected{header};
  expected.append(rows);
  EXPECT_EQ(parseCsv(csvText(header, rows)), expected);
}

} // namespace
} // namespace kavrel
