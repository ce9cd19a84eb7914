// The AI console on a scripted service: keys show only their last four characters and a live
// key is removed only after a question and once; routes send what was picked; the sheets check
// prices and keys before anything goes out; and the usage screen reads its period and school.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/cp_kit.h"
#include "features/common/date_pick.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/superadmin/ai_model_sheets.h"
#include "features/superadmin/ai_models_screen.h"
#include "features/superadmin/ai_usage_screen.h"
#include "support/clock_guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::FakeTransport;
using test::run;
using test::Scripted;
using test::settle;

const QString kKeys = u"/api/cp/ai/keys"_s;
const QString kRoutes = u"/api/cp/ai/routes"_s;
const QString kModels = u"/api/cp/ai/models"_s;
const QString kStatus = u"/api/cp/ai/status"_s;

Json items(Json list) { return Json{{"items", std::move(list)}}; }

Json keys() {
  return items(Json::array({{{"provider", "openai"}, {"configured", true}, {"last4", "k3Xa"}, {"source", "console"}},
                            {{"provider", "gemini"}, {"configured", true}, {"last4", "9QxT"}, {"source", "env"}},
                            {{"provider", "anthropic"}, {"configured", false}, {"last4", nullptr}, {"source", nullptr}}}));
}
Json models() {
  return items(Json::array({{{"id", "m1"}, {"provider", "openai"}, {"model", "gpt-4o-mini"}, {"label", "Mini"},
                             {"input_price_per_m", 3}, {"output_price_per_m", 0.15}, {"enabled", true}},
                            {{"id", "m2"}, {"provider", "gemini"}, {"model", "flash"}, {"label", "Flash"},
                             {"input_price_per_m", "2.5"}, {"enabled", true}},
                            {{"id", "m3"}, {"provider", "anthropic"}, {"model", "haiku"}, {"label", "Haiku"},
                             {"input_price_per_m", 0}, {"output_price_per_m", 0}, {"enabled", false}}}));
}
Json routes() {
  return items(Json::array({{{"feature", "default"}, {"label", "Default"}, {"primary_model_id", nullptr}, {"fallback_model_id", nullptr}},
                            {{"feature", "quiz"}, {"label", "Quiz builder"}, {"primary_model_id", "m1"}, {"fallback_model_id", "m2"}},
                            {{"feature", "notes"}, {"primary_model_id", "m3"}, {"fallback_model_id", nullptr}}}));
}

struct AiConsole : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", kKeys, 200, keys());
    sw.fake->reply("GET", kRoutes, 200, routes());
    sw.fake->reply("GET", kModels, 200, models());
    sw.fake->reply("GET", kStatus, 200, Json{{"ready", false}, {"reason", "no key"}, {"cell_secret_set", false}});
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    settle(2);
    datePickHooksForTest() = {};
  }
  template <typename S> S *open() {
    auto *s = new S(&sw.window);
    s->resize(900, 800);
    s->show();
    for (int i = 0; i < 40 && (s->busy() || s->panel()->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return s;
  }
  static QDialog *waitFor(const QString &name) {
    const auto visible = [&]() -> QDialog * {
      for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
      return nullptr;
    };
    for (int i = 0; i < 100 && !visible(); ++i) settle(2);
    return visible();
  }
  QList<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) out << r;
    return out;
  }
  template <typename W> static QList<W *> shown(QWidget *in, const QString &name) {
    QList<W *> out;
    for (W *w : in->findChildren<W *>(name))
      if (w->isVisibleTo(in)) out << w;
    return out;
  }
};

