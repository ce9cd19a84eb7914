// Bus routes with their stops, the students riding them, each bus's tracking status and the
// family's own bus. The demo school's buses, drivers and stoppages are generic records; routes
// and assignments are desk rows. The first route's bus moves one step along its stops on every
// read of the tracking list, so no clock is involved and a test sees the same journey each run.
#include "desk_rows.h"
#include "paging.h"
#include "routes.h"

#include <QDate>
#include <QSqlQuery>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Serves a school's bus routes, seats and tracking from desk rows, after seeding the demo school
// when the routes are registered. Routes, seats, recorded positions and a seeding marker are
// separate kinds of desk row, joined by the route and student ids they hold. Staff changes check
// the caller first, then the named route, student or seat, and write only after their checks have
// passed. Tracking and the family's view both build a bus's status through trackingEntry, which
// takes the route's place in the stored list and a step number. That step lives in the seeding
// marker; the staff list advances it and the family's view only reads it.
QString school(const Request &r) { return *r.who().schoolId; }

// Reads a field as display text. A missing key or a null gives an empty string, so callers test
// isEmpty() for both; a string is trimmed, and any other value is given as its JSON text, so the
// number 12 reads as "12".
QString text(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()).trimmed() : qstr(it->dump());
}

// One row of the demo fleet, a vehicle with its driver. The members are plain pointers to literals
// so that the table can be constexpr; seedTransport splits a row into a vehicle record and a
// driver record.
struct Bus {
  const char *name, *number, *model, *gps;
  int seats;
  const char *driver, *licence, *aadhaar, *phone, *age;
};
// Index i here goes with index i of stopsOf, fares and routeNames, and becomes the route "route-"
// followed by i + 1. The seeding loop counts to 3, so a further bus needs an entry in each table
// and a higher bound.
constexpr Bus buses[] = {
    {"Bus 1", "KA-01-F-4421", "Tata Starbus", "GPS-101", 40, "Ramesh Gowda", "KA0120190012345", "234567890123",
     "9845012345", "46"},
    {"Bus 2", "KA-05-G-1187", "Ashok Leyland Lynx", "GPS-102", 32, "Suresh Naik", "KA0520150034567", "345678901234",
     "9845067890", "39"},
    {"Bus 3", "KA-02-C-4321", "Force Traveller", "N/A", 17, "Imran Pasha", "KA0320170056789", "456789012345",
     "9845098765", "52"},
};
// A stop with its morning time and position. Route rows keep just the name and time; the position
// goes into the stoppage records and is read from this table again when trackingEntry places a
// bus.
struct Stop {
  const char *name, *time;
  double lat, lng;
};
// Stops in travelling order, ending at the School Gate that the three routes share. trackingEntry
// reads the stop after the current one, so the order and the count of four matter to its
// arithmetic.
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
// Whole rupees, since the seeding casts each fare to an integer before storing it.
constexpr double fares[] = {1200, 1500, 950};
constexpr const char *routeNames[] = {"Route 1 · Jayanagar", "Route 2 · Koramangala", "Route 3 · Malleswaram"};
constexpr int bus = 0; // the route whose bus moves

// Stores one generic record. The timestamp is midnight UTC on 1 April 2026 plus `order` seconds,
// so order 1 gives 00:00:01 and no two seeded records share a time: sorting by created_at returns
// them in the order they were written, the same on each fresh database.
void addRecord(Db &db, const QString &school, const QString &kind, const Json &data, int order) {
  const QString stamp = QDate(2026, 4, 1).startOfDay(Qt::UTC).addSecs(order).toString(Qt::ISODateWithMs);
  db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
         {newId(), school, kind, jsonText(data), stamp, stamp});
}

