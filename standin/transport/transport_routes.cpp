// Bus routes with their stops, the students riding them, each bus's tracking status and the
// family's own bus. The demo school's buses, drivers and stoppages are generic records; routes,
// assignments, trips, reported positions and the bus-near alerts sent are desk rows. A bus's
// status is worked out from the positions reported for it (a driver's phone, or the office by
// hand); a bus nothing has reported for has no signal.
#include "college/college_desk.h"
#include "home/bell.h"
#include "records/desk_rows.h"
#include "service/paging.h"
#include "home/audit_trail.h"
#include "service/routes.h"
#include "service/seed_parts.h"
#include "transport/transport_riders.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Dereferences the caller's school id, so it is meant for requests whose caller belongs to a
// school. The desk row reads and writes of the handlers below are bounded by this id.
QString schoolTransport(const Request &r) { return *r.who().schoolId; }

// A missing key, null and blank text all come back empty, which is why the handlers test isEmpty()
// for a required field. A number comes back as its JSON text, 7 as "7".
QString textTransport(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()).trimmed() : qstr(it->dump());
}

// One demo vehicle together with its driver; the seeding splits the two into separate records.
// `number` is what links a route to its vehicle.
struct Bus {
  const char *name, *number, *model, *gps;
  int seats;
  const char *driver, *licence, *aadhaar, *phone, *age;
};
// The place in this table is also the place in `stopsOf`, `fares` and `routeNames`: entry 0 is the
// bus, stops, fare and name of route-1. Another demo route needs a row in each table and a wider
// loop in the seeding.
constexpr Bus buses[] = {
    {"Bus 1", "KA-01-F-4421", "Tata Starbus", "GPS-101", 40, "Ramesh Gowda", "KA0120190012345", "234567890123",
     "9845012345", "46"},
    {"Bus 2", "KA-05-G-1187", "Ashok Leyland Lynx", "GPS-102", 32, "Suresh Naik", "KA0520150034567", "345678901234",
     "9845067890", "39"},
    {"Bus 3", "KA-02-C-4321", "Force Traveller", "N/A", 17, "Imran Pasha", "KA0320170056789", "456789012345",
     "9845098765", "52"},
};
struct Stop {
  const char *name, *time;
  double lat, lng;
};
// The school gate stands last in each list on purpose: the seeding places riders at the first
// three stops, so a reordered list would have children boarding at the school.
constexpr Stop stopsOf[3][4] = {
    {{"Ashoka Pillar", "07:10", 12.9250, 77.5838},
     {"Sony World Signal", "07:20", 12.9362, 77.5800},
     {"Lalbagh West Gate", "07:30", 12.9507, 77.5848},
     {"School Gate", "07:45", 12.9716, 77.5946}},
    {{"Forum Mall", "07:05", 12.9346, 77.6112},
     {"Madiwala Market", "07:18", 12.9226, 77.6174},
     {"Richmond Circle", "07:32", 12.9653, 77.6011},
     {"School Gate", "07:45", 12.9716, 77.5946}},
    {{"Malleswaram 8th Cross", "07:15", 13.0035, 77.5709},
     {"Sankey Tank", "07:25", 13.0090, 77.5750},
     {"Cubbon Park", "07:38", 12.9763, 77.5929},
     {"School Gate", "07:45", 12.9716, 77.5946}},
};
constexpr double fares[] = {1200, 1500, 950};
constexpr const char *routeNames[] = {"Route 1 · Jayanagar", "Route 2 · Koramangala", "Route 3 · Malleswaram"};
// An index into `routeIds`, `stopsOf` and `routeNames`, not a bus number.
constexpr int bus = 0; // the route whose past trips the demo holds

// `order` becomes seconds after midnight UTC, so the third record is stamped 00:00:03. Distinct
// stamps matter because vehicleOf reads vehicles by `created_at`.
void addRecord(Db &db, const QString &schoolTransport, const QString &kind, const Json &data, int order) {
  const QString stamp = QDate(2026, 4, 1).startOfDay(Qt::UTC).addSecs(order).toString(Qt::ISODateWithMs);
  db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
         {newId(), schoolTransport, kind, jsonText(data), stamp, stamp});
}

