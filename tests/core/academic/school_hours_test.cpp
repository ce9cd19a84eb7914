/*
 * Exercises the school day: reading its start, end, time zone and UTC offset from a reply, and the
 * leave and meeting rules built on them. Times of day are minutes since midnight, so 8:30 AM is
 * 510. The offset comes from comparing the school's own date and time in the reply with the
 * device's UTC clock at that moment. Rules that depend on the present read the clock on each call,
 * which is why those tests freeze it and then advance it.
 */
#include "core/academic/school_hours.h"

#include "support/clock_guard.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace std::chrono_literals;

namespace {

// Seconds come last and default to 0, since only the offset cases near a rounding edge need them.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// School hours read with a device clock that agrees with India (UTC+5:30).
SchoolHours india(const char *start = "08:30", const char *end = "14:30") {
  // 10:00 at school against 4:30 UTC gives 330 minutes, which is the offset of 19800 seconds.
  return SchoolHours::fromJson({{"start", start}, {"end", end}, {"today", "2026-06-01"}, {"now", "10:00"}},
                               utc(2026, 6, 1, 4, 30));
}

} // namespace

TEST(SchoolHours, Defaults) {
  const SchoolHours d;
  EXPECT_EQ(d.start(), 510);
  EXPECT_EQ(d.end(), 870);
  EXPECT_EQ(d.timezone(), u"Asia/Kolkata"_s);
  EXPECT_EQ(d.offset(), 19800s);
  // A reply that isn't an object yields the same values as a default-constructed SchoolHours.
  const auto bad = SchoolHours::fromJson(Json("nonsense"), utc(2026, 6, 1, 0, 0));
  EXPECT_EQ(bad.start(), 510);
  EXPECT_EQ(bad.end(), 870);
  EXPECT_EQ(bad.offset(), 19800s);
  EXPECT_EQ(bad.timezone(), u"Asia/Kolkata"_s);
  EXPECT_EQ(d.text(), u"8:30 AM to 2:30 PM"_s);
}

TEST(SchoolHours, ParseDayMinute) {
  struct Case {
    Json value;
    std::optional<int> minute;
  };
  // The hour may have one or two digits but the minutes need two, so "7:5" fails. Seconds are
  // accepted and dropped, and surrounding spaces are ignored. A bare number such as 830 is
  // refused, not read as 8:30.
  const Case cases[] = {
      {Json("8:30"), 510},         {Json("08:30"), 510},           {Json("08:30:00"), 510},
      {Json(" 23:59 "), 1439},     {Json("8.30"), std::nullopt},   {Json("24:00"), std::nullopt},
      {Json("7:5"), std::nullopt}, {Json("12:60"), std::nullopt},  {Json(nullptr), std::nullopt},
      {Json(830), std::nullopt},   {Json("123:45"), std::nullopt}, {Json("0:00"), 0}};
  for (const auto &c : cases)
    EXPECT_EQ(parseDayMinute(c.value), c.minute) << c.value.dump();
}

TEST(SchoolHours, DayPairIsReplacedWhole) {
  // An end before the start makes both values useless, so the default pair takes over.
  const auto swapped = india("09:00", "08:00");
  EXPECT_EQ(swapped.start(), 510);
  EXPECT_EQ(swapped.end(), 870);
  // 07:45 is valid by itself, but it is dropped with the bad end. Keeping it would pair the
  // school's start with a default end it never gave.
  const auto halfBad = india("07:45", "8.30");
  EXPECT_EQ(halfBad.start(), 510);
  EXPECT_EQ(halfBad.end(), 870);
  const auto good = india("07:45", "13:15:00");
  EXPECT_EQ(good.start(), 465);
  EXPECT_EQ(good.end(), 795);
}

TEST(SchoolHours, OffsetInQuarterHours) {
  struct Case {
    const char *today;
    const char *now;
    QDateTime device;
    std::chrono::seconds offset;
  };
  // The offset is school time minus device time, rounded to the nearest quarter hour so that small
  // clock errors vanish. For example, 10:00 less 4:37:29 is about 21.5 quarters, just over the
  // half, which gives 22 quarters or 19800 seconds. A difference beyond 14 hours or an unreadable
  // date or time falls back to the default 19800.
  const Case cases[] = {
      {"2026-06-01", "23:50", utc(2026, 6, 1, 18, 15), 19800s},    // 22.33 quarters -> 22
      {"2026-06-01", "10:00", utc(2026, 6, 1, 4, 37, 29), 19800s}, // device 7 min fast: absorbed
      {"2026-06-01", "10:00", utc(2026, 6, 1, 4, 22, 30), 20700s}, // 22.5 quarters, half away -> 23
      {"2026-06-01", "01:00", utc(2026, 6, 1, 6, 0), -18000s},     // behind UTC
      {"2026-06-01", "10:00", utc(2026, 6, 4, 4, 30), 19800s},     // device three days wrong
      {"2026-06-01", "10:00", utc(2026, 5, 31, 20, 0), 50400s},    // exactly +14 h
      {"2026-06-01", "10:15", utc(2026, 5, 31, 20, 0), 19800s},    // beyond 14 h
      {"01/06/2026", "10:00", utc(2026, 6, 1, 4, 30), 19800s},
      {"2026-06-01", "10.00", utc(2026, 6, 1, 0, 0), 19800s},
  };
  for (const auto &c : cases) {
    const auto h = SchoolHours::fromJson({{"today", c.today}, {"now", c.now}}, c.device);
    EXPECT_EQ(h.offset(), c.offset) << c.today << " " << c.now << " "
                                    << c.device.toString(Qt::ISODate).toStdString();
  }
  EXPECT_EQ(SchoolHours::fromJson({{"timezone", "  Asia/Dubai "}}, utc(2026, 6, 1, 0, 0)).timezone(),
            u"Asia/Dubai"_s);
  // A blank zone counts as missing.
  EXPECT_EQ(SchoolHours::fromJson({{"timezone", "  "}}, utc(2026, 6, 1, 0, 0)).timezone(), u"Asia/Kolkata"_s);
}

