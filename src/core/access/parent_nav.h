#pragma once
// A parent's modules in fifteen family-friendly groups, with the titles parents see.
#include "core/registry/module_entry.h"

#include <vector>

namespace kavrel {

struct ParentNavGroup {
  QString label;
  QString iconKey; // a name of the module hub's icon set
  QStringList hrefs;
};

const std::vector<ParentNavGroup> &parentNavGroups();
// The title a parent sees for an href, or none when the module keeps its own.
std::optional<QString> parentTitleFor(const QString &href);
std::vector<ModuleEntry> groupParentModules(const std::vector<ModuleEntry> &modules);

} // namespace kavrel
