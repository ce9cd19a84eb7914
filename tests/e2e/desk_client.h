#pragma once
// One signed-in client with its own window, as a person at their own desk: several of them sign
// in to one stand-in side by side (the office, a family, a student) and see each other's writes.
#include "core/app_state.h"
#include "core/session/secure_storage.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace kavrel::e2e {

struct Desk {
  Desk(quint16 port, const char *role) {
    app = std::make_unique<AppState>(
        AppState::Options{std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail(role), demoPassword(), false));
    scope->session = &app->session();
    scope->outbox = &app->outbox(); // a register saves through the outbox, as the shell's scope holds it
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  template <typename S> S *open(S *screen) {
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    return screen;
  }
  ApiClient &client() { return app->session().client; }

  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope(&window);
};

} // namespace kavrel::e2e
