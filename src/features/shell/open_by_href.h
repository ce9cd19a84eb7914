#pragma once
// Links to modules from anywhere in the app: resolve the href for the signed-in role, check
// its access and push the module's screen as the hub and the tabs would build it.
#include "core/registry/module_entry.h"
#include "features/shell/route_table.h"

#include <optional>

class QWidget;

namespace kavrel {

class ModuleAccess;

struct ModuleLink {
  ModuleEntry entry;
  QString buildHref; // the given href when a page alias applied, else the entry's
};

// The page alias of `href` for the key (teacher pages; parent account pages when asked).
std::optional<QString> pageAliasFor(const QString &roleKey, const QString &href, bool parentAliases);
std::optional<ModuleLink> resolveModuleLink(const QString &roleKey, const QString &href, bool parentAliases);

// Pages opened by href for every role, whatever the module access ("/notifications", "/student-leave").
void registerDirectPage(const QString &href, ScreenBuilder builder);

void openModuleByHref(QWidget *context, const QString &href);
bool moduleOpenByHref(QWidget *context, const QString &href);

// The hub's and the links' words for a module still to come.
QString notBuiltYetText(const QString &title);

} // namespace kavrel
