/*
 * Turns a queued write into a JSON object and back under the same member names, so a renamed
 * member must change in both directions. Reading is lenient: it fills gaps with defaults and gives
 * up only on an entry that is not a map or has no non-empty text path.
 */
#include "core/net/pending_write.h"

#include <QUuid>
#include <cmath>
#include <limits>

namespace kavrel {

namespace {
QString textAt(const Json &j, const char *key, const QString &fallback = {}) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  return it->is_string() ? qs(it->get<std::string>()) : textOf(*it);
}

// A whole number from 0 to the largest int: 3.7 gives 3, -2 gives 0, 1e12 gives the largest int.
// The bounds are tested before the cast, as converting an out-of-range double to int is undefined.
int wholeAttempts(const Json &j) {
  auto it = j.find("attempts");
  if (it == j.end() || !it->is_number()) return 0;
  const double v = std::trunc(it->get<double>());
  // Written as a negation so that NaN, which fails the comparison, also ends as 0.
  if (!(v > 0)) return 0;
  return v >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(v);
}
} // namespace

Json PendingWrite::toJson() const {
  Json j = Json::object();
  j["id"] = ss(id);
  j["idempotencyKey"] = ss(key);
  j["method"] = ss(method);
  j["path"] = ss(path);
  j["body"] = body;
  j["label"] = ss(label);
  j["queuedAt"] = ss(localStamp(queuedAt));
  j["attempts"] = attempts;
  j["lastError"] = lastError ? Json(ss(*lastError)) : Json(nullptr);
  j["userId"] = ss(scope.userId);
  j["schoolId"] = ss(scope.schoolId);
  j["role"] = ss(scope.role);
  return j;
}

std::optional<PendingWrite> PendingWrite::fromJson(const Json &j, const QDateTime &loadedAt) {
  if (!j.is_object()) return std::nullopt;
  auto path = j.find("path");
  if (path == j.end() || !path->is_string() || path->get<std::string>().empty()) return std::nullopt;
  PendingWrite w;
  // Set before the label, which falls back to it.
  w.path = qs(path->get<std::string>());
  w.id = textAt(j, "id");
  w.key = textAt(j, "idempotencyKey");
  w.method = textAt(j, "method", u"POST"_s);
  if (auto body = j.find("body"); body != j.end()) w.body = *body;
  w.label = textAt(j, "label", w.path);
  w.queuedAt = parseIsoDateTime(textAt(j, "queuedAt")).value_or(loadedAt);
  w.attempts = wholeAttempts(j);
  if (auto e = j.find("lastError"); e != j.end() && !e->is_null()) w.lastError = textOf(*e);
  w.scope = {textAt(j, "userId"), textAt(j, "schoolId"), textAt(j, "role")};
  return w;
}

QString PendingWrite::newKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace kavrel
