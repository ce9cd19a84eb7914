#include "main.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
struct Fixture {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  MemorySecureStorage storage;
  QTemporaryDir dir;
  KavrelApp app{AppState::Options{fake, &storage, dir.path()}};
};
} // namespace

TEST(KavrelApp, SplashThenTheSignInStage) {
  Fixture f;
  EXPECT_TRUE(f.app.page()->findChild<QProgressBar *>(u"splashProgress"_s));
  f.app.state().start();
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
  EXPECT_EQ(f.app.page()->geometry(), QRect(160, 0, 1280, 900));
  f.app.resize(1000, 700);
  EXPECT_EQ(f.app.page()->geometry(), QRect(0, 0, 1000, 700));
}

TEST(KavrelApp, TextScaleIsClamped) {
  EXPECT_DOUBLE_EQ(KavrelApp::clampTextScale(2.0), 1.3);
  EXPECT_DOUBLE_EQ(KavrelApp::clampTextScale(0.5), 0.85);
  EXPECT_DOUBLE_EQ(KavrelApp::clampTextScale(1.1), 1.1);
}
