/*
 * Checks the path from table rows to a saved file. Cells are guarded against formulas, quoted
 * where needed and joined into CSV, or escaped into an HTML table that spreadsheets open as .xls;
 * the result is an ExportFile with name, type and bytes, which saveInto writes to a folder.
 * CsvLines holds rows already encoded and must join any selection to the same bytes as csvText
 * gives for those rows.
 */
#include "core/values/export_text.h"
#include "core/values/csv_lines.h"
#include "core/files/file_save.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace kavrel;
using namespace Qt::StringLiterals;

TEST(CsvExport, QuotesOnlyCommasQuotesAndLineEnds) {
  const QString text = csvText({u"Name"_s, u"Note"_s},
                               {{u"Asha, R"_s, u"said \"hi\""_s},
                                {u"two\nlines"_s, u"cr\ronly"_s},
                                {u"short"_s},
                                {u"a"_s, u"b"_s, u"c"_s}});
  // Lines are joined by "\n" with none after the last. Rows are written as they come: a short one
  // is not padded to the header and a long one is not cut.
  EXPECT_EQ(text, u"Name,Note\n\"Asha, R\",\"said \"\"hi\"\"\"\n\"two\nlines\",\"cr\ronly\"\nshort\na,b,c"_s);
  // a lone carriage return would end the row for a reader
  EXPECT_EQ(csvText({u"A"_s}, {{u"\r"_s}}), u"A\n\"'\r\""_s);
  EXPECT_EQ(csvText({u"A"_s, u"B"_s}, {{u"1"_s, u"2"_s}}), u"A,B\n1,2"_s);
  EXPECT_EQ(csvText({u"A"_s, u"B"_s}, {}), u"A,B"_s);
}

TEST(CsvExport, FileIsUtf8WithoutMarkUnderTheGivenName) {
  const ExportFile f = csvExport(u"fee-structure.csv"_s, {u"Fee"_s, u"₹"_s}, {{u"Tuition"_s, u"1,200"_s}});
  EXPECT_EQ(f.name, u"fee-structure.csv"_s);
  EXPECT_EQ(f.mimeType, u"text/csv"_s);
  // The three escaped bytes are ₹ in UTF-8. Only the cell with a comma is quoted.
  EXPECT_EQ(f.bytes, QByteArray("Fee,\xE2\x82\xB9\nTuition,\"1,200\""));
  EXPECT_FALSE(f.bytes.startsWith("\xEF\xBB\xBF"));
}

TEST(CsvExport, LinesEncodedBeforehandJoinToTheSameBytes) {
  const QStringList header{u"Student"_s, u"Amount"_s};
  const ExportRows rows{{u"Aarav \"Ash\" Rao"_s, u"₹1,200"_s}, {u"=SUM(A1)"_s, u""_s}, {u"line\nbreak"_s}};
  // Zero rows must give the header alone, without a line end after it.
  for (qsizetype n : {0, 1, 3}) {
    const ExportRows some = rows.first(n);
    // Encoding a row on its own has to apply the same guarding and quoting as csvText, or the
    // joined bytes would differ for the formula and the line break.
    std::vector<QByteArray> lines;
    for (const QStringList &r : some) lines.push_back(csvLineBytes(r));
    EXPECT_EQ(csvJoinedBytes(header, lines), csvBytes(csvText(header, some))) << n;
  }
}

