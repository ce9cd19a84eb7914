// The maintenance strip: only the boolean true turns it on, blanks give the default sentence,
// the server's message is never read as markup, a failed read keeps the last state, and a save
// elsewhere makes it check at once.
#include "features/common/common_fixture.h"
#include "features/superadmin/maintenance_banner.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::FakeTransport;
using test::run;
using test::Scripted;
using test::settle;

const QString kState = u"/api/tenancy/maintenance"_s;

struct Banner : ::testing::Test {
  test::ScopedWindow sw;
  MaintenanceBanner *banner = nullptr;
  void SetUp() override {
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", kState, 200, Json{{"enabled", false}});
    banner = new MaintenanceBanner(&sw.window);
    settle(4);
  }
  int reads() const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests) n += FakeTransport::pathOf(r) == kState;
    return n;
  }
};

TEST_F(Banner, ShowsOnlyForTheBooleanTrueAndWordsTheMessage) {
  EXPECT_EQ(reads(), 1); // checked once on its own when built
  EXPECT_EQ(banner->timer()->interval(), 60'000);
  EXPECT_FALSE(banner->isVisibleTo(&sw.window));

  sw.fake->reply("GET", kState, 200, Json{{"enabled", "true"}, {"banner", "Back at 6"}});
  run(banner->check());
  EXPECT_FALSE(banner->isVisibleTo(&sw.window));

  sw.fake->reply("GET", kState, 200, Json{{"enabled", true}, {"banner", "   "}});
  run(banner->check());
  EXPECT_TRUE(banner->isVisibleTo(&sw.window));
  const auto *line = banner->findChild<QLabel *>(u"maintenanceText"_s);
  EXPECT_EQ(line->text(), u"<b>Maintenance mode is on. </b>Every portal except this one is returning a maintenance "
                          "response. Turn it off under <b>System Settings → Maintenance Mode</b>."_s);

  sw.fake->reply("GET", kState, 200, Json{{"enabled", true}, {"banner", "<a href='x'>Upgrade</a> & back soon"}});
  run(banner->check());
  EXPECT_TRUE(line->text().contains(u"&lt;a href='x'&gt;Upgrade&lt;/a&gt; &amp; back soon"_s));
  EXPECT_FALSE(line->text().contains(u"<a "_s));

  // unreachable: the strip keeps what it showed
  sw.fake->reply("GET", kState, Scripted{.status = 0, .fail = true});
  run(banner->check());
  EXPECT_TRUE(banner->isVisibleTo(&sw.window));
}

TEST_F(Banner, ASaveElsewhereMakesItCheckAtOnce) {
  const int before = reads();
  sw.fake->reply("GET", kState, 200, Json{{"enabled", true}});
  MaintenanceBanner::refresh();
  settle(4);
  EXPECT_EQ(reads(), before + 1);
  EXPECT_TRUE(banner->isVisibleTo(&sw.window));
}

} // namespace
} // namespace kavrel::superadmin
