/*
 * Decides which page a role starts on and connects the home pages to the rest of the app.
 * registerHomeScreens fills the route tables and hands homePageFor to the shell as a hook, so the
 * shell can ask for a page later with a role and a context widget. A null answer from homePageFor
 * has a meaning: it leaves the choice to the shell.
 */
#include "features/home/register_home.h"

#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/shell_tab_scope.h"
#include "features/home/audit_log_screen.h"
#include "features/home/dashboard_screen.h"
#include "features/home/early_warning_screen.h"
#include "features/home/notification_bell.h"
#include "features/home/notifications_screen.h"
#include "features/home/reports_screen.h"
#include "features/home/role_home.h"
#include "features/shell/app_shell.h"
#include "features/shell/open_by_href.h"
#include "features/shell/route_table.h"

namespace kavrel::home {

using namespace Qt::StringLiterals;

QWidget *homePageFor(const QString &roleKey, QWidget *context) {
  // Tested before the table lookup, because the principal also has a "/dashboard" route and could
  // otherwise end up with no page from here.
  if (roleKey == u"principal") return new DashboardScreen(true, context);
  // a role with a desk of its own (the teacher's "/dashboard", which every staff role shares)
  // lands there: the shell opens it when no home is given here
  if (baseNativeBuildersFor(roleKey).count(u"/dashboard"_s)) return nullptr;
  AppScope *scope = AppScope::of(context);
  // The session's role wins over roleKey, which is used when there is no scope, no session or no
  // role in it.
  const QString role = scope && scope->session ? scope->session->role().value_or(roleKey) : roleKey;
  return new ShellTabScope(new RoleHome(role, context));
}

void registerHomeScreens() {
  registerRoute(u"principal"_s, u"/dashboard"_s, [](QWidget *) -> QWidget * { return new DashboardScreen(false); });
  registerRoute(u"principal"_s, u"/early-warning"_s, [](QWidget *) -> QWidget * { return new EarlyWarningScreen; });
  registerRoute(u"principal"_s, u"/audit"_s, [](QWidget *) -> QWidget * { return new AuditLogScreen; });
  registerRoute(u"principal"_s, u"/reports"_s, [](QWidget *) -> QWidget * { return new ReportsScreen; });
  const ScreenBuilder notifications = [](QWidget *) -> QWidget * { return new NotificationsScreen; };
  registerDirectPage(u"/notifications"_s, notifications);
  for (const QString role : {u"principal"_s, u"teacher"_s, u"student"_s, u"parent"_s})
    registerRoute(role, u"/notifications"_s, notifications);
  AppShell::hooks().homePage = homePageFor;
  AppShell::hooks().notificationBell = [](QWidget *) -> QWidget * { return new NotificationBell; };
}

} // namespace kavrel::home
