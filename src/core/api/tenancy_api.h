/*
 * Declares the tenant service calls as coroutines that all run over one borrowed client and hand
 * back plain JSON, either a single value or a list of rows, with no typed records in between.
 */
#pragma once
// Tenant schools, their members and access, the activity log and the maintenance setting.
#include "core/net/api_client.h"

namespace kavrel {

class TenancyApi {
public:
  explicit TenancyApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  // Arguments come by value so that the coroutine frame holds its own; a reference to a caller's
  // temporary could dangle once the call suspends.
  QCoro::Task<std::vector<Json>> schools(std::optional<bool> includeArchived = std::nullopt);
  QCoro::Task<Json> school(QString schoolId);
  QCoro::Task<Json> updateSchool(QString schoolId, Json body);
  QCoro::Task<Json> deleteSchool(QString schoolId);
  QCoro::Task<Json> provisionSchool(Json body);
  QCoro::Task<Json> checkAdminEmail(QString email);
  QCoro::Task<Json> resetSchoolAdminPassword(Json body);
  QCoro::Task<std::vector<Json>> schoolMembers(QString schoolId);
  QCoro::Task<Json> addSchoolMember(QString schoolId, Json body);
  QCoro::Task<std::vector<Json>> rbacMembers(QString schoolId);
  QCoro::Task<Json> createRbacMember(QString schoolId, Json body);
  QCoro::Task<Json> addMember(Json body);
  QCoro::Task<Json> updateMemberRole(QString email, QString role);
  QCoro::Task<Json> setMemberPassword(Json body);
  QCoro::Task<Json> updateMembership(QString membershipId, Json body);
  QCoro::Task<Json> removeMember(QString membershipId);
  QCoro::Task<Json> resetMemberInvite(QString membershipId);
  QCoro::Task<std::vector<Json>> activity();
  QCoro::Task<Json> activityPage(qint64 offset = 0);
  QCoro::Task<Json> maintenance();
  QCoro::Task<Json> platformSetting();
  QCoro::Task<Json> putPlatformSetting(Json value, std::optional<QString> lastKnownUpdate);

private:
  // Borrowed, not owned: the client must outlive this object and any of its tasks still running.
  ApiClient &client_;
};

} // namespace kavrel