// Fills the demo school with vehicles, drivers, stoppages, routes, riders, two requests and past
// trips. It does nothing when the demo school is absent or has been seeded already, so it can run
// at each start.
void seedRoutesAndRiders(Db &db) {
  QSqlQuery q = db.run(u"SELECT id FROM schools WHERE slug = 'kavreldemo'"_s);
  if (!q.next()) return;
  // This local hides the function of the same name: seeding has no request from which to read the
  // school.
  const QString schoolTransport = q.value(0).toString();
  // The marker row decides, not the presence of routes: an office that deletes the demo routes
  // doesn't get them back.
  if (!deskRows(db, schoolTransport, "transport_seeded").empty()) return;
  // the demo teacher holds the third route's driver login, so the driver's page has a route
  QSqlQuery t = db.run(u"SELECT st.id FROM staff st JOIN users u ON u.id = st.user_id "
                       "WHERE st.school_id = ? AND u.email LIKE 'teacher@demo.%'"_s,
                       {schoolTransport});
  // Without a demo teacher this stays empty, and the third route then has no driver, since
  // staffOf's empty result is refused wherever a driver is checked.
  const QString demoTeacher = t.next() ? t.value(0).toString() : QString();
  // Rows and marker are written in one atomic block, so a failure halfway should not leave a
  // half-filled school that is marked as done.
  db.atomically([&] {
    // Runs on across vehicles, drivers and stoppages, so no two of these records share a stamp.
    int order = 0;
    // Each flag lets one request of its sort through: `waiting` the undecided one, `asked` the
    // approved one.
    bool asked = false, waiting = false;
    QStringList routeIds;
    for (int i = 0; i < 3; ++i) {
      const Bus &b = buses[i];
      addRecord(db, schoolTransport, u"transport-vehicle"_s,
                Json{{"name", b.name}, {"number", b.number}, {"model", b.model}, {"gpsId", b.gps},
                     {"seats", b.seats}, {"attendantName", i == 0 ? "Lakshmi Devi" : ""},
                     {"attendantPhone", i == 0 ? "9845011122" : ""}, {"enabled", true}},
                ++order);
      addRecord(db, schoolTransport, u"transport-driver"_s,
                Json{{"name", b.driver}, {"license", b.licence}, {"aadhaar", b.aadhaar}, {"phone", b.phone},
                     {"email", "N/A"}, {"age", b.age}, {"address", "Bengaluru"}},
                ++order);
      Json stops = Json::array();
      for (const Stop &st : stopsOf[i]) {
        // The seeded stops carry no position of their own; stopPoints finds it through the
        // stoppage record of the same name, so the two names must agree.
        stops.push_back(Json{{"name", st.name}, {"time", st.time}});
        // The school gate is on all three routes but gets one stoppage, from the first route. That
        // makes 4 + 3 + 3 = 10 records.
        if (i == 0 || std::string(st.name) != "School Gate")
          addRecord(db, schoolTransport, u"transport-stoppage"_s,
                    Json{{"name", st.name}, {"lat", str(QString::number(st.lat, 'f', 4))},
                         {"lng", str(QString::number(st.lng, 'f', 4))}, {"enabled", true}},
                    ++order);
      }
      // the ids and names the seeded transport fees name
      const QString id = u"route-"_s + QString::number(i + 1);
      routeIds << id;
      // The argument after the kind is what a row is filed under. Routes use an empty one; trips,
      // positions and alerts use the route's id; seats and requests use the student's id. deskRows
      // finds rows by the same value, so both sides must agree.
      insertDeskRow(db, schoolTransport, "transport_route", QString(),
                    Json{{"id", str(id)}, {"name", routeNames[i]},
                         {"vehicle_no", b.number}, {"driver_name", b.driver}, {"driver_phone", b.phone},
                         {"fare", qint64(fares[i])}, {"is_active", true}, {"stops", stops},
                         {"driver_staff_id", i == 2 ? Json(str(demoTeacher)) : Json(nullptr)}});
    }
    // the demo family's and the demo student's children ride, and one in fifteen of the rest
    QSqlQuery kids = db.run(
        u"SELECT st.id, st.first_name || COALESCE(' ' || st.last_name, ''), st.admission_no, "
        "EXISTS (SELECT 1 FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id "
        "        JOIN users u ON u.id = g.user_id WHERE sg.student_id = st.id AND u.email LIKE 'parent@demo.%'), "
        "st.user_id IS NOT NULL "
        "FROM students st WHERE st.school_id = ? AND st.status = 'active' ORDER BY st.admission_no"_s,
        {schoolTransport});
    // `n` is the child's place in the whole list, `seated` counts those given a seat. The first
    // picks one in fifteen, the second spreads them over routes and stops.
    int n = 0, seated = 0;
    QHash<QString, QStringList> boarding; // the first route's riders by their stop
    while (kids.next()) {
      const bool parentsChild = kids.value(3).toBool();
      // A student who has a login counts as family here as well, so she is seated whatever her
      // place in the list.
      const bool family = parentsChild || kids.value(4).toBool();
      // Places 0, 15, 30 and so on get through; `n` must still advance for a skipped child or the
      // count would stick.
      if (!family && n % 15 != 0) {
        ++n;
        continue;
      }
      // riders spread over the routes and their stops in turn (n alone would put every one of
      // the one-in-fifteen on the first route)
      const int route = seated % 3;
      // Riders 0, 1 and 2 take the first stop of routes 0, 1 and 2; riders 3 to 5 the second stop;
      // rider 9 is back at the first. The last % 3 never yields index 3, the school gate.
      const Stop &pickup = stopsOf[route][(seated / 3) % 3];
      // Raised here, so the expressions further down use `seated - 1` for the rider in hand.
      ++seated;
      // Kept for the past alerts below, whose `recipients` is counted from the families boarding
      // at the stop.
      if (route == bus) boarding[QString::fromUtf8(pickup.name)] << kids.value(0).toString();
      insertDeskRow(db, schoolTransport, "transport_assignment", kids.value(0).toString(),
                    Json{{"id", str(newId())}, {"route_id", str(routeIds[route])},
                         {"student_id", str(kids.value(0).toString())}, {"student_name", str(kids.value(1).toString())},
                         {"admission_no", str(kids.value(2).toString())}, {"stop_name", pickup.name},
                         {"drop_stop_name", pickup.name}});
      if (!family && !waiting) {
        // one request the office has still to decide
        waiting = true;
        // The stop asked for is the next one along, wrapping round: rider 4 boards at index 1 and
        // asks for (4 / 3 + 1) % 3 = 2, and a rider at index 2 asks for 0.
        insertDeskRow(db, schoolTransport, "transport_request", kids.value(0).toString(),
                      Json{{"id", str(newId())}, {"status", "pending"}, {"student_id", str(kids.value(0).toString())},
                           {"student_name", str(kids.value(1).toString())}, {"kind", "change_stop"},
                           {"kind_label", "Change of stop"}, {"route_name", routeNames[route]},
                           {"current_stop", pickup.name}, {"new_stop", stopsOf[route][((seated - 1) / 3 + 1) % 3].name},
                           {"from_date", "2027-01-04"}, {"reason", "Grandparents pick up from the new stop"},
                           {"decision_note", nullptr}, {"created_at", "2026-12-28T08:15:00Z"}});
      }
      if (parentsChild && !asked) {
        // the family's earlier request, already decided by the office
        asked = true;
        // The two stops are the other way round from the pending request: `new_stop` is where the
        // child boards now, as an approval already carried out would leave it.
        insertDeskRow(db, schoolTransport, "transport_request", kids.value(0).toString(),
                      Json{{"id", str(newId())}, {"status", "approved"}, {"student_id", str(kids.value(0).toString())},
                           {"student_name", str(kids.value(1).toString())}, {"kind", "change_stop"},
                           {"kind_label", "Change of stop"}, {"route_name", routeNames[route]},
                           {"current_stop", stopsOf[route][((seated - 1) / 3 + 1) % 3].name}, {"new_stop", pickup.name},
                           {"from_date", "2026-12-01"}, {"reason", "We moved house"},
                           {"decision_note", "From the 1st of December"}, {"created_at", "2026-11-24T09:30:00Z"}});
      }
      ++n;
    }
    // the first route's trips of the last two days, ended, with the alerts they sent: its families
    // were told on the day, before this demo began, so their bells hold no row of them
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
      int hoursAgo;
      const char *direction;
      std::initializer_list<std::pair<int, int>> alerts; // stop, metres away
    } trips[] = {{30, "drop", {{0, 700}}}, {27, "pickup", {{2, 910}}}, {3, "pickup", {{0, 820}, {1, 640}}}};
    for (const auto &t : trips) {
      const QString trip = newId();
      const QDateTime started = now.addSecs(-3600 * t.hoursAgo);
      // The end is set 50 minutes after the start. As the latest trip began three hours ago, none
      // of them is still running, and a driver can start one at once.
      insertDeskRow(db, schoolTransport, "transport_trip", routeIds[bus],
                    Json{{"id", str(trip)}, {"route_id", str(routeIds[bus])}, {"direction", t.direction},
                         {"started_at", str(started.toString(Qt::ISODate))},
                         {"ended_at", str(started.addSecs(50 * 60).toString(Qt::ISODate))}});
      // Alerts of a trip come at 9 and then 18 minutes after its start. A stop passed over for
      // want of families does not move the clock.
      int minute = 0;
      for (const auto &[stop, metres] : t.alerts) {
        const QString name = QString::fromUtf8(stopsOf[bus][stop].name);
        const int families = int(transport::familiesOf(db, schoolTransport, boarding.value(name)).size());
        // Mirrors alertNearStops, which writes no alert row when nobody was told.
        if (families == 0) continue;
        insertDeskRow(db, schoolTransport, "transport_alert", routeIds[bus],
                      Json{{"id", str(newId())}, {"trip_id", str(trip)}, {"route_id", str(routeIds[bus])},
                           {"route", routeNames[bus]}, {"stop", str(name)}, {"direction", t.direction},
                           {"distance_m", metres}, {"recipients", families},
                           {"sent_at", str(started.addSecs(60 * (minute += 9)).toString(Qt::ISODate))}});
      }
    }
    // Written last, once the rest is in place, because this row is what stops the next run.
    insertDeskRow(db, schoolTransport, "transport_seeded", QString(), Json{{"id", str(newId())}});
  });
}

// Cuts the page after the whole list is built, so the total counts every row. With 45 rows, offset
// 40 and limit 20 the slice holds rows 40 to 44; an offset past the end gives an empty slice with
// the total still 45.
Json paged(const Request &r, Json rows) {
  const Page page = pageOf(r);
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[i]);
  return pagedReply(std::move(slice), qint64(rows.size()), page);
}

Json rowsOf(Service &s, const Request &r, const char *kind) {
  Json rows = Json::array();
  for (const DeskRow &row : deskRows(s.db, schoolTransport(r), kind)) rows.push_back(row.data);
  return rows;
}

// Ends the request with 404 when this school has no such route, so callers go on without a test.
// The row returned is a copy: changes to it count only after saveDeskRow.
DeskRow routeRow(Service &s, const Request &r, const QString &id) {
  auto row = deskRowById(s.db, schoolTransport(r), "transport_route", id);
  if (!row) fail(404, u"No such route."_s);
  return *row;
}

// Matches by school and id and ignores the kind, so the id must come from a row the caller has
// just read as the kind it means to delete.
void deleteRow(Service &s, const Request &r, const QString &id) {
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolTransport(r), id});
}

Reply routes(Service &s, const Request &r) { return {200, paged(r, rowsOf(s, r, "transport_route"))}; }

