#pragma once
// What the family homes work out of a child's reads: today's classes, the exams ahead and the
// results summary.
#include "core/values/json.h"

#include <QDate>
#include <optional>
#include <vector>

namespace kavrel::portals {

// The timetable rows of `weekday` (Monday 0) that are not breaks, in period order.
std::vector<Json> classesOn(const std::vector<Json> &timetable, int weekday);
// "08:30:00" → "08:30"; shorter texts stay as they are.
QString hhmm(const QString &time);
// Today's weekday on the device clock, 0 for Monday to 6 for Sunday.
int todayIndex();

enum class ExamPhase { unscheduled, upcoming, ongoing, completed };
ExamPhase examPhase(const Json &exam, const QDate &today);
// The exams not yet over, by first day (undated last).
std::vector<Json> examsAhead(const std::vector<Json> &exams, const QDate &today);
QString examSubtitle(const Json &exam, const QDate &today);
// The short date of the next paper day from today, else the first day, else "TBA".
QString examWhen(const Json &exam, const QDate &today);

struct Performance {
  qint64 overall = 0;
  QString grade;
  qint64 lastExam = 0;
  QString bestSubject = QStringLiteral("\u2014");
  qint64 bestPercent = 0;
  std::vector<Json> recent; // at most four, latest first
};
std::optional<Performance> performance(const std::vector<Json> &rows, bool weighted);
QString gradeOf(qint64 percent);
// "45/50 · A · 90%"-style parts of one result row.
QString marksText(const Json &row);
QString resultTrailing(const Json &row);

// A fee figure: numbers as they are, numeric text parsed, anything else 0.
double feeNumber(const Json &fees, const char *key);

} // namespace kavrel::portals

namespace kavrel::portals {
// For each non-empty subject the row with the latest `exam_date` (first on ties), by subject.
std::vector<Json> latestPerSubject(const std::vector<Json> &rows);
// The plain mean of per-paper percentages over published, present papers; the kept rows.
struct ChildMarks {
  std::optional<qint64> average;
  std::vector<Json> subjects;
};
ChildMarks childMarks(const std::vector<Json> &rows);
// "45 / 50", "37.5 / 40", "— / 50".
QString marksOver(const Json &row);
} // namespace kavrel::portals
