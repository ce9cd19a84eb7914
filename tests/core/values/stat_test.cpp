/*
 * Checks the text that Stat shows for a JSON value, given its money flag and suffix, and a few
 * colours of its tones.
 */
#include "core/values/stat.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(StatDisplay, Table) {
  struct Case {
    Json value;
    bool money;
    QString suffix;
    QString shown;
  };
  // Money drops the suffix and shortens large amounts: 250000 / 100000 gives 2.50 L, and 12345678
  // / 10000000 gives 1.23 Cr. Text that isn't a number becomes ₹0 as money but is otherwise shown
  // as sent, with its suffix. Plain numbers are grouped in threes, with at most one decimal.
  const std::vector<Case> cases{
      {nullptr, false, u""_s, u"—"_s},
      {nullptr, true, u""_s, u"—"_s},
      {1234, false, u""_s, u"1,234"_s},
      {92.5, false, u"%"_s, u"92.5%"_s},
      {1234.56, false, u""_s, u"1,234.6"_s},
      {"n/a", false, u""_s, u"n/a"_s},
      {"n/a", false, u"%"_s, u"n/a%"_s},
      {45000, true, u"%"_s, u"₹45,000"_s},
      {250000, true, u""_s, u"₹2.50 L"_s},
      {12345678, true, u""_s, u"₹1.23 Cr"_s},
      {"lots", true, u""_s, u"₹0"_s},
      {"1500.5", true, u""_s, u"₹1,500.5"_s},
      {99999999, true, u""_s, u"₹10.00 Cr"_s},
      {-250000, true, u""_s, u"₹-2.50 L"_s},
      {-1234567, false, u""_s, u"-1,234,567"_s},
      {-999, false, u""_s, u"-999"_s},
      {"87", false, u"%"_s, u"87%"_s},
      {" 12.0 ", false, u""_s, u"12"_s},
      {7.0, false, u""_s, u"7"_s},
      {1000000000000.0, false, u""_s, u"1,000,000,000,000"_s},
      {0.25, false, u""_s, u"0.3"_s},
  };
  for (const auto &c : cases) {
    Stat s{u"x"_s, c.value, c.suffix, c.money};
    EXPECT_EQ(s.display(), c.shown) << c.value.dump();
  }
}

TEST(StatColours, ToneFamilies) {
  EXPECT_EQ(Stat::statColours(StatTone::violet).strong, opaque(0x0A55EB));
  EXPECT_EQ(Stat::statColours(StatTone::slate).rim, opaque(0xE2E8F0));
  EXPECT_EQ(Stat::statColours(StatTone::amber).fill, opaque(0xFEF3C7));
}
