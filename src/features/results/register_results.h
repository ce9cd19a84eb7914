#pragma once

namespace kavrel::results {

// The family's grades page and the office's marks upload, merit list and analysis.
void registerResultsScreens();

} // namespace kavrel::results
