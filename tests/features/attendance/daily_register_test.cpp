// Every student's mark of a day, and the calendar that opens a day.
#include "attendance_fixture.h"
#include "features/attendance/daily_register_screen.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

using test::SchoolWindow;

// Five pupils are expected: a1, a2, b1, c1 and the added x1. The tiles count one present (c1), one
// absent (a1) and two not marked (a2 and x1). That makes four, because b1's leave is a row of its
// own but has no tile.
TEST(DailyRegister, RowsCountsFilterAndExport) {
  SchoolWindow sw;
  sw.signIn();
  // This pupil has a null section and no roll number at all, so the missing values must come out
  // as dashes in both the rows and the export.
  Json loose = test::student(u"x1"_s, u"Xavier"_s, QString(), QString());
  loose["section_id"] = nullptr;
  loose.erase("roll_no");
  sw.roster[u"none"_s] = Json::array({loose});
  sw.dayRows = Json::array({{{"person_id", "a1"}, {"status", "absent"}}, {{"person_id", "b1"}, {"status", "leave"}},
                            {{"person_id", "c1"}, {"status", "present"}}});
  auto *screen = sw.show(new StudentDailyAttendanceScreen(QDate(2024, 6, 3)));
  kavrel::test::settle(200);
  const auto rows = screen->rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].label, u"Class 5 · A"_s);
  EXPECT_EQ(rows.back().label, u"—"_s); // no section sorts last
  EXPECT_EQ(screen->tileTexts(), (QStringList{u"Present 1"_s, u"Late 0"_s, u"Absent 1"_s, u"Not marked 2"_s}));
  EXPECT_EQ(screen->exportName(), u"student-attendance-2024-06-03.csv"_s);
  const auto lines = screen->exportRows();
  EXPECT_EQ(lines.back(), (QStringList{u"Xavier Rao"_s, u"—"_s, u"—"_s, u"ADM-x1"_s, u"Not marked"_s}));
  // The export has no heading row, so index 2 is the third pupil, b1, and column 4 holds the mark.
  EXPECT_EQ(lines[2][4], u"Leave"_s);
  screen->setClassFilter(u"c6"_s);
  ASSERT_EQ(screen->rows().size(), 1u);
  EXPECT_EQ(screen->tileTexts()[0], u"Present 1"_s);
  EXPECT_TRUE(screen->moreNote().isEmpty());
}

// A pupil who left is listed only on a day marked while they attended.
TEST(DailyRegister, APupilWhoLeftShowsOnlyOnADayMarkedBefore) {
  SchoolWindow sw;
  sw.signIn();
  // The loop takes each pupil by reference, so the roster itself changes before the screen reads
  // it.
  for (Json &pupil : sw.roster[u"s5a"_s]) pupil["status"] = "inactive"; // a1 and a2
  sw.dayRows = Json::array({{{"person_id", "a1"}, {"status", "absent"}}, {{"person_id", "b1"}, {"status", "present"}}});
  auto *screen = sw.show(new StudentDailyAttendanceScreen(QDate(2024, 6, 3)));
  kavrel::test::settle(200);
  QStringList ids;
  for (const DailyRow &r : screen->rows()) ids << r.student.id;
  EXPECT_TRUE(ids.contains(u"a1"_s)); // marked before leaving
  EXPECT_FALSE(ids.contains(u"a2"_s));
  EXPECT_TRUE(ids.contains(u"c1"_s)); // an active pupil not yet marked
  // Three rows remain: b1 present, a1 absent and c1 not marked. Counting a2 as well would give
  // "Not marked 2".
  EXPECT_EQ(screen->tileTexts(), (QStringList{u"Present 1"_s, u"Late 0"_s, u"Absent 1"_s, u"Not marked 1"_s}));
}

TEST(DailyRegister, MoreThanFourHundredRowsAreCutWithANote) {
  SchoolWindow sw;
  sw.signIn();
  Json many = Json::array();
  // 401 pupils is one more than the table shows, the smallest roster that brings up the note.
  for (int i = 0; i < 401; ++i) many.push_back(test::student(u"m"_s + QString::number(i), u"Pupil"_s, u"s5a"_s, QString::number(i)));
  sw.roster[u"s5a"_s] = many;
  // The other sections go, so the total in the note is exactly the 401 made here.
  sw.roster.remove(u"s5b"_s);
  sw.roster.remove(u"s6a"_s);
  auto *screen = sw.show(new StudentDailyAttendanceScreen);
  kavrel::test::settle(200);
  EXPECT_EQ(screen->model()->rowCount(), 400);
  EXPECT_EQ(screen->moreNote(), u"Showing 400 of 401 — pick a class, or download the CSV for all."_s);
  // The cut applies to the table's model only; the export still carries every pupil.
  EXPECT_EQ(screen->exportRows().size(), 401);
}

TEST(DailyRegister, TheCalendarOpensTheTappedDay) {
  SchoolWindow sw;
  sw.signIn();
  auto *cal = sw.show(new AttendanceCalendarScreen);
  while (cal->month() != QDate(2026, 1, 1)) cal->shift(cal->month() < QDate(2026, 1, 1) ? 1 : -1);
  EXPECT_EQ(cal->title(), u"January 2026"_s);
  cal->shift(-1);
  EXPECT_EQ(cal->title(), u"December 2025"_s); // across the year
  auto *last = cal->findChild<QPushButton *>(u"day-31"_s);
  ASSERT_TRUE(last);
  last->click();
  // This must hold before the next line, which reads the first pushed screen and casts it without
  // a check.
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  EXPECT_EQ(static_cast<StudentDailyAttendanceScreen *>(sw.navigator.pushed[0])->date(), QDate(2025, 12, 31));
}

} // namespace
} // namespace kavrel::attendance