// Name, stops and the rest of a route as the office sent them; a new route names its bus by
// `vehicle_no`, and a missing fare is none.
Json routeBody(const Json &body, Json route) {
  // Only keys that were sent are written over `route`, which lets the same function serve a new
  // route (over defaults) and an edit (over the stored row). An explicit null clears the field.
  for (const char *key : {"name", "vehicle_no", "driver_name", "driver_phone"})
    if (body.contains(key)) route[key] = body[key].is_null() ? Json(nullptr) : Json(str(textTransport(body, key)));
  if (body.contains("fare")) {
    // Null is accepted and becomes 0, while a value that gives no number is refused. Both ends of
    // the range are allowed.
    const std::optional<double> fare = valueNumber(body["fare"]);
    if (!body["fare"].is_null() && (!fare || *fare < 0 || *fare > 1e7))
      invalid(422, u"The fare must be a number of rupees from 0 to 1,00,00,000."_s, u"invalid_field"_s, Json{{"field", "fare"}});
    // whole rupees go back as integers, as the server sends them
    const double f = fare.value_or(0);
    route["fare"] = f == std::floor(f) ? Json(qint64(f)) : Json(f);
  }
  // A value that is not a boolean reads as true, so an odd one can't switch a route off.
  if (body.contains("is_active")) route["is_active"] = body["is_active"].is_boolean() ? body["is_active"].get<bool>() : true;
  if (body.contains("stops")) {
    if (!body["stops"].is_array()) invalid(422, u"stops must be a list."_s, u"invalid_field"_s, Json{{"field", "stops"}});
    // the stops stored before, by name: a stop sent without its position keeps the one it had
    QHash<QString, Json> stored;
    // When two stored stops share a name, the first one's position is the one kept.
    for (const Json &stop : route.value("stops", Json::array()))
      if (stop.is_object() && !stored.contains(textTransport(stop, "name"))) stored.insert(textTransport(stop, "name"), stop);
    Json stops = Json::array();
    // Entries that are no object or have no name are left out without an error, since seats refer
    // to a stop by its name.
    for (const Json &stop : body["stops"])
      if (stop.is_object() && !textTransport(stop, "name").isEmpty()) {
        const QString name = textTransport(stop, "name");
        // Each stop is built anew from name, time and position; other keys sent with it are not
        // stored.
        Json kept{{"name", str(name)},
                  {"time", textTransport(stop, "time").isEmpty() ? Json(nullptr) : Json(str(textTransport(stop, "time")))}};
        // a stop placed on the map keeps its position
        for (const char *key : {"lat", "lng"})
          if (stop.contains(key)) {
            const std::optional<double> v = valueNumber(stop[key]);
            // The second letter tells "lat" from "lng" and picks the limit: 95 is out of range as
            // a latitude and becomes null, but is kept as a longitude.
            kept[key] = v && std::abs(*v) <= (key[1] == 'a' ? 90 : 180) ? Json(*v) : Json(nullptr);
          } else if (const Json was = stored.value(name, Json::object()); was.contains(key)) {
            // The old position is found by name, so a stop sent under a new name without its
            // position has none afterwards.
            kept[key] = was[key];
          }
        stops.push_back(kept);
      }
    // The list replaces the old one whole; a stop not sent is off the route.
    route["stops"] = stops;
  }
  if (body.contains("gps_device_id"))
    route["gps_device_id"] = textTransport(body, "gps_device_id").isEmpty() ? Json(nullptr) : Json(str(textTransport(body, "gps_device_id").left(64)));
  // Tested on the merged route, not on the body: an edit that leaves the name out passes with the
  // stored one, an edit that blanks it fails, and a new route, which starts with "", has to send
  // one.
  if (textTransport(route, "name").isEmpty()) invalid(422, u"Route Name is required."_s, u"missing_field"_s, Json{{"field", "name"}});
  return route;
}

// The defaults go in as the "stored" route, so routeBody fills the rest as it would for an edit.
// The id is made here, and routeBody copies no `id` from the body, so a caller can't choose it.
Reply createRoute(Service &s, const Request &r) {
  requireStaff(r.who());
  Json route = routeBody(requiredObject(r.body), Json{{"id", str(newId())}, {"name", ""}, {"vehicle_no", nullptr},
                                                      {"driver_name", ""}, {"driver_phone", nullptr}, {"fare", 0},
                                                      {"is_active", true}, {"stops", Json::array()}});
  insertDeskRow(s.db, schoolTransport(r), "transport_route", QString(), route);
  audit::record(s.db, schoolTransport(r), r.who(),
                {u"transport.route"_s, u"Route "_s + textTransport(route, "name") + u" added"_s, u"transport_route"_s, textTransport(route, "id")});
  return {201, route};
}

// Skips exactly the entries stopPoints skips and keeps a nameless stop as an empty string, so the
// two lists line up index by index. alertNearStops depends on that.
QStringList stopNames(const Json &route) {
  QStringList out;
  for (const Json &st : route.value("stops", Json::array()))
    if (st.is_object()) out << textTransport(st, "name");
  return out;
}

// A stop the edit takes off the route keeps its riders only by being renamed: on the route form
// and the wizard, a new name in the same place of the list carries their seats to it; a stop
// dropped while children board there (on Assign Stoppage's list, any stop taken off) is refused,
// naming the stop and its riders, and nothing changes.
Reply updateRoute(Service &s, const Request &r) {
  requireStaff(r.who());
  DeskRow row = routeRow(s, r, r.params[0]);
  // The route as it stood, kept for the comparison that decides whether the change is worth an
  // audit entry.
  const Json was = row.data;
  const QStringList before = stopNames(row.data);
  const Json &body = requiredObject(r.body);
  // Validation happens in here, ahead of any write, and works on the copy in `row`.
  row.data = routeBody(body, row.data);
  const QStringList after = stopNames(row.data);
  // Assign Stoppage sends the stops alone and renames nothing: what it takes off is dropped
  const bool stopsAlone = body.size() == 1 && body.contains("stops");
  QHash<QString, QString> renamed;
  QStringList dropped;
  // From A, B, C to A, D, C, stop B is renamed to D, which is new and in the same place. From A,
  // B, C to A, C, stop B is dropped: place 1 now holds C, which was there before.
  for (int i = 0; i < before.size(); ++i) {
    if (after.contains(before[i])) continue;
    if (!stopsAlone && i < after.size() && !before.contains(after[i])) renamed.insert(before[i], after[i]);
    else dropped << before[i];
  }
  const QString routeId = textTransport(row.data, "id");
  QStringList stranded;
  // Riders leaves out pupils who have left, so their kept seats don't stop the office from
  // dropping a stop.
  const std::vector<DeskRow> seated = transport::Riders(s.db, schoolTransport(r)).seats(routeId);
  // Goes through all the dropped stops before refusing, so the office sees every obstacle in one
  // message.
  for (const QString &stop : dropped) {
    QStringList names;
    for (const DeskRow &seat : seated)
      if (textTransport(seat.data, "stop_name") == stop || textTransport(seat.data, "drop_stop_name") == stop)
        names << textTransport(seat.data, "student_name");
    if (!names.isEmpty()) stranded << u"“"_s + stop + u"” still has riders: "_s + names.join(u", "_s);
  }
  if (!stranded.isEmpty())
    fail(409, stranded.join(u"; "_s) + u". Seat them at another stop before taking it off the route."_s);
  // a pupil who has left keeps her seat for her return, so hers moves with the rest
  for (DeskRow &seat : deskRows(s.db, schoolTransport(r), "transport_assignment")) {
    if (textTransport(seat.data, "route_id") != routeId) continue;
    bool moved = false;
    for (const char *key : {"stop_name", "drop_stop_name"})
      if (renamed.contains(textTransport(seat.data, key))) {
        // A new name never equals an old one here, so a seat can't be renamed twice in a row.
        seat.data[key] = str(renamed.value(textTransport(seat.data, key)));
        moved = true;
      }
    if (moved) saveDeskRow(s.db, schoolTransport(r), seat.id, seat.data);
  }
  saveDeskRow(s.db, schoolTransport(r), row.id, row.data);
  // Saving a form with nothing altered leaves no trace in the audit trail.
  if (!audit::same(row.data, was))
    audit::record(s.db, schoolTransport(r), r.who(),
                  {u"transport.route"_s, u"Route "_s + textTransport(row.data, "name") + u" changed"_s, u"transport_route"_s, row.id});
  return {200, row.data};
}

// Takes the route's seats away first, then the route itself. Trips, positions and sent alerts are
// not touched; the alerts list falls back on the route name stored with each.
Reply deleteRoute(Service &s, const Request &r) {
  requireStaff(r.who());
  const DeskRow gone = routeRow(s, r, r.params[0]);
  // Seats are filed under the student, so finding a route's seats means reading them all. Unlike
  // Riders::seats, this reaches the seats of pupils who have left as well.
  for (const DeskRow &a : deskRows(s.db, schoolTransport(r), "transport_assignment"))
    if (textTransport(a.data, "route_id") == r.params[0]) deleteRow(s, r, a.id);
  deleteRow(s, r, r.params[0]);
  audit::record(s.db, schoolTransport(r), r.who(),
                {u"transport.route"_s, u"Route "_s + textTransport(gone.data, "name") + u" removed"_s, u"transport_route"_s, gone.id});
  return {200, Json{{"ok", true}}};
}

