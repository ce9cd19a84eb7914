// The range reports: totals per student and per employee, one employee's days, and files
// and headings named after the search on screen.
#include "attendance_fixture.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/range_reports.h"
#include "features/common/date_pick.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

using test::SchoolWindow;

// Runs after each show, search, reload or submit, since the expectations that follow read what the
// scripted replies have filled in.
void settleLongRangeReports() { kavrel::test::settle(200); }

// SetUp signs in before a test scripts its rows. That order works because a test assigns staff,
// rangeRows and the like before it shows the screen that reads them.
struct RangeReports : ::testing::Test {
  SchoolWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn();
  }
};

TEST_F(RangeReports, StudentTotalsAreNamedAfterTheSearchShown) {
  // Without this key the student of s5b has no roll number, which the dash in the second row
  // depends on.
  sw.roster[u"s5b"_s][0].erase("roll_no");
  // Nine records for a1: three present, one late, four absent and one leave. a2 and the student of
  // s5b get none, yet must still have a row.
  sw.rangeRows = Json::array({{{"person_id", "a1"}, {"status", "present"}}, {{"person_id", "a1"}, {"status", "present"}},
                              {{"person_id", "a1"}, {"status", "present"}}, {{"person_id", "a1"}, {"status", "late"}},
                              {{"person_id", "a1"}, {"status", "absent"}}, {{"person_id", "a1"}, {"status", "absent"}},
                              {{"person_id", "a1"}, {"status", "absent"}}, {{"person_id", "a1"}, {"status", "absent"}},
                              {{"person_id", "a1"}, {"status", "leave"}}});
  auto *screen = sw.show(new StudentAttendanceDownloadScreen);
  settleLongRangeReports();
  EXPECT_TRUE(screen->tableRows().isEmpty()); // nothing is read before "Search"
  EXPECT_EQ(sw.fake().count("GET", u"/api/erp/students?section_id=s5a&limit=100&offset=0"_s), 0);
  screen->chooseClass(u"c5"_s);
  screen->setRange(QDate(2024, 8, 1), QDate(2024, 8, 30));
  screen->search();
  settleLongRangeReports();
  const auto rows = screen->tableRows();
  ASSERT_EQ(rows.size(), 3);
  // A student without a record shows zeros, the percentage included.
  EXPECT_EQ(rows[0], (QStringList{u"Amit Rao"_s, u"A"_s, u"2"_s, u"ADM-a2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
  EXPECT_EQ(rows[1][2], u"—"_s); // no roll number
  // The cells after name, section, roll and admission number. Leave is left out of the total, so 3
  // + 1 + 4 = 8, and late counts as attended, so (3 + 1) / 8 = 50.
  EXPECT_EQ(rows[2].mid(4), (QStringList{u"3"_s, u"1"_s, u"4"_s, u"8"_s, u"50"_s}));
  EXPECT_EQ(screen->exportName(), u"student-attendance-Class 5-2024-08-01_2024-08-30.csv"_s);

  // other filters, not searched yet: the table and its file still belong to the search shown
  screen->chooseClass(u"c6"_s);
  screen->setRange(QDate(2024, 9, 1), QDate(2024, 9, 30));
  EXPECT_EQ(screen->tableRows().size(), 3);
  // The name is tied to the search that filled the table, so a file saved now cannot carry Class 6
  // or September over the rows of Class 5.
  EXPECT_EQ(screen->exportName(), u"student-attendance-Class 5-2024-08-01_2024-08-30.csv"_s);
}

TEST_F(RangeReports, EveryEmployeeIsListedWithTheirTotals) {
  // The reply lists Vikram first and the rows below want Anita first, so a screen that kept the
  // order of the reply would fail.
  sw.staff = Json::array({{{"id", "e2"}, {"employee_no", "E002"}, {"first_name", "Vikram"}, {"designation", ""}},
                          {{"id", "e1"}, {"employee_no", "E001"}, {"first_name", "Anita"}, {"designation", "Librarian"}}});
  // The leave adds nothing to Anita's total, which stays 1 with 100 percent; counted in, it would
  // give 2 and 50. The record of a person outside the staff list makes no row.
  sw.rangeRows = Json::array({{{"person_id", "e1"}, {"status", "present"}}, {{"person_id", "e1"}, {"status", "leave"}},
                              {{"person_id", "stranger"}, {"status", "absent"}}});
  // Unlike the student totals, this screen loads as soon as it is shown, for the range it opens
  // with.
  auto *screen = sw.show(new EmployeeAttendanceSummaryScreen);
  settleLongRangeReports();
  const auto rows = screen->tableRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], (QStringList{u"Anita"_s, u"E001"_s, u"Librarian"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"100"_s}));
  EXPECT_EQ(rows[1][2], u"—"_s);
  EXPECT_EQ(rows[1].back(), u"0"_s);
  const QString shown = screen->exportName();
  screen->setRange(QDate(2024, 7, 1), QDate(2024, 7, 31));
  EXPECT_EQ(screen->exportName(), shown); // not searched yet
  // Only the reload takes over the new range, so the export name changes here and not at setRange.
  screen->reload();
  settleLongRangeReports();
  EXPECT_EQ(screen->exportName(), u"employee-attendance-2024-07-01_2024-07-31.csv"_s);
  EXPECT_EQ(sw.fake().count("GET", u"/api/erp/staff?limit=100&offset=0"_s), 1); // the list is read once
}

TEST_F(RangeReports, OneEmployeesDaysWithTheirNotes) {
  sw.staff = Json::array({{{"id", "e1"}, {"employee_no", "E-12"}, {"first_name", "Anita"}, {"designation", "Librarian"}},
                          {{"id", "e2"}, {"employee_no", ""}, {"first_name", "Vikram"}}});
  // Both days of e1 come oldest first, to show that the screen turns them round. The row of e2
  // must not reach e1's report or its tally.
  sw.rangeRows = Json::array({{{"person_id", "e1"}, {"date", "2024-08-01"}, {"status", "late"}},
                              {{"person_id", "e1"}, {"date", "2024-08-02"}, {"status", "present"}},
                              {{"person_id", "e2"}, {"date", "2024-08-02"}, {"status", "absent"}}});
  // The first note has every part. The second lacks type and reason and has spaces round its time,
  // so only the trimmed time is left. The third is e2's, on a day when e1 has a row too, so
  // matching notes by date alone would put it on the wrong person.
  sw.lateEarly = Json::array(
      {{{"id", "1"}, {"data", {{"person_id", "e1"}, {"type", "Late In"}, {"time", "09:25"}, {"reason", "Traffic"}, {"date", "2024-08-01"}}}},
       {{"id", "2"}, {"data", {{"person_id", "e1"}, {"time", " 16:00 "}, {"date", "2024-08-01"}}}},
       {{"id", "3"}, {"data", {{"person_id", "e2"}, {"type", "Early Out"}, {"date", "2024-08-02"}}}}});
  auto *screen = sw.show(new EmployeeAttendanceViewScreen);
  settleLongRangeReports();
  screen->choose(u"e1"_s);
  screen->setRange(QDate(2024, 8, 1), QDate(2024, 8, 31));
  screen->submit();
  settleLongRangeReports();
  ASSERT_EQ(screen->rows().size(), 2u);
  EXPECT_EQ(fieldText(screen->rows()[0], "date"), u"2024-08-02"_s); // newest first
  // Two notes of one day stay separate entries under that day, in the order they came.
  EXPECT_EQ(screen->notes().value(u"2024-08-01"_s), (QStringList{u"Late In 09:25 · Traffic"_s, u"16:00"_s}));
  EXPECT_FALSE(screen->notes().contains(u"2024-08-02"_s));
  // A tally reads present, late, absent: one day each for the first two.
  EXPECT_EQ(screen->tally(), (Tally{1, 1, 0}));
  EXPECT_EQ(screen->heading(), u"Anita · 2024-08-01 → 2024-08-31"_s);

  // a new choice and range, not submitted: the report and its heading stay as they were made
  screen->choose(u"e2"_s);
  screen->setRange(QDate(2024, 9, 1), QDate(2024, 9, 30));
  EXPECT_EQ(screen->heading(), u"Anita · 2024-08-01 → 2024-08-31"_s);
}

} // namespace
} // namespace kavrel::attendance

