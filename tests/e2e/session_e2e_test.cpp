// The real session against the stand-in over loopback: sign-in, the school-scoped token,
// restore at the next start, and sign-out.
#include "core/app_state.h"
#include "e2e/standin_fixture.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {
// Storage and dir belong to the fixture and not to an AppState, so a second AppState built on them
// in one test starts with what the first one left, as an app does at its next start. GoogleTest
// makes a new fixture for each test, so a stored token never reaches the next test.
class SessionE2e : public StandinTest {
protected:
  std::shared_ptr<HttpTransport> transport() {
    return std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
  }
  // The restore talks to a real server: wait for its outcome, at most ten seconds.
  void waitWhileBooting(Session &s) {
    // The loop is the context of both the connection and the timer, so both end with it and the
    // lambda cannot run later on references that are gone. The stage is looked at again just
    // before exec because a quit sent to a loop that is not running yet is lost, and the wait
    // would then last the full ten seconds. A timeout is not reported here; the caller's check of
    // the stage shows it.
    QEventLoop loop;
    QObject::connect(&s, &Session::changed, &loop, [&] {
      if (s.stage() != SessionStage::booting) loop.quit();
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    if (s.stage() == SessionStage::booting) loop.exec();
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
};
} // namespace

TEST_F(SessionE2e, SignsInReachesReadyAndRestoresAtTheNextStart) {
  {
    // The inner block destroys this AppState before the next one is built, so the restore can draw
    // only on storage and dir.
    AppState app({transport(), &storage, dir.path()});
    test::run(app.session().loginWithEmail(demoEmail("principal"), demoPassword(), true));
    ASSERT_EQ(app.session().stage(), SessionStage::ready);
    EXPECT_EQ(app.session().role(), u"principal"_s);
    const auto life = ApiClient::lifetimeOf(app.client().token());
    EXPECT_TRUE(life);
    EXPECT_NE(app.client().token(), app.session().accountToken()); // school-scoped
    const Json classes = test::run(app.client().get(u"/api/erp/classes?limit=100"_s));
    EXPECT_FALSE(ApiClient::items(classes).empty());
  }
  ASSERT_TRUE(storage.values.contains(u"refresh_token"_s));
  AppState next({transport(), &storage, dir.path()});
  next.start();
  waitWhileBooting(next.session());
  EXPECT_EQ(next.session().stage(), SessionStage::ready);
  EXPECT_EQ(next.session().membership()->schoolSlug, u"kavreldemo"_s);
  test::run(next.session().logout());
  EXPECT_EQ(next.session().stage(), SessionStage::loggedOut);
  EXPECT_FALSE(storage.values.contains(u"refresh_token"_s));
}

TEST_F(SessionE2e, SignsInBySchoolCodeAndIdAndRefusesABadPassword) {
  AppState app({transport(), &storage, dir.path()});
  test::run(app.session().loginWithId(u" KAVRELDEMO "_s, u"T001"_s, demoPassword(), false));
  EXPECT_EQ(app.session().stage(), SessionStage::ready);
  EXPECT_EQ(app.session().role(), u"teacher"_s);
  EXPECT_FALSE(storage.values.contains(u"refresh_token"_s));

  AppState other({transport(), &storage, dir.path()});
  // A refused sign-in shows in two ways: the call throws, and the session keeps a text for the
  // screen.
  EXPECT_THROW(test::run(other.session().loginWithEmail(demoEmail("parent"), u"wrong"_s, true)), ApiError);
  EXPECT_EQ(other.session().error(), Session::badDetailsMessage);
}

namespace {
// Passes every exchange on and keeps the refresh tokens that renewals hand out.
struct RenewalWatch : HttpTransport {
  explicit RenewalWatch(std::shared_ptr<HttpTransport> inner) : inner(std::move(inner)) {}
  QCoro::Task<HttpReply> send(HttpRequest request) override {
    // The path has to be read before the request is moved into the inner transport. Only a 200 is
    // parsed, as a refused renewal hands out no token.
    const bool renewal = request.url.path().endsWith(u"/api/auth/refresh"_s);
    HttpReply reply = co_await inner->send(std::move(request));
    if (renewal && reply.status == 200) issued << qs(Json::parse(reply.body.toStdString())["refresh_token"]);
    co_return reply;
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request) override {
    co_return co_await inner->open(std::move(request));
  }
  std::shared_ptr<HttpTransport> inner;
  QStringList issued;
};
} // namespace

TEST_F(SessionE2e, SignOutDuringARenewalRevokesTheTokenItMade) {
  auto watch = std::make_shared<RenewalWatch>(transport());
  AppState app({watch, &storage, dir.path()});
  test::run(app.session().loginWithEmail(demoEmail("principal"), demoPassword(), true));
  ASSERT_EQ(app.session().stage(), SessionStage::ready);
  // The renewal is started but not waited for, so the sign-out begins while its outcome is still
  // open.
  auto renewal = app.client().renew(true);
  test::run(app.session().logout());
  test::settle();
  // Exactly one token must have been issued; without it the check below would have nothing to try.
  ASSERT_EQ(watch->issued.size(), 1);
  // the service no longer renews with what the renewal left
  const ApiError refused = failureOf(
      client->postAs(u"/api/auth/refresh"_s, Json{{"refresh_token", ss(watch->issued.first())}}, std::nullopt));
  EXPECT_EQ(refused.status, 401);
  EXPECT_FALSE(app.client().token());
  EXPECT_FALSE(storage.values.contains(u"refresh_token"_s));
}
