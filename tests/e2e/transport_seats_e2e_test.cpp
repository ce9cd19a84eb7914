// The buses against the stand-in, through the requests the office's, the driver's and the family's
// screens send: a bus holds the children it has seats for, a stop's riders follow it when it is
// renamed and keep it from being dropped, a route saved keeps each stop's time and map position, a
// pupil who left lets go of her seat until she is marked
// active, every list names the pupil as she is now, the demo bills the seated riders, and the bus
// tells its stops' families (and the office its alerts) only from positions reported on a trip
// while the school's rule is on.
#include "core/values/json.h"
#include "e2e/standin_fixture.h"
#include "features/transport/manage_route_screen.h"
#include "features/transport/transport_rules.h"
#include "features/transport/wizard_rules.h"

#include <QLineEdit>

#include <QSet>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace Qt::StringLiterals;

namespace {

QString txt(const Json &v) { return v.is_null() ? QString() : textOf(v); }

class TransportSeatsE2e : public TeacherAndPrincipalTest {
protected:
  void SetUp() override {
    TeacherAndPrincipalTest::SetUp();
    enterDemoSchool("parent");
    parent = *client->token();
    enterDemoSchool("student");
    student = *client->token();
    client->setToken(principal);
  }

  Json get(const QString &token, const QString &path) {
    client->setToken(token);
    return test::run(client->fresh().get(path));
  }
  Json post(const QString &token, const QString &path, const Json &body) {
    client->setToken(token);
    return test::run(client->post(path, body));
  }
  Json patch(const QString &token, const QString &path, const Json &body) {
    client->setToken(token);
    return test::run(client->patch(path, body));
  }
  ApiError refusal(const QString &token, const char *method, const QString &path, const Json &body) {
    client->setToken(token);
    const QString m = QString::fromLatin1(method);
    return failureOf(m == u"PATCH"_s ? client->patch(path, body) : client->post(path, body));
  }

  std::vector<Json> seats() { return listAs(principal, u"/api/erp/transport/assignments?limit=500"_s); }
  std::vector<Json> seatsOn(const QString &route) {
    std::vector<Json> out;
    for (const Json &a : seats())
      if (txt(a["route_id"]) == route) out.push_back(a);
    return out;
  }
  Json seatOf(const QString &studentId) {
    for (const Json &a : seats())
      if (txt(a["student_id"]) == studentId) return a;
    return Json();
  }
  Json route(const QString &id) {
    for (const Json &r : listAs(principal, u"/api/erp/transport/routes"_s))
      if (txt(r["id"]) == id) return r;
    return Json();
  }
  // The pupils of the school no bus seats, in the roll's order.
  QStringList unseated() {
    QSet<QString> seated;
    for (const Json &a : seats()) seated.insert(txt(a["student_id"]));
    QStringList out;
    for (const Json &s : listAs(principal, u"/api/erp/students?limit=500"_s))
      if (!seated.contains(txt(s["id"])) && txt(s["status"]) == u"active"_s) out << txt(s["id"]);
    return out;
  }
  // The driver's stop list of Route 3: each stop's riders by name.
  QHash<QString, QStringList> driversStops() {
    QHash<QString, QStringList> out;
    for (const Json &r : listAs(teacher, u"/api/erp/transport/driver/me"_s))
      for (const Json &st : r["stops"])
        for (const Json &kid : st["students"]) out[txt(st["name"])] << txt(kid["name"]);
    return out;
  }
  int trackedRiders(const QString &routeId) {
    for (const Json &t : listAs(principal, u"/api/erp/transport/tracking"_s))
      if (txt(t["route_id"]) == routeId) return t.value("students", -1);
    return -1;
  }
  // The parent's children as the family's bus page reads them, by name: the route each rides.
  QHash<QString, QString> familyBuses() {
    QHash<QString, QString> out;
    for (const Json &c : listAs(parent, u"/api/erp/transport/mine"_s))
      out.insert(txt(c["student_name"]), c["route"].is_object() ? txt(c["route"]["id"]) : QString());
    return out;
  }
  std::vector<Json> notes(const QString &token) { return listAs(token, u"/api/comm/notifications?limit=100"_s); }
  int unread(const QString &token) { return get(token, u"/api/comm/notifications/unread-count"_s).value("unread", -1); }

