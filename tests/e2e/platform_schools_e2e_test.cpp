// The platform administrator's tenant console against the stand-in: the seeded tenants without
// the archived one, a school provisioned through the sheet with its sign-in shown once and the
// new row on the reloaded list, then that school suspended and shown so.
#include "core/app_state.h"
#include "core/session/secure_storage.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/loading_panel.h"
#include "features/common/snack.h"
#include "features/superadmin/new_school_sheet.h"
#include "features/superadmin/schools_screen.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::superadmin;

namespace {

QDialog *visibleDialog(const QString &name) {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

class PlatformSchoolsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("superadmin"), demoPassword(), false));
    // the platform account works from the platform itself, entered in no school
    ASSERT_TRUE(app->session().stage() == SessionStage::ready || app->session().stage() == SessionStage::needsSchool);
    scope->session = &app->session();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
    clearLastSnack();
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    test::settle();
    StandinTest::TearDown();
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope(&window);
};

TEST_F(PlatformSchoolsE2e, ProvisionASchoolThenSuspendItAndSeeBothOnTheList) {
  auto *screen = new SchoolsScreen(SchoolsMode::tenants, &window);
  screen->resize(1280, 800);
  screen->show();
  const auto ready = [&] { return screen->panel()->state() == LoadingScreen::State::filled && !screen->busy(); };
  ASSERT_TRUE(waitUntil(ready));
  QStringList shown = shownTexts(screen);
  EXPECT_TRUE(shown.contains(u"Kavrel Demo School"_s));
  EXPECT_TRUE(shown.contains(u"principal@demo.kavrel.example · Enterprise"_s));
  EXPECT_TRUE(shown.contains(u"Riverside Convent School"_s));
  EXPECT_FALSE(shown.contains(u"Old Town Primary"_s)); // archived: left out of the tenants

  auto adding = screen->addSchool();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"newSchoolSheet"_s) != nullptr; }));
  auto *sheet = static_cast<NewSchoolSheet *>(visibleDialog(u"newSchoolSheet"_s));
  sheet->field(u"schoolName"_s)->setText(u"Lakeside School"_s);
  sheet->field(u"adminEmail"_s)->setText(u"head@lakeside.example"_s);
  sheet->field(u"city"_s)->setText(u"Bhopal"_s);
  sheet->submitButton()->click();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"onceTextDialog"_s) != nullptr; }));
  QDialog *done = visibleDialog(u"onceTextDialog"_s);
  const QString signIn = done->findChild<QLabel *>(u"onceText"_s)->text();
  EXPECT_TRUE(signIn.startsWith(u"Sign-in: head@lakeside.example\nTemporary password: "_s)) << signIn.toStdString();
  done->findChild<QPushButton *>(u"done"_s)->click();
  test::run(std::move(adding));
  ASSERT_TRUE(waitUntil([&] { return ready() && shownTexts(screen).contains(u"Lakeside School"_s); }));
  EXPECT_TRUE(shownTexts(screen).contains(u"head@lakeside.example · Premium"_s));

  // the new login signs in with the password shown once
  const QString password = signIn.section(u"Temporary password: "_s, 1).section(u'\n', 0, 0);
  EXPECT_FALSE(password.isEmpty());
  EXPECT_TRUE(login(u"head@lakeside.example"_s, password).contains("access_token"));

  Json lakeside;
  for (const Json &s : screen->schools())
    if (s.value("slug", "") == "lakeside-school") lakeside = s;
  ASSERT_TRUE(lakeside.is_object());
  EXPECT_EQ(lakeside["members"], 1);
  screen->toggle(lakeside);
  test::settle(2);
  auto suspending = screen->suspendSelected();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"confirmDialog"_s) != nullptr; }));
  visibleDialog(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s)->click();
  test::run(std::move(suspending));
  EXPECT_EQ(lastSnack(), u"Suspended 1 tenant."_s);
  ASSERT_TRUE(waitUntil([&] { return ready() && shownTexts(screen).contains(u"head@lakeside.example · Premium · Suspended"_s); }));
}

} // namespace
