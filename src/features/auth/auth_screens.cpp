#include "auth_screens.h"

#include "login_screen.h"
#include "main.h"
#include "school_picker_screen.h"

namespace kavrel::auth {

void registerAuthScreens() {
  KavrelApp::setStageScreen(SessionStage::loggedOut,
                            [](KavrelApp &app) -> QWidget * { return new LoginScreen(app.state().session()); });
  KavrelApp::setStageScreen(SessionStage::needsSchool, [](KavrelApp &app) -> QWidget * {
    return new SchoolPickerScreen(app.state().session(), false);
  });
}

} // namespace kavrel::auth
