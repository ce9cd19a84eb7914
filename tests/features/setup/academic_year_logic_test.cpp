// Academic years, terms and holidays from server rows, and the bodies the screens send.
#include "features/setup/academic_year_logic.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::setup {
namespace {

using kavrel::test::J;
// These tests cover how year, term and holiday rows are read, filtered and turned into request
// bodies and CSV. Status depends on the current time, which is passed in, so this fixed moment
// keeps the results the same on any day the tests run. Terms are attached to their years first,
// and the filter and the calendar export then work on the built years instead of the raw rows.
const QDateTime kNow(QDate(2027, 6, 10), QTime(9, 0), Qt::UTC);

// Impossible dates roll forward instead of failing: 30 February 2026 lies two days past the 28th
// and becomes 2 March, and month 13 becomes January of the next year. Text that is no date comes
// back unchanged, and a range without a start shows its end alone, with no dash.
TEST(AcademicYearRules, DaysAndRanges) {
  EXPECT_EQ(ayFmtDate(u"2026-04-05T10:00:00Z"_s), u"5 Apr 2026"_s);
  EXPECT_EQ(ayFmtDate(u"2026-02-30"_s), u"2 Mar 2026"_s); // carried over
  EXPECT_EQ(ayIsoOrNull(u"2026-13-01"_s), u"2027-01-01"_s);
  EXPECT_EQ(ayFmtDate(u"soon"_s), u"soon"_s);
  EXPECT_EQ(ayFmtDate({}), QString());
  EXPECT_EQ(ayRange(u"2026-04-01"_s, u"2027-03-31"_s), u"1 Apr 2026 – 31 Mar 2027"_s);
  EXPECT_EQ(ayRange({}, u"2027-03-31"_s), u"31 Mar 2027"_s);
  EXPECT_EQ(ayRange({}, {}), QString());
  // The figures fit five sevenths of the days between the dates, rounded: 364 days give 260, 365
  // give 260.7 and so 261, and 30 give 21.4 and so 21. This is not a count of weekdays, of which
  // April 2026 alone has 22. Equal, reversed and empty dates give 0.
  const struct {
    const char *start, *end;
    int days;
  } cases[] = {{"2026-04-01", "2027-03-31", 260}, {"2026-04-01", "2027-04-01", 261}, {"2026-04-01", "2026-05-01", 21},
               {"2026-05-01", "2026-04-01", 0},   {"2026-04-01", "2026-04-01", 0},   {"", "2026-04-01", 0}};
  for (const auto &c : cases)
    EXPECT_EQ(ayWorkingDays(QString::fromLatin1(c.start), QString::fromLatin1(c.end)), c.days) << c.start << c.end;
}

// Only a boolean true makes a year current, and it then wins even over an end date in 2020. The
// text "true" and the number 1 do not count, so those rows go by end date. A year without an end
// date is upcoming.
TEST(AcademicYearRules, StatusOfAYear) {
  EXPECT_EQ(ayYearStatus(J(R"({"is_current":true,"end_date":"2020-03-31"})"), kNow), u"Current"_s);
  EXPECT_EQ(ayYearStatus(J(R"({"is_current":"true","end_date":"2027-06-10"})"), kNow), u"Past"_s); // ends today
  EXPECT_EQ(ayYearStatus(J(R"({"is_current":1,"end_date":"2027-06-11"})"), kNow), u"Upcoming"_s);
  EXPECT_EQ(ayYearStatus(J(R"({"is_current":false})"), kNow), u"Upcoming"_s);
}

TEST(AcademicYearRules, BuildsFiltersAndOrdersTerms) {
  // The first year has a numeric id and the terms below name it both as 7 and as "7", so ids have
  // to be matched as text. The second year has no name, which gives an empty label and not an
  // error.
  const std::vector<Json> years = {J(R"({"id":7,"name":"2026-27","start_date":"2026-04-01","end_date":"2027-03-31","is_current":true})"),
                                   J(R"({"id":"8","start_date":"2025-04-01","end_date":"2026-03-31"})")};
  const std::vector<Json> terms = {J(R"({"id":10,"created_at":"2026-01-01","data":{"yearId":7,"name":"Term One"}})"),
                                   J(R"({"id":9,"created_at":"2026-01-01","data":{"yearId":"7","name":"Monsoon"}})"),
                                   J(R"({"id":11,"data":{"yearId":"7","name":"Late"}})"),
                                   J(R"({"id":12,"created_at":"2026-02-01","data":{"yearId":"99","name":"Orphan"}})")};
  const auto built = ayBuildYears(years, terms, kNow);
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0].id, u"7"_s);
  QStringList names;
  for (const AyTerm &t : built[0].terms) names << t.name();
  // Compared as text, "10" would come ahead of "9", so the ids that break a tie on created_at need
  // a numeric order.
  EXPECT_EQ(names, (QStringList{u"Monsoon"_s, u"Term One"_s, u"Late"_s})); // id 9 before 10; no date last
  EXPECT_EQ(built[1].label, QString());
  EXPECT_EQ(built[1].status, u"Past"_s);
  // The search reaches into term names, ignoring case and outer blanks: "monsoon" appears in no
  // year label here.
  EXPECT_EQ(ayFilterYears(built, u"All Time"_s, u"  mONSOON "_s, u"all"_s).size(), 1u);
  EXPECT_TRUE(ayFilterYears(built, u"This Year"_s, {}, u"Upcoming"_s).empty());
  EXPECT_EQ(ayFilterYears(built, u"Last Year"_s, {}, u"all"_s).at(0).id, u"8"_s);
  // the orphan term is in no export
  const auto rows = ayCalendarRows({}, built);
  // No holidays are passed in, so the nine rows are for the three attached terms. An exam without
  // a date keeps its row, with an empty date cell.
  EXPECT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], (QStringList{u"2026-27 · Monsoon Exams"_s, u"Exam"_s, QString()}));
}

