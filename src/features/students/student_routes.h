#pragma once
// The screens of student records, admissions, guardians, meetings and ratings in the route
// tables of the roles that open them.
namespace kavrel::students {

void registerStudentScreens();

} // namespace kavrel::students
