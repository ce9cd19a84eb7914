// The attendance rules that every register and report relies on.
#include "features/attendance/attendance_hub_screen.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/report_counting.h"
#include "features/attendance/teacher_sections.h"

#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

// Without a roll the field keeps its default value, which is how a student with no roll number is
// made.
StudentRecord student(const char *id, const char *first, const char *roll = nullptr, const char *adm = "") {
  StudentRecord s;
  s.id = QString::fromLatin1(id);
  s.firstName = QString::fromLatin1(first);
  if (roll) s.rollNo = QString::fromLatin1(roll);
  s.admissionNo = QString::fromLatin1(adm);
  return s;
}

QStringList ids(const std::vector<StudentRecord> &list) {
  QStringList out;
  for (const auto &s : list) out << s.id;
  return out;
}

// Runs of digits compare as numbers, so 2 comes before 10 and "2A" before "10". Letters compare
// without case, and when one text is the start of the other the shorter goes first. In the last
// case the text order puts "9…" after "1…", although the second number is larger.
TEST(AttendanceRules, NaturalOrder) {
  struct Case {
    const char *a, *b;
    int expected;
  } cases[] = {
      {"2", "10", -1},         {"10a", "10", 1},   {"A-9", "a-10", -1}, {"Class 10 - A", "class 10 - a", 0},
      {"Class 9", "Class 10", -1}, {"A", "A1", -1}, {"2A", "10", -1},
      // too long for a 64-bit integer: compared as text
      {"99999999999999999999", "100000000000000000000", 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(naturalCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(AttendanceRules, RosterOrdersAreStable) {
  const std::vector<StudentRecord> list{student("a", "Zoya", "10"), student("b", "amit", "2A"), student("c", "Ravi", "1"),
                                        student("d", "Bela", "2"), student("e", "Amit", nullptr)};
  // Amit, who has no roll, comes first; the others follow as 1, 2, 2A and 10 by natural order.
  EXPECT_EQ(ids(sortRoster(list, u"Roll No"_s)), (QStringList{u"e"_s, u"c"_s, u"d"_s, u"b"_s, u"a"_s}));
  // "amit" and "Amit" are equal in lower case: the order they came in stays
  EXPECT_EQ(ids(sortRoster(list, u"Name"_s)), (QStringList{u"b"_s, u"e"_s, u"d"_s, u"c"_s, u"a"_s}));
}

TEST(AttendanceRules, SavedStatusesOnTheTwoRegisters) {
  EXPECT_EQ(studentMarkOf(u"absent"_s), Mark::absent);
  EXPECT_EQ(studentMarkOf(u"late"_s), Mark::late);
  // The student register has no mark for leave, so a saved "leave" opens as present, just like a
  // day with no status.
  EXPECT_EQ(studentMarkOf(u"leave"_s), Mark::present);
  EXPECT_EQ(studentMarkOf(QString()), Mark::present);
  const std::vector<Json> rows{{{"person_id", "s1"}, {"status", "absent"}},
                               {{"person_id", "s2"}, {"status", "leave"}},
                               {{"status", "late"}},
                               {{"person_id", 7}, {"status", "late"}},
                               {{"person_id", "s1"}, {"status", "late"}}};
  // Each id asked for gets a value: s9 has no row and falls back to present, and the "leave" of s2
  // becomes present too.
  const auto staff = prefillStaffMarks({u"s1"_s, u"s2"_s, u"7"_s, u"s9"_s}, rows);
  EXPECT_EQ(staff.value(u"s1"_s), u"late"_s); // a later row wins
  EXPECT_EQ(staff.value(u"s2"_s), u"present"_s);
  EXPECT_EQ(staff.value(u"7"_s), u"late"_s); // ids are read as text
  EXPECT_EQ(staff.value(u"s9"_s), u"present"_s);
  // Three people remain, s1, s2 and 7: the row without a person_id is dropped, and the two rows of
  // s1 share one key.
  EXPECT_EQ(statusByPerson(rows).size(), 3);
}

TEST(AttendanceRules, TextsOfDaysAndStudents) {
  // Years are padded to four digits here, which keeps such days in date order when they are
  // compared as text.
  EXPECT_EQ(ymd(QDate(987, 11, 9)), u"0987-11-09"_s);
  EXPECT_EQ(longDate(QDate(2025, 3, 5)), u"5 Mar 2025"_s);
  EXPECT_EQ(capMark(QString()), u"Not marked"_s);
  EXPECT_EQ(capMark(u"late"_s), u"Late"_s);
  StudentRecord s = student("a", "Zoya", nullptr, "ADM7");
  EXPECT_EQ(rollLine(s), u"ADM7"_s);
  // Once the profile supplies a roll number it is shown instead of the admission number, even
  // though it is stored as a number and not as text.
  s.profile = Json{{"roll_no", 12}};
  EXPECT_EQ(rollLine(s), u"Roll 12"_s);
  EXPECT_EQ(shortSectionLabel(u"Class 5"_s, u"A"_s), u"5-A"_s);
  // The word "class" is dropped whatever its case, and an empty section leaves no trailing dash.
  EXPECT_EQ(shortSectionLabel(u"CLASS Nursery"_s, QString()), u"Nursery"_s);
  // Three steps lead back to the start and the first one changes the mark, so tapping goes through
  // all three marks.
  EXPECT_EQ(nextMark(nextMark(nextMark(Mark::present))), Mark::present);
  EXPECT_EQ(nextMark(Mark::present), Mark::absent);
}

// Late counts as attended: 2 present, 1 late and 1 absent give 3 of 4, or 75. Halves round up, so
// 5 of 8, 62.5, gives 63. With nothing marked the result is 0 and no division takes place.
TEST(AttendanceRules, TallyPercentages) {
  struct Case {
    int present, late, absent;
    qint64 pct;
  } cases[] = {{2, 1, 1, 75}, {4, 1, 3, 63}, {1, 0, 2, 33}, {0, 0, 0, 0}, {1, 0, 1, 50}};
  for (const Case &c : cases) {
    Tally t;
    for (int i = 0; i < c.present; ++i) t.add(u"present"_s);
    for (int i = 0; i < c.late; ++i) t.add(u"late"_s);
    for (int i = 0; i < c.absent; ++i) t.add(u"absent"_s);
    // Leave and holiday are added to show that they change neither the percentage nor the marked
    // count.
    t.add(u"leave"_s);
    t.add(u"holiday"_s);
    EXPECT_EQ(t.pct(), c.pct);
    EXPECT_EQ(t.marked(), c.present + c.late + c.absent);
  }
}

TEST(AttendanceRules, MonthsAndHolidays) {
  EXPECT_EQ(monthDates(u"2024-02"_s).size(), 29);
  EXPECT_EQ(monthDates(u"2023-02"_s).size(), 28);
  EXPECT_EQ(monthDates(u"2024-12"_s).size(), 31);
  EXPECT_EQ(monthDates(u"2024-12"_s).back(), u"2024-12-31"_s);

  // A range covers both of its ends, and an entry without a name is called "Holiday". The time
  // part of a stamp is ignored, so the last entry renames the 21st within the earlier range.
  const Holidays h = holidayDates({{{"date", "2024-08-15"}, {"name", "Independence Day"}},
                                   {{"date", "2024-08-20"}, {"end_date", "2024-08-22"}},
                                   {{"date", "2024-08-27"}, {"end_date", "2024-08-25"}, {"name", "Backwards"}},
                                   {{"date", "not a day"}, {"name", "Broken"}},
                                   {{"date", "2024-08-21T00:00:00Z"}, {"name", "Later wins"}}});
  EXPECT_EQ(h.value(u"2024-08-15"_s), u"Independence Day"_s);
  EXPECT_EQ(h.value(u"2024-08-20"_s), u"Holiday"_s);
  EXPECT_EQ(h.value(u"2024-08-21"_s), u"Later wins"_s);
  EXPECT_EQ(h.value(u"2024-08-22"_s), u"Holiday"_s);
  EXPECT_FALSE(h.contains(u"2024-08-26"_s));
  // The four days are the 15th, 20th, 21st and 22nd. A range that ends before it starts adds no
  // day, not even its first, and an unreadable date adds nothing.
  EXPECT_EQ(h.size(), 4);

  const QStringList days = monthDates(u"2024-08"_s);
  const MonthMarks marks = monthMarksOf({{{"person_id", "s1"}, {"date", "2024-08-15T08:00:00"}, {"status", "late"}},
                                         {{"person_id", "s1"}, {"date", "2024-08-01"}, {"status", "present"}},
                                         {{"person_id", "s1"}, {"date", "2024-08-02"}, {"status", "leave"}}});
  // Cells follow the month's days from index 0, so the 15th is cell 14 and the 20th is cell 19.
  const MonthRow row = monthlyRow(u"s1"_s, days, marks, h);
  EXPECT_EQ(row.cells.size(), 31);
  EXPECT_EQ(row.cells[0], u"P"_s);
  EXPECT_EQ(row.cells[1], QString()); // leave on a school day
  EXPECT_EQ(row.cells[14], u"L"_s);   // a mark wins over the holiday
  EXPECT_EQ(row.cells[19], u"H"_s);
  // The figures are present, late and absent. Only the 1st and the 15th count; the leave on the
  // 2nd and the holiday cells stay out.
  EXPECT_EQ(row.tally, (Tally{1, 1, 0}));
}

// A known student counts for the class of the section they are in now, whatever section the record
// names. For an unknown student the record's own section decides, and if that is unknown as well
// the record is left out.
TEST(AttendanceRules, ClassTalliesFollowTheStudentsCurrentSection) {
  const std::vector<Json> sections{{{"id", "sa"}, {"class_id", "c1"}}, {{"id", "sb"}, {"class_id", "c2"}}};
  StudentRecord moved = student("s1", "Asha");
  moved.sectionId = u"sb"_s;
  const std::vector<Json> records{
      {{"person_id", "s1"}, {"section_id", "sa"}, {"status", "present"}}, // now in class 2
      {{"person_id", "x9"}, {"section_id", "sa"}, {"status", "absent"}},  // not a known student
      {{"person_id", "x8"}, {"section_id", "zz"}, {"status", "absent"}},  // neither: nowhere
  };
  const auto t = classTallies(records, sections, {moved});
  EXPECT_EQ(t.value(u"c2"_s), (Tally{1, 0, 0}));
  EXPECT_EQ(t.value(u"c1"_s), (Tally{0, 0, 1}));
  EXPECT_EQ(t.size(), 2);
}

TEST(AttendanceRules, HomeSummaryFigures) {
  EXPECT_EQ(DaySummaryCard::pctOf(30, 40), u"75.0%"_s);
  EXPECT_EQ(DaySummaryCard::pctOf(1, 3), u"33.3%"_s);
  EXPECT_EQ(DaySummaryCard::pctOf(0, 40), u"0.0%"_s);
  // A total of zero gives a plain "0%" without a decimal, which tells it apart from 0 of 40,
  // "0.0%".
  EXPECT_EQ(DaySummaryCard::pctOf(3, 0), u"0%"_s);
  EXPECT_EQ(DaySummaryCard::presentPctText(92), u"92"_s);
  // A whole figure has no decimals and others are rounded to one; the percent sign is not part of
  // this text.
  EXPECT_EQ(DaySummaryCard::presentPctText(91.66), u"91.7"_s);
}

} // namespace
} // namespace kavrel::attendance