// The seats of pupils on the roll, named as they are now; a seat of a pupil who has left is kept
// for her return and listed nowhere.
Reply assignments(Service &s, const Request &r) {
  Json rows = Json::array();
  for (const DeskRow &seat : transport::Riders(s.db, schoolTransport(r)).seats()) rows.push_back(seat.data);
  return {200, paged(r, rows)};
}

// One seat per student: assigning again moves the student to the new route. A route whose bus
// has a known capacity takes no child past it; a new stop on the route she rides is no new seat.
Reply assign(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString student = textTransport(body, "student_id"), routeId = textTransport(body, "route_id");
  if (student.isEmpty()) invalid(422, u"student_id is required."_s, u"missing_field"_s, Json{{"field", "student_id"}});
  // Answers 404 for a blank or unknown route before the pupil is looked up.
  const DeskRow route = routeRow(s, r, routeId);
  transport::Riders riders(s.db, schoolTransport(r));
  const transport::Pupil *pupil = riders.pupil(student);
  if (!pupil) fail(404, u"Student not found."_s);
  if (!pupil->onRoll) fail(409, pupil->name + u" has left the school. Mark the student active before giving a seat."_s);
  const QString pickup = textTransport(body, "stop_name");
  // A body with one stop means the same stop both ways.
  const QString drop = textTransport(body, "drop_stop_name").isEmpty() ? pickup : textTransport(body, "drop_stop_name");
  for (const QString &stop : {pickup, drop}) {
    // A seat may be given without a stop. Such a rider appears under `unassigned_stop` on the
    // driver's page.
    if (stop.isEmpty()) continue;
    bool onRoute = false;
    for (const Json &st : route.data["stops"]) onRoute = onRoute || textTransport(st, "name") == stop;
    if (!onRoute) invalid(422, u"“"_s + stop + u"” is not a stop of this route."_s, u"invalid_field"_s);
  }
  // Without a known capacity (no matching vehicle, or no seats above 0 on it) this whole test is
  // skipped and the seat is given.
  if (const std::optional<int> capacity = transport::seatsFor(s.db, schoolTransport(r), route.data)) {
    const std::vector<DeskRow> seated = riders.seats(routeId);
    // On a full bus of 40 a child already among the 40 can still change her stop; a 41st child is
    // refused.
    const bool already = std::any_of(seated.begin(), seated.end(),
                                      [&](const DeskRow &seat) { return textTransport(seat.data, "student_id") == student; });
    if (!already && int(seated.size()) >= *capacity)
      fail(409, textTransport(route.data, "name") + u" is full: "_s + QString::number(seated.size()) + u" of "_s +
                    QString::number(*capacity) + u" seats taken."_s);
  }
  // The old seat goes only after all the checks above, so a refused assignment leaves the student
  // where she was.
  for (const DeskRow &a : deskRows(s.db, schoolTransport(r), "transport_assignment", student)) deleteRow(s, r, a.id);
  // Name and admission number are stored as they are today; Riders replaces them with the current
  // ones whenever a list is read.
  const Json row{{"id", str(newId())}, {"route_id", str(routeId)}, {"student_id", str(student)},
                 {"student_name", str(pupil->name)}, {"admission_no", str(pupil->admission)},
                 {"stop_name", pickup.isEmpty() ? Json(nullptr) : Json(str(pickup))},
                 {"drop_stop_name", drop.isEmpty() ? Json(nullptr) : Json(str(drop))}};
  insertDeskRow(s.db, schoolTransport(r), "transport_assignment", student, row);
  return {201, row};
}

Reply unassign(Service &s, const Request &r) {
  requireStaff(r.who());
  // The path names the student, not the seat, and all her seat rows are removed.
  const std::vector<DeskRow> rows = deskRows(s.db, schoolTransport(r), "transport_assignment", r.params[0]);
  if (rows.empty()) fail(404, u"This student has no bus seat."_s);
  for (const DeskRow &a : rows) deleteRow(s, r, a.id);
  return {200, Json{{"ok", true}}};
}

// The first trip of the route without an end time, as a copy. startTrip refuses a second one, so
// there is at most one to find; status, alerts and the driver's page rely on it.
std::optional<DeskRow> runningTrip(Service &s, const Request &r, const QString &routeId) {
  for (DeskRow &t : deskRows(s.db, schoolTransport(r), "transport_trip", routeId))
    if (t.data.value("ended_at", Json()).is_null()) return t;
  return std::nullopt;
}

// Metres between two points of the earth, by the haversine.
double metresBetween(double lat1, double lng1, double lat2, double lng2) {
  // The radius is in metres, so the result is too; `rad` turns degrees into radians. One degree of
  // latitude comes to about 111,195 m.
  constexpr double radius = 6371000, rad = 3.14159265358979323846 / 180;
  const double dLat = (lat2 - lat1) * rad, dLng = (lng2 - lng1) * rad;
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLng / 2) * std::sin(dLng / 2);
  // Rounding can lift the root a hair above 1 for points on opposite sides of the earth, where
  // asin has no value; the min keeps it defined.
  return 2 * radius * std::asin(std::min(1.0, std::sqrt(a)));
}

// Half a position is none. Zero is a proper coordinate, because the test is on the optional and
// not on the number.
std::optional<std::pair<double, double>> pointOf(const Json &at) {
  const std::optional<double> lat = valueNumber(at.value("lat", Json())), lng = valueNumber(at.value("lng", Json()));
  if (!lat || !lng) return std::nullopt;
  return std::make_pair(*lat, *lng);
}

// A report older than this is a bus gone quiet.
constexpr qint64 liveSecs = 10 * 60;
// Two reports of a trip further apart than this are a bus on the move.
constexpr double movedMetres = 25;

// The bus's status, by its last reported position: none ever reported is no signal; a report of
// the last ten minutes is "moving" while a running trip's last two reports lie apart, "idle"
// otherwise; an older one is "offline".
Json trackingEntry(Service &s, const Request &r, const Json &route, int riders) {
  const QString id = textTransport(route, "id");
  // Starts as the answer for a bus that has never reported; the steps below overwrite the status
  // as they learn more, so each early return gives a complete entry.
  Json entry{{"route_id", str(id)}, {"route_name", route.value("name", Json(""))},
             {"vehicle_no", route.value("vehicle_no", Json(nullptr))}, {"driver_name", route.value("driver_name", Json(""))},
             {"driver_phone", route.value("driver_phone", Json(nullptr))}, {"students", riders},
             {"stops", route.value("stops", Json::array())}, {"is_active", route.value("is_active", Json(true))},
             {"status", "no_signal"}, {"minutes_since_ping", nullptr}, {"last", nullptr}};
  const std::vector<DeskRow> pings = deskRows(s.db, schoolTransport(r), "transport_ping", id);
  if (pings.empty()) return entry;
  // Positions are only ever added, so the back of the list is the latest report and the one before
  // it is the earlier point of comparison.
  const Json last = pings.back().data.value("last", Json::object());
  entry["last"] = last;
  const QDateTime at = QDateTime::fromString(textTransport(last, "at"), Qt::ISODate);
  // A time slightly ahead of this clock counts as 0 seconds old. A time that can't be read is put
  // one second past the limit, which makes the bus offline.
  const qint64 secs = at.isValid() ? std::max<qint64>(0, at.secsTo(QDateTime::currentDateTimeUtc())) : liveSecs + 1;
  // Full minutes, cut: 125 seconds gives 2.
  entry["minutes_since_ping"] = at.isValid() ? Json(secs / 60) : Json(nullptr);
  // A report exactly 600 seconds old is still live.
  if (secs > liveSecs) {
    entry["status"] = "offline";
    return entry;
  }
  entry["status"] = "idle";
  const auto trip = runningTrip(s, r, id);
  // Without a trip, or with one report alone, there is nothing to compare and the bus stays idle.
  if (!trip || pings.size() < 2) return entry;
  const Json before = pings[pings.size() - 2].data.value("last", Json::object());
  const QDateTime started = QDateTime::fromString(textTransport(trip->data, "started_at"), Qt::ISODate);
  const QDateTime beforeAt = QDateTime::fromString(textTransport(before, "at"), Qt::ISODate);
  const auto a = pointOf(before), b = pointOf(last);
  // The earlier report must belong to this trip. Otherwise the distance from where the bus stood
  // yesterday to its first report today would pass for movement.
  if (a && b && started.isValid() && beforeAt.isValid() && beforeAt >= started &&
      metresBetween(a->first, a->second, b->first, b->second) > movedMetres)
    entry["status"] = "moving";
  return entry;
}

