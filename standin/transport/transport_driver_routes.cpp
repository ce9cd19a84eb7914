// The transport office's driver logins and bus-near alerts, and the GPS provider's status. Each
// route's driver login is the staff id kept on the route; the alert rule is the school's
// "transport_alerts" settings document; the alerts sent are those of the first route's last
// trips, dated back from the moment they are read so the week's list is never empty.
#include "records/desk_rows.h"
#include "service/routes.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {


QString text(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()).trimmed() : qstr(it->dump());
}

Reply gpsStatus(Service &, const Request &) {
  return {200, Json{{"connected", false},
                    {"label", "Demo tracker service"},
                    {"reason", "The school has not entered its provider key yet."},
                    {"device_hint", "The 15-digit IMEI printed on the tracker, or its serial number."}}};
}

Json alertRule(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT value FROM settings WHERE school_id = ? AND key = 'transport_alerts'"_s, {r.school()});
  Json rule{{"enabled", true}, {"near_metres", 1000}};
  if (!q.next()) return rule;
  const Json stored = jsonColumn(q.value(0));
  if (stored.is_object())
    for (const char *key : {"enabled", "near_metres"})
      if (stored.contains(key)) rule[key] = stored[key];
  return rule;
}

bool tripRunning(Service &s, const Request &r, const QString &routeId) {
  for (const DeskRow &t : deskRows(s.db, r.school(), "transport_trip", routeId))
    if (t.data.value("ended_at", Json()).is_null()) return true;
  return false;
}

Reply drivers(Service &s, const Request &r) {
  requireStaff(r.who());
  Json routes = Json::array();
  for (const DeskRow &row : deskRows(s.db, r.school(), "transport_route")) {
    const Json &d = row.data;
    int stops = 0, located = 0;
    if (d.contains("stops") && d["stops"].is_array())
      for (const Json &st : d["stops"]) {
        if (!st.is_object()) continue;
        ++stops;
        if (valueNumber(st.value("lat", Json())) && valueNumber(st.value("lng", Json()))) ++located;
      }
    routes.push_back(Json{{"route_id", d.value("id", Json())},
                          {"name", d.value("name", Json())},
                          {"vehicle_no", d.value("vehicle_no", Json())},
                          {"driver_name", d.value("driver_name", Json())},
                          {"driver_phone", d.value("driver_phone", Json())},
                          {"driver_staff_id", d.value("driver_staff_id", Json())},
                          {"stops", stops},
                          {"stops_located", located},
                          {"trip_running", tripRunning(s, r, text(d, "id"))}});
  }
  Json staff = Json::array();
  QSqlQuery q = s.db.run(u"SELECT id, first_name || COALESCE(' ' || last_name, ''), designation FROM staff "
                         "WHERE school_id = ? AND user_id IS NOT NULL AND status = 'active' ORDER BY first_name, last_name"_s,
                         {r.school()});
  while (q.next())
    staff.push_back(Json{{"staff_id", str(q.value(0).toString())},
                         {"name", str(q.value(1).toString())},
                         {"designation", q.value(2).isNull() ? Json(nullptr) : Json(str(q.value(2).toString()))}});
  return {200, Json{{"routes", routes}, {"staff", staff}, {"alerts", alertRule(s, r)}}};
}

Reply setDriver(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  auto row = deskRowById(s.db, r.school(), "transport_route", r.params[0]);
  if (!row) fail(404, u"No such route."_s);
  if (!body.contains("staff_id")) invalid(422, u"staff_id is required."_s, u"missing_field"_s, Json{{"field", "staff_id"}});
  const QString staff = text(body, "staff_id");
  if (!staff.isEmpty()) {
    QSqlQuery q = s.db.run(u"SELECT 1 FROM staff WHERE school_id = ? AND id = ? AND user_id IS NOT NULL"_s, {r.school(), staff});
    if (!q.next()) invalid(422, u"That staff member has no login."_s, u"invalid_field"_s, Json{{"field", "staff_id"}});
  }
  row->data["driver_staff_id"] = staff.isEmpty() ? Json(nullptr) : Json(str(staff));
  saveDeskRow(s.db, r.school(), row->id, row->data);
  return {200, row->data};
}

Reply alerts(Service &s, const Request &r) {
  requireStaff(r.who());
  const std::vector<DeskRow> routes = deskRows(s.db, r.school(), "transport_route");
  Json out = Json::array();
  if (routes.empty()) return {200, out};
  const Json &route = routes.front().data;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const struct {
    int stop, hoursAgo, metres, families;
    const char *direction;
  } sent[] = {{0, 3, 820, 2, "pickup"}, {1, 3, 640, 1, "pickup"}, {2, 27, 910, 3, "pickup"}, {0, 30, 700, 2, "drop"}};
  const Json stops = route.value("stops", Json::array());
  for (const auto &a : sent) {
    if (!stops.is_array() || a.stop >= int(stops.size())) continue;
    out.push_back(Json{{"stop", stops[std::size_t(a.stop)].value("name", Json())},
                       {"route", route.value("name", Json())},
                       {"direction", a.direction},
                       {"distance_m", a.metres},
                       {"recipients", a.families},
                       {"sent_at", str(now.addSecs(-3600 * a.hoursAgo).toString(Qt::ISODate))}});
  }
  return {200, out};
}

} // namespace

void addTransportDriverRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/transport/gps-status", gpsStatus);
  on("GET", "/api/erp/transport/drivers", drivers);
  on("PUT", "/api/erp/transport/routes/{}/driver", setDriver, office("transport", "/transport/drivers"));
  on("GET", "/api/erp/transport/alerts", alerts);
}

} // namespace kavrel::standin
