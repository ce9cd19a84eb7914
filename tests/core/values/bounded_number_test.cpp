/*
 * Checks how numbers are read against a rule that sets bounds, decimals and whether the value may
 * be left out. Typed text goes through readBounded, which gives either a value or a problem
 * sentence with a fault code, and its result then converts to paise, a whole number or JSON.
 * Numbers from the server go through boundedValue, boundedCount and boundedInt, which give no
 * sentence: whatever does not fit reads as missing.
 */
#include "core/values/bounded_number.h"
#include "core/finance/money_text.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

// One typed text with the rule it is read under. Value and problem are both empty in one case
// only, an optional field left blank.
struct TypedCase {
  const char *text;
  NumberRule rule;
  std::optional<double> value;
  const char *problem; // nullptr: none
};

} // namespace

// The form is checked before the size: "1e23" is no number at all, while the same amount written
// out in digits is one that is too large. The default amount bound is exclusive, so
// 9999999999999.99 passes and 10000000000000 fails, but a bound the field names is inclusive, so
// 500 passes under amountRule(500). Trailing zeros do not count as decimals: 12.340 passes as an
// amount and 3.00 as a count.
TEST(ReadBounded, TypedTextInsideAndPastItsBounds) {
  const TypedCase cases[] = {
      // amounts: rupees with paise, below ₹10 lakh crore unless the field names its own bound
      {"1250.50", amountRule(), 1250.5, nullptr},
      {" ₹1,25,000 ", amountRule(), 125000, nullptr},
      {"9999999999999.99", amountRule(), 9999999999999.99, nullptr},
      {"10000000000000", amountRule(), std::nullopt, "Amount must be less than ₹1,00,00,00,00,00,000"},
      {"1e23", amountRule(), std::nullopt, "Amount must be a number"},
      {"5E+2", amountRule(), std::nullopt, "Amount must be a number"},
      {"100000000000000000000000", amountRule(), std::nullopt, "Amount must be less than ₹1,00,00,00,00,00,000"},
      {"12.345", amountRule(), std::nullopt, "Amount can have at most two decimals"},
      {"12.340", amountRule(), 12.34, nullptr},
      {"-5", amountRule(), std::nullopt, "Amount cannot be negative"},
      {"-0", amountRule(), 0, nullptr},
      {"NaN", amountRule(), std::nullopt, "Amount must be a number"},
      {"Infinity", amountRule(), std::nullopt, "Amount must be a number"},
      {"", amountRule(), std::nullopt, "Amount is required"},
      {".", amountRule(), std::nullopt, "Amount must be a number"},
      {"500", amountRule(500), 500, nullptr},
      {"500.01", amountRule(500), std::nullopt, "Amount cannot exceed ₹500"},
      {"0", amountRule(std::nullopt, 0.01), std::nullopt, "Amount must be at least ₹0.01"},
      // counts: whole, 0 to a billion unless the field says less
      {"12", countRule(), 12, nullptr},
      {"1000000000", countRule(), 1e9, nullptr},
      {"1000000001", countRule(), std::nullopt, "Amount cannot exceed 1000000000"},
      {"18446744073709551615", countRule(), std::nullopt, "Amount cannot exceed 1000000000"},
      {"00000000000000000000007", countRule(), 7, nullptr},
      {"1e20", countRule(), std::nullopt, "Amount must be a number"},
      {"2.5", countRule(), std::nullopt, "Amount must be a whole number"},
      {"3.00", countRule(), 3, nullptr},
      {"-1", countRule(), std::nullopt, "Amount cannot be negative"},
      {"0", countRule(12, 1), std::nullopt, "Amount must be at least 1"},
      {"13", countRule(12, 1), std::nullopt, "Amount cannot exceed 12"},
      {"12", countRule(12, 1), 12, nullptr},
      {"-3", countRule(10, -10), -3, nullptr},
      {"-99999999999999999999", countRule(10, -10), std::nullopt, "Amount must be at least -10"},
      // marks: two decimals, up to the paper's maximum
      {"99.5", markRule(100), 99.5, nullptr},
      {"100", markRule(100), 100, nullptr},
      {"100.5", markRule(100), std::nullopt, "Amount cannot exceed 100"},
      {"1e2", markRule(100), std::nullopt, "Amount must be a number"},
      {"", optionalRule(markRule(100)), std::nullopt, nullptr},
      // rates: six decimals, an amount still two
      {"0.075", rateRule(), 0.075, nullptr},
      {"0.1234567", rateRule(), std::nullopt, "Amount can have at most 6 decimals"},
      {"0.075", amountRule(), std::nullopt, "Amount can have at most two decimals"},
  };
  for (const TypedCase &c : cases) {
    // The label given here opens each problem sentence, which is why the expected texts begin with
    // "Amount".
    const BoundedNumber r = readBounded(QString::fromUtf8(c.text), u"Amount"_s, c.rule);
    EXPECT_EQ(r.value, c.value) << c.text;
    // The null pointer has to become std::nullopt first, since a QString built from it would be an
    // empty problem rather than none.
    EXPECT_EQ(r.problem, c.problem ? std::optional<QString>(QString::fromUtf8(c.problem)) : std::nullopt) << c.text;
  }
}

