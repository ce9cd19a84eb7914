/*
 * Checks the requests behind module records, the audit log, holidays, transport and the teacher
 * feedback summary. The one table runs through checkCalls on a transport that answers {} to
 * everything, so it covers what is sent and not how replies are read.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
// Adds nothing to the shared fixture; the separate type gives these tests their own suite name.
class OpsApiTest : public FacadeTest {};
} // namespace

TEST_F(OpsApiTest, OperationsSendTheirRequests) {
  // Module records travel inside a data member, so {"no":"A1"} goes out as {"data":{"no":"A1"}},
  // while holidays and routes are sent as given. An empty audit action drops the whole query
  // instead of sending "action=". The space in "fee paid" must be sent as %20, which shows because
  // paths are compared in encoded form.
  checkCalls({
      {"moduleRecords", [](KavrelApi &a) { return drop(a.ops.moduleRecords(u"hostel_rooms"_s)); }, "GET",
       u"/api/erp/records/hostel_rooms?limit=100"_s},
      {"createModuleRecord", [](KavrelApi &a) { return drop(a.ops.createModuleRecord(u"hostel_rooms"_s, j(R"({"no":"A1"})"))); },
       "POST", u"/api/erp/records/hostel_rooms"_s, j(R"({"data":{"no":"A1"}})")},
      {"updateModuleRecord",
       [](KavrelApi &a) { return drop(a.ops.updateModuleRecord(u"hostel_rooms"_s, u"r1"_s, j(R"({"no":"A2"})"))); }, "PATCH",
       u"/api/erp/records/hostel_rooms/r1"_s, j(R"({"data":{"no":"A2"}})")},
      {"deleteModuleRecord", [](KavrelApi &a) { return drop(a.ops.deleteModuleRecord(u"hostel_rooms"_s, u"r1"_s)); }, "DELETE",
       u"/api/erp/records/hostel_rooms/r1"_s},
      {"auditEvents all", [](KavrelApi &a) { return drop(a.ops.auditEvents(u""_s)); }, "GET", u"/api/erp/audit"_s},
      {"auditEvents of an action", [](KavrelApi &a) { return drop(a.ops.auditEvents(u"fee paid"_s)); }, "GET",
       u"/api/erp/audit?action=fee%20paid"_s},
      {"createHoliday", [](KavrelApi &a) { return drop(a.ops.createHoliday(j(R"({"date":"2024-08-15"})"))); }, "POST",
       u"/api/erp/holidays"_s, j(R"({"date":"2024-08-15"})")},
      {"updateHoliday", [](KavrelApi &a) { return drop(a.ops.updateHoliday(u"h1"_s, j(R"({"name":"I-Day"})"))); }, "PATCH",
       u"/api/erp/holidays/h1"_s, j(R"({"name":"I-Day"})")},
      {"deleteHoliday", [](KavrelApi &a) { return drop(a.ops.deleteHoliday(u"h1"_s)); }, "DELETE", u"/api/erp/holidays/h1"_s},
      {"transportAssignments", [](KavrelApi &a) { return drop(a.ops.transportAssignments()); }, "GET", u"/api/erp/transport/assignments"_s},
      {"unassignTransport", [](KavrelApi &a) { return drop(a.ops.unassignTransport(u"t1"_s)); }, "DELETE",
       u"/api/erp/transport/assignments/t1"_s},
      {"updateTransportRoute", [](KavrelApi &a) { return drop(a.ops.updateTransportRoute(u"r1"_s, j(R"({"name":"R"})"))); },
       "PATCH", u"/api/erp/transport/routes/r1"_s, j(R"({"name":"R"})")},
      {"fleetTracking", [](KavrelApi &a) { return drop(a.ops.fleetTracking()); }, "GET", u"/api/erp/transport/tracking"_s},
      {"teacherFeedbackSummary", [](KavrelApi &a) { return drop(a.ops.teacherFeedbackSummary()); }, "GET",
       u"/api/comm/teacher-feedback/summary"_s},
  });
}