TEST_F(AiConsole, KeysModelsAndRoutesReadAsSent) {
  auto *screen = open<AiModelsScreen>();
  ASSERT_EQ(screen->panel()->state(), LoadingScreen::State::filled);
  QStringList lines;
  for (QLabel *l : shown<QLabel>(screen, u"keyLine"_s)) lines << l->text();
  EXPECT_EQ(lines, (QStringList{u"Set …k3Xa (saved here)"_s, u"Set …9QxT (from the server's environment)"_s, u"No key"_s}));
  EXPECT_EQ(shown<QToolButton>(screen, u"removeKey"_s).size(), 1); // only the console's key
  QStringList edits;
  for (QPushButton *b : shown<QPushButton>(screen, u"editKey"_s)) edits << b->text();
  EXPECT_EQ(edits, (QStringList{u"Replace"_s, u"Replace"_s, u"Add key"_s}));

  const QStringList texts = e2e::shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"AI is not ready: no key"_s));
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.startsWith(u"This server has no CELL_SECRET"_s); }));
  EXPECT_TRUE(texts.contains(u"$/M input 3.0 · $/M output 0.15"_s));
  EXPECT_TRUE(texts.contains(u"$/M input 2.5 · $/M output —"_s));
  // the unpriced model is switched off: no banner
  EXPECT_TRUE(shown<CpBanner>(screen, u"unpriced"_s).isEmpty());

  auto *defaultPrimary = shown<AiRouteSelect>(screen, u"route-primary-default"_s).value(0);
  ASSERT_TRUE(defaultPrimary);
  EXPECT_EQ(defaultPrimary->shownText(), u"Pick a model"_s);
  EXPECT_EQ(defaultPrimary->choices().front().label, u"Mini"_s); // no "Same as default" for the default
  EXPECT_FALSE(shown<AiRouteSelect>(screen, u"route-fallback-default"_s).value(0)->isEnabled()); // no primary
  auto *quizFallback = shown<AiRouteSelect>(screen, u"route-fallback-quiz"_s).value(0);
  EXPECT_EQ(quizFallback->shownText(), u"Flash"_s);
  for (const AiChoice &c : quizFallback->choices()) EXPECT_NE(c.id, u"m1"_s); // never the primary
  auto *notes = shown<AiRouteSelect>(screen, u"route-primary-notes"_s).value(0);
  EXPECT_EQ(notes->shownText(), u"A model no longer offered"_s);
  for (const AiChoice &c : notes->choices()) EXPECT_NE(c.id, u"m3"_s);

  // an unpriced model that is on brings the banner
  sw.fake->reply("GET", kModels, 200, items(Json::array({{{"id", "m9"}, {"label", "Free"}, {"enabled", true}}})));
  run(screen->load(true));
  settle(2);
  EXPECT_EQ(shown<CpBanner>(screen, u"unpriced"_s).size(), 1);
}

TEST_F(AiConsole, AFailedStatusHidesOnlyTheBannerAndAFailedListFailsTheScreen) {
  auto *screen = open<AiModelsScreen>();
  EXPECT_EQ(shown<CpBanner>(screen, u"aiStatus"_s).size(), 1);
  sw.fake->reply("GET", kStatus, 500, Json{{"detail", "down"}});
  run(screen->load(true));
  settle(2);
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(shown<CpBanner>(screen, u"aiStatus"_s).isEmpty());
  EXPECT_EQ(shown<QWidget>(screen, u"modelTile"_s).size(), 3);

  sw.fake->reply("GET", kRoutes, 422, Json{{"detail", "Routes are being moved."}});
  run(screen->load(true));
  settle(2);
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::error);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Routes are being moved."_s));
}

TEST_F(AiConsole, RoutePicksSendWhatWasPicked) {
  const QString path = u"/api/cp/ai/routes/quiz"_s;
  sw.fake->reply("PUT", path, 200, Json::object());
  auto *screen = open<AiModelsScreen>();
  // back to the default drops the fallback as well
  shown<AiRouteSelect>(screen, u"route-primary-quiz"_s).value(0)->pick(QString());
  for (int i = 0; i < 40 && screen->savingRoute(); ++i) settle(1);
  ASSERT_EQ(sent("PUT", path).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(sent("PUT", path)[0]),
            (Json{{"feature", "quiz"}, {"primary_model_id", nullptr}, {"fallback_model_id", nullptr}}));
  EXPECT_EQ(lastSnack(), u"Routing saved."_s);

  // while one save runs every select waits; a refusal is said and the row stays
  sw.fake->reply("PUT", path, 422, Json{{"detail", "Only a model that is switched on can answer a feature."}});
  auto saving = screen->setRoute(u"quiz"_s, {u"m2"_s, std::nullopt});
  run(std::move(saving));
  settle(2);
  EXPECT_EQ(lastSnack(), u"Only a model that is switched on can answer a feature."_s);
  EXPECT_FALSE(screen->savingRoute());
  EXPECT_EQ(shown<AiRouteSelect>(screen, u"route-primary-quiz"_s).value(0)->shownText(), u"Mini"_s);
}

