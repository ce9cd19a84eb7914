/*
 * Ties the principal's timetable path to a factory that makes a new, parentless screen on each
 * call.
 */
#include "features/timetable/register_timetable.h"

#include "features/shell/route_table.h"
#include "features/timetable/timetable_screen.h"

namespace kavrel::timetable {

void registerTimetableScreens() {
  registerRoute(u"principal"_s, u"/timetable"_s, [](QWidget *) -> QWidget * { return new TimetableScreen; });
}

} // namespace kavrel::timetable
