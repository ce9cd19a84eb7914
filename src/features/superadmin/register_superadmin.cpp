/*
 * Ties the paths of the platform console to their screens by registering a factory for each pair
 * of role and path. Each factory builds a new widget when it is called and ignores the parent it
 * is handed, so the caller has to place the result. The same function sets the shell's maintenance
 * banner and provides the roll's forms and records. One route belongs to the teacher role instead
 * of superadmin.
 */
#include "features/superadmin/register_superadmin.h"

#include "features/shell/app_shell.h"
#include "features/shell/route_table.h"
#include "features/superadmin/announcements_screen.h"
#include "features/superadmin/ai_models_screen.h"
#include "features/superadmin/ai_usage_screen.h"
#include "features/superadmin/maintenance_banner.h"
#include "features/superadmin/modules_catalog_screen.h"
#include "features/superadmin/plans_screen.h"
#include "features/superadmin/platform_billing_screen.h"
#include "features/superadmin/platform_dashboard_screen.h"
#include "features/superadmin/platform_roll_screens.h"
#include "features/superadmin/platform_security_screen.h"
#include "features/superadmin/platform_settings_screen.h"
#include "features/superadmin/platform_setup_screen.h"
#include "features/superadmin/school_scope.h"
#include "features/superadmin/schools_screen.h"
#include "features/superadmin/servers_screen.h"

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

// Builds no widget itself, it only hands over functions. A new console page needs its header
// included above and a line here.
void registerSuperadminScreens() {
  // This is an assignment, so it replaces a banner factory set earlier.
  AppShell::hooks().maintenanceBanner = [](QWidget *) -> QWidget * { return new MaintenanceBanner; };
  registerRoute(u"superadmin"_s, u"/dashboard"_s, [](QWidget *) -> QWidget * { return new PlatformDashboardScreen; });
  registerRoute(u"superadmin"_s, u"/settings"_s, [](QWidget *) -> QWidget * { return new PlatformSettingsScreen; });
  registerRoute(u"superadmin"_s, u"/setup"_s, [](QWidget *) -> QWidget * { return new PlatformSetupScreen; });
  registerRoute(u"superadmin"_s, u"/marketing"_s, [](QWidget *) -> QWidget * { return new PlatformMarketingScreen; });
  // the platform roll's list pages are dataset pages: their forms and records come from here
  provideRollScreens();
  registerRoute(u"superadmin"_s, u"/plans"_s, [](QWidget *) -> QWidget * { return new PlansScreen; });
  registerRoute(u"superadmin"_s, u"/billing"_s, [](QWidget *) -> QWidget * { return new PlatformBillingScreen; });
  registerRoute(u"superadmin"_s, u"/security"_s, [](QWidget *) -> QWidget * { return new PlatformSecurityScreen; });
  registerRoute(u"superadmin"_s, u"/servers"_s, [](QWidget *) -> QWidget * { return new ServersScreen; });
  registerRoute(u"superadmin"_s, u"/ai"_s, [](QWidget *) -> QWidget * { return new AiModelsScreen; });
  registerRoute(u"superadmin"_s, u"/ai/usage"_s, [](QWidget *) -> QWidget * { return new AiUsageScreen; });
  // Opens the same screen class as /ai/usage, with an instance of its own.
  registerRoute(u"superadmin"_s, u"/ai-tutor"_s, [](QWidget *) -> QWidget * { return new AiUsageScreen; });
  registerRoute(u"superadmin"_s, u"/modules"_s, [](QWidget *) -> QWidget * { return new ModulesCatalogScreen; });
  // One class serves this path and /subscriptions; the mode given to its constructor is the only
  // difference between the two registrations.
  registerRoute(u"superadmin"_s, u"/schools"_s,
                [](QWidget *) -> QWidget * { return new SchoolsScreen(SchoolsMode::tenants); });
  registerRoute(u"superadmin"_s, u"/subscriptions"_s,
                [](QWidget *) -> QWidget * { return new SchoolsScreen(SchoolsMode::subscriptions); });
  // a school's announcements, kept while acting in that school
  registerRoute(u"superadmin"_s, u"/communication"_s, [](QWidget *) -> QWidget * {
    // The page is passed as a factory and not as a finished widget, so SchoolScopedPage decides
    // when the announcements are built. The teacher route below registers the same screen without
    // this wrapper.
    return new SchoolScopedPage([](QWidget *) -> QWidget * { return new AnnouncementsScreen(u"Communication"_s); },
                                u"post an announcement"_s, u"Announcements"_s);
  });
  // staff post and keep their own school's announcements
  registerRoute(u"teacher"_s, u"/announcements"_s, [](QWidget *) -> QWidget * { return new AnnouncementsScreen(u"Announcements"_s); });
}

} // namespace kavrel::superadmin