// Lays down the demo data once. It returns early when there is no school with the slug "demo", or
// when the transport_seeded marker is already stored, so a later start doesn't add a second set.
void seedTransport(Db &db) {
  QSqlQuery q = db.run(u"SELECT id FROM schools WHERE slug = 'demo'"_s);
  if (!q.next()) return;
  const QString school = q.value(0).toString();
  if (!deskRows(db, school, "transport_seeded").empty()) return;
  // The marker is written last and within the same atomic block as the data it vouches for, so it
  // is not stored ahead of a half-finished seeding.
  db.atomically([&] {
    // Counts across vehicles, drivers and stoppages together: 3 + 3 + 10 records take the values 1
    // to 16.
    int order = 0;
    QStringList routeIds;
    for (int i = 0; i < 3; ++i) {
      const Bus &b = buses[i];
      addRecord(db, school, u"transport-vehicle"_s,
                Json{{"name", b.name}, {"number", b.number}, {"model", b.model}, {"gpsId", b.gps},
                     {"seats", b.seats}, {"attendantName", ""}, {"attendantPhone", ""}, {"enabled", true}},
                ++order);
      addRecord(db, school, u"transport-driver"_s,
                Json{{"name", b.driver}, {"license", b.licence}, {"aadhaar", b.aadhaar}, {"phone", b.phone},
                     {"email", "N/A"}, {"age", b.age}, {"address", "Bengaluru"}},
                ++order);
      // Collects the route's own list of names and times while the loop also writes the stoppage
      // records with positions.
      Json stops = Json::array();
      for (const Stop &st : stopsOf[i]) {
        stops.push_back(Json{{"name", st.name}, {"time", st.time}});
        // The School Gate ends all three routes but is one place, so it is recorded with the first
        // route alone. That leaves 4 + 3 + 3 = 10 stoppages. The comparison goes through
        // std::string because comparing two char pointers would compare addresses.
        if (i == 0 || std::string(st.name) != "School Gate")
          addRecord(db, school, u"transport-stoppage"_s,
                    Json{{"name", st.name}, {"lat", str(QString::number(st.lat, 'f', 4))},
                         {"lng", str(QString::number(st.lng, 'f', 4))}, {"enabled", true}},
                    ++order);
      }
      // the ids and names the seeded transport fees name
      const QString id = u"route-"_s + QString::number(i + 1);
      // Kept by index so that the riders below can be given a route by number.
      routeIds << id;
      insertDeskRow(db, school, "transport_route", QString(),
                    Json{{"id", str(id)}, {"name", routeNames[i]},
                         {"vehicle_no", b.number}, {"driver_name", b.driver}, {"driver_phone", b.phone},
                         {"fare", qint64(fares[i])}, {"is_active", true}, {"stops", stops}});
    }
    // the demo family's and the demo student's children ride, and one in fifteen of the rest
    QSqlQuery kids = db.run(
        u"SELECT st.id, st.first_name || COALESCE(' ' || st.last_name, ''), st.admission_no, "
        "EXISTS (SELECT 1 FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id "
        "        JOIN users u ON u.id = g.user_id WHERE sg.student_id = st.id AND u.email LIKE 'parent@demo.%') "
        "OR st.user_id IS NOT NULL "
        "FROM students st WHERE st.school_id = ? AND st.status = 'active' ORDER BY st.admission_no"_s,
        {school});
    // Position of the student in admission-number order. It advances for skipped students too,
    // which makes the choice of riders depend on that order alone.
    int n = 0;
    while (kids.next()) {
      const bool family = kids.value(3).toBool();
      // Students linked to the demo parent or holding a user account of their own get a seat at
      // any position; the others get one at positions 0, 15, 30 and so on.
      if (!family && n % 15 != 0) {
        ++n;
        continue;
      }
      // The same remainder picks the route and the stop. A family child at position 4 has 4 % 3 =
      // 1, so it rides Route 2 from Madiwala Market. The remainder stops at 2, so the School Gate
      // at index 3 is never a pickup.
      const int route = n % 3;
      const Stop &pickup = stopsOf[route][n % 3];
      insertDeskRow(db, school, "transport_assignment", kids.value(0).toString(),
                    Json{{"id", str(newId())}, {"route_id", str(routeIds[route])},
                         {"student_id", str(kids.value(0).toString())}, {"student_name", str(kids.value(1).toString())},
                         {"admission_no", str(kids.value(2).toString())}, {"stop_name", pickup.name},
                         {"drop_stop_name", pickup.name}});
      ++n;
    }
    // Besides marking the seeding as done, this row holds the journey's step, which nextStep
    // advances.
    insertDeskRow(db, school, "transport_seeded", QString(), Json{{"id", str(newId())}, {"step", 0}});
  });
}

