// A student's own month and a parent's view of a child: the calendar pieces and the screen.
#include "attendance_fixture.h"
#include "features/attendance/attendance_calendar.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/my_attendance_screen.h"
#include "features/common/family_bits.h"
#include "features/common/loading_panel.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

using test::SchoolWindow;

TEST(MonthCalendarRules, CellsDaysAndPeriods) {
  // The cells form whole weeks that start on Monday. February 2021 begins on a Monday and has 28
  // days, so it fills four rows with no blank cell.
  const auto feb = monthCells(2021, 2);
  EXPECT_EQ(feb.size(), 28u);
  EXPECT_EQ(feb.front(), 1);
  // Six blanks (0 to 5) come before the 1st at index 6, and the 31st lands at index 36. Blanks 37
  // to 41 then complete the sixth week, which gives 42 cells.
  const auto aug = monthCells(2021, 8); // 31 days from a Sunday
  ASSERT_EQ(aug.size(), 42u);
  EXPECT_FALSE(aug[5]);
  EXPECT_EQ(aug[6], 1);
  EXPECT_FALSE(aug[37]);
  EXPECT_EQ(dayKey(2024, 3, 5), u"2024-03-05"_s);

  // A holiday shows its own name when it has one and the plain word when it does not.
  EXPECT_EQ(attendanceDayLabel(Json{{"status", "holiday"}, {"holiday", "Diwali"}}), u"Diwali"_s);
  EXPECT_EQ(attendanceDayLabel(Json{{"status", "holiday"}}), u"Holiday"_s);
  EXPECT_EQ(attendanceDayLabel(Json{{"status", "not_marked"}}), u"Not marked"_s);
  EXPECT_EQ(attendanceDayEmptyNote(Json{{"status", "holiday"}}), u"The school was closed."_s);
  EXPECT_EQ(attendanceDayEmptyNote(Json{{"status", "present"}}), u"No period attendance was marked for this day."_s);

  // The periods are out of order and incomplete on purpose: one lacks a subject, one lacks a
  // number and has an empty status, and one is not an object at all. Both functions below must
  // skip the last one.
  const Json day{{"status", "present"},
                 {"periods", {{{"period_no", 3}, {"subject", "Maths"}, {"status", "present"}},
                              {{"period_no", 1}, {"status", "absent"}},
                              {{"subject", "Art"}, {"status", ""}},
                              "not a period"}}};
  // The one-line text keeps the order of the reply, leaves out a missing subject and leaves an
  // empty status empty. The list below instead sorts by number, writes "Period" for a missing
  // subject and always gives a status.
  EXPECT_EQ(attendancePeriodsLine(day), u"P3 Maths - Present, P1 - Absent, P? Art - "_s);
  const auto periods = attendanceDayPeriods(day);
  ASSERT_EQ(periods.size(), 3u);
  EXPECT_EQ(periods[0], (std::pair{u"P? Art"_s, u"Late"_s})); // no number sorts first; anything else is late
  EXPECT_EQ(periods[1], (std::pair{u"P1 Period"_s, u"Absent"_s}));
  EXPECT_EQ(periods[2], (std::pair{u"P3 Maths"_s, u"Present"_s}));
  // Leave adds to none of the three counts, so three records give only one present and one late.
  EXPECT_EQ(attendanceCounts({{{"status", "present"}}, {{"status", "late"}}, {{"status", "leave"}}}), (DayCounts{1, 1, 0}));
}

TEST(MonthCalendarRules, OnlyMarkedDaysCanBePicked) {
  QStringList picked;
  QHash<QString, Json> days{{u"2024-06-03"_s, Json{{"status", "present"}}}};
  // The callback holds a reference to the list of picked days, so that list is declared first and
  // outlives the calendar.
  MonthCalendar cal(2024, 6, days, std::nullopt, [&](QString k) { picked << k; });
  // No layout holds this calendar, so it gets its size by hand before the cell positions are used
  // for clicks.
  cal.resize(350, cal.heightForWidth(350));
  // The unmarked day is clicked first. If it could be picked, it would stand ahead of 3 June in
  // the list.
  QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.cellRect(u"2024-06-04"_s).center());
  QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.cellRect(u"2024-06-03"_s).center());
  EXPECT_EQ(picked, (QStringList{u"2024-06-03"_s}));
  EXPECT_EQ(cal.toolTipOf(u"2024-06-03"_s), u"2024-06-03 · Present"_s);
  EXPECT_EQ(cal.toolTipOf(u"2024-06-04"_s), u"2024-06-04"_s);
}

