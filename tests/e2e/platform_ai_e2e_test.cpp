// The platform's AI console against the stand-in: the seeded keys, routes and models; a key
// typed in shows only its last four characters and no reply carries it whole; removing it asks
// first; a route goes back to the default; and the usage screen narrows to one school.
#include "core/app_state.h"
#include "core/api/control_plane_api.h"
#include "core/session/secure_storage.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/loading_panel.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/superadmin/ai_model_sheets.h"
#include "features/superadmin/ai_models_screen.h"
#include "features/superadmin/ai_usage_screen.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::superadmin;

namespace {

class PlatformAiE2e : public StandinTest {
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
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    StandinTest::TearDown();
  }
  static QDialog *dialogNamed(const QString &name) {
    for (QWidget *w : QApplication::allWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
  }
  static AiRouteSelect *select(QWidget *screen, const QString &name) {
    for (AiRouteSelect *s : screen->findChildren<AiRouteSelect *>(name))
      if (s->isVisibleTo(screen)) return s;
    return nullptr;
  }
  static QStringList keyLines(QWidget *screen) {
    QStringList out;
    for (QLabel *l : screen->findChildren<QLabel *>(u"keyLine"_s))
      if (l->isVisibleTo(screen)) out << l->text();
    return out;
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope(&window);
};

TEST_F(PlatformAiE2e, AKeyIsWriteOnlyAndARouteGoesBackToTheDefault) {
  auto *screen = new AiModelsScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  const auto settled = [&] { return screen->panel()->state() == LoadingScreen::State::filled && !screen->busy(); };
  ASSERT_TRUE(waitUntil(settled));
  EXPECT_EQ(keyLines(screen), (QStringList{u"Set …k3Xa (saved here)"_s, u"Set …9QxT (from the server's environment)"_s,
                                           u"No key"_s, u"No key"_s}));
  const QStringList texts = shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"AI is ready — default model gemini-1.5-flash."_s));
  EXPECT_TRUE(texts.contains(u"Some models have no price"_s));
  EXPECT_TRUE(texts.contains(u"$/M input 0.15 · $/M output 0.6"_s));

  // a key typed for Anthropic
  auto editing = screen->editKey(Json{{"provider", "anthropic"}, {"base_url", nullptr}});
  ASSERT_TRUE(waitUntil([] { return dialogNamed(u"aiKeySheet"_s) != nullptr; }));
  auto *sheet = static_cast<AiKeySheet *>(dialogNamed(u"aiKeySheet"_s));
  sheet->keyField()->setText(u"sk-ant-secret-0042WXYZ"_s);
  sheet->submitButton()->click();
  test::run(std::move(editing));
  ASSERT_TRUE(waitUntil(settled));
  ASSERT_TRUE(waitUntil([&] { return keyLines(screen).value(2) == u"Set …WXYZ (saved here)"_s; }));
  // no reply of the service holds the key
  ControlPlaneApi cp(app->session().client.fresh());
  const std::vector<Json> rows = test::run(cp.aiKeys());
  EXPECT_EQ(Json(rows).dump().find("secret"), std::string::npos);

  // removing it asks first
  auto removing = screen->clearKey(Json{{"provider", "anthropic"}, {"source", "console"}});
  ASSERT_TRUE(waitUntil([] { return dialogNamed(u"confirmDialog"_s) != nullptr; }));
  dialogNamed(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s)->click();
  test::run(std::move(removing));
  ASSERT_TRUE(waitUntil([&] { return settled() && keyLines(screen).value(2) == u"No key"_s; }));

  // the quiz builder back to the default model: its fallback goes too
  auto *quiz = select(screen, u"route-primary-quiz"_s);
  ASSERT_TRUE(quiz);
  quiz->pick(QString());
  ASSERT_TRUE(waitUntil([&] { return !screen->savingRoute() && settled(); }));
  ASSERT_TRUE(waitUntil([&] {
    auto *fallback = select(screen, u"route-fallback-quiz"_s);
    return fallback && fallback->shownText() == u"No fallback"_s && !fallback->isEnabled();
  }));
  EXPECT_EQ(select(screen, u"route-primary-quiz"_s)->shownText(), u"Same as default"_s);
  EXPECT_EQ(lastSnack(), u"Routing saved."_s);
}

TEST_F(PlatformAiE2e, UsageAcrossSchoolsThenOne) {
  auto *screen = new AiUsageScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  const auto settled = [&] { return screen->panel()->state() == LoadingScreen::State::filled && !screen->busy(); };
  ASSERT_TRUE(waitUntil(settled));
  ASSERT_TRUE(waitUntil([&] { return !screen->findChildren<QWidget *>(u"callRow"_s).isEmpty(); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"By school"_s); }));
  ASSERT_TRUE(screen->findChild<UsageDailyBars *>());
  QList<TapFrame *> schools;
  for (TapFrame *t : screen->findChildren<TapFrame *>(u"schoolRow"_s))
    if (t->isVisibleTo(screen)) schools << t;
  ASSERT_GE(schools.size(), 2);
  schools.first()->tap();
  ASSERT_TRUE(waitUntil([&] { return screen->school().has_value() && settled(); }));
  ASSERT_TRUE(waitUntil([&] { return !shownTexts(screen).contains(u"By school"_s); }));
  EXPECT_TRUE(shownTexts(screen).contains(screen->school()->second + u" — every person who used AI, and on what."_s));
}

} // namespace
