#pragma once
// Puts the teacher desk's screens in the route tables.
namespace kavrel::teacher {

void registerTeacherScreens();

} // namespace kavrel::teacher
