#pragma once

namespace kavrel::calendar {

// The families' calendar pages and the office's holiday list.
void registerCalendarScreens();

} // namespace kavrel::calendar
