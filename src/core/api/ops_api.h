/*
 * Declares coroutine calls that share one ApiClient and keep no other state, so they need no set
 * order among themselves. The client is held by reference and not owned, and must outlive this
 * object.
 */
#pragma once
// Office operations: generic school records, the audit log, holidays, transport assignments,
// routes and tracking, and the teacher-feedback summary.
#include "core/net/api_client.h"

#include <vector>

namespace kavrel {

class OpsApi {
public:
  explicit OpsApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  // Parameters are taken by value so that the coroutine frame holds its own copies; a reference to
  // a caller's temporary could dangle once the call suspends.
  QCoro::Task<std::vector<Json>> moduleRecords(QString kind);
  QCoro::Task<Json> createModuleRecord(QString kind, Json data);
  QCoro::Task<Json> updateModuleRecord(QString kind, QString recordId, Json data);
  QCoro::Task<Json> deleteModuleRecord(QString kind, QString recordId);
  QCoro::Task<std::vector<Json>> auditEvents(QString action = {});
  QCoro::Task<Json> createHoliday(Json body);
  QCoro::Task<Json> updateHoliday(QString id, Json body);
  QCoro::Task<Json> deleteHoliday(QString id);
  QCoro::Task<std::vector<Json>> transportAssignments();
  QCoro::Task<Json> unassignTransport(QString assignmentId);
  QCoro::Task<Json> updateTransportRoute(QString routeId, Json body);
  QCoro::Task<std::vector<Json>> fleetTracking();
  QCoro::Task<Json> teacherFeedbackSummary();

private:
  ApiClient &client_;
};

} // namespace kavrel