TEST_F(AiConsole, ALiveKeyGoesOnlyAfterTheQuestionAndOnce) {
  const QString path = u"/api/cp/ai/keys/openai"_s;
  sw.fake->reply("DELETE", path, 200, Json::object());
  auto *screen = open<AiModelsScreen>();
  auto first = screen->clearKey(Json{{"provider", "openai"}, {"source", "console"}});
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Remove key"_s));
  run(screen->clearKey(Json{{"provider", "openai"}, {"source", "console"}})); // a second tap meanwhile
  EXPECT_TRUE(sent("DELETE", path).isEmpty());
  ask->reject();
  run(std::move(first));
  settle(2);
  EXPECT_TRUE(sent("DELETE", path).isEmpty());

  // the tile's own icon asks too; confirmed, one removal goes out with its write key
  shown<QToolButton>(screen, u"removeKey"_s).at(0)->click();
  ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  for (int i = 0; i < 40 && lastSnack().isEmpty(); ++i) settle(1);
  ASSERT_EQ(sent("DELETE", path).size(), 1);
  EXPECT_FALSE(sent("DELETE", path)[0].header("Idempotency-Key").isEmpty());
  EXPECT_EQ(lastSnack(), u"Key removed."_s);
}

TEST_F(AiConsole, TheKeySheetSendsATypedKeyAndNeverShowsOne) {
  const QString path = u"/api/cp/ai/keys/anthropic"_s;
  sw.fake->reply("PUT", path, 200, Json{{"provider", "anthropic"}, {"configured", true}, {"last4", "WXYZ"}});
  auto *sheet = new AiKeySheet(sw.session.client, Json{{"provider", "anthropic"}, {"base_url", nullptr}}, &sw.window);
  sheet->open();
  settle(2);
  EXPECT_EQ(sheet->findChild<QLabel *>(u"sheetTitle"_s)->text(), u"Anthropic Claude key"_s);
  EXPECT_TRUE(sheet->keyField()->text().isEmpty());
  EXPECT_EQ(sheet->keyField()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(e2e::shownTexts(sheet).contains(u"Leave blank for the provider default"_s));
  sheet->keyField()->setText(u" 1234567 "_s);
  EXPECT_FALSE(sheet->submitButton()->isEnabled());
  sheet->keyField()->setText(u"sk-ant-abcdWXYZ"_s);
  EXPECT_TRUE(sheet->submitButton()->isEnabled());
  bool closed = false;
  QObject::connect(sheet, &QDialog::accepted, [&closed] { closed = true; });
  run(sheet->submitForm());
  ASSERT_EQ(sent("PUT", path).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(sent("PUT", path)[0]), (Json{{"api_key", "sk-ant-abcdWXYZ"}, {"base_url", nullptr}}));
  EXPECT_TRUE(closed);
  EXPECT_TRUE(sheet->keyField()->text().isEmpty()); // the typed key goes with the sheet
  delete sheet;

  // a refusal stays in the sheet with what was typed
  sw.fake->reply("PUT", path, 422, Json{{"detail", "The endpoint must be a web address (https://…)."}});
  sheet = new AiKeySheet(sw.session.client, Json{{"provider", "anthropic"}, {"base_url", "https://eu.example"}}, &sw.window);
  sheet->open();
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(sheet).contains(u"Leave blank for https://eu.example"_s));
  sheet->keyField()->setText(u"sk-ant-abcdWXYZ"_s);
  sheet->endpointField()->setText(u"eu"_s);
  run(sheet->submitForm());
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->problemLabel()->text(), u"The endpoint must be a web address (https://…)."_s);
  EXPECT_EQ(sheet->keyField()->text(), u"sk-ant-abcdWXYZ"_s);
  EXPECT_EQ(FakeTransport::bodyOf(sent("PUT", path).last())["base_url"], Json("eu"));
  sheet->reject();
  delete sheet;
}

