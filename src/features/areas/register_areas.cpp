// The entry of the features library: the shell calls it once the library is loaded, before the
// first shell is built, and the areas lay down their routes in the order the host used to.
#include "features/academics/register_academics.h"
#include "features/admissions/register_admissions.h"
#include "features/admissions/register_admissions_records.h"
#include "features/account/account_menu.h"
#include "features/attendance/attendance_screens.h"
#include "features/certificates/register_certificates.h"
#include "features/exams/register_exams.h"
#include "features/fees/fees_screens.h"
#include "features/grading/register_grading.h"
#include "features/home/register_home.h"
#include "features/homework/register_homework.h"
#include "features/id_cards/register_id_printing.h"
#include "features/hr/register_hr.h"
#include "features/materials/register_materials.h"
#include "features/messages/register_messages.h"
#include "features/online_exams/register_online_exams.h"
#include "features/portals/register_portals.h"
#include "features/reports/register_reports.h"
#include "features/records/register_records.h"
#include "features/results/register_results.h"
#include "features/id_cards/register_id_cards.h"
#include "features/school_config/register_school_config.h"
#include "features/setup/register_setup.h"
#include "features/students/student_routes.h"
#include "features/teacher/teacher_screens.h"
#include "features/timetable/register_timetable.h"
#include "features/transport/register_transport.h"
// courses and the content library
#include "features/courses/register_courses.h"
// platform console
#include "features/superadmin/register_superadmin.h"
// the library
#include "features/library/register_library.h"
// the AI chat and online classes
#include "features/ai_assist/register_ai_assist.h"
// the AI studio, its tools and My Notes
#include "features/ai_studio/register_ai_studio.h"
// school website
#include "features/website/register_website.h"
// members and access
#include "features/access/register_access.h"
// the families' calendar and the holiday list
#include "features/calendar/register_calendar.h"
#include "features/settings/register_settings.h"
#include "features/rosters/register_rosters.h"
// the smart board and the AI teacher
#include "features/smart_board/register_smart_board.h"
// the student data migration
#include "features/migration/register_migration.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void kavrel_register_features() {
  using namespace kavrel;
  account::registerAccountScreens();
  records::registerRecordScreens();
  setup::registerSetupScreens();
  grading::registerGradingScreens();
  school_config::registerSchoolConfigScreens();
  academics::registerAcademicsScreens();
  students::registerStudentScreens();
  teacher::registerTeacherScreens();
  materials::registerMaterialScreens();
  home::registerHomeScreens();
  attendance::registerAttendanceScreens();
  fees::registerFeeScreens();
  exams::registerExamsScreens();
  portals::registerPortalScreens();
  results::registerResultsScreens();
  homework::registerHomeworkScreens();
  online_exams::registerOnlineExamScreens();
  timetable::registerTimetableScreens();
  school_config::registerIdCardScreens();
  hr::registerHrScreens();
  messages::registerMessageScreens();
  certificates::registerCertificateScreens();
  transport::registerTransportScreens();
  admissions::registerAdmissionScreens();
  admissions_records::registerAdmissionsRecordScreens();
  // courses and the content library
  courses::registerCourseScreens();
  // platform console
  superadmin::registerSuperadminScreens();
  // the library
  library::registerLibraryScreens();
  // the AI chat and online classes
  ai_assist::registerAiAssistScreens();
  // school website
  website::registerWebsiteScreens();
  // members and access
  access::registerAccessScreens();
  // the families' calendar and the holiday list
  calendar::registerCalendarScreens();
  settings::registerSettingsScreens();
  rosters::registerRosterScreens();
  // the smart board and the AI teacher
  smart_board::registerSmartBoardScreens();
  id_cards::registerIdPrintScreens();
  // the AI studio, its tools and My Notes
  ai_studio::registerAiStudioScreens();
  // the student data migration
  migration::registerMigrationScreens();
  // the built-in reports take the hrefs no screen above claimed: keep them last
  reports_ui::registerReportScreens();
}