Reply tracking(Service &s, const Request &r) {
  requireStaff(r.who());
  // One Riders object for all routes, so a pupil's record is read once for the whole answer.
  transport::Riders riders(s.db, schoolTransport(r));
  Json out = Json::array();
  for (const DeskRow &route : deskRows(s.db, schoolTransport(r), "transport_route"))
    out.push_back(trackingEntry(s, r, route.data, int(riders.seats(textTransport(route.data, "id")).size())));
  return {200, out};
}

// Where each stop of the route is: its own position on the route, else its stoppage record's.
std::vector<std::optional<std::pair<double, double>>> stopPoints(Service &s, const Request &r, const Json &route) {
  QHash<QString, std::pair<double, double>> placed;
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'transport-stoppage'"_s, {schoolTransport(r)});
  while (q.next()) {
    const Json d = jsonColumn(q.value(0));
    // The first record read for a name wins, and a stoppage without both coordinates is ignored,
    // leaving room for a later one that has them.
    if (const auto p = pointOf(d); p && !placed.contains(textTransport(d, "name"))) placed.insert(textTransport(d, "name"), *p);
  }
  // Holds one entry per stop object, with an empty optional for a stop that can't be placed.
  // Leaving such a stop out would shift the later ones against stopNames.
  std::vector<std::optional<std::pair<double, double>>> out;
  for (const Json &st : route.value("stops", Json::array())) {
    if (!st.is_object()) continue;
    if (const auto own = pointOf(st)) out.push_back(own);
    else if (placed.contains(textTransport(st, "name"))) out.push_back(placed.value(textTransport(st, "name")));
    else out.push_back(std::nullopt);
  }
  return out;
}

