#pragma once
// The result shapes every facade shares: list (ApiClient::items), map (an object, else a type
// error), and models built from each element of the list.
#include "core/net/api_client.h"

#include <vector>

namespace kavrel::shapes {

// A reply that should have been an object but was not. Kept an ApiError so screens show it.
[[noreturn]] inline void typeError() { throw ApiFormatError(200); }

inline Json asMap(Json reply) {
  if (!reply.is_object()) typeError();
  return reply;
}

inline std::vector<Json> asList(const Json &reply) { return ApiClient::items(reply); }

template <typename T> std::vector<T> asModels(const Json &reply) {
  std::vector<T> out;
  for (const Json &row : ApiClient::items(reply)) out.push_back(T::fromJson(row));
  return out;
}

// "?" before the first member, "&" before the others; members already encoded.
inline QString withQuery(QString path, const QStringList &members) {
  if (members.isEmpty()) return path;
  return path + u'?' + members.join(u'&');
}

} // namespace kavrel::shapes
