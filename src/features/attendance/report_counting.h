#pragma once
// What the attendance reports count: present, late and absent marks with the school's
// percentage rule, a month's day keys, the holidays as days, and marks grouped by class or
// by person.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavrel::attendance {

struct Tally {
  qint64 present = 0, late = 0, absent = 0;
  // Only "present", "late" and "absent" count; any other status changes nothing.
  void add(const QString &status);
  qint64 marked() const { return present + late + absent; }
  qint64 attended() const { return present + late; }
  // attended of marked, to the nearest whole number (halves away from zero); 0 with nothing marked
  qint64 pct() const;
  Tally &operator+=(const Tally &o);
  bool operator==(const Tally &) const = default;
};

// "2024-02" -> "2024-02-01" … "2024-02-29"
QStringList monthDates(const QString &month);

struct MonthRow {
  QStringList cells; // "P", "L", "A", "H" or ""
  Tally tally;
};
using MonthMarks = QHash<QString, QString>; // person id + "|" + day key -> status
using Holidays = QMap<QString, QString>;    // day key -> name

MonthRow monthlyRow(const QString &studentId, const QStringList &days, const MonthMarks &marks, const Holidays &holidays);
// The marks of rows keyed by person and the first ten characters of the date; a later row wins.
MonthMarks monthMarksOf(const std::vector<Json> &rows);

// class id -> tally: a record counts for the class of its student's current section, else of
// its own section; a record with neither is left out.
QHash<QString, Tally> classTallies(const std::vector<Json> &records, const std::vector<Json> &sections,
                                   const std::vector<StudentRecord> &students);
QHash<QString, Tally> tallyByPerson(const std::vector<Json> &records);

// Each holiday row's days, first to last, by name ("Holiday" without one); a later row wins
// on a shared day; a row without a readable first day adds nothing. Stops past 5000 days.
Holidays holidayDates(const std::vector<Json> &rows);

} // namespace kavrel::attendance