  QString parent, student;
};

// Route 3's bus (KA-02-C-4321) has 17 seats. A route with free seats assigns; the eighteenth child
// is refused in a sentence and nothing changes; a new stop for a child already on the route is no
// new seat; a route whose bus has no capacity on file assigns as before.
TEST_F(TransportSeatsE2e, ABusHoldsItsSeatsAndANewStopOnItIsNoNewSeat) {
  const QString seats = u"/api/erp/transport/assignments"_s;
  QStringList free = unseated();
  const int before = int(seatsOn(u"route-3"_s).size());
  ASSERT_LT(before, 17);
  ASSERT_GE(free.size(), 17 - before + 2);
  while (int(seatsOn(u"route-3"_s).size()) < 17)
    EXPECT_EQ(post(principal, seats, Json{{"student_id", ss(free.takeFirst())}, {"route_id", "route-3"}, {"stop_name", "Sankey Tank"}})
                  .value("route_id", ""),
              "route-3");
  const ApiError full =
      refusal(principal, "POST", seats, Json{{"student_id", ss(free.front())}, {"route_id", "route-3"}, {"stop_name", "Cubbon Park"}});
  EXPECT_EQ(full.status, 409);
  EXPECT_EQ(full.message, u"Route 3 · Malleswaram is full: 17 of 17 seats taken."_s);
  EXPECT_EQ(seatsOn(u"route-3"_s).size(), 17u);
  EXPECT_TRUE(seatOf(free.front()).is_null());

  // a child already on the full route changes stop
  const Json rider = seatsOn(u"route-3"_s).front();
  post(principal, seats, Json{{"student_id", rider["student_id"]}, {"route_id", "route-3"}, {"stop_name", "Cubbon Park"}});
  EXPECT_EQ(txt(seatOf(txt(rider["student_id"]))["stop_name"]), u"Cubbon Park"_s);
  EXPECT_EQ(seatsOn(u"route-3"_s).size(), 17u);

  // the first route's bus still has room; a new route with no bus takes anyone
  EXPECT_EQ(post(principal, seats, Json{{"student_id", ss(free.front())}, {"route_id", "route-1"}, {"stop_name", "Ashoka Pillar"}})
                .value("route_id", ""),
            "route-1");
  const Json open = post(principal, u"/api/erp/transport/routes"_s,
                         Json{{"name", "Route 4 · Hebbal"}, {"stops", Json::array({Json{{"name", "Hebbal"}}, Json{{"name", "School Gate"}}})}});
  EXPECT_EQ(post(principal, seats, Json{{"student_id", ss(free.at(1))}, {"route_id", open["id"]}, {"stop_name", "Hebbal"}}).value("stop_name", ""),
            "Hebbal");

  // a rider of the full route who leaves frees her seat
  const QString leaver = txt(seatsOn(u"route-3"_s).back()["student_id"]);
  client->setToken(principal);
  test::run(client->del(u"/api/erp/students/"_s + leaver));
  EXPECT_EQ(seatsOn(u"route-3"_s).size(), 16u);
  EXPECT_EQ(post(principal, seats, Json{{"student_id", ss(free.at(2))}, {"route_id", "route-3"}, {"stop_name", "Sankey Tank"}})
                .value("route_id", ""),
            "route-3");
}

// The route form retypes the first stop (its ends only); the wizard drops a stop. A renamed stop
// carries its riders, on the office's list and the driver's; a stop dropped while children board
// there is refused with a sentence naming it and them, and the route keeps its stops.
TEST_F(TransportSeatsE2e, ARenamedStopCarriesItsRidersAndADroppedOneIsRefused) {
  const QString path = u"/api/erp/transport/routes/route-3"_s;
  const Json was = route(u"route-3"_s);
  QStringList atFirst;
  for (const Json &a : seatsOn(u"route-3"_s))
    if (txt(a["stop_name"]) == u"Malleswaram 8th Cross"_s) atFirst << txt(a["student_name"]);
  ASSERT_FALSE(atFirst.isEmpty());

  // the route form sends the typed ends around the middle stops
  Json stops = was["stops"];
  stops[0] = Json{{"name", "Malleswaram 8th Cross Road"}, {"time", nullptr}};
  stops[stops.size() - 1] = Json{{"name", "School Gate"}, {"time", nullptr}};
  patch(principal, path, Json{{"name", was["name"]}, {"stops", stops}});
  QStringList atRenamed;
  for (const Json &a : seatsOn(u"route-3"_s)) {
    EXPECT_NE(txt(a["stop_name"]), u"Malleswaram 8th Cross"_s);
    if (txt(a["stop_name"]) == u"Malleswaram 8th Cross Road"_s) atRenamed << txt(a["student_name"]);
    if (txt(a["stop_name"]) == u"Malleswaram 8th Cross Road"_s) EXPECT_EQ(txt(a["drop_stop_name"]), u"Malleswaram 8th Cross Road"_s);
  }
  EXPECT_EQ(atRenamed, atFirst);
  EXPECT_EQ(driversStops().value(u"Malleswaram 8th Cross Road"_s), atFirst);
  for (const Json &r : listAs(teacher, u"/api/erp/transport/driver/me"_s)) EXPECT_TRUE(r["unassigned_stop"].empty());

  // the wizard sends the stops as they stand: Sankey Tank taken off
  QStringList atSankey;
  for (const Json &a : seatsOn(u"route-3"_s))
    if (txt(a["stop_name"]) == u"Sankey Tank"_s) atSankey << txt(a["student_name"]);
  ASSERT_FALSE(atSankey.isEmpty());
  Json without = Json::array();
  for (const Json &st : stops)
    if (txt(st["name"]) != u"Sankey Tank"_s) without.push_back(st);
  const ApiError dropped = refusal(principal, "PATCH", path, Json{{"name", was["name"]}, {"stops", without}});
  EXPECT_EQ(dropped.status, 409);
  EXPECT_EQ(dropped.message, u"“Sankey Tank” still has riders: "_s + atSankey.join(u", "_s) +
                                 u". Seat them at another stop before taking it off the route."_s);
  EXPECT_EQ(route(u"route-3"_s)["stops"].size(), stops.size());
  // a stop no child boards at goes
  Json noGate = stops;
  noGate.erase(noGate.size() - 1);
  EXPECT_EQ(patch(principal, path, Json{{"stops", noGate}})["stops"].size(), noGate.size());
}

// Delete student on a rider: her seat leaves the office's list, the driver's stops, the riders'
// counts and her family's bus page, and her stop's alert tells her family nothing; Mark active
// seats her again as she was. Her sister, still at school, keeps her seat throughout. A corrected
// name reads on the seat, the stop list and the family's requests.
TEST_F(TransportSeatsE2e, APupilWhoLeftLetsGoOfHerSeatAndIsNamedAsSheIsNow) {
  Json aarav, diya;
  for (const Json &c : listAs(parent, u"/api/erp/transport/mine"_s))
    (txt(c["student_name"]).startsWith(u"Aarav"_s) ? aarav : diya) = c;
  ASSERT_EQ(txt(aarav["route"]["id"]), u"route-3"_s);
  ASSERT_TRUE(diya["route"].is_object());
  const QString id = txt(aarav["student_id"]), stop = txt(aarav["stop_name"]);
  const Json seat = seatOf(id);
  const int riders = int(seatsOn(u"route-3"_s).size());
  ASSERT_EQ(trackedRiders(u"route-3"_s), riders);
  ASSERT_TRUE(driversStops().value(stop).contains(u"Aarav Kumar"_s));

  client->setToken(principal);
  test::run(client->del(u"/api/erp/students/"_s + id));
  EXPECT_TRUE(seatOf(id).is_null());
  EXPECT_EQ(int(seatsOn(u"route-3"_s).size()), riders - 1);
  EXPECT_EQ(trackedRiders(u"route-3"_s), riders - 1);
  EXPECT_FALSE(driversStops().value(stop).contains(u"Aarav Kumar"_s));
  for (const Json &r : listAs(teacher, u"/api/erp/transport/driver/me"_s)) EXPECT_EQ(r.value("riders", 0), riders - 1);
  EXPECT_EQ(familyBuses().value(u"Aarav Kumar"_s), QString());
  EXPECT_EQ(familyBuses().value(txt(diya["student_name"])), txt(diya["route"]["id"]));
  EXPECT_TRUE(get(parent, u"/api/erp/guardians/me/children/"_s + id + u"/bus"_s).is_null());
  EXPECT_TRUE(get(parent, u"/api/erp/guardians/me/children/"_s + txt(diya["student_id"]) + u"/bus"_s).is_object());
  EXPECT_EQ(refusal(parent, "POST", u"/api/erp/transport/requests/mine"_s,
                    Json{{"student_id", ss(id)}, {"kind", "stop_service"}, {"from_date", "2027-02-01"}, {"reason", "Moved away"}})
                .status,
            422);
  const ApiError gone = refusal(principal, "POST", u"/api/erp/transport/assignments"_s,
                                Json{{"student_id", ss(id)}, {"route_id", "route-3"}, {"stop_name", ss(stop)}});
  EXPECT_EQ(gone.status, 409);
  EXPECT_TRUE(gone.message.contains(u"has left the school"_s)) << gone.message.toStdString();

  // a trip at her stop tells the other families boarding there, and nobody of hers
  const int parentUnread = unread(parent);
  const std::size_t listed = listAs(principal, u"/api/erp/transport/alerts"_s).size();
  const Json trip = post(teacher, u"/api/erp/transport/driver/trips"_s, Json{{"route_id", "route-3"}, {"direction", "pickup"}});
  post(teacher, u"/api/erp/transport/routes/route-3/ping"_s, Json{{"lat", 13.0035}, {"lng", 77.5709}});
  EXPECT_GE(post(teacher, u"/api/erp/transport/driver/trips/"_s + txt(trip["id"]) + u"/end"_s, Json::object()).value("alerts_sent", 0), 1);
  EXPECT_GT(listAs(principal, u"/api/erp/transport/alerts"_s).size(), listed);
  EXPECT_EQ(unread(parent), parentUnread);

  patch(principal, u"/api/erp/students/"_s + id, Json{{"status", "active"}});
  EXPECT_EQ(seatOf(id), seat);
  EXPECT_EQ(trackedRiders(u"route-3"_s), riders);
  EXPECT_TRUE(driversStops().value(stop).contains(u"Aarav Kumar"_s));
  EXPECT_EQ(familyBuses().value(u"Aarav Kumar"_s), u"route-3"_s);

  // a corrected name, read back on every list of the bus that names him
  patch(principal, u"/api/erp/students/"_s + id, Json{{"first_name", "Aaravv"}});
  EXPECT_EQ(txt(seatOf(id)["student_name"]), u"Aaravv Kumar"_s);
  EXPECT_TRUE(driversStops().value(stop).contains(u"Aaravv Kumar"_s));
  bool asked = false;
  for (const Json &r : listAs(parent, u"/api/erp/transport/requests/mine"_s))
    if (txt(r["student_id"]) == id) {
      asked = true;
      EXPECT_EQ(txt(r["student_name"]), u"Aaravv Kumar"_s);
      EXPECT_FALSE(r.contains("asked_by"));
    }
  EXPECT_TRUE(asked);
  for (const Json &r : listAs(principal, u"/api/erp/transport/requests"_s))
    if (txt(r["student_id"]) == id) EXPECT_EQ(txt(r["student_name"]), u"Aaravv Kumar"_s);
  EXPECT_EQ(txt(seatOf(txt(diya["student_id"]))["student_name"]), txt(diya["student_name"]));
}

// Every seeded transport bill is a seated rider's, at her route's monthly fare for the six months
// of Term 2, and every seated rider has one.
TEST_F(TransportSeatsE2e, TheDemoBillsTransportToTheSeatedRidersAtTheirRoutesFare) {
  QHash<QString, double> fare;
  for (const Json &r : listAs(principal, u"/api/erp/transport/routes"_s)) fare.insert(txt(r["id"]), r.value("fare", 0.0));
  QHash<QString, QString> routeOf;
  for (const Json &a : seats()) routeOf.insert(txt(a["student_id"]), txt(a["route_id"]));
  ASSERT_FALSE(routeOf.isEmpty());
  QSet<QString> billed;
  for (int offset = 0;; offset += 500) {
    const Json page = get(principal, u"/api/payments/invoices?limit=500&offset="_s + QString::number(offset));
    for (const Json &i : ApiClient::items(page)) {
      if (!txt(i["title"]).startsWith(u"Transport Fee"_s)) continue;
      const QString who = txt(i["student_id"]);
      ASSERT_TRUE(routeOf.contains(who)) << txt(i["student_name"]).toStdString();
      EXPECT_EQ(i.value("amount", 0.0), fare.value(routeOf.value(who)) * 6) << txt(i["student_name"]).toStdString();
      billed.insert(who);
    }
    if (ApiClient::items(page).size() < 500) break;
  }
  EXPECT_EQ(billed.size(), qsizetype(routeOf.size()));
}

// The bus tells each stop's families once a trip as a position reported on the trip comes near it,
// while the school's rule is on; the trip's end counts what was sent and the office's list shows
// it. With the rule off nothing is told, recorded or counted. A route nothing reported for reads
// without a signal. A change of stop decided rings the family that asked.
TEST_F(TransportSeatsE2e, TheBusTellsItsStopsFamiliesOnlyFromATripsPositionsWhileTheRuleIsOn) {
  for (const Json &t : listAs(principal, u"/api/erp/transport/tracking"_s)) {
    EXPECT_EQ(txt(t["status"]), u"no_signal"_s) << txt(t["route_name"]).toStdString();
    EXPECT_TRUE(t["last"].is_null());
  }
  Json aarav;
  for (const Json &c : listAs(parent, u"/api/erp/transport/mine"_s))
    if (txt(c["student_name"]).startsWith(u"Aarav"_s)) aarav = c;
  ASSERT_EQ(txt(aarav["stop_name"]), u"Malleswaram 8th Cross"_s);
  client->setToken(principal);
  test::run(client->put(u"/api/erp/settings/transport_alerts"_s, Json{{"value", {{"enabled", true}, {"near_metres", 300}}}}));
  const std::size_t listed = listAs(principal, u"/api/erp/transport/alerts?days=7"_s).size();
  const int parentUnread = unread(parent), studentUnread = unread(student), teacherUnread = unread(teacher),
            principalUnread = unread(principal);

  const Json trip = post(teacher, u"/api/erp/transport/driver/trips"_s, Json{{"route_id", "route-3"}, {"direction", "pickup"}});
  const QString ping = u"/api/erp/transport/routes/route-3/ping"_s;
  // a kilometre short of the first stop: near none
  post(teacher, ping, Json{{"lat", 13.0125}, {"lng", 77.5709}});
  EXPECT_EQ(unread(parent), parentUnread);
  // at the first stop, twice: its families are told once
  post(teacher, ping, Json{{"lat", 13.0036}, {"lng", 77.5709}});
  post(teacher, ping, Json{{"lat", 13.0035}, {"lng", 77.5709}});
  EXPECT_EQ(unread(parent), parentUnread + 1);
  EXPECT_EQ(unread(student), studentUnread + 1); // Aarav signs in himself
  EXPECT_EQ(unread(teacher), teacherUnread);      // the driver's own act
  EXPECT_EQ(unread(principal), principalUnread);
  const Json told = notes(parent).front();
  EXPECT_EQ(txt(told["kind"]), u"transport"_s);
  EXPECT_EQ(txt(told["reference_id"]), u"route-3"_s);
  EXPECT_EQ(txt(told["title"]), u"The bus is near Malleswaram 8th Cross"_s);
  EXPECT_TRUE(told["read_at"].is_null());
  bool moving = false;
  for (const Json &t : listAs(principal, u"/api/erp/transport/tracking"_s)) {
    if (txt(t["route_id"]) == u"route-3"_s) moving = txt(t["status"]) == u"moving"_s || txt(t["status"]) == u"idle"_s;
    else EXPECT_EQ(txt(t["status"]), u"no_signal"_s);
  }
  EXPECT_TRUE(moving);
  // on to Sankey Tank, then the end of the trip counts the two stops told
  post(teacher, ping, Json{{"lat", 13.0090}, {"lng", 77.5750}});
  const Json ended = post(teacher, u"/api/erp/transport/driver/trips/"_s + txt(trip["id"]) + u"/end"_s, Json::object());
  EXPECT_EQ(ended.value("alerts_sent", -1), 2);
  const std::vector<Json> sent = listAs(principal, u"/api/erp/transport/alerts?days=7"_s);
  ASSERT_EQ(sent.size(), listed + 2);
  EXPECT_EQ(txt(sent[0]["stop"]), u"Sankey Tank"_s);
  EXPECT_EQ(txt(sent[1]["stop"]), u"Malleswaram 8th Cross"_s);
  EXPECT_EQ(txt(sent[1]["route"]), u"Route 3 · Malleswaram"_s);
  EXPECT_GE(sent[1].value("recipients", 0), 1);
  EXPECT_LE(sent[1].value("distance_m", 999), 300);
  EXPECT_EQ(unread(parent), parentUnread + 1);

  // the rule off: a trip past the same stops tells nobody and counts nothing
  client->setToken(principal);
  test::run(client->put(u"/api/erp/settings/transport_alerts"_s, Json{{"value", {{"enabled", false}, {"near_metres", 300}}}}));
  const Json quiet = post(teacher, u"/api/erp/transport/driver/trips"_s, Json{{"route_id", "route-3"}, {"direction", "pickup"}});
  post(teacher, ping, Json{{"lat", 13.0035}, {"lng", 77.5709}});
  post(teacher, ping, Json{{"lat", 13.0090}, {"lng", 77.5750}});
  EXPECT_EQ(post(teacher, u"/api/erp/transport/driver/trips/"_s + txt(quiet["id"]) + u"/end"_s, Json::object()).value("alerts_sent", -1), 0);
  EXPECT_EQ(listAs(principal, u"/api/erp/transport/alerts?days=7"_s).size(), listed + 2);
  EXPECT_EQ(unread(parent), parentUnread + 1);
  EXPECT_EQ(unread(student), studentUnread + 1);

  // the family asks for a new stop for Aarav; the office's approval rings the parent who asked
  const Json request = post(parent, u"/api/erp/transport/requests/mine"_s,
                            Json{{"student_id", aarav["student_id"]}, {"kind", "change_stop"}, {"new_stop", "Cubbon Park"},
                                 {"from_date", "2027-02-01"}, {"reason", "Closer to the new flat"}});
  patch(principal, u"/api/erp/transport/requests/"_s + txt(request["id"]), Json{{"status", "approved"}});
  EXPECT_EQ(unread(parent), parentUnread + 2);
  const Json decided = notes(parent).front();
  EXPECT_EQ(txt(decided["kind"]), u"transport"_s);
  EXPECT_EQ(txt(decided["reference_id"]), txt(request["id"]));
  EXPECT_EQ(txt(decided["title"]), u"Change of stop approved"_s);
  EXPECT_EQ(txt(decided["body"]), u"Aarav Kumar boards at Cubbon Park from 2027-02-01."_s);
  EXPECT_EQ(unread(principal), principalUnread); // the office's own act
  EXPECT_EQ(unread(student), studentUnread + 1); // the request was the parent's
  EXPECT_EQ(unread(teacher), teacherUnread);
}

} // namespace

