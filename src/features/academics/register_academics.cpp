#include "features/academics/register_academics.h"

#include "features/academics/class_details_screen.h"
#include "features/academics/subjects_teachers_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::academics {

// The academic lists themselves are built by the module hub and the record consoles.
void registerAcademicsScreens() {
  const QString principal = u"principal"_s;
  registerRoute(principal, u"/academics/class-details"_s, [](QWidget *) -> QWidget * { return new ClassDetailsScreen; });
  registerRoute(principal, u"/academics/subject-mapping"_s, [](QWidget *) -> QWidget * { return new SubjectsTeachersScreen; });
}

} // namespace kavrel::academics
