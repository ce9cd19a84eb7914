/*
 * Opens a module's screen from a bare href for the role of the current session. The href resolves
 * to a ModuleLink, whose entry decides access and tier while its buildHref decides the screen; the
 * two differ for page aliases. openModuleByHref() serves the registered direct pages first, then
 * goes through the link, the access, the tier and the builder to the navigator, and stops without
 * a message where a step finds nothing.
 */
#include "features/shell/open_by_href.h"

#include "core/access/module_access.h"
#include "core/registry/module_registry.h"
#include "core/session/role_key.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/shell/module_builder.h"

#include <QHash>

namespace kavrel {

namespace {
// Made at first use, so a page can be registered whatever the order of start-up.
std::map<QString, ScreenBuilder> &directPages() {
  static std::map<QString, ScreenBuilder> pages;
  return pages;
}

QString sessionRoleKey(const AppScope *scope) {
  return roleKey(scope && scope->session ? scope->session->role() : std::nullopt);
}
} // namespace

std::optional<QString> pageAliasFor(const QString &roleKey, const QString &href, bool parentAliases) {
  static const QHash<QString, QString> teacher{{u"/attendance/records"_s, u"/attendance"_s},
                                               {u"/attendance/periods"_s, u"/attendance"_s},
                                               {u"/holidays"_s, u"/academic-calendar"_s},
                                               {u"/profile"_s, u"/account"_s},
                                               {u"/settings"_s, u"/account"_s},
                                               {u"/courses"_s, u"/subjects"_s}};
  static const QHash<QString, QString> parent{{u"/profile"_s, u"/account"_s}, {u"/settings"_s, u"/account"_s}};
  // The flag matters only for parents: a teacher's aliases apply either way, and other roles have
  // none.
  const QHash<QString, QString> *map = roleKey == u"teacher"                  ? &teacher
                                       : roleKey == u"parent" && parentAliases ? &parent
                                                                               : nullptr;
  if (!map || !map->contains(href)) return std::nullopt;
  return map->value(href);
}

// Without an alias the entry's own href is the one to build, which may differ from the href given.
// With an alias the given href is kept.
std::optional<ModuleLink> resolveModuleLink(const QString &roleKey, const QString &href, bool parentAliases) {
  const std::optional<QString> alias = pageAliasFor(roleKey, href, parentAliases);
  if (!alias) {
    std::optional<ModuleEntry> e = moduleEntryFor(roleKey, href);
    if (!e) return std::nullopt;
    return ModuleLink{*e, e->href};
  }
  // a page that is not an entry of its own is decided by its alias's entry
  const std::vector<ModuleEntry> &list = roleModules(roleKey);
  // The page's own entry is preferred to its alias's. For a teacher, "/holidays" without an entry
  // is decided by "/academic-calendar", yet buildHref stays "/holidays".
  for (const QString &wanted : {href, *alias})
    for (const ModuleEntry &e : list)
      if (e.href == wanted) return ModuleLink{e, href};
  return std::nullopt;
}

// A second registration for the same href replaces the first.
void registerDirectPage(const QString &href, ScreenBuilder builder) { directPages()[href] = std::move(builder); }

QString notBuiltYetText(const QString &title) { return title + u" is not built in the web portal yet either."_s; }

void openModuleByHref(QWidget *context, const QString &href) {
  AppScope *scope = AppScope::of(context);
  if (!scope || !scope->navigator) return;
  // These two end here even when no page is registered; they are not looked up as modules.
  if (href == u"/student-leave" || href == u"/notifications") {
    auto it = directPages().find(href);
    if (it != directPages().end() && it->second)
      if (QWidget *page = it->second(context)) scope->navigator->push(page);
    return;
  }
  const QString key = sessionRoleKey(scope);
  const std::optional<ModuleLink> link = resolveModuleLink(key, href, true);
  if (!link) return;
  // Asked before the tier, so a module the user may not open does not show the snack either.
  if (scope->access && !scope->access->allowed(link->entry.treeId, link->entry.href)) return;
  if (link->entry.tier == ModuleTier::soon) {
    showSnack(context, notBuiltYetText(link->entry.title));
    return;
  }
  const RouteTable routes = nativeBuildersFor(key);
  // an older href with a screen of its own opens that screen; its module still decides the access
  const QString buildHref = routes.contains(href) ? href : link->buildHref;
  const std::optional<ScreenBuilder> builder = moduleBuilderFor(key, buildHref, link->entry.title, routes);
  if (!builder) return;
  // tabs are never switched: a link to a tab's href opens a second copy above the shell
  if (QWidget *page = (*builder)(context)) scope->navigator->push(page);
}

// True means "not refused", not that a screen exists: an href that resolves to no module and a
// scope without access both give true. Parent aliases are left out here, unlike in
// openModuleByHref().
bool moduleOpenByHref(QWidget *context, const QString &href) {
  AppScope *scope = AppScope::of(context);
  const std::optional<ModuleLink> link = resolveModuleLink(sessionRoleKey(scope), href, false);
  if (!link) return true;
  if (!scope || !scope->access) return true;
  return scope->access->allowed(link->entry.treeId, link->entry.href);
}

} // namespace kavrel
