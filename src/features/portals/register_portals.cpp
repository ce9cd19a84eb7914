#include "features/portals/register_portals.h"

#include "features/common/shell_tab_scope.h"
#include "features/portals/parent_home_screen.h"
#include "features/shell/app_shell.h"
#include "features/shell/route_table.h"

namespace kavrel::portals {

using namespace Qt::StringLiterals;

void registerPortalScreens() {
  registerRoute(u"parent"_s, u"/dashboard"_s, [](QWidget *) -> QWidget * { return new ParentHomeScreen; });
  // the parent's Home tab is ours; other roles keep whatever home was registered before
  auto earlier = AppShell::hooks().homePage;
  AppShell::hooks().homePage = [earlier](const QString &roleKey, QWidget *context) -> QWidget * {
    if (roleKey == u"parent") return new ShellTabScope(new ParentHomeScreen);
    return earlier ? earlier(roleKey, context) : nullptr;
  };
}

} // namespace kavrel::portals
