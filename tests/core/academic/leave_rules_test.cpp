/*
 * Covers two rules for leave requests. leaveClash takes a span of days and sorts out which are
 * closed, how many school days remain and which exam papers fall inside. leaveFormProblem returns
 * the first sentence that stops a request, or nothing; it depends on the current time, so its
 * tests freeze the clock before calling it.
 */
#include "core/academic/leave_rules.h"

#include "support/clock_guard.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace std::chrono_literals;

namespace {
const QDate kFriday(2026, 1, 30);
const QDate kMonday(2026, 2, 2);
} // namespace

TEST(LeaveClash, FridayToMonday) {
  // The span has four days, both ends included. Only the Sunday is closed, so Saturday counts as a
  // school day and 3 remain.
  auto plain = leaveClash(kFriday, kMonday, {}, {});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->closedDays, QStringList{u"1 Feb (Sunday)"_s});
  EXPECT_EQ(plain->schoolDays, 3);

  // Only entries whose source is "holiday" close a day, so the Fete leaves Friday open. The
  // holiday on 1 Feb falls on a Sunday, which is listed once and keeps its Sunday label: 4 − 2 = 2
  // school days.
  const std::vector<Json> calendar = {
      {{"source", "holiday"}, {"date", "2026-02-02"}, {"title", "Founders Day"}},
      {{"source", "event"}, {"date", "2026-01-30"}, {"title", "Fete"}},
      {{"source", "holiday"}, {"date", "2026-02-01"}, {"title", "Sunday fair"}},
  };
  auto withHoliday = leaveClash(kFriday, kMonday, calendar, {});
  ASSERT_TRUE(withHoliday);
  EXPECT_EQ(withHoliday->closedDays, (QStringList{u"1 Feb (Sunday)"_s, u"2 Feb (Founders Day)"_s}));
  EXPECT_EQ(withHoliday->schoolDays, 2);

  // A reversed span or a missing end gives no result at all, rather than one with zero days.
  EXPECT_FALSE(leaveClash(kMonday, kFriday, {}, {}));
  EXPECT_FALSE(leaveClash(std::nullopt, kMonday, {}, {}));
}

TEST(LeaveClash, MultiDayHolidaysAndPapers) {
  // The first holiday covers 3 to 6 Feb and, having no title or name, is labelled "Holiday". The
  // second ends before it starts and counts for its start day alone.
  const std::vector<Json> calendar = {
      {{"source", "holiday"}, {"date", "2026-02-03"}, {"end_date", "2026-02-06"}},
      {{"source", "holiday"}, {"date", "2026-02-10"}, {"end_date", "2026-02-09"}, {"name", "Odd"}},
  };
  // The timestamp is cut to its day, while "2026-2-11" is not accepted as a date. 12 Feb lies
  // outside the leave, and the paper without a subject is listed as "Paper".
  const std::vector<Json> exams = {
      {{"name", "Mid-term"},
       {"papers",
        {{{"paper_date", "2026-02-11T09:00:00"}, {"subject", "Maths"}},
         {{"paper_date", "2026-2-11"}, {"subject", "Short"}},
         {{"paper_date", "2026-02-12"}, {"subject", "Late"}},
         {{"paper_date", "2026-02-09"}}}}},
  };
  auto clash = leaveClash(QDate(2026, 2, 3), QDate(2026, 2, 11), calendar, exams);
  ASSERT_TRUE(clash);
  EXPECT_EQ(clash->closedDays, (QStringList{u"3 Feb (Holiday)"_s, u"4 Feb (Holiday)"_s, u"5 Feb (Holiday)"_s,
                                            u"6 Feb (Holiday)"_s, u"8 Feb (Sunday)"_s, u"10 Feb (Odd)"_s}));
  EXPECT_EQ(clash->schoolDays, 3); // 7, 9 and 11 Feb
  // Papers keep the order of the exam's list, so 11 Feb stands before 9 Feb.
  EXPECT_EQ(clash->examDays, (QStringList{u"11 Feb: Maths (Mid-term)"_s, u"9 Feb: Paper (Mid-term)"_s}));
}

TEST(LeaveFormProblem, RulesInOrder) {
  // The hour is before the end of the school day, so rows starting today are not stopped by the
  // rule that the next test checks.
  test::FrozenClock clock(QDateTime(QDate(2026, 2, 2), QTime(3, 0), Qt::UTC)); // 8:30 AM Monday in the school
  const SchoolHours hours;
  const QDate today(2026, 2, 2);
  const auto child = std::optional<QString>(u"s1"_s);
  struct Case {
    std::optional<QString> child;
    std::optional<QDate> first, last;
    int days;
    std::optional<QString> problem;
  };
  // The limit counts calendar days with both ends: today + 29 makes 30 and passes, today + 30
  // makes 31 and is refused, although both pass in 20 school days. In the last row 2 + 6 = 8 Feb
  // is a Sunday, with 0 school days.
  const Case cases[] = {
      {std::nullopt, today, today, 1, u"Choose your child."_s},
      {child, std::nullopt, today, 1, u"Choose the first day of leave."_s},
      {child, today, std::nullopt, 1, u"Choose the last day of leave."_s},
      {child, today.addDays(-1), today, 1,
       u"Leave cannot start on a past date. Pick today or a later date."_s},
      {child, today.addDays(3), today.addDays(2), 1, u"The last day cannot be before the first."_s},
      {child, today, today.addDays(29), 20, std::nullopt},
      {child, today, today.addDays(30), 20,
       u"One request can cover at most 30 days. For a longer absence, please speak to the school office."_s},
      {child, today.addDays(6), today.addDays(6), 0,
       u"Every day you chose is a Sunday or a holiday: the school is closed then anyway."_s},
  };
  for (const auto &c : cases)
    EXPECT_EQ(leaveFormProblem(c.child, c.first, hours, c.days, c.last), c.problem)
        << (c.problem ? c.problem->toStdString() : "none");
}

TEST(LeaveFormProblem, SchoolClockDecidesTheEndOfTheDay) {
  // 9:00 UTC is 2:30 PM in the school, whatever the device's own zone says.
  test::FrozenClock clock(QDateTime(QDate(2026, 2, 2), QTime(9, 0), Qt::UTC));
  // The default hours end at 2:30 PM, exactly the frozen moment, so the closing minute itself
  // already counts as ended.
  const SchoolHours hours;
  const QDate today(2026, 2, 2);
  EXPECT_EQ(
      leaveFormProblem(u"s1"_s, today, hours, 1, today),
      u"The school day ended at 2:30 PM, so leave can no longer start today. Pick tomorrow or a later date."_s);
  // The end of today's school day has no effect on leave that starts tomorrow.
  EXPECT_EQ(leaveFormProblem(u"s1"_s, today.addDays(1), hours, 1, today.addDays(1)), std::nullopt);
}
