#pragma once
// The plain rules of the transport forms: stops typed one per line, the route body, and the
// stop checks of an assignment and of a recorded position.
#include "core/values/json.h"

#include <QStringList>
#include <optional>

namespace kavrel::forms {

// "Name @ HH:MM" lines; empty lines dropped; a stop without a time gets a null `time`.
Json parseStops(const QString &text);

// name, vehicle_no, driver_name, driver_phone (left out when empty), fare (0 when none), stops.
Json routeBody(const Json &values);

// The trimmed `name` of each map in a list that has a non-empty one; nothing else.
QStringList stopNames(const Json &stops);

// The pickup stop as the route writes it, or the sentence for the first problem; on a route
// without stops any choice (or none) passes.
struct StopPick {
  std::optional<QString> stop;    // as the route writes it; nothing when none was given
  std::optional<QString> problem; // the sentence, when the choice is not one of the stops
};
StopPick pickupStopFor(const QString &chosen, const QStringList &routeStops);
// The last stop of a position: any text when the route has no stop names, else one of them
// ignoring case.
StopPick lastStopFor(const QString &typed, const QStringList &routeStops);

// student_id, route_id, stop_name (when known), drop_stop_name (when given and not the pickup).
Json assignmentBody(const QString &studentId, const QString &routeId, const QString &pickup, const QString &drop);

// lat, lng, last_stop when given; nothing when either is not a number.
std::optional<Json> pingBody(const Json &values, const QString &lastStop);

} // namespace kavrel::forms
