#include "features/settings/register_settings.h"

#include "features/settings/entity_form_screen.h"
#include "features/settings/notification_config_screen.h"
#include "features/settings/settings_form_screen.h"
#include "features/shell/engine_form_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::settings {

void registerSettingsScreens() {
  registerRoute(u"principal"_s, u"/configuration/notification"_s,
                [](QWidget *) -> QWidget * { return new NotificationConfigScreen; });
  // every settings form, from the module hub or a console's settings button, opens here
  registerSettingsFormScreen([](const SettingsForm &form) -> QWidget * { return new SettingsFormScreen(form); });
  // and every create or edit form of a record
  registerEntityFormScreen([](const EntityForm &form, const std::optional<Json> &initial) -> QWidget * {
    return new EntityFormScreen(form, initial);
  });
}

} // namespace kavrel::settings
