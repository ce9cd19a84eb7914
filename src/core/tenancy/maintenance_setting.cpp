/*
 * Fills in the setting's defaults and reduces a set of values to one text, so that differences in
 * key order, blanks or nulls do not count as changes.
 */
#include "core/tenancy/maintenance_setting.h"

#include <QStringList>
#include <algorithm>

namespace kavrel {

Json effectiveMaintenance(const Json &value) {
  Json out = Json::object();
  out["enabled"] = false;
  out["allow_superadmin"] = true;
  if (value.is_object())
    for (const auto &[key, v] : value.items()) out[key] = v;
  return out;
}

QString normalizePlatformSetting(const Json &value) {
  if (!value.is_object()) return QStringLiteral("{}");
  std::vector<std::string> keys;
  for (const auto &[key, v] : value.items()) keys.push_back(key);
  // Keys are compared as QString, by UTF-16 code units rather than by bytes.
  std::sort(keys.begin(), keys.end(), [](const std::string &a, const std::string &b) { return qs(a) < qs(b); });
  Json out = Json::object();
  for (const std::string &key : keys) {
    const Json &v = value[key];
    // For example, {"b": " x ", "a": null} comes out as {"b":"x"}. Only top-level texts are
    // trimmed; nested values are kept as they are.
    if (v.is_null()) continue;
    if (v.is_string()) {
      const QString t = qs(v.get<std::string>()).trimmed();
      if (!t.isEmpty()) out[key] = ss(t);
      continue;
    }
    out[key] = v;
  }
  return qs(out.dump());
}

} // namespace kavrel
