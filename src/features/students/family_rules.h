#pragma once
// Guardians, parent-teacher meetings and ratings: the small rules their screens follow.
#include "core/academic/school_hours.h"
#include "core/values/json.h"
#include "core/values/kv.h"
#include "core/values/models.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace kavrel::students {

// ---- guardians
QString guardianName(const Json &g);
QString guardianRelation(const Json &g); // "guardian" unless one of the four values
Json guardianBody(const QString &first, const QString &last, const QString &relation, const QString &phone,
                  const QString &email);
// Section id -> "<class name> <section name>".
QHash<QString, QString> sectionLabels(const std::vector<Json> &classes, const std::vector<Json> &sections);
bool guardianMatches(const Json &g, const QString &query);
int linkedPupils(const std::vector<Json> &guardians);
QStringList guardianExportHeader();
QList<QStringList> guardianExportRows(const std::vector<Json> &visible, const std::vector<StudentRecord> &students,
                                      const QHash<QString, QString> &labels);
// The first 8 students whose name holds the query (the first 8 for an empty one).
std::vector<StudentRecord> studentMatches(const std::vector<StudentRecord> &students, const QString &query);

// ---- meetings
QString meetingStatus(const Json &m); // lower-cased, "scheduled" when missing
KvTone meetingTone(const QString &status);
// The meeting's start on the school's clock, "29 Dec 2026, 10:00 am", as the teacher's and the
// family's meeting pages show it; a day alone, or a text that is no date-time, shows as it is.
QString meetingTimeText(const QString &scheduledAt, const SchoolHours &hours);
QString closeSheetStatus(const Json &m);
// The booking's moment as the school's clock reads it, in the same words.
QString bookingTimeText(const QDateTime &instant, const SchoolHours &hours);
// UTC ISO text ending in "Z", keeping the seconds and fractions the value holds.
QString bookingIso(const QDateTime &t);

// ---- ratings
QString ratingCategoryLabel(const QString &key);
std::optional<double> ratingNumber(const Json &v);
QString outOfTen(std::optional<double> v, bool doubled);
Argb ratingColor(double average);

} // namespace kavrel::students
