#pragma once

namespace kavrel::superadmin {

// The platform administrator's console screens.
void registerSuperadminScreens();

} // namespace kavrel::superadmin
