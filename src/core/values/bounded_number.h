#pragma once
// The one reader of numbers a user types or a file or reply holds: amounts in rupees with paise,
// whole counts and marks, each inside its bounds. A value past them gives a sentence and no
// value, so a form sends nothing; a server number past them reads as missing instead of being
// cast (a cast of a huge double to an integer is undefined, and integers wrap).
#include "core/values/json.h"

#include <QString>
#include <optional>

namespace kavrel {

// The largest count any field or reply may carry: far below 2^31, so a count fits an int and
// sums of millions of counts stay inside 64 bits.
inline constexpr qint64 kMaxCount = 1'000'000'000;
// Marks and scores of one paper or one activity.
inline constexpr double kMaxMark = 100'000;

enum class NumberKind {
  Amount, // rupees, at most two decimals (paise); below kMaxRupees
  Count,  // a whole number
  Mark,   // at most two decimals
};

struct NumberRule {
  NumberKind kind = NumberKind::Count;
  // Inclusive bounds; an amount's default upper bound is kMaxRupees itself, excluded.
  double min = 0;
  std::optional<double> max;
  // Empty text reads as no value without a problem.
  bool optional = false;
  // Decimals a mark or rate may carry (amounts keep paise: two).
  int decimals = 2;
};

inline NumberRule amountRule(std::optional<double> max = std::nullopt, double min = 0) {
  return {NumberKind::Amount, min, max, false};
}
inline NumberRule countRule(qint64 max = kMaxCount, qint64 min = 0) {
  return {NumberKind::Count, double(min), double(max), false};
}
inline NumberRule markRule(double max = kMaxMark, double min = 0) { return {NumberKind::Mark, min, max, false}; }
// A price per unit in another currency (US dollars per million tokens): six decimals at most.
inline NumberRule rateRule(double max = 1'000'000, double min = 0) { return {NumberKind::Mark, min, max, false, 6}; }
inline NumberRule optionalRule(NumberRule r) {
  r.optional = true;
  return r;
}

// Why a text was refused, for forms whose own sentences differ from the reader's.
enum class NumberFault { none, missing, notNumber, negative, decimals, belowMin, aboveMax };

// Exactly one of problem and value, except for optional empty text, which has neither.
struct BoundedNumber {
  std::optional<QString> problem;
  std::optional<double> value;
  NumberFault fault = NumberFault::none;

  bool ok() const { return !problem; }
  // An amount's paise, a count as an integer (both exact: the bounds keep them inside 64 bits).
  std::optional<qint64> paise() const;
  std::optional<qint64> whole() const;
  // The value as a JSON number: whole values as integers, others as reals.
  Json json() const;
};

// Typed text: trimmed; an amount may carry "₹", grouping commas and blanks. Only plain digits
// with at most one point are numbers: exponent forms, "NaN" and "Infinity" are not.
// Sentences, each opening with `label`: "… is required", "… must be a number",
// "… must be a whole number", "… cannot be negative", "… must be at least N",
// "… can have at most two decimals" (or the rule's number of them), "… cannot exceed N" (N as rupees for amounts).
BoundedNumber readBounded(const QString &text, const QString &label, const NumberRule &rule);

// For fields whose own reading falls back on any text that is no whole number: a whole number
// (digits with an optional sign) past the rule's bounds gives its sentence; anything else nothing.
std::optional<QString> wholeTextProblem(const QString &text, const QString &label, const NumberRule &rule);

// A number from a reply or stored file (a JSON number or numeric text) inside the rule's
// bounds; nothing when it is missing, no number or past them.
std::optional<double> boundedValue(const Json &j, const NumberRule &rule);
// A reply's count, 0 ≤ n ≤ kMaxCount (a whole number; a fraction is cut): nothing otherwise.
std::optional<qint64> boundedCount(const Json &j);
// The same, as an int, with `fallback` for a missing or out-of-bounds value.
int boundedCountOr(const Json &j, int fallback = 0);
// A reply's whole number of any sign inside ±kMaxCount (ranks, offsets, years): nothing otherwise.
std::optional<int> boundedInt(const Json &j);

// The sentence of an amount at or past the bound of money: "<label> must be less than ₹…".
QString amountTooLarge(const QString &label);

// A text of a bound for sentences: rupees for amounts, digits otherwise.
QString boundText(double bound, NumberKind kind);

} // namespace kavrel
