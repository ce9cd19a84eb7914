#pragma once
// The result shapes every facade shares: list (ApiClient::items), map (an object, else a
// format error), map or null, and models built from each element of the list; and the one way
// to put a value into a path.
#include "core/net/api_client.h"
#include "core/values/model_fields.h"

#include <cmath>
#include <optional>
#include <vector>

namespace kavrel::shapes {

// A value inside a path or query, percent-encoded (plain ids come out unchanged).
inline QString enc(const QString &value) { return encodeComponent(value); }

// An id that a path needs: refused before anything is sent when it is missing (or a dot
// segment, which no encoding keeps in place), so a write never lands on the collection or a
// neighbouring path; then encoded.
inline const QString &requireId(const QString &id) {
  const QString t = id.trimmed();
  if (t.isEmpty() || t == u"." || t == u"..") throw ApiError(400, u"This record has no id, so nothing was sent."_s);
  return id;
}
inline QString idPart(const QString &id) { return encodeComponent(requireId(id)); }

// A reply of the wrong shape: a ModelError, which is an ApiFormatError, so screens show it.
[[noreturn]] inline void typeError(QString key = {}) { throw ModelError(std::move(key)); }

// The reply, which must be an object.
inline Json asMap(Json reply) {
  if (!reply.is_object()) typeError();
  return reply;
}

// The reply of a request, which must be an object.
inline QCoro::Task<Json> mapOf(QCoro::Task<Json> reply) { co_return asMap(co_await std::move(reply)); }

// An empty reply as nothing, else an object.
inline std::optional<Json> asMapOrNull(Json reply) {
  if (reply.is_null()) return std::nullopt;
  return asMap(std::move(reply));
}

inline std::vector<Json> asList(const Json &reply) { return ApiClient::items(reply); }

template <typename T> std::vector<T> asModels(const std::vector<Json> &rows) {
  std::vector<T> out;
  out.reserve(rows.size());
  for (const Json &row : rows) out.push_back(T::fromJson(row));
  return out;
}

template <typename T> std::vector<T> asModels(const Json &reply) { return asModels<T>(ApiClient::items(reply)); }

// "?" before the first member, "&" before the others; members already encoded.
inline QString withQuery(QString path, const QStringList &members) {
  if (members.isEmpty()) return path;
  return path + u'?' + members.join(u'&');
}

// A number as the caller gave it: a whole value stays an integer on the wire.
inline Json numberJson(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15) return Json(qint64(v));
  return Json(v);
}

} // namespace kavrel::shapes
