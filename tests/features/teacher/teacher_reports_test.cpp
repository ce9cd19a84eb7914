// The class report tables and the reports dashboard's figures.
#include "features/teacher/teacher_reports.h"

#include <gtest/gtest.h>

namespace kavrel::teacher {
namespace {

using namespace Qt::StringLiterals;

// Builds a pupil whose admission number is derived from the id, so id "1" gives "A-1". Last name
// and roll are optionals because the tables treat a missing value differently from a filled one;
// pass std::nullopt for missing.
StudentRecord student(const char *id, const char *first, std::optional<QString> last, std::optional<QString> roll) {
  StudentRecord s;
  s.id = QString::fromLatin1(id);
  s.firstName = QString::fromLatin1(first);
  s.lastName = std::move(last);
  s.rollNo = std::move(roll);
  s.admissionNo = u"A-"_s + s.id;
  return s;
}

// The section is Json rather than text so that a caller can also pass nullptr and get a mark with
// a null section.
Json mark(const char *person, const char *status, const char *date, Json section = "s1") {
  return Json{{"person_id", person}, {"status", status}, {"date", date}, {"section_id", section}};
}

TEST(TeacherReportTables, CatalogueIsInItsFixedOrder) {
  QStringList keys, stems;
  // The comma operator makes both appends the loop's single statement, so keys and stems stay
  // aligned by index.
  for (const ReportKind &k : reportKinds()) keys << k.key, stems << k.stem;
  EXPECT_EQ(keys, (QStringList{u"roster"_s, u"performance"_s, u"attendance"_s, u"assignments"_s}));
  EXPECT_EQ(stems, (QStringList{u"class-list"_s, u"exam-performance"_s, u"attendance-report"_s, u"assignment-status"_s}));
  // An unknown key does not fail: the lookup falls back to the roster entry.
  EXPECT_EQ(reportKind(u"nope"_s).key, u"roster");
}

TEST(TeacherReportTables, ClassListAndAssignmentsFillDefaults) {
  const ReportTable empty = rosterReport({});
  EXPECT_TRUE(empty.rows.isEmpty());
  EXPECT_EQ(empty.emptyText, u"No students in that class");
  const ReportTable roster = rosterReport({student("1", "Asha", std::nullopt, std::nullopt), student("2", "Ravi", u"K"_s, u"7"_s)});
  ASSERT_EQ(roster.rows.size(), 2);
  // A missing last name leaves no trailing space after the first name, and a missing roll becomes
  // an empty cell.
  EXPECT_EQ(roster.rows[0], (QStringList{u"Asha"_s, u""_s, u"A-1"_s}));
  EXPECT_EQ(roster.rows[1], (QStringList{u"Ravi K"_s, u"7"_s, u"A-2"_s}));

  const ReportTable work = assignmentsReport({Json{{"title", "Fractions"}, {"submissions_count", 12}, {"status", nullptr}},
                                              Json::object()});
  ASSERT_EQ(work.rows.size(), 2);
  // A null status and absent text fields become empty cells, while absent counts read "0". The
  // empty object passed as the second assignment still makes a row.
  EXPECT_EQ(work.rows[0], (QStringList{u"Fractions"_s, u""_s, u""_s, u"12"_s, u"0"_s, u"0"_s, u"0"_s, u""_s}));
  EXPECT_EQ(work.columns.size(), 8);
  EXPECT_EQ(assignmentsReport({}).emptyText, u"No assignments set for that class yet");
}

TEST(TeacherReportTables, AttendanceCountsLateAsAttendedAndIgnoresOtherMarks) {
  std::vector<Json> marks;
  for (int i = 0; i < 10; ++i) marks.push_back(mark("1", "present", "2025-05-01"));
  for (int i = 0; i < 2; ++i) marks.push_back(mark("1", "absent", "2025-05-02"));
  for (int i = 0; i < 3; ++i) marks.push_back(mark("1", "late", "2025-05-03"));
  marks.push_back(mark("1", "leave", "2025-05-04"));
  marks.push_back(mark("9", "present", "2025-05-04"));          // not in the list
  marks.push_back(mark("2", "present", "2025-05-04", "other")); // another section
  marks.push_back(mark("2", "present", "2025-05-04", nullptr)); // no section matches nothing
  const auto students = std::vector{student("1", "Asha", std::nullopt, u"3"_s), student("2", "Ravi", std::nullopt, std::nullopt)};
  // Asha attended 10 present + 3 late = 13 of 15, which is 86.7 and shows as 87%. Her leave mark
  // stays out of both sides; counted in the total it would give 13 of 16, or 81%.
  const ReportTable t = attendanceReport(students, marks, u"s1"_s, u"2025-04-01"_s);
  EXPECT_EQ(t.note, u"Since 2025-04-01");
  ASSERT_EQ(t.rows.size(), 2);
  EXPECT_EQ(t.rows[0], (QStringList{u"Asha"_s, u"3"_s, u"10"_s, u"2"_s, u"3"_s, u"15"_s, u"87%"_s}));
  // Neither of Ravi's marks belongs to s1, so his total is 0 and the percentage is a dash instead
  // of a division by zero.
  EXPECT_EQ(t.rows[1], (QStringList{u"Ravi"_s, u""_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"—"_s}));

  // With no mark at all in the chosen section the table has no rows and no note, although two
  // students are passed in. Once the section has marks, as above, a student without any still gets
  // a row.
  const ReportTable none = attendanceReport(students, {mark("1", "present", "2025-05-01", "other")}, u"s1"_s, u"2025-04-01"_s);
  EXPECT_TRUE(none.rows.isEmpty());
  EXPECT_TRUE(none.note.isEmpty());
  EXPECT_EQ(none.emptyText, u"No attendance has been marked for that class yet");
}

TEST(TeacherReportTables, AcademicYearStartsOnTheFirstOfApril) {
  // February lies before April, so it belongs to the year that began in the previous calendar
  // year.
  EXPECT_EQ(yearFirstDay(QDate(2026, 2, 15)), u"2025-04-01");
  EXPECT_EQ(yearFirstDay(QDate(2026, 4, 1)), u"2026-04-01");
  EXPECT_EQ(yearFirstDay(QDate(2025, 12, 31)), u"2025-04-01");
}

TEST(TeacherReportTables, PerformanceRowsPerSubjectEntry) {
  EXPECT_EQ(performanceReport(std::nullopt, {}).emptyText, u"That class has no exams yet");
  const Json exam{{"id", 4}, {"name", "Term 1"}};
  const std::vector<Json> results{
      Json{{"student_name", "Asha"}, {"roll_no", 3},
           {"subjects", Json::array({Json{{"subject", "Maths"}, {"marks_obtained", 40.5}, {"max_marks", 50}, {"grade_letter", "A"}},
                                     "junk",
                                     Json{{"subject", "Hindi"}, {"marks_obtained", 20.0}, {"max_marks", 25.0}, {"grade_letter", "B"}},
                                     Json{{"subject", "Art"}, {"is_absent", true}, {"marks_obtained", 9}}})}},
      Json{{"student_name", "Ravi"}}, // no subjects: no rows
  };
  const ReportTable t = performanceReport(exam, results);
  EXPECT_EQ(t.note, u"Term 1");
  ASSERT_EQ(t.rows.size(), 3);
  // Numbers become text without padding: 40.5 keeps its decimal and roll 3 reads "3". The "junk"
  // entry between the subjects is skipped without disturbing the order.
  EXPECT_EQ(t.rows[0], (QStringList{u"Asha"_s, u"3"_s, u"Maths"_s, u"40.5"_s, u"50"_s, u"A"_s}));
  // whole marks the server stores as decimals read as the mark sheet shows them
  EXPECT_EQ(t.rows[1], (QStringList{u"Asha"_s, u"3"_s, u"Hindi"_s, u"20"_s, u"25"_s, u"B"_s}));
  // The absent flag wins over the 9 marks stored beside it.
  EXPECT_EQ(t.rows[2], (QStringList{u"Asha"_s, u"3"_s, u"Art"_s, u"Absent"_s, u""_s, u""_s}));
  EXPECT_EQ(performanceReport(exam, {}).emptyText, u"Nothing marked for that exam yet");
  // A missing subjects key gives no rows, but one that holds something other than a list throws.
  EXPECT_THROW(performanceReport(exam, {Json{{"subjects", "x"}}}), std::exception);
}

TEST(TeacherReportsDashboard, MonthWeekAndAtRisk) {
  // Wednesday 2 April 2025: the week starts on Monday 31 March, the month on 1 April
  const QDate today(2025, 4, 2);
  // The week's Monday falls before the first of the month here, so marks read from 1 April on
  // would leave week[0] without figures.
  EXPECT_EQ(dashboardStart(today), QDate(2025, 3, 31));
  // These two March marks count for the week's first day, 1 of 2, but not for April's month
  // figure.
  std::vector<Json> marks{mark("w", "present", "2025-03-31"), mark("w", "absent", "2025-03-31")};
  // a: 2 absent (too few); b: 3 of 4 (75 %); c: 2 of 3 (67 %); d: 11 of 19 (58 %)
  marks.push_back(mark("a", "absent", "2025-04-01"));
  marks.push_back(mark("a", "absent", "2025-04-02"));
  // b lands exactly on 75 % and is not in the risk list below, so the limit itself still passes.
  for (int i = 0; i < 4; ++i) marks.push_back(mark("b", i < 3 ? "present" : "absent", "2025-04-01"));
  // Late counts as attended here too. Three marks are enough for c to be judged, where a's two are
  // not.
  for (int i = 0; i < 3; ++i) marks.push_back(mark("c", i < 2 ? "late" : "absent", "2025-04-02"));
  for (int i = 0; i < 19; ++i) marks.push_back(mark("d", i < 11 ? "present" : "absent", "2025-04-02"));
  marks.push_back(mark("x", "absent", "2025-04-02", "elsewhere"));
  const AttendanceFigures f = attendanceFigures(marks, {u"s1"_s}, today);
  // month: 3 + 2 + 11 = 16 of 28
  EXPECT_EQ(f.month, 57);
  EXPECT_EQ(f.week[0], 50);
  EXPECT_EQ(f.week[1], 60); // 3 of 5 on 1 April
  // On 2 April the marks are a's 1, c's 3 and d's 19, with 0 + 2 + 11 attended.
  EXPECT_EQ(f.week[2], 57); // 13 of 23
  // A day without marks holds no value, which differs from 0 %.
  for (int i = 3; i < 7; ++i) EXPECT_FALSE(f.week[size_t(i)]);
  ASSERT_EQ(f.risk.size(), 2u);
  // c at 67 comes before d at 58, so the list does not run from the lowest percentage up.
  EXPECT_EQ(f.risk[0].personId, u"c");
  EXPECT_EQ(f.risk[0].pct, 67);
  EXPECT_EQ(f.risk[1].pct, 58);
  // an empty mine set counts every section
  EXPECT_EQ(attendanceFigures(marks, {}, today).month, 55); // 16 of 29

  // 1 present of 8 shows 13 (12.5 rounds up)
  std::vector<Json> eight{mark("p", "present", "2025-04-01")};
  for (int i = 0; i < 7; ++i) eight.push_back(mark("p", "absent", "2025-04-01"));
  EXPECT_EQ(attendanceFigures(eight, {}, today).month, 13);
  EXPECT_FALSE(attendanceFigures({}, {}, today).month);
}

TEST(TeacherReportsDashboard, LatestExamsAverageAndHomework) {
  const QDate today(2025, 6, 10);
  const std::vector<Json> exams{
      Json{{"id", 1}, {"section_id", "s1"}, {"start_date", "2025-05-01"}},
      Json{{"id", 2}, {"section_id", "s2"}, {"start_date", "2025-06-01"}}, // not mine
      Json{{"id", 3}, {"start_date", "2025-06-05"}},                       // no section: kept
      Json{{"id", 4}, {"section_id", "s1"}, {"start_date", "2025-07-01"}}, // not started
      Json{{"id", 5}, {"section_id", "s1"}},                               // no date
      Json{{"id", 6}, {"section_id", "s1"}, {"start_date", "2025-04-01"}},
      Json{{"id", 7}, {"section_id", "s1"}, {"start_date", "2025-03-01"}},
  };
  // Exam 7 passes the section and date tests but is older than the three that are kept, so the
  // limit drops it.
  const auto latest = latestExams(exams, {u"s1"_s}, today);
  ASSERT_EQ(latest.size(), 3u);
  EXPECT_EQ(latest[0]["id"], 3);
  EXPECT_EQ(latest[1]["id"], 1);
  EXPECT_EQ(latest[2]["id"], 6);
  EXPECT_EQ(latestExams(exams, {}, today).front()["id"], 3);

  // Text is trimmed and read as a number, and "n/a" leaves the divisor as well: 152.5 / 2 = 76.25,
  // shown as 76. Dividing by three would give 51.
  EXPECT_EQ(averagePercent({Json{{"percentage", 72.5}}, Json{{"percentage", " 80 "}}, Json{{"percentage", "n/a"}}}), 76);
  EXPECT_FALSE(averagePercent({Json{{"percentage", nullptr}}, Json::object()}));

  const std::vector<Json> work{Json{{"teacher_id", 5}}, Json{{"teacher_id", "5"}}, Json{{"teacher_id", 6}}, Json::object()};
  // Ids are compared as text, so 5 and "5" both match; with no teacher id, the next line counts
  // even the row that names no teacher.
  EXPECT_EQ(homeworkCount(work, u"5"_s), 2);
  EXPECT_EQ(homeworkCount(work, std::nullopt), 4);
  EXPECT_EQ(rowCountLine(1), u"1 row");
  EXPECT_EQ(rowCountLine(51), u"51 rows");
}

} // namespace
} // namespace kavrel::teacher
