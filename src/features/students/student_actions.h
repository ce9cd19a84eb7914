#pragma once
// What the principal's student list asks of the screens by name: a row's profile, the
// quick-add sheet, the student import and the admission form.
namespace kavrel::students {

void registerStudentActions();

} // namespace kavrel::students