TEST_F(AiConsole, TheModelSheetChecksPricesAndKeepsWhatTheServerSent) {
  auto *add = new AiModelSheet(sw.session.client, std::nullopt, &sw.window);
  add->open();
  settle(2);
  EXPECT_FALSE(add->submitButton()->isEnabled());
  add->field(u"modelName"_s)->setText(u" gpt-4o "_s);
  add->field(u"modelLabel"_s)->setText(u"GPT-4o"_s);
  EXPECT_TRUE(add->submitButton()->isEnabled());
  for (const QString &bad : {u"-1"_s, u"cheap"_s}) {
    add->field(u"inputPrice"_s)->setText(bad);
    run(add->submitForm());
    EXPECT_EQ(add->problemLabel()->text(), u"Prices are numbers of zero or more (USD per million)."_s) << bad.toStdString();
  }
  EXPECT_TRUE(sent("POST", kModels).isEmpty());
  EXPECT_TRUE(add->inputGuidance()->isHidden());
  add->pickProvider(u"sarvam"_s);
  EXPECT_FALSE(add->inputGuidance()->isHidden());
  add->pickProvider(u"openai"_s);
  EXPECT_TRUE(add->inputGuidance()->isHidden());
  sw.fake->reply("POST", kModels, 201, Json{{"id", "m7"}});
  add->field(u"inputPrice"_s)->clear();
  add->field(u"outputPrice"_s)->clear();
  run(add->submitForm());
  ASSERT_EQ(sent("POST", kModels).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(sent("POST", kModels)[0]),
            (Json{{"provider", "openai"}, {"model", "gpt-4o"}, {"label", "GPT-4o"}, {"input_price_per_m", 0.0},
                  {"output_price_per_m", 0.0}, {"vision", true}, {"enabled", true}}));
  delete add;

  const Json record{{"id", "m4"}, {"provider", "mistral"}, {"model", "small"}, {"label", "Small"},
                    {"input_price_per_m", 12.0}, {"output_price_per_m", 0.15}, {"vision", false}, {"enabled", true},
                    {"tier", "beta"}};
  auto *edit = new AiModelSheet(sw.session.client, record, &sw.window);
  edit->open();
  settle(2);
  EXPECT_EQ(edit->findChild<QLabel *>(u"sheetTitle"_s)->text(), u"Edit Small"_s);
  EXPECT_EQ(edit->field(u"inputPrice"_s)->text(), u"12"_s);
  EXPECT_EQ(edit->field(u"outputPrice"_s)->text(), u"0.15"_s);
  edit->findChild<QCheckBox *>(u"enabled"_s)->setChecked(false);
  sw.fake->reply("PUT", u"/api/cp/ai/models/m4"_s, 200, record);
  run(edit->submitForm());
  ASSERT_EQ(sent("PUT", u"/api/cp/ai/models/m4"_s).size(), 1);
  Json expected = record;
  expected["enabled"] = false;
  EXPECT_EQ(FakeTransport::bodyOf(sent("PUT", u"/api/cp/ai/models/m4"_s)[0]), expected);
  delete edit;
}

TEST_F(AiConsole, TestLinesOutliveReloads) {
  auto *screen = open<AiModelsScreen>();
  sw.fake->reply("POST", u"/api/cp/ai/models/m1/test"_s, 200, Json{{"ok", true}});
  sw.fake->reply("POST", u"/api/cp/ai/models/m2/test"_s, 200, Json{{"ok", false}});
  run(screen->testModel(Json{{"id", "m1"}}));
  run(screen->testModel(Json{{"id", "m2"}}));
  run(screen->load(true));
  settle(2);
  QStringList lines;
  for (QLabel *l : shown<QLabel>(screen, u"testLine"_s)) lines << l->text();
  EXPECT_EQ(lines, (QStringList{u"Answered in ? ms"_s, u"Failed: no answer"_s}));
}

// ---- usage ----

const QString kUsage = u"/api/cp/ai/usage"_s;

Json usage() {
  return Json{{"totals", {{"tokens", 2'500'000}, {"cost_micros", 1'234'567}, {"calls", "41"}, {"refused", 2}, {"errors", 1}}},
              {"prices_configured", true},
              {"daily", Json::array({{{"key", "2026-12-01"}, {"tokens", 0}, {"calls", 0}, {"cost_micros", 0}},
                                     {{"key", "2026-12-02"}, {"tokens", 5000}, {"calls", 3}, {"cost_micros", 40000}},
                                     {{"key", "2026-12-03"}, {"tokens", "2500"}, {"calls", 2}, {"cost_micros", 0}}})},
              {"by_school", Json::array({{{"key", "s1"}, {"name", "Hill View"}, {"slug", "hill-view"}, {"tokens", 900}}})},
              {"by_user", Json::array({{{"key", "u1"}, {"email", "a@hill.in"}, {"role", "teacher"}, {"school", "Hill View"}}})},
              {"by_feature", Json::array({{{"key", "tutor"}, {"tokens", 10}}})},
              {"by_model", "not a list"}};
}

