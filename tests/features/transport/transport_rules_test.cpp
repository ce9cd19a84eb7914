/*
 * Checks the transport rules as plain functions over Json rows, with no window or server. The rows
 * mix numbers, numeric texts, nulls and stray values, because the rules must read them all without
 * failing. Seats are looked up by vehicle number, riders are counted by route id, and the page
 * figures are built from routes and assignments together.
 */
#include "features/transport/transport_rules.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::transport;

namespace {

// Number and seats are taken as Json so that a case can pass a text, a number or null. The id is
// the same for each record, so only the number can tell them apart.
Json vehicle(Json number, Json seats) { return Json{{"id", "v"}, {"data", {{"number", number}, {"seats", seats}}}}; }

TEST(TransportRules, SeatsComeFromTheFirstVehicleOfTheNumber) {
  // " ka01ab1234 " matches KA01AB1234 once trimmed and compared without case, so its 30 wins over
  // the later 50. "12.9" is cut to 12, while zero, words and 1e12, which is beyond an int, give no
  // seats.
  const std::vector<Json> vehicles = {vehicle(" ka01ab1234 ", "30"), vehicle("KA01AB1234", 50),
                                      vehicle("KA02", "12.9"), vehicle("KA03", "0"), vehicle("KA04", "lots"),
                                      vehicle("KA05", 1e12)};
  struct Case {
    Json number;
    std::optional<int> seats;
  } cases[] = {{"KA01AB1234", 30}, {"KA02", 12}, {"KA03", std::nullopt}, {"KA04", std::nullopt},
               {"KA05", std::nullopt}, {"", std::nullopt}, {nullptr, std::nullopt}, {"KA99", std::nullopt}};
  for (const Case &c : cases) EXPECT_EQ(seatsFor(c.number, vehicles), c.seats) << c.number.dump();
}

TEST(TransportRules, StopsRidersAndFigures) {
  // Three entries give two stops: the bare text "stray" is skipped, and a null time becomes an
  // empty optional.
  const Json route{{"id", 7},
                   {"stops", Json::array({Json{{"name", " Gate "}, {"time", "07:10"}}, "stray",
                                          Json{{"name", "School"}, {"time", nullptr}}})}};
  const Json inactive{{"id", "8"}, {"is_active", false}, {"stops", nullptr}};
  const std::vector<RouteStop> stops = routeStops(route);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].name, u"Gate"_s);
  EXPECT_EQ(stops[0].time, std::optional<QString>(u"07:10"_s));
  EXPECT_FALSE(stops[1].time);
  // route ids compare as text, whatever type the server sent
  const std::vector<Json> assignments = {Json{{"route_id", "7"}}, Json{{"route_id", 7}}, Json{{"route_id", "8"}}};
  EXPECT_EQ(assignedTo(u"7"_s, assignments), 2);
  // A route without is_active counts as active, so one of the two is. The null stops of the other
  // add nothing: 2 + 0 = 2.
  const TransportKpis k = transportKpis({route, inactive}, assignments);
  EXPECT_EQ(k.routes, 2);
  EXPECT_EQ(k.activeRoutes, 1);
  EXPECT_EQ(k.assigned, 3);
  EXPECT_EQ(k.stops, 2);
}

TEST(TransportRules, FareIsWholeRupeesOrADash) {
  EXPECT_EQ(money(Json(1200)), u"₹1,200"_s);
  EXPECT_EQ(money(Json("1500")), u"₹1,500"_s);
  for (const Json &none : {Json(0), Json(nullptr), Json(-5), Json("free")}) EXPECT_EQ(money(none), u"—"_s) << none.dump();
  EXPECT_EQ(txt(Json("null")), QString());
  EXPECT_EQ(txt(Json(" 12 ")), u"12"_s);
}

} // namespace
