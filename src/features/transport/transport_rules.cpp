/*
 * Turns loosely typed server JSON into the texts, counts and checks that the transport screens
 * show, and turns edited values back into JSON. Most readers go through `txt` and `member`, which
 * make a missing key, a null and a blank text all "", so callers test for emptiness only. Stops
 * make a round trip: `routeStops` takes them apart, `stopsWithEnds` or `moveStop` changes the
 * list, and `stopsJson` puts them together again with the keys nobody edited. Fares pair up
 * likewise, `fareField` filling the field and `readFare` reading it back. The functions keep no
 * data between calls.
 */
#include "features/transport/transport_rules.h"

#include "core/finance/money_text.h"
#include "core/values/bounded_number.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

// A value that is no string is written as its JSON text, so the number 7 and the string "7" both
// give "7" and ids match whichever way they were stored.
QString txt(const Json &v) {
  if (v.is_null()) return {};
  const QString t = (v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump())).trimmed();
  return t == u"null"_s ? QString() : t;
}

// The key is checked first because `[]` on a const JSON object must not be used with a key it
// lacks.
static QString member(const Json &map, const char *key) {
  return map.is_object() && map.contains(key) ? txt(map[key]) : QString();
}

QString txtAt(const Json &map, const char *key) { return member(map, key); }

Json recordData(const Json &row) {
  return row.is_object() && row.contains("data") && row["data"].is_object() ? row["data"] : Json::object();
}

// Only a real boolean false switches a route off; null, 0 or the text "false" leave it running.
bool routeActive(const Json &route) {
  return !(route.is_object() && route.contains("is_active") && route["is_active"].is_boolean() && !route["is_active"].get<bool>());
}

// The result points into `routes`, so it holds only while that vector lives and is not changed.
const Json *routeOfVehicle(const QString &number, const std::vector<Json> &routes) {
  const QString key = number.trimmed().toLower();
  // Without this an empty number would match the first route that has no vehicle.
  if (key.isEmpty()) return nullptr;
  for (const Json &r : routes)
    if (member(r, "vehicle_no").toLower() == key) return &r;
  return nullptr;
}

QString fareField(const Json &fare) {
  const std::optional<double> f = readNumber(fare);
  // Written as not-above-0 instead of at-most-0 so that NaN is turned away too.
  if (!f || !(*f > 0) || *f >= kMaxRupees) return {};
  return QString::number(qint64(std::floor(*f)));
}

FareReading readFare(const QString &typed, const Json &stored, const QString &label, const std::optional<QString> &required) {
  const std::optional<double> kept = readNumber(stored);
  // Compares with the text the field opened with. A stored 1200.5 opens as "1200"; if it still
  // reads so, 1200.5 is sent back. A stored 0 under `required` is kept out, so that it meets the
  // required sentence below.
  if (kept && *kept >= 0 && (*kept > 0 || !required) && typed.trimmed() == fareField(stored)) {
    // A whole amount goes out as an integer, so a stored 1200.0 is sent as 1200. The upper limit
    // keeps the cast inside the range of qint64.
    const Json same = std::floor(*kept) == *kept && *kept < 9e15 ? Json(qint64(*kept)) : Json(*kept);
    return {same, std::nullopt};
  }
  const BoundedNumber n = readBounded(typed, label, required ? amountRule() : optionalRule(amountRule()));
  if (!n.problem && !n.value) return {Json(0), std::nullopt}; // an optional fare left empty
  const QString paise = label + u" must be in whole rupees, without paise."_s;
  // Tested before the general problem, so that paise get their own sentence and not the reader's.
  if (n.fault == NumberFault::decimals) return {std::nullopt, paise};
  if (n.problem) {
    // Missing, unreadable and negative input count as no fare given and get the `required`
    // sentence. Other problems keep the reader's own words.
    const bool unread = n.fault == NumberFault::missing || n.fault == NumberFault::notNumber || n.fault == NumberFault::negative;
    return {std::nullopt, required && unread ? *required : *n.problem};
  }
  if (std::floor(*n.value) != *n.value) return {std::nullopt, paise};
  if (required && *n.value <= 0) return {std::nullopt, *required};
  return {Json(*n.whole()), std::nullopt};
}

