/*
 * Registers the desk's paths under "teacher", plus two under "principal", each with a lambda that
 * builds a new screen when it is called. The lambdas ignore the widget they are handed and pass no
 * parent, so whoever calls one takes ownership of the result. Several paths share a screen class
 * and differ only in the constructor arguments.
 */
#include "features/teacher/teacher_screens.h"

#include "features/shell/route_table.h"
#include "features/teacher/course_detail_screen.h"
#include "features/teacher/gradebook_screen.h"
#include "features/teacher/my_staff_attendance_screen.h"
#include "features/teacher/my_subjects_screen.h"
#include "features/teacher/staff_calendar_screen.h"
#include "features/teacher/student_assessment_screen.h"
#include "features/teacher/teacher_account_screen.h"
#include "features/teacher/teacher_attendance_screen.h"
#include "features/teacher/teacher_desk_rules.h"
#include "features/teacher/teacher_home_screen.h"
#include "features/teacher/teacher_leave_screen.h"
#include "features/teacher/teacher_marks_screen.h"
#include "features/teacher/teacher_meetings_screen.h"
#include "features/teacher/teacher_payslips_screen.h"
#include "features/teacher/teacher_reports_screen.h"
#include "features/teacher/teacher_students_screen.h"
#include "features/teacher/teacher_timetable_screen.h"

namespace kavrel::teacher {

using namespace Qt::StringLiterals;

void registerTeacherScreens() {
  const QString t = u"teacher"_s;
  registerRoute(t, u"/dashboard"_s, [](QWidget *) -> QWidget * { return new TeacherHomeScreen; });
  registerRoute(t, u"/timetable"_s, [](QWidget *) -> QWidget * { return new TeacherTimetableScreen; });
  registerRoute(t, u"/my-attendance"_s, [](QWidget *) -> QWidget * { return new MyStaffAttendanceScreen; });
  registerRoute(t, u"/meetings"_s, [](QWidget *) -> QWidget * { return new TeacherMeetingsScreen; });
  registerRoute(t, u"/leave"_s, [](QWidget *) -> QWidget * { return new TeacherLeaveScreen; });
  registerRoute(t, u"/payslips"_s, [](QWidget *) -> QWidget * { return new TeacherPayslipsScreen; });
  // The two teacher calendar paths differ only in the last argument, "all" here and "holiday" for
  // /holidays.
  registerRoute(t, u"/academic-calendar"_s,
                [](QWidget *) -> QWidget * { return new StaffCalendarScreen(true, true, u"all"_s); });
  registerRoute(t, u"/holidays"_s, [](QWidget *) -> QWidget * { return new StaffCalendarScreen(true, true, u"holiday"_s); });
  // The principal's calendar is the same class as the teacher's, with the second argument turned
  // off.
  registerRoute(u"principal"_s, u"/academic-calendar"_s,
                [](QWidget *) -> QWidget * { return new StaffCalendarScreen(true, false, u"all"_s); });
  registerRoute(t, u"/gradebook"_s, [](QWidget *) -> QWidget * { return new GradebookScreen; });
  registerRoute(t, u"/students"_s, [](QWidget *) -> QWidget * { return new TeacherStudentsScreen; });
  registerRoute(t, u"/student-ratings"_s, [](QWidget *) -> QWidget * { return new StudentAssessmentScreen; });
  registerRoute(u"principal"_s, u"/behaviour/assessment"_s, [](QWidget *) -> QWidget * { return new StudentAssessmentScreen; });
  registerRoute(t, u"/reports"_s, [](QWidget *) -> QWidget * { return new TeacherReportsScreen; });
  registerRoute(t, u"/marks"_s, [](QWidget *) -> QWidget * { return new TeacherMarksScreen; });
  registerRoute(t, u"/subjects"_s, [](QWidget *) -> QWidget * { return new MySubjectsScreen; });
  // A second path to the screen of /subjects; each path builds its own instance.
  registerRoute(t, u"/courses"_s, [](QWidget *) -> QWidget * { return new MySubjectsScreen; });
  // /account and /profile both pass 0, while /settings opens the same screen with 1.
  registerRoute(t, u"/account"_s, [](QWidget *) -> QWidget * { return new TeacherAccountScreen(0); });
  registerRoute(t, u"/profile"_s, [](QWidget *) -> QWidget * { return new TeacherAccountScreen(0); });
  registerRoute(t, u"/settings"_s, [](QWidget *) -> QWidget * { return new TeacherAccountScreen(1); });
  // Course detail needs a course and a label, which a route lambda taking only a QWidget * has no
  // way to receive, so it has its own registration.
  registerCourseDetail([](Json course, QString label) -> QWidget * { return new CourseDetailScreen(course, label); });
  // One route per entry of attendanceTabs, so a tab added to that table is routed without a change
  // here.
  for (const AttendanceTab &tab : attendanceTabs) {
    const QString href = QString::fromLatin1(tab.href);
    // href is captured by value because the lambda outlives this pass of the loop; the tab is
    // looked up from it when the screen is built.
    registerRoute(t, href, [href](QWidget *) -> QWidget * { return new TeacherAttendanceScreen(attendanceTabFor(href)); });
  }
}

} // namespace kavrel::teacher
