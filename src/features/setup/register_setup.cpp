#include "features/setup/register_setup.h"

#include "features/setup/academic_year_setup_screen.h"
#include "features/setup/classes_setup_screen.h"
#include "features/setup/hostel_setup_screen.h"
#include "features/setup/houses_setup_screen.h"
#include "features/setup/inventory_setup_screen.h"
#include "features/setup/setup_checklist_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::setup {

void registerSetupScreens() {
  const QString principal = u"principal"_s;
  const ScreenBuilder years = [](QWidget *) -> QWidget * { return new AcademicYearSetupScreen; };
  const ScreenBuilder classes = [](QWidget *) -> QWidget * { return new ClassesSetupScreen; };
  // the principal's "/setup/academic-year" and "/setup/classes" are aliases of these two hrefs:
  // the module builder looks them up here, and no row is kept under an alias of its own
  registerRoute(principal, u"/academics/session"_s, years);
  registerRoute(principal, u"/academics/class"_s, classes);
  registerRoute(principal, u"/setup/houses"_s, [](QWidget *) -> QWidget * { return new HousesSetupScreen; });
  registerRoute(principal, u"/setup/hostel"_s, [](QWidget *) { return newHostelSetupScreen(); });
  registerRoute(principal, u"/setup/inventory"_s, [](QWidget *) { return newInventorySetupScreen(); });
  registerRoute(principal, u"/setup/checklist"_s, [](QWidget *) -> QWidget * { return new SetupChecklistScreen; });
}

} // namespace kavrel::setup
