// Kavrel Bot: opens the one window and hands it to the application module.
#include "features/account/account_menu.h"
#include "features/records/register_records.h"
#include "features/exams/register_exams.h"
#include "features/setup/register_setup.h"
#include "features/portals/register_portals.h"
#include "features/results/register_results.h"
#include "features/homework/register_homework.h"
#include "features/online_exams/register_online_exams.h"
#include "features/students/student_routes.h"
#include "features/home/register_home.h"
#include "features/attendance/attendance_screens.h"
#include "features/fees_extra/fees_extra_module.h"
#include "features/finance_ledger/finance_ledger_module.h"
#include "features/fees/fees_screens.h"
#include "features/auth/auth_screens.h"
#include "features/common/kv_theme.h"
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
  kavrel::students::registerStudentScreens();
  kavrel::teacher::registerTeacherScreens();
  kavrel::home::registerHomeScreens();
  kavrel::attendance::registerAttendanceScreens();
  kavrel::fees::registerFeeScreens();
  kavrel::fees_extra::registerFeesExtraGroup();
  kavrel::finance_ledger::registerFinanceLedgerGroup();
  kavrel::exams::registerExamsScreens();
  kavrel::portals::registerPortalScreens();
  kavrel::results::registerResultsScreens();
  kavrel::homework::registerHomeworkScreens();
  kavrel::online_exams::registerOnlineExamScreens();
  kavrel::KavrelApp window;
  window.resize(1280, 800); // the window keeps this first frame; content fits inside it
  window.show();
  window.state().start();
  return app.exec();
}
