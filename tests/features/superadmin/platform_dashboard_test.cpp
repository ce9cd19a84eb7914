// The platform home on a scripted service: figures fall back to the overview only when no school
// loaded, a failed probe makes every service unknown (also after a re-check), and the attention
// list holds failed services first, then schools that are not active or have no principal.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/superadmin/platform_dashboard_screen.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::run;
using test::Scripted;
using test::settle;

const QString kOverview = u"/api/analytics/platform"_s;
const QString kHealth = u"/health"_s;
// Replies are matched with the query included, so this one answers the first page alone and a
// later offset needs a reply of its own.
const QString kSchools = u"/api/tenancy/schools?limit=100&include_archived=false&offset=0"_s;

struct Dashboard : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    sw.signIn(1);
    sw.window.show();
  }
  PlatformDashboardScreen *open() {
    auto *s = new PlatformDashboardScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    // Both conditions are needed for a finished load: the screen is no longer busy and its panel
    // has left the loading state. The limit of 40 rounds keeps a stuck screen from hanging the
    // test.
    for (int i = 0; i < 40 && (s->busy() || s->panel()->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return s;
  }
  // Gives "title: chip label" for each visible row with the given object name, such as "B: Trial".
  // Rows without a chip are skipped, and the order is that of the child widgets, which the
  // attention test depends on.
  static QStringList chips(QWidget *w, const QString &rowName) {
    QStringList out;
    for (PlatformRow *row : w->findChildren<PlatformRow *>(rowName))
      if (auto *chip = row->findChild<KvChip *>(); chip && row->isVisibleTo(w))
        out << row->titleLabel()->text() + u": "_s + chip->label();
    return out;
  }
  // The labels carry no service name, so a test tells the services apart by their position in the
  // list.
  static QStringList states(QWidget *w) {
    QStringList out;
    for (KvChip *c : w->findChildren<KvChip *>(u"serviceState"_s))
      if (c->isVisibleTo(w)) out << c->label();
    return out;
  }
};

TEST_F(Dashboard, FiguresFallBackToTheOverviewOnlyWithoutSchools) {
  sw.fake->reply("GET", kOverview, 200,
                 Json{{"schools", 12}, {"active_schools", 9}, {"users", 15234}, {"revenue", 12500000}, {"outstanding", 98765}});
  sw.fake->reply("GET", kHealth, 200, Json{{"loaded", Json::array({"auth-service"})}, {"failed", Json::object()}});
  // An empty but successful list is what lets the overview's 12 schools and 9 active ones through
  // to the figures.
  sw.fake->reply("GET", kSchools, 200, Json{{"items", Json::array()}});
  PlatformDashboardScreen *screen = open();
  QStringList texts = e2e::shownTexts(screen);
  // The two sums are whole rupees here, unlike the plan prices in hundredths: 12,500,000 is 1.25
  // times ten million and shows as ₹1.25 Cr, while 98,765 is written out in full.
  for (const QString &t : {u"12"_s, u"9"_s, u"15,234"_s, u"—"_s, u"₹1.25 Cr"_s, u"₹98,765"_s})
    EXPECT_TRUE(texts.contains(t)) << t.toStdString();
  // This sentence counts the loaded list and does not fall back, so it says 0 while the figure
  // beside it says 12.
  EXPECT_TRUE(texts.contains(u"Across the 0 live tenants — archived tenants excluded."_s));
  EXPECT_TRUE(texts.contains(u"No plans to show yet."_s));
  EXPECT_TRUE(texts.contains(u"No schools yet"_s));
  // A service that is in neither the loaded nor the failed set reads "Not loaded" and raises no
  // attention entry.
  EXPECT_TRUE(texts.contains(u"All clear"_s));
  EXPECT_TRUE(texts.contains(u"Kavrel Bot · platform"_s));
  // Seven services are shown, and auth-service, the one reported as loaded, comes first.
  EXPECT_EQ(states(screen), (QStringList{u"Online"_s, u"Not loaded"_s, u"Not loaded"_s, u"Not loaded"_s,
                                         u"Not loaded"_s, u"Not loaded"_s, u"Not loaded"_s}));
}

// The figures count every school the service lists, past its first page.
TEST_F(Dashboard, TheSchoolFiguresCountEveryPage) {
  // The overview says 3 schools, so a screen that wrongly preferred it could not show 130.
  sw.fake->reply("GET", kOverview, 200, Json{{"schools", 3}});
  sw.fake->reply("GET", kHealth, 200, Json{{"loaded", Json::array()}, {"failed", Json::object()}});
  // Builds one page of active schools numbered from the given offset, each page repeating the full
  // total. The page count rounds up: (130 + 99) / 100 is 2.
  const auto pageOf = [](int from, int count, int total) {
    Json items = Json::array();
    for (int i = from; i < from + count; ++i)
      items.push_back(Json{{"name", ss(u"School "_s + QString::number(i))}, {"slug", ss(u"s"_s + QString::number(i))},
                           {"plan", "basic"}, {"status", "active"}, {"owner_email", "x@a.in"}});
    return Json{{"items", items}, {"meta", {{"total", total}, {"offset", from}, {"limit", 100}, {"pages", (total + 99) / 100}}}};
  };
  sw.fake->reply("GET", kSchools, 200, pageOf(0, 100, 130));
  // The second page holds the remaining 30 schools. A screen that stopped after the first page
  // would have just 100 to count.
  sw.fake->reply("GET", u"/api/tenancy/schools?limit=100&include_archived=false&offset=100"_s, 200, pageOf(100, 30, 130));
  PlatformDashboardScreen *screen = open();
  const QStringList texts = e2e::shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"130"_s)) << texts.join(u" | "_s).toStdString();
  EXPECT_TRUE(texts.contains(u"Across the 130 live tenants — archived tenants excluded."_s));
}

