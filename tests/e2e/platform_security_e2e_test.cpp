// The platform's audit log against the stand-in: the seeded trail listed with its figures, then
// a maintenance setting applied on the settings page appears at the top of the reloaded log.
#include "core/app_state.h"
#include "core/session/secure_storage.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/superadmin/platform_security_screen.h"
#include "features/superadmin/platform_settings_screen.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::superadmin;

namespace {

class PlatformSecurityE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("superadmin"), demoPassword(), false));
    scope->session = &app->session();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  // Declaration order matters: `app` holds a pointer to `storage`, so it must be destroyed first,
  // and `window` goes before `app`, taking with it the screens that use the session.
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope(&window);
};

TEST_F(PlatformSecurityE2e, TheSeededTrailThenASettingChangeOnTop) {
  auto *log = new PlatformSecurityScreen(&window);
  log->resize(1280, 800);
  log->show();
  // Captures `log` by reference, so the same check serves the second screen once `log` is
  // reassigned; it must not run between the delete and that assignment.
  const auto filled = [&] { return log->panel()->state() == LoadingScreen::State::filled && !log->busy(); };
  ASSERT_TRUE(waitUntil(filled));
  ASSERT_TRUE(waitUntil([&] { return shownTexts(log).contains(u"school.suspend"_s); }));
  const QStringList before = shownTexts(log);
  EXPECT_TRUE(before.contains(u"system · user"_s)); // the failed sign-in has no actor
  const int seeded = int(log->findChildren<PlatformRow *>(u"eventRow"_s).size());
  EXPECT_GE(seeded, 6);
  delete log;

  auto *settings = new PlatformSettingsScreen(&window);
  settings->show();
  ASSERT_TRUE(waitUntil([&] { return settings->panel()->state() == LoadingScreen::State::filled && !settings->busy(); }));
  settings->findChild<QLineEdit *>(u"maintenance-banner"_s)->setText(u"Upgrade on Sunday 6 am"_s);
  ASSERT_TRUE(settings->dirty());
  test::run(settings->save());
  ASSERT_TRUE(waitUntil([&] { return !settings->busy() && !settings->dirty(); }));
  delete settings;

  log = new PlatformSecurityScreen(&window);
  log->resize(1280, 800);
  log->show();
  // Waits for the exact count: with 6 rows before, only 7 will do, so a second event from the save
  // would time out here.
  ASSERT_TRUE(waitUntil([&] { return filled() && int(log->findChildren<PlatformRow *>(u"eventRow"_s).size()) == seeded + 1; }));
  const auto rows = log->findChildren<PlatformRow *>(u"eventRow"_s);
  EXPECT_EQ(rows.first()->titleLabel()->text(), u"platform_setting.update"_s);
  // The list's `contains` matches a whole text, so the label must stop exactly at "maintena".
  EXPECT_TRUE(shownTexts(log).contains(u"superadmin@demo.kavrel.example · platform_setting maintena"_s));
}

} // namespace
