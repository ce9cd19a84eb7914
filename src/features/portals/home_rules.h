#pragma once
// What the family homes work out of a timetable and a child's reads: today's classes, times and
// fee figures. The exams ahead and the results summary are the home panels' rules.
#include "core/values/json.h"

#include <QDate>
#include <optional>
#include <vector>

namespace kavrel::portals {

// The timetable rows of `weekday` (Monday 0) that are not breaks, in period order.
std::vector<Json> classesOn(const std::vector<Json> &timetable, int weekday);
// The rows of `weekday` (Monday 0; a day read from its text, an unreadable one matching none),
// breaks (`is_break` exactly true) left out unless asked for, by the text of `start_time` (a
// missing time reads "null", after every digit).
std::vector<Json> periodsOn(const std::vector<Json> &timetable, int weekday, bool withBreaks);
// "08:30:00" → "08:30"; shorter texts stay as they are.
QString hhmm(const QString &time);
// The same of any value: none gives an empty text.
QString hhmm(const Json &time);
// Today's weekday on the device clock, 0 for Monday to 6 for Sunday.
int todayIndex();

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
