// The preview token keeper on a scripted service: renewal after half the token's life, a retry a
// minute after a failure that keeps the old token, and nothing at all once disposed.
#include "core/api/erp_api.h"
#include "core/site/preview_token_keeper.h"
#include "support/client_fixture.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace kavrel::site {
namespace {

using namespace std::chrono_literals;
using test::run;
using test::Scripted;

const QString kToken = u"/api/erp/site/preview-token"_s;

struct Keeper : ::testing::Test, test::ClientFixture {
  ErpApi erp{api};
  PreviewTokenKeeper keeper{erp};
  int calls = 0;
  void SetUp() override { QObject::connect(&keeper, &PreviewTokenKeeper::changed, [this] { ++calls; }); }
};

TEST_F(Keeper, RenewsAfterHalfTheLifeAndKeepsTheTokenThroughAFailure) {
  fake->reply("POST", kToken, 200, Json{{"token", "t1"}, {"slug", "demo"}, {"expires_in", 600}});
  run(keeper.start());
  EXPECT_EQ(keeper.token(), u"t1"_s);
  EXPECT_EQ(keeper.slug(), u"demo"_s);
  EXPECT_FALSE(keeper.error());
  EXPECT_TRUE(keeper.timer()->isActive());
  EXPECT_EQ(keeper.timer()->intervalAsDuration(), 300s);
  EXPECT_EQ(calls, 1);

  fake->reply("POST", kToken, 503, Json{{"detail", "Preview is resting."}});
  run(keeper.start());
  EXPECT_EQ(keeper.token(), u"t1"_s); // the old preview goes on showing
  EXPECT_EQ(keeper.error(), u"Preview is resting."_s);
  EXPECT_EQ(keeper.timer()->intervalAsDuration(), 60s);
  EXPECT_EQ(calls, 2);

  fake->reply("POST", kToken, 200, Json{{"token", "t2"}, {"slug", "demo"}});
  run(keeper.start());
  EXPECT_EQ(keeper.token(), u"t2"_s);
  EXPECT_FALSE(keeper.error());
  EXPECT_EQ(keeper.timer()->intervalAsDuration(), 900s);
}

TEST_F(Keeper, DisposedWhileItsFetchIsInFlightItNeverCallsBack) {
  fake->reply("POST", kToken, 200, Json{{"token", "t1"}, {"expires_in", 600}});
  auto fetch = keeper.start();
  keeper.dispose();
  run(std::move(fetch));
  EXPECT_FALSE(keeper.token());
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(keeper.timer()->isActive());
  run(keeper.start()); // nothing restarts it
  EXPECT_EQ(fake->count("POST", kToken), 1);
}

} // namespace
} // namespace kavrel::site
