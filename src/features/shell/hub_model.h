#pragma once
// What the module hub lists: the role's modules, the ones it may open and match the search,
// their groups, icons and the tier each shows.
#include "core/access/privilege_tree.h"
#include "core/registry/module_entry.h"
#include "features/shell/role_tabs.h"
#include "features/shell/route_table.h"

#include <QSet>
#include <vector>

namespace kavrel {

struct ModuleGroup {
  QString name;
  std::vector<ModuleEntry> modules;
};

// The role's list, then its extra modules not already listed, kept for the institution and,
// where a module has a condition, only once that condition passed; a parent's regrouped.
std::vector<ModuleEntry> hubModules(const QString &roleKey, bool college, const QSet<QString> &passed);
// Open to the role and, for a non-empty query, matching title, group or href.
std::vector<ModuleEntry> visibleModules(const std::vector<ModuleEntry> &all, const QString &search,
                                        const AccessTest &allowed);
// Groups in order of first appearance; modules without a group in "All modules".
std::vector<ModuleGroup> groupModules(const std::vector<ModuleEntry> &visible);
// The icon key for a module or group title.
QString groupIcon(const QString &title);
// `soon` and `platform` show themselves; others show `native` when the app builds them.
ModuleTier shownTier(const QString &roleKey, const ModuleEntry &entry, const RouteTable &routes);

// School-office pages matching the query (title, group title or path).
struct OfficeHit {
  TreeGroup group;
  TreePage page;
};
std::vector<OfficeHit> officeHits(const std::vector<TreeGroup> &groups, const QString &search);

} // namespace kavrel