TEST(MyAttendance, OwnRecordsOpenOnTheLatestMonth) {
  SchoolWindow sw;
  sw.role = u"student"_s;
  sw.signIn();
  // Two records share 4 March, one carries a time after its date, and one belongs to an earlier
  // month. Together they cover the merging by day, the reading of dates and the choice of the
  // latest month.
  sw.mine = Json::array({{{"date", "2024-03-04"}, {"status", "present"}, {"marked_by_name", "Arjun Mehta"}},
                         {{"date", "2024-03-04"}, {"status", "on_leave"}},
                         {{"date", "2024-03-05T08:00:00"}, {"status", "late"}, {"remarks", "Bus late"}},
                         {{"date", "2024-02-28"}, {"status", "absent"}}});
  auto *screen = sw.show(new MyAttendanceScreen(false));
  kavrel::test::settle(200);
  EXPECT_EQ(screen->shownMonth(), QDate(2024, 3, 1));
  // The tiles cover all four records in both months, before any merging by day. The present mark
  // of 4 March still counts although leave replaces it in the list, and one present plus one late
  // out of four gives 50%.
  EXPECT_EQ(screen->tileTexts(), (QStringList{u"Overall 50%"_s, u"Present 1"_s, u"Late 1"_s, u"Absent 1"_s}));
  // one record per day, the later one wins, newest first
  EXPECT_EQ(screen->dayRows(), (QStringList{u"5 Mar Late"_s, u"4 Mar On leave"_s}));
  // Own records are already loaded, so the month changes at once and no wait is needed. May has no
  // records, which must give an empty list and not a jump back to March.
  screen->shiftMonth(2);
  EXPECT_EQ(screen->shownMonth(), QDate(2024, 5, 1));
  EXPECT_TRUE(screen->dayRows().isEmpty());
  screen->reload();
  kavrel::test::settle(200);
  EXPECT_EQ(screen->shownMonth(), QDate(2024, 3, 1)); // a refresh returns to the latest month
}

TEST(MyAttendance, ARecordlessStudent) {
  SchoolWindow sw;
  sw.role = u"student"_s;
  sw.signIn();
  auto *screen = sw.show(new MyAttendanceScreen(false));
  kavrel::test::settle(200);
  // With no records there is nothing to divide by, and the figure must still read 0%.
  EXPECT_EQ(screen->tileTexts().front(), u"Overall 0%"_s);
  EXPECT_EQ(screen->note(), u"No attendance has been marked yet."_s);
  // With no latest record to open on, the screen falls back to the current month.
  EXPECT_EQ(screen->shownMonth(), QDate(today().year(), today().month(), 1));
}

TEST(MyAttendance, AChildsMonthWithItsDaysAndSubjects) {
  SchoolWindow sw;
  sw.role = u"parent"_s;
  sw.signIn();
  sw.children = Json::array({test::student(u"k1"_s, u"Aarav"_s, u"s5a"_s, u"3"_s)});
  // The reply carries its own percentages and counts, which the tiles and the summary line show.
  // It gives periods held and attended, but no percentage for periods.
  sw.childMonth = Json{{"days", {{{"date", "2024-06-03"}, {"status", "present"}, {"periods", Json::array()}},
                                 {{"date", "2024-06-04"}, {"status", "holiday"}, {"holiday", "Eid"}},
                                 {{"date", "2024-06-05"}, {"status", "absent"}, {"extra", "Sports day"}}}},
                       {"percent", 50},
                       {"absent", 1},
                       {"not_marked", 0},
                       {"marked", 2},
                       {"school_days", 2},
                       {"periods_held", 4},
                       {"periods_attended", 3}};
  // Art has a percentage of 0 but also no periods held. It must read as having nothing marked, not
  // as 0% attendance.
  sw.childSubjects = Json{{"subjects", {{{"subject", "Maths"}, {"percent", 74.5}, {"attended", 3}, {"held", 4}},
                                        {{"subject", "Art"}, {"percent", 0}, {"held", 0}}}}};
  auto *screen = sw.show(new MyAttendanceScreen(true));
  kavrel::test::settle(200);
  ASSERT_EQ(screen->activeChild(), std::optional<QString>(u"k1"_s));
  // The periods tile shows a dash because the reply has no percentage for it. The screen does not
  // work out 75% from 3 of 4; those counts appear only in the summary line.
  EXPECT_EQ(screen->tileTexts(), (QStringList{u"Days attended 50%"_s, u"Periods attended —"_s, u"Absent 1"_s, u"Not marked 0"_s}));
  EXPECT_EQ(screen->summaryLine(), u"2 of 2 school days marked · 3 of 4 periods attended"_s);
  // A child's days run oldest first, unlike a student's own records, which run newest first.
  EXPECT_EQ(screen->dayRows(), (QStringList{u"3 Jun Present"_s, u"4 Jun Eid"_s, u"5 Jun Absent"_s}));
  // The last day in the reply is picked on opening, before anyone taps.
  EXPECT_EQ(screen->pickedDay(), std::optional<QString>(u"2024-06-05"_s));
  const int before = sw.fake().requests.size();
  screen->pickDay(u"2024-06-03"_s);
  kavrel::test::settle(50);
  EXPECT_EQ(sw.fake().requests.size(), before); // a picked day reads nothing
  auto *panel = screen->findChild<SubjectAttendancePanel *>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->lines(), (QStringList{u"Maths: 74.5% 3 of 4"_s, u"Art: No periods marked"_s}));
  EXPECT_FALSE(screen->nextButton()->isEnabled()); // the current month
}

