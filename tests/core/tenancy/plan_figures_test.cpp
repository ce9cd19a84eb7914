// Token counts, dollar costs, moments and plan prices as the console writes them.
#include "core/tenancy/plan_figures.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

TEST(PlanFigures, TokensDollarsAndMoments) {
  // Thousands take one decimal, millions and billions two. The unit is chosen before rounding, so
  // 999.6 stays below a thousand and reads 1000, not 1.0K.
  const std::pair<double, QString> tokens[] = {{0, u"0"_s},        {999, u"999"_s},        {1500, u"1.5K"_s},
                                               {2'500'000, u"2.50M"_s}, {1e9, u"1.00B"_s}, {999.6, u"1000"_s}};
  for (const auto &[n, text] : tokens) EXPECT_EQ(fmtTokens(n), text) << n;
  // Costs are in millionths of a dollar. 4000 is $0.004, which would round to nothing, so it is
  // shown as less than a cent and stays apart from a true zero.
  const std::pair<double, QString> usd[] = {{0, u"$0.00"_s}, {4000, u"< $0.01"_s}, {10'000, u"$0.01"_s}, {1'234'567, u"$1.23"_s}};
  for (const auto &[n, text] : usd) EXPECT_EQ(fmtUsd(n), text) << n;
  // An absent or empty moment means it has not happened, while unreadable text gives a dash.
  EXPECT_EQ(fmtWhen(std::nullopt), u"never"_s);
  EXPECT_EQ(fmtWhen(u""_s), u"never"_s);
  EXPECT_EQ(fmtWhen(u"yesterday"_s), u"—"_s);
  EXPECT_TRUE(fmtWhen(u"2026-03-05T14:07:00"_s).startsWith(u"05 Mar, "_s));
}

TEST(PlanFigures, PriceAndModulesOfAPlan) {
  // Prices are in hundredths of the currency. Rupees are shown whole, so 149950 is 1499.5 and
  // reads ₹1,500, while another currency keeps its cents unless they are zero. A missing currency
  // counts as rupees.
  const std::pair<Json, QString> prices[] = {
      {Json{{"price_monthly", 0}}, u"—"_s},
      {Json{{"price_monthly", 149900}}, u"₹1,499"_s},
      {Json{{"price_monthly", 149950}, {"currency", "INR"}}, u"₹1,500"_s},
      {Json{{"price_monthly", "1999"}, {"currency", "USD"}}, u"USD 19.99"_s},
      {Json{{"price_monthly", 2000}, {"currency", "USD"}}, u"USD 20"_s},
      {Json{{"price_monthly", "19.99"}}, u"—"_s}, // not a whole number: 0
      {Json{{"price_monthly", 1e300}}, u"—"_s},   // past any price: missing, never cast
  };
  for (const auto &[plan, text] : prices) EXPECT_EQ(planPrice(plan), text) << plan.dump();
  // Null or no list means every module, and an empty list means none beyond the core.
  EXPECT_EQ(planModulesLine(Json{{"modules", nullptr}}), u"every module"_s);
  EXPECT_EQ(planModulesLine(Json::object()), u"every module"_s);
  EXPECT_EQ(planModulesLine(Json{{"modules", Json::array()}}, 11), u"the core ERP only"_s);
  EXPECT_EQ(planModulesLine(Json{{"modules", {"a", "b"}}}, 11), u"2 of 11, plus the core ERP"_s);
  // Until the size of the catalogue is known, an ellipsis stands in for it.
  EXPECT_EQ(planModulesLine(Json{{"modules", {"a"}}}), u"1 of …, plus the core ERP"_s);
}

} // namespace
} // namespace kavrel
