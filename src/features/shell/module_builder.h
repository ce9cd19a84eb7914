#pragma once
// The one place that turns a role key and an href into a way of making that module's screen.
// It only looks things up; the screen is made when the builder is called.
#include "features/shell/route_table.h"

#include <optional>

namespace kavrel {

std::optional<ScreenBuilder> moduleBuilderFor(const QString &roleKey, const QString &href, const QString &title,
                                              const RouteTable &routes);

} // namespace kavrel