// Cuts one page out of the full list and reports the full count beside it. With 40 rows, offset 30
// and limit 20, the slice is rows 30 to 39 and the total stays 40; an offset past the end gives an
// empty slice.
Json paged(const Request &r, Json rows) {
  const Page page = pageOf(r);
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[i]);
  return pagedReply(std::move(slice), qint64(rows.size()), page);
}

Json rowsOf(Service &s, const Request &r, const char *kind) {
  Json rows = Json::array();
  for (const DeskRow &row : deskRows(s.db, school(r), kind)) rows.push_back(row.data);
  return rows;
}

// Finds a route within the caller's school or ends the request with a 404. Handlers also call it
// just for that check and drop the result. The row comes back as a copy, so a change to it needs
// saveDeskRow to last.
DeskRow routeRow(Service &s, const Request &r, const QString &id) {
  auto row = deskRowById(s.db, school(r), "transport_route", id);
  if (!row) fail(404, u"No such route."_s);
  return *row;
}

// The school is part of the condition, so an id belonging to another school deletes nothing.
void deleteRow(Service &s, const Request &r, const QString &id) {
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {school(r), id});
}

Reply routes(Service &s, const Request &r) { return {200, paged(r, rowsOf(s, r, "transport_route"))}; }

// Name, stops and the rest of a route as the office sent them; a new route names its bus by
// `vehicle_no`, and a missing fare is none.
Json routeBody(const Json &body, Json route) {
  // Only keys present in the body are touched, which lets createRoute and updateRoute share this
  // function: the first passes defaults as the route, the second the stored row. The id isn't
  // among the keys read, so a body can't change it.
  for (const char *key : {"name", "vehicle_no", "driver_name", "driver_phone"})
    if (body.contains(key)) route[key] = body[key].is_null() ? Json(nullptr) : Json(str(text(body, key)));
  if (body.contains("fare")) {
    const std::optional<double> fare = valueNumber(body["fare"]);
    // The range is checked before the cast to an integer below, which keeps that cast within what
    // qint64 can hold. A null passes this test, and a fare without a number becomes 0.
    if (!body["fare"].is_null() && (!fare || *fare < 0 || *fare > 1e7))
      invalid(422, u"fare must be a number of rupees from 0 to 1,00,00,000."_s, u"invalid_field"_s, Json{{"field", "fare"}});
    // whole rupees go back as integers, as the server sends them
    const double f = fare.value_or(0);
    // A fare of 1200.0 is stored as 1200, while 950.5 stays a fraction.
    route["fare"] = f == std::floor(f) ? Json(qint64(f)) : Json(f);
  }
  // A value that isn't a boolean, null included, counts as active.
  if (body.contains("is_active")) route["is_active"] = body["is_active"].is_boolean() ? body["is_active"].get<bool>() : true;
  if (body.contains("stops")) {
    if (!body["stops"].is_array()) invalid(422, u"stops must be a list."_s, u"invalid_field"_s, Json{{"field", "stops"}});
    // The sent list replaces the old one as a whole. Entries that aren't objects or have no name
    // are dropped without an error, a blank time becomes null, and any other key of a stop is left
    // behind.
    Json stops = Json::array();
    for (const Json &stop : body["stops"])
      if (stop.is_object() && !text(stop, "name").isEmpty())
        stops.push_back(Json{{"name", str(text(stop, "name"))},
                             {"time", text(stop, "time").isEmpty() ? Json(nullptr) : Json(str(text(stop, "time")))}});
    route["stops"] = stops;
  }
  // Tested on the merged route, not on the body: an update that leaves the name out passes on the
  // stored name, while a new route starts with an empty one and must be given its own.
  if (text(route, "name").isEmpty()) invalid(422, u"Route Name is required."_s, u"missing_field"_s, Json{{"field", "name"}});
  return route;
}

Reply createRoute(Service &s, const Request &r) {
  requireStaff(r.who());
  // The defaults give a new route each key that the readers look for, including the "stops" list
  // that assign looks up without a fallback.
  Json route = routeBody(requiredObject(r.body), Json{{"id", str(newId())}, {"name", ""}, {"vehicle_no", nullptr},
                                                      {"driver_name", ""}, {"driver_phone", nullptr}, {"fare", 0},
                                                      {"is_active", true}, {"stops", Json::array()}});
  insertDeskRow(s.db, school(r), "transport_route", QString(), route);
  return {201, route};
}

