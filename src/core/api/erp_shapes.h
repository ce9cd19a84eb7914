#pragma once
// Reply shapes of the ERP operations: list, map, map or null, and lists of a record model.
#include "core/net/api_client.h"
#include "core/values/model_fields.h"

#include <cmath>
#include <vector>

namespace kavrel::erp {

inline QString enc(const QString &value) { return encodeComponent(value); }

// The reply, which must be an object.
inline Json asMap(Json reply) {
  fields::object(reply);
  return reply;
}

// The reply of a request, which must be an object.
inline QCoro::Task<Json> mapOf(QCoro::Task<Json> reply) { co_return asMap(co_await std::move(reply)); }

// An empty reply as nothing, else an object.
inline std::optional<Json> asMapOrNull(Json reply) {
  if (reply.is_null()) return std::nullopt;
  return asMap(std::move(reply));
}

template <typename T> std::vector<T> modelsOf(const std::vector<Json> &rows) {
  std::vector<T> out;
  out.reserve(rows.size());
  for (const Json &row : rows)
    out.push_back(T::fromJson(row));
  return out;
}

template <typename T> std::vector<T> modelsOf(const Json &reply) {
  return modelsOf<T>(ApiClient::items(reply));
}

// A number as the caller gave it: a whole value stays an integer on the wire.
inline Json numberJson(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15) return Json(qint64(v));
  return Json(v);
}

} // namespace kavrel::erp
