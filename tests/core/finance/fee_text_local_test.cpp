// Covers the local copies of the shared rupee rules; goes when they are replaced.
#include "core/finance/fee_text_local.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(LocalRupeeText, GroupsAndPaise) {
  struct Case { double amount; const char *text; };
  // Digits are grouped as a last three and then pairs: 1234567.5 becomes 12,34,567.5. An amount
  // that rounds to zero loses its minus sign. The last two cases fit rounding after multiplying by
  // 100 as a double: 2.675 gives 267.5 and goes up, 1.005 gives 100.49999999999999 and goes down.
  const Case cases[] = {{1234567.5, "₹12,34,567.5"}, {999, "₹999"},       {1000, "₹1,000"},
                        {123456789, "₹12,34,56,789"}, {0.05, "₹0.05"},     {0.5, "₹0.5"},
                        {12.999, "₹13"},              {-0.004, "₹0"},      {-1234.5, "-₹1,234.5"},
                        {100000, "₹1,00,000"},        {2.675, "₹2.68"},    {1.005, "₹1"}};
  for (const auto &c : cases) EXPECT_EQ(finance::inrExact(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

TEST(LocalRupeeText, ParseAmount) {
  EXPECT_EQ(finance::parseAmount(u" ₹1,23,456.50 "_s).amount, 123456.5);
  EXPECT_EQ(finance::parseAmount(u"1 000"_s).amount, 1000);
  // The second argument names the field in the error message.
  EXPECT_EQ(finance::parseAmount(u"0.00"_s, u"Fee"_s).error, u"Fee must be greater than zero"_s);
  // More than two decimals and exponent notation are refused, not rounded or converted.
  EXPECT_EQ(finance::parseAmount(u"12.345"_s).error, u"Amount must be a number (digits only)"_s);
  EXPECT_EQ(finance::parseAmount(u"1e3"_s).error, u"Amount must be a number (digits only)"_s);
  EXPECT_EQ(finance::parseAmount(u"-5"_s).error, u"Amount cannot be negative"_s);
  EXPECT_EQ(finance::parseAmount(u"  "_s).error, u"Amount is required"_s);
  // The limit itself is allowed; one paisa more is not.
  EXPECT_EQ(finance::parseAmount(u"500"_s, u"Amount"_s, 500).amount, 500);
  EXPECT_EQ(finance::parseAmount(u"500.01"_s, u"Amount"_s, 500).error, u"Amount cannot exceed ₹500"_s);
}
