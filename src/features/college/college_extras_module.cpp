/*
 * Maps a role key and a module href to a newly built college screen and exposes that lookup to the
 * shell under one C-linkage name. The exported function at the end hands both strings straight to
 * buildModuleScreen, which picks the role's block first and then compares the href inside it.
 * Nothing is cached, so each matching call builds another screen.
 */
#include "features/college/college_extras_module.h"

#include "features/college/aishe_screen.h"
#include "features/college/alumni_screens.h"
#include "features/college/attainment_screen.h"
#include "features/college/class_attendance_screen.h"
#include "features/college/course_outcomes_screen.h"
#include "features/college/exam_duties_screen.h"
#include "features/college/grievance_screens.h"
#include "features/college/marks_entry_screen.h"
#include "features/college/my_courses_screen.h"
#include "features/college/naac_screen.h"
#include "features/college/placement_screens.h"
#include "features/college/programme_outcomes_screen.h"
#include "features/college/quality_screens.h"
#include "features/college/semester_results_screen.h"

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

// No parent is passed to the screens, so the caller must parent or delete the returned widget. The
// href is compared whole: "/college/placement" does not catch "/college/placement/report", and the
// order of the lines within a role does not matter.
QWidget *buildModuleScreen(const QString &roleKey, const QString &href) {
  if (roleKey == u"principal") {
    if (href == u"/college/outcomes") return new ProgrammeOutcomesScreen;
    if (href == u"/college/course-outcomes") return new CourseOutcomesScreen;
    if (href == u"/college/attainment") return new AttainmentScreen;
    if (href == u"/college/placement") return new PlacementDrivesScreen;
    if (href == u"/college/placement/companies") return new PlacementCompaniesScreen;
    if (href == u"/college/placement/report") return new PlacementReportScreen;
    if (href == u"/college/grievances") return new PrincipalGrievancesScreen;
    if (href == u"/college/alumni") return new AlumniDirectoryScreen;
    if (href == u"/college/naac") return new NaacScreen;
    if (href == u"/college/iqac") return new IqacMeetingsScreen;
    if (href == u"/college/aishe") return new AisheScreen;
  } else if (roleKey == u"teacher") {
    if (href == u"/college/courses") return new MyCollegeCoursesScreen;
    if (href == u"/college/attendance") return new ClassAttendanceScreen;
    if (href == u"/college/marks") return new CollegeMarksEntryScreen;
    if (href == u"/college/duties") return new ExamDutiesScreen;
    if (href == u"/college/grievances") return new CommitteeGrievancesScreen;
  } else if (roleKey == u"student") {
    if (href == u"/college/results") return new SemesterResultsScreen(false);
    if (href == u"/college/placements") return new MyPlacementsScreen;
    if (href == u"/college/grievances") return new MyGrievancesScreen;
    if (href == u"/college/alumni") return new MyAlumniRecordScreen;
  } else if (roleKey == u"parent") {
    if (href == u"/college/results") return new SemesterResultsScreen(true);
  }
  // An unknown role, or an href its block does not list, ends here, so callers must check for
  // null.
  return nullptr;
}

} // namespace kavrel::college_extras

// The group's entry: the shell loads this library on first use and asks it for its screens.
extern "C" Q_DECL_EXPORT QWidget *kavrel_group_college_extra(const QString &roleKey, const QString &href) {
  // C linkage leaves the exported name unmangled; it carries no parameter types, so a lookup by
  // name cannot notice a changed signature.
  return kavrel::college_extras::buildModuleScreen(roleKey, href);
}
