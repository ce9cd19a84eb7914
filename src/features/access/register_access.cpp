/*
 * Registers the principal's routes to the access screens. Each route holds a builder that makes a
 * new screen when it runs; the builder ignores the widget it receives, so the screen is passed no
 * parent.
 */
#include "features/access/register_access.h"

#include "features/access/designation_screen.h"
#include "features/access/members_access_screen.h"
#include "features/access/parent_login_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::access {

using namespace Qt::StringLiterals;

void registerAccessScreens() {
  registerRoute(u"principal"_s, u"/members"_s, [](QWidget *) -> QWidget * { return new MembersAccessScreen; });
  registerRoute(u"principal"_s, u"/staff/designation"_s, [](QWidget *) -> QWidget * { return new DesignationScreen; });
  // One screen class serves both parent-login routes; true selects createMode.
  registerRoute(u"principal"_s, u"/mobile-app/create-parent-login"_s,
                [](QWidget *) -> QWidget * { return new ParentLoginScreen(true); });
  registerRoute(u"principal"_s, u"/mobile-app/parent-login-manage"_s,
                [](QWidget *) -> QWidget * { return new ParentLoginScreen(false); });
}

} // namespace kavrel::access
