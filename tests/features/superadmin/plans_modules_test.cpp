// The plans and the modules catalogue on a scripted service: a plan's card reads its own
// figures, a failed catalogue still shows the plans, and each module names the plans with it.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/cp_kit.h"
#include "features/common/loading_panel.h"
#include "features/superadmin/modules_catalog_screen.h"
#include "features/superadmin/plans_screen.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::Scripted;
using test::settle;

const QString kPlans = u"/api/cp/plans"_s;
const QString kModules = u"/api/cp/modules"_s;

// The plans cover the forms a field may take: a price as number, string or absent, and modules as
// an empty list, a filled list or null. The module "ghost" has no entry in the modules()
// catalogue.
Json plans() {
  return Json{{"items", Json::array({
                            {{"code", "basic"}, {"name", "Basic"}, {"price_monthly", 149950}, {"modules", Json::array()},
                             {"schools", 1}, {"active", true}},
                            {{"code", "pro"}, {"name", "Pro"}, {"price_monthly", "1999"}, {"currency", "USD"},
                             {"modules", {"transport", "ghost"}}, {"ai_enabled", true}, {"ai_monthly_tokens", 2500000},
                             {"ai_trial_chats", "5"}},
                            {{"code", "all"}, {"name", "All"}, {"modules", nullptr}},
                        })}};
}
Json modules() {
  return Json{{"items", Json::array({{{"key", "transport"}, {"label", "Transport"}, {"category", "ops"}},
                                     {{"key", "library"}, {"label", "Library"}}})}};
}

struct PlansModules : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    sw.signIn(1);
    sw.window.show();
  }
  // the control plane's reads are cached: a later screen of a test reads past the cache
  template <typename S> S *reopen() {
    // open() lets the new screen finish its own first load, then load(true) runs a second one, so
    // the screen returned shows the replies scripted last.
    S *s = open<S>();
    test::run(s->load(true));
    settle(2);
    return s;
  }
  template <typename S> S *open() {
    auto *s = new S(&sw.window);
    s->resize(900, 700);
    s->show();
    // The wait is bounded: after 40 rounds a screen that is still loading is returned as it is,
    // and the test's checks fail instead of hanging.
    for (int i = 0; i < 40 && (s->busy() || s->panel()->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return s;
  }
};

TEST_F(PlansModules, PlanCardsReadTheirOwnFigures) {
  sw.fake->reply("GET", kPlans, 200, plans());
  sw.fake->reply("GET", kModules, 200, modules());
  auto *screen = open<PlansScreen>();
  const QStringList texts = e2e::shownTexts(screen);
  // Prices are in hundredths: 149950 is 1,499.50 and shows rounded as ₹1,500, while the string
  // "1999" in USD keeps its cents as 19.99. An empty module list reads as the core only, null as
  // every module. A missing school count reads as 0 schools, but a missing price as a dash.
  for (const QString &t : {u"₹1,500"_s, u"USD 19.99"_s, u"—"_s, u"basic · 1 school"_s, u"all · 0 schools"_s,
                           u"the core ERP only"_s, u"2 of 2, plus the core ERP"_s, u"every module"_s, u"Transport"_s,
                           u"2.50M tokens/month"_s, u"5 chats"_s, u"every feature"_s, u"off"_s})
    EXPECT_TRUE(texts.contains(t)) << t.toStdString();
  // "Pro" and "All" are not offered (no active true): two pills
  int inactive = 0;
  // Each match adds a bool, so the sum is the number of visible pills labelled inactive.
  for (KvChip *p : screen->findChildren<KvChip *>()) inactive += p->isVisibleTo(screen) && p->label() == u"inactive";
  EXPECT_EQ(inactive, 2);

  // The plans reply scripted above still stands, so just the catalogue fails here. The 2 counts
  // Pro's own entries, "ghost" included; the total comes from the catalogue and turns into "…".
  sw.fake->reply("GET", kModules, 500, Json{{"detail", "down"}});
  auto *without = reopen<PlansScreen>();
  EXPECT_TRUE(e2e::shownTexts(without).contains(u"2 of …, plus the core ERP"_s));

  // Status 0 with fail set stands for no HTTP answer at all, so there is no detail to show and the
  // general connection message appears.
  sw.fake->reply("GET", kPlans, Scripted{.status = 0, .fail = true});
  auto *failed = reopen<PlansScreen>();
  EXPECT_EQ(failed->panel()->state(), LoadingScreen::State::error);
  EXPECT_TRUE(e2e::shownTexts(failed).contains(u"Can't reach the server. Check your connection and try again."_s));
}

TEST_F(PlansModules, EachModuleNamesThePlansThatIncludeIt) {
  sw.fake->reply("GET", kPlans, 200, plans());
  sw.fake->reply("GET", kModules, 200, modules());
  auto *screen = open<ModulesCatalogScreen>();
  QStringList lines;
  for (QLabel *l : screen->findChildren<QLabel *>(u"modulePlans"_s))
    if (l->isVisibleTo(screen)) lines << l->text();
  // Transport is listed by Pro and covered by All's null; library is covered by All alone. Basic's
  // empty list puts it in neither line. The comparison also fixes the order of the tiles.
  EXPECT_EQ(lines, (QStringList{u"In: Pro, All"_s, u"In: All"_s}));
  const QStringList texts = e2e::shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"Plans with every module"_s));

  // either read failing fails the load: no tiles
  sw.fake->reply("GET", kPlans, 500, Json{{"detail", "Plans are unavailable."}});
  auto *failed = reopen<ModulesCatalogScreen>();
  EXPECT_EQ(failed->panel()->state(), LoadingScreen::State::error);
  EXPECT_TRUE(e2e::shownTexts(failed).contains(u"Plans are unavailable."_s));
}

} // namespace
} // namespace kavrel::superadmin
