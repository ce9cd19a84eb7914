#pragma once
// The homework screens in the principal's, the teachers', the students' and the parents'
// route tables, and the screens the "Manage Homework" list opens.
namespace kavrel::homework {

void registerHomeworkScreens();

} // namespace kavrel::homework
