// Kavrel Bot: opens the one window and hands it to the application module.
#include "features/auth/auth_screens.h"
#include "features/common/kv_theme.h"
#include "features/shell/register_shell.h"
#include "main.h"
#include "platform/register_plugins.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <unistd.h>

#ifdef KAVREL_MACOS_HOST
extern "C" void kavrelInstallAppDelegateAnswers();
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

  kavrel::installKvTheme(app);
  QFont font = QApplication::font();
  const double scale = kavrel::KavrelApp::clampTextScale(
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0 : 1.0);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * scale);
  QApplication::setFont(font);

#ifdef KAVREL_MACOS_HOST
  kavrelInstallAppDelegateAnswers();
#endif
  kavrel::registerShellScreens();
  kavrel::auth::registerAuthScreens();
  kavrel::KavrelApp window;
  window.resize(1280, 800); // the window keeps this first frame; content fits inside it
  window.show();
  window.state().start();
  return app.exec();
}
