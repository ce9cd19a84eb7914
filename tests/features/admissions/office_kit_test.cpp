// The admissions office's formatters and the document register's rows, filter and export.
#include "core/values/clock.h"
#include "core/values/natural_order.h"
#include "features/admissions/ar_common.h"
#include "features/admissions/document_register_screen.h"

#include <gtest/gtest.h>

namespace kavrel::admissions_records {
namespace {

// Fixes how the office's amounts, counts, dates and loose service values become text, then how the
// document register uses them. Formatters fall into two groups on unreadable input: some give the
// text back, others a dash or zero. A register entry is drawn as a line, filtered by its state key
// and turned into export cells, and the three treat a missing state differently. The last test
// sets the shared clock, which has to be put back afterwards.
TEST(OfficeKit, MoneyAndCounts) {
  // Grouping takes the last three digits and then pairs, so 1234567 reads 12,34,567. Rounding
  // comes before the sign is chosen: -0.004 rounds to zero and shows no minus.
  const std::vector<std::pair<double, QString>> money_{
      {0, u"₹0.00"_s},           {1234567, u"₹12,34,567.00"_s}, {99.999, u"₹100.00"_s},
      {-2500.5, u"-₹2,500.50"_s}, {1250.505, u"₹1,250.51"_s},   {-0.004, u"₹0.00"_s}};
  for (const auto &[amount, text] : money_) EXPECT_EQ(money(amount), text) << amount;
  // Counts show up to three decimals and none for whole numbers: 2.12349 becomes 2.123.
  const std::vector<std::pair<double, QString>> counts{
      {1000, u"1,000"_s}, {100000, u"1,00,000"_s}, {12.5, u"12.5"_s}, {2.12349, u"2.123"_s}, {-1500, u"-1,500"_s}};
  for (const auto &[n, text] : counts) EXPECT_EQ(count(n), text) << n;
}

TEST(OfficeKit, MonthsDaysAndNumbers) {
  EXPECT_EQ(monthShort(u"2025-04"_s), u"Apr 2025"_s);
  EXPECT_EQ(monthLong(u"2025-04"_s), u"April 2025"_s);
  // Text that is not a four-digit year and a two-digit month comes back as it was, so an odd value
  // from the service stays visible.
  for (const QString &odd : {u"2025-4"_s, u"later"_s, QString()}) EXPECT_EQ(monthShort(odd), odd);
  EXPECT_EQ(fmtDay(Json("2025-04-05T10:00:00Z")), u"05 Apr 2025"_s);
  // Days differ from months here: null, an unpadded date, 30 February and a bare number all give a
  // dash.
  for (const Json &odd : {Json(nullptr), Json("2025-4-5"), Json("2025-02-30"), Json(20250405)}) EXPECT_EQ(fmtDay(odd), u"—"_s);
  EXPECT_EQ(asNum(Json("12.5")), 12.5);
  EXPECT_EQ(asNum(Json(7)), 7);
  // Anything without a readable number counts as 0, so sums can go on over incomplete rows.
  for (const Json &odd : {Json("seven"), Json(""), Json(nullptr), Json::array()}) EXPECT_EQ(asNum(odd), 0);
}

TEST(DocumentRegister, SectionsInNaturalOrder) {
  // Digits compare as numbers, so 2 comes before 10, and letter case is ignored. In plain
  // character order "class 9 - a" would come last, because small letters sort after capitals.
  QStringList labels{u"Class 10 - A"_s, u"Class 2 - A"_s, u"Class 9 - B"_s, u"class 9 - a"_s};
  std::stable_sort(labels.begin(), labels.end(), [](const QString &a, const QString &b) { return naturalCompare(a, b) < 0; });
  EXPECT_EQ(labels, (QStringList{u"Class 2 - A"_s, u"class 9 - a"_s, u"Class 9 - B"_s, u"Class 10 - A"_s}));
}

TEST(DocumentRegister, RowsFilterAndExport) {
  // The three entries cover the gaps in a placement: neither class nor section gives a dash, a
  // blank section leaves the class alone, and a section without a class stands by itself.
  const Json plain{{"student_id", "s1"}, {"name", "Asha"}, {"admission_no", "A-1"}, {"state", "pending"}};
  const Json placed{{"student_id", "s2"}, {"name", "Ravi"}, {"admission_no", "A-2"}, {"class_name", "Class 5"},
                    {"section_name", ""}, {"state", "verified"}, {"expires_on", "2026-11-30"}};
  const Json stateless{{"student_id", "s3"}, {"name", "Mira"}, {"admission_no", "A-3"}, {"section_name", "B"}};
  EXPECT_EQ(registerRowLine(plain), u"A-1 · —"_s);
  EXPECT_EQ(registerRowLine(placed), u"A-2 · Class 5 · valid until 30 Nov 2026"_s);
  EXPECT_EQ(registerRowLine(stateless), u"A-3 · B"_s);
  EXPECT_EQ(documentStateLabel(u"pending"_s), u"To check"_s);
  // A state the client does not know is shown by its key in a neutral tone, so a new one does not
  // break the list.
  EXPECT_EQ(documentStateLabel(u"lost"_s), u"lost"_s);
  EXPECT_EQ(documentStateTone(u"lost"_s), KvTone::neutral);

  const std::vector<Json> all{plain, placed, stateless};
  EXPECT_EQ(filteredEntries(all, {}).size(), 3u);
  // "Missing" matches the key the server sent; a row without a state is only drawn as missing
  EXPECT_TRUE(filteredEntries(all, u"missing"_s).empty());
  const std::vector<Json> verified = filteredEntries(all, u"verified"_s);
  // Stops the test here if the filter fails, since the lines below index into the result.
  ASSERT_EQ(verified.size(), 1u);
  const QList<QStringList> rows = registerExportRows(verified);
  ASSERT_EQ(rows.size(), 1);
  // The export keeps the date as the service sent it, unlike the line on screen, and the blank
  // section keeps its cell so the columns stay aligned.
  EXPECT_EQ(rows[0], (QStringList{u"Ravi"_s, u"A-2"_s, u"Class 5"_s, QString(), u"Verified"_s, u"2026-11-30"_s}));
  EXPECT_EQ(registerExportRows({stateless})[0][4], u"Missing"_s);
  // A column added to the rows needs its heading too, or the counts part here.
  EXPECT_EQ(registerExportHeader().size(), rows[0].size());
}

TEST(DocumentRegister, ExportIsNamedAfterTheDocumentAndToday) {
  // Set before the screen is built, so its file name uses this day whenever the test runs. The
  // screen opens on the birth certificate, which gives the first part of the name.
  Clock::setForTest(QDateTime(QDate(2025, 6, 5), QTime(23, 30)));
  DocumentRegisterScreen screen;
  EXPECT_EQ(screen.exportFileName(), u"birth_certificate-register-2025-06-05"_s);
  // The clock is shared by the whole program, so leaving it set would carry this date into later
  // tests.
  Clock::reset();
}

} // namespace
} // namespace kavrel::admissions_records
