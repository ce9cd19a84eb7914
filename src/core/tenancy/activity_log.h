#pragma once
// The platform's audit trail as the security page reads it: its figures, its search, the
// texts of a row and the CSV line of an event.
#include "core/values/json.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavrel {

struct ActivityStats {
  int events = 0;
  int today = 0;  // events whose time falls on `today` in local time
  int actors = 0; // distinct actor addresses; events without one are not counted
  int areas = 0;  // distinct first segments of the action ("auth" of "auth.login")
  bool operator==(const ActivityStats &) const = default;
};
ActivityStats activityStats(const std::vector<Json> &events, QDate today);

// The area of an event: its action up to the first "."; "" without an action.
QString activityArea(const Json &event);
// Whether the trimmed, lower-cased query is in the action, the actor or the target type.
bool activityMatches(const Json &event, const QString &query);
// The row's subtitle: the actor ("System" without one) and the target type in words with the first
// eight characters of its id.
QString activitySubtitle(const Json &event);
// A server time in local time as "5 Mar, 14:07"; "" when it cannot be read.
QString platformStamp(const QString &iso);

QStringList activityCsvHeader();
// created_at, action, actor, target type and id as received, and the detail as JSON text.
QStringList activityCsvRow(const Json &event);

} // namespace kavrel