std::optional<int> typedCapacity(const QString &text) {
  static const QRegularExpression digits(u"[0-9]+"_s);
  QRegularExpressionMatchIterator runs = digits.globalMatch(text);
  if (!runs.hasNext()) return std::nullopt;
  const QString seats = runs.next().captured();
  // A second run of digits makes the text ambiguous: "1,200" splits into "1" and "200", and
  // neither is taken.
  if (runs.hasNext()) return std::nullopt;
  const BoundedNumber n = readBounded(seats, u"Capacity"_s, countRule(500, 1));
  if (!n.value) return std::nullopt;
  return int(*n.whole());
}

// An object without a name still counts as a stop, with "" as its name. Since other entries are
// skipped, an index here can differ from the one in the stored array.
std::vector<RouteStop> routeStops(const Json &route) {
  std::vector<RouteStop> out;
  if (!route.is_object() || !route.contains("stops") || !route["stops"].is_array()) return out;
  for (const Json &s : route["stops"]) {
    if (!s.is_object()) continue;
    const QString time = member(s, "time");
    Json rest = s;
    // Name and time leave `rest` because `stopsJson` writes `rest` last; left in, the old name
    // would overwrite an edited one.
    rest.erase("name");
    rest.erase("time");
    out.push_back({member(s, "name"), time.isEmpty() ? std::nullopt : std::optional<QString>(time), std::move(rest)});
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
    const Json data = recordData(row);
    if (member(data, "number").toLower() != key) continue;
    const std::optional<double> seats = fieldNumber(data, "seats");
    // Fractions are cut off, so 40.9 gives 40 and 0.5 gives 0, which then counts as no seats.
    // Infinite and NaN values become 0 before the cast to int.
    const double whole = seats && std::isfinite(*seats) ? std::trunc(*seats) : 0;
    if (whole > 0 && whole < 100000) return int(whole);
    // The first record with the number decides: if its seats are unusable, a later duplicate is
    // not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

// Stops are summed per route, so a place served by two routes counts twice, and routes switched
// off add theirs as well. Assigned counts rows without checking that their route is in the list.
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
  // The value is wrapped in a small object because `fieldNumber` reads a member by its key. Null
  // is taken as 0 and so ends as the dash.
  const std::optional<double> n = v.is_null() ? std::optional<double>(0) : fieldNumber(Json{{"v", v}}, "v");
  return n && *n > 0 && std::isfinite(*n) ? platformInr(*n) : u"—"_s;
}

} // namespace kavrel::transport

