// The teacher desk's rules on plain values: sections, the day, calendar extras, own
// attendance, payslips, notices, meetings and leave.
#include "core/values/clock.h"
#include "features/teacher/course_detail_screen.h"
#include "features/teacher/leave_rules.h"
#include "features/teacher/ptm_rules.h"
#include "features/teacher/staff_calendar_screen.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_day.h"
#include "features/teacher/teacher_desk_rules.h"

#include <gtest/gtest.h>

namespace kavrel::teacher {
namespace {

// Fills in the id alone; the other fields keep their defaults.
StaffRecord staff(const char *id) {
  StaffRecord s;
  s.id = QString::fromLatin1(id);
  return s;
}

// Ids are numbers in some rows and text in others, here and in the sections below, so the two
// lists join only when both sides are compared as text.
const std::vector<Json> classes{Json{{"id", 1}, {"name", "Class 10"}}, Json{{"id", "2"}, {"name", "UKG"}}};
const std::vector<Json> sections{
    Json{{"id", 11}, {"class_id", 1}, {"name", "B"}, {"class_teacher_id", 7}},
    Json{{"id", "21"}, {"class_id", 2}, {"name", "Rose"}, {"assistant_teacher_id", "8"}},
    Json{{"id", "12"}, {"class_id", "1"}, {"name", "A"}},
};

TEST(TeacherSectionsRules, IdsMatchAsTextAndTaughtSectionsAreJoined) {
  // Section 12 comes in through both row lists, once as text and once as a number, and must end up
  // as one entry. The row with only a weekday names no section and adds nothing. Section 11 is
  // taught through its class teacher id alone.
  const TeacherSections t =
      buildTeacherSections(staff("7"), classes, sections, {Json{{"section_id", "12"}}, Json{{"day_of_week", 1}}},
                           {Json{{"section_id", 12}}});
  // The word "Class" is dropped from "Class 10", while "UKG" has no such prefix and is used whole.
  // An id that is in no section gives an empty label, not an error.
  EXPECT_EQ(t.of(Json(11)), u"10-B");
  EXPECT_EQ(t.of(u"21"_s), u"UKG-Rose");
  EXPECT_EQ(t.of(Json("99")), u"");
  EXPECT_EQ(t.classTeacherIds, (QSet<QString>{u"11"_s}));
  EXPECT_EQ(t.taughtIds, (QSet<QString>{u"11"_s, u"12"_s}));
  // The daily register covers the class teacher's own section, 11, whereas the pickable list holds
  // both taught sections, 11 and 12.
  ASSERT_EQ(t.dailyRegister().size(), 1u);
  EXPECT_EQ(t.pickable().size(), 2u);

  // An assistant teacher counts as a class teacher of the section, and so also as teaching it,
  // without any timetable row.
  const TeacherSections assistant = buildTeacherSections(staff("8"), classes, sections, {}, {});
  EXPECT_EQ(assistant.classTeacherIds, (QSet<QString>{u"21"_s}));
  EXPECT_EQ(assistant.taughtIds, (QSet<QString>{u"21"_s}));

  const TeacherSections nobody = buildTeacherSections(std::nullopt, classes, sections, {}, {});
  EXPECT_TRUE(nobody.dailyRegister().empty());
  // With no staff record there are no taught sections, and the picker then offers every section
  // instead of an empty list. The register stays empty in the same case.
  EXPECT_EQ(nobody.pickable().size(), 3u); // every section, in class order
}

TEST(TeacherSectionsRules, ShortLabelsRollLinesAndDates) {
  // These names test the prefix rule: case and repeated spaces are ignored, "Classic" must not
  // lose its first letters, and "Class" with nothing after it stays as it is.
  const QHash<QString, QString> names{{u"1"_s, u"Class 10"_s}, {u"2"_s, u"class   9"_s}, {u"3"_s, u"Classic"_s},
                                      {u"4"_s, u"Class"_s}, {u"5"_s, u"Nursery"_s}};
  const struct {
    Json section;
    const char16_t *label;
  } cases[] = {
      {Json{{"class_id", 1}, {"name", "B"}}, u"10-B"},     {Json{{"class_id", 2}}, u"9"},
      {Json{{"class_id", 3}, {"name", "A"}}, u"Classic-A"}, {Json{{"class_id", 4}}, u"Class"},
      {Json{{"class_id", 5}, {"name", nullptr}}, u"Nursery"}, {Json{{"class_id", 9}, {"name", "B"}}, u"B"},
      {Json::object(), u""},
  };
  // A section whose class is unknown is labelled by its own name alone, and a missing or null
  // section name leaves no trailing hyphen.
  for (const auto &c : cases) EXPECT_EQ(sectionShortLabel(c.section, names), QString::fromUtf16(c.label)) << c.section.dump();

  StudentRecord s;
  s.admissionNo = u"ADM7"_s;
  // With no roll anywhere, the admission number is shown, without the word "Roll".
  EXPECT_EQ(rollLine(s), u"ADM7");
  // An empty roll counts as missing, so the lookup goes on to the profile and finds the number 14.
  s.rollNo = u""_s;
  s.profile = Json{{"roll_no", 14}};
  EXPECT_EQ(rollLine(s), u"Roll 14");
  // The record's own roll now wins over the 14 that is still in the profile.
  s.rollNo = u"3"_s;
  EXPECT_EQ(rollLine(s), u"Roll 3");
  EXPECT_EQ(longDate(QDate(2025, 1, 1)), u"1 Jan 2025");
}

TEST(TeacherDay, ClassesPeriodsAndReviews) {
  const std::vector<Json> timetable{
      Json{{"subject_id", "T"}, {"section_id", "B"}, {"day_of_week", "6"}, {"start_time", "09:00:00"}},
      Json{{"subject_id", "S"}, {"section_id", "A"}, {"day_of_week", 6}, {"start_time", "08:30:00"}},
      Json{{"subject_id", "S"}, {"section_id", "A"}, {"day_of_week", 2}, {"start_time", "10:00"}},
      Json{{"section_id", "A"}, {"day_of_week", 2}, {"start_time", "11:00"}},
      Json{{"subject_id", "X"}, {"section_id", "A"}, {"day_of_week", "x"}, {"start_time", "12:00"}},
      Json{{"is_break", true}, {"day_of_week", 6}, {"start_time", "10:30"}},
  };
  // Rows are grouped by section and subject, and the first figure is the number of periods: Maths
  // in A has two. The break is left out. A row without a subject reads as a dash, and an id with
  // no known name reads "Subject". The row with the unreadable weekday still counts, since
  // grouping does not need the day.
  const std::vector<MyClass> mine = myClassesOf(timetable, {{u"S"_s, u"Maths"_s}, {u"T"_s, u"Art"_s}}, {{u"A"_s, u"8-A"_s}});
  ASSERT_EQ(mine.size(), 4u);
  EXPECT_EQ(mine[0], (MyClass{2, u"8-A"_s, u"Maths"_s}));
  EXPECT_EQ(mine[1].subject, u"Art");
  EXPECT_EQ(mine[2].subject, u"—");
  EXPECT_EQ(mine[3].subject, u"Subject");

  // Weekdays count from Monday as 0, so 6 is Sunday. The text "6" matches the number 6, the break
  // is dropped, and the rows come back by start time although the 09:00 row stands first in the
  // input.
  const std::vector<Json> sunday = periodsOn(timetable, 6);
  ASSERT_EQ(sunday.size(), 2u);
  EXPECT_EQ(textAt(sunday[0], "subject_id"), u"S");
  EXPECT_EQ(textAt(*nextPeriod(sunday, u"08:30"_s), "subject_id"), u"S"); // starting now
  EXPECT_EQ(textAt(*nextPeriod(sunday, u"08:31"_s), "subject_id"), u"T"); // started a minute ago
  // Only the start time matters: a period already under way is not the next one, so after the last
  // start there is no value.
  EXPECT_FALSE(nextPeriod(sunday, u"09:01"_s));
  // Sunday's periods cover sections A and B, and A already has an attendance row, which leaves one
  // to mark.
  EXPECT_EQ(sectionsToMark(sunday, {Json{{"section_id", "A"}}}), 1);

  // times without a leading zero: as texts "9:00" sorts after "10:30" and reads as later than it
  const std::vector<Json> monday = periodsOn({Json{{"subject_id", "L"}, {"day_of_week", 0}, {"start_time", "10:30"}},
                                              Json{{"subject_id", "E"}, {"day_of_week", 0}, {"start_time", "9:00"}},
                                              Json{{"subject_id", "N"}, {"day_of_week", 0}, {"start_time", "14:00:00"}}},
                                             0);
  ASSERT_EQ(monday.size(), 3u);
  EXPECT_EQ(textAt(monday[0], "subject_id"), u"E");
  EXPECT_EQ(textAt(*nextPeriod(monday, u"10:30"_s), "subject_id"), u"L");
  // The stored start here carries seconds and the given time does not; they still compare as times
  // of day.
  EXPECT_EQ(textAt(*nextPeriod(monday, u"10:31"_s), "subject_id"), u"N");

  const std::vector<Json> homework{Json{{"teacher_id", 1}, {"submissions_count", 3}},
                                   Json{{"teacher_id", 1}, {"submissions_count", 3}, {"reviewed_count", 3}},
                                   Json{{"teacher_id", 1}, {"reviewed_count", 0}}, Json{{"teacher_id", 2}, {"submissions_count", 5}}};
  // Of teacher 1's homework, the first has 3 submissions and no reviewed count, so it waits. The
  // second is fully reviewed and the third has no submissions. Without a teacher id, teacher 2's
  // row is added, giving 2.
  EXPECT_EQ(homeworkToReview(homework, u"1"_s), 1);
  EXPECT_EQ(homeworkToReview(homework, std::nullopt), 2);

  // A null section means no section filter, so both rows of day 2 are returned. With section B
  // chosen, the break, which has no section, drops out as well.
  EXPECT_EQ(timetableRows(timetable, 2, QString()).size(), 2u);
  EXPECT_EQ(timetableRows(timetable, 6, u"B"_s).size(), 1u);
}

TEST(TeacherDeskRules, CalendarExamsAndExtras) {
  // The bound is inclusive: an exam that ended on 31 March is dropped and one that ended on 1
  // April stays. A disabled exam is dropped, while an undated one is kept.
  const std::vector<Json> a{Json{{"id", 1}, {"name", "Old"}, {"end_date", "2024-03-31"}},
                            Json{{"id", 2}, {"name", "Edge"}, {"end_date", "2024-04-01"}},
                            Json{{"id", 3}, {"name", "Off"}, {"is_enabled", false}}, Json{{"id", 4}, {"name", "Undated"}}};
  // The text id "2" names the same exam as the number 2 in the first list. The later row replaces
  // the earlier one but takes over its position, so the order does not change.
  const std::vector<Json> b{Json{{"id", "2"}, {"name", "Edge again"}, {"start_date", "2024-05-01"}}};
  const std::vector<Json> exams = calendarExams({a, b}, u"2024-04-01"_s);
  ASSERT_EQ(exams.size(), 2u);
  EXPECT_EQ(textAt(exams[0], "name"), u"Edge again"); // replaced in place
  EXPECT_EQ(textAt(exams[1], "name"), u"Undated");

  // Papers are keyed by the exam's id as text. The second paper's date lacks its leading zeros and
  // is not accepted, so that paper gives no calendar entry.
  QHash<QString, std::vector<Json>> papers{
      {u"2"_s,
       {Json{{"id", 9}, {"subject_name", "Maths"}, {"paper_date", "2025-03-05T09:30:00"}, {"start_time", "09:30:00"}, {"room", "Hall 2"}},
        Json{{"id", 10}, {"subject_name", "Art"}, {"paper_date", "2025-3-5"}}}}};
  const std::vector<Json> meetings{Json{{"id", 5}, {"status", "cancelled"}, {"scheduled_at", "2025-03-05"}},
                                   Json{{"id", 6}, {"title", "Chat"}, {"scheduled_at", "2025-03-07"}, {"parent_name", "Rekha"}},
                                   Json{{"id", 7}, {"title", "No time"}}};
  const std::vector<Json> out = calendarExtras(exams, papers, meetings);
  // One paper and one meeting remain: the cancelled meeting and the one without a time give no
  // entry.
  ASSERT_EQ(out.size(), 2u);
  // The id joins the kind, the exam id and the paper id, which keeps an exam entry apart from a
  // meeting that happens to have the same number.
  EXPECT_EQ(out[0]["id"], "exam-2-9");
  EXPECT_EQ(out[0]["date"], "2025-03-05");
  EXPECT_EQ(out[0]["name"], "Maths: Edge again");
  // The start time is cut to minutes and joined to the room. For a meeting the parent's name takes
  // this place.
  EXPECT_EQ(out[0]["description"], "09:30 · Hall 2");
  EXPECT_EQ(out[1]["id"], "ptm-6");
  EXPECT_EQ(out[1]["date"], "2025-03-07");
  EXPECT_EQ(out[1]["description"], "Rekha");

  EXPECT_EQ(academicYearStart(QDate(2026, 2, 10)), u"2025-04-01");
  EXPECT_EQ(academicYearStart(QDate(2025, 4, 1)), u"2025-04-01");
}

TEST(TeacherDeskRules, OwnAttendanceMonth) {
  Json days = Json::array();
  // The day is padded to two digits because the rules expect dates in the full form, as the label
  // checks further down show.
  for (int i = 1; i <= 20; ++i) days.push_back(Json{{"date", ss(u"2025-03-"_s + QString::number(i).rightJustified(2, u'0'))}, {"status", "present"}});
  days.push_back(Json{{"date", "2025-03-21"}, {"status", "late"}});
  days.push_back(Json{{"date", "2025-03-22"}, {"status", "late"}});
  days.push_back(Json{{"date", "2025-03-24"}, {"status", "absent"}});
  days.push_back(Json{{"date", "2025-03-25"}, {"status", "holiday"}});
  days.push_back(Json{{"date", "2025-02-28"}, {"status", "present"}});
  days.push_back(Json("not a day"));
  const StaffMonth m = staffAttendanceMonth(Json{{"days", days}}, u"2025-03"_s);
  // March has 20 present, 2 late, 1 absent and 1 holiday, so 24 days are kept. The February day
  // and the entry that is not an object are left out.
  EXPECT_EQ(m.days.size(), 24u);
  EXPECT_EQ(m.present, 20);
  EXPECT_EQ(m.late, 2);
  EXPECT_EQ(m.absent, 1);
  // Attended is present plus late, 20 + 2. The holiday stays in the list of days but enters none
  // of the counts.
  EXPECT_EQ(m.attended, 22);
  // One bad entry within the list is skipped, but a value that is no list at all throws.
  EXPECT_THROW(staffAttendanceMonth(Json{{"days", "x"}}, u"2025-03"_s), std::exception);
  EXPECT_EQ(staffDayLabel(u"2025-03-03"_s), u"Mon, 03 Mar");
  // A date without leading zeros is not read leniently; it shows as a dash.
  EXPECT_EQ(staffDayLabel(u"2025-3-3"_s), u"—");
  // The day part is ignored. Text that gives no valid month, such as month 13, comes back
  // unchanged instead of as a dash.
  EXPECT_EQ(monthKeyLabel(u"2025-03-15"_s), u"March 2025");
  EXPECT_EQ(monthKeyLabel(u"2025-13"_s), u"2025-13");
  EXPECT_EQ(monthKeyLabel(u"March"_s), u"March");
  EXPECT_EQ(attendanceTabFor(u"/attendance/periods/today"_s), 1);
  EXPECT_EQ(attendanceTabFor(u"/attendance/records"_s), 2);
  // Sharing the first letters with the attendance path is not enough, so this falls back to the
  // first tab.
  EXPECT_EQ(attendanceTabFor(u"/attendancex"_s), 0);
}

TEST(TeacherDeskRules, PayslipRowsRoundOnceAndKeepTheServersTotals) {
  const Json slip{{"month", "2025-05"}, {"basic", 30000.4}, {"allowances", "4999.4"}, {"deductions", 1800},
                  {"net", 33199.5}, {"status", "paid"}, {"paid_days", 22}, {"working_days", 24},
                  {"lines", Json::array({Json{{"label", "HRA"}, {"amount", 4000.4}}, Json{{"label", "PF"}, {"kind", "deduction"}, {"amount", 1800}},
                                         Json{{"label", "Bonus"}, {"kind", "bonus"}, {"amount", 10}}})}};
  // The sum is rounded once: 30000.4 + 4999.4 = 34999.8 gives 35000. Rounding each part first
  // would give 34999. The allowances arrive as text and are still read as a number.
  EXPECT_EQ(payslipGross(slip), 35000);
  const std::vector<PayslipItem> items = payslipItems(slip);
  ASSERT_EQ(items.size(), 3u);
  // A line that names no kind counts as an earning.
  EXPECT_EQ(items[0], (PayslipItem{4000, u"earning"_s, u"HRA"_s}));
  const std::vector<QStringList> rows = payslipSheetRows(slip, u"Arjun"_s, u"Demo"_s);
  // Gross comes from basic and allowances, not from adding up the lines, which hold a single
  // earning of 4000. The line of kind "bonus" is among the items but has no place under either
  // heading.
  const std::vector<QStringList> expected{{u"Demo"_s},
                                          {u"Payslip · May 2025"_s},
                                          {u"Employee"_s, u"Arjun"_s},
                                          {u"Status"_s, u"paid"_s},
                                          {u"Days paid"_s, u"22 of 24"_s},
                                          {},
                                          {u"Earnings"_s, u"Amount (Rs.)"_s},
                                          {u"HRA"_s, u"4000"_s},
                                          {u"Gross"_s, u"35000"_s},
                                          {},
                                          {u"Deductions"_s, u"Amount (Rs.)"_s},
                                          {u"PF"_s, u"1800"_s},
                                          {u"Total deductions"_s, u"1800"_s},
                                          {},
                                          {u"Net pay"_s, u"33200"_s}};
  EXPECT_EQ(rows, expected);
  const Json plain{{"basic", "1,200"}, {"allowances", 1234.5}};
  // Without lines, the items are made from basic and allowances. The half in 1234.5 rounds up to
  // 1235.
  EXPECT_EQ(payslipItems(plain)[0].amount, 0); // a grouping comma reads as nothing
  EXPECT_EQ(payslipItems(plain)[1].amount, 1235);
  EXPECT_EQ(payslipFileName(Json::object(), u"pdf"_s), u"payslip-.pdf");
  // Each column is rounded by itself here, so basic 30000 and allowances 4999 stand in the same
  // history as a gross of 35000 on the sheet.
  EXPECT_EQ(payslipHistoryRow(slip), (QStringList{u"May 2025"_s, u"30000"_s, u"4999"_s, u"1800"_s, u"33200"_s, u"paid"_s}));
  // The number of working days alone gives no text; paid days alone are shown without "of".
  EXPECT_FALSE(payslipDaysPaid(Json{{"working_days", 3}}));
  EXPECT_EQ(payslipDaysPaid(Json{{"paid_days", 22}}), u"22");
}

TEST(TeacherDeskRules, NoticesOfTodayNewestFirst) {
  // The creation dates rise with the index, so the highest index that may be shown today comes
  // first.
  std::vector<Announcement> all;
  for (int i = 0; i < 10; ++i) {
    Announcement a;
    a.id = QString::number(i);
    a.createdAt = u"2025-03-0"_s + QString::number(i);
    all.push_back(a);
  }
  all[9].startsOn = u"2025-03-11"_s; // starts tomorrow
  all[8].endsOn = u"2025-03-10"_s;   // ends today
  all[7].startsOn = u"2025-03-10"_s; // starts today
  // Start and end days are both inclusive. Notice 9 has not started, so the newest four are 8, 7,
  // 6 and 5; the older ones are cut by the limit.
  const std::vector<Announcement> shown = latestNotices(all, u"2025-03-10"_s);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].id, u"8");
  EXPECT_EQ(shown[3].id, u"5");
  const QHash<QString, QString> unread = unreadNoticeNotifications(
      {Json{{"id", 1}, {"kind", "announcement"}, {"reference_id", 5}}, Json{{"id", 2}, {"kind", "announcement"}, {"reference_id", 5}},
       Json{{"id", 3}, {"kind", "announcement"}, {"reference_id", 6}, {"read_at", "2025"}}, Json{{"id", 4}, {"kind", "fee"}, {"reference_id", 7}}});
  // The map leads from notice id to notification id. Two unread notifications point at notice 5
  // and the later one wins. Read ones and other kinds are left out.
  EXPECT_EQ(unread, (QHash<QString, QString>{{u"5"_s, u"2"_s}}));
}

