/*
 * Pins the text that the platform helpers make from raw values: rupees in Indian grouping, short
 * dates, titles, shares, the mix of plans, marks and grade tones. Input that can't be read gives a
 * fixed result instead of an error: empty text for a date, a dash for a mark and the neutral tone
 * for a grade.
 */
#include "core/values/platform_format.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(PlatformFormat, Rupees) {
  // Grouping takes three digits, then pairs: 1234567.4 rounds to 1234567 and reads 12,34,567.
  // Halves round away from zero. The sign comes from the amount before rounding, so -0.4 keeps its
  // minus.
  const std::vector<std::pair<double, QString>> cases = {
      {1234567.4, u"₹12,34,567"_s},
      {999, u"₹999"_s},
      {-1500, u"-₹1,500"_s},
      {-0.4, u"-₹0"_s},
      {100000, u"₹1,00,000"_s},
      {12345678, u"₹1,23,45,678"_s},
      {0, u"₹0"_s},
      {1000, u"₹1,000"_s},
      {2.5, u"₹3"_s},
      {-2.5, u"-₹3"_s},
      {std::nan(""), u"₹0"_s},
  };
  for (const auto &[amount, text] : cases)
    EXPECT_EQ(platformInr(amount), text) << amount;
  // plain digits, the sign after "₹"
  for (const auto &[amount, text] : {std::pair{99999.6, u"₹100000"_s}, std::pair{-500.0, u"₹-500"_s},
                                     std::pair{-0.4, u"₹0"_s}, std::pair{std::nan(""), u"₹0"_s}})
    EXPECT_EQ(inrInnerSignUngrouped(amount), text) << amount;
}

TEST(PlatformFormat, ShortDatesTitleCaseAndShares) {
  EXPECT_EQ(platformShortDate(u"2024-03-05T10:00:00Z"_s), u"5 Mar"_s);
  EXPECT_EQ(platformShortDate(u"2024-12-25"_s), u"25 Dec"_s);
  EXPECT_EQ(platformShortDate(u"2024-03"_s), u""_s);
  EXPECT_EQ(platformShortDate(u"2024-02-30"_s), u""_s);
  EXPECT_EQ(platformShortDate(u"not a date at all"_s), u""_s);
  EXPECT_EQ(platformShortDate(std::nullopt), u""_s);

  // Underscores become spaces and only the first letter is raised; capitals further on stay.
  EXPECT_EQ(platformTitleCase(u"fee_collection_report"_s), u"Fee collection report"_s);
  EXPECT_EQ(platformTitleCase(u"a"_s), u"A"_s);
  EXPECT_EQ(platformTitleCase(u""_s), u""_s);
  EXPECT_EQ(platformTitleCase(u"already Fine"_s), u"Already Fine"_s);

  EXPECT_EQ(shareOf(1, 3), u"33%"_s);
  EXPECT_EQ(shareOf(2, 3), u"67%"_s);
  EXPECT_EQ(shareOf(1, 8), u"13%"_s); // 12.5 rounds away from zero
  // A total of zero gives 0% and must not reach the division.
  EXPECT_EQ(shareOf(5, 0), u"0%"_s);
}

TEST(PlatformFormat, PlanMix) {
  EXPECT_TRUE(platformPlanMix(Json::array()).empty());
  // Plans are compared trimmed and in lower case, so "Pro" and "pro " make 2 of 3, or 67%. A
  // school without a plan counts as basic.
  const Json schools = Json::parse(R"([{"plan": "Pro"}, {"plan": "pro "}, {"name": "x"}])");
  const auto mix = platformPlanMix(schools);
  ASSERT_EQ(mix.size(), 2u);
  EXPECT_EQ(mix[0], (PlanShare{2, 67, u"pro"_s}));
  EXPECT_EQ(mix[1], (PlanShare{1, 33, u"basic"_s}));

  // equal counts keep the order of first appearance; null and "" are basic
  const Json tied = Json::parse(
      R"([{"plan": "gold"}, {"plan": null}, {"plan": ""}, {"plan": "gold"}, {"plan": "silver"}])");
  const auto t = platformPlanMix(tied);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].plan, u"gold"_s);
  EXPECT_EQ(t[1].plan, u"basic"_s);
  EXPECT_EQ(t[1].count, 2);
  EXPECT_EQ(t[2], (PlanShare{1, 20, u"silver"_s}));
}

TEST(PlatformFormat, MarksAndGrades) {
  // Marks have at most one decimal, and a trailing ".0" is dropped. 7.25 is exact in binary, so it
  // really tests that a half rounds up.
  EXPECT_EQ(fmtMark(Json(7.25)), u"7.3"_s);
  EXPECT_EQ(fmtMark(Json(" 7.0 ")), u"7"_s);
  EXPECT_EQ(fmtMark(Json(7.5)), u"7.5"_s);
  EXPECT_EQ(fmtMark(Json(40)), u"40"_s);
  EXPECT_EQ(fmtMark(Json(-0.0)), u"0"_s);
  EXPECT_EQ(fmtMark(Json()), u"—"_s);
  EXPECT_EQ(fmtMark(Json("absent")), u"—"_s);
  EXPECT_EQ(fmtMark(Json("NaN")), u"—"_s);
  EXPECT_EQ(fmtMark(Json(true)), u"—"_s);

  // The first letter decides, whatever its case and after leading spaces; what follows it, as in
  // "A1", is ignored.
  EXPECT_EQ(gradeTone(u"b+"_s), KvTone::brand);
  EXPECT_EQ(gradeTone(u" A1"_s), KvTone::ok);
  EXPECT_EQ(gradeTone(u"C"_s), KvTone::warn);
  EXPECT_EQ(gradeTone(u"d"_s), KvTone::danger);
  EXPECT_EQ(gradeTone(u"F"_s), KvTone::danger);
  for (const QString &g : {u""_s, u"E"_s, u"9"_s})
    EXPECT_EQ(gradeTone(g), KvTone::neutral);
}
