#pragma once
// The student's week (school days, holidays and papers of each day) and the sentence that
// words the result of a timetable generation.
#include "core/values/json.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace kavrel {

// 6 when a non-break slot falls on Saturday (day_of_week 5), else 5.
int timetableDayCount(const std::vector<Json> &slots);

QDate mondayOf(const QDate &day);

// The "yyyy-MM-dd" days from start to end, both included (at most 366); the start alone when
// the end is missing or before it; nothing when the start is not a date.
QStringList holidayDays(const QString &start, const QString &end);

struct DayNote {
  QStringList exams;
  std::optional<QString> holiday;
};

// Day index (0 Monday .. 6 Sunday) to its note, for days with a holiday or a paper only.
std::map<int, DayNote> weekNotes(const QDate &monday, const std::vector<Json> &calendar,
                                 const std::vector<Json> &exams);

QString timetableGenerateSummary(const Json &reply);

} // namespace kavrel