Reply updateRoute(Service &s, const Request &r) {
  requireStaff(r.who());
  DeskRow row = routeRow(s, r, r.params[0]);
  row.data = routeBody(requiredObject(r.body), row.data);
  saveDeskRow(s.db, school(r), row.id, row.data);
  return {200, row.data};
}

Reply deleteRoute(Service &s, const Request &r) {
  requireStaff(r.who());
  routeRow(s, r, r.params[0]);
  // The seats on the route go before the route itself, so no student is left holding a seat on a
  // route that is gone.
  for (const DeskRow &a : deskRows(s.db, school(r), "transport_assignment"))
    if (text(a.data, "route_id") == r.params[0]) deleteRow(s, r, a.id);
  deleteRow(s, r, r.params[0]);
  return {200, Json{{"ok", true}}};
}

Reply assignments(Service &s, const Request &r) { return {200, paged(r, rowsOf(s, r, "transport_assignment"))}; }

// One seat per student: assigning again moves the student to the new route.
Reply assign(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  // Read through text(), so an id sent as a number is accepted as its digits.
  const QString student = text(body, "student_id"), routeId = text(body, "route_id");
  if (student.isEmpty()) invalid(422, u"student_id is required."_s, u"missing_field"_s, Json{{"field", "student_id"}});
  const DeskRow route = routeRow(s, r, routeId);
  QSqlQuery q = s.db.run(u"SELECT first_name || COALESCE(' ' || last_name, ''), admission_no FROM students "
                         "WHERE school_id = ? AND id = ?"_s,
                         {school(r), student});
  if (!q.next()) fail(404, u"Student not found."_s);
  const QString pickup = text(body, "stop_name");
  // Without a drop stop of its own the student is set down where they were picked up. Both may be
  // empty, and are then stored as null.
  const QString drop = text(body, "drop_stop_name").isEmpty() ? pickup : text(body, "drop_stop_name");
  for (const QString &stop : {pickup, drop}) {
    if (stop.isEmpty()) continue;
    bool onRoute = false;
    // Stops are matched by name, case included, against the route's current list.
    for (const Json &st : route.data["stops"]) onRoute = onRoute || text(st, "name") == stop;
    if (!onRoute) invalid(422, u"“"_s + stop + u"” is not a stop of this route."_s, u"invalid_field"_s);
  }
  // Old seats are removed only after the route, the student and both stops have been accepted, so
  // a refused request leaves the student's present seat alone.
  for (const DeskRow &a : deskRows(s.db, school(r), "transport_assignment", student)) deleteRow(s, r, a.id);
  const Json row{{"id", str(newId())}, {"route_id", str(routeId)}, {"student_id", str(student)},
                 {"student_name", str(q.value(0).toString())}, {"admission_no", str(q.value(1).toString())},
                 {"stop_name", pickup.isEmpty() ? Json(nullptr) : Json(str(pickup))},
                 {"drop_stop_name", drop.isEmpty() ? Json(nullptr) : Json(str(drop))}};
  insertDeskRow(s.db, school(r), "transport_assignment", student, row);
  return {201, row};
}

Reply unassign(Service &s, const Request &r) {
  requireStaff(r.who());
  // The path names the student, not the assignment: seats are filed under the student's id, and
  // whatever rows are found there are removed.
  const std::vector<DeskRow> rows = deskRows(s.db, school(r), "transport_assignment", r.params[0]);
  if (rows.empty()) fail(404, u"This student has no bus seat."_s);
  for (const DeskRow &a : rows) deleteRow(s, r, a.id);
  return {200, Json{{"ok", true}}};
}

