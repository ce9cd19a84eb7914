/*
 * Turns a role key and a college address into a newly built screen, and exports that lookup under
 * a plain C name for the shell. The two addresses that carry an id are matched by pattern, the
 * others by comparing the whole path. Null tells the caller that there is no screen here for the
 * role or the address.
 */
#include "features/college/college_core_module.h"

#include "features/college/college_attendance_screen.h"
#include "features/college/college_batch_screen.h"
#include "features/college/college_batches_screen.h"
#include "features/college/college_courses_screen.h"
#include "features/college/college_departments_screen.h"
#include "features/college/college_examiners_screen.h"
#include "features/college/college_eligibility_screen.h"
#include "features/college/college_fee_plan_screen.h"
#include "features/college/college_fee_billing_screen.h"
#include "features/college/college_grade_card_screen.h"
#include "features/college/college_marks_screen.h"
#include "features/college/college_overview_screen.h"
#include "features/college/college_programmes_screen.h"
#include "features/college/college_progression_screen.h"
#include "features/college/college_registration_screen.h"
#include "features/college/college_results_screen.h"
#include "features/college/college_supplementary_screen.h"

#include <QRegularExpression>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

// Builds a new widget without a parent on each match, so the caller takes ownership.
QWidget *buildModuleScreen(const QString &roleKey, const QString &href) {
  if (roleKey != u"principal") return nullptr;
  // the query is ignored; the path is compared whole and case-sensitively
  const QString path = href.section(u'?', 0, 0);
  // The id is exactly one non-empty segment: "/college/batches/b7?x=1" opens batch "b7", while
  // "/college/batches/" and "/college/batches/b7/x" match nothing and end in null. Both patterns
  // are static, so they are compiled once.
  static const QRegularExpression batch(u"^/college/batches/([^/]+)$"_s);
  static const QRegularExpression student(u"^/college/students/([^/]+)$"_s);
  // the ids are passed as they stand, not decoded
  if (const auto m = batch.match(path); m.hasMatch()) return new CollegeBatchScreen(m.captured(1));
  if (const auto m = student.match(path); m.hasMatch()) return new CollegeGradeCardScreen(m.captured(1));
  if (path == u"/college") return new CollegeOverviewScreen;
  if (path == u"/college/departments") return new CollegeDepartmentsScreen;
  if (path == u"/college/programmes") return new CollegeProgrammesScreen;
  // Without an id the pattern above does not match, so the bare path arrives here and opens the
  // list.
  if (path == u"/college/batches") return new CollegeBatchesScreen;
  if (path == u"/college/courses") return new CollegeCoursesScreen;
  if (path == u"/college/registration") return new CollegeRegistrationScreen;
  if (path == u"/college/attendance") return new CollegeClassAttendanceScreen;
  if (path == u"/college/eligibility") return new CollegeEligibilityScreen;
  if (path == u"/college/fees") return new CollegeSemesterFeesScreen;
  if (path == u"/college/fee-billing") return new CollegeFeeBillingScreen;
  if (path == u"/college/examiners") return new CollegeExaminersScreen;
  if (path == u"/college/marks") return new CollegeMarksScreen;
  if (path == u"/college/results") return new CollegeResultsScreen;
  if (path == u"/college/supplementary") return new CollegeSupplementaryScreen;
  if (path == u"/college/progression") return new CollegeProgressionScreen;
  return nullptr;
}

} // namespace kavrel::college_core

// The group's entry: the shell loads this library on first use and asks it for its screens.
extern "C" Q_DECL_EXPORT QWidget *kavrel_group_college_core(const QString &roleKey, const QString &href) {
  // The C linkage keeps the symbol name unmangled, so it can be looked up by name. The arguments
  // are still Qt types, so both sides must be built against a compatible Qt.
  return kavrel::college_core::buildModuleScreen(roleKey, href);
}
