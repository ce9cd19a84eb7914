// The week's CSV rows and printed grid, and the screen's own reading of the slots.
#include "features/timetable/timetable_export.h"
#include "features/timetable/timetable_screen.h"
#include "features/timetable/week_grid.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::timetable {
namespace {

using kavrel::test::J;
// Feeds small JSON slot lists through the time, period, CSV, print and week functions and compares
// the results with literal expected values. The slot lists come from JSON array text, and several
// cases share the two name maps that follow, so an id absent from those maps is how a test reaches
// the unknown-name path. Array order matters: where two slots claim one place, the later one is
// expected to win. The row order from timetablePeriods is also compared with the week's own
// periods, which holds the screen to the same rows as the paper.
std::vector<Json> slotsOf(const char *text) {
  std::vector<Json> out;
  for (const Json &s : Json::parse(text)) out.push_back(s);
  return out;
}

// Only m, e and t1 resolve. Ids such as x, gone and nope bring out the fallback texts, which
// differ by output: a dash for the subject in the CSV and the print, but "Subject" on the screen
// grid.
const NameMap subjects{{u"m"_s, u"Maths"_s}, {u"e"_s, u"English"_s}};
const NameMap teachers{{u"t1"_s, u"Asha Rao"_s}};

TEST(TimetableExport, TimeTextKeepsHoursAndMinutes) {
  // The rule is the first two colon-separated parts, not the first five characters: "9:5:1" must
  // give "9:5". Text without a colon passes through whole, and a JSON null, the word "null" and
  // empty text all give an empty string.
  const std::pair<Json, QString> cases[] = {
      {Json("09:00:00"), u"09:00"_s}, {Json("09:00"), u"09:00"_s}, {Json("0900"), u"0900"_s},
      {Json(nullptr), QString()},     {Json("null"), QString()},   {Json(""), QString()},
      {Json(9), u"9"_s},              {Json("9:5:1"), u"9:5"_s},
  };
  // The dump is printed on failure because it keeps the quotes, which tells a JSON null from the
  // text "null".
  for (const auto &[value, want] : cases) EXPECT_EQ(timetableTime(value), want) << value.dump();
}

TEST(TimetableExport, PeriodsRunToEightOrTheHighest) {
  EXPECT_EQ(timetablePeriods({}).size(), 8u);
  EXPECT_EQ(timetablePeriods(slotsOf(R"([{"period_no":3}])")).size(), 8u);
  // A period number may arrive as text: "10" raises the last row to 10, past the usual eight, and
  // the fractional 2.9 beside it does not disturb that.
  EXPECT_EQ(timetablePeriods(slotsOf(R"([{"period_no":"10"},{"period_no":2.9}])")).back(), 10);
  // a runaway number from the server stays a printable grid
  EXPECT_EQ(timetablePeriods(slotsOf(R"([{"period_no":2000000000}])")).size(), 1000u);
}

TEST(TimetableExport, CsvHoldsTheFilledRowsByDayThenTime) {
  // Nine slots give six rows. The day 6 slot is dropped, and Monday's period 0, missing period and
  // "two" all count as no number, so those three share one row.
  const auto slots = slotsOf(R"([
    {"day_of_week":1,"period_no":2,"subject_id":"m","teacher_id":"t1","start_time":"09:10:00","end_time":"09:50:00"},
    {"day_of_week":0,"period_no":3,"subject_id":"x","teacher_id":"nobody"},
    {"day_of_week":0,"period_no":1,"is_break":true,"start_time":"11:10","end_time":"11:30"},
    {"day_of_week":6,"period_no":1,"subject_id":"m"},
    {"day_of_week":0,"period_no":0,"subject_id":"m"},
    {"day_of_week":0,"subject_id":"m"},
    {"day_of_week":0,"period_no":"two","subject_id":"m"},
    {"day_of_week":2,"period_no":4,"subject_id":"e","end_time":"10:00"},
    {"day_of_week":2,"period_no":5,"subject_id":"e","start_time":"10:00"}
  ])");
  const TableRows csv = timetableCsv(slots, subjects, teachers);
  EXPECT_EQ(csv.header, (QStringList{u"Day"_s, u"Period"_s, u"Time"_s, u"Subject"_s, u"Teacher"_s}));
  // The time column has four forms: both ends joined by a dash, the end alone with a leading dash,
  // the start alone without one, and blank when neither is known. A break without a label is
  // called "Break" in the subject column.
  const ExportRows want{
      {u"Monday"_s, u"1"_s, u"11:10–11:30"_s, u"Break"_s, QString()},
      {u"Monday"_s, u"3"_s, QString(), u"—"_s, QString()},
      // slots with no period number are a row of their own (the later one shown), last when untimed
      {u"Monday"_s, u"—"_s, QString(), u"Maths"_s, QString()},
      {u"Tuesday"_s, u"2"_s, u"09:10–09:50"_s, u"Maths"_s, u"Asha Rao"_s},
      {u"Wednesday"_s, u"4"_s, u"–10:00"_s, u"English"_s, QString()},
      {u"Wednesday"_s, u"5"_s, u"10:00"_s, u"English"_s, QString()},
  };
  // Comparing the whole table also proves that free periods add no rows, unlike in the printed
  // grid.
  EXPECT_EQ(csv.rows, want);
}

