/*
 * Checks the short Indian number labels of charts and the reading of chart points from server
 * JSON, where malformed entries are skipped or given defaults.
 */
#include "core/values/chart_data.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(CompactNumber, IndianShortForms) {
  // The unit is chosen before rounding, so 99,999 becomes 99.999 thousand and then "100K", not
  // "1L". From 100 of a unit the decimal goes, and -0.04 rounds to "0" without a sign.
  const std::vector<std::pair<double, QString>> cases = {
      {0, u"0"_s},         {12.34, u"12.3"_s},          {150, u"150"_s},     {1'000, u"1K"_s},
      {12'345, u"12.3K"_s}, {99'999, u"100K"_s},        {250'000, u"2.5L"_s}, {12'000'000, u"1.2Cr"_s},
      {1'234'567'890, u"123Cr"_s}, {-1'500, u"-1.5K"_s}, {0.5, u"0.5"_s},     {-0.04, u"0"_s},
      {99.96, u"100"_s},   {7.25, u"7.3"_s},
  };
  for (const auto &[v, text] : cases) EXPECT_EQ(compactNumber(v), text) << v;
}

TEST(ChartPoints, ReadsPointsOrSegments) {
  // Five entries give four points: the bare string is dropped, while an object stays even without
  // a label or a readable value.
  const Json chart = Json::parse(R"({"type":"bar","points":[{"label":"A","value":" 12.5 "},
    {"label":3,"value":"many"},"skip",{"value":7},{"label":"D"}]})");
  const auto pts = chartPoints(chart);
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(pts[0], (ChartPoint{u"A"_s, 12.5}));
  EXPECT_EQ(pts[1], (ChartPoint{u"3"_s, 0}));
  EXPECT_EQ(pts[2], (ChartPoint{u""_s, 7}));
  EXPECT_EQ(pts[3], (ChartPoint{u"D"_s, 0}));

  const auto seg = chartPoints(Json::parse(R"({"type":"donut","segments":[{"label":"Paid","value":3}]})"));
  ASSERT_EQ(seg.size(), 1u);
  EXPECT_EQ(seg[0].value, 3);
  EXPECT_TRUE(chartPoints(Json::parse(R"({"type":"line"})")).empty());
  EXPECT_TRUE(chartPoints(Json::parse(R"({"points":{"a":1}})")).empty());
}
