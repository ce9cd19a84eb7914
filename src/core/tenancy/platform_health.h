#pragma once
// What the platform dashboard reads off the service's health probe and the live schools: the
// state of each backend service, and the items that need an administrator's attention.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QString>
#include <vector>

namespace kavrel {

struct ServiceState {
  QString label;
  QString state; // "Unknown", "…", "Down", "Not loaded" or "Online"
  bool operator==(const ServiceState &) const = default;
};
// One line per service of the health card, in its fixed order.
std::vector<ServiceState> platformHealthRows(const Json &health, bool probeFailed, bool busy);

struct AttentionItem {
  bool service = false; // a service that is down; otherwise a school (its record in `school`)
  QString title;
  QString subtitle;
  QString status;
  KvTone tone = KvTone::neutral;
  Json school;
};
// Services that failed, then schools that are not active or have no principal yet, in order.
std::vector<AttentionItem> platformAttention(const Json &health, const std::vector<Json> &schools);

} // namespace kavrel