TEST(ReadBounded, ConvertsExactlyInsideItsBounds) {
  // The largest amount allowed, times 100, is 999999999999999 paise, still below 2^53, so a double
  // can hold it to the last paisa.
  EXPECT_EQ(readBounded(u"9999999999999.99"_s, u"A"_s, amountRule()).paise(), 999999999999999);
  EXPECT_EQ(readBounded(u"0.07"_s, u"A"_s, amountRule()).paise(), 7);
  EXPECT_EQ(readBounded(u"1000000000"_s, u"A"_s, countRule()).whole(), 1000000000);
  EXPECT_EQ(readBounded(u"12"_s, u"A"_s, amountRule()).json(), Json(12));
  EXPECT_EQ(readBounded(u"12.5"_s, u"A"_s, amountRule()).json(), Json(12.5));
  // A refused text becomes JSON null, not 0, so a bad entry cannot pass for a real amount.
  EXPECT_EQ(readBounded(u"x"_s, u"A"_s, amountRule()).json(), Json(nullptr));
  // The fault names the reason apart from the sentence, so callers need not compare wording. Again
  // 1e23 is notNumber, and the same size in plain digits is aboveMax.
  EXPECT_EQ(readBounded(u"1.005"_s, u"A"_s, amountRule()).fault, NumberFault::decimals);
  EXPECT_EQ(readBounded(u"1e23"_s, u"A"_s, amountRule()).fault, NumberFault::notNumber);
  EXPECT_EQ(readBounded(u"100000000000000000000000"_s, u"A"_s, amountRule()).fault, NumberFault::aboveMax);
}

TEST(BoundedValue, ServerNumbersPastTheirBoundsReadAsMissing) {
  // Each value is read twice, as a count that cannot be negative and as a small signed integer.
  // They differ at -1, which only the second accepts; -2,000,000,000 is refused by both, though it
  // would fit a 32-bit int.
  struct Case { Json value; std::optional<qint64> count; std::optional<int> small; };
  const Case cases[] = {
      {Json(42), 42, 42},
      {Json(std::uint64_t(18446744073709551615ULL)), std::nullopt, std::nullopt},
      {Json(qint64(9'000'000'000'000'000'000)), std::nullopt, std::nullopt},
      {Json(1e300), std::nullopt, std::nullopt},
      {Json(-1), std::nullopt, -1},
      {Json(-2'000'000'000), std::nullopt, std::nullopt},
      {Json("37"), 37, 37},
      {Json("1e20"), std::nullopt, std::nullopt},
      {Json("NaN"), std::nullopt, std::nullopt},
      {Json("Infinity"), std::nullopt, std::nullopt},
      {Json(7.9), 7, 7},
      {Json(1e9), 1000000000, 1000000000},
      {Json(nullptr), std::nullopt, std::nullopt},
      {Json(""), std::nullopt, std::nullopt},
      {Json(true), std::nullopt, std::nullopt},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(boundedCount(c.value), c.count) << c.value.dump();
    EXPECT_EQ(boundedInt(c.value), c.small) << c.value.dump();
  }
  // The fallback replaces a value past the bound; the number is not wrapped or clamped to the
  // maximum.
  EXPECT_EQ(boundedCountOr(Json(std::uint64_t(18446744073709551615ULL)), 0), 0);
  EXPECT_EQ(boundedValue(Json(5e23), amountRule()), std::nullopt);
  // An amount may be negative only when the rule lowers its minimum, here to minus the usual
  // maximum.
  EXPECT_EQ(boundedValue(Json(-12.5), amountRule(std::nullopt, -kMaxRupees)), -12.5);
  EXPECT_EQ(boundedValue(Json(100.5), markRule(100)), std::nullopt);
}
