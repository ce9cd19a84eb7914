/*
 * Registers a principal route for each roster spec, whose factory makes a new edit screen at every
 * call.
 */
#include "features/rosters/register_rosters.h"

#include "features/rosters/roster_edit_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::rosters {

void registerRosterScreens() {
  for (const auto &[href, spec] : rosterSpecs()) {
    // Copied into the factory, which runs after this loop.
    const RosterSpec s = spec;
    registerRoute(u"principal"_s, href, [s](QWidget *) -> QWidget * { return new RosterEditScreen(s); });
  }
}

} // namespace kavrel::rosters
