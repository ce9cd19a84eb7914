/*
 * Carries out the control plane calls as thin requests: build a path or query and perhaps a JSON
 * body, await the client, then pass most replies through asMap or asList. Ids that stand in a path
 * go through path(), and optional filters through withQuery. The delete calls hand the reply on as
 * it came. No state is kept here between calls, so school() asks for the list again each time.
 */
#include "core/api/control_plane_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
// Nothing is put between the two parts, so base must end in a slash: "/api/cp/plans/" and "basic"
// give "/api/cp/plans/basic".
QString path(const char *base, const QString &id) { return QString::fromLatin1(base) + idPart(id); }
// Only a missing value becomes null; an optional that holds an empty string is sent as that empty
// string.
Json textOrNull(const std::optional<QString> &v) { return v ? Json(ss(*v)) : Json(nullptr); }
} // namespace

QCoro::Task<Json> ControlPlaneApi::aiStatus() { co_return asMap(co_await client_.get(u"/api/cp/ai/status"_s)); }
QCoro::Task<std::vector<Json>> ControlPlaneApi::aiFeatures() { co_return asList(co_await client_.get(u"/api/cp/ai/features"_s)); }
QCoro::Task<std::vector<Json>> ControlPlaneApi::aiRoutes() { co_return asList(co_await client_.get(u"/api/cp/ai/routes"_s)); }

// The fallback comes before the primary, and both have the same type, so a swapped pair still
// compiles.
QCoro::Task<Json> ControlPlaneApi::setAiRoute(QString feature, std::optional<QString> fallbackModelId,
                                              std::optional<QString> primaryModelId) {
  // Both model keys are in the body every time. A caller who means to change one still sends a
  // value or null for the other.
  Json body = {{"feature", ss(feature)}, {"primary_model_id", textOrNull(primaryModelId)},
               {"fallback_model_id", textOrNull(fallbackModelId)}};
  co_return asMap(co_await client_.put(path("/api/cp/ai/routes/", feature), body));
}

QCoro::Task<std::vector<Json>> ControlPlaneApi::aiModels() { co_return asList(co_await client_.get(u"/api/cp/ai/models"_s)); }

QCoro::Task<Json> ControlPlaneApi::addAiModel(Json body) {
  co_return asMap(co_await client_.post(u"/api/cp/ai/models"_s, std::move(body)));
}

QCoro::Task<Json> ControlPlaneApi::updateAiModel(QString id, Json body) {
  co_return asMap(co_await client_.put(path("/api/cp/ai/models/", id), std::move(body)));
}

QCoro::Task<Json> ControlPlaneApi::deleteAiModel(QString id) { co_return co_await client_.del(path("/api/cp/ai/models/", id)); }

QCoro::Task<Json> ControlPlaneApi::testAiModel(QString id) {
  co_return asMap(co_await client_.post(path("/api/cp/ai/models/", id) + u"/test"_s));
}

QCoro::Task<std::vector<Json>> ControlPlaneApi::aiKeys() { co_return asList(co_await client_.get(u"/api/cp/ai/keys"_s)); }

QCoro::Task<Json> ControlPlaneApi::setAiKey(QString provider, QString key, QString baseUrl) {
  // An empty base URL goes out as null, while the key is sent as given. The provider stands only
  // in the path.
  Json body = {{"api_key", ss(key)}, {"base_url", baseUrl.isEmpty() ? Json(nullptr) : Json(ss(baseUrl))}};
  co_return asMap(co_await client_.put(path("/api/cp/ai/keys/", provider), body));
}

QCoro::Task<Json> ControlPlaneApi::clearAiKey(QString provider) {
  co_return co_await client_.del(path("/api/cp/ai/keys/", provider));
}

QCoro::Task<Json> ControlPlaneApi::aiUsage(QString end, std::optional<QString> schoolId, QString start) {
  // Only the filters that are set add a piece. With a start and a school but no end, the list
  // holds start= and then school_id=, with no empty end= between them.
  QStringList q;
  if (!start.isEmpty()) q << u"start="_s + encodeComponent(start);
  if (!end.isEmpty()) q << u"end="_s + encodeComponent(end);
  // No school and an empty school id are treated alike: the request carries no school filter.
  if (schoolId && !schoolId->isEmpty()) q << u"school_id="_s + encodeComponent(*schoolId);
  co_return asMap(co_await client_.get(withQuery(u"/api/cp/ai/usage"_s, q)));
}