namespace kavrel::attendance {
namespace {

// The one date button: a report's range end may look ahead, a record of what happened stops at
// today; either hands the picked day on and shows it.
TEST(DateButtons, ReachLabelAndPickedDay) {
  test::SchoolWindow sw;
  sw.signIn();
  struct Case {
    QString label;
    DateReach reach;
    QDate last;
    QString text;
  };
  // the label, a space and the day as year-month-day
  const Case cases[] = {{u"From"_s, DateReach::farAhead, QDate(2100, 1, 1), u"From 2024-08-03"_s},
                        {QString(), DateReach::today, today(), u"2024-08-03"_s}};
  // Both optionals are made anew in each pass, so the second case cannot succeed on what the first
  // one left behind.
  for (const Case &c : cases) {
    std::optional<DatePickArgs> asked;
    // Takes the place of the date dialog: it keeps the bounds and the first day it was given and
    // answers with 3 August at once, so no dialog waits for input.
    datePickHooksForTest().date = [&](const DatePickArgs &a) -> std::optional<QDate> {
      asked = a;
      return QDate(2024, 8, 3);
    };
    std::optional<QDate> handed;
    // The callback writes to a local of this pass, so the click and its settling must happen
    // before the pass ends.
    DateControl *button = dateButton(c.label, QDate(2024, 8, 1), [&](QDate d) { handed = d; }, sw.show(new QWidget), c.reach);
    button->face()->click();
    kavrel::test::settle(10);
    ASSERT_TRUE(asked) << c.text.toStdString();
    EXPECT_EQ(asked->first, QDate(2015, 1, 1));
    EXPECT_EQ(asked->last, c.last);
    EXPECT_EQ(asked->initial, QDate(2024, 8, 1));
    EXPECT_EQ(handed, QDate(2024, 8, 3));
    EXPECT_EQ(button->text(), c.text);
    // Checked for the button without a label too, so a screen reader gets the picked day in both
    // cases.
    EXPECT_TRUE(button->face()->accessibleName().endsWith(u"2024-08-03"_s)) << button->face()->accessibleName().toStdString();
  }
  // The hook refers to a variable that ended with its loop pass. Left in place, it would write to
  // dead memory when a later test opens a date picker.
  datePickHooksForTest() = {};
}

} // namespace
} // namespace kavrel::attendance