TEST(TimetableExport, PrintGridHasEveryPeriodAndLinedCells) {
  // Period 1 and period "1" on day 0 are the same place. The later slot has no teacher or time, so
  // its cell must be "English" alone; merging the two would leave "Asha Rao" or "08:30" in it.
  const auto slots = slotsOf(R"([
    {"day_of_week":0,"period_no":1,"subject_id":"m","teacher_id":"t1","start_time":"08:30:00","end_time":"09:10:00"},
    {"day_of_week":0,"period_no":"1","subject_id":"e"},
    {"day_of_week":1,"period_no":2,"is_break":true,"label":"Lunch","start_time":"11:10:00","end_time":"11:30:00"},
    {"day_of_week":5,"period_no":3,"subject_id":"gone","teacher_id":"t1"}
  ])");
  const TableRows grid = timetablePrintGrid(slots, subjects, teachers);
  // The period column comes first, so a day sits in column day_of_week + 1: day 5, Saturday, is
  // column 6.
  EXPECT_EQ(grid.header.size(), 7);
  EXPECT_EQ(grid.header.first(), u"Period"_s);
  EXPECT_EQ(grid.header.last(), u"Saturday"_s);
  ASSERT_EQ(grid.rows.size(), 8); // periods with no slot still get a row
  EXPECT_EQ(grid.rows[0][0], u"1"_s);
  EXPECT_EQ(grid.rows[0][1], u"English"_s); // the later of two slots in one place, no empty lines
  EXPECT_EQ(grid.rows[0][2], u"—"_s);
  // With no unnumbered break in the list, row index is period minus one, so this is Tuesday's
  // period 2. A break's label replaces the word "Break" here.
  EXPECT_EQ(grid.rows[1][2], u"Lunch\n11:10–11:30"_s);
  EXPECT_EQ(grid.rows[2][6], u"—\nAsha Rao"_s);
  EXPECT_EQ(grid.rows[7], (QStringList{u"8"_s, u"—"_s, u"—"_s, u"—"_s, u"—"_s, u"—"_s, u"—"_s}));
  EXPECT_EQ(timetablePrintTitle(u"Class 5 A"_s), u"Class 5 A — Weekly Timetable"_s);
  EXPECT_EQ(timetablePrintTitle(QString()), u"Weekly Timetable"_s);
}

TEST(TimetableWeek, GridRowsAreThePrintedRows) {
  const auto slots = slotsOf(R"([
    {"id":"a","day_of_week":0,"period_no":1,"subject_id":"m","teacher_id":"t1","start_time":"09:00:00"},
    {"id":"b","day_of_week":"1","period_no":"5","subject_id":"nope","teacher_id":"zz"},
    {"id":"c","day_of_week":6,"period_no":7,"subject_id":"m"},
    {"id":"d","day_of_week":2,"period_no":2,"is_break":true},
    {"id":"e","day_of_week":0,"period_no":1,"subject_id":"e"},
    {"id":"f","day_of_week":0,"period_no":2.0,"subject_id":"e"}
  ])");
  // Cells are looked up by day and period number, not by row index, so at(0, 2) is Monday's period
  // 2.
  const Week w = weekOf(slots, subjects, teachers);
  EXPECT_EQ(w.periods, timetablePeriods(slots)); // the grid, the print and the CSV have the same rows
  EXPECT_EQ(w.periods, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(textOf((*w.at(0, 2).slot)["id"]), u"f"_s); // 2.0 is period 2 as in the print
  const WeekCell first = w.at(0, 1);
  EXPECT_EQ(first.kind, WeekCell::Kind::lesson);
  EXPECT_EQ(first.title, u"English"_s); // the later slot is shown and opened
  EXPECT_EQ(textOf((*first.slot)["id"]), u"e"_s);
  EXPECT_EQ(first.teacher, u"Unassigned"_s);
  // Day "1" and period "5" arrive as text and must still land in Tuesday's fifth period.
  const WeekCell b = w.at(1, 5);
  EXPECT_EQ(b.title, u"Subject"_s);
  EXPECT_EQ(b.teacher, u"Unassigned"_s);
  EXPECT_EQ(w.at(2, 2).kind, WeekCell::Kind::pause);
  EXPECT_EQ(w.at(2, 2).title, u"Break"_s);
  // A break leaves the teacher blank, where a lesson without one says "Unassigned".
  EXPECT_EQ(w.at(2, 2).teacher, QString());
  EXPECT_EQ(w.at(3, 7).kind, WeekCell::Kind::empty); // day 6 is not shown; its period still has a row
  EXPECT_EQ(weekOf(slotsOf(R"([{"day_of_week":0,"period_no":1,"start_time":"09:00:00"}])"), {}, {}).at(0, 1).time, u"09:00"_s);
}

