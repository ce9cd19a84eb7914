/*
 * Maps a role key and href to a probe path and a test of its reply. Callers send the probe
 * themselves and pass the result to the test. A missing reply fails the three tests defined here,
 * so a failed probe does not qualify the user.
 */
#include "core/registry/module_conditions.h"

#include "core/content/maths10.h"

#include <QHash>

namespace kavrel {

namespace {

// Only a JSON boolean counts; the text "true" or the number 1 does not.
bool isTrueModuleConditions(const Json &object, const char *key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

bool isManager(const std::optional<Json> &reply) { return reply && isTrueModuleConditions(*reply, "manager"); }

bool drivesARoute(const std::optional<Json> &reply) {
  if (!reply) return false;
  if (reply->is_array()) return !reply->empty();
  if (!reply->is_object()) return false;
  auto routes = reply->find("routes");
  return routes != reply->end() && routes->is_array() && !routes->empty();
}

bool isGraduate(const std::optional<Json> &reply) { return reply && isTrueModuleConditions(*reply, "graduated"); }

using Conditions = QHash<QString, ModuleCondition>;

const QHash<QString, Conditions> &conditions() {
  static const QHash<QString, Conditions> map = {
      {u"teacher"_s,
       {{u"/college/grievances"_s, {u"/api/erp/college/grievances/role"_s, isManager}},
        {u"/driver"_s, {u"/api/erp/transport/driver/me"_s, drivesARoute}}}},
      {u"student"_s,
       {{u"/college/alumni"_s, {u"/api/erp/college/alumni/me"_s, isGraduate}},
        {u"/maths-10"_s, {u"/api/erp/students/me/profile"_s, showsMaths10}}}},
  };
  return map;
}

} // namespace

// The href must match exactly, and aliases are not resolved here. No result means there is nothing
// to probe.
std::optional<ModuleCondition> moduleConditionFor(const QString &roleKey, const QString &href) {
  auto role = conditions().find(roleKey);
  if (role == conditions().end()) return std::nullopt;
  auto it = role->find(href);
  if (it == role->end()) return std::nullopt;
  return *it;
}

} // namespace kavrel
