// Quitting while the home still loads: the host destroys the root window after its event loop
// returns, with the home's reads still in flight. The root, its screens, its state and its
// client go in one piece, and nothing that ends with them touches what went before.
#include "core/net/live_replies.h"
#include "core/session/secure_storage.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/shell/app_shell.h"
#include "features/shell/register_shell.h"
#include "features/shell/route_table.h"
#include "main.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

extern "C" void kavrel_register_features();

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class QuitWhileLoading : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    test::installFakePlugins();
    registerShellScreens();
    kavrel_register_features();
  }
  void TearDown() override {
    AppShell::hooks() = {};
    clearRoutesForTest();
    Plugins::resetForTest();
    StandinTest::TearDown();
  }

  // Signs `role` in on a new root and destroys the root `after` ms past the moment its shell
  // has several reads in flight; how many were in flight then.
  int quitWhileLoading(const char *role, int after) {
    MemorySecureStorage storage;
    QTemporaryDir dir;
    auto root = std::make_unique<KavrelApp>(
        AppState::Options{std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()),
                          &storage, dir.path()});
    root->resize(1280, 800);
    root->show();
    test::run(root->state().session().loginWithEmail(demoEmail(role), demoPassword(), false));
    EXPECT_EQ(root->state().session().stage(), SessionStage::ready);
    const bool loading =
        waitUntil([&] { return qobject_cast<AppShell *>(root->page()) && liveReplies() >= 2; });
    EXPECT_TRUE(loading) << "the home sends several reads at once";
    QElapsedTimer clock;
    clock.start();
    if (after > 0) waitUntil([&] { return clock.elapsed() >= after; });
    const int inFlight = liveReplies();
    root.reset();
    return inFlight;
  }
};

TEST_F(QuitWhileLoading, TheRootGoesWithItsHomesReadsInFlight) {
  for (const char *role : {"teacher", "accountant"}) {
    for (const int after : {0, 10, 25, 50}) {
      SCOPED_TRACE(std::string(role) + " after " + std::to_string(after) + " ms");
      const int inFlight = quitWhileLoading(role, after);
      if (after == 0) EXPECT_GE(inFlight, 2);
      // every reply it had started ends with it (those handed to deleteLater at the next turn)
      test::settle(1);
      EXPECT_EQ(liveReplies(), 0);
    }
  }
}

} // namespace