TEST(AcademicYearRules, YearCheckAndBodies) {
  EXPECT_EQ(ayValidateYear(u"  "_s, {}, {}), u"Year label is required (e.g. 2027 – 2028)."_s);
  EXPECT_EQ(ayValidateYear(u"X"_s, u"2026-04-02"_s, u"2026-04-01"_s), u"The end date must be after the start date."_s);
  // Only an end before the start is refused; equal dates pass.
  EXPECT_EQ(ayValidateYear(u"X"_s, u"2026-04-01"_s, u"2026-04-01"_s), std::nullopt);
  // The label is trimmed, and the missing end date is left out of the body altogether, not sent as
  // blank or null.
  EXPECT_EQ(ayYearCreateBody(u" 2027-28 "_s, u"2027-04-01"_s, {}).dump(),
            R"({"name":"2027-28","start_date":"2027-04-01","is_current":false})");
  // neither "Past" nor a cleared date clears anything
  EXPECT_EQ(ayYearUpdateBody(J(R"({"label":"","start_date":"","end_date":"2028-03-31","status":"Past"})")).dump(),
            R"({"end_date":"2028-03-31"})");
  EXPECT_EQ(ayYearUpdateBody(J(R"({"label":"A","status":"Current"})")).dump(), R"({"name":"A","is_current":true})");
  // The copy takes over the name alone: it has no dates and does not start as the current year.
  EXPECT_EQ(ayDuplicateYearBody(u"2026-27"_s).dump(), R"x({"name":"2026-27 (Copy)","is_current":false})x");
  EXPECT_EQ(ayNewTerm(u"7"_s, u" T3 "_s, u"2026-04-01"_s, {})["range"], "Dates to be set");
  // 1 April to 30 September is 182 days, exactly 26 weeks. The range text needs both dates; with
  // one missing it falls back to a fixed phrase.
  EXPECT_EQ(ayNewTerm(u"7"_s, u"T3"_s, u"2026-04-01"_s, u"2026-09-30"_s).dump(),
            R"x({"yearId":"7","name":"T3","status":"Upcoming","range":"1 Apr 2026 – 30 Sep 2026","weeks":26,"days":0,)x"
            R"x("exams":"TBD","results":"TBD","promotion":"TBD"})x");
  // Blank input is treated by field: a blank name or range keeps the stored text, while a blank
  // exams value becomes TBD and replaces "x". Numbers are read from text, with "many" giving 0,
  // and a key the edit does not mention, such as extra, survives.
  const Json updated = ayTermUpdate(J(R"({"yearId":"7","name":"T1","range":"old","exams":"x","extra":1})"),
                                    J(R"({"name":"","range":" ","weeks":"12.5","days":"many","exams":""})"));
  EXPECT_EQ(updated["name"], "T1");
  EXPECT_EQ(updated["range"], "old");
  EXPECT_EQ(updated["weeks"], 12.5);
  EXPECT_EQ(updated["days"], 0);
  EXPECT_EQ(updated["exams"], "TBD");
  EXPECT_EQ(updated["extra"], 1);
}

// Holidays run from the latest created_at down, and on a tie the higher id comes first, so Holi
// (2) precedes Diwali (1). A row without data is kept with an empty name.
TEST(AcademicYearRules, HolidaysCountsAndCsv) {
  const auto holidays = ayHolidays({J(R"({"id":"1","created_at":"b","data":{"name":"Diwali","type":"School Holiday","date":"1 Nov"}})"),
                                    J(R"({"id":"2","created_at":"b","data":{"name":"Holi","type":"school holiday"}})"),
                                    J(R"({"id":"3","created_at":"a"})")});
  EXPECT_EQ(holidays[0].name(), u"Holi"_s);
  EXPECT_EQ(holidays[2].name(), QString());
  const auto counts = ayHolidayCounts(holidays);
  // Types are counted by exact spelling, so Holi's lower-case "school holiday" is not added and
  // the count stays 1.
  EXPECT_EQ(counts[1], std::make_pair(u"School Holiday"_s, 1));
  EXPECT_EQ(ayHolidayCreate(J(R"({"name":" Holi ","type":"","date":"22 Mar"})")).dump(),
            R"({"name":"Holi","type":"National Holiday","date":"22 Mar"})");
  // The blank type keeps the stored spelling, unlike on creation, where it becomes National
  // Holiday. The date goes out as empty text because neither the edit nor the record has one.
  EXPECT_EQ(ayHolidayUpdate(holidays[0], J(R"({"name":"Holi Break","type":" "})")).dump(),
            R"({"name":"Holi Break","type":"school holiday","date":""})");
  // Each cell is quoted, even an empty one, inner quotes are doubled and a line break stays inside
  // its cell. The text ends without a newline, and no rows still give the header.
  EXPECT_EQ(ayCsv({{u"A, \"B\""_s, u"line\nbreak"_s, QString()}}),
            u"\"Event\",\"Type\",\"Date\"\n\"A, \"\"B\"\"\",\"line\nbreak\",\"\""_s);
  EXPECT_EQ(ayCsv({}), u"\"Event\",\"Type\",\"Date\""_s);
}

} // namespace
} // namespace kavrel::setup
