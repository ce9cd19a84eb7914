#include "features/settings/register_settings.h"

#include "features/settings/notification_config_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::settings {

void registerSettingsScreens() {
  registerRoute(u"principal"_s, u"/configuration/notification"_s,
                [](QWidget *) -> QWidget * { return new NotificationConfigScreen; });
}

} // namespace kavrel::settings
