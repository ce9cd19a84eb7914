/*
 * Follows ">"-separated keys through nested JSON, to read one value or to write several into a
 * copy of a document.
 */
#include "core/records/setting_paths.h"

namespace kavrel {

SettingRead readSettingPath(const Json &value, const QString &path) {
  const Json *at = &value;
  // An empty path splits into one empty segment, so it looks up the key "" and does not return the
  // whole document.
  for (const QString &segment : path.split(u'>')) {
    if (!at->is_object()) return {};
    auto it = at->find(ss(segment));
    if (it == at->end()) return {};
    at = &*it;
  }
  if (at->is_null()) return {true, std::nullopt};
  return {true, *at};
}

Json mergeSettingValues(const Json &base, const SettingValues &values) {
  Json out = base.is_object() ? base : Json::object();
  for (const auto &[key, value] : values) {
    const QStringList segments = key.split(u'>');
    Json *at = &out;
    for (int i = 0; i + 1 < segments.size(); ++i) {
      Json &member = (*at)[ss(segments[i])];
      // Anything on the way that is no object is replaced: {"a": 5} with "a>b" set to 1 becomes
      // {"a": {"b": 1}}.
      if (!member.is_object()) member = Json::object();
      at = &member;
    }
    (*at)[ss(segments.last())] = value;
  }
  return out;
}

Json mergeSettingValues(const Json &base, const Json &values) {
  SettingValues entries;
  if (values.is_object())
    for (auto it = values.begin(); it != values.end(); ++it) entries.emplace_back(qs(it.key()), it.value());
  return mergeSettingValues(base, entries);
}

QString settingText(const Json &value) {
  if (value.is_null()) return {};
  return textOf(value);
}

QString settingText(const std::optional<Json> &value) { return value ? settingText(*value) : QString(); }

} // namespace kavrel
