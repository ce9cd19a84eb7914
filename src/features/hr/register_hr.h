#pragma once

namespace kavrel::hr {

// The principal's payroll, leave and HR screens.
void registerHrScreens();

} // namespace kavrel::hr
