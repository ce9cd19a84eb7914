/*
 * Runs a real Session and ApiClient against one fake transport that answers by request path, so
 * sign-in screens can be tested without a network. The handler reads memberships, superadmin and
 * loginStatus at each request, so a test may change them at any time before the request they
 * should affect. Widgets under the window are reached by object name; click() settles pending work
 * afterwards, type() does not.
 */
#pragma once
// A window with an app scope over a session on a scripted service, for the sign-in screens.
#include "core/session/session.h"
#include "features/auth/demo_accounts.h"
#include "features/common/app_scope.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <QWidget>
#include <memory>

namespace kavrel::test {

struct AuthFixture {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  MemorySecureStorage storage;
  // Built from client and storage, so it must stay declared after them; it is then also destroyed
  // before them.
  Session session{client, storage};
  QWidget window;
  AppScope *scope = new AppScope;
  Json memberships = Json::array({membership("s1", "principal")});
  bool superadmin = false;
  int loginStatus = 200;

  AuthFixture() {
    setSecureStorage(&storage);
    // The demo answers are static and would otherwise carry over from an earlier test in the same
    // process.
    auth::DemoAvailability::resetForTest();
    auth::DemoAvailability::pause = std::chrono::milliseconds(0);
    scope->session = &session;
    scope->attach(&window);
    window.resize(1280, 800);
    // Clients made here share the same transport, so their requests land in the same list as the
    // session's.
    session.clientFactory = [this] { return std::make_unique<ApiClient>(fake); };
    fake->handler = [this](const HttpRequest &r) -> Scripted {
      const QString path = FakeTransport::pathOf(r);
      const Json body = FakeTransport::bodyOf(r);
      auto json = [](int status, const Json &j) { return Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (path == u"/api/auth/login" || path == u"/api/auth/login-by-id") {
        if (loginStatus != 200) return json(loginStatus, {{"detail", "refused"}});
        return json(200, {{"access_token", "acct-1"}, {"refresh_token", "rt-1"}});
      }
      if (path == u"/api/auth/me")
        return json(200, {{"id", "u1"}, {"email", "a@b.c"}, {"is_superadmin", superadmin}});
      if (path == u"/api/tenancy/memberships/me") return json(200, {{"items", memberships}});
      if (path == u"/api/tenancy/context/switch")
        return json(200, {{"access_token", "scoped"}, {"role", body.value("role", "principal")}});
      if (path.startsWith(u"/api/tenancy/schools/by-slug/")) {
        // 29 is the length of the prefix tested above, so "/api/tenancy/schools/by-slug/s1" leaves
        // "s1".
        const QString slug = path.mid(29);
        if (slug == u"nowhere") return json(404, {{"detail", "Not found"}});
        return json(200, {{"name", ss(u"School "_s + slug)}, {"slug", ss(slug)}});
      }
      if (path == u"/api/auth/logout" || path == u"/api/auth/forgot-password") return json(200, Json::object());
      return json(404, {{"detail", "unscripted"}});
    };
  }
  // Runs before the members are destroyed, so the global pointer never refers to a dead storage.
  ~AuthFixture() { setSecureStorage(nullptr); }

  static Json membership(const char *school, const char *role, const char *status = "active") {
    return Json{{"school_id", school}, {"school_name", ss(u"School "_s + QString::fromLatin1(school))},
                {"school_slug", school}, {"role", role}, {"status", status}};
  }

  template <typename T = QWidget> T *find(const QString &name) const { return window.findChild<T *>(name); }
  void click(const QString &name) {
    auto *b = find<QAbstractButton>(name);
    if (!b) ADD_FAILURE() << "no button " << name.toStdString();
    else b->click();
    settle();
  }
  void type(const QString &field, const QString &text) {
    auto *e = find<QLineEdit>(field);
    if (!e) {
      ADD_FAILURE() << "no field " << field.toStdString();
      return;
    }
    // Real key events count as user edits, which setText() does not imitate, and they add to the
    // text already there.
    QTest::keyClicks(e, text);
  }
  // Matches by prefix: "/api/auth/login" also counts "/api/auth/login-by-id".
  int requestsTo(const QString &prefix) const {
    int n = 0;
    for (const auto &r : fake->requests)
      if (FakeTransport::pathOf(r).startsWith(prefix)) ++n;
    return n;
  }
  // Gives the first match or -1, so check the result before using it as an index.
  int indexOf(const QString &prefix) const {
    for (int i = 0; i < fake->requests.size(); ++i)
      if (FakeTransport::pathOf(fake->requests[i]).startsWith(prefix)) return i;
    return -1;
  }
};

} // namespace kavrel::test
