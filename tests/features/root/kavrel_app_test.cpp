/*
 * Drives the whole application window over a scripted transport, an in-memory credential store and
 * a temporary directory. The session tests start the state, run the event loop until the stage
 * changes, then find widgets by object name in the page shown at that moment. The page is asked
 * for again after a stage change, since another one may have taken its place. The text scale test
 * works on application-wide settings instead and has to put them back.
 */
#include "main.h"
#include "features/common/kv_theme.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
struct Fixture {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  MemorySecureStorage storage;
  QTemporaryDir dir;
  // Declared last because it is built from the members above and holds a pointer to storage;
  // members are destroyed in reverse, so storage and dir outlive it.
  KavrelApp app{AppState::Options{fake, &storage, dir.path()}};
};
} // namespace

TEST(KavrelApp, SplashThenTheSignInStage) {
  Fixture f;
  EXPECT_TRUE(f.app.page()->findChild<QProgressBar *>(u"splashProgress"_s));
  f.app.state().start();
  // Bounded at 50 rounds, so a session stuck in booting fails a check below instead of looping for
  // ever.
  for (int i = 0; i < 50 && f.app.state().session().stage() == SessionStage::booting; ++i) settle(1);
  settle();
  auto *label = f.app.page()->findChild<QLabel *>(u"stageName"_s);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), u"Signed out"_s);
  EXPECT_EQ(f.app.windowTitle(), u"Kavrel Bot"_s);
}

TEST(KavrelApp, PagesAreAtMost1280WideAndCentred) {
  Fixture f;
  f.app.show();
  f.app.resize(1600, 900);
  // The spare width is split evenly: (1600 - 1280) / 2 = 160 on the left.
  EXPECT_EQ(f.app.page()->geometry(), QRect(160, 0, 1280, 900));
  f.app.resize(1000, 700);
  EXPECT_EQ(f.app.page()->geometry(), QRect(0, 0, 1000, 700));
}

TEST(KavrelApp, LabelsShowTheSystemTextScaleWithinItsLimits) {
  struct Case { double logicalDpi, baseDpi, shown; };
  const Case cases[] = {
      {72, 72, 1.0},     // an unscaled Mac: body text at its own size
      {96, 96, 1.0},     // an unscaled Linux or Windows desktop
      {192, 96, 1.3},    // a system text scale of 2.0
      {48, 96, 0.85},    // 0.5
      {105.6, 96, 1.1},  // inside the limits: as the system says
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.logicalDpi);
    const double system = KavrelApp::systemTextScale(c.logicalDpi, c.baseDpi);
    KavrelApp::useSystemTextScale(system);
    installKvTheme(*qApp);
    QLabel body(u"Roll number"_s);
    QLabel heading;
    applyHead(&heading, Kv::head(18));
    QPushButton save(u"Save"_s);
    save.setProperty("kind", u"filled"_s);
    // Style rules reach a widget when it is polished, normally at its first show; this button is
    // not shown, so polishing is forced before its font is read.
    save.ensurePolished();
    // Qt draws points at the system's scale, so what shows is the font's size times that scale
    EXPECT_NEAR(body.font().pointSizeF() * system / 14, c.shown, 1e-6);
    // For 192 over 96 the system factor is 2.0 and the limit 1.3, so the 18 point heading must be
    // set to 18 * 1.3 / 2 = 11.7 points.
    EXPECT_NEAR(heading.font().pointSizeF() * system / 18, c.shown, 1e-6);
    EXPECT_NEAR(save.font().pointSizeF() * system / Kv::filledButtonText, c.shown, 1e-3);
  }
  // The scale and the theme outlive this test, so later tests need them back at 1.0.
  KavrelApp::useSystemTextScale(1.0);
  installKvTheme(*qApp);
}

TEST(KavrelApp, AStartWithoutTheNetworkShowsARetryThatSignsIn) {
  Fixture f;
  f.storage.values = {{u"refresh_token"_s, u"rt-1"_s}, {u"last_school_id"_s, u"s1"_s}};
  f.fake->reply("POST", u"/api/auth/refresh"_s, Scripted{.fail = true});
  f.app.state().start();
  for (int i = 0; i < 50 && f.app.state().session().stage() == SessionStage::booting; ++i) settle(1);
  settle();
  auto *why = f.app.page()->findChild<QLabel *>(u"offlineMessage"_s);
  ASSERT_TRUE(why);
  EXPECT_EQ(why->text(), ApiError::noAnswer);
  // A refresh that got no answer must leave the stored token alone, or the retry below would have
  // nothing to sign in with.
  EXPECT_EQ(f.storage.values.value(u"refresh_token"_s), u"rt-1"_s);

  // The retry needs the whole chain: new tokens, the user, the memberships, then the switch into
  // school s1, the one stored as last_school_id.
  f.fake->reply("POST", u"/api/auth/refresh"_s, 200, Json{{"access_token", "acct"}, {"refresh_token", "rt-2"}});
  f.fake->reply("GET", u"/api/auth/me"_s, 200, Json{{"id", "u1"}});
  f.fake->reply("GET", u"/api/tenancy/memberships/me"_s, 200,
                Json{{"items", {{{"school_id", "s1"}, {"role", "principal"}}}}});
  f.fake->reply("POST", u"/api/tenancy/context/switch"_s, 200, Json{{"access_token", "scoped"}, {"role", "principal"}});
  QTest::mouseClick(f.app.page()->findChild<QPushButton *>(u"offlineRetry"_s), Qt::LeftButton);
  for (int i = 0; i < 50 && f.app.state().session().stage() != SessionStage::ready; ++i) settle(1);
  EXPECT_EQ(f.app.state().session().stage(), SessionStage::ready);
  EXPECT_FALSE(f.app.page()->findChild<QLabel *>(u"offlineMessage"_s));
}