// A position reported on a running trip tells the families of each stop it is near, once a
// trip, while the school's alert rule is on: one alert row per stop whose families were told.
void alertNearStops(Service &s, const Request &r, const Json &route, double lat, double lng) {
  const QString routeId = textTransport(route, "id");
  const auto trip = runningTrip(s, r, routeId);
  const Json rule = transport::alertRule(s.db, schoolTransport(r));
  // Outside a trip, or with the rule off, a position is just a position and nobody is told.
  if (!trip || !transport::alertsOn(rule)) return;
  // A stored distance that gives no number falls back to the default of 1000 m.
  const double near = valueNumber(rule.value("near_metres", Json())).value_or(1000);
  const QString tripId = textTransport(trip->data, "id"), direction = textTransport(trip->data, "direction");
  QSet<QString> alerted;
  // The stored alerts are the memory of who has been told, so it holds between requests. Matching
  // on the trip id lets the next trip on this route tell the same stops again.
  for (const DeskRow &a : deskRows(s.db, schoolTransport(r), "transport_alert", routeId))
    if (textTransport(a.data, "trip_id") == tripId) alerted.insert(textTransport(a.data, "stop"));
  // a pickup tells the families boarding at the stop, a drop those getting off there
  const char *boardsBy = direction == u"drop"_s ? "drop_stop_name" : "stop_name";
  // A family hears nothing about a child who has left, because her seat is not in this list.
  const std::vector<DeskRow> seats = transport::Riders(s.db, schoolTransport(r)).seats(routeId);
  const auto points = stopPoints(s, r, route);
  const QStringList names = stopNames(route);
  // Both lists follow the route's stop order, so index i is the same stop in each.
  for (int i = 0; i < names.size() && i < int(points.size()); ++i) {
    if (!points[std::size_t(i)] || alerted.contains(names[i])) continue;
    const double metres = metresBetween(lat, lng, points[std::size_t(i)]->first, points[std::size_t(i)]->second);
    // The limit itself counts as near: with 1000 set, a bus 1000 m away sets off the alert and one
    // 1000.5 m away does not.
    if (metres > near) continue;
    QStringList boarding;
    for (const DeskRow &seat : seats)
      if (textTransport(seat.data, boardsBy) == names[i]) boarding << textTransport(seat.data, "student_id");
    const bell::Note note{u"transport"_s, u"The bus is near "_s + names[i],
                          textTransport(route, "name") + u": the bus is about "_s + QString::number(qRound(metres)) +
                              u" m from "_s + names[i] + u"."_s,
                          routeId};
    int families = 0;
    // Counts families, not logins: one for which at least one login was rung adds 1, however many
    // parents it has.
    for (const QStringList &family : transport::familiesOf(s.db, schoolTransport(r), boarding))
      families += bell::ring(s.db, schoolTransport(r), family, note, r.who().userId) > 0 ? 1 : 0;
    // With nobody told, no row is written, so the stop is tried again at the next reported
    // position of the trip.
    if (families == 0) continue;
    // Keeps a second stop of the same name on this route from being announced in the same call.
    alerted.insert(names[i]);
    // Filed under the route and tagged with the trip: endTrip counts these rows, the office's
    // alerts list shows them, and the next position checks them before telling anyone again.
    insertDeskRow(s.db, schoolTransport(r), "transport_alert", routeId,
                  Json{{"id", str(newId())}, {"trip_id", str(tripId)}, {"route_id", str(routeId)},
                       {"route", route.value("name", Json(""))}, {"stop", str(names[i])}, {"direction", str(direction)},
                       {"distance_m", qRound(metres)}, {"recipients", families},
                       {"sent_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}});
  }
}

Reply ping(Service &s, const Request &r) {
  requireStaff(r.who());
  const DeskRow route = routeRow(s, r, r.params[0]);
  const Json &body = requiredObject(r.body);
  // Presence is tested first because reading an absent key of a const object by [] is not allowed.
  // An absent and an unreadable coordinate both end in the same refusal below.
  const std::optional<double> lat = body.contains("lat") ? valueNumber(body["lat"]) : std::nullopt;
  const std::optional<double> lng = body.contains("lng") ? valueNumber(body["lng"]) : std::nullopt;
  if (!lat || !lng || *lat < -90 || *lat > 90 || *lng < -180 || *lng > 180)
    invalid(422, u"Enter the latitude and the longitude as numbers."_s, u"invalid_field"_s);
  // The time is this server's, not the phone's, so a wrong clock on the phone can't make a bus
  // look live or offline.
  Json last{{"lat", *lat}, {"lng", *lng}, {"speed_kmph", nullptr},
            {"at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))},
            {"last_stop", textTransport(body, "last_stop").isEmpty() ? Json(nullptr) : Json(str(textTransport(body, "last_stop")))}};
  // A new row each time, not an overwrite: trackingEntry needs the last two reports to tell a
  // moving bus from one standing still.
  insertDeskRow(s.db, schoolTransport(r), "transport_ping", r.params[0], Json{{"id", str(newId())}, {"last", last}});
  alertNearStops(s, r, route.data, *lat, *lng);
  return {201, Json{{"ok", true}, {"last", last}}};
}

// The children the caller may see: a guardian's own, or the signed-in student.
std::vector<std::pair<QString, QString>> childrenOf(Service &s, const Request &r) {
  // The first half reaches children through their guardians; the second adds a signed-in student
  // with no guardian on record, whom the inner joins would lose. UNION drops repeats, so a child
  // with two guardians appears once.
  QSqlQuery q = s.db.run(u"SELECT st.id, st.first_name || COALESCE(' ' || st.last_name, '') FROM students st "
                         "JOIN student_guardians sg ON sg.student_id = st.id JOIN guardians g ON g.id = sg.guardian_id "
                         "WHERE st.school_id = ? AND (g.user_id = ? OR st.user_id = ?) "
                         "UNION SELECT st.id, st.first_name || COALESCE(' ' || st.last_name, '') FROM students st "
                         "WHERE st.school_id = ? AND st.user_id = ?"_s,
                         {schoolTransport(r), r.who().userId, r.who().userId, schoolTransport(r), r.who().userId});
  std::vector<std::pair<QString, QString>> out;
  while (q.next()) out.emplace_back(q.value(0).toString(), q.value(1).toString());
  return out;
}

// Doubles as the permission check: somebody else's child gets the same 404 as an id that doesn't
// exist, so the answer tells nothing about other pupils.
QString childOfCaller(Service &s, const Request &r, const QString &id) {
  for (const auto &[child, name] : childrenOf(s, r))
    if (child == id) return name;
  fail(404, u"No such child."_s);
}

// The child's seat, while she is on the roll: a pupil who has left is offered no bus.
std::optional<DeskRow> seatOf(Service &s, const Request &r, const QString &child) {
  // Asked before the seat is read, because the seat row itself stays after a pupil leaves.
  if (!transport::Riders(s.db, schoolTransport(r)).onRoll(child)) return std::nullopt;
  const std::vector<DeskRow> seat = deskRows(s.db, schoolTransport(r), "transport_assignment", child);
  if (seat.empty()) return std::nullopt;
  // assign deletes the student's old seats before adding one, so the first is her seat.
  return seat.front();
}

// Compares against the school's routes and gives none when the seat's route is no longer there,
// which callers treat like having no bus.
std::optional<Json> routeOfSeat(Service &s, const Request &r, const DeskRow &seat) {
  for (const DeskRow &route : deskRows(s.db, schoolTransport(r), "transport_route"))
    if (textTransport(route.data, "id") == textTransport(seat.data, "route_id")) return route.data;
  return std::nullopt;
}

// The route's tracking entry, its riders counted as the office's list counts them.
Json trackingOf(Service &s, const Request &r, const Json &route) {
  return trackingEntry(s, r, route, int(transport::Riders(s.db, schoolTransport(r)).seats(textTransport(route, "id")).size()));
}

// Each child of the signed-in guardian: the seat's stops and attendant, and the route with its
// bus's status.
Reply mine(Service &s, const Request &r) {
  Json out = Json::array();
  for (const auto &[child, name] : childrenOf(s, r)) {
    // The whole entry starts with nulls, so a child without a seat is still listed and has the
    // same keys as one who rides.
    Json entry{{"student_id", str(child)}, {"student_name", str(name)}, {"stop_name", nullptr},
               {"drop_stop_name", nullptr}, {"attendant_name", nullptr}, {"attendant_phone", nullptr}, {"route", nullptr}};
    if (const auto seat = seatOf(s, r, child)) {
      entry["stop_name"] = seat->data["stop_name"];
      entry["drop_stop_name"] = seat->data["drop_stop_name"];
      if (const auto found = routeOfSeat(s, r, *seat)) {
        // A copy, so the tracking values added below go into the answer and not into the stored
        // route.
        Json route = *found;
        const Json t = trackingOf(s, r, route);
        for (const char *key : {"status", "minutes_since_ping", "last"}) route[key] = t[key];
        // With no matching vehicle this is an empty object, and the attendant's name and phone
        // turn from null into empty strings.
        const Json vehicle = transport::vehicleOf(s.db, schoolTransport(r), route);
        entry["attendant_name"] = str(textTransport(vehicle, "attendantName"));
        entry["attendant_phone"] = str(textTransport(vehicle, "attendantPhone"));
        entry["route"] = route;
      }
    }
    out.push_back(entry);
  }
  return {200, out};
}

// The child's bus: its status, and how many stops it is from the child's stop (negative once
// past it); null when the child has no seat.
Reply childBus(Service &s, const Request &r) {
  const QString child = r.params[0];
  // Called for its refusal; the name it returns isn't needed here.
  childOfCaller(s, r, child);
  const auto seat = seatOf(s, r, child);
  const auto found = seat ? routeOfSeat(s, r, *seat) : std::nullopt;
  if (!found) return {200, Json(nullptr)};
  const Json t = trackingOf(s, r, *found);
  Json stopsAway = nullptr;
  const QString status = textTransport(t, "status");
  // For an offline or silent bus the last stop says nothing about now, so `stops_away` stays null.
  if (status == u"moving"_s || status == u"idle"_s) {
    int at = -1, mine = -1, i = 0;
    for (const Json &st : found->value("stops", Json::array())) {
      // Takes the first stop of that name. On stops A, B, C, D with the bus last at B (1), a child
      // at D (3) gets 3 - 1 = 2 and a child at A gets -1.
      if (textTransport(st, "name") == textTransport(t["last"], "last_stop") && at < 0) at = i;
      if (textTransport(st, "name") == textTransport(seat->data, "stop_name") && mine < 0) mine = i;
      ++i;
    }
    // A report that named no stop, or a stop this route doesn't have, leaves one index at -1, and
    // a difference made with it would be a false count.
    if (at >= 0 && mine >= 0) stopsAway = mine - at;
  }
  return {200, Json{{"route", Json{{"route_id", t["route_id"]}, {"route_name", t["route_name"]}, {"status", t["status"]},
                                   {"minutes_since_ping", t["minutes_since_ping"]}, {"last", t["last"]}}},
                    {"stops_away", stopsAway}, {"alerts_on", transport::alertsOn(transport::alertRule(s.db, schoolTransport(r)))}}};
}

std::vector<DeskRow> requestsOf(Service &s, const Request &r) {
  std::vector<DeskRow> out;
  for (const auto &[child, name] : childrenOf(s, r))
    for (DeskRow &row : deskRows(s.db, schoolTransport(r), "transport_request", child)) out.push_back(std::move(row));
  // Each child's requests come as a group, so the joined list is put in order of time. The ISO
  // text compares as time does, year first.
  std::sort(out.begin(), out.end(), [](const DeskRow &a, const DeskRow &b) {
    return textTransport(a.data, "created_at") > textTransport(b.data, "created_at");
  });
  return out;
}

// A request as its lists show it: the child named as she is now, and not who asked.
Json shownRequest(transport::Riders &riders, Json row) {
  // Works on its own copy: `asked_by` stays in the stored row, where decideRequest needs it to
  // tell the one who asked.
  row.erase("asked_by");
  return riders.named(std::move(row));
}

Reply myRequests(Service &s, const Request &r) {
  transport::Riders riders(s.db, schoolTransport(r));
  Json out = Json::array();
  for (const DeskRow &row : requestsOf(s, r)) out.push_back(shownRequest(riders, row.data));
  return {200, out};
}

// A family's request: a new stop of the same route, or the end of the service, from a date.
Reply askRequest(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString child = textTransport(body, "student_id"), kind = textTransport(body, "kind"), newStop = textTransport(body, "new_stop");
  // Comes before the other checks, so a caller learns nothing about the seat of a child who isn't
  // hers.
  const QString name = childOfCaller(s, r, child);
  const auto seat = seatOf(s, r, child);
  const auto found = seat ? routeOfSeat(s, r, *seat) : std::nullopt;
  // The seat's route must exist as well, since the request records its name and, for a change, its
  // stops are the choice.
  if (!found) invalid(422, u"This child has no bus seat."_s, u"invalid_field"_s, Json{{"field", "student_id"}});
  if (kind != u"change_stop"_s && kind != u"stop_service"_s)
    invalid(422, u"kind must be change_stop or stop_service."_s, u"invalid_field"_s, Json{{"field", "kind"}});
  if (kind == u"change_stop"_s) {
    bool onRoute = false;
    // A stop of another route won't do; changing routes is the office's work through assign.
    for (const Json &st : found->value("stops", Json::array())) onRoute = onRoute || textTransport(st, "name") == newStop;
    if (!onRoute) invalid(422, u"Choose one of the route's stops."_s, u"invalid_field"_s, Json{{"field", "new_stop"}});
  }
  const QDate from = QDate::fromString(textTransport(body, "from_date"), Qt::ISODate);
  // Catches a missing date and an impossible one such as 2026-02-30, both of which parse as
  // invalid.
  if (!from.isValid()) invalid(422, u"from_date must be a date."_s, u"invalid_field"_s, Json{{"field", "from_date"}});
  const QString reason = textTransport(body, "reason");
  // The text has been trimmed already, so spaces at the ends don't count towards the three.
  if (reason.size() < 3 || reason.size() > 300)
    invalid(422, u"Say briefly why (3 to 300 characters)."_s, u"invalid_field"_s, Json{{"field", "reason"}});
  // One open request per child. Requests already approved or declined don't stand in the way of a
  // new one.
  for (const DeskRow &row : deskRows(s.db, schoolTransport(r), "transport_request", child))
    if (textTransport(row.data, "status") == u"pending"_s) fail(409, u"A request for this child is already waiting for the office."_s);
  // Route name and current stop are copied as they are at this moment, so the request still shows
  // what the family saw if the child is moved later.
  const Json row{{"id", str(newId())}, {"status", "pending"}, {"student_id", str(child)}, {"student_name", str(name)},
                 {"kind", str(kind)}, {"kind_label", kind == u"change_stop"_s ? "Change of stop" : "Stop transport"},
                 {"route_name", found->value("name", Json(""))}, {"current_stop", seat->data["stop_name"]},
                 {"new_stop", kind == u"change_stop"_s ? Json(str(newStop)) : Json(nullptr)},
                 {"from_date", str(from.toString(Qt::ISODate))}, {"reason", str(reason)}, {"decision_note", nullptr},
                 {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))},
                 {"asked_by", str(r.who().userId)}};
  // Filed under the child, which is how requestsOf and the check for a waiting request find it.
  insertDeskRow(s.db, schoolTransport(r), "transport_request", child, row);
  transport::Riders riders(s.db, schoolTransport(r));
  return {201, shownRequest(riders, row)};
}

// The school's requests, newest first; only those of a status when one is asked for.
Reply officeRequests(Service &s, const Request &r) {
  requireStaff(r.who());
  // Absent gives an empty string, which the loop below reads as "no filter".
  const QString only = r.query.queryItemValue(u"status"_s);
  std::vector<DeskRow> rows = deskRows(s.db, schoolTransport(r), "transport_request");
  std::sort(rows.begin(), rows.end(), [](const DeskRow &a, const DeskRow &b) {
    return textTransport(a.data, "created_at") > textTransport(b.data, "created_at");
  });
  transport::Riders riders(s.db, schoolTransport(r));
  Json out = Json::array();
  for (const DeskRow &row : rows)
    if (only.isEmpty() || textTransport(row.data, "status") == only) out.push_back(shownRequest(riders, row.data));
  return {200, out};
}

// What the family is told of the office's decision.
bell::Note decisionNote(const Json &request, const QString &name) {
  const bool approved = textTransport(request, "status") == u"approved"_s;
  const bool change = textTransport(request, "kind") == u"change_stop"_s;
  const QString from = textTransport(request, "from_date"), note = textTransport(request, "decision_note");
  QString body;
  // Declined with a note: "The office declined the request for" the name, a colon and the note.
  // Without one the sentence simply ends.
  if (!approved) body = u"The office declined the request for "_s + name + (note.isEmpty() ? u"."_s : u": "_s + note);
  else if (change) body = name + u" boards at "_s + textTransport(request, "new_stop") + u" from "_s + from + u"."_s;
  else body = name + u"'s bus seat on "_s + textTransport(request, "route_name") + u" has ended."_s;
  // For a declined request the note is already in the sentence; here it follows an approval as a
  // sentence of its own.
  if (approved && !note.isEmpty()) body += u" "_s + note;
  return {u"transport"_s, textTransport(request, "kind_label") + (approved ? u" approved"_s : u" declined"_s), body,
          textTransport(request, "id")};
}

// Approving moves the child to the new stop, or takes the child off the route; either way the
// family is told on the bell: the child's guardians, and whoever of the family asked.
Reply decideRequest(Service &s, const Request &r) {
  requireStaff(r.who());
  std::optional<DeskRow> row = deskRowById(s.db, schoolTransport(r), "transport_request", r.params[0]);
  if (!row) fail(404, u"No such request."_s);
  const Json &body = requiredObject(r.body);
  const QString status = textTransport(body, "status");
  if (status != u"approved"_s && status != u"declined"_s)
    invalid(422, u"status must be approved or declined."_s, u"invalid_field"_s, Json{{"field", "status"}});
  // A decision is final. A second approval could move a child the office has seated elsewhere
  // since, and ring the family twice.
  if (textTransport(row->data, "status") != u"pending"_s) fail(409, u"This request has already been decided."_s);
  const QString child = textTransport(row->data, "student_id");
  // a change of stop asked on one route seats nobody at a stop another route lacks: the office
  // may have moved the child since the family asked
  if (status == u"approved"_s && textTransport(row->data, "kind") == u"change_stop"_s) {
    const QString stop = textTransport(row->data, "new_stop");
    // A pass that only checks, kept apart from the one that writes below: a refusal here leaves
    // the seats and the request as they were.
    for (const DeskRow &seat : deskRows(s.db, schoolTransport(r), "transport_assignment", child)) {
      const auto route = routeOfSeat(s, r, seat);
      bool onRoute = false;
      // A seat whose route is gone gives an empty list, so the approval is refused instead of
      // seating the child at a stop nobody serves.
      for (const Json &st : route ? route->value("stops", Json::array()) : Json::array())
        onRoute = onRoute || textTransport(st, "name") == stop;
      if (!onRoute)
        fail(409, textTransport(transport::Riders(s.db, schoolTransport(r)).named(row->data), "student_name") +
                      u" now rides "_s + (route ? textTransport(*route, "name") : u"another route"_s) + u", which has no stop "_s + stop +
                      u". Decline this request; the family can ask again for a stop of that route."_s);
    }
  }
  if (status == u"approved"_s) {
    // Runs for approvals of both kinds: the end of service deletes the seat, a change rewrites it.
    // A child without a seat has nothing to change, and the request is still marked as decided.
    for (DeskRow &seat : deskRows(s.db, schoolTransport(r), "transport_assignment", child)) {
      if (textTransport(row->data, "kind") == u"stop_service"_s) {
        deleteRow(s, r, seat.id);
        continue;
      }
      // The request carries a single new stop, so it becomes the stop both ways, also for a child
      // who had a separate one for the drop.
      seat.data["stop_name"] = row->data["new_stop"];
      seat.data["drop_stop_name"] = row->data["new_stop"];
      saveDeskRow(s.db, schoolTransport(r), seat.id, seat.data);
    }
  }
  row->data["status"] = str(status);
  // Blank becomes null, and a long note is cut to 300 characters instead of being refused.
  row->data["decision_note"] = textTransport(body, "note").isEmpty() ? Json(nullptr) : Json(str(textTransport(body, "note").left(300)));
  saveDeskRow(s.db, schoolTransport(r), row->id, row->data);
  transport::Riders riders(s.db, schoolTransport(r));
  const Json shown = shownRequest(riders, row->data);
  QStringList family = bell::guardianLogins(s.db, schoolTransport(r), child);
  // The student herself may have asked, and she is not among the guardians. Once she is off the
  // roll, whoever asked is no longer added; rows without `asked_by`, such as the seeded ones, add
  // nobody.
  if (!textTransport(row->data, "asked_by").isEmpty() && riders.onRoll(child)) family << textTransport(row->data, "asked_by");
  // Takes the name from `shown`, which is current, but the rest from the stored row, which by now
  // has the new status and note.
  bell::ring(s.db, schoolTransport(r), family, decisionNote(row->data, textTransport(shown, "student_name")), r.who().userId);
  return {200, shown};
}

// Empty when the login has no staff record. Callers must test for that before comparing, because a
// route without a driver reads as empty too and the two would match.
QString staffOf(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id FROM staff WHERE school_id = ? AND user_id = ?"_s, {schoolTransport(r), r.who().userId});
  return q.next() ? q.value(0).toString() : QString();
}

// The routes whose driver login is the caller, with their stops, riders and running trip.
Reply driverMe(Service &s, const Request &r) {
  const QString staff = staffOf(s, r);
  Json out = Json::array();
  // Returns an empty list instead of an error, so a login that drives nothing can still open the
  // page. It also keeps the comparison below from matching routes without a driver.
  if (staff.isEmpty()) return {200, out};
  // Shared by all the caller's routes, so the pupils already looked up are not read again.
  transport::Riders seated(s.db, schoolTransport(r));
  const std::vector<DeskRow> all = deskRows(s.db, schoolTransport(r), "transport_route");
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Json &route = all[i].data;
    if (textTransport(route, "driver_staff_id") != staff) continue;
    const QString id = textTransport(route, "id");
    std::vector<Json> riders;
    for (const DeskRow &a : seated.seats(id)) riders.push_back(a.data);
    Json stops = Json::array(), loose = Json::array();
    // The stop names on the route's list, gathered to find the riders who fit none of them.
    QSet<QString> names;
    const auto points = stopPoints(s, r, route);
    std::size_t at = 0;
    for (const Json &st : route.value("stops", Json::array())) {
      if (!st.is_object()) continue;
      // `at` moves once per stop object, in step with stopPoints, which passes over the same
      // non-objects.
      const bool located = at < points.size() && points[at++].has_value();
      Json kids = Json::array();
      for (const Json &a : riders)
        if (textTransport(a, "stop_name") == textTransport(st, "name")) {
          // Children are grouped by the stop where they board, whichever way the running trip
          // goes.
          const QString rider = textTransport(a, "student_id");
          QString klass;
          // a college student's class is its batch
          if (college::isCollegeSchool(s.db, schoolTransport(r))) {
            klass = college::runningBatchName(s.db, schoolTransport(r), college::pupilSection(s.db, schoolTransport(r), rider));
          } else {
            // The left joins keep a student without a section; her joined name is then NULL and
            // reads as empty. Class 5 with section B gives "5-B".
            QSqlQuery c = s.db.run(u"SELECT c.name || '-' || se.name FROM students st LEFT JOIN sections se ON se.id = st.section_id "
                                   "LEFT JOIN classes c ON c.id = se.class_id WHERE st.id = ?"_s,
                                   {rider});
            if (c.next()) klass = c.value(0).toString();
          }
          kids.push_back(Json{{"name", a.value("student_name", Json(""))}, {"class", str(klass)}});
        }
      names.insert(textTransport(st, "name"));
      stops.push_back(Json{{"name", st.value("name", Json(""))}, {"time", st.value("time", Json(nullptr))},
                           {"located", located}, {"students", kids}});
    }
    // Catches riders with no stop and riders whose stop isn't on the list, so that a child counted
    // in `riders` is also named somewhere on the page.
    for (const Json &a : riders)
      if (!names.contains(textTransport(a, "stop_name"))) loose.push_back(Json{{"name", a.value("student_name", Json(""))}});
    const auto trip = runningTrip(s, r, id);
    Json last = nullptr;
    const std::vector<DeskRow> pings = deskRows(s.db, schoolTransport(r), "transport_ping", id);
    // The driver gets the time and stop of the last report, not its coordinates. `last` stays null
    // until something has been reported.
    if (!pings.empty() && pings.back().data["last"].contains("at"))
      last = Json{{"at", pings.back().data["last"]["at"]}, {"last_stop", pings.back().data["last"]["last_stop"]}};
    out.push_back(Json{{"route_id", str(id)}, {"name", route.value("name", Json(""))},
                       {"vehicle_no", route.value("vehicle_no", Json(nullptr))}, {"riders", int(riders.size())},
                       {"stops", stops}, {"unassigned_stop", loose}, {"trip", trip ? trip->data : Json(nullptr)},
                       {"last", last}});
  }
  return {200, out};
}

// The gate for both trip actions. An unknown route gives 404 before the driver is compared; the
// separate test for an empty staff id keeps a login without a staff record from passing on a route
// that has no driver.
DeskRow drivenRoute(Service &s, const Request &r, const QString &routeId) {
  const DeskRow route = routeRow(s, r, routeId);
  const QString staff = staffOf(s, r);
  if (staff.isEmpty() || textTransport(route.data, "driver_staff_id") != staff) fail(403, u"You are not the driver of this route."_s);
  return route;
}

Reply startTrip(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString routeId = textTransport(body, "route_id"), direction = textTransport(body, "direction");
  drivenRoute(s, r, routeId);
  if (direction != u"pickup"_s && direction != u"drop"_s)
    invalid(422, u"direction must be pickup or drop."_s, u"invalid_field"_s, Json{{"field", "direction"}});
  // This refusal is what keeps a route to one running trip, on which runningTrip's first match
  // depends. The driver has to end the old trip first.
  if (runningTrip(s, r, routeId)) fail(409, u"A trip is already running on this route."_s);
  // The null `ended_at` is the mark of a running trip; there is no separate status to keep in
  // step.
  const Json trip{{"id", str(newId())}, {"route_id", str(routeId)}, {"direction", str(direction)},
                  {"started_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}, {"ended_at", nullptr}};
  // Filed under the route, where runningTrip and the office's list of drivers look for it.
  insertDeskRow(s.db, schoolTransport(r), "transport_trip", routeId, trip);
  return {201, trip};
}

// Ends the trip; the alerts it counts are those the trip's reported positions sent.
Reply endTrip(Service &s, const Request &r) {
  std::optional<DeskRow> trip = deskRowById(s.db, schoolTransport(r), "transport_trip", r.params[0]);
  if (!trip) fail(404, u"No such trip."_s);
  const QString routeId = textTransport(trip->data, "route_id");
  // The route comes from the stored trip, not from the request, and the test is against today's
  // driver: after a change of driver the new one can end a trip the old one started.
  drivenRoute(s, r, routeId);
  // Ending twice would overwrite the true end time.
  if (!trip->data.value("ended_at", Json()).is_null()) fail(409, u"This trip has already ended."_s);
  int sent = 0;
  // Alerts are filed by route, so those of earlier trips are in the list too and have to be told
  // apart by trip id. One row is one stop announced, so the count is of stops, not of families.
  for (const DeskRow &a : deskRows(s.db, schoolTransport(r), "transport_alert", routeId))
    sent += textTransport(a.data, "trip_id") == textTransport(trip->data, "id") ? 1 : 0;
  // From here on runningTrip no longer finds this trip: new positions send no alerts, and the bus
  // shows as idle at most.
  trip->data["ended_at"] = str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  saveDeskRow(s.db, schoolTransport(r), trip->id, trip->data);
  return {200, Json{{"ok", true}, {"alerts_sent", sent}}};
}

} // namespace

void seeding::seedTransport(School &school) { seedRoutesAndRiders(school.db); }

void addTransportRoutes(Router &router, Service &s) {
  // The stored handler refers to the service and copies the function pointer, so the service must
  // live as long as the router. A line without a fourth argument gets Access::school, and further
  // limits are then up to the handler.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/transport/routes", routes);
  on("POST", "/api/erp/transport/routes", createRoute,
     officePages("transport", {"/transport/route", "/transport", "/transport-setup"}));
  // the route stops page saves a route's stops
  on("PATCH", "/api/erp/transport/routes/{}", updateRoute,
     officePages("transport", {"/transport/route", "/transport", "/transport-setup", "/transport/assign-stoppage"}));
  on("DELETE", "/api/erp/transport/routes/{}", deleteRoute,
     officePages("transport", {"/transport/route", "/transport", "/transport-setup"}));
  // Open under the general school rule, with requireStaff inside the handler; a reporter need not
  // be the route's driver, so the office can enter a position by hand.
  on("POST", "/api/erp/transport/routes/{}/ping", ping);
  on("GET", "/api/erp/transport/assignments", assignments);
  on("POST", "/api/erp/transport/assignments", assign,
     officePages("transport", {"/transport/assign-student", "/transport", "/transport-setup"}));
  on("DELETE", "/api/erp/transport/assignments/{}", unassign,
     officePages("transport", {"/transport/assign-student", "/transport", "/transport-setup"}));
  on("GET", "/api/erp/transport/tracking", tracking);
  // Family pages use the `members` rule, and the handlers narrow the answer to the caller's own
  // children through childrenOf.
  on("GET", "/api/erp/transport/mine", mine, members);
  on("GET", "/api/erp/guardians/me/children/{}/bus", childBus, members);
  on("GET", "/api/erp/transport/requests/mine", myRequests, members);
  on("POST", "/api/erp/transport/requests/mine", askRequest, members);
  on("GET", "/api/erp/transport/requests", officeRequests);
  on("PATCH", "/api/erp/transport/requests/{}", decideRequest, office("transport", "/transport/requests"));
  // No office rule on the driver's three routes: what counts is being the driver named on the
  // route, which the handlers check themselves.
  on("GET", "/api/erp/transport/driver/me", driverMe);
  on("POST", "/api/erp/transport/driver/trips", startTrip);
  on("POST", "/api/erp/transport/driver/trips/{}/end", endTrip);
}

} // namespace kavrel::standin