// The bus's status: the moving bus of the demo, a hand-recorded position, or the seeded state
// of the other buses; a route nothing has reported for has no signal.
Json trackingEntry(Service &s, const Request &r, const Json &route, int index, int step) {
  const QString id = text(route, "id");
  // Counted afresh from the seats on each call, so the number follows assign and unassign without
  // being stored.
  int riders = 0;
  for (const DeskRow &a : deskRows(s.db, school(r), "transport_assignment"))
    if (text(a.data, "route_id") == id) ++riders;
  // Starts as a route without a signal. The branches below overwrite the last three fields, so a
  // route from the fourth onward with no recorded position keeps these values.
  Json entry{{"route_id", str(id)}, {"route_name", route.value("name", Json(""))},
             {"vehicle_no", route.value("vehicle_no", Json(nullptr))}, {"driver_name", route.value("driver_name", Json(""))},
             {"driver_phone", route.value("driver_phone", Json(nullptr))}, {"students", riders},
             {"stops", route.value("stops", Json::array())}, {"is_active", route.value("is_active", Json(true))},
             {"status", "no_signal"}, {"minutes_since_ping", nullptr}, {"last", nullptr}};
  // A hand-recorded position comes before the demo states, so after one ping even the moving bus
  // shows as idle at the reported place.
  const std::vector<DeskRow> pings = deskRows(s.db, school(r), "transport_ping", id);
  if (!pings.empty()) {
    entry["status"] = "idle";
    entry["minutes_since_ping"] = 0;
    entry["last"] = pings.back().data["last"];
  } else if (index == bus) {
    // Two steps per stretch of road and three stretches, so the journey repeats after six steps.
    // Step 3 gives segment 1 and half 1: midway from Sony World Signal to Lalbagh West Gate, at
    // latitude 12.94345. Step 5 is midway to the School Gate, and step 6 is back at the first
    // stop. The segment is at most 2, so segment + 1 stays inside the four stops.
    const int segment = (step / 2) % 3, half = step % 2;
    const Stop &a = stopsOf[0][segment], &b = stopsOf[0][segment + 1];
    const double f = half ? 0.5 : 0.0;
    entry["status"] = "moving";
    entry["minutes_since_ping"] = 0;
    entry["last"] = Json{{"lat", a.lat + (b.lat - a.lat) * f}, {"lng", a.lng + (b.lng - a.lng) * f},
                         {"speed_kmph", 24}, {"last_stop", a.name}};
  } else if (index == 1) {
    entry["status"] = "idle";
    entry["minutes_since_ping"] = 3;
    entry["last"] = Json{{"lat", stopsOf[1][1].lat}, {"lng", stopsOf[1][1].lng}, {"speed_kmph", 0},
                         {"last_stop", stopsOf[1][1].name}};
  } else if (index == 2) {
    entry["status"] = "offline";
    entry["minutes_since_ping"] = 42;
    entry["last"] = Json{{"lat", stopsOf[2][0].lat}, {"lng", stopsOf[2][0].lng}, {"speed_kmph", nullptr},
                         {"last_stop", stopsOf[2][0].name}};
  }
  return entry;
}

// Returns the stored step and saves the next one, so the first read gets 0. A school without the
// marker gets 0 each time and nothing is written.
int nextStep(Service &s, const Request &r) {
  std::vector<DeskRow> marker = deskRows(s.db, school(r), "transport_seeded");
  if (marker.empty()) return 0;
  DeskRow &m = marker.front();
  const int step = m.data.value("step", 0);
  m.data["step"] = step + 1;
  saveDeskRow(s.db, school(r), m.id, m.data);
  return step;
}

Reply tracking(Service &s, const Request &r) {
  requireStaff(r.who());
  // Taken once, ahead of the loop, so one read moves the journey by one step however many routes
  // there are.
  const int step = nextStep(s, r);
  const std::vector<DeskRow> all = deskRows(s.db, school(r), "transport_route");
  Json out = Json::array();
  // The index passed on is the place in the full route list, because trackingEntry chooses the
  // demo states by it. mine counts over the same list and so shows the same bus.
  for (std::size_t i = 0; i < all.size(); ++i) out.push_back(trackingEntry(s, r, all[i].data, int(i), step));
  return {200, out};
}