// Rows chosen in any order, with gaps and repeats, come out as csvText of the same rows.
TEST(CsvExport, LinesKeptInOneBlockJoinAnySelection) {
  const QStringList header{u"Student"_s, u"Amount"_s};
  const ExportRows rows{{u"Aarav \"Ash\" Rao"_s, u"₹1,200"_s}, {u"=SUM(A1)"_s, u""_s}, {u"line\nbreak"_s}, {u"Zoya"_s, u"5"_s}};
  CsvLines lines;
  lines.reserve(rows.size());
  for (const QStringList &r : rows) lines.add(r);
  ASSERT_EQ(lines.size(), 4);
  // The picks cover nothing, everything, a run, reverse order, a gap, a repeat and the last row
  // alone, since rows lying side by side in the block and rows lying apart both have to join
  // correctly.
  const std::vector<std::vector<int>> picks{{}, {0, 1, 2, 3}, {1, 2}, {3, 0}, {0, 2, 3}, {2, 2}, {3}};
  for (const std::vector<int> &pick : picks) {
    ExportRows some;
    for (int r : pick) some << rows[r];
    EXPECT_EQ(lines.joined(header, pick), csvBytes(csvText(header, some))) << pick.size();
  }
  // with its header kept at the head of the block, any selection still joins the same bytes, and
  // another header is never taken for the kept one
  lines.setHeader(header);
  for (const std::vector<int> &pick : picks) {
    ExportRows some;
    for (int r : pick) some << rows[r];
    EXPECT_EQ(lines.joined(header, pick), csvBytes(csvText(header, some))) << pick.size();
  }
  // every row in order is the kept block itself, handed over without a copy
  const std::vector<int> all{0, 1, 2, 3};
  // Both results are alive while their addresses are compared, so two separate copies could not
  // share one; equal pointers show that both use the same buffer.
  EXPECT_EQ(lines.joined(header, all).constData(), lines.joined(header, all).constData());
  const QStringList other{u"Name"_s, u"Balance"_s};
  // The kept header is still the first one, so this join has to write the other header instead of
  // handing over the block.
  EXPECT_EQ(lines.joined(other, std::vector<int>{0, 1, 2, 3}), csvBytes(csvText(other, rows)));
  lines.setHeader(other);
  EXPECT_EQ(lines.joined(other, std::vector<int>{0, 1, 2, 3}), csvBytes(csvText(other, rows)));
  // Now the kept header is the other one, and a join under the first must still come out right.
  EXPECT_EQ(lines.joined(header, std::vector<int>{1, 2}), csvBytes(csvText(header, {rows[1], rows[2]})));
  lines.clear();
  EXPECT_EQ(lines.size(), 0);
  EXPECT_EQ(lines.joined(header, {}), QByteArray("Student,Amount"));
}

TEST(XlsExport, WholeDocument) {
  // The ampersand must not be escaped after "<", or "&lt;" would turn into "&amp;lt;". A "\r\n"
  // gives one line break, not two.
  const QByteArray bytes = xlsBytes({u"Name"_s, u"Marks"_s}, {{u"A<B & \"C\""_s, u"line 1\r\nline 2\nline 3"_s}});
  // Unlike the CSV, this document starts with a UTF-8 byte order mark. The comparison is byte for
  // byte, so even a changed space fails.
  const QByteArray expected =
      "\xEF\xBB\xBF"
      "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
      "xmlns=\"http://www.w3.org/TR/REC-html40\"><head><meta charset=\"utf-8\"/>"
      "<!--[if gte mso 9]><xml><x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet><x:Name>Report</x:Name>"
      "<x:WorksheetOptions><x:DisplayGridlines/></x:WorksheetOptions></x:ExcelWorksheet></x:ExcelWorksheets>"
      "</x:ExcelWorkbook></xml><![endif]--></head><body><table border=\"1\">"
      "<tr><th style=\"text-align:left\">Name</th><th style=\"text-align:left\">Marks</th></tr>"
      "<tr><td>A&lt;B &amp; \"C\"</td><td>line 1<br/>line 2<br/>line 3</td></tr>"
      "</table></body></html>";
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(xlsBytes({u"Only"_s}, {}).endsWith("<tr><th style=\"text-align:left\">Only</th></tr></table></body></html>"));
}

TEST(XlsExport, FileNameEnding) {
  EXPECT_EQ(xlsFileName(u"ledger"_s), u"ledger.xls"_s);
  EXPECT_EQ(xlsFileName(u"ledger.xls"_s), u"ledger.xls"_s);
  // The ending is matched by case, so a name in capitals gets a second one.
  EXPECT_EQ(xlsFileName(u"LEDGER.XLS"_s), u"LEDGER.XLS.xls"_s);
  const ExportFile f = xlsExport(u"alumni"_s, {u"Name"_s}, {});
  EXPECT_EQ(f.name, u"alumni.xls"_s);
  EXPECT_EQ(f.mimeType, u"application/vnd.ms-excel"_s);
}

