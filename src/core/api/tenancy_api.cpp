/*
 * Covers the administration of schools, their members, memberships, activity and the maintenance
 * setting under /api/tenancy. Most methods send one request and require an object back;
 * updateSchool and the deletions return the reply unchecked. schools and schoolMembers read every
 * page through readWholeList, using the page count announced in the first reply. Ids in a path
 * pass through idPart, so a missing one throws before a request leaves.
 */
#include "core/api/tenancy_api.h"

#include "core/api/paging.h"
#include "core/api/shapes.h"

namespace kavrel {

using shapes::asMap;
using shapes::enc;
using shapes::idPart;

namespace {
// Both bases end in a slash and are meant to be followed by idPart; without its check an empty id
// would leave a path to the collection.
const QString kSchools = u"/api/tenancy/schools/"_s;
const QString kMemberships = u"/api/tenancy/memberships/"_s;
} // namespace

// Every page: the console counts the schools and sums their plans.
QCoro::Task<std::vector<Json>> TenancyApi::schools(std::optional<bool> includeArchived) {
  // Comparing the optional with false is true only when it holds false. Unset and true both send
  // no include_archived member, so the server's default applies to them.
  const QString path = u"/api/tenancy/schools?limit=100"_s + (includeArchived == false ? u"&include_archived=false"_s : QString());
  // not a coroutine: the list's pages are read by the task readWholeList returns
  return readWholeList(client_, {[path](qint64 offset) -> QString { return path + u"&offset="_s + QString::number(offset); },
                                 PageEnd::announced});
}

QCoro::Task<Json> TenancyApi::school(QString schoolId) { co_return asMap(co_await client_.get(kSchools + idPart(schoolId))); }

QCoro::Task<Json> TenancyApi::updateSchool(QString schoolId, Json body) {
  co_return co_await client_.patch(kSchools + idPart(schoolId), body);
}

QCoro::Task<Json> TenancyApi::deleteSchool(QString schoolId) { co_return co_await client_.del(kSchools + idPart(schoolId)); }

QCoro::Task<Json> TenancyApi::provisionSchool(Json body) {
  co_return asMap(co_await client_.post(u"/api/tenancy/schools/provision"_s, body));
}

QCoro::Task<Json> TenancyApi::checkAdminEmail(QString email) {
  // The address is a query value and not an id, so an empty one is not refused here.
  co_return asMap(co_await client_.get(u"/api/tenancy/schools/admins/check-email?email="_s + encodeForm(email)));
}

QCoro::Task<Json> TenancyApi::resetSchoolAdminPassword(Json body) {
  co_return asMap(co_await client_.post(u"/api/tenancy/schools/admins/reset-password"_s, body));
}

// Every page: the console counts them, and a school has far more than one page of members.
QCoro::Task<std::vector<Json>> TenancyApi::schoolMembers(QString schoolId) {
  // Since this is not a coroutine, idPart runs during the call itself: a missing id throws
  // straight from schoolMembers, not when the task is awaited. The first path ends in
  // "/memberships?limit=100&offset=0".
  return readWholeList(client_, {limitOffsetAfter(kSchools + idPart(schoolId) + u"/memberships"_s), PageEnd::announced});
}

QCoro::Task<Json> TenancyApi::addSchoolMember(QString schoolId, Json body) {
  co_return asMap(co_await client_.post(kSchools + idPart(schoolId) + u"/memberships"_s, body));
}

QCoro::Task<std::vector<Json>> TenancyApi::rbacMembers(QString schoolId) {
  // One page of at most 100 requested rows, unlike schoolMembers, which reads on to the end.
  co_return ApiClient::items(co_await client_.get(kSchools + idPart(schoolId) + u"/rbac/members?limit=100"_s));
}

QCoro::Task<Json> TenancyApi::createRbacMember(QString schoolId, Json body) {
  co_return asMap(co_await client_.post(kSchools + idPart(schoolId) + u"/rbac/members"_s, body));
}

QCoro::Task<Json> TenancyApi::addMember(Json body) {
  // The path says "me" where addSchoolMember puts a school id, so there is no id to check; the
  // role and password calls below share this form.
  co_return asMap(co_await client_.post(u"/api/tenancy/schools/me/members"_s, body));
}

QCoro::Task<Json> TenancyApi::updateMemberRole(QString email, QString role) {
  // The member is named by email in the body, not by an id in the path, so an empty email or role
  // is sent as it is.
  Json body = Json::object();
  body["email"] = ss(email);
  body["role"] = ss(role);
  co_return asMap(co_await client_.patch(u"/api/tenancy/schools/me/members/role"_s, body));
}

QCoro::Task<Json> TenancyApi::setMemberPassword(Json body) {
  co_return asMap(co_await client_.post(u"/api/tenancy/schools/me/members/password"_s, body));
}

QCoro::Task<Json> TenancyApi::updateMembership(QString membershipId, Json body) {
  co_return asMap(co_await client_.patch(kMemberships + idPart(membershipId), body));
}

QCoro::Task<Json> TenancyApi::removeMember(QString membershipId) {
  co_return co_await client_.del(kMemberships + idPart(membershipId));
}

QCoro::Task<Json> TenancyApi::resetMemberInvite(QString membershipId) {
  // The post carries an empty object as its body; the membership id in the path is the only input.
  Json empty = Json::object();
  co_return asMap(co_await client_.post(kMemberships + idPart(membershipId) + u"/reset-invite"_s, empty));
}

QCoro::Task<std::vector<Json>> TenancyApi::activity() {
  co_return ApiClient::items(co_await client_.get(u"/api/tenancy/activity?limit=100"_s));
}

QCoro::Task<Json> TenancyApi::activityPage(qint64 offset) {
  // Returns the whole reply object and not just its rows, so the caller keeps what stands beside
  // them and steps the offset itself. activity gives the rows of the first page only.
  co_return asMap(co_await client_.get(u"/api/tenancy/activity?limit=100&offset="_s + QString::number(offset)));
}

QCoro::Task<Json> TenancyApi::maintenance() { co_return asMap(co_await client_.get(u"/api/tenancy/maintenance"_s)); }

QCoro::Task<Json> TenancyApi::platformSetting() {
  co_return asMap(co_await client_.get(u"/api/tenancy/platform-settings/maintenance"_s));
}

QCoro::Task<Json> TenancyApi::putPlatformSetting(Json value, std::optional<QString> lastKnownUpdate) {
  Json body = Json::object();
  // The value is sent whatever its JSON type, null included.
  body["value"] = value;
  // The last known update time goes along as the condition for the write. When it is absent or
  // empty the member is left out, and the request then carries no condition.
  if (lastKnownUpdate && !lastKnownUpdate->isEmpty()) body["if_unmodified_since"] = ss(*lastKnownUpdate);
  co_return asMap(co_await client_.put(u"/api/tenancy/platform-settings/maintenance"_s, body));
}

} // namespace kavrel
