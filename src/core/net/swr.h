#pragma once
// Process-wide store of data screens have loaded: shown at once when a screen opens again,
// then reloaded. Cleared on every change of school or role and on sign-out.
#include "core/values/json.h"

#include <QFuture>
#include <QHash>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class Swr {
public:
  using Loader = std::function<QCoro::Task<Json>()>;

  static std::optional<Json> peek(const QString &key);
  static void put(const QString &key, Json value);
  static void prefetch(const QString &key, Loader loader);
  static std::optional<QFuture<Json>> pending(const QString &key);
  static void invalidate(const QString &text);
  static void clear();

  static constexpr int maxAgeSeconds = 600;
};

} // namespace kavrel
