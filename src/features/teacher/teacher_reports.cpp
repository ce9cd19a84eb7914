/*
 * Turns ERP records into report tables of plain text and into the figures of the reports
 * dashboard. loadReport picks a branch by key, awaits the reads it needs and hands the results to
 * the matching builder, which touches neither server nor clock: the day comes in as an argument.
 * Dates are compared as ISO text, where alphabetical order is date order. Percentages with nothing
 * to count stay unset, so a caller can tell no data from zero.
 */
#include "features/teacher/teacher_reports.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/erp_api.h"
#include "core/values/json.h"

#include <QHash>
#include <algorithm>
#include <stdexcept>

namespace kavrel::teacher {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;

namespace {

// Divides by `whole`, so callers rule out zero first. 2 of 3 is 66.67 and gives 67.
int pctOf(int part, int whole) { return int(roundHalfAway(part * 100.0 / whole)); }

// Late counts as attended. Any other status does not, yet the mark stays in the total the caller
// divides by.
bool counts(const Json &mark) {
  const QString s = textAt(mark, "status", u"null"_s);
  return s == u"present" || s == u"late";
}

const QStringList kAttendanceColumns{u"Student"_s, u"Roll No"_s,      u"Present"_s,     u"Absent"_s,
                                     u"Late"_s,    u"Days marked"_s, u"Attendance %"_s};
const QStringList kPerformanceColumns{u"Student"_s, u"Roll No"_s, u"Subject"_s, u"Marks"_s, u"Out of"_s, u"Grade"_s};

} // namespace

// `key` selects the branch in loadReport, and a key without one there gets the class list; `stem`
// begins the export's file name. The list is a function-local static, so references into it stay
// valid across a coroutine's waits.
const std::vector<ReportKind> &reportKinds() {
  static const std::vector<ReportKind> kinds{
      {u"roster"_s, u"class-list"_s, u"Class List"_s, u"Every student in a class, with roll and admission numbers."_s,
       u"file-text"_s},
      {u"performance"_s, u"exam-performance"_s, u"Exam Performance"_s,
       u"Subject-wise marks for the class's latest exam."_s, u"analytics"_s},
      {u"attendance"_s, u"attendance-report"_s, u"Attendance Report"_s,
       u"Present, absent, late and the percentage, per student, this year."_s, u"attendance"_s},
      {u"assignments"_s, u"assignment-status"_s, u"Assignment Status"_s,
       u"Every task set for the class, with submitted, late and reviewed counts."_s, u"homework"_s},
  };
  return kinds;
}

const ReportKind &reportKind(const QString &key) {
  for (const ReportKind &k : reportKinds())
    if (k.key == key) return k;
  return reportKinds().front();
}

ReportTable rosterReport(const std::vector<StudentRecord> &students) {
  ReportTable t{{u"Student"_s, u"Roll No"_s, u"Admission No"_s}, {}, {}, u"No students in that class"_s};
  for (const StudentRecord &s : students) t.rows.push_back({s.name(), s.rollNo.value_or(QString()), s.admissionNo});
  return t;
}

ReportTable assignmentsReport(const std::vector<Json> &homework) {
  ReportTable t{{u"Assignment"_s, u"Type"_s, u"Due"_s, u"Submitted"_s, u"Class size"_s, u"Late"_s, u"Reviewed"_s,
                 u"Status"_s},
                {},
                {},
                u"No assignments set for that class yet"_s};
  for (const Json &h : homework)
    t.rows.push_back({textAt(h, "title"), textAt(h, "task_type"), textAt(h, "due_date"),
                      textAt(h, "submissions_count", u"0"_s), textAt(h, "total_students", u"0"_s),
                      textAt(h, "late_count", u"0"_s), textAt(h, "reviewed_count", u"0"_s), textAt(h, "status")});
  return t;
}

QList<QStringList> attendanceReportRows(const std::vector<StudentRecord> &students, const std::vector<Json> &marks) {
  // Rows follow the student list: a student with no marks still gets one, and marks of a person
  // outside the list show nowhere.
  QHash<QString, std::array<int, 3>> tally; // present, absent, late by person
  for (const Json &m : marks) {
    const QString s = textAt(m, "status", u"null"_s);
    // Other statuses get -1 and are left out of the days too, unlike in attendanceFigures, where
    // each mark counts towards the total.
    const int slot = s == u"present" ? 0 : s == u"absent" ? 1 : s == u"late" ? 2 : -1;
    if (slot >= 0) ++tally[textAt(m, "person_id", u"null"_s)][size_t(slot)];
  }
  QList<QStringList> rows;
  for (const StudentRecord &st : students) {
    const auto c = tally.value(st.id, {0, 0, 0});
    const int days = c[0] + c[1] + c[2];
    // 8 present, 2 absent and 2 late are 10 of 12 days, 83%. With no days the dash avoids dividing
    // by zero.
    const QString pct = days > 0 ? QString::number(pctOf(c[0] + c[2], days)) + u"%"_s : u"—"_s;
    rows.push_back({st.name(), st.rollNo.value_or(QString()), QString::number(c[0]), QString::number(c[1]),
                    QString::number(c[2]), QString::number(days), pct});
  }
  return rows;
}

ReportTable attendanceReport(const std::vector<StudentRecord> &students, const std::vector<Json> &marks,
                             const QString &sectionId, const QString &firstDay) {
  // The marks come for a span of dates with no section given, so other sections' marks are dropped
  // here.
  std::vector<Json> kept;
  for (const Json &m : marks)
    if (!member(m, "section_id").is_null() && textAt(m, "section_id") == sectionId) kept.push_back(m);
  ReportTable t{kAttendanceColumns, {}, {}, u"No attendance has been marked for that class yet"_s};
  // Returning without rows makes the screen show `emptyText`; going on would list each student
  // with zeros and a dash.
  if (kept.empty()) return t;
  t.rows = attendanceReportRows(students, kept);
  t.note = u"Since "_s + firstDay;
  return t;
}

ReportTable performanceReport(const std::optional<Json> &exam, const std::vector<Json> &results) {
  if (!exam) return {kPerformanceColumns, {}, {}, u"That class has no exams yet"_s};
  ReportTable t{kPerformanceColumns, {}, textAt(*exam, "name"), u"Nothing marked for that exam yet"_s};
  for (const Json &r : results) {
    const Json &subjects = member(r, "subjects");
    // A null `subjects` skips that student; any other type but a list throws, which showReport
    // turns into its failure message.
    if (subjects.is_null()) continue;
    if (!subjects.is_array()) throw std::runtime_error("subjects is not a list");
    for (const Json &e : subjects) {
      if (!e.is_object()) continue;
      // marks read as the mark sheet writes them: a stored 20.0 is "20"
      const QString marks = academic::isTrueAt(e, "is_absent") ? u"Absent"_s : academic::markText(member(e, "marks_obtained"));
      t.rows.push_back({textAt(r, "student_name"), textAt(r, "roll_no"), textAt(e, "subject"), marks,
                        academic::markText(member(e, "max_marks")), textAt(e, "grade_letter")});
    }
  }
  return t;
}

QString yearFirstDay(const QDate &today) {
  // January to March belong to the year begun the April before: 31 March 2026 gives 2025-04-01, 1
  // April 2026 gives 2026-04-01.
  const int year = today.month() <= 3 ? today.year() - 1 : today.year();
  return QString::number(year) + u"-04-01"_s;
}

// `erp` is held by reference across the waits, so the caller keeps it alive until the task ends;
// the other arguments are copies.
QCoro::Task<ReportTable> loadReport(ErpApi &erp, QString key, QString sectionId, QDate today) {
  if (key == u"performance") {
    ErpApi::ExamFilter filter;
    filter.sectionId = sectionId;
    auto examsRead = erp.formalExams(filter);
    std::vector<Json> exams = co_await std::move(examsRead);
    if (exams.empty()) co_return performanceReport(std::nullopt, {});
    // Takes the first exam listed, with no sorting here. The second read needs its id, so the two
    // run one after the other.
    const Json exam = exams.front();
    auto resultsRead = erp.formalExamResults(textAt(exam, "id"));
    std::vector<Json> results = co_await std::move(resultsRead);
    co_return performanceReport(exam, results);
  }
  if (key == u"attendance") {
    const QString first = yearFirstDay(today);
    // Both reads start before the first wait, so they run side by side.
    auto studentsRead = erp.students(100, sectionId);
    auto marksRead = erp.attendanceRange(first, isoDate(today));
    std::vector<StudentRecord> students = co_await std::move(studentsRead);
    std::vector<Json> marks = co_await std::move(marksRead);
    co_return attendanceReport(students, marks, sectionId, first);
  }
  if (key == u"assignments") {
    ErpApi::HomeworkFilter filter;
    filter.sectionId = sectionId;
    auto read = erp.homework(filter);
    std::vector<Json> items = co_await std::move(read);
    co_return assignmentsReport(items);
  }
  // Reached by "roster" and by any unknown key, in line with reportKind's fallback.
  auto read = erp.students(100, sectionId);
  std::vector<StudentRecord> students = co_await std::move(read);
  co_return rosterReport(students);
}

QDate dashboardStart(const QDate &today) {
  // dayOfWeek is 1 for Monday, so Monday moves by 0 and Sunday by -6. Wednesday 1 October 2025
  // gives 29 September; the 15th gives 1 October.
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  const QDate first(today.year(), today.month(), 1);
  return std::min(monday, first);
}

AttendanceFigures attendanceFigures(const std::vector<Json> &marks, const QSet<QString> &mine, const QDate &today) {
  std::vector<const Json *> own;
  for (const Json &m : marks)
    if (mine.isEmpty() || mine.contains(textAt(m, "section_id", u"null"_s))) own.push_back(&m);
  AttendanceFigures f;
  // The marks can begin in the previous month to cover the week, so the month's figures take only
  // dates from the 1st on.
  const QString first = isoDate(QDate(today.year(), today.month(), 1));
  std::vector<const Json *> month;
  for (const Json *m : own)
    if (textAt(*m, "date", u"null"_s) >= first) month.push_back(m);
  if (!month.empty()) {
    int present = 0;
    for (const Json *m : month) present += counts(*m) ? 1 : 0;
    f.month = pctOf(present, int(month.size()));
  }
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  // Days without marks, such as those still to come, stay unset; 0 means a marked day with nobody
  // present.
  for (int i = 0; i < 7; ++i) {
    const QString day = isoDate(monday.addDays(i));
    int n = 0, present = 0;
    for (const Json *m : own)
      if (textAt(*m, "date", u"null"_s) == day) {
        ++n;
        present += counts(*m) ? 1 : 0;
      }
    if (n > 0) f.week[size_t(i)] = pctOf(present, n);
  }
  // QHash has no fixed order, so `order` lists people as first met and the risk list follows it.
  QStringList order;
  QHash<QString, std::pair<int, int>> groups; // present, marks
  for (const Json *m : month) {
    const QString id = textAt(*m, "person_id", u"null"_s);
    if (!groups.contains(id)) order << id;
    auto &g = groups[id];
    g.first += counts(*m) ? 1 : 0;
    ++g.second;
  }
  for (const QString &id : order) {
    const auto g = groups.value(id);
    // 2 attended of 3 marks is 67 and listed; 3 of 4 is exactly 75 and is not.
    if (g.second < 3) continue;
    const int pct = pctOf(g.first, g.second);
    if (pct < 75) f.risk.push_back({id, pct});
  }
  return f;
}

std::vector<Json> latestExams(const std::vector<Json> &exams, const QSet<QString> &mine, const QDate &today) {
  const QString now = isoDate(today);
  std::vector<Json> kept;
  for (const Json &e : exams) {
    // An exam without a section passes whatever `mine` holds. One starting today is kept, a later
    // one is not.
    const bool noSection = member(e, "section_id").is_null();
    if (!mine.isEmpty() && !noSection && !mine.contains(textAt(e, "section_id"))) continue;
    const QString start = textAt(e, "start_date");
    if (start.isEmpty() || start > now) continue;
    kept.push_back(e);
  }
  // Stable, so exams starting on the same day keep their incoming order. The cut to three has to
  // follow the sort.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "start_date") > textAt(b, "start_date"); });
  if (kept.size() > 3) kept.resize(3);
  return kept;
}

std::optional<int> averagePercent(const std::vector<Json> &results) {
  double sum = 0;
  int n = 0;
  for (const Json &r : results) {
    const auto v = readNumber(textAt(r, "percentage").trimmed());
    // An unreadable percentage is left out of both sum and count: 80, 71 and one unreadable value
    // average 75.5 and give 76.
    if (!v) continue;
    sum += *v;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return int(roundHalfAway(sum / n));
}

int homeworkCount(const std::vector<Json> &homework, const std::optional<QString> &staffId) {
  if (!staffId) return int(homework.size());
  return int(std::count_if(homework.begin(), homework.end(),
                           [&](const Json &h) { return textAt(h, "teacher_id", u"null"_s) == *staffId; }));
}

QString rowCountLine(int n) { return QString::number(n) + (n == 1 ? u" row"_s : u" rows"_s); }

} // namespace kavrel::teacher
