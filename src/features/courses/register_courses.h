#pragma once

namespace kavrel::courses {

// The student's "/courses" and the student's and the parent's "/study-material".
void registerCourseScreens();

} // namespace kavrel::courses
