#pragma once
// Puts the attendance screens in the route tables of the roles that reach them.
namespace kavrel::attendance {

void registerAttendanceScreens();

} // namespace kavrel::attendance
