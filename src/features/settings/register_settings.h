#pragma once

namespace kavrel::settings {

// The school's notification configuration and the screen every settings form opens in.
void registerSettingsScreens();

} // namespace kavrel::settings
