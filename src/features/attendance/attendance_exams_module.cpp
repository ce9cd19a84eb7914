/*
 * Maps a role key and a module address to a newly built screen, and registers that mapping as one
 * feature group.
 */
#include "features/attendance/attendance_exams_module.h"

#include "features/attendance/period_attendance_screen.h"
#include "features/attendance/subject_attendance_screen.h"
#include "features/results/merit_list_screen.h"
#include "features/results/performance_analysis_screen.h"
#include "features/results/upload_marks_screen.h"
#include "features/shell/feature_groups.h"

#include <QFuture>

namespace kavrel::attendance {

using namespace Qt::StringLiterals;

// Both arguments must match exactly. The periods address is settled first because it is the one
// open to two roles; the rest need the principal, so a teacher asking for "/attendance/merit-list"
// or "/attendance/subject-wise" gets null. Screens are made without a parent, so the caller has to
// give them one or delete them.
QWidget *buildModuleScreen(const QString &roleKey, const QString &href) {
  if (href == u"/attendance/periods") {
    if (roleKey == u"principal") return new PeriodAttendanceScreen(false);
    if (roleKey == u"teacher") return new PeriodAttendanceScreen(true);
    return nullptr;
  }
  if (roleKey == u"principal" && href == u"/attendance/subject-wise") return new SubjectAttendanceScreen;
  if (roleKey == u"principal") {
    if (href == u"/result-management/upload-marks") return new results::UploadMarksScreen;
    if (href == u"/result-management/merit-list") return new results::MeritListScreen;
    if (href == u"/result-management/performance-analysis") return new results::PerformanceAnalysisScreen;
  }
  return nullptr;
}

void registerAttendanceExamsGroup() {
  // the group's code is linked in, so its load is already done
  registerFeatureGroup(u"attendance_exams"_s, {[] { return QtFuture::makeReadyFuture(); }, buildModuleScreen});
}

} // namespace kavrel::attendance
