/*
 * Turns each office operation into one HTTP request through the client: build the path, await the
 * call, shape the reply. Lists go through asList and some single results through asMap, which
 * throws unless the reply is an object; the other writes hand back the reply as it came. Ids and
 * record kinds pass through idPart, so an empty one throws before a request leaves.
 */
#include "core/api/ops_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
// The kind is checked like an id, so an empty kind, "." or ".." is refused too; record adds the
// same check for the id.
QString records(const QString &kind) { return u"/api/erp/records/"_s + idPart(kind); }
QString record(const QString &kind, const QString &id) { return records(kind) + u'/' + idPart(id); }
QString holiday(const QString &id) { return u"/api/erp/holidays/"_s + idPart(id); }
} // namespace

QCoro::Task<std::vector<Json>> OpsApi::moduleRecords(QString kind) {
  co_return asList(co_await client_.get(records(kind) + u"?limit=100"_s));
}

QCoro::Task<Json> OpsApi::createModuleRecord(QString kind, Json data) {
  // The fields travel one level down: {"name": "A"} is sent as {"data": {"name": "A"}}.
  // updateModuleRecord wraps them the same way.
  Json body = Json{{"data", std::move(data)}};
  co_return co_await client_.post(records(kind), std::move(body));
}

QCoro::Task<Json> OpsApi::updateModuleRecord(QString kind, QString recordId, Json data) {
  Json body = Json{{"data", std::move(data)}};
  co_return co_await client_.patch(record(kind, recordId), std::move(body));
}

QCoro::Task<Json> OpsApi::deleteModuleRecord(QString kind, QString recordId) {
  co_return co_await client_.del(record(kind, recordId));
}

QCoro::Task<std::vector<Json>> OpsApi::auditEvents(QString action) {
  QStringList q;
  // With an empty action q stays empty and withQuery returns the bare path, so the log is asked
  // for unfiltered.
  if (!action.isEmpty()) q << u"action="_s + encodeComponent(action);
  co_return asList(co_await client_.get(withQuery(u"/api/erp/audit"_s, q)));
}

QCoro::Task<Json> OpsApi::createHoliday(Json body) { co_return co_await client_.post(u"/api/erp/holidays"_s, std::move(body)); }

QCoro::Task<Json> OpsApi::updateHoliday(QString id, Json body) {
  co_return co_await client_.patch(holiday(id), std::move(body));
}

QCoro::Task<Json> OpsApi::deleteHoliday(QString id) { co_return co_await client_.del(holiday(id)); }

QCoro::Task<std::vector<Json>> OpsApi::transportAssignments() {
  co_return asList(co_await client_.get(u"/api/erp/transport/assignments"_s));
}

QCoro::Task<Json> OpsApi::unassignTransport(QString assignmentId) {
  co_return co_await client_.del(u"/api/erp/transport/assignments/"_s + idPart(assignmentId));
}

QCoro::Task<Json> OpsApi::updateTransportRoute(QString routeId, Json body) {
  co_return asMap(co_await client_.patch(u"/api/erp/transport/routes/"_s + idPart(routeId), std::move(body)));
}

QCoro::Task<std::vector<Json>> OpsApi::fleetTracking() {
  co_return asList(co_await client_.get(u"/api/erp/transport/tracking"_s));
}

QCoro::Task<Json> OpsApi::teacherFeedbackSummary() {
  co_return asMap(co_await client_.get(u"/api/comm/teacher-feedback/summary"_s));
}

} // namespace kavrel