Reply ping(Service &s, const Request &r) {
  requireStaff(r.who());
  routeRow(s, r, r.params[0]);
  const Json &body = requiredObject(r.body);
  // A missing coordinate is treated like one that isn't a number; both fail the check below, which
  // also holds latitude to 90 and longitude to 180 degrees either way.
  const std::optional<double> lat = body.contains("lat") ? valueNumber(body["lat"]) : std::nullopt;
  const std::optional<double> lng = body.contains("lng") ? valueNumber(body["lng"]) : std::nullopt;
  if (!lat || !lng || *lat < -90 || *lat > 90 || *lng < -180 || *lng > 180)
    invalid(422, u"Enter the latitude and the longitude as numbers."_s, u"invalid_field"_s);
  Json last{{"lat", *lat}, {"lng", *lng}, {"speed_kmph", nullptr},
            {"last_stop", text(body, "last_stop").isEmpty() ? Json(nullptr) : Json(str(text(body, "last_stop")))}};
  // Each report is added as a new row under the route's id, and the earlier ones stay stored.
  insertDeskRow(s.db, school(r), "transport_ping", r.params[0], Json{{"id", str(newId())}, {"last", last}});
  return {201, Json{{"ok", true}, {"last", last}}};
}

// Each child of the signed-in guardian with a seat: the route with its bus's status.
Reply mine(Service &s, const Request &r) {
  // Reads the step without advancing it, so a family refreshing its page doesn't move the bus. If
  // the last staff read showed step 3, the marker holds 4, and this shows what the next staff read
  // will show.
  const int step = deskRows(s.db, school(r), "transport_seeded").empty()
                       ? 0
                       : deskRows(s.db, school(r), "transport_seeded").front().data.value("step", 0);
  const std::vector<DeskRow> all = deskRows(s.db, school(r), "transport_route");
  // The first half finds students through their guardians; the second adds a signed-in student who
  // has no guardian on record. UNION drops equal rows, so a child reached both ways is listed
  // once.
  QSqlQuery q = s.db.run(u"SELECT st.id, st.first_name || COALESCE(' ' || st.last_name, '') FROM students st "
                         "JOIN student_guardians sg ON sg.student_id = st.id JOIN guardians g ON g.id = sg.guardian_id "
                         "WHERE st.school_id = ? AND (g.user_id = ? OR st.user_id = ?) "
                         "UNION SELECT st.id, st.first_name || COALESCE(' ' || st.last_name, '') FROM students st "
                         "WHERE st.school_id = ? AND st.user_id = ?"_s,
                         {school(r), r.who().userId, r.who().userId, school(r), r.who().userId});
  Json out = Json::array();
  while (q.next()) {
    const QString child = q.value(0).toString();
    const std::vector<DeskRow> seat = deskRows(s.db, school(r), "transport_assignment", child);
    // A child without a seat is still listed, with null stops and a null route, and so is one
    // whose route isn't found.
    Json entry{{"student_id", str(child)}, {"student_name", str(q.value(1).toString())}, {"stop_name", nullptr},
               {"drop_stop_name", nullptr}, {"route", nullptr}};
    if (!seat.empty()) {
      entry["stop_name"] = seat.front().data["stop_name"];
      entry["drop_stop_name"] = seat.front().data["drop_stop_name"];
      for (std::size_t i = 0; i < all.size(); ++i)
        if (text(all[i].data, "id") == text(seat.front().data, "route_id")) {
          // Works on a copy of the route, so the status fields laid over it reach the reply but
          // not the list or the stored row.
          Json route = all[i].data;
          const Json t = trackingEntry(s, r, route, int(i), step);
          for (const char *key : {"status", "minutes_since_ping", "last"}) route[key] = t[key];
          entry["route"] = route;
        }
    }
    out.push_back(entry);
  }
  return {200, out};
}

} // namespace

void addTransportRoutes(Router &router, Service &s) {
  // Seeding comes before the handlers are registered, so the first request already finds the demo
  // routes.
  seedTransport(s.db);
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    // The handler pointer is copied into the stored lambda because `fn` ends with this call, while
    // the service is held by reference and must outlive the router.
    router.add(method, QString::fromLatin1(path), Access::school, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/transport/routes", routes);
  on("POST", "/api/erp/transport/routes", createRoute);
  on("PATCH", "/api/erp/transport/routes/{}", updateRoute);
  on("DELETE", "/api/erp/transport/routes/{}", deleteRoute);
  on("POST", "/api/erp/transport/routes/{}/ping", ping);
  on("GET", "/api/erp/transport/assignments", assignments);
  on("POST", "/api/erp/transport/assignments", assign);
  on("DELETE", "/api/erp/transport/assignments/{}", unassign);
  on("GET", "/api/erp/transport/tracking", tracking);
  on("GET", "/api/erp/transport/mine", mine);
}

} // namespace kavrel::standin
