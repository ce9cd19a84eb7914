#pragma once
// One write waiting in the outbox, and its form in "outbox.json".
#include "core/values/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kavrel {

// Whose write it is: replayed only under the same user, school and role, so it never goes
// out with someone else's token.
struct OutboxScope {
  QString userId;
  QString schoolId;
  QString role;

  bool isEmpty() const { return userId.isEmpty(); }
  friend bool operator==(const OutboxScope &, const OutboxScope &) = default;
};

struct PendingWrite {
  QString id; // microseconds since the epoch when queued
  // Made once for the write and sent on every attempt ("Idempotency-Key"): a replay after a
  // lost reply is stored once by the server.
  QString key;
  QString method = u"POST"_s;
  QString path;
  Json body;
  QString label;
  QDateTime queuedAt;
  int attempts = 0;
  std::optional<QString> lastError;
  OutboxScope scope;

  static constexpr int stuckAfter = 5;
  bool isStuck() const { return attempts >= stuckAfter; }

  Json toJson() const;
  // Nothing for an entry that cannot be replayed (not a map, or no path). A missing label
  // is the path, a missing or unreadable time is `loadedAt`, missing attempts are 0, a
  // missing key is empty (the outbox makes one).
  static std::optional<PendingWrite> fromJson(const Json &j, const QDateTime &loadedAt);
  static QString newKey();
};

} // namespace kavrel
