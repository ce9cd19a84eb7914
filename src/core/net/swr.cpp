/*
 * Keeps loaded JSON by key in two process-wide tables, one of values with the time they were
 * stored and one of loads still running. A prefetch enters its key in the second table, runs the
 * loader and puts the result in the first; peek() drops a value past the age limit. The tables and
 * counters are shared without a lock, so calls must come from one thread.
 */
#include "core/net/swr.h"

#include "core/values/clock.h"
#include "core/net/shared_task.h"

namespace kavrel {

namespace {
struct Stored {
  std::chrono::milliseconds at; // steady: an entry's age is not moved by a change of the device's clock
  Json value;
};
struct InFlight {
  quint64 serial;
  std::optional<QFuture<Json>> future;
};
QHash<QString, Stored> &stored() {
  static QHash<QString, Stored> s;
  return s;
}
QHash<QString, InFlight> &inFlight() {
  static QHash<QString, InFlight> s;
  return s;
}
quint64 epoch = 0;
quint64 serials = 0;

QCoro::Task<Json> runPrefetch(QString key, Swr::Loader loader, quint64 serial) {
  const quint64 startedIn = epoch;
  auto finish = [&] {
    // Erases only its own entry: after clear() the same key may already hold a newer load, told
    // apart by its serial.
    auto it = inFlight().find(key);
    if (it != inFlight().end() && it->serial == serial) inFlight().erase(it);
  };
  Json value;
  try {
    value = co_await loader();
  } catch (...) {
    finish();
    // A failed load ends as null JSON and stores nothing, so those awaiting the shared future see
    // no exception.
    co_return Json();
  }
  finish();
  // a value loaded for the previous school or role never lands in the next one's store
  if (epoch == startedIn) Swr::put(key, value);
  co_return value;
}
} // namespace

std::optional<Json> Swr::peek(const QString &key) {
  auto it = stored().find(key);
  if (it == stored().end()) return std::nullopt;
  if (Clock::steady() - it->at > std::chrono::seconds(maxAgeSeconds)) {
    stored().erase(it);
    return std::nullopt;
  }
  return it->value;
}

void Swr::put(const QString &key, Json value) { stored().insert(key, Stored{Clock::steady(), std::move(value)}); }

void Swr::prefetch(const QString &key, Loader loader) {
  if (stored().contains(key) || inFlight().contains(key)) return;
  const quint64 serial = ++serials;
  // Entered before the load starts, because a loader that finishes without suspending runs
  // finish() inside share(); the second lookup below then finds no entry and does not put a
  // finished load back.
  inFlight().insert(key, InFlight{serial, std::nullopt});
  auto future = share(runPrefetch(key, std::move(loader), serial));
  auto it = inFlight().find(key);
  if (it != inFlight().end() && it->serial == serial) it->future = future;
}

std::optional<QFuture<Json>> Swr::pending(const QString &key) {
  auto it = inFlight().find(key);
  if (it == inFlight().end()) return std::nullopt;
  return it->future;
}

void Swr::invalidate(const QString &text) {
  for (auto it = stored().begin(); it != stored().end();) {
    if (it.key().contains(text)) it = stored().erase(it);
    else ++it;
  }
}

void Swr::clear() {
  stored().clear();
  inFlight().clear();
  // Loads still running carry the old epoch, so their results reach their waiters but are not
  // stored.
  ++epoch;
}

} // namespace kavrel
