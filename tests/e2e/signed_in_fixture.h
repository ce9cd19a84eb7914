#pragma once
// A client signed in through the real stack as one demo role, with a 1280×800 window whose app
// scope holds the session; the screens under test are put in the window.
#include "core/app_state.h"
#include "core/session/secure_storage.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace kavrel::e2e {

class SignedInTest : public StandinTest {
protected:
  // Signs in as the demo account of `role`, attaches the scope and shows the window; with
  // `withAccess` the scope also holds the role's access, as the shell's scope does.
  void signIn(const char *role, bool withAccess = false) { signInEmail(demoEmail(role), withAccess); }
  // The same for another seeded account (a second school's principal), by its e-mail.
  void signInEmail(const QString &email, bool withAccess = false) {
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(email, demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    if (withAccess) scope->access = &app->access();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
    clearLastSnack();
  }

  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope(&window); // freed with the window even when a road signs nobody in
};

} // namespace kavrel::e2e
