/*
 * Looks up members of JSON maps, with an empty result in place of an error when the shape is
 * wrong.
 */
#include "core/values/field_read.h"

namespace kavrel {

QString fieldText(const Json &map, const char *key) {
  if (!map.is_object()) return {};
  auto it = map.find(key);
  // Null is checked here because textOf would turn it into the word "null".
  return it == map.end() || it->is_null() ? QString() : textOf(*it);
}

std::optional<double> fieldNumber(const Json &map, const char *key) {
  if (!map.is_object()) return std::nullopt;
  auto it = map.find(key);
  return it == map.end() ? std::nullopt : readNumber(*it);
}

std::vector<Json> objectsIn(const Json &list) {
  std::vector<Json> out;
  if (!list.is_array()) return out;
  for (const Json &e : list)
    if (e.is_object()) out.push_back(e);
  return out;
}

} // namespace kavrel
