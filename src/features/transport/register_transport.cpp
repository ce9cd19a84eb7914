#include "features/transport/register_transport.h"

#include "core/forms/transport_forms.h"
#include "features/records/record_actions.h"
#include "features/shell/route_table.h"
#include "features/transport/assign_stoppage_screen.h"
#include "features/transport/assign_student_screen.h"
#include "features/transport/fleet_tracking_screen.h"
#include "features/transport/manage_route_screen.h"
#include "features/transport/parent_transport_screen.h"
#include "features/transport/transport_kit.h"
#include "features/transport/transport_requests_screen.h"
#include "features/transport/transport_routes_screen.h"
#include "features/transport/transport_setup_screen.h"

namespace kavrel::transport {

using namespace Qt::StringLiterals;

void registerTransportScreens() {
  registerRoute(u"principal"_s, u"/transport"_s, [](QWidget *) -> QWidget * { return new TransportRoutesScreen; });
  registerRoute(u"principal"_s, u"/transport/route"_s, [](QWidget *) -> QWidget * { return new ManageRouteScreen; });
  registerRoute(u"principal"_s, u"/transport/assign-stoppage"_s, [](QWidget *) -> QWidget * { return new AssignStoppageScreen; });
  registerRoute(u"principal"_s, u"/transport/assign-student"_s, [](QWidget *) -> QWidget * { return new AssignStudentScreen; });
  registerRoute(u"principal"_s, u"/setup/transport"_s, [](QWidget *) -> QWidget * { return new TransportSetupScreen; });
  registerRoute(u"principal"_s, u"/transport/requests"_s, [](QWidget *) -> QWidget * { return new TransportRequestsScreen; });
  registerRoute(u"principal"_s, u"/tracking"_s,
                [](QWidget *) -> QWidget * { return new FleetTrackingScreen(std::chrono::seconds(30)); });
  for (const QString &href : {u"/transport"_s, u"/bus-tracker"_s})
    registerRoute(u"parent"_s, href, [](QWidget *) -> QWidget * { return new ParentTransportScreen; });
  // the transport datasets' row actions that open a form with the row's hidden values
  records::provideScreenAction(u"_pingScreen"_s, [](QWidget *context, KavrelApi &, Json row) -> QCoro::Task<void> {
    pushTransportForm(context, u"/tracking/ping"_s, forms::pingScreen(row).initial);
    co_return;
  });
  records::provideScreenAction(u"_assignScreen"_s, [](QWidget *context, KavrelApi &, Json row) -> QCoro::Task<void> {
    pushTransportForm(context, u"/transport/assign"_s, forms::assignScreen(row).initial);
    co_return;
  });
}

} // namespace kavrel::transport
