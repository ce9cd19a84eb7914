// The transport and tracking entries of the entity form table.
#include "core/forms/transport_forms.h"

namespace kavrel::forms {

// None of these forms sets a defaults callback or a field default, so nothing here fills a field
// in advance.
std::vector<EntityForm> transportForms() {
  // Only the name is required, so a route can be entered before its vehicle or driver is known.
  // Stops are typed as text, one per line, with the time after an at sign: Green Park @ 07:30 is
  // the stop Green Park at half past seven.
  EntityForm route{
      .href = u"/transport/route/new"_s,
      .title = u"New Route"_s,
      .subtitle = u"Parents see their child's route once a student is assigned."_s,
      .submitLabel = u"Create Route"_s,
      .sections = {{u"Route"_s,
                    {{.key = u"name"_s, .label = u"Route name"_s, .required = true, .hint = u"Route 5 — North"_s},
                     {.key = u"vehicle_no"_s, .label = u"Vehicle no."_s, .hint = u"KA01-AB-1234"_s},
                     {.key = u"fare"_s, .label = u"Fare (₹)"_s, .type = u"number"_s, .hint = u"1200"_s},
                     {.key = u"driver_name"_s, .label = u"Driver name"_s},
                     {.key = u"driver_phone"_s, .label = u"Driver phone"_s},
                     {.key = u"stops"_s,
                      .label = u"Stops"_s,
                      .type = u"textarea"_s,
                      .hint = u"One per line, optional  Name @ HH:MM — Green Park @ 07:30"_s}},
                    {}}},
      .submit = createRoute};

  // Both stop lists use the source initial:_stops, which refers to a _stops entry in the form's
  // initial values instead of a shared list, so the options can differ from route to route. The
  // pickup stop is not marked required because that depends on whether the route has stops, which
  // a fixed table can't express; the hint states the rule instead.
  EntityForm assign{
      .href = u"/transport/assign"_s,
      .title = u"Assign a student"_s,
      .subtitle = u"Put a student on this route, at the stop they board."_s,
      .submitLabel = u"Assign"_s,
      .sections = {{u"Assignment"_s,
                    {{.key = u"student"_s,
                      .label = u"Student"_s,
                      .type = u"select"_s,
                      .required = true,
                      .source = u"studentsWithAdmission"_s},
                     {.key = u"stop"_s,
                      .label = u"Pickup stop"_s,
                      .type = u"select"_s,
                      .source = u"initial:_stops"_s,
                      .hint = u"Where the student gets on; required when the route has stops"_s},
                     {.key = u"dropStop"_s,
                      .label = u"Drop stop"_s,
                      .type = u"select"_s,
                      .source = u"initial:_stops"_s,
                      .hint = u"Leave blank when it is the pickup stop"_s}},
                    {}}},
      .submit = assignToRoute};

  // Latitude and longitude are both required because neither gives a position alone. The last stop
  // is free text here, unlike the select in the assign form, so its spelling may not match a stop
  // on the route.
  EntityForm ping{
      .href = u"/tracking/ping"_s,
      .title = u"Record a position"_s,
      .subtitle = u"For a bus with no tracker fitted. The same endpoint a device posts to."_s,
      .submitLabel = u"Record"_s,
      .sections = {{u"Position"_s,
                    {{.key = u"lat"_s, .label = u"Latitude"_s, .type = u"number"_s, .required = true,
                      .hint = u"e.g. 12.97160"_s},
                     {.key = u"lng"_s, .label = u"Longitude"_s, .type = u"number"_s, .required = true,
                      .hint = u"e.g. 77.59460"_s},
                     {.key = u"stop"_s, .label = u"Last stop passed"_s, .hint = u"Optional — one of the route's stops"_s}},
                    {}}},
      .submit = recordPing};

  return {route, assign, ping};
}

} // namespace kavrel::forms
