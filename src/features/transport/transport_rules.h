#pragma once
// The plain rules of the transport office screens: a route's stops, its riders and seats, and
// the figures over all routes. They read routes, assignments and vehicle records as the server
// sends them and make no request.
#include "core/values/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel::transport {

// A value as trimmed text; null, and the text "null", give "".
QString txt(const Json &v);

struct RouteStop {
  QString name;
  std::optional<QString> time; // "HH:MM", none when blank
};
// The route's `stops` in order; entries that are not objects are skipped.
std::vector<RouteStop> routeStops(const Json &route);

// The assignments whose `route_id`, as text, is `routeId`.
int assignedTo(const QString &routeId, const std::vector<Json> &assignments);

// The seats of the first vehicle record whose `number` matches (trimmed, any case); none when
// no vehicle gives a whole number above 0.
std::optional<int> seatsFor(const Json &vehicleNo, const std::vector<Json> &vehicles);

struct TransportKpis {
  int activeRoutes = 0, assigned = 0, routes = 0, stops = 0;
};
TransportKpis transportKpis(const std::vector<Json> &routes, const std::vector<Json> &assignments);

// Whole rupees with the rupee sign when above 0, else "—"; text that reads as a number counts.
QString money(const Json &v);

} // namespace kavrel::transport
