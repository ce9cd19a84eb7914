/*
 * Runs the submits of the transport forms: each one checks the entered values, builds a body with
 * the plain rules, sends it and returns the sentence to show. A failed check raises before the
 * request that writes, so nothing is stored in that case. The row actions feed these submits:
 * assignScreen and pingScreen put the route's id and stops into hidden values with a leading
 * underscore, and assignToRoute and recordPing read them back under the same keys.
 */
#include "core/forms/transport_forms.h"

#include "core/academic/json_read.h"
#include "core/forms/form_lookups.h"
#include "core/forms/transport_form_rules.h"
#include "core/finance/money_text.h"
#include "core/values/bounded_number.h"

namespace kavrel::forms {

using academic::member;

QCoro::Task<QString> createRoute(KavrelApi &api, FormValues values) {
  if (formText(values, "name").isEmpty()) raise(u"Enter a route name."_s);
  // Only a fare that reads as a number is checked against the money limit; an empty one passes and
  // routeBody sends 0.
  if (const auto fare = readNumber(formText(values, "fare")); fare && !isMoneyAmount(*fare))
    raise(amountTooLarge(u"The fare"_s) + u'.');
  const Json body = routeBody(values);
  co_await api.erp.createTransportRoute(body);
  co_return u"Route created"_s;
}

QCoro::Task<QString> assignToRoute(KavrelApi &api, FormValues values) {
  const QString choice = formText(values, "student");
  if (choice.isEmpty()) raise(u"Select a student."_s);
  const StudentRecord student = co_await studentChosen(api, choice);
  const StopPick pickup = pickupStopFor(formText(values, "stop"), stopNames(member(values, "_stops")));
  if (pickup.problem) raise(*pickup.problem);
  // On a route without stops and with nothing chosen, pickup.stop is empty, so the body carries no
  // stop_name.
  const Json body = assignmentBody(student.id, formText(values, "_route_id"), pickup.stop.value_or(QString()),
                                   formText(values, "dropStop"));
  co_await api.erp.assignTransport(body);
  co_return student.name() + u" assigned to "_s + formText(values, "_route_name");
}

QCoro::Task<QString> recordPing(KavrelApi &api, FormValues values) {
  // This first call only tests the two numbers, before the stop is looked at. The values do not
  // change afterwards, so the second call below is sure to return a body.
  if (!pingBody(values, {})) raise(u"Enter the latitude and the longitude as numbers."_s);
  const StopPick last = lastStopFor(formText(values, "stop"), stopNames(member(values, "_stops")));
  if (last.problem) raise(*last.problem);
  const Json body = *pingBody(values, last.stop.value_or(QString()));
  co_await api.erp.recordBusPing(formText(values, "_route_id"), body);
  co_return u"Position recorded"_s;
}

FormOpening assignScreen(const Json &routeRow) {
  return {u"/transport/assign"_s,
          Json{{"_route_id", member(routeRow, "id")},
               {"_route_name", member(routeRow, "name")},
               {"_stops", member(routeRow, "stops")}}};
}

FormOpening pingScreen(const Json &trackingRow) {
  // A tracking row may carry the route's id as route_id; when that is null, the row's own id is
  // used as the route id.
  const Json &routeId = member(trackingRow, "route_id");
  return {u"/tracking/ping"_s, Json{{"_route_id", routeId.is_null() ? member(trackingRow, "id") : routeId},
                                    {"_stops", member(trackingRow, "stops")}}};
}

QCoro::Task<QString> deleteRoute(KavrelApi &api, Json row) {
  co_await api.erp.deleteTransportRoute(academic::textAt(row, "id"));
  co_return u"Route deleted"_s;
}

} // namespace kavrel::forms
