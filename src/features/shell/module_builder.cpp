#include "features/shell/module_builder.h"

#include "core/registry/module_registry.h"
#include "features/shell/engine_screens.h"

namespace kavrel {

std::optional<ScreenBuilder> moduleBuilderFor(const QString &roleKey, const QString &href, const QString &title,
                                              const RouteTable &routes) {
  // an older link becomes the href its module lives at now before anything is looked up, so an
  // alias and its module always open the same screen
  const QString h = canonicalModuleHref(roleKey, href);
  if (auto it = routes.find(h); it != routes.end() && it->second) return it->second;
  // then the generic screens of the records and forms engine; only the analytics screen reads `title`
  return engineBuilderFor(roleKey, h, title);
}

} // namespace kavrel
