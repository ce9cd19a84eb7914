#pragma once

namespace kavrel::rosters {

// The class rosters the office edits in one pass.
void registerRosterScreens();

} // namespace kavrel::rosters
