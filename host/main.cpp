// Kavrel Bot: opens the one window and hands it to the application module.
#include "features/account/account_menu.h"
#include "features/records/register_records.h"
#include "features/exams/register_exams.h"
#include "features/setup/register_setup.h"
#include "features/grading/register_grading.h"
#include "features/school_config/register_school_config.h"
#include "features/academics/register_academics.h"
#include "features/portals/register_portals.h"
#include "features/results/register_results.h"
#include "features/homework/register_homework.h"
#include "features/online_exams/register_online_exams.h"
#include "features/timetable/register_timetable.h"
#include "features/school_config/register_id_cards.h"
#include "features/students/student_routes.h"
#include "features/home/register_home.h"
#include "features/materials/register_materials.h"
#include "features/attendance/attendance_screens.h"
#include "features/fees/fees_screens.h"
#include "features/auth/auth_screens.h"
#include "features/common/kv_theme.h"
#include "features/shell/feature_groups.h"
#include "features/shell/register_shell.h"
#include "features/teacher/teacher_screens.h"
#include "main.h"
#include "platform/register_plugins.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <unistd.h>

#ifdef KAVREL_MACOS_HOST
extern "C" bool kavrelInstallAppDelegateAnswers();
#endif

int main(int argc, char **argv) {
  // The embedded web view refuses to run as root inside its sandbox; only then is it lifted.
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
  // Nothing of OpenGL is set up here: the web view shares its contexts on first use.
  kavrel::registerPlugins();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavrel Bot"));
  QApplication::setOrganizationName(QStringLiteral("Kavrel"));
  QApplication::setQuitOnLastWindowClosed(true);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  const QScreen *screen = QGuiApplication::primaryScreen();
  kavrel::KavrelApp::useSystemTextScale(
      screen ? kavrel::KavrelApp::systemTextScale(screen->logicalDotsPerInch()) : 1.0);
  kavrel::installKvTheme(app);

#ifdef KAVREL_MACOS_HOST
  if (!kavrelInstallAppDelegateAnswers()) qWarning("the application delegate's answers could not be installed");
#endif
  kavrel::registerShellScreens();
  kavrel::auth::registerAuthScreens();
  kavrel::account::registerAccountScreens();
  kavrel::records::registerRecordScreens();
  kavrel::setup::registerSetupScreens();
  kavrel::grading::registerGradingScreens();
  kavrel::school_config::registerSchoolConfigScreens();
  kavrel::academics::registerAcademicsScreens();
  kavrel::students::registerStudentScreens();
  kavrel::teacher::registerTeacherScreens();
  kavrel::materials::registerMaterialScreens();
  kavrel::home::registerHomeScreens();
  kavrel::attendance::registerAttendanceScreens();
  kavrel::fees::registerFeeScreens();
  // libraries of their own, loaded when one of their screens is first opened
  kavrel::registerLoadedGroup(QStringLiteral("fees_extra"), QStringLiteral("kavrel_group_fees_extra"));
  kavrel::registerLoadedGroup(QStringLiteral("finance_ledger"), QStringLiteral("kavrel_group_finance_ledger"));
  kavrel::exams::registerExamsScreens();
  kavrel::portals::registerPortalScreens();
  kavrel::results::registerResultsScreens();
  kavrel::homework::registerHomeworkScreens();
  kavrel::online_exams::registerOnlineExamScreens();
  kavrel::timetable::registerTimetableScreens();
  kavrel::school_config::registerIdCardScreens();
  kavrel::KavrelApp window;
  window.resize(1280, 800); // the window keeps this first frame; content fits inside it
  window.show();
  window.state().start();
  return app.exec();
}
