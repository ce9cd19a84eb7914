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
class SessionE2e : public StandinTest {
protected:
  std::shared_ptr<HttpTransport> transport() {
    return std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
  }
  // The restore talks to a real server: wait for its outcome, at most ten seconds.
  void waitWhileBooting(Session &s) {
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
  EXPECT_EQ(next.session().membership()->schoolSlug, u"demo"_s);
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
  EXPECT_THROW(test::run(other.session().loginWithEmail(demoEmail("parent"), u"wrong"_s, true)), ApiError);
  EXPECT_EQ(other.session().error(), Session::badDetailsMessage);
}
