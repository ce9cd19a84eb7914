/*
 * Checks the analytics requests and how EarlyWarning reads its reply. Missing fields get defaults,
 * while fields of the wrong type make fromJson throw an ApiError.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class AnalyticsApiTest : public FacadeTest {};
} // namespace

TEST_F(AnalyticsApiTest, OperationsSendTheirRequests) {
  checkCalls({
      {"overview", [](KavrelApi &a) { return drop(a.analytics.overview()); }, "GET", u"/api/analytics/overview"_s},
      {"academic", [](KavrelApi &a) { return drop(a.analytics.academic()); }, "GET", u"/api/analytics/academic"_s},
      {"finance", [](KavrelApi &a) { return drop(a.analytics.finance()); }, "GET", u"/api/analytics/finance"_s},
      {"platformOverview", [](KavrelApi &a) { return drop(a.analytics.platformOverview()); }, "GET", u"/api/analytics/platform"_s},
      {"earlyWarning", [](KavrelApi &a) { return drop(a.analytics.earlyWarning(25)); }, "GET",
       u"/api/analytics/early-warning?live=1&limit=25"_s},
  });
}

TEST(EarlyWarningRead, DefaultsAndCounts) {
  const auto only = EarlyWarning::fromJson(Json::parse(R"({"at_risk":[{"risk":"high"},{},{}]})"));
  EXPECT_EQ(only.students.size(), 3u);
  // Without a scanned field the number of listed students stands in: three entries, two of them
  // empty objects, give 3.
  EXPECT_EQ(only.scanned, 3);
  // The first student has risk "high", yet the count stays 0: high and watch are read from counts
  // and not tallied from the list.
  EXPECT_EQ(only.high, 0);
  EXPECT_EQ(only.watch, 0);
  EXPECT_EQ(only.rosterTotal, 0);
  EXPECT_FALSE(only.capped);
  EXPECT_EQ(only.students[0].risk, u"high"_s);

  const auto full = EarlyWarning::fromJson(Json::parse(
      R"({"at_risk":[],"counts":{"high":2,"watch":5},"scanned":120,"roster_total":300,"capped":true})"));
  EXPECT_EQ(full.high, 2);
  EXPECT_EQ(full.watch, 5);
  EXPECT_EQ(full.scanned, 120);
  EXPECT_EQ(full.rosterTotal, 300);
  EXPECT_TRUE(full.capped);
}

TEST(EarlyWarningRead, WrongTypesFail) {
  // Wrong types at each level: a text number, a text count inside counts, a list entry that is no
  // object, text for a flag, and an array as the whole reply.
  const char *bad[] = {R"({"scanned":"120"})", R"({"counts":{"high":"2"}})", R"({"at_risk":[1]})",
                       R"({"capped":"yes"})", R"([])"};
  for (const char *reply : bad) EXPECT_THROW(EarlyWarning::fromJson(Json::parse(reply)), ApiError) << reply;
}