// what a redraw replaced waits for its deletion, hidden
template <typename W> W *shownChild(QWidget *root) {
  // The search goes through all levels below the root, and the first visible match is taken. The
  // result is null when every match is hidden or there is none, so callers check it.
  for (W *w : root->findChildren<W *>())
    if (w->isVisible()) return w;
  return nullptr;
}

TEST(MyAttendance, AFailedMonthKeepsTheMonthRowSwitcherAndSubjects) {
  SchoolWindow sw;
  sw.role = u"parent"_s;
  sw.signIn();
  bool down = false;
  // The fixture's handler is copied before it is replaced, and the new one keeps that copy.
  // Calling through the fixture's member instead would make the new handler call itself without
  // end.
  auto answer = sw.fake().handler;
  sw.fake().handler = [&down, answer](const HttpRequest &r) {
    // Only the read of a month's days fails. The children and the subject figures are still
    // answered, so the test can tell a failed month from a failed screen.
    if (down && kavrel::test::FakeTransport::pathOf(r).contains(u"/attendance/days"_s))
      return kavrel::test::Scripted{500, R"({"detail":"down"})"};
    return answer(r);
  };
  // There are two children so that the switcher has something to switch between.
  sw.children = Json::array({test::student(u"k1"_s, u"Aarav"_s, u"s5a"_s, u"3"_s), test::student(u"k2"_s, u"Diya"_s, u"s6a"_s, u"4"_s)});
  sw.childMonth = Json{{"days", {{{"date", "2024-06-03"}, {"status", "present"}}}}, {"percent", 100}, {"marked", 1}, {"school_days", 1}};
  auto *screen = sw.show(new MyAttendanceScreen(true));
  kavrel::test::settle(200);
  ASSERT_FALSE(screen->tileTexts().isEmpty());
  down = true;
  screen->shiftMonth(-1);
  kavrel::test::settle(200);
  auto *month = shownChild<LoadingPanel>(screen);
  ASSERT_TRUE(month);
  // The message belongs to a panel inside the screen, while the screen's own error stays unset.
  EXPECT_EQ(month->error(), std::optional<QString>(u"Could not load attendance."_s));
  EXPECT_FALSE(screen->error()); // the screen itself stands
  // The figures of the month shown before must not stay beside the error.
  EXPECT_TRUE(screen->tileTexts().isEmpty());
  // the month row, the child switcher and the subject figures stay, so another month or child can be tried
  QToolButton *previous = nullptr;
  for (QToolButton *b : screen->findChildren<QToolButton *>())
    if (b->toolTip() == u"Previous month"_s && b->isVisible()) previous = b;
  ASSERT_TRUE(previous);
  EXPECT_TRUE(previous->isEnabled());
  // One step back from the current month makes the next month reachable again.
  EXPECT_TRUE(screen->nextButton()->isEnabled());
  EXPECT_TRUE(shownChild<ChildSwitcher>(screen));
  EXPECT_TRUE(shownChild<SubjectAttendancePanel>(screen));
  down = false;
  // Moving to another month reads it afresh, so the screen recovers without a reload.
  screen->shiftMonth(1);
  kavrel::test::settle(200);
  EXPECT_EQ(screen->tileTexts().value(0), u"Days attended 100%"_s);
}

TEST(MyAttendance, AGuardianWithoutChildren) {
  SchoolWindow sw;
  sw.role = u"parent"_s;
  sw.signIn();
  auto *screen = sw.show(new MyAttendanceScreen(true));
  kavrel::test::settle(200);
  // This note differs from the one for a student without records: here no child's month can be
  // read at all.
  EXPECT_EQ(screen->note(), u"No child is linked to your account yet"_s);
}

} // namespace
} // namespace kavrel::attendance
