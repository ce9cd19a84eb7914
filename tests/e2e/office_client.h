#pragma once
// The office's client against the stand-in: the real application state over the network
// transport, a window whose app scope screens find, and the principal's sign-in.
#include "core/app_state.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"

#include <QWidget>

namespace kavrel::e2e {

struct OfficeClient {
  MemorySecureStorage storage;
  AppState app;
  QWidget window;
  OfficeClient(quint16 port, const QString &folder)
      : app({std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port), &storage, folder}) {
    auto *scope = new AppScope;
    scope->session = &app.session();
    scope->identity = &app.identity();
    scope->outbox = &app.outbox();
    scope->attach(&window);
    window.resize(1280, 800);
  }
  bool signIn() {
    test::run(app.session().loginWithEmail(demoEmail("principal"), demoPassword(), true));
    return app.session().stage() == SessionStage::ready;
  }
};

} // namespace kavrel::e2e