namespace kavrel::transport {

namespace {
// Stricter than `money`: a number sent as text, such as "5", does not count here.
bool isNumber(const Json &v) { return v.is_number() && std::isfinite(v.get<double>()); }
// halves away from zero
long long nearest(double v) { return (long long)std::llround(v); }
} // namespace

FleetSummary fleetSummary(const std::vector<Json> &entries) {
  FleetSummary f;
  f.buses = int(entries.size());
  // Each entry counts as a bus, but one with any other status adds to none of the three groups, so
  // these need not sum up to `buses`.
  for (const Json &e : entries) {
    const QString status = member(e, "status");
    f.moving += status == u"moving"_s ? 1 : 0;
    f.idle += status == u"idle"_s ? 1 : 0;
    f.notReporting += status == u"offline"_s || status == u"no_signal"_s ? 1 : 0;
    f.riders += boundedCountOr(e.is_object() ? e.value("students", Json()) : Json());
  }
  return f;
}

std::vector<TrackedRider> trackedRiders(const std::vector<Json> &assignments, const std::vector<Json> &tracking,
                                        const QString &search) {
  std::map<QString, Json> byRoute;
  // When two tracking entries name the same route, the later one replaces the earlier.
  for (const Json &t : tracking) byRoute[member(t, "route_id")] = t;
  const QString q = search.trimmed().toLower();
  std::vector<TrackedRider> out;
  for (const Json &a : assignments) {
    TrackedRider r;
    r.studentId = member(a, "student_id");
    r.name = member(a, "student_name");
    if (r.name.isEmpty()) r.name = u"—"_s;
    if (const QString adm = member(a, "admission_no"); !adm.isEmpty()) r.adm = adm;
    if (const QString stop = member(a, "stop_name"); !stop.isEmpty()) r.stop = stop;
    // A rider whose route has no tracking entry stays in the list, with `route` empty.
    if (auto it = byRoute.find(member(a, "route_id")); it != byRoute.end()) r.route = it->second;
    // The search runs after the join because the route's name, which comes from the tracking
    // entry, is searched too. An empty search keeps everyone, in the order of the assignments.
    if (!q.isEmpty()) {
      const QString routeName = r.route ? member(*r.route, "route_name") : QString();
      const bool hit = r.name.toLower().contains(q) || r.adm.value_or(QString()).toLower().contains(q) ||
                       r.stop.value_or(QString()).toLower().contains(q) || routeName.toLower().contains(q);
      if (!hit) continue;
    }
    out.push_back(std::move(r));
  }
  return out;
}

QString busStatusLabel(const Json &status, const Json &minutes) {
  QString suffix;
  if (isNumber(minutes)) {
    const double m = minutes.get<double>();
    // Minutes are cut, not rounded: 12.9 gives "12m ago". Zero and below read "just now", and the
    // cap with the 'f' format keeps huge values in plain digits.
    suffix = m > 0 ? u" · "_s + QString::number(std::trunc(std::min(m, 1e9)), 'f', 0) + u"m ago"_s : u" · just now"_s;
  }
  const QString s = txt(status);
  if (s == u"moving"_s) return u"Moving"_s + suffix;
  if (s == u"idle"_s) return u"Stopped"_s + suffix;
  if (s == u"offline"_s) return u"Offline"_s + suffix;
  return u"No signal"_s;
}

// The two silent states come first, so a stop count that arrives with them is ignored. After that,
// a count that is no number leaves only the status to go by, and anything but "moving" reads as
// stopped.
Headline busHeadline(const Json &stopsAway, const QString &status) {
  if (status == u"no_signal"_s) return {u"This bus isn't reporting its position yet"_s, Kv::muted};
  if (status == u"offline"_s) return {u"No recent signal from this bus"_s, Kv::danger};
  if (!isNumber(stopsAway))
    return {status == u"moving"_s ? u"On the move"_s : u"Currently stopped"_s, Kv::ink};
  const double n = stopsAway.get<double>();
  if (n < 0) return {u"Already passed your stop"_s, Kv::muted};
  if (n == 0) return {u"At your stop now"_s, Kv::okText};
  if (n == 1) return {u"One stop away"_s, Kv::okText};
  return {QString::number(n, 'g', 12) + u" stops away"_s, Kv::warnText};
}

QString busAgo(double minutes) {
  // Rounded to minutes first, and hours or days are then rounded from that: 59.6 becomes 60 and
  // reads "1 h ago", 90 reads "2 h ago". The clamp keeps the rounding within the range of long
  // long.
  const long long m = nearest(std::clamp(minutes, -1e12, 1e12));
  if (m < 60) return QString::number(m) + u" min ago"_s;
  if (m < 1440) return QString::number(nearest(double(m) / 60)) + u" h ago"_s;
  return QString::number(nearest(double(m) / 1440)) + u" days ago"_s;
}

QString busSeenLine(const Json &routeMap, const std::vector<std::pair<QString, QString>> &stops) {
  const Json minutes = routeMap.is_object() ? routeMap.value("minutes_since_ping", Json()) : Json();
  // A report wins over the timetable: 3 minutes and the last stop Lake Road give "Last seen 3 min
  // ago, passing Lake Road". The starting time is used only when there was no report.
  if (isNumber(minutes)) {
    QString line = u"Last seen "_s + busAgo(minutes.get<double>());
    const Json last = routeMap.value("last", Json());
    if (const QString stop = member(last, "last_stop"); !stop.isEmpty()) line += u", passing "_s + stop;
    return line;
  }
  if (!stops.empty() && !stops.front().second.isEmpty())
    return u"Not reporting yet. The trip starts at "_s + stops.front().second + u" from "_s + stops.front().first + u"."_s;
  return u"Not reporting yet."_s;
}

std::optional<Invoice> transportBill(const std::vector<Invoice> &invoices, const QString &childId) {
  static const QRegularExpression title(u"^Transport( fee:|\\s—)"_s);
  // Due dates are compared as text, which follows the calendar for year-first dates such as
  // 2027-01-05. Of two equal dates the invoice that comes first in the list stays.
  std::optional<Invoice> best;
  for (const Invoice &i : invoices) {
    if (i.studentId.value_or(QString()) != childId || i.status == u"cancelled"_s) continue;
    if (!title.match(i.title).hasMatch()) continue;
    // a missing due date counts as empty and sorts last
    if (!best || i.dueDate.value_or(QString()) > best->dueDate.value_or(QString())) best = i;
  }
  return best;
}

int stopIndex(const std::vector<RouteStop> &stops, const QString &name) {
  // `routeStops` can give a stop without a name, and an empty search must not find that one.
  if (name.isEmpty()) return -1;
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (stops[i].name == name) return int(i);
  return -1;
}

QString routeFrom(const Json &route) {
  const std::vector<RouteStop> stops = routeStops(route);
  return stops.empty() ? u"—"_s : stops.front().name;
}

// On a route with a single stop this is the same stop as `routeFrom`.
QString routeTo(const Json &route) {
  const std::vector<RouteStop> stops = routeStops(route);
  return stops.empty() ? u"—"_s : stops.back().name;
}

std::vector<RouteStop> stopsWithEnds(const std::vector<RouteStop> &stops, const QString &from, const QString &to) {
  // the stored end a typed end stands in for: none for a route of fewer than two stops' worth
  const auto end = [](const RouteStop *stored, const QString &typed) {
    const QString name = typed.trimmed();
    // There is no stored stop to take a time from, so the typed name stands alone.
    if (!stored) return RouteStop{name, std::nullopt};
    if (stored->name == name) return *stored;
    return RouteStop{name, stored->time};
  };
  std::vector<RouteStop> out{end(stops.empty() ? nullptr : &stops.front(), from)};
  // Written as `i + 1 < size` because the size is unsigned: for an empty list, size minus 1 would
  // wrap to a huge number.
  for (std::size_t i = 1; i + 1 < stops.size(); ++i) out.push_back(stops[i]);
  // A single stored stop serves as the start only, so the end is new. The result has two stops at
  // least: A, B, C with the ends A and D gives A whole, B whole, and D with the time of C.
  out.push_back(end(stops.size() < 2 ? nullptr : &stops.back(), to));
  return out;
}

Json stopsJson(const std::vector<RouteStop> &stops) {
  Json out = Json::array();
  for (const RouteStop &s : stops) {
    // A stop without a time is sent with an explicit null, so the key is there either way.
    Json stop{{"name", s.name.toStdString()}, {"time", s.time ? Json(s.time->toStdString()) : Json(nullptr)}};
    if (s.rest.is_object())
      for (const auto &[key, value] : s.rest.items()) stop[key] = value;
    out.push_back(std::move(stop));
  }
  return out;
}

bool routeMatches(const Json &route, const QString &search) {
  const QString q = search.trimmed().toLower();
  if (q.isEmpty()) return true;
  // Of the stops only the first and the last are searched; a stop in the middle does not find its
  // route.
  for (const QString &t : {member(route, "name"), routeFrom(route), routeTo(route), member(route, "vehicle_no"),
                           member(route, "driver_name")})
    if (t.toLower().contains(q)) return true;
  return false;
}

// Gives one sentence at a time, for the first field that fails in this order. Blanks alone do not
// pass as a name or an end; vehicle and driver are tested as they come.
std::optional<QString> routeFormProblem(const RouteFormTexts &t) {
  if (t.name.trimmed().isEmpty()) return u"Route Name is required."_s;
  if (t.from.trimmed().isEmpty()) return u"Route From is required."_s;
  if (t.to.trimmed().isEmpty()) return u"Route To is required."_s;
  if (t.vehicle.isEmpty()) return u"Please select a vehicle."_s;
  if (t.driver.isEmpty()) return u"Please select a driver."_s;
  return std::nullopt;
}

// Works on its own copy, so the caller's list stays as it was. Whole stops are swapped, so each
// time and position moves along with its name. In a list of three, index 2 with +1 aims at 3 and
// changes nothing.
std::vector<RouteStop> moveStop(std::vector<RouteStop> stops, int index, int by) {
  const int to = index + by, n = int(stops.size());
  if (index < 0 || index >= n || to < 0 || to >= n) return stops;
  std::swap(stops[size_t(index)], stops[size_t(to)]);
  return stops;
}

std::optional<QString> addStopProblem(const std::vector<RouteStop> &stops, const QString &routeId, const QString &chosen) {
  if (routeId.isEmpty()) return u"Please select a route."_s;
  if (chosen.isEmpty()) return u"Pick a stoppage to add."_s;
  // Names are compared exactly, so a different case counts as another stop.
  for (const RouteStop &s : stops)
    if (s.name == chosen) return u"“"_s + chosen + u"” is already on this route."_s;
  return std::nullopt;
}

} // namespace kavrel::transport