// A meeting reads at the hour it was booked on the school's clock, whatever the computer's zone.
TEST(MeetingRules, TimeTextIsOnTheSchoolClock) {
  // Saved so that the zone can be put back below; a null value means the variable was not set at
  // all.
  const QByteArray zone = qgetenv("TZ");
  const SchoolHours india; // +5:30
  // An offset of zero makes the school clock equal UTC, so the midnight and noon cases can be read
  // straight from the input.
  const SchoolHours utcSchool(510, 870, u"UTC"_s, std::chrono::seconds(0));
  for (const char *tz : {"UTC", "America/New_York", "Asia/Kolkata"}) {
    qputenv("TZ", tz);
    // The C library takes up a changed TZ only after this call; without it the three passes could
    // run in the same zone.
    tzset();
    // 04:30 UTC plus 5:30 is 10:00. The next two lines write the same instant with milliseconds
    // and with an offset, and must read the same.
    EXPECT_EQ(ptmWhen(u"2027-01-08T04:30:00Z"_s, india), u"08 Jan 2027, 10:00 am") << tz;
    EXPECT_EQ(ptmWhen(u"2027-01-08T04:30:00.000Z"_s, india), u"08 Jan 2027, 10:00 am") << tz;
    EXPECT_EQ(ptmWhen(u"2027-01-08T10:00:00+05:30"_s, india), u"08 Jan 2027, 10:00 am") << tz;
    EXPECT_EQ(ptmWhen(u"2027-01-08T18:40:00Z"_s, india), u"09 Jan 2027, 12:10 am") << tz << ": the school's day, not the computer's";
    // Hour 0 is written as 12 am, and hour 12 below as 12 pm.
    EXPECT_EQ(ptmWhen(u"2025-03-05T00:05:00Z"_s, utcSchool), u"05 Mar 2025, 12:05 am") << tz;
    EXPECT_EQ(ptmWhen(u"2025-03-05T12:00:00Z"_s, utcSchool), u"05 Mar 2025, 12:00 pm") << tz;
  }
  // The zone belongs to the whole process, so later tests would inherit the last one from the
  // loop. A variable that was unset is removed again, not set to empty text.
  zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
  tzset();
  // Text that is not a time is shown as it came.
  EXPECT_EQ(ptmWhen(u"soon"_s, india), u"soon");
  EXPECT_EQ(ptmWhen(QString(), india), u"");
}

