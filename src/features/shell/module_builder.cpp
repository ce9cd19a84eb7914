#include "features/shell/module_builder.h"

#include "core/registry/module_registry.h"
#include "features/shell/engine_screens.h"

namespace kavrel {

std::optional<ScreenBuilder> moduleBuilderFor(const QString &roleKey, const QString &href, const QString &title,
                                              const RouteTable &routes) {
  // a screen built for this very href wins (a set-up page living at an older module's href);
  // other older links become the href their module lives at now
  if (auto it = routes.find(href); it != routes.end() && it->second) return it->second;
  const QString h = canonicalModuleHref(roleKey, href);
  if (auto it = routes.find(h); it != routes.end() && it->second) return it->second;
  // then the generic screens of the records and forms engine; a certificate page reads `title`
  return engineBuilderFor(roleKey, h, title);
}

} // namespace kavrel
