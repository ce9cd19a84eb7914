#pragma once
// One module of a role's navigation: its href, title, group, privilege tree id and tier.
#include "core/values/json.h"

#include <functional>
#include <optional>

namespace kavrel {

enum class ModuleTier { native, portal, platform, soon };

// The hub's badge for a tier: "App", "Web only", "Device", "Soon".
QString tierLabel(ModuleTier tier);

struct ModuleEntry {
  QString href;
  QString title;
  std::optional<QString> group;
  std::optional<QString> treeId; // none: open to every role that lists it
  ModuleTier tier = ModuleTier::native;
  bool operator==(const ModuleEntry &) const = default;
};

// A module shown only when a GET probe says the user qualifies; the test sees none when the
// probe failed.
struct ModuleCondition {
  QString probePath;
  std::function<bool(const std::optional<Json> &)> test;
};

} // namespace kavrel
