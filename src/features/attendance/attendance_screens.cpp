/*
 * Binds route paths to functions that create the attendance screens, separately for the principal,
 * students, parents and the teacher's tabs. Registering builds no screen: each lambda makes a new
 * one when it is called. The lambdas ignore the widget they are given and return a screen without
 * a parent, so whoever calls them has to take ownership.
 */
#include "features/attendance/attendance_screens.h"

#include "features/attendance/absence_alerts_screen.h"
#include "features/attendance/attendance_exams_module.h"
#include "features/attendance/attendance_hub_screen.h"
#include "features/attendance/attendance_correction_screen.h"
#include "features/attendance/late_early_screen.h"
#include "features/attendance/smart_card_screen.h"
#include "features/attendance/attendance_records_screen.h"
#include "features/attendance/class_monthly_screen.h"
#include "features/attendance/daily_register_screen.h"
#include "features/attendance/mark_attendance_screen.h"
#include "features/attendance/mark_staff_attendance_screen.h"
#include "features/attendance/monthly_report_screen.h"
#include "features/attendance/my_attendance_screen.h"
#include "features/attendance/range_reports.h"
#include "features/shell/route_table.h"
#include "features/teacher/teacher_attendance_screen.h"

namespace kavrel::attendance {

void registerAttendanceScreens() {
  // The hub's builder has a name of its own, unlike the others, which are written where they are
  // registered.
  const ScreenBuilder hub = [](QWidget *) -> QWidget * { return new AttendanceHubScreen; };
  // The loop body is the full set of office routes. A role added to this list gets all of them,
  // and a route added in the body goes to each role listed.
  for (const QString &office : {u"principal"_s}) {
    registerRoute(office, u"/attendance"_s, hub);
    registerRoute(office, u"/attendance/student"_s, [](QWidget *) -> QWidget * { return new MarkAttendanceScreen; });
    registerRoute(office, u"/attendance/employee"_s, [](QWidget *) -> QWidget * { return new MarkStaffAttendanceScreen; });
    registerRoute(office, u"/attendance/reports/class"_s,
                  [](QWidget *) -> QWidget * { return new ClassMonthlyAttendanceScreen; });
    registerRoute(office, u"/attendance/monthly-report"_s,
                  [](QWidget *) -> QWidget * { return new AttendanceMonthlyReportScreen; });
    registerRoute(office, u"/attendance/student-daily"_s,
                  [](QWidget *) -> QWidget * { return new StudentDailyAttendanceScreen; });
    registerRoute(office, u"/attendance/calendar"_s, [](QWidget *) -> QWidget * { return new AttendanceCalendarScreen; });
    registerRoute(office, u"/attendance/student-download"_s,
                  [](QWidget *) -> QWidget * { return new StudentAttendanceDownloadScreen; });
    registerRoute(office, u"/attendance/employee-view-all"_s,
                  [](QWidget *) -> QWidget * { return new EmployeeAttendanceSummaryScreen; });
    registerRoute(office, u"/attendance/employee-view"_s,
                  [](QWidget *) -> QWidget * { return new EmployeeAttendanceViewScreen; });
    registerRoute(office, u"/attendance/correction"_s,
                  [](QWidget *) -> QWidget * { return new AttendanceCorrectionScreen; });
    registerRoute(office, u"/attendance/late-early"_s, [](QWidget *) -> QWidget * { return new LateEarlyScreen; });
    registerRoute(office, u"/attendance/smart-card"_s,
                  [](QWidget *) -> QWidget * { return new SmartCardAttendanceScreen; });
    registerRoute(office, u"/attendance/notifications"_s,
                  [](QWidget *) -> QWidget * { return new AttendanceNotificationsScreen; });
  }
  registerAttendanceExamsGroup();
  // Students and parents share one path and one screen class; only the flag tells them apart,
  // false for the student and true for the parent. Swapping the two would give each role the
  // other's mode.
  registerRoute(u"student"_s, u"/attendance"_s, [](QWidget *) -> QWidget * { return new MyAttendanceScreen(false); });
  registerRoute(u"parent"_s, u"/attendance"_s, [](QWidget *) -> QWidget * { return new MyAttendanceScreen(true); });
  // the teacher's attendance page keeps its tabs; the register and the month records fill two
  teacher::registerAttendanceTab(u"/attendance"_s, [](QWidget *) -> QWidget * { return new MarkAttendanceScreen; });
  // Teacher tabs go through their own register function and not through registerRoute, so they
  // take no role argument.
  teacher::registerAttendanceTab(u"/attendance/records"_s,
                                 [](QWidget *) -> QWidget * { return new AttendanceRecordsScreen; });
  // This tab has no screen class of its own here: the module for this role and path is built when
  // the tab is opened. The path is written twice and both must stay the same.
  teacher::registerAttendanceTab(u"/attendance/periods"_s, [](QWidget *) -> QWidget * {
    return buildModuleScreen(u"teacher"_s, u"/attendance/periods"_s);
  });
}

} // namespace kavrel::attendance
