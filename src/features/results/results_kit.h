#pragma once
// What the exam-wide result screens share: a member as an optional value, and the read of one
// JSON object whose failure becomes the screen's sentence.
#include "core/values/json.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class ApiClient;
}

namespace kavrel::results {

// The member, or nothing when it is missing or null.
std::optional<Json> optAt(const Json &row, const char *key);

struct ObjectRead {
  std::optional<Json> reply;
  std::optional<QString> problem; // the service's message, else `fallback`
};
// GET `path` (skipping the GET cache when `fresh`); a reply that is no object is a failure.
QCoro::Task<ObjectRead> readObject(ApiClient &client, QString path, bool fresh, QString fallback);

} // namespace kavrel::results
