#pragma once
// A window with an app scope over a session signed in on a fake service.
#include "core/session/identity.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/date_control.h"
#include "features/common/date_pick.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QWidget>
#include <memory>

namespace kavrel::test {

// Picks `day` on a date control as a user would, the picker answering in place of the user.
inline void pickDay(DateControl *control, const QDate &day) {
  datePickHooksForTest().date = [day](const DatePickArgs &) { return std::optional<QDate>(day); };
  run(control->pick());
  datePickHooksForTest().date = nullptr;
}

struct FakeNavigator : Navigator {
  QList<QWidget *> pushed;
  int poppedToRoot = 0;
  bool backPossible = false;
  void push(QWidget *page) override { pushed.append(page); }
  bool canPop(const QWidget *) const override { return backPossible; }
  void pop(QWidget *) override {}
  void popToRoot() override { ++poppedToRoot; }
};

struct ScopedWindow {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  MemorySecureStorage storage;
  Session session{client, storage};
  Identity identity{client, storage};
  FakeNavigator navigator;
  QWidget window;
  AppScope *scope = new AppScope;
  Json memberships = Json::array();

  // `transport` in place of the plain fake, for a test that holds some replies back
  explicit ScopedWindow(std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>())
      : fake(std::move(transport)) {
    scope->session = &session;
    scope->identity = &identity;
    scope->navigator = &navigator;
    scope->attach(&window);
    window.resize(800, 600);
    session.clientFactory = [this] { return std::make_unique<ApiClient>(fake); };
    fake->handler = [this](const HttpRequest &r) -> Scripted {
      const QString path = FakeTransport::pathOf(r);
      const Json body = FakeTransport::bodyOf(r);
      auto json = [](int status, const Json &j) {
        return Scripted{status, QByteArray::fromStdString(j.dump())};
      };
      if (path == u"/api/auth/login")
        return json(200, {{"access_token", "acct-1"}, {"refresh_token", "rt-1"}});
      if (path == u"/api/auth/me")
        return json(200, {{"id", "u1"}, {"email", "a@b.c"}, {"is_superadmin", false}});
      if (path == u"/api/tenancy/memberships/me") return json(200, {{"items", memberships}});
      if (path == u"/api/tenancy/context/switch")
        return json(200, {{"access_token", "scoped"}, {"role", body.value("role", "principal")}});
      if (path == u"/api/auth/logout") return json(200, Json::object());
      return json(404, {{"detail", "unscripted"}});
    };
  }

  static Json membership(const char *school, const char *role) {
    return Json{{"school_id", school},
                {"school_name", "School"},
                {"school_slug", school},
                {"role", role},
                {"status", "active"}};
  }
  // One membership signs in ready; two leave the school to choose.
  void signIn(int schools, const char *role = "principal") {
    memberships = Json::array();
    for (int i = 0; i < schools; ++i)
      memberships.push_back(membership(i ? "s2" : "s1", role));
    run(session.loginWithEmail(u"a@b.c"_s, u"pw"_s, true));
  }
};

} // namespace kavrel::test
