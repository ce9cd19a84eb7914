#include "features/transport/register_transport.h"

#include "features/shell/route_table.h"
#include "features/transport/driver_route_screen.h"
#include "features/transport/fleet_tracking_screen.h"
#include "features/transport/parent_transport_screen.h"
#include "features/transport/transport_routes_screen.h"

namespace kavrel::transport {

using namespace Qt::StringLiterals;

void registerTransportScreens() {
  registerRoute(u"principal"_s, u"/transport"_s, [](QWidget *) -> QWidget * { return new TransportRoutesScreen; });
  registerRoute(u"principal"_s, u"/tracking"_s,
                [](QWidget *) -> QWidget * { return new FleetTrackingScreen(std::chrono::seconds(30)); });
  // the teacher's table serves every staff role
  registerRoute(u"teacher"_s, u"/driver"_s, [](QWidget *) -> QWidget * { return new DriverRouteScreen; });
  for (const QString &href : {u"/transport"_s, u"/bus-tracker"_s})
    registerRoute(u"parent"_s, href, [](QWidget *) -> QWidget * { return new ParentTransportScreen; });
}

} // namespace kavrel::transport
