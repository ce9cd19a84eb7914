#include "features/transport/register_transport.h"

#include "features/shell/route_table.h"
#include "features/transport/transport_routes_screen.h"

namespace kavrel::transport {

using namespace Qt::StringLiterals;

void registerTransportScreens() {
  registerRoute(u"principal"_s, u"/transport"_s, [](QWidget *) -> QWidget * { return new TransportRoutesScreen; });
}

} // namespace kavrel::transport