TEST_F(Dashboard, AttentionListsDownServicesThenSchoolsThatNeedAnAdministrator) {
  // With the overview failing, the figures below have the school list as their one source.
  sw.fake->reply("GET", kOverview, 500, Json{{"detail", "no"}});
  // The failed set maps a service name to its reason, whereas the loaded set is a plain list of
  // names.
  sw.fake->reply("GET", kHealth, 200,
                 Json{{"loaded", Json::array({"auth-service", "tenancy-service"})},
                      {"failed", Json{{"erp-service", "timeout"}, {"billing-x", "gone"}}}});
  sw.fake->reply("GET", kSchools, 200,
                 Json{{"items", Json::array({
                                    {{"name", "A"}, {"slug", "a"}, {"plan", "basic"}, {"status", "active"}, {"owner_email", "x@a.in"}},
                                    {{"name", "B"}, {"slug", "b"}, {"plan", "premium"}, {"status", "trial"}},
                                    {{"name", "C"}, {"slug", "c"}, {"status", "suspended"}},
                                    {{"name", "D"}, {"slug", "d"}, {"status", "active"}, {"owner_email", nullptr}},
                                    {{"name", "E"}, {"slug", "e"}},
                                    {{"name", "F"}, {"slug", "f"}, {"status", "archived"}},
                                })}});
  PlatformDashboardScreen *screen = open();
  const QStringList texts = e2e::shownTexts(screen);
  // All six listed schools count, the archived F and the E without a status among them. A and D
  // are the two whose status is exactly "active".
  EXPECT_TRUE(texts.contains(u"6"_s)); // schools counted from the list
  EXPECT_TRUE(texts.contains(u"2"_s)); // and its exactly-"active" ones
  // Failed services come first, in the order of the health reply, then schools in list order. A is
  // active and has an owner address, so it is left out; D is active too, but its null owner
  // address puts it in as Setup.
  EXPECT_EQ(chips(screen, u"attention"_s), (QStringList{u"erp-service: Down"_s, u"billing-x: Down"_s, u"B: Trial"_s,
                                                         u"C: Suspended"_s, u"D: Setup"_s}));
  EXPECT_TRUE(texts.contains(u"Plan "_s)); // C has no plan
  EXPECT_TRUE(texts.contains(u"No principal has been added yet"_s));
  const QStringList health = states(screen);
  // These three positions are auth-service, tenancy-service and erp-service. The rest of the list
  // is not compared here.
  EXPECT_EQ(health.mid(0, 3), (QStringList{u"Online"_s, u"Online"_s, u"Down"_s}));
  // overview tones differ from attention ones: a suspended school is amber there
  for (PlatformRow *row : screen->findChildren<PlatformRow *>(u"overviewSchool"_s))
    if (row->titleLabel()->text() == u"C") EXPECT_EQ(row->findChild<KvChip *>()->tone(), KvTone::warn);

  // a re-check that fails leaves no service state known
  sw.fake->reply("GET", kHealth, Scripted{.status = 0, .fail = true});
  run(screen->recheck());
  settle(2);
  // Services that read Online or Down a moment ago turn Unknown too: the earlier answer is not
  // kept once the probe fails.
  EXPECT_EQ(states(screen), QStringList(7, u"Unknown"_s));
  EXPECT_TRUE(e2e::shownTexts(screen).contains(
      u"The health probe itself could not be reached, so no service state is known."_s));
}

} // namespace
} // namespace kavrel::superadmin
