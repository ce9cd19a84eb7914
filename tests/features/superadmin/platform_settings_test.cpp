// System Settings on a scripted service: what counts as a change, and a save refused because
// someone saved in between keeps the administrator's choices and the newer version.
#include "core/tenancy/maintenance_setting.h"
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/loading_panel.h"
#include "features/common/snack.h"
#include "features/superadmin/platform_settings_screen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::FakeTransport;
using test::run;
using test::settle;

// Drives the maintenance settings screen with scripted HTTP replies and checks which edits count
// as unsaved, what a save sends and what a refused save leaves behind. One plain test pins the
// normalising helpers without a window. The fixture tests script a GET, open the screen, change
// its controls, script a PUT and run the save, then read the sent bodies back from the shared fake
// transport. A reply has to be scripted before the call that consumes it.
const QString kSetting = u"/api/tenancy/platform-settings/maintenance"_s;

TEST(MaintenanceSetting, DefaultsAndBlanksDoNotCountAsChanges) {
  // An explicit null stays null, while the absent allow_superadmin is filled in as true.
  EXPECT_EQ(effectiveMaintenance(Json{{"banner", "x"}, {"enabled", nullptr}}),
            (Json{{"enabled", nullptr}, {"allow_superadmin", true}, {"banner", "x"}}));
  EXPECT_EQ(normalizePlatformSetting(Json{{"banner", "  "}, {"b", 1}}), normalizePlatformSetting(Json{{"b", 1}}));
  // The normal form is text with sorted keys and trimmed strings, so neither key order nor padding
  // can make two values differ.
  EXPECT_EQ(normalizePlatformSetting(Json{{"z", " hi "}, {"a", false}}), u"{\"a\":false,\"z\":\"hi\"}"_s);
  // The string "true" and the boolean true stay distinct, so replacing one with the other is a
  // real change.
  EXPECT_NE(normalizePlatformSetting(Json{{"enabled", "true"}}), normalizePlatformSetting(Json{{"enabled", true}}));
}

struct Settings : ::testing::Test {
  test::ScopedWindow sw;
  PlatformSettingsScreen *screen = nullptr;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void open() {
    screen = new PlatformSettingsScreen(&sw.window);
    screen->resize(900, 700);
    screen->show();
    // The wait is bounded at 40 turns, so a screen that never finishes loading fails the later
    // expectations instead of hanging the run.
    for (int i = 0; i < 40 && (screen->busy() || screen->panel()->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
  }
  QCheckBox *toggle(const char *key) const { return screen->findChild<QCheckBox *>(u"maintenance-"_s + QLatin1String(key)); }
  QPushButton *apply() const { return screen->findChild<QPushButton *>(u"applySetting"_s); }
  // Bodies come back in the order they were sent, so puts()[1] is the second save.
  QList<Json> puts() const {
    QList<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == "PUT" && FakeTransport::pathOf(r) == kSetting) out << FakeTransport::bodyOf(r);
    return out;
  }
};

TEST_F(Settings, OnlyTheBooleanTrueTurnsASwitchOnAndBlanksAreNoChange) {
  sw.fake->reply("GET", kSetting, 200,
                 Json{{"value", {{"enabled", "true"}, {"banner", "Back soon"}, {"region", "in"}}},
                      {"updated_at", "2026-03-05T08:37:00Z"}});
  open();
  EXPECT_FALSE(toggle("enabled")->isChecked());
  // The reply has no allow_superadmin, so the switch shows its default, and showing that default
  // does not make the screen dirty.
  EXPECT_TRUE(toggle("allow_superadmin")->isChecked());
  EXPECT_FALSE(screen->dirty());
  EXPECT_FALSE(apply()->isEnabled());
  auto *banner = screen->findChild<QLineEdit *>(u"maintenance-banner"_s);
  // The comparison trims the padding, yet the field keeps it: the PUT below carries "  Back soon
  // ".
  banner->setText(u"  Back soon "_s);
  EXPECT_FALSE(screen->dirty());
  toggle("enabled")->setChecked(true);
  EXPECT_TRUE(screen->dirty());
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Unsaved changes"_s));

  sw.fake->reply("PUT", kSetting, 200,
                 Json{{"value", {{"enabled", true}, {"banner", "  Back soon "}, {"region", "in"}, {"allow_superadmin", true}}},
                      {"updated_at", "2026-03-05T09:00:00Z"}});
  run(screen->save());
  ASSERT_EQ(puts().size(), 1);
  // unknown keys go back, the typed blanks too, and the version read is the precondition
  EXPECT_EQ(puts()[0], (Json{{"value", {{"enabled", true}, {"allow_superadmin", true}, {"banner", "  Back soon "}, {"region", "in"}}},
                             {"if_unmodified_since", "2026-03-05T08:37:00Z"}}));
  EXPECT_EQ(lastSnack(), u"Maintenance settings saved"_s);
  EXPECT_FALSE(screen->dirty());
}

TEST_F(Settings, ASaveRefusedAsStaleKeepsTheChoicesAndTakesTheNewerVersion) {
  sw.fake->reply("GET", kSetting, 200, Json{{"value", {{"enabled", false}}}, {"updated_at", "2026-03-05T08:37:00Z"}});
  open();
  toggle("enabled")->setChecked(true);
  sw.fake->reply("PUT", kSetting, 409, Json{{"detail", "Someone saved this setting after you opened it."}});
  // A refused save reads the setting again, so the newer document must be scripted before save()
  // runs.
  sw.fake->reply("GET", kSetting, 200, Json{{"value", {{"enabled", false}, {"banner", "x"}}}, {"updated_at", "2026-03-05T10:00:00Z"}});
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"Someone saved this setting after you opened it."_s);
  // The second GET says false; the administrator's true has to survive that read.
  EXPECT_TRUE(toggle("enabled")->isChecked());
  EXPECT_EQ(screen->working().value("enabled", Json()), true);
  EXPECT_TRUE(screen->dirty());

  sw.fake->reply("PUT", kSetting, 200, Json{{"value", {{"enabled", true}}}, {"updated_at", "2026-03-05T10:05:00Z"}});
  run(screen->save());
  ASSERT_EQ(puts().size(), 2);
  // The retry names 10:00, taken from the second read. Sending 08:37 again would name a version
  // already replaced.
  EXPECT_EQ(puts()[1]["if_unmodified_since"], "2026-03-05T10:00:00Z");
}

} // namespace
} // namespace kavrel::superadmin