TEST(FileSave, NamesStayInsideTheFolder) {
  // Slashes go first, leaving "....etcpasswd", and then the leading dots. A name with nothing
  // left, such as ".." or "/", becomes "file".
  EXPECT_EQ(cleanFileName(u"../../etc/passwd"_s), u"etcpasswd"_s);
  EXPECT_EQ(cleanFileName(u"Class 5\\A\n marks\x01.csv"_s), u"Class 5A marks.csv"_s);
  EXPECT_EQ(cleanFileName(u".."_s), u"file"_s);
  EXPECT_EQ(cleanFileName(u"/"_s), u"file"_s);
  EXPECT_EQ(cleanFileName(u"हिन्दी.csv"_s), u"हिन्दी.csv"_s);
  // the right-to-left override and its kin, leading dots and ":" go
  EXPECT_EQ(cleanFileName(u"report\u202Egpj.exe"_s), u"reportgpj.exe"_s);
  EXPECT_EQ(cleanFileName(u"a\u2066b\u2069c\u200F\u061C.pdf"_s), u"abc.pdf"_s);
  EXPECT_EQ(cleanFileName(u".bashrc"_s), u"bashrc"_s);
  EXPECT_EQ(cleanFileName(u" . .profile"_s), u"profile"_s);
  EXPECT_EQ(cleanFileName(u"C:report:zone.txt"_s), u"Creportzone.txt"_s);
  EXPECT_EQ(cleanFileName(u"..."_s), u"file"_s);
}

TEST(CsvExport, FormulaCellsAreDefused) {
  // A leading sign is left alone when the whole cell is a number, as in -5, +7 and -1.5e3, but
  // "-2+3" gets the apostrophe. Headers are guarded like cells.
  const QString text = csvText({u"=Head"_s}, {{u"=HYPERLINK(\"http://x\")"_s, u"+1+2"_s, u"-5"_s, u"+7"_s, u"@SUM(A1)"_s,
                                               u"-2+3"_s, u"-1.5e3"_s, u"a=b"_s, u""_s}});
  // The apostrophe is added before quoting, so it stands inside the quotes. The comma at the end
  // is the empty last cell.
  EXPECT_EQ(text, u"'=Head\n\"'=HYPERLINK(\"\"http://x\"\")\",'+1+2,-5,+7,'@SUM(A1),'-2+3,-1.5e3,a=b,"_s);

  const std::vector<std::pair<QString, QString>> cells{
      {u"\t=1+1"_s, u"'\t=1+1"_s},   {u"\r=1+1"_s, u"\"'\r=1+1\""_s}, {u"\t5"_s, u"'\t5"_s},
      {u"=cmd|' /C calc'!A0"_s, u"'=cmd|' /C calc'!A0"_s}, {u" =1"_s, u" =1"_s}, {u"Asha"_s, u"Asha"_s}};
  for (const auto &[cell, written] : cells) {
    EXPECT_EQ(csvCell(cell), written) << cell.toStdString();
    // quotedCell wraps even cells that need no quotes. The expected text doubles none, as no cell
    // here contains a double quote.
    EXPECT_EQ(quotedCell(cell), u'"' + csvGuarded(cell) + u'"') << cell.toStdString();
  }
}

TEST(FileSave, WritesWholeFileAndReportsFailure) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const ExportFile f = csvExport(u"sub/../fees.csv"_s, {u"A"_s}, {{u"1"_s}});
  // The exports folder does not exist yet, so saving has to create it. Dots inside the name stay
  // once the slashes are gone, giving "sub..fees.csv".
  const QString path = saveInto(dir.filePath(u"exports"_s), f.name, f.bytes);
  EXPECT_EQ(path, dir.filePath(u"exports/sub..fees.csv"_s));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("A\n1"));

  // A plain file where the folder should be.
  QFile blocker(dir.filePath(u"taken"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The folder cannot be made over a file of the same name, and the failure is thrown rather than
  // returned as an empty path.
  EXPECT_THROW(saveInto(dir.filePath(u"taken"_s), u"x.csv"_s, "x"), SaveError);
}
