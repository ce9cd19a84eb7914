/*
 * Ties each role's route to the screen it opens. A route builds its screen afresh through a
 * lambda, and one calendar class serves both family pages: true gives a parent's "/calendar",
 * false the "/academic-calendar" of parents and students.
 */
#include "features/calendar/register_calendar.h"

#include "features/calendar/holiday_add_screen.h"
#include "features/calendar/school_calendar_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::calendar {

void registerCalendarScreens() {
  registerRoute(u"parent"_s, u"/calendar"_s, [](QWidget *) -> QWidget * { return new SchoolCalendarScreen(true); });
  registerRoute(u"parent"_s, u"/academic-calendar"_s, [](QWidget *) -> QWidget * { return new SchoolCalendarScreen(false); });
  registerRoute(u"student"_s, u"/academic-calendar"_s, [](QWidget *) -> QWidget * { return new SchoolCalendarScreen(false); });
  registerRoute(u"principal"_s, u"/holiday/add"_s, [](QWidget *) -> QWidget * { return new HolidayAddScreen; });
}

} // namespace kavrel::calendar
