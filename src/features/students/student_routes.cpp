/*
 * Fills the route table with factories for the student, admission, import and meeting screens.
 * Each entry pairs a role and a path with a lambda that builds the screen when it is called, so
 * registering creates no widget. Two of the routes depend on a lookup and are left out when it
 * finds nothing.
 */
#include "features/students/student_routes.h"

#include "core/records/dataset_config.h"
#include "features/imports/import_screen.h"
#include "features/records/dataset_screen.h"
#include "features/shell/route_table.h"
#include "features/admissions/admissions_screen.h"
#include "features/students/assessment_screen.h"
#include "features/students/meetings_screen.h"
#include "features/students/student_actions.h"
#include "features/students/parents_screen.h"
#include "features/students/student_records_screen.h"

namespace kavrel::students {

void registerStudentScreens() {
  registerStudentActions();
  // The kind is captured by value, so each factory has its own copy after the loop ends. The
  // QWidget argument is ignored and the screen is built without a parent; the caller has to take
  // ownership.
  for (const auto &[href, kind] : recordKinds())
    registerRoute(u"principal"_s, href, [kind](QWidget *) -> QWidget * { return new StudentRecordsScreen(kind); });
  for (const AdmissionView &view : admissionViews())
    registerRoute(u"principal"_s, view.href, [view](QWidget *) -> QWidget * { return new AdmissionsScreen(view); });
  if (const ImportSpec *spec = importSpecFor(u"/admissions/upload-enquiry"_s)) {
    // The copy frees the factory from the pointer the lookup returned.
    const ImportSpec s = *spec;
    registerRoute(u"principal"_s, s.href, [s](QWidget *) -> QWidget * { return new ImportScreen(s); });
  }
  registerRoute(u"principal"_s, u"/staff/upload"_s, [](QWidget *) -> QWidget * { return new ImportScreen(staffImportSpec()); });
  // the whole roll is the records engine's student list, with its row actions and its tools
  if (const DatasetConfig *roll = datasetFor(u"principal"_s, u"/students"_s)) {
    const DatasetConfig config = *roll;
    registerRoute(u"principal"_s, u"/students"_s, [config](QWidget *) -> QWidget * { return new records::DatasetScreen(config); });
  }
  registerRoute(u"principal"_s, u"/parents"_s, [](QWidget *) -> QWidget * { return new ParentsScreen; });
  registerRoute(u"principal"_s, u"/meetings"_s, [](QWidget *) -> QWidget * { return new MeetingsScreen; });
  // Both roles share the path /assessment; only the flag differs, false for the student and true
  // for the parent.
  registerRoute(u"student"_s, u"/assessment"_s, [](QWidget *) -> QWidget * { return new AssessmentScreen(false); });
  registerRoute(u"parent"_s, u"/assessment"_s, [](QWidget *) -> QWidget * { return new AssessmentScreen(true); });
}

} // namespace kavrel::students
