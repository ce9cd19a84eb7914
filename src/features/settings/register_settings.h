#pragma once

namespace kavrel::settings {

// The school's notification configuration, and the letterhead's live preview.
void registerSettingsScreens();

} // namespace kavrel::settings
