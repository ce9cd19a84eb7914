#pragma once
// The day's timetable as the teacher home and the timetable page read it.
#include "core/values/json.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace kavrel::teacher {

struct MyClass {
  int n = 0;
  QString section;
  QString subject;
  bool operator==(const MyClass &) const = default;
};

// Groups the non-break entries by subject and section, most periods first.
std::vector<MyClass> myClassesOf(const std::vector<Json> &timetable, const QHash<QString, QString> &subjectNames,
                                 const QHash<QString, QString> &sectionLabels);
// "08:05"
QString format24(const QTime &time);
// The entry's day of week (0 Monday ... 6 Sunday) read from its text; none when unreadable.
std::optional<int> dayOfWeekOf(const Json &entry);
bool isBreak(const Json &entry);
// A time text cut to its first five characters when it has at least five.
QString shortTime(const Json &entry, const char *key);
// Non-break entries of the weekday, by start time.
std::vector<Json> periodsOn(const std::vector<Json> &timetable, int weekday);
// Distinct sections of the periods with no attendance row today.
int sectionsToMark(const std::vector<Json> &periods, const std::vector<Json> &attendanceRows);
// The first period whose start is not before `now` ("HH:mm").
std::optional<Json> nextPeriod(const std::vector<Json> &periods, const QString &now);
// Homework items (of the teacher when a staff id is given) with submissions left to review.
int homeworkToReview(const std::vector<Json> &homework, const std::optional<QString> &staffId);

// The timetable page: the entries of a day (and section, when one is chosen), by start time.
std::vector<Json> timetableRows(const std::vector<Json> &timetable, int weekday, const QString &sectionId);
// The distinct sections of the timetable, sorted by their labels.
QStringList timetableSections(const std::vector<Json> &timetable, const QHash<QString, QString> &labels);

} // namespace kavrel::teacher
