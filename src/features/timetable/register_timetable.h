#pragma once
// The principal's timetable in the route table.
namespace kavrel::timetable {

void registerTimetableScreens();

} // namespace kavrel::timetable
