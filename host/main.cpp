// Kavrel Bot: opens the one window and hands it to the application module.
#include "features/auth/auth_screens.h"
#include "features/common/kv_theme.h"
#include "features/shell/feature_groups.h"
#include "features/shell/feature_library.h"
#include "features/shell/register_shell.h"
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
  // the feature areas are a library of their own, loaded after the sign-in screen's first paint
  kavrel::useFeatureLibrary(QStringLiteral("kavrel_features"), QStringLiteral("kavrel_register_features"));
  // libraries of their own too, loaded when one of their screens is first opened
  kavrel::registerLoadedGroup(QStringLiteral("fees_extra"), QStringLiteral("kavrel_group_fee_administration"));
  kavrel::registerLoadedGroup(QStringLiteral("finance_ledger"), QStringLiteral("kavrel_group_finance_ledger"));
  kavrel::registerLoadedGroup(QStringLiteral("payroll_hr"), QStringLiteral("kavrel_group_payroll"));
  kavrel::registerLoadedGroup(QStringLiteral("hostel_transport"), QStringLiteral("kavrel_group_hostel"));
  kavrel::registerLoadedGroup(QStringLiteral("college_core"), QStringLiteral("kavrel_group_college"));
  kavrel::registerLoadedGroup(QStringLiteral("college_extra"), QStringLiteral("kavrel_group_college"));
  kavrel::KavrelApp window;
  window.resize(1280, 800); // the window keeps this first frame; content fits inside it
  window.show();
  kavrel::loadFeaturesAfterFirstPaint(&window);
  window.state().start();
  return app.exec();
}
