#pragma once
// Reading members of server rows the way the exam and card rules do: a missing member or null
// takes the caller's default, anything else its text form.
#include "core/values/json.h"

namespace kavrel::academic {

inline const Json &member(const Json &row, const char *key) {
  static const Json none;
  if (!row.is_object()) return none;
  auto it = row.find(key);
  return it == row.end() ? none : *it;
}

inline QString textOr(const Json &value, const QString &dflt = {}) {
  return value.is_null() ? dflt : textOf(value);
}

inline QString textAt(const Json &row, const char *key, const QString &dflt = {}) {
  return textOr(member(row, key), dflt);
}

// Only the truth value true counts; the text "true" does not.
inline bool isTrueAt(const Json &row, const char *key) {
  const Json &v = member(row, key);
  return v.is_boolean() && v.get<bool>();
}

inline bool isFalseAt(const Json &row, const char *key) {
  const Json &v = member(row, key);
  return v.is_boolean() && !v.get<bool>();
}

// The items of a list, or nothing for any other value.
inline const Json &listOr(const Json &value) {
  static const Json empty = Json::array();
  return value.is_array() ? value : empty;
}

} // namespace kavrel::academic
