#include "features/reports/register_reports.h"

#include "core/registry/module_registry.h"
#include "core/reports/report_specs.h"
#include "features/reports/analytics_screen.h"
#include "features/reports/report_screen.h"
#include "features/shell/engine_screens.h"
#include "features/shell/route_table.h"

namespace kavrel::reports_ui {

namespace {

// The server's report categories: every "/analytics/" href that no screen or engine table
// claims is its category's page, for every role.
void registerCatalogueScreens() {
  analyticsPageFactory() = [](const QString &category, const QString &title) -> QWidget * {
    return new AnalyticsScreen(category, title, false);
  };
  registerRoute(u"superadmin"_s, u"/reports"_s, [](QWidget *) -> QWidget * {
    return new AnalyticsScreen(u"platform_overview"_s, u"Platform Reports"_s, true);
  });
}

} // namespace

void registerReportScreens() {
  registerCatalogueScreens();
  const RouteTable taken = baseNativeBuildersFor(u"principal"_s);
  for (const reports::ReportSpec &spec : reports::reportSpecs()) {
    // the platform's activity log is the platform console's; screens built for an href stay, and
    // so do older hrefs that now open another module
    if (spec.href == u"/security"_s || taken.contains(spec.href)) continue;
    if (canonicalModuleHref(u"principal"_s, spec.href) != spec.href) continue;
    const reports::ReportSpec s = spec;
    registerRoute(u"principal"_s, s.href, [s](QWidget *) -> QWidget * { return new ReportScreen(s); });
  }
}

} // namespace kavrel::reports_ui
