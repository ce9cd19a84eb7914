/*
 * Lets a shell run signed in without a network: requests go through a fake transport to one
 * handler that answers by path. A test sets the grants it wants, signs in, and then builds the
 * shell under the window. The handler reads memberships and grants at each request, so a later
 * change takes effect with the next load.
 */
#pragma once
// A window with an app scope over a signed-in session, module access and an outbox, all on a
// fake service; the shell under test is its child.
#include "core/api/kavrel_api.h"
#include "core/session/identity.h"
#include "core/access/module_access.h"
#include "core/net/outbox.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "support/fake_plugins.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel::test {

// One pass can queue work for the next, as when a reply resumes a coroutine, hence several. The
// number is fixed: this does not wait for timers still running.
inline void settleEvents() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

struct ShellWindow {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  MemorySecureStorage storage;
  Session session{client, storage};
  Identity identity{client, storage};
  KavrelApi api{client};
  ModuleAccess access{api};
  QTemporaryDir dir;
  OutboxScope outboxScope{u"u1"_s, u"s1"_s, u"teacher"_s};
  // The outbox is given a function and not a copy, so a change to outboxScope is seen the next
  // time it asks.
  Outbox outbox{client, dir.path(), [this] { return outboxScope; }};
  // Declared after the session, access and outbox, so it is destroyed before them, together with a
  // shell under it that still uses them.
  QWidget window;
  AppScope *scope = new AppScope;
  Json memberships = Json::array();
  Json grants = Json::array(); // the teacher's designation grants
  bool college = false;

  ShellWindow() {
    scope->session = &session;
    scope->identity = &identity;
    scope->access = &access;
    scope->outbox = &outbox;
    scope->attach(&window);
    window.resize(1000, 700);
    // Clients the session makes for itself share the same fake, so their requests are scripted
    // too.
    session.clientFactory = [this] { return std::make_unique<ApiClient>(fake); };
    fake->handler = [this](const HttpRequest &r) -> Scripted {
      const QString path = FakeTransport::pathOf(r);
      const Json body = FakeTransport::bodyOf(r);
      auto json = [](int status, const Json &j) { return Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (path == u"/api/auth/login") return json(200, {{"access_token", "acct-1"}, {"refresh_token", "rt-1"}});
      if (path == u"/api/auth/me")
        return json(200, {{"id", "u1"}, {"email", "a@b.c"}, {"is_superadmin", false}});
      if (path == u"/api/tenancy/memberships/me") return json(200, {{"items", memberships}});
      // The role comes back as the request named it, which lets one script serve whichever role
      // signIn was given.
      if (path == u"/api/tenancy/context/switch")
        return json(200, {{"access_token", "scoped"}, {"role", body.value("role", "principal")}});
      if (path == u"/api/auth/logout") return json(200, Json::object());
      // This designation has the same name as the one entry in the privileges reply below, which
      // carries the grants.
      if (path == u"/api/erp/staff/me") return json(200, {{"id", "st1"}, {"designation", "Class Teacher"}});
      if (path == u"/api/erp/settings/designation_privileges")
        return json(200, {{"value",
                           {{"designations",
                             Json::array({{{"id", 1}, {"name", "Class Teacher"}, {"type", "Others"}, {"granted", grants}}})}}}});
      if (path == u"/api/erp/settings/employee_privileges")
        return json(200, {{"value", {{"employees", Json::array()}}}});
      // A path without a script gets an ordinary service error.
      return json(404, {{"detail", "unscripted"}});
    };
  }

  static Json membership(const char *school, const char *role) {
    return Json{{"school_id", school}, {"school_name", "School"}, {"school_slug", school},
                {"role", role},        {"status", "active"}};
  }
  // Signs in with `schools` memberships of `role`, choosing the first, and loads its access.
  void signIn(const char *role, int schools = 1) {
    // Started afresh, so a second sign-in does not add to the first one's schools.
    memberships = Json::array();
    for (int i = 0; i < schools; ++i) memberships.push_back(membership(i ? "s2" : "s1", role));
    run(session.loginWithEmail(u"a@b.c"_s, u"pw"_s, true));
    // The session stops here only when a school has to be chosen. The role must be settled before
    // the access for it is loaded.
    if (session.stage() == SessionStage::needsSchool)
      run(session.selectMembership(session.memberships().front()));
    run(access.load(session.role()));
    settleEvents();
  }
  // Writes `total` queued writes for the outbox's scope, `stuck` of them past their attempts.
  void queueWrites(int total, int stuck) {
    // The first `stuck` entries have 5 attempts and an error, the rest none: queueWrites(3, 1)
    // gives 1000 stuck, 1001 and 1002 fresh. User, school and role match outboxScope.
    Json list = Json::array();
    for (int i = 0; i < total; ++i)
      list.push_back({{"id", std::to_string(1000 + i)}, {"method", "POST"}, {"path", "/api/erp/attendance"},
                      {"body", Json::object()}, {"label", "Attendance " + std::to_string(i + 1)},
                      {"queuedAt", "2025-06-02T09:00:00.000"}, {"attempts", i < stuck ? 5 : 0},
                      {"lastError", i < stuck ? Json("Server error") : Json(nullptr)}, {"userId", "u1"},
                      {"schoolId", "s1"}, {"role", "teacher"}});
    // Written straight to the outbox's own file, which must be closed before load reads it.
    QFile f(outbox.filePath());
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(list.dump()));
    f.close();
    outbox.load();
  }
};

} // namespace kavrel::test
