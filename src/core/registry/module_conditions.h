#pragma once
// Modules that a role sees only when a probe request says the user qualifies.
#include "core/registry/module_entry.h"

namespace kavrel {

// The condition of that key's module, or none when the module is unconditional.
std::optional<ModuleCondition> moduleConditionFor(const QString &roleKey, const QString &href);

} // namespace kavrel
