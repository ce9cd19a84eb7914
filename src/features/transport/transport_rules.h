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
// `txt` of a map's member; "" when the value is no map or has no such key.
QString txtAt(const Json &map, const char *key);
// A record row's `data` map, or an empty map.
Json recordData(const Json &row);
// A route runs unless its `is_active` is false; absent means it runs.
bool routeActive(const Json &route);
// The first route whose `vehicle_no` is the number (trimmed, any case), or null.
const Json *routeOfVehicle(const QString &number, const std::vector<Json> &routes);
// A stored fare as a fare field starts: its whole rupees (paise cut off), empty for none or 0.
QString fareField(const Json &fare);

// The fare a route form sends, one rule for every form that edits a route. Fares are whole
// rupees: "₹1,200" is 1200, and a fare with paise ("1200.50") is refused with a sentence rather
// than read as 120050 or stored as 1200.5. A field still showing what it opened with
// (`fareField` of `stored`) sends the stored fare unchanged, so a save that did not touch the
// fare never rewrites it (a stored 1200.5 stays 1200.5). An empty field sends 0; with a
// `required` sentence, an empty field, 0 and text that is no number give that sentence instead.
struct FareReading {
  std::optional<Json> fare;
  std::optional<QString> problem;
};
FareReading readFare(const QString &typed, const Json &stored, const QString &label,
                     const std::optional<QString> &required = std::nullopt);

// The seats a capacity field names: its one run of digits, so "40 seats" is 40. Nothing for no
// digits, for two runs ("4.5" is never 45), for 0 and past what a coach holds (500).
std::optional<int> typedCapacity(const QString &text);

struct RouteStop {
  QString name;
  std::optional<QString> time; // "HH:MM", none when blank
  // every other key the stored stop carries (its map position `lat`, `lng`), sent back as it came
  Json rest = Json::object();
};
// The route's `stops` in order, each with the keys it carries; entries that are not objects are
// skipped.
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

#include "core/values/kv.h"
#include "core/values/models.h"

namespace kavrel::transport {

// How many buses the tracking list holds, how many move, stand or stay silent, and the riders.
struct FleetSummary {
  int buses = 0, moving = 0, idle = 0, notReporting = 0, riders = 0;
};
FleetSummary fleetSummary(const std::vector<Json> &entries);

// A rider joined to the tracking entry of its route.
struct TrackedRider {
  QString studentId, name;
  std::optional<QString> adm, stop;
  std::optional<Json> route;
};
std::vector<TrackedRider> trackedRiders(const std::vector<Json> &assignments, const std::vector<Json> &tracking,
                                        const QString &search);

// "Moving", "Stopped" or "Offline" with the age of the last report, else "No signal".
QString busStatusLabel(const Json &status, const Json &minutes);

// What the family's bus card says first, and in which colour.
struct Headline {
  QString text;
  Argb color;
};
Headline busHeadline(const Json &stopsAway, const QString &status);
// "3 min ago", "2 h ago", "1 days ago".
QString busAgo(double minutes);
// When the bus last reported, or when its trip starts; `stops` are the route's (name, time).
QString busSeenLine(const Json &routeMap, const std::vector<std::pair<QString, QString>> &stops);
// The child's current transport invoice: not cancelled, titled as one, latest due date.
std::optional<Invoice> transportBill(const std::vector<Invoice> &invoices, const QString &childId);

// The index of the first stop named `name`, or -1.
int stopIndex(const std::vector<RouteStop> &stops, const QString &name);

// A pickup stop and a drop stop: the drop follows the pickup until it is chosen by itself.
struct StopPair {
  QString pickup, drop;
  bool dropByHand = false;
  void choosePickup(const QString &stop) {
    pickup = stop;
    if (!dropByHand) drop = stop;
  }
  void chooseDrop(const QString &stop) {
    drop = stop;
    dropByHand = true;
  }
};

// The first or last stop's name; "—" when the route has no stops.
QString routeFrom(const Json &route);
QString routeTo(const Json &route);
// The stops to send: the typed ends around the middle stops unchanged. An end typed as it stands
// is the stored stop whole; an end renamed in place keeps its time and drops its map position,
// which was the old place's.
std::vector<RouteStop> stopsWithEnds(const std::vector<RouteStop> &stops, const QString &from, const QString &to);
Json stopsJson(const std::vector<RouteStop> &stops);
// The name, the ends, the vehicle or the driver holds the search (trimmed, any case).
bool routeMatches(const Json &route, const QString &search);
// The stops with the one at `index` swapped with its neighbour `by` (-1 or +1) places away;
// unchanged when either is outside the list.
std::vector<RouteStop> moveStop(std::vector<RouteStop> stops, int index, int by);
// Why `chosen` cannot be added to a route's working stops, or nothing.
std::optional<QString> addStopProblem(const std::vector<RouteStop> &stops, const QString &routeId, const QString &chosen);
struct RouteFormTexts {
  QString name, from, to, vehicle, driver;
};
std::optional<QString> routeFormProblem(const RouteFormTexts &t);

} // namespace kavrel::transport
