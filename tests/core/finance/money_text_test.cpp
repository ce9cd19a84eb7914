/*
 * Checks how rupee amounts are written as figures, spelled in words and read back from typed text.
 * Each function runs through a table of cases, and a failed case prints its input so it can be
 * found in the table. Figures and words both round to whole paise first, and parseAmount reports a
 * refusal as a sentence that starts with the field's label.
 */
#include "core/finance/money_text.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(InrExact, GroupsTheIndianWayAndShowsPaiseOnlyWhenThere) {
  struct Case {
    double amount;
    const char *text;
  };
  // The last three digits form one group and those before go in pairs, so 123456789 becomes
  // 12,34,56,789. Trailing zeros of the paise are dropped, and -0.004 rounds to zero without a
  // sign. 1e20 does not fit a 64-bit integer even as rupees, so grouping must not pass through
  // one.
  const Case cases[] = {
      {1234567.5, "₹12,34,567.5"},
      {0.05, "₹0.05"},
      {-1234.5, "-₹1,234.5"},
      {-0.004, "₹0"},
      {2.675, "₹2.68"},
      {1.005, "₹1"},
      {0, "₹0"},
      {999, "₹999"},
      {1000, "₹1,000"},
      {0.5, "₹0.5"},
      {12.999, "₹13"},
      {100000, "₹1,00,000"},
      {123456789, "₹12,34,56,789"},
      {0.25, "₹0.25"},
      {0.1, "₹0.1"},
      {1e20, "₹10,00,00,00,00,00,00,00,00,000"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(inrExact(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

TEST(AmountInWords, SpellsRupeesAndPaise) {
  struct Case {
    double amount;
    const char *words;
  };
  // The sign is not spelled, so -250 reads like 250. Zero rupees are still named when there are
  // only paise, and paise that round to nothing are left out.
  const Case cases[] = {
      {105000, "Rupees One Lakh Five Thousand Only"},
      {1234.5, "Rupees One Thousand Two Hundred Thirty Four and Fifty Paise Only"},
      {25000000, "Rupees Two Crore Fifty Lakh Only"},
      {1, "Rupees One Only"},
      {305, "Rupees Three Hundred Five Only"},
      {0, "Rupees Zero Only"},
      {0.004, "Rupees Zero Only"},
      {-250, "Rupees Two Hundred Fifty Only"},
      {10000000, "Rupees One Crore Only"},
      {999999999.99,
       "Rupees Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine and "
       "Ninety Nine Paise Only"},
      {0.5, "Rupees Zero and Fifty Paise Only"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(amountInWords(c.amount), QString::fromUtf8(c.words)) << c.amount;
}

TEST(AmountInWords, CroresOfAHundredAndMoreAreSpelledInFull) {
  EXPECT_EQ(amountInWords(1'000'000'000), u"Rupees One Hundred Crore Only"_s);
  // The count of crores is itself spelled with lakh and thousand: the amount divided by 10000000
  // is 1234560, which is 12 lakh 34 thousand 560.
  EXPECT_EQ(amountInWords(12'345'600'000'000.0),
            u"Rupees Twelve Lakh Thirty Four Thousand Five Hundred Sixty Crore Only"_s);
  EXPECT_EQ(amountInWords(1'230'000'500.25),
            u"Rupees One Hundred Twenty Three Crore Five Hundred and Twenty Five Paise Only"_s);
  // A crore of crores, and amounts past the 64-bit paise range, still read in words.
  EXPECT_EQ(amountInWords(1e14), u"Rupees One Crore Crore Only"_s);
  // 1e20 is ten lakh crore crore. Only the ending is compared here.
  EXPECT_TRUE(amountInWords(1e20).endsWith(u" Crore Crore Only"_s));
}

TEST(ParseAmount, CleansTheTextAndNamesTheProblem) {
  // A case has either an amount or an error; nullptr stands for no error.
  struct Case {
    const char *text;
    std::optional<double> amount;
    const char *error;
  };
  // Rupee signs, commas and blanks are removed first, so "₹ ," ends up empty and counts as
  // missing. Exponents, a third decimal and digits of other scripts are refused, though some
  // number readers would take them. The upper bound itself is refused, and one paisa below it
  // passes.
  const Case cases[] = {
      {"  ₹1,23,456.50  ", 123456.5, nullptr},
      {"1 000", 1000, nullptr},
      {"42", 42, nullptr},
      {"0", std::nullopt, "Fee must be greater than zero"},
      {"0.00", std::nullopt, "Fee must be greater than zero"},
      {"12.345", std::nullopt, "Fee must be a number (digits only)"},
      {"1e3", std::nullopt, "Fee must be a number (digits only)"},
      {"-5", std::nullopt, "Fee cannot be negative"},
      {"", std::nullopt, "Fee is required"},
      {"   ", std::nullopt, "Fee is required"},
      {"₹ ,", std::nullopt, "Fee is required"},
      {"١٢", std::nullopt, "Fee must be a number (digits only)"},
      // past the bound of money, which would otherwise go out as ₹0
      {"10000000000000", std::nullopt, "Fee must be less than ₹1,00,00,00,00,00,000"},
      {"123456789012345678901234567890", std::nullopt, "Fee must be less than ₹1,00,00,00,00,00,000"},
      {"9999999999999.99", 9999999999999.99, nullptr},
  };
  for (const auto &c : cases) {
    const ParsedAmount p = parseAmount(QString::fromUtf8(c.text), u"Fee"_s);
    EXPECT_EQ(p.amount, c.amount) << c.text;
    // Turns the nullptr of the table into nullopt, so a case that should pass also fails when an
    // error is set.
    EXPECT_EQ(p.error, c.error ? std::optional(QString::fromUtf8(c.error)) : std::nullopt) << c.text;
  }
  // Without a label the message speaks of "Amount".
  EXPECT_EQ(parseAmount(u""_s).error, u"Amount is required"_s);
}

TEST(ParseAmount, CapIsInclusiveAndWrittenAsRupees) {
  EXPECT_EQ(parseAmount(u"1500"_s, u"Amount"_s, 1500).amount, 1500);
  const ParsedAmount over = parseAmount(u"1500.01"_s, u"Amount"_s, 1500);
  // A refused text leaves the amount empty, so a caller cannot go on with the value over the cap.
  EXPECT_FALSE(over.amount);
  EXPECT_EQ(over.error, u"Amount cannot exceed ₹1,500"_s);
  // The cap appears with its paise, not rounded to whole rupees.
  EXPECT_EQ(parseAmount(u"2,00,000"_s, u"Late fee amount"_s, 123456.5).error,
            u"Late fee amount cannot exceed ₹1,23,456.5"_s);
}