QCoro::Task<std::vector<Json>> ControlPlaneApi::aiRecentCalls(std::optional<QString> schoolId) {
  QStringList q;
  if (schoolId && !schoolId->isEmpty()) q << u"school_id="_s + encodeComponent(*schoolId);
  co_return asList(co_await client_.get(withQuery(u"/api/cp/ai/usage/recent"_s, q)));
}

QCoro::Task<std::vector<Json>> ControlPlaneApi::plans() { co_return asList(co_await client_.get(u"/api/cp/plans"_s)); }

QCoro::Task<Json> ControlPlaneApi::savePlan(Json plan) {
  // a plan without a code (or a null one) is refused, never put to "/api/cp/plans/" or ".../null"
  QString code;
  if (plan.is_object())
    if (auto it = plan.find("code"); it != plan.end() && !it->is_null()) code = textOf(*it);
  // code is a string of its own, so moving plan away in the same call can't disturb the path,
  // whichever argument is evaluated first.
  co_return asMap(co_await client_.put(path("/api/cp/plans/", code), std::move(plan)));
}

QCoro::Task<Json> ControlPlaneApi::deletePlan(QString code) { co_return co_await client_.del(path("/api/cp/plans/", code)); }

QCoro::Task<std::vector<Json>> ControlPlaneApi::modules() { co_return asList(co_await client_.get(u"/api/cp/modules"_s)); }

// Searches the full list in the reply's order and returns the first match. Nothing means that no
// row matched; a failed request isn't caught here and reaches the caller as an exception.
QCoro::Task<std::optional<Json>> ControlPlaneApi::school(QString schoolId) {
  const std::vector<Json> rows = asList(co_await client_.get(u"/api/cp/schools"_s));
  for (const Json &row : rows) {
    auto it = row.find("school_id");
    // "id" counts only when "school_id" is missing or null. A row with a null school_id and id
    // "s7" is found by "s7"; one with school_id "a" and id "s7" is found only by "a".
    if (it == row.end() || it->is_null()) it = row.find("id");
    if (it != row.end() && textOf(*it) == schoolId) co_return row;
  }
  co_return std::nullopt;
}

QCoro::Task<Json> ControlPlaneApi::updateSchool(QString schoolId, Json body) {
  co_return asMap(co_await client_.patch(path("/api/cp/schools/", schoolId), std::move(body)));
}

QCoro::Task<Json> ControlPlaneApi::syncAll() { co_return asMap(co_await client_.post(u"/api/cp/sync"_s)); }

QCoro::Task<std::vector<Json>> ControlPlaneApi::deployments() {
  co_return asList(co_await client_.get(u"/api/cp/deployments"_s));
}

QCoro::Task<Json> ControlPlaneApi::addDeployment(Json body) {
  co_return asMap(co_await client_.post(u"/api/cp/deployments"_s, std::move(body)));
}

QCoro::Task<Json> ControlPlaneApi::updateDeployment(QString id, Json body) {
  co_return asMap(co_await client_.patch(path("/api/cp/deployments/", id), std::move(body)));
}

QCoro::Task<Json> ControlPlaneApi::rotateDeploymentKey(QString id) {
  // The reply goes straight to the caller and nothing from it is kept here.
  co_return asMap(co_await client_.post(path("/api/cp/deployments/", id) + u"/rotate-key"_s));
}

QCoro::Task<Json> ControlPlaneApi::syncDeployment(QString id) {
  // A POST without a body, like the key rotation above and the check below: the id in the path is
  // all that these calls add.
  co_return asMap(co_await client_.post(path("/api/cp/deployments/", id) + u"/sync"_s));
}

QCoro::Task<Json> ControlPlaneApi::checkDeployment(QString id) {
  co_return asMap(co_await client_.post(path("/api/cp/deployments/", id) + u"/check"_s));
}

} // namespace kavrel