TEST(SchoolHours, ClockTodayAndInstants) {
  test::FrozenClock clock(utc(2026, 6, 1, 20, 0)); // 1:30 AM on 2 June in the school
  const SchoolHours h;
  // The result is school wall time stored in a QDateTime marked UTC, so the device's own time zone
  // never shifts it. It is not a true instant; instantOf turns it back into one.
  EXPECT_EQ(h.clock(), QDateTime(QDate(2026, 6, 2), QTime(1, 30), Qt::UTC));
  EXPECT_EQ(h.today(), QDate(2026, 6, 2));
  EXPECT_EQ(h.clock(utc(2026, 1, 1, 0, 0)), QDateTime(QDate(2026, 1, 1), QTime(5, 30), Qt::UTC));
  // 10:00:45 less 5:30 is 4:30:45, and the seconds are then cut off.
  EXPECT_EQ(h.instantOf(QDateTime(QDate(2026, 6, 2), QTime(10, 0, 45), Qt::UTC)), utc(2026, 6, 2, 4, 30));
}

TEST(SchoolHours, LeaveStartAroundTheEndOfTheDay) {
  const SchoolHours h = india();
  const QDate today(2026, 6, 1);
  test::FrozenClock clock(utc(2026, 6, 1, 8, 59)); // 2:29 PM school time
  EXPECT_FALSE(h.dayOver());
  EXPECT_EQ(h.firstStartDay(), today);
  EXPECT_EQ(h.firstDayProblem(today), std::nullopt);
  EXPECT_EQ(h.firstDayProblem(today.addDays(-1)),
            u"Leave cannot start on a past date. Pick today or a later date."_s);
  // The end minute already belongs to "over": 869 is still open and 870 is not. The same object
  // changes its answer because only the clock moved.
  clock.advance(60s); // 2:30 PM
  EXPECT_TRUE(h.dayOver());
  EXPECT_EQ(h.firstStartDay(), today.addDays(1));
  EXPECT_EQ(
      h.firstDayProblem(today),
      u"The school day ended at 2:30 PM, so leave can no longer start today. Pick tomorrow or a later date."_s);
  EXPECT_EQ(h.firstDayProblem(today.addDays(1)), std::nullopt);
}

TEST(SchoolHours, MeetingRules) {
  const SchoolHours h = india();
  EXPECT_EQ(h.meetingHint(30),
            u"School hours are 8:30 AM to 2:30 PM. A 30-minute meeting starts by 2:00 PM."_s);
  EXPECT_EQ(h.defaultMeetingTime(30), 600);
  // The latest start is the end less the length, 870 - 30 = 840, and that minute is still allowed.
  // At 841 the meeting would run to 871, one minute past the end.
  EXPECT_EQ(h.meetingTimeProblem(840, 30), std::nullopt);
  EXPECT_EQ(h.meetingTimeProblem(510, 30), std::nullopt);
  const QString refused =
      u"Meetings are held during school hours, 8:30 AM to 2:30 PM. Choose a time from 8:30 AM that "
      u"ends by 2:30 PM."_s;
  EXPECT_EQ(h.meetingTimeProblem(841, 30), refused);
  EXPECT_EQ(h.meetingTimeProblem(509, 30), refused);

  struct Case {
    const char *start, *end;
    int minutes, proposed;
  };
  // The proposal is 10:00 AM, pulled back to the latest start and never before the day begins.
  // From 08:00 to 10:15 it is 615 - 30 = 585. A 60-minute meeting doesn't fit into 08:30 to 09:00,
  // so the start, 510, is proposed.
  const Case cases[] = {{"07:00", "09:00", 30, 510},
                        {"11:00", "16:00", 30, 660},
                        {"08:30", "09:00", 60, 510},
                        {"08:00", "10:15", 30, 585}};
  for (const auto &c : cases)
    EXPECT_EQ(india(c.start, c.end).defaultMeetingTime(c.minutes), c.proposed) << c.start;

  test::FrozenClock clock(utc(2026, 6, 1, 8, 29)); // 1:59 PM
  EXPECT_EQ(h.firstMeetingDay(30), QDate(2026, 6, 1));
  clock.advance(11min); // 2:10 PM
  // 2:10 PM is minute 850, past the latest start of 840, so today is no longer offered even though
  // school is still open.
  EXPECT_EQ(h.firstMeetingDay(30), QDate(2026, 6, 2));
}

TEST(SchoolHours, Texts) {
  struct Case {
    int minute;
    const char *text;
  };
  // Midnight and noon both print as 12, with AM and PM telling them apart.
  const Case cases[] = {{0, "12:00 AM"},   {60, "1:00 AM"},  {510, "8:30 AM"},
                        {720, "12:00 PM"}, {870, "2:30 PM"}, {1439, "11:59 PM"}};
  for (const auto &c : cases)
    EXPECT_EQ(clockText(c.minute), QString::fromUtf8(c.text));
  EXPECT_EQ(isoDate(QDate(2026, 3, 5)), u"2026-03-05"_s);
  const QDate floor(2026, 6, 1);
  // A missing date gives the floor, just as an earlier one does.
  EXPECT_EQ(atOrAfter(std::nullopt, floor), floor);
  EXPECT_EQ(atOrAfter(floor, floor), floor);
  EXPECT_EQ(atOrAfter(QDate(2026, 5, 31), floor), floor);
  EXPECT_EQ(atOrAfter(QDate(2026, 7, 1), floor), QDate(2026, 7, 1));
}
