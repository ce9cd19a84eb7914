#pragma once
// ">"-paths into settings documents and rows: "lists>sources" is `sources` inside `lists`.
#include "core/values/json.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel {

struct SettingRead {
  bool found = false;
  std::optional<Json> value; // none for a missing key or a stored null
};

SettingRead readSettingPath(const Json &value, const QString &path);

// The base with each (path, value) set in order; only the objects along a written path are new.
using SettingValues = std::vector<std::pair<QString, Json>>;
Json mergeSettingValues(const Json &base, const SettingValues &values);
// The same with the entries of an object, in its order.
Json mergeSettingValues(const Json &base, const Json &values);

// A value as text for comparing and searching: none and null are empty, nested values as JSON.
QString settingText(const Json &value);
QString settingText(const std::optional<Json> &value);

} // namespace kavrel
