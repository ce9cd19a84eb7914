// A teacher's month records: the grid, the percentages and the order of the rows.
#include "attendance_fixture.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_records_screen.h"

#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace kavrel::attendance {
namespace {

using test::SchoolWindow;

// With std::nullopt rollNo keeps its default, while "" assigns an empty text. The sort has to
// place both kinds of pupil without a number.
StudentRecord pupil(const char *id, const char *first, std::optional<const char *> roll) {
  StudentRecord s;
  s.id = QString::fromLatin1(id);
  s.firstName = QString::fromLatin1(first);
  if (roll) s.rollNo = QString::fromLatin1(*roll);
  return s;
}

TEST(Records, TheGridTakesTheSectionsOwnRecords) {
  const std::vector<Json> records{
      {{"person_id", "a"}, {"section_id", "s1"}, {"date", "2024-06-03T00:00:00"}, {"status", "late"}},
      {{"person_id", "a"}, {"section_id", "old"}, {"date", "2024-06-04"}, {"status", "absent"}}, // another section
      {{"person_id", "a"}, {"date", "2024-06-05"}, {"status", "present"}},                      // no section: counted
      {{"person_id", "z"}, {"section_id", "s1"}, {"date", "2024-06-06"}, {"status", "present"}}, // not in the section
      {{"person_id", "b"}, {"section_id", "s1"}, {"date", "2024-06-03"}, {"status", "absent"}},
      {{"person_id", "b"}, {"section_id", "s1"}, {"date", "2024-06-05"}, {"status", "leave"}},
      {{"person_id", "b"}, {"section_id", "s1"}, {"date", "2024-06-05"}, {"status", "present"}}, // later wins
  };
  // 4 June drops out with its other section and 6 June with its unknown pupil, so two days remain.
  // The time after the date is cut off; otherwise a's and b's records of 3 June would make two
  // columns.
  const AttendanceGrid g = attendanceGrid(records, {u"a"_s, u"b"_s, u"c"_s}, u"s1"_s);
  EXPECT_EQ(g.days, (QStringList{u"2024-06-03"_s, u"2024-06-05"_s}));
  // Late counts as attended: one late and one present day give 2 of 2.
  EXPECT_EQ(attendancePercent(g.byStudent.value(u"a"_s)), 100);
  // Absent on the 3rd and present on the 5th give 1 of 2. This needs the later present to replace
  // the leave of the same day.
  EXPECT_EQ(attendancePercent(g.byStudent.value(u"b"_s)), 50);
  // A pupil without a mark has no percentage at all, which is not the same as 0.
  EXPECT_FALSE(attendancePercent(g.byStudent.value(u"c"_s)));
  // Two of three is 66.7, rounded to the nearest whole number and not cut to 66.
  EXPECT_EQ(attendancePercent({{u"1"_s, u"present"_s}, {u"2"_s, u"present"_s}, {u"3"_s, u"absent"_s}}), 67);
}

// Numbered rolls first by number, then the rest by name, whatever order they came in: the
// same rows always end in the same order.
TEST(Records, TheRowOrderIsTheSameFromAnyStart) {
  // Rolls compare as numbers, so 2 comes before 10, where text order would turn them round. Asha
  // and Bela share roll 2 and go by name. "x" is no number, so Dev sorts by name after the Amits.
  std::vector<StudentRecord> list{pupil("1", "Chirag", "10"), pupil("2", "Asha", "2"), pupil("3", "Bela", "2"),
                                  pupil("4", "Dev", "x"),     pupil("5", "Amit", std::nullopt), pupil("6", "Amit", "")};
  std::vector<StudentRecord> first = list;
  sortByRoll(first);
  QStringList expected;
  for (const auto &s : first) expected << s.id;
  EXPECT_EQ(expected, (QStringList{u"2"_s, u"3"_s, u"1"_s, u"5"_s, u"6"_s, u"4"_s}));
  // The fixed seed repeats the same shuffles on each run, so a failure can be reproduced.
  std::mt19937 gen(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(list.begin(), list.end(), gen);
    // Sorts a copy, so each round shuffles on from the last mixed order and never from a sorted
    // one.
    std::vector<StudentRecord> again = list;
    sortByRoll(again);
    QStringList got;
    for (const auto &s : again) got << s.id;
    EXPECT_EQ(got, expected);
  }
}

TEST(Records, ATeachersClassesAndMonths) {
  SchoolWindow sw;
  sw.role = u"teacher"_s;
  sw.signIn();
  sw.staffMe = Json{{"id", "st1"}, {"first_name", "Arjun"}, {"status", "active"}};
  // The screen opens on the current month. Its first day lies in that month and is never in the
  // future, whatever day the test runs.
  const QDate first(today().year(), today().month(), 1);
  sw.rangeRows = Json::array({{{"person_id", "a1"}, {"section_id", "s5a"}, {"date", ss(ymd(first))}, {"status", "late"}},
                              {{"person_id", "a2"}, {"section_id", "s5a"}, {"date", ss(ymd(first))}, {"status", "absent"}}});
  auto *screen = sw.show(new AttendanceRecordsScreen);
  kavrel::test::settle(200);
  ASSERT_EQ(screen->mine().size(), 1u);
  EXPECT_EQ(screen->bodyText(), u"Choose a class to see its attendance."_s);
  EXPECT_FALSE(screen->nextButton()->isEnabled());
  screen->choose(u"s5a"_s);
  kavrel::test::settle(200);
  // Two records on one date are one marked day. The late pupil has 100 and the absent one 0, so
  // the average is 50.
  EXPECT_EQ(screen->summary(), u"1 day marked · class average 50%"_s);
  ASSERT_EQ(screen->model()->rowCount(), 2);
  EXPECT_EQ(screen->model()->index(0, 0).data().toString(), u"2. Amit Rao"_s);
  // With one marked day, the name is in column 0, the day in column 1 and the percentage in column
  // 2.
  EXPECT_EQ(screen->model()->index(0, 2).data().toString(), u"0%"_s);
  sw.rangeRows = Json::array(); // last month: nothing marked
  screen->shift(-1);
  kavrel::test::settle(200);
  // The next month can be reached only from a past one; on the current month the button was
  // disabled.
  EXPECT_TRUE(screen->nextButton()->isEnabled());
  EXPECT_TRUE(screen->bodyText().startsWith(u"No attendance marked for this class in "_s));
  // An empty id takes the choice back and brings the first prompt again, in place of the message
  // about the empty month.
  screen->choose(QString());
  EXPECT_EQ(screen->bodyText(), u"Choose a class to see its attendance."_s);
}

} // namespace
} // namespace kavrel::attendance
