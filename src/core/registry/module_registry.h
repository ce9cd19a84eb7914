#pragma once
// The navigation vocabulary: each role key's modules, the extra modules of the feature groups,
// the institution rule and the principal's aliases for older links.
#include "core/registry/module_entry.h"

#include <vector>

namespace kavrel {

// A role key's own list in display order; empty for a key the registry does not know.
const std::vector<ModuleEntry> &roleModules(const QString &roleKey);
// The extra modules of the key, table by table, with their groups renamed.
std::vector<ModuleEntry> extraModulesFor(const QString &roleKey);
// A stored extra-module group name as the principal's list names it.
QString renameModuleGroup(const QString &group);
bool moduleForInstitution(const QString &href, bool college, const QString &roleKey);
QString canonicalModuleHref(const QString &roleKey, const QString &href);
std::optional<ModuleEntry> moduleEntryFor(const QString &roleKey, const QString &href);

} // namespace kavrel
