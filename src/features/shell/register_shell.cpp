#include "features/shell/register_shell.h"

#include "features/shell/app_shell.h"
#include "features/shell/feature_library.h"
#include "features/shell/portal_seed.h"
#include "main.h"

namespace kavrel {

void registerShellScreens() {
  KavrelApp::setStageScreen(SessionStage::ready, [](KavrelApp &app) -> QWidget * {
    // the portal's pages give the session back when it ends
    watchPortalSignOut(app.state().session());
    // the shell's routes come from the feature areas: a restored session gets here first
    ensureFeatures();
    return new AppShell(&app);
  });
}

} // namespace kavrel