// A school-wide break filed without a period number is a row of its own, in time order,
// named by its label, in the grid, the CSV and the print alike.
TEST(TimetableWeek, ABreakWithoutAPeriodTakesItsPlaceByTime) {
  // One break has no period_no and the other has a null one. Both count as period 0 and share a
  // single row across the days.
  const auto slots = slotsOf(R"([
    {"day_of_week":0,"period_no":1,"subject_id":"m","start_time":"08:30:00"},
    {"day_of_week":0,"period_no":3,"subject_id":"m","start_time":"10:30:00"},
    {"day_of_week":0,"period_no":4,"subject_id":"e","start_time":"11:40:00"},
    {"day_of_week":0,"is_break":true,"label":"Lunch","start_time":"11:10:00"},
    {"day_of_week":1,"period_no":null,"is_break":true,"label":"Lunch","start_time":"11:10"}
  ])");
  // Row order follows start time where it is known: 11:10 falls between period 3 at 10:30 and
  // period 4 at 11:40, so 0 goes there. The list is therefore not sorted by number, and a row
  // index cannot be turned into a period by adding one.
  EXPECT_EQ(timetablePeriods(slots), (std::vector<int>{1, 2, 3, 0, 4, 5, 6, 7, 8}));
  const Week w = weekOf(slots, subjects, teachers);
  EXPECT_EQ(w.periods, timetablePeriods(slots));
  EXPECT_EQ(w.breakName, u"Lunch"_s);
  EXPECT_EQ(w.at(1, 0).kind, WeekCell::Kind::pause);
  const TableRows printed = timetablePrintGrid(slots, subjects, teachers);
  // Eight numbered periods plus the break row.
  ASSERT_EQ(printed.rows.size(), 9);
  EXPECT_EQ(printed.rows[3][0], u"Lunch"_s);
  EXPECT_EQ(printed.rows[3][1], u"Lunch\n11:10"_s);
  const TableRows csv = timetableCsv(slots, subjects, teachers);
  QStringList mondayPeriods;
  // Tuesday has a Lunch row too, so only Monday's rows are collected to check the order within one
  // day.
  for (const QStringList &row : csv.rows)
    if (row[0] == u"Monday") mondayPeriods << row[1];
  EXPECT_EQ(mondayPeriods, (QStringList{u"1"_s, u"3"_s, u"Lunch"_s, u"4"_s}));
  // a break whose time is unknown goes last
  EXPECT_EQ(timetablePeriods(slotsOf(R"([{"is_break":true},{"period_no":2,"start_time":"09:00"}])")).back(), 0);
}

TEST(TimetableWeek, SectionsFollowTheirClassThenName) {
  // Class 2 is listed before Class 1, so the expected order shows that sections follow the order
  // of the class list, not the class names. Within c1, A comes before B although B was given
  // first.
  const auto classes = slotsOf(R"([{"id":"c2","name":"Class 2"},{"id":"c1","name":"Class 1"}])");
  const auto sections = slotsOf(R"([
    {"id":"x","class_id":"gone","name":"Z"},
    {"id":"b","class_id":"c1","name":"B"},
    {"id":"a","class_id":"c1","name":"A"},
    {"id":"q","class_id":"c2","name":"A"}
  ])");
  const TimetableRefs r = timetableRefs(classes, sections, {}, {});
  QStringList order;
  for (const Json &s : r.sections) order << textOf(s["id"]);
  EXPECT_EQ(order, (QStringList{u"q"_s, u"a"_s, u"b"_s, u"x"_s}));
  EXPECT_EQ(r.sectionLabels.value(u"q"_s), u"Class 2 A"_s);
  // A section whose class is not in the list goes last and is labelled by its own name alone.
  EXPECT_EQ(r.sectionLabels.value(u"x"_s), u"Z"_s);
}

} // namespace
} // namespace kavrel::timetable
