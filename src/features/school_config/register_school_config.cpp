/*
 * Ties three principal set-up paths to functions that build their screens. Registration itself
 * builds nothing: each call of such a function makes a new screen, and the widget it receives is
 * ignored rather than passed on as the parent.
 */
#include "features/school_config/register_school_config.h"

#include "features/school_config/online_class_integration_screen.h"
#include "features/school_config/payment_gateway_screen.h"
#include "features/school_config/roles_permissions_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::school_config {

void registerSchoolConfigScreens() {
  registerRoute(u"principal"_s, u"/setup/roles"_s, [](QWidget *) -> QWidget * { return new RolesPermissionsScreen; });
  registerRoute(u"principal"_s, u"/setup/online-class"_s, [](QWidget *) -> QWidget * { return new OnlineClassIntegrationScreen; });
  registerRoute(u"principal"_s, u"/setup/payment-gateway"_s, [](QWidget *) -> QWidget * { return new PaymentGatewayScreen; });
}

} // namespace kavrel::school_config