namespace {

// The body Manage Route's form sends for a route as stored, with the fare and the first stop typed.
Json routeFormBody(const Json &route, const QString &fare, const std::optional<QString> &from = std::nullopt) {
  transport::RouteFormSheet sheet(route, {}, {}, {}, nullptr);
  sheet.findChild<QLineEdit *>(u"routeFare"_s)->setText(fare);
  if (from) sheet.findChild<QLineEdit *>(u"routeFrom"_s)->setText(*from);
  const transport::RouteFormSheet::Body body = sheet.body();
  return body.json.value_or(Json());
}

} // namespace

// The GPS step places Route 3's stops; a save of its fare alone on Manage Route keeps every stop's
// time and place, which the driver's list, Drivers & Alerts and the bus-near alert read; an end
// renamed in place keeps its time and gives up the old place's position. Assign Stoppage renames
// nothing: a stop it takes off while riders board there is refused wherever it stood.
TEST_F(TransportSeatsE2e, ARouteSaveKeepsEachStopsTimeAndPlaceAndAssignStoppageRenamesNothing) {
  const QString path = u"/api/erp/transport/routes/route-3"_s;
  const Json was = route(u"route-3"_s);
  std::vector<Json> stops(was["stops"].begin(), was["stops"].end());
  ASSERT_EQ(stops.size(), 4u);
  // two kilometres north of each stoppage record, so only the route's own positions are near
  std::vector<std::pair<QString, QString>> typed;
  for (double lat : {13.0215, 13.0270, 12.9943, 12.9896}) typed.emplace_back(QString::number(lat, 'f', 4), u"77.6000"_s);
  const hostel::GpsBody gps = hostel::gpsBody(u"GPS-103"_s, stops, typed);
  ASSERT_TRUE(gps.body);
  patch(principal, path, *gps.body);
  const auto located = [&] {
    const Json page = get(principal, u"/api/erp/transport/drivers"_s);
    for (const Json &r : page["routes"])
      if (qs(r["route_id"]) == u"route-3"_s) return r.value("stops_located", -1);
    return -1;
  };
  ASSERT_EQ(located(), 4);
  const Json placed = route(u"route-3"_s);

  // the fare alone changed on the route form
  patch(principal, path, routeFormBody(placed, u"1000"_s));
  const Json fared = route(u"route-3"_s);
  EXPECT_EQ(fared["fare"], 1000);
  EXPECT_EQ(fared["stops"], placed["stops"]);
  EXPECT_EQ(located(), 4);
  QStringList times;
  for (const Json &r : listAs(teacher, u"/api/erp/transport/driver/me"_s))
    for (const Json &st : r["stops"]) times << qs(st["time"]);
  EXPECT_EQ(times, (QStringList{u"07:15"_s, u"07:25"_s, u"07:38"_s, u"07:45"_s}));
  // a body that names the stops without their positions (as an older form sent) leaves them placed
  Json bare = Json::array();
  for (const Json &st : placed["stops"]) bare.push_back(Json{{"name", st["name"]}, {"time", st["time"]}});
  patch(principal, path, Json{{"name", placed["name"]}, {"stops", bare}});
  EXPECT_EQ(route(u"route-3"_s)["stops"], placed["stops"]);
  // the bus at Sankey Tank's placed position tells its families
  client->setToken(principal);
  test::run(client->put(u"/api/erp/settings/transport_alerts"_s, Json{{"value", {{"enabled", true}, {"near_metres", 300}}}}));
  const std::size_t listed = listAs(principal, u"/api/erp/transport/alerts?days=7"_s).size();
  const Json trip = post(teacher, u"/api/erp/transport/driver/trips"_s, Json{{"route_id", "route-3"}, {"direction", "pickup"}});
  post(teacher, u"/api/erp/transport/routes/route-3/ping"_s, Json{{"lat", 13.0270}, {"lng", 77.6000}});
  post(teacher, u"/api/erp/transport/driver/trips/"_s + qs(trip["id"]) + u"/end"_s, Json::object());
  const std::vector<Json> sent = listAs(principal, u"/api/erp/transport/alerts?days=7"_s);
  ASSERT_EQ(sent.size(), listed + 1);
  EXPECT_EQ(qs(sent[0]["stop"]), u"Sankey Tank"_s);

  // the control: the first stop renamed in place keeps its time, not the old place's position
  patch(principal, path, routeFormBody(fared, u"1000"_s, u"Malleswaram 8th Cross Road"_s));
  const Json renamed = route(u"route-3"_s);
  EXPECT_EQ(qs(renamed["stops"][0]["name"]), u"Malleswaram 8th Cross Road"_s);
  EXPECT_EQ(qs(renamed["stops"][0]["time"]), u"07:15"_s);
  EXPECT_FALSE(renamed["stops"][0].contains("lat"));
  EXPECT_EQ(located(), 3);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(renamed["stops"][i], fared["stops"][i]);

  // Assign Stoppage: Cubbon Park moved to the end, then taken off with another stop added
  QStringList atCubbon;
  for (const Json &a : seatsOn(u"route-3"_s))
    if (qs(a["stop_name"]) == u"Cubbon Park"_s) atCubbon << qs(a["student_name"]);
  ASSERT_FALSE(atCubbon.isEmpty());
  std::vector<transport::RouteStop> sequence = transport::routeStops(renamed);
  sequence = transport::moveStop(sequence, 2, +1);
  patch(principal, path, Json{{"stops", transport::stopsJson(sequence)}});
  EXPECT_EQ(qs(route(u"route-3"_s)["stops"][3]["name"]), u"Cubbon Park"_s);
  EXPECT_EQ(located(), 3);
  sequence.pop_back();
  sequence.push_back({u"Audit Stop"_s, std::nullopt});
  const ApiError taken = refusal(principal, "PATCH", path, Json{{"stops", transport::stopsJson(sequence)}});
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.message, u"“Cubbon Park” still has riders: "_s + atCubbon.join(u", "_s) +
                               u". Seat them at another stop before taking it off the route."_s);
  QStringList stillAtCubbon;
  for (const Json &a : seatsOn(u"route-3"_s))
    if (qs(a["stop_name"]) == u"Cubbon Park"_s) stillAtCubbon << qs(a["student_name"]);
  EXPECT_EQ(stillAtCubbon, atCubbon);
  EXPECT_EQ(driversStops().value(u"Cubbon Park"_s), atCubbon);
  EXPECT_TRUE(driversStops().value(u"Audit Stop"_s).isEmpty());
}
