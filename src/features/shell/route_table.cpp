/*
 * Keeps one process-wide map of screen builders by role key and href, and lays those rows over the
 * feature groups' routes when a role's table is asked for.
 */
#include "features/shell/route_table.h"

#include "features/shell/feature_groups.h"

namespace kavrel {

namespace {
std::map<QString, RouteTable> &baseRows() {
  static std::map<QString, RouteTable> rows;
  return rows;
}
} // namespace

void registerRoute(const QString &roleKey, const QString &href, ScreenBuilder builder) {
  baseRows()[roleKey][href] = std::move(builder);
}

void clearRoutesForTest() { baseRows().clear(); }

// Uses find() because operator[] would add an empty table for an unknown role.
RouteTable baseNativeBuildersFor(const QString &roleKey) {
  auto it = baseRows().find(roleKey);
  return it == baseRows().end() ? RouteTable{} : it->second;
}

RouteTable nativeBuildersFor(const QString &roleKey) {
  RouteTable out = groupNativesFor(roleKey);
  for (auto &[href, builder] : baseNativeBuildersFor(roleKey)) out[href] = builder;
  return out;
}

} // namespace kavrel
