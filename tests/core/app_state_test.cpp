/*
 * Runs AppState against a scripted server, in-memory secure storage and a temporary directory.
 * Starting restores a stored sign-in or ends on the sign-in stage, and each arrival at a ready
 * role calls loadAccess, which the fixture records instead of loading anything. The tests follow
 * that record through booting, switching school and entering one as platform administrator, and
 * then check what signing out removes from disk and memory.
 */
#include "core/app_state.h"
#include "core/content/board_store.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
struct AppStateFixture {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  // Declared before app so that it outlives it: app is handed a pointer to this storage.
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QStringList accessLoads;
  // The handler reads this when a request arrives, so a test can set it after construction but
  // before booting.
  bool superadmin = false;

  AppStateFixture() {
    app = std::make_unique<AppState>(AppState::Options{fake, &storage, dir.path()});
    app->loadAccess = [this](const QString &role) { accessLoads << role; };
    fake->handler = [this](const HttpRequest &r) -> Scripted {
      const QString path = FakeTransport::pathOf(r);
      const Json body = FakeTransport::bodyOf(r);
      auto json = [](const Json &j) { return Scripted{200, QByteArray::fromStdString(j.dump())}; };
      if (path == u"/api/auth/refresh") return json({{"access_token", "acct"}, {"refresh_token", "rt"}});
      if (path == u"/api/auth/me") return json({{"id", "u1"}, {"is_superadmin", superadmin}});
      if (path == u"/api/tenancy/memberships/me")
        return json({{"items",
                      {{{"school_id", "s1"}, {"school_slug", "one"}, {"role", "teacher"}},
                       {{"school_id", "s2"}, {"school_slug", "two"}, {"role", "teacher"}}}}});
      // The scoped token carries the school's id. The role is echoed from the request, or is
      // superadmin when the request names none.
      if (path == u"/api/tenancy/context/switch")
        return json({{"access_token", "scoped-" + body["school_id"].get<std::string>()},
                     {"role", body.value("role", "superadmin")}});
      return Scripted{404, "{}"};
    };
  }
  // Seeds a refresh token and the last school and role, as an earlier sign-in would have left
  // them. Booting is asynchronous, so this waits for it, but for at most 200 turns: a stuck boot
  // then fails the caller's stage check instead of hanging.
  void bootSignedIn(const char *school) {
    storage.values = {{u"refresh_token"_s, u"rt"_s}, {u"last_school_id"_s, QString::fromUtf8(school)},
                      {u"last_role"_s, u"teacher"_s}};
    app->start();
    for (int i = 0; i < 200 && app->session().stage() == SessionStage::booting; ++i) settle(1);
  }
  int flushes() const { return fake->count("GET", u"/never"_s); }
};
} // namespace

TEST(AppState, StartWithoutSignInEndsOnTheSignInStage) {
  AppStateFixture f;
  EXPECT_EQ(f.app->session().stage(), SessionStage::booting);
  f.app->start();
  for (int i = 0; i < 50 && f.app->session().stage() == SessionStage::booting; ++i) settle(1);
  EXPECT_EQ(f.app->session().stage(), SessionStage::loggedOut);
  EXPECT_TRUE(f.accessLoads.isEmpty());
}

TEST(AppState, EachNewReadyRoleLoadsAccessOnce) {
  AppStateFixture f;
  f.bootSignedIn("s1");
  ASSERT_EQ(f.app->session().stage(), SessionStage::ready);
  EXPECT_EQ(f.accessLoads, QStringList{u"teacher"_s});
  // another school with the same role goes through booting, so access loads again
  auto second = Membership::fromJson(Json{{"school_id", "s2"}, {"school_slug", "two"}, {"role", "teacher"}});
  run(f.app->session().switchTo(second));
  EXPECT_EQ(f.accessLoads, (QStringList{u"teacher"_s, u"teacher"_s}));
}

TEST(AppState, PlatformAdministratorEnteringASchoolLoadsNothing) {
  AppStateFixture f;
  f.superadmin = true;
  // The old handler is copied into the closure before the new one replaces it. Calling
  // f.fake->handler from inside would make the lambda call itself without end.
  f.fake->handler = [inner = f.fake->handler](const HttpRequest &r) {
    if (FakeTransport::pathOf(r) == u"/api/tenancy/memberships/me") return Scripted{200, R"({"items":[]})"};
    return inner(r);
  };
  f.bootSignedIn("none");
  ASSERT_EQ(f.app->session().role(), u"superadmin"_s);
  EXPECT_EQ(f.accessLoads, QStringList{u"superadmin"_s});
  // Unlike the switch between schools above, this adds no second load.
  run(f.app->session().enterSchool(u"s9"_s, u"Nine"_s));
  EXPECT_EQ(f.accessLoads, QStringList{u"superadmin"_s});
}

// Signing out forgets both boards, written or still waiting to be: the next person to sign in on
// this computer never opens the last one's.
TEST(AppState, SigningOutForgetsTheBoards) {
  AppStateFixture f;
  f.bootSignedIn("s1");
  ASSERT_EQ(f.app->session().stage(), SessionStage::ready);
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // With an empty dir the paths below would point at the root of the file system.
  ASSERT_FALSE(dir.isEmpty());
  boardStore().write(Json{{"pages", Json::array({"mine"})}});
  // Puts the first board on disk, so that signing out meets one saved board and one still pending.
  ASSERT_TRUE(boardStore().flushNow());
  aiTeacherBoardStore().write(Json{{"topic", "Fractions"}}); // not written yet
  ASSERT_TRUE(QFile::exists(dir + u"/smart-board.json"_s));
  run(f.app->session().logout());
  EXPECT_FALSE(QFile::exists(dir + u"/smart-board.json"_s));
  // A write left pending could bring the file back after the sign-out.
  EXPECT_FALSE(boardStore().hasPending());
  EXPECT_FALSE(aiTeacherBoardStore().hasPending());
  EXPECT_TRUE(run(boardStore().read()).is_null());
  EXPECT_TRUE(run(aiTeacherBoardStore().read()).is_null());
}
