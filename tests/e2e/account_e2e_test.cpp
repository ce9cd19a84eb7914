// The account pages against the stand-in: saving notification choices keeps the stored
// document's other keys, and a password change lets the next sign-in use the new password.
#include "core/api/erp_api.h"
#include "core/api/tenancy_api.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/account/change_password_sheet.h"
#include "features/account/notification_prefs_screen.h"
#include "features/common/app_scope.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Waits on the real server for at most ten seconds.

class AccountE2e : public SignedInTest {
protected:
  // Runs StandinTest's set-up by name, so a SetUp of SignedInTest's own would be bypassed, then
  // signs in as the principal, whose rights the school update below relies on.
  void SetUp() override {
    StandinTest::SetUp();
    signIn("principal");
  }
};

TEST_F(AccountE2e, NotificationChoicesAreStoredWithTheOtherKeys) {
  ErpApi api(app->client());
  // fees starts true so that the one click has to turn it off. quiet_hours stands for a key the
  // click does not touch and the save must carry through.
  test::run(api.putPreference(Json{{"fees", true}, {"quiet_hours", "22-07"}}));
  auto *screen = new account::NotificationPrefsScreen(&window);
  screen->resize(window.size());
  screen->show();
  // Stops on an error as well as on success, so a failed read ends the wait at once and the next
  // line prints its message.
  ASSERT_TRUE(waitUntil([&] { return screen->readDone() || screen->error(); }));
  ASSERT_TRUE(screen->readDone()) << screen->error().value_or(QString()).toStdString();
  auto *fees = screen->findChild<QCheckBox *>(u"pref-fees"_s);
  ASSERT_TRUE(fees->isChecked());
  QTest::mouseClick(fees, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !screen->saving(); }));
  EXPECT_FALSE(fees->isChecked());
  // Read back through a separate ErpApi, so the checks below see what the service holds and not
  // what the checkbox shows.
  const Json stored = test::run(ErpApi(app->client().fresh()).preference())["value"];
  EXPECT_EQ(stored["fees"], false);
  // The put above never sent messages, so this shows that a choice nobody touched reads as on
  // after the save.
  EXPECT_EQ(stored["messages"], true);
  EXPECT_EQ(stored["quiet_hours"], "22-07");
}

TEST_F(AccountE2e, PasswordChangeTakesEffect) {
  auto *sheet = new account::ChangePasswordSheet(&window);
  sheet->open();
  sheet->findChild<QLineEdit *>(u"currentPassword"_s)->setText(demoPassword());
  sheet->findChild<QLineEdit *>(u"newPassword"_s)->setText(u"a-new-pass-42"_s);
  sheet->findChild<QLineEdit *>(u"confirmPassword"_s)->setText(u"a-new-pass-42"_s);
  QTest::mouseClick(sheet->findChild<QPushButton *>(u"updatePassword"_s), Qt::LeftButton);
  // Checked before any wait: the click itself has to mark the sheet busy.
  EXPECT_TRUE(sheet->busy());
  ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
  // The sheet is hidden by now but must still exist for its value to be read; the test deletes it
  // at the end.
  EXPECT_EQ(sheet->value(), QVariant(true));
  EXPECT_EQ(app->session().stage(), SessionStage::ready); // a principal stays signed in
  EXPECT_TRUE(login(demoEmail("principal"), u"a-new-pass-42"_s).contains("access_token"));
  // The new password working is only half of it: the old one must now be refused.
  EXPECT_EQ(failureOf(client->post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail("principal"))},
                                                               {"password", ss(demoPassword())}}))
                .status,
            401);
  delete sheet;
}

} // namespace

namespace {

TEST_F(AccountE2e, ProfileAndSchoolWritesReachTheStandin) {
  ErpApi erp(app->client());
  const StaffRecord saved = test::run(erp.updateMyStaffRecord(u" 98450 12345 "_s));
  EXPECT_EQ(saved.phone, u"98450 12345"_s);
  EXPECT_EQ(saved.profile.value("department", ""), "Administration");
  // The outer spaces were trimmed above and the inner one kept; a number of spaces alone trims to
  // nothing and clears the phone.
  EXPECT_FALSE(test::run(erp.updateMyStaffRecord(u"  "_s)).phone.has_value());
  const QString school = app->session().membership()->schoolId;
  TenancyApi tenancy(app->client());
  test::run(tenancy.updateSchool(school, Json{{"name", "Demo Public School"}, {"status", "active"}}));
  EXPECT_EQ(test::run(TenancyApi(app->client().fresh()).school(school))["name"], "Demo Public School");
  EXPECT_EQ(failureOf(tenancy.updateSchool(school, Json{{"status", "closed"}})).status, 422);
}

} // namespace