TEST_F(AiConsole, UsageReadsItsPeriodAndNarrowsToASchool) {
  test::FrozenClock clock(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
  const QString period = kUsage + u"?start=2026-12-01&end=2026-12-21"_s;
  sw.fake->reply("GET", period, 200, usage());
  sw.fake->reply("GET", u"/api/cp/ai/usage/recent"_s, 200,
                 items(Json::array({{{"status", "timeout"}, {"user_email", "a@hill.in"}, {"error", "<b>slow</b>"}}})));
  auto *screen = open<AiUsageScreen>();
  ASSERT_EQ(sent("GET", period).size(), 1);
  ASSERT_EQ(screen->panel()->state(), LoadingScreen::State::filled);
  const QStringList texts = e2e::shownTexts(screen);
  for (const QString &t : {u"2.50M"_s, u"$1.23"_s, u"Cost (USD)"_s, u"41"_s, u"2 / 1"_s, u"By school"_s, u"Student tutor"_s,
                           u"Teacher · Hill View"_s, u"Nothing in this period"_s, u"Every AI call across every school, measured at the gateway."_s})
    EXPECT_TRUE(texts.contains(t)) << t.toStdString();
  auto *bars = screen->findChild<UsageDailyBars *>();
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->heights().size(), 3u);
  EXPECT_DOUBLE_EQ(bars->heights()[0], 140 * 0.02); // an empty day still shows
  EXPECT_DOUBLE_EQ(bars->heights()[1], 140);
  EXPECT_DOUBLE_EQ(bars->heights()[2], 70); // "2500" counts as a number
  auto *pill = shown<KvChip>(screen, u"callStatus"_s).value(0);
  ASSERT_TRUE(pill);
  EXPECT_EQ(pill->label(), u"timeout"_s);
  // the server's text stays text
  EXPECT_FALSE(pill->toolTip().contains(u"<b>"_s));
  EXPECT_TRUE(pill->toolTip().contains(u"&lt;b&gt;slow"_s));

  const QString narrowed = period + u"&school_id=s1"_s;
  sw.fake->reply("GET", narrowed, 200, usage());
  sw.fake->reply("GET", u"/api/cp/ai/usage/recent?school_id=s1"_s, 500, Json{{"detail", "down"}});
  shown<QWidget>(screen, u"schoolRow"_s).at(0)->setFocus();
  QTest::keyClick(shown<QWidget>(screen, u"schoolRow"_s).at(0), Qt::Key_Return);
  for (int i = 0; i < 40 && (screen->busy() || sent("GET", narrowed).isEmpty()); ++i) settle(1);
  settle(2);
  ASSERT_EQ(sent("GET", narrowed).size(), 1);
  EXPECT_EQ(sent("GET", u"/api/cp/ai/usage/recent?school_id=s1"_s).size(), 1);
  const QStringList inSchool = e2e::shownTexts(screen);
  EXPECT_FALSE(inSchool.contains(u"By school"_s));
  EXPECT_TRUE(inSchool.contains(u"Teacher · a@hill.in"_s));
  EXPECT_TRUE(inSchool.contains(u"Hill View — every person who used AI, and on what."_s));
  EXPECT_TRUE(inSchool.contains(u"No calls yet."_s)); // a failed calls read is quiet
  auto *chip = shown<QPushButton>(screen, u"ai-usage-school-chip"_s).value(0);
  ASSERT_TRUE(chip);
  chip->click();
  for (int i = 0; i < 40 && screen->busy(); ++i) settle(1);
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"By school"_s));
  EXPECT_TRUE(shown<QPushButton>(screen, u"ai-usage-school-chip"_s).isEmpty());
}

TEST_F(AiConsole, AFailedUsageReadSaysSoAndKeepsTheLatestCalls) {
  test::FrozenClock clock(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
  sw.fake->reply("GET", kUsage + u"?start=2026-12-01&end=2026-12-21"_s, 200, usage());
  sw.fake->reply("GET", u"/api/cp/ai/usage/recent"_s, 200,
                 items(Json::array({{{"status", "ok"}, {"user_email", "a@hill.in"}, {"latency_ms", 812}}})));
  auto *screen = open<AiUsageScreen>();
  datePickHooksForTest().date = [](const DatePickArgs &args) -> std::optional<QDate> {
    EXPECT_EQ(args.first, QDate(2026, 12, 1));
    EXPECT_EQ(args.last, QDate(2026, 12, 22)); // up to tomorrow
    return QDate(2026, 12, 10);
  };
  sw.fake->reply("GET", kUsage + u"?start=2026-12-01&end=2026-12-10"_s, Scripted{.status = 0, .fail = true});
  run(screen->pickEnd());
  settle(2);
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::error);
  const QStringList texts = e2e::shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"Couldn't load usage. Can't reach the server. Check your connection and try again."_s));
  EXPECT_EQ(shown<KvChip>(screen, u"callStatus"_s).value(0)->label(), u"812 ms"_s);
  EXPECT_EQ(screen->findChild<PlatformTapField *>(u"ai-usage-to"_s)->text(), u"To 2026-12-10"_s);
}

} // namespace
} // namespace kavrel::superadmin
