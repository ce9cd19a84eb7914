/*
 * Turns a role key and an href into a newly built screen and exports that lookup under one plain C
 * name. The exported function hands both strings on unchanged to the router, which compares them
 * with fixed paths.
 */
#include "features/hostel/hostel_transport_module.h"

#include "features/hostel/hostel_billing_screen.h"
#include "features/hostel/hostel_complaints_screen.h"
#include "features/hostel/hostel_mess_screen.h"
#include "features/hostel/hostel_passes_screen.h"
#include "features/hostel/hostel_registrations_screen.h"
#include "features/hostel/hostel_residents_screen.h"
#include "features/hostel/hostel_rooms_screen.h"
#include "features/transport/transport_drivers_screen.h"
#include "features/transport/transport_wizard_screen.h"
#include "features/transport/driver_route_screen.h"

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

// The screen is built without a parent, so the caller has to place it in a widget tree or delete
// it.
QWidget *buildModuleScreen(const QString &roleKey, const QString &href) {
  // no trimming, no trailing "/", case counts
  if (roleKey == u"principal") {
    if (href == u"/hostel/registrations") return new HostelRegistrationsScreen;
    if (href == u"/hostel/rooms") return new HostelRoomsScreen(QString());
    if (href == u"/hostel") return new HostelResidentsScreen;
    if (href == u"/hostel/billing") return new HostelBillingScreen;
    if (href == u"/hostel/mess") return new HostelMessScreen;
    if (href == u"/hostel/complaints") return new HostelComplaintsScreen;
    if (href == u"/hostel/passes") return new HostelPassesScreen;
    if (href == u"/transport-setup") return new TransportWizardScreen;
    if (href == u"/transport/drivers") return new TransportDriversScreen;
  }
  // the teacher's table serves every staff role
  if (roleKey == u"teacher" && href == u"/driver") return new transport::DriverRouteScreen;
  // A principal's href that matched nothing above ends here as well: "/hostel/" or "/Hostel" gives
  // null.
  return nullptr;
}

} // namespace kavrel::hostel

// The group's entry: the shell loads this library on first use and asks it for its screens.
extern "C" Q_DECL_EXPORT QWidget *kavrel_group_hostel_transport(const QString &roleKey, const QString &href) {
  // C linkage keeps the symbol name unmangled, so it can be looked up in the library by this exact
  // text.
  return kavrel::hostel::buildModuleScreen(roleKey, href);
}
