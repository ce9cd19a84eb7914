// The principal's configuration screens against the stand-in: a role is added, given a
// permission and saved, and is there when the screen opens again; the gateway's secret is
// stored, never served back, shown only by its last four, and kept by a save that types none.
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/school_config/online_class_integration_screen.h"
#include "features/school_config/payment_gateway_screen.h"
#include "features/school_config/roles_permissions_screen.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::school_config;

namespace {

// Works the principal's configuration screens through clicks and key presses, then checks what was
// kept on a newly built screen, in the stored document, or both. A test builds a screen with
// open(), acts on it, and waits for the expected snack together with saving() turning false before
// it looks at any result. The last snack outlives the screen that raised it, so a test that
// expects the same text twice has to clear it in between.
class SchoolConfigE2e : public SignedInTest {
protected:
  void SetUp() override {
    // Goes straight to StandinTest's setup, so a SetUp in SignedInTest would not run; the account
    // is picked on the next line.
    StandinTest::SetUp();
    signIn("principal");
  }
  // The window becomes the screen's parent and so its owner: a test may delete a screen early, and
  // one left alone goes with the window. A timeout is recorded with EXPECT because a fatal
  // assertion cannot be used in a function that returns a value, so the caller still gets the
  // screen.
  template <typename W> W *open(W *screen) {
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return !screen->busy() && screen->isVisible(); }));
    QCoreApplication::processEvents();
    return screen;
  }
  // Hidden dialogs are passed over, so one that was closed but not yet deleted is not taken for
  // the open one.
  QDialog *dialogNamed(const QString &name) {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible()) return d;
    return nullptr;
  }
  Json storedGateway() {
    return test::run(app->session().client.fresh().get(PaymentGatewayScreen::documentPath));
  }
};

PermCell *cellOf(QWidget *screen, const QString &name) {
  for (auto *c : screen->findChildren<PermCell *>())
    if (c->accessibleName() == name) return c;
  return nullptr;
}

