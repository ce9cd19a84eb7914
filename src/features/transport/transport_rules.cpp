#include "features/transport/transport_rules.h"

#include "core/values/field_read.h"
#include "core/values/platform_format.h"

#include <cmath>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

QString txt(const Json &v) {
  if (v.is_null()) return {};
  const QString t = (v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump())).trimmed();
  return t == u"null"_s ? QString() : t;
}

static QString member(const Json &map, const char *key) {
  return map.is_object() && map.contains(key) ? txt(map[key]) : QString();
}

std::vector<RouteStop> routeStops(const Json &route) {
  std::vector<RouteStop> out;
  if (!route.is_object() || !route.contains("stops") || !route["stops"].is_array()) return out;
  for (const Json &s : route["stops"]) {
    if (!s.is_object()) continue;
    const QString time = member(s, "time");
    out.push_back({member(s, "name"), time.isEmpty() ? std::nullopt : std::optional<QString>(time)});
  }
  return out;
}

int assignedTo(const QString &routeId, const std::vector<Json> &assignments) {
  int n = 0;
  for (const Json &a : assignments) n += member(a, "route_id") == routeId ? 1 : 0;
  return n;
}

std::optional<int> seatsFor(const Json &vehicleNo, const std::vector<Json> &vehicles) {
  const QString key = txt(vehicleNo).toLower();
  if (key.isEmpty()) return std::nullopt;
  for (const Json &row : vehicles) {
    const Json data = row.is_object() && row.contains("data") && row["data"].is_object() ? row["data"] : Json::object();
    if (member(data, "number").toLower() != key) continue;
    const std::optional<double> seats = fieldNumber(data, "seats");
    const double whole = seats && std::isfinite(*seats) ? std::trunc(*seats) : 0;
    if (whole > 0 && whole < 100000) return int(whole);
    return std::nullopt;
  }
  return std::nullopt;
}

TransportKpis transportKpis(const std::vector<Json> &routes, const std::vector<Json> &assignments) {
  TransportKpis k;
  k.routes = int(routes.size());
  k.assigned = int(assignments.size());
  for (const Json &r : routes) {
    const bool inactive = r.is_object() && r.contains("is_active") && r["is_active"].is_boolean() && !r["is_active"].get<bool>();
    k.activeRoutes += inactive ? 0 : 1;
    k.stops += int(routeStops(r).size());
  }
  return k;
}

QString money(const Json &v) {
  const std::optional<double> n = v.is_null() ? std::optional<double>(0) : fieldNumber(Json{{"v", v}}, "v");
  return n && *n > 0 && std::isfinite(*n) ? platformInr(*n) : u"—"_s;
}

} // namespace kavrel::transport
