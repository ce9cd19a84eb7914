#pragma once
// What a load's fetch() read, handed on to present() of the same load. fetch() may not touch
// the screen, so it leaves its results here and passes a ticket; present() takes them, and the
// results of older loads that were voided are dropped with them.
#include "core/values/json.h"

#include <map>
#include <optional>

namespace kavrel::attendance {

template <typename T> class Handoff {
public:
  Json put(T value) {
    const qint64 ticket = ++serial_;
    held_.insert_or_assign(ticket, std::move(value));
    return Json{{"serial", ticket}};
  }
  // A load that read nothing to show.
  static Json nothing() { return Json{{"serial", nullptr}}; }
  static bool isNothing(const Json &data) { return data.is_object() && data.contains("serial") && data["serial"].is_null(); }
  // The results the ticket stands for; nothing for nothing() or a ticket already taken.
  std::optional<T> take(const Json &data) {
    if (!data.is_object() || !data.contains("serial") || !data["serial"].is_number_integer()) return std::nullopt;
    auto it = held_.find(data["serial"].get<qint64>());
    if (it == held_.end()) return std::nullopt;
    std::optional<T> out(std::move(it->second));
    held_.erase(held_.begin(), std::next(it));
    return out;
  }

private:
  qint64 serial_ = 0;
  std::map<qint64, T> held_;
};

} // namespace kavrel::attendance
