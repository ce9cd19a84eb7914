/*
 * Verifies the week view of a timetable: how many days it shows, which Monday it starts on, and
 * what holidays and exam papers are noted on each day. holidayDays expands a date range into ISO
 * days, and weekNotes gathers notes under a day index that counts from Monday as 0. The last test
 * covers the sentence shown after periods are generated, which changes with the counts in the
 * reply.
 */
#include "core/academic/timetable_week.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(TimetableWeek, DayCount) {
  EXPECT_EQ(timetableDayCount({}), 5);
  // Days count from 0, so 5 is Saturday. A break alone doesn't add that day; a real period does,
  // as the next check shows.
  EXPECT_EQ(timetableDayCount({{{"day_of_week", 5}, {"is_break", true}}, {{"day_of_week", 0}}}), 5);
  EXPECT_EQ(timetableDayCount({{{"day_of_week", 5}, {"is_break", true}}, {{"day_of_week", 5}}}), 6);
  EXPECT_EQ(timetableDayCount({{{"day_of_week", "5"}, {"is_break", false}}}), 6);
}

TEST(TimetableWeek, MondayOf) {
  // Sunday closes a week, so it goes back six days instead of forward one.
  EXPECT_EQ(mondayOf(QDate(2026, 2, 8)), QDate(2026, 2, 2)); // Sunday
  EXPECT_EQ(mondayOf(QDate(2026, 2, 2)), QDate(2026, 2, 2));
  // The Monday may lie in the previous month or year.
  EXPECT_EQ(mondayOf(QDate(2026, 1, 1)), QDate(2025, 12, 29));
}

TEST(TimetableWeek, HolidayDays) {
  struct Case {
    QString start, end;
    QStringList days;
  };
  // Both ends are included, and a time after the date is ignored. An end that is blank, unreadable
  // or before the start leaves just the first day. A bad start gives no days, and "2026-1-5" is
  // bad because month and day need two digits.
  const Case cases[] = {
      {u"2026-01-30"_s,
       u"2026-02-02"_s,
       {u"2026-01-30"_s, u"2026-01-31"_s, u"2026-02-01"_s, u"2026-02-02"_s}},
      {u"2026-01-30T00:00:00Z"_s, u"2026-01-31T10:00:00"_s, {u"2026-01-30"_s, u"2026-01-31"_s}},
      {u"2026-01-30"_s, u""_s, {u"2026-01-30"_s}},
      {u"2026-01-30"_s, u"2026-01-29"_s, {u"2026-01-30"_s}},
      {u"2026-01-30"_s, u"garbage!!!"_s, {u"2026-01-30"_s}},
      {u"2026-1-5"_s, u"2026-01-09"_s, {}},
      {u"2026-13-01"_s, u""_s, {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(holidayDays(c.start, c.end), c.days) << c.start.toStdString();
  // The range spans four years, but the result stops at 366 days, so a mistyped end year can't
  // produce an endless list.
  EXPECT_EQ(holidayDays(u"2026-01-01"_s, u"2030-01-01"_s).size(), 366);
}

TEST(TimetableWeek, NotesOfAWeek) {
  const QDate monday(2026, 2, 2);
  // The break began the Saturday before, so only its last day, Monday, falls in this week. The
  // event on Tuesday isn't a closing day and leaves no note.
  const std::vector<Json> calendar = {
      {{"source", "holiday"}, {"date", "2026-01-31"}, {"end_date", "2026-02-02"}, {"title", "Winter break"}},
      {{"source", "event"}, {"date", "2026-02-03"}, {"title", "Sports day"}},
      {{"source", "holiday"}, {"start_date", "2026-02-06"}},
      {{"source", "closure"}, {"date", "2026-02-06"}, {"name", "Flood"}},
  };
  const std::vector<Json> exams = {
      {{"name", "Unit Test"},
       {"papers",
        {{{"paper_date", "2026-02-04T00:00:00"}, {"subject", "Maths"}, {"start_time", "09:30:00"}},
         {{"paper_date", "2026-02-04"}, {"start_time", ""}},
         {{"paper_date", "2026-02-10"}, {"subject", "English"}}}}},
      {{"papers", {{{"paper_date", "2026-02-04"}, {"subject", "Art"}, {"start_time", "11:00"}}}}},
  };
  const auto notes = weekNotes(monday, calendar, exams);
  // Only days with something to say get an entry: Monday, Wednesday and Friday. Use a lookup that
  // copes with a missing day.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes.at(0).holiday, u"Winter break"_s);
  EXPECT_TRUE(notes.at(0).exams.isEmpty());
  EXPECT_EQ(notes.at(2).holiday, std::nullopt);
  // Papers from different exams on one day share a list in the order given. Times are cut to hours
  // and minutes, a missing subject reads "Paper" and a missing exam name "Exam". The paper on 10
  // February belongs to the next week.
  EXPECT_EQ(notes.at(2).exams,
            (QStringList{u"Maths 09:30 (Unit Test)"_s, u"Paper (Unit Test)"_s, u"Art 11:00 (Exam)"_s}));
  EXPECT_EQ(notes.at(4).holiday, u"Flood"_s); // the later entry wins
}

TEST(TimetableWeek, GenerateSummary) {
  const Json base = {{"created", 30},      {"subjects_used", 6}, {"mapped_teachers", 4},
                     {"class_matched", 0}, {"unstaffed", 1},     {"expert_matched", 29}};
  // class_matched is 0, so the part about the mapping for this class is left out.
  EXPECT_EQ(
      timetableGenerateSummary(base),
      u"Generated 30 periods from 6 subjects · 29 staffed by their subject teacher. 1 period has no teacher: "
      u"nobody is mapped to those subjects. Map them, or pick a teacher on each period."_s);
  Json many = base;
  // Fractions are cut off, not rounded: 3.7 gives 3 periods.
  many["unstaffed"] = 3.7;
  many["class_matched"] = 2;
  EXPECT_EQ(timetableGenerateSummary(many), u"Generated 30 periods from 6 subjects · 29 staffed by their "
                                            u"subject teacher (2 from your mapping for this "
                                            u"class). 3 periods have no teacher: nobody is mapped to those "
                                            u"subjects. Map them, or pick a teacher on each "
                                            u"period."_s);
  Json huge = base;
  huge["created"] = "1e19"; // no whole number of 64 bits: missing, never wrapped
  EXPECT_TRUE(timetableGenerateSummary(huge).startsWith(u"Generated 0 periods from 6 subjects"_s));
  Json staffed = base;
  // With nobody missing, the sentence drops the counts of matched teachers and the advice.
  staffed["unstaffed"] = 0;
  EXPECT_EQ(timetableGenerateSummary(staffed),
            u"Generated 30 periods from 6 subjects — every period staffed by a teacher of that subject"_s);
  Json unmapped = base;
  // This case takes priority: one period is still unstaffed, but with no mapped teachers the
  // advice is to set up who teaches what.
  unmapped["mapped_teachers"] = 0;
  EXPECT_EQ(
      timetableGenerateSummary(unmapped),
      u"Generated 30 periods from 6 subjects. No teacher has subjects on file, so periods were shared out by "
      u"availability — set who teaches what in Subjects & Teachers, then generate again."_s);
  // Missing counts read as 0, so an empty reply lands in the same case as no mapped teachers.
  EXPECT_EQ(
      timetableGenerateSummary(Json::object()),
      u"Generated 0 periods from 0 subjects. No teacher has subjects on file, so periods were shared out by "
      u"availability — set who teaches what in Subjects & Teachers, then generate again."_s);
}
