#include "auth_screens.h"

#include "features/common/app_scope.h"
#include "features/shell/app_shell.h"
#include "login_screen.h"
#include "main.h"
#include "school_picker_screen.h"

namespace kavrel::auth {

void registerAuthScreens() {
  // made inside the root: a screen moved there afterwards is styled a second time
  KavrelApp::setStageScreen(SessionStage::loggedOut,
                            [](KavrelApp &app) -> QWidget * { return new LoginScreen(app.state().session(), &app); });
  KavrelApp::setStageScreen(SessionStage::needsSchool, [](KavrelApp &app) -> QWidget * {
    return new SchoolPickerScreen(app.state().session(), false, &app);
  });
  // "Switch school" in the shell pushes the same picker on top
  AppShell::setSchoolPickerFactory([](QWidget *context) -> QWidget * {
    AppScope *scope = AppScope::of(context);
    if (!scope || !scope->session) return nullptr;
    return new SchoolPickerScreen(*scope->session, true);
  });
}

} // namespace kavrel::auth
