#include "features/settings/register_settings.h"

#include "features/settings/letterhead_preview.h"
#include "features/settings/notification_config_screen.h"
#include "features/shell/engine_form_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::settings {

void registerSettingsScreens() {
  registerRoute(u"principal"_s, u"/configuration/notification"_s,
                [](QWidget *) -> QWidget * { return new NotificationConfigScreen; });
  registerSettingsPreview(u"/setup/print"_s, [](const Json &values) -> QWidget * { return new LetterheadPreview(values); });
}

} // namespace kavrel::settings