TEST(MeetingRules, LinksAndTiles) {

  // A link of blanks counts as none, so an online meeting falls back to the built-in room made
  // from its id.
  EXPECT_EQ(ptmJoinUrl(Json{{"id", 7}, {"mode", "online"}, {"meeting_url", "  "}}), builtInPtmRoom(u"7"_s));
  EXPECT_TRUE(builtInPtmRoom(u"a b"_s).endsWith(u"kavrel-ptm-a%20b"));
  EXPECT_FALSE(ptmJoinUrl(Json{{"id", 7}, {"mode", "online"}, {"status", "cancelled"}}));
  // Without the online mode even a good link is not offered. A cancelled meeting gets none either,
  // not even the built-in room.
  EXPECT_FALSE(ptmJoinUrl(Json{{"id", 7}, {"meeting_url", "https://x.example"}}));
  EXPECT_EQ(ptmJoinUrl(Json{{"mode", "online"}, {"meeting_url", " https://meet.example/x "}}), u"https://meet.example/x");

  // a link that is not a web address gives no join link at all
  for (const char *bad : {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.example", "tel:+91987"})
    EXPECT_FALSE(ptmJoinUrl(Json{{"id", 7}, {"mode", "online"}, {"meeting_url", bad}})) << bad;

  // The time is passed in, so the tile rules can be checked without setting the test clock.
  const QDateTime now(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC);
  const Json past{{"status", "requested"}, {"scheduled_at", "2025-03-04T10:00:00Z"}};
  const Json soon{{"status", "scheduled"}, {"scheduled_at", "2025-03-06T10:00:00Z"}};
  EXPECT_FALSE(ptmTileMatches(PtmTile::upcoming, past, now));
  EXPECT_TRUE(ptmTileMatches(PtmTile::upcoming, soon, now));
  // Upcoming needs a known time later than now. The "all" tile below asks for neither a time nor
  // an open status.
  EXPECT_FALSE(ptmTileMatches(PtmTile::upcoming, Json{{"status", "scheduled"}}, now));
  EXPECT_TRUE(ptmTileMatches(PtmTile::all, Json{{"status", "no_show"}}, now));
}

// Each row is leave type, status and number of days; dates are not set because the balance is
// worked out from the days.
std::vector<LeaveRequest> requests(std::initializer_list<std::tuple<const char *, const char *, int>> rows) {
  std::vector<LeaveRequest> out;
  for (const auto &[type, status, days] : rows) {
    LeaveRequest r;
    r.leaveType = QString::fromLatin1(type);
    r.status = QString::fromLatin1(status);
    r.days = days;
    out.push_back(r);
  }
  return out;
}

TEST(LeaveRules, TypesBalancesAndNotes) {
  EXPECT_EQ(parseLeaveTypes(std::nullopt).size(), 4u);
  // An empty list of types counts as not configured and gives the built-in four, as no setting
  // does.
  EXPECT_EQ(parseLeaveTypes(Json{{"value", {{"types", Json::array()}}}}).size(), 4u);
  // A list that has entries, none of them with a code, gives no types at all; the built-in ones
  // are not used then.
  EXPECT_TRUE(parseLeaveTypes(Json{{"value", {{"types", Json::array({Json{{"name", "No code"}}})}}}}).empty());
  const std::vector<LeaveType> types = parseLeaveTypes(
      Json{{"value", {{"types", Json::array({Json{{"code", "casual"}, {"default_days", "1.5"}}, Json{{"code", "sick"}, {"enabled", false}},
                                             Json{{"code", "earned"}, {"name", "Earned"}, {"default_days", " 10 "}}})}}}});
  ASSERT_EQ(types.size(), 3u);
  // The code serves as the name when none is given. Days given as text are trimmed and read,
  // missing days are 0, and a disabled type stays in the list with its flag off.
  EXPECT_EQ(types[0].name, u"casual");
  EXPECT_EQ(types[0].days, 1.5);
  EXPECT_FALSE(types[1].enabled);
  EXPECT_EQ(types[1].days, 0);
  EXPECT_EQ(types[2].days, 10);

  const auto mine = requests({{"casual", "approved", 4}, {"casual", "pending", 3}, {"casual", "rejected", 5}});
  // Pending days count like approved ones and rejected days do not: the built-in 6 minus 4 and 3
  // gives -1. The balance may go below zero.
  EXPECT_EQ(leaveBalance(builtInLeaveTypes(), mine, u"casual"_s), -1);
  EXPECT_EQ(leaveFigure(-1), u"-1");
  EXPECT_EQ(leaveFigure(2.5), u"2.5");
  // Both end days count, so a single date is one day; an end before the start gives 0, not a
  // negative figure.
  EXPECT_EQ(leaveRequestDays(u"2025-03-10"_s, u"2025-03-10"_s), 1);
  EXPECT_EQ(leaveRequestDays(u"2025-03-10"_s, u"2025-03-09"_s), 0);

  const auto note = allowanceNote({types[0]}, {}, u"casual"_s, u"2025-03-10"_s, u"2025-03-10"_s);
  ASSERT_TRUE(note);
  // 1.5 days minus the 1 requested leaves 0.5.
  EXPECT_EQ(note->text, u"1 day requested. You would have 0.5 days of casual left.");
  const auto over = allowanceNote(builtInLeaveTypes(), mine, u"casual"_s, u"2025-03-10"_s, u"2025-03-11"_s);
  ASSERT_TRUE(over && over->over);
  // The balance is already -1, so two more days bring it to -3, and that is the excess named. The
  // note warns but does not forbid.
  EXPECT_EQ(over->text, u"2 days requested. That is 3 days beyond your casual leave allowance. You can still apply — the "
                        "principal decides, and the excess may be unpaid.");
  EXPECT_FALSE(allowanceNote({types[1]}, {}, u"sick"_s, u"2025-03-10"_s, u"2025-03-10"_s)); // allowance 0
}

TEST(LeaveRules, FirstProblemFollowsTheSchoolClock) {
  Clock::setForTest(QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)); // 14:30 at the school
  const SchoolHours hours;
  // The checks run in a fixed order: both dates present, then their order, then whether today's
  // school day is over, then the reason. The first one that fails gives the message.
  EXPECT_EQ(leaveProblem(QString(), u"2025-03-12"_s, u"x"_s, hours), u"Pick both dates.");
  EXPECT_EQ(leaveProblem(u"2025-03-12"_s, u"2025-03-11"_s, u"x"_s, hours), u"End date can't be before start date.");
  // The clock stands exactly at closing time, 14:30, and that already counts as ended, so leave
  // for today is refused while tomorrow still passes.
  EXPECT_TRUE(leaveProblem(u"2025-03-10"_s, u"2025-03-10"_s, u"x"_s, hours)->startsWith(u"The school day ended at 2:30 PM"));
  EXPECT_EQ(leaveProblem(u"2025-03-11"_s, u"2025-03-11"_s, u"  "_s, hours), u"Say briefly why you need the leave.");
  EXPECT_FALSE(leaveProblem(u"2025-03-11"_s, u"2025-03-11"_s, u"fever"_s, hours));
  // The test clock is global; left in place it would also govern the tests that follow.
  Clock::reset();
}

TEST(CalendarRules, DaysOfEntriesAndTones) {
  const std::vector<Json> entries{Json{{"date", "2025-10-20"}, {"end_date", "2025-10-24"}, {"type", "Vacation"}},
                                  Json{{"date", "2025-10-22"}, {"end_date", "2025-10-01"}}, Json{{"date", "someday"}}};
  const QHash<QString, std::vector<Json>> byDay = calendarByDate(entries);
  // The first entry covers 20 to 24 October, both included, which makes the five keys. The second
  // ends before it starts and counts for its start day alone. The unreadable date adds nothing.
  EXPECT_EQ(byDay.size(), 5);
  EXPECT_EQ(byDay.value(u"2025-10-22"_s).size(), 2u);
  // The type is matched with exact case: the lower-case spelling gets the same fallback colour as
  // no type at all.
  EXPECT_EQ(calendarTone(Json("National Holiday")), opaque(0x10B981));
  EXPECT_EQ(calendarTone(Json("national holiday")), opaque(0x94A3B8));
  EXPECT_EQ(calendarTone(Json()), opaque(0x94A3B8));
  // The grid's weeks begin on Sunday, so a month that starts on a Sunday needs no blank cells and
  // one that starts on a Saturday needs six.
  EXPECT_EQ(MonthGrid::leadingBlanks(QDate(2026, 2, 1)), 0); // a Sunday
  EXPECT_EQ(MonthGrid::leadingBlanks(QDate(2025, 11, 1)), 6); // a Saturday
}

TEST(SubjectRules, RowsByClassThenSubject) {
  const Json context{{"board", "CBSE"},
                     {"classes", Json::array({Json{{"id", 8}, {"class_level", 8}, {"subjects", Json::array({Json{{"id", 1}, {"offering", "m8"}}})}},
                                              Json{{"id", 9}, {"class_level", "9"}}})}};
  const std::vector<Json> assignments{
      Json{{"class_id", 9}, {"class_name", "Class 9"}, {"subject_id", 2}, {"subject", "physics"}, {"section", "B"}},
      Json{{"class_id", 8}, {"class_name", "Class 8"}, {"subject_id", 1}, {"subject", "Maths"}, {"section", "B"}},
      Json{{"class_id", 8}, {"class_name", "Class 8"}, {"subject_id", 1}, {"subject", "Maths"}, {"section", "A"}},
      Json{{"class_id", 9}, {"class_name", "Class 9"}, {"subject_id", 3}, {"subject", "Art"}},
  };
  // The last argument gives chapter counts by offering. Class 8 Maths reaches 12 through the
  // context, where subject id 1 in class 8 has the offering "m8".
  const std::vector<SubjectRow> rows = mySubjectRows(assignments, context, {{u"m8"_s, 12}});
  ASSERT_EQ(rows.size(), 3u);
  // Class 9 comes before class 8, and within a class the rows run by subject name.
  EXPECT_EQ(rows[0].subject, u"Art");
  EXPECT_EQ(rows[1].subject, u"physics");
  // The two Maths rows of class 8 are merged into one, and its sections keep the order in which
  // they arrived.
  EXPECT_EQ(rows[2].sections, (QStringList{u"B"_s, u"A"_s}));
  EXPECT_EQ(rows[2].chapters, 12);
  // The class 9 entry, which has its level as text and lists no subjects, does not contribute a
  // level.
  EXPECT_EQ(contextClassLevels(context), (QSet<int>{8}));
}

TEST(CourseRules, PointsAndStatus) {
  EXPECT_EQ(pointsText(Json(20.0)), u"20");
  // One decimal at most is shown, and the half in 12.25 rounds up.
  EXPECT_EQ(pointsText(Json(12.25)), u"12.3");
  EXPECT_EQ(pointsText(Json()), u"—");
  EXPECT_EQ(pointsText(Json("abc")), u"—");
  // A whole number stays an integer in the Json instead of becoming 25.0. Text that cannot be read
  // gives 100, but a typed 0 is kept as 0.
  EXPECT_EQ(maxPointsOf(u"25"_s), Json(25));
  EXPECT_EQ(maxPointsOf(u"12.5"_s), Json(12.5));
  EXPECT_EQ(maxPointsOf(u"abc"_s), Json(100));
  EXPECT_EQ(maxPointsOf(u"0"_s), Json(0));
  // a maximum past the bound of marks is told, not sent; negatives and "abc" (100) go as the form says
  EXPECT_EQ(maxPointsProblem(u"99999999999999999999"_s), u"Max points must be a number up to 100000.");
  EXPECT_TRUE(maxPointsProblem(u"100001"_s).has_value());
  // The bound itself is allowed. The problem check passes "abc" because maxPointsOf turns it into
  // 100.
  for (const QString ok : {u"100000"_s, u"-5"_s, u"abc"_s, u"12.5"_s}) EXPECT_FALSE(maxPointsProblem(ok).has_value()) << ok.toStdString();
  // The status is compared without regard to case, and a course without a status is not active.
  EXPECT_TRUE(courseIsActive(Json{{"status", "ACTIVE"}}));
  EXPECT_FALSE(courseIsActive(Json{{"status", "draft"}}));
  EXPECT_FALSE(courseIsActive(Json::object()));
}

} // namespace
} // namespace kavrel::teacher