TEST_F(SchoolConfigE2e, AddARoleGrantAPermissionSaveAndReopen) {
  auto *roles = open(new RolesPermissionsScreen);
  // The streamed text is evaluated only when the assertion fails, which is when error() has
  // something to dereference.
  ASSERT_FALSE(roles->error()) << roles->error()->toStdString();
  ASSERT_EQ(roles->roles().size(), 9u); // the demo school's own "Lab Assistant" beside the eight
  EXPECT_TRUE(shownTexts(roles).contains(u"3 staff · Custom"_s));

  QTest::mouseClick(roles->findChild<QPushButton *>(u"addRole"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return dialogNamed(u"addRoleSheet"_s) != nullptr; }));
  QDialog *sheet = dialogNamed(u"addRoleSheet"_s);
  QTest::keyClicks(sheet->findChild<QLineEdit *>(u"roleName"_s), u"Sports Coordinator"_s);
  QTest::mouseClick(sheet->findChild<QPushButton *>(u"submit"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Role added"_s && !roles->saving(); })) << lastSnack().toStdString();
  EXPECT_EQ(roles->selected(), u"Sports Coordinator"_s);

  PermCell *approve = cellOf(roles, u"Approve Events"_s);
  ASSERT_TRUE(approve);
  // The starting state is recorded, not assumed, so the test holds whether a new role begins with
  // this permission or without it.
  const bool before = approve->isChecked();
  QTest::mouseClick(approve, Qt::LeftButton);
  EXPECT_TRUE(roles->dirty());
  QTest::mouseClick(roles->findChild<QPushButton *>(u"savePermissions"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Permissions saved"_s && !roles->saving(); }));
  EXPECT_FALSE(roles->dirty());
  delete roles;

  auto *again = open(new RolesPermissionsScreen);
  ASSERT_FALSE(again->error());
  ASSERT_EQ(again->roles().size(), 10u);
  EXPECT_EQ(again->roles().back()["name"], "Sports Coordinator");
  // The nine roles from the start keep indexes 0 to 8, so the added one is tenth, at index 9.
  EXPECT_EQ(again->roles()[8]["name"], "Lab Assistant");
  again->selectRole(u"Sports Coordinator"_s);
  EXPECT_EQ(cellOf(again, u"Approve Events"_s)->isChecked(), !before);
  // Saving one role's permissions must leave another role's grants as they were.
  EXPECT_EQ(again->perms()["Lab Assistant"]["Inventory"]["Edit"], true);
}

TEST_F(SchoolConfigE2e, TheGatewaySecretIsStoredAndShownMaskedOnly) {
  // the demo school's secret is on record; no reply carries it
  Json stored = storedGateway();
  // Searching the whole reply as text catches the secret under any key, not just an expected one.
  EXPECT_EQ(stored.dump().find("demo_sandbox_secret"), std::string::npos);
  EXPECT_EQ(stored["value"]["secretSet"], true);
  EXPECT_EQ(stored["value"]["secretLast4"], "T9w4");

  auto *gateway = open(new PaymentGatewayScreen);
  ASSERT_FALSE(gateway->error()) << gateway->error()->toStdString();
  auto *secret = gateway->findChild<QLineEdit *>(u"apiSecret"_s);
  EXPECT_TRUE(secret->text().isEmpty());
  EXPECT_TRUE(shownTexts(gateway).contains(u"Saved secret: •••• T9w4. Leave the field empty to keep it."_s));
  EXPECT_TRUE(shownTexts(gateway).contains(u"Configured"_s));

  QTest::keyClicks(secret, u"e2e_rotated_secret_ZZ11"_s);
  QTest::mouseClick(gateway->findChild<QPushButton *>(u"saveConfiguration"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Gateway configuration saved"_s && !gateway->saving(); }))
      << lastSnack().toStdString();
  EXPECT_TRUE(secret->text().isEmpty());
  stored = storedGateway();
  // Only the front of the typed secret is searched for, since its last four, ZZ11, are meant to be
  // in the reply.
  EXPECT_EQ(stored.dump().find("e2e_rotated"), std::string::npos);
  EXPECT_EQ(stored["value"]["secretLast4"], "ZZ11");
  delete gateway;

  // a save that types no secret keeps the one on record
  clearLastSnack();
  auto *again = open(new PaymentGatewayScreen);
  EXPECT_TRUE(shownTexts(again).contains(u"Saved secret: •••• ZZ11. Leave the field empty to keep it."_s));
  // setText replaces whatever name was loaded, where typed keys would be added to it.
  again->findChild<QLineEdit *>(u"merchant"_s)->setText(u"Demo School Trust"_s);
  QTest::mouseClick(again->findChild<QPushButton *>(u"saveConfiguration"_s), Qt::LeftButton);
  // This save ends in the same words as the first, so the wait means something only because the
  // snack was cleared before.
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Gateway configuration saved"_s && !again->saving(); }));
  stored = storedGateway();
  EXPECT_EQ(stored["value"]["secretLast4"], "ZZ11");
  EXPECT_EQ(stored["value"]["secretSet"], true);
  EXPECT_EQ(stored["value"]["merchant"], "Demo School Trust");
}

TEST_F(SchoolConfigE2e, TheOnlineClassServiceShowsTheDemoAccount) {
  auto *screen = open(new OnlineClassIntegrationScreen);
  ASSERT_FALSE(screen->error());
  EXPECT_EQ(screen->provider(), u"zoom"_s);
  EXPECT_TRUE(shownTexts(screen).contains(u"•••• 7Hq2"_s));
  screen->chooseProvider(u"teams"_s);
  QTest::mouseClick(screen->findChild<QPushButton *>(u"saveIntegration"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Integration settings saved"_s && !screen->saving(); }));
  const Json stored = test::run(app->session().client.fresh().get(OnlineClassIntegrationScreen::documentPath));
  EXPECT_EQ(stored["value"]["provider"], "teams");
  // No secret was typed, so changing the provider from zoom to teams leaves the recorded one in
  // place.
  EXPECT_EQ(stored["value"]["secretLast4"], "7Hq2");
}

} // namespace
