#include "features/shell/module_builder.h"

#include "core/registry/module_registry.h"

namespace kavrel {

std::optional<ScreenBuilder> moduleBuilderFor(const QString &roleKey, const QString &href, const QString &title,
                                              const RouteTable &routes) {
  Q_UNUSED(title); // only the analytics screen reads it
  // older links first become the href their module lives at now
  const QString h = canonicalModuleHref(roleKey, href);
  if (auto it = routes.find(h); it != routes.end() && it->second) return it->second;
  // The generic screens of the records and forms engine (academic lists, imports, rosters,
  // forms, certificates, consoles, reports, datasets, analytics) join here once they exist.
  return std::nullopt;
}

} // namespace kavrel
