#pragma once

namespace kavrel::fees {

// The fee screens' routes for the office roles.
void registerFeeScreens();

} // namespace kavrel::fees
