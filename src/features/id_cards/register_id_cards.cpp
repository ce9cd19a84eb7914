/*
 * Binds the principal's /setup/id-cards route to a factory that builds a new IdCardTemplateScreen
 * on each call.
 */
#include "features/id_cards/register_id_cards.h"

#include "features/id_cards/id_card_template_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::school_config {

void registerIdCardScreens() {
  registerRoute(u"principal"_s, u"/setup/id-cards"_s, [](QWidget *) -> QWidget * { return new IdCardTemplateScreen; });
}

} // namespace kavrel::school_config
