/*
 * Turns the text typed into the transport forms into request bodies and checks chosen stops
 * against the stops of a route. Nothing here sends or raises: a stop check hands back a StopPick
 * holding either the stop or the sentence to show, and pingBody hands back nothing when a
 * coordinate is missing. The stops flow one way, from typed lines through parseStops into the
 * route body, and later from a stored route through stopNames into the two stop checks.
 */
#include "core/forms/transport_form_rules.h"

#include "core/academic/json_read.h"
#include "core/api/shapes.h"
#include "core/forms/entity_form.h"

#include <cmath>

namespace kavrel::forms {

namespace {

QString folded(const QString &s) { return s.simplified().toLower(); }

QString oneOfText(const QStringList &stops) {
  return u"Pick one of the route's stops: "_s + stops.join(u", "_s) + u"."_s;
}

// An empty field is left out of the body altogether, not sent as empty text.
void putUnlessEmpty(Json &body, const char *key, const QString &text) {
  if (!text.isEmpty()) body[key] = ss(text);
}

} // namespace

Json parseStops(const QString &text) {
  Json stops = Json::array();
  for (const QString &rawLine : text.split(u'\n')) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty()) continue;
    const QStringList parts = line.split(u'@');
    const QString name = parts.value(0).trimmed();
    // Text after a second "@" is ignored: "Main Gate @ 07:10 @ x" gives the name "Main Gate" and
    // the time "07:10".
    const QString time = parts.size() > 1 ? parts[1].trimmed() : QString();
    stops.push_back(Json{{"name", ss(name)}, {"time", time.isEmpty() ? Json(nullptr) : Json(ss(time))}});
  }
  return stops;
}

Json routeBody(const Json &values) {
  Json body = Json::object();
  body["name"] = ss(formText(values, "name"));
  putUnlessEmpty(body, "vehicle_no", formText(values, "vehicle_no"));
  putUnlessEmpty(body, "driver_name", formText(values, "driver_name"));
  putUnlessEmpty(body, "driver_phone", formText(values, "driver_phone"));
  // Fare text that does not read as a number becomes 0 here without a message.
  const double fare = readNumber(formText(values, "fare")).value_or(0);
  body["fare"] = shapes::numberJson(fare);
  body["stops"] = parseStops(formText(values, "stops"));
  return body;
}

QStringList stopNames(const Json &stops) {
  QStringList names;
  for (const Json &s : academic::listOr(stops)) {
    if (!s.is_object()) continue;
    const QString name = academic::textAt(s, "name").trimmed();
    if (!name.isEmpty()) names << name;
  }
  return names;
}

StopPick pickupStopFor(const QString &chosen, const QStringList &routeStops) {
  if (routeStops.isEmpty()) return {chosen.isEmpty() ? std::nullopt : std::optional(chosen), std::nullopt};
  if (chosen.isEmpty()) return {std::nullopt, u"Pick the stop where the student boards."_s};
  // Case and runs of spaces are ignored, so "main  GATE" matches a route stop "Main Gate", and the
  // route's own spelling is returned.
  const QString want = folded(chosen);
  for (const QString &s : routeStops)
    if (folded(s) == want) return {s, std::nullopt};
  return {std::nullopt, oneOfText(routeStops)};
}

StopPick lastStopFor(const QString &typed, const QStringList &routeStops) {
  if (typed.isEmpty()) return {};
  if (routeStops.isEmpty()) return {typed, std::nullopt};
  // Only case is ignored here; a doubled inner space makes it another stop, unlike in
  // pickupStopFor.
  for (const QString &s : routeStops)
    if (s.compare(typed, Qt::CaseInsensitive) == 0) return {s, std::nullopt};
  return {std::nullopt, oneOfText(routeStops)};
}

Json assignmentBody(const QString &studentId, const QString &routeId, const QString &pickup, const QString &drop) {
  Json body = Json::object();
  body["student_id"] = ss(studentId);
  body["route_id"] = ss(routeId);
  putUnlessEmpty(body, "stop_name", pickup);
  // The drop stop is sent only when it differs from the pickup, compared as exact text.
  if (!drop.isEmpty() && drop != pickup) body["drop_stop_name"] = ss(drop);
  return body;
}

std::optional<Json> pingBody(const Json &values, const QString &lastStop) {
  const auto lat = readNumber(formText(values, "lat"));
  const auto lng = readNumber(formText(values, "lng"));
  if (!lat || !lng) return std::nullopt;
  Json body{{"lat", *lat}, {"lng", *lng}};
  putUnlessEmpty(body, "last_stop", lastStop);
  return body;
}

} // namespace kavrel::forms
