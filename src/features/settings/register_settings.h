#pragma once

namespace kavrel::settings {

// The school's notification configuration.
void registerSettingsScreens();

} // namespace kavrel::settings
