// The transport office's driver logins and bus-near alerts, and the GPS provider's status. Each
// route's driver login is the staff id kept on the route; the alert rule is the school's
// "transport_alerts" settings document; the alerts sent are those the trips recorded as they
// told the families (transport_routes.cpp).
#include "records/desk_rows.h"
#include "service/routes.h"
#include "transport/transport_riders.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {


// Gives an empty string for a missing key and for null, trimmed text for a string, and the JSON
// text for other types, so the number 12 reads as "12". Callers can therefore take an empty result
// as "nothing entered".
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

// Trip rows are filed under their route's id, so the lookup reads one route's trips. A trip counts
// as running while `ended_at` is null or absent; the first such trip settles the answer.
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
        // What is tested is whether a number was read, not its value, so a coordinate of 0 still
        // counts as located. One coordinate without the other does not.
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
  // Joining text to NULL gives NULL in SQL, so a missing last name falls back to '' and leaves no
  // trailing space. People without a login are left out because setDriver refuses them.
  QSqlQuery q = s.db.run(u"SELECT id, first_name || COALESCE(' ' || last_name, ''), designation FROM staff "
                         "WHERE school_id = ? AND user_id IS NOT NULL AND status = 'active' ORDER BY first_name, last_name"_s,
                         {r.school()});
  while (q.next())
    staff.push_back(Json{{"staff_id", str(q.value(0).toString())},
                         {"name", str(q.value(1).toString())},
                         {"designation", q.value(2).isNull() ? Json(nullptr) : Json(str(q.value(2).toString()))}});
  return {200, Json{{"routes", routes}, {"staff", staff}, {"alerts", transport::alertRule(s.db, r.school())}}};
}

Reply setDriver(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  auto row = deskRowById(s.db, r.school(), "transport_route", r.params[0]);
  if (!row) fail(404, u"No such route."_s);
  // The key has to be present: an explicit null or blank takes the driver off the route, while a
  // body that left the key out by mistake must not do so.
  if (!body.contains("staff_id")) invalid(422, u"staff_id is required."_s, u"missing_field"_s, Json{{"field", "staff_id"}});
  const QString staff = text(body, "staff_id");
  if (!staff.isEmpty()) {
    // Looked up before the row is touched, so a refused id leaves the previous driver in place.
    // The school is part of the condition, which keeps another school's staff off this route.
    QSqlQuery q = s.db.run(u"SELECT 1 FROM staff WHERE school_id = ? AND id = ? AND user_id IS NOT NULL"_s, {r.school(), staff});
    if (!q.next()) invalid(422, u"That staff member has no login."_s, u"invalid_field"_s, Json{{"field", "staff_id"}});
  }
  row->data["driver_staff_id"] = staff.isEmpty() ? Json(nullptr) : Json(str(staff));
  saveDeskRow(s.db, r.school(), row->id, row->data);
  return {200, row->data};
}

// The alerts sent in the last `days` days (7 unless asked, 1 to 366), newest first; each names
// its route as the route is named now.
Reply alerts(Service &s, const Request &r) {
  requireStaff(r.who());
  // Text that is no number converts to 0 and is then raised to 1; 1000 comes down to 366.
  const int days = std::clamp(r.query.hasQueryItem(u"days"_s) ? r.query.queryItemValue(u"days"_s).toInt() : 7, 1, 366);
  const QDateTime since = QDateTime::currentDateTimeUtc().addDays(-days);
  QHash<QString, Json> names;
  // Names are gathered once, so each alert below needs a hash lookup instead of another read of
  // the routes.
  for (const DeskRow &route : deskRows(s.db, r.school(), "transport_route")) names.insert(text(route.data, "id"), route.data["name"]);
  std::vector<Json> sent;
  // newest first, the later of two sent in one second first as well
  const std::vector<DeskRow> recorded = deskRows(s.db, r.school(), "transport_alert");
  // Walked from the back so that the later row of two with the same `sent_at` comes first; the
  // stable sort below keeps that order for equal times.
  for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
    const DeskRow &a = *it;
    const QDateTime at = QDateTime::fromString(text(a.data, "sent_at"), Qt::ISODate);
    // An alert whose time can't be read has no place in a dated list and is skipped. One sent
    // exactly at the cutoff stays.
    if (!at.isValid() || at < since) continue;
    Json row{{"stop", a.data.value("stop", Json())},
             {"route", names.value(text(a.data, "route_id"), a.data.value("route", Json()))},
             {"direction", a.data.value("direction", Json())},
             {"distance_m", a.data.value("distance_m", Json())},
             {"recipients", a.data.value("recipients", Json(0))},
             {"sent_at", a.data.value("sent_at", Json())}};
    sent.push_back(std::move(row));
  }
  // Comparing the text is comparing the time, because `sent_at` is written in UTC in one ISO
  // layout, year first. A sort that isn't stable could undo the order of equal seconds.
  std::stable_sort(sent.begin(), sent.end(), [](const Json &a, const Json &b) { return text(a, "sent_at") > text(b, "sent_at"); });
  Json out = Json::array();
  for (Json &row : sent) out.push_back(std::move(row));
  return {200, out};
}

} // namespace

void addTransportDriverRoutes(Router &router, Service &s) {
  // The handler keeps a reference to the service and a copy of the function pointer, so the
  // service has to outlive the router. A route registered without a rule of its own gets
  // Access::school.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/transport/gps-status", gpsStatus);
  on("GET", "/api/erp/transport/drivers", drivers);
  on("PUT", "/api/erp/transport/routes/{}/driver", setDriver, office("transport", "/transport/drivers"));
  on("GET", "/api/erp/transport/alerts", alerts);
}

} // namespace kavrel::standin
