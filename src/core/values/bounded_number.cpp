/*
 * Reads numbers from typed text and from JSON against one NumberRule. Typed text goes through
 * readBounded, which answers with a value or a sentence naming the first rule broken; JSON goes
 * through boundedValue, which answers with a value or nothing. Both take their upper limit from
 * upperOf and aboveUpper, so a form and a reply agree on where a range ends. The count and integer
 * readers narrow to integers only after the bounds have been checked.
 */
#include "core/values/bounded_number.h"

#include "core/finance/money_text.h"

#include <QRegularExpression>
#include <cmath>

namespace kavrel {

namespace {

double upperOf(const NumberRule &r) {
  if (r.max) return *r.max;
  switch (r.kind) {
  case NumberKind::Amount: return kMaxRupees;
  case NumberKind::Count: return double(kMaxCount);
  case NumberKind::Mark: return kMaxMark;
  }
  return 0;
}

// The default amount bound is excluded (paiseOf refuses it); every other bound is included.
bool aboveUpper(double v, const NumberRule &r) {
  const double top = upperOf(r);
  return (r.kind == NumberKind::Amount && !r.max) ? v >= top : v > top;
}

bool insideRule(double v, const NumberRule &r) {
  // The finite test is needed because comparisons with NaN are false, so NaN would otherwise pass
  // both bounds.
  if (!std::isfinite(v) || v < r.min || aboveUpper(v, r)) return false;
  if (r.kind == NumberKind::Amount) return isMoneyAmount(v);
  return std::fabs(v) <= 1e15;
}

} // namespace

QString boundText(double bound, NumberKind kind) {
  if (kind == NumberKind::Amount) return inrExact(bound);
  // Going through an integer avoids exponent form: QString::number would print the double
  // 1000000000 as "1e+09". The size test keeps the cast defined.
  if (std::floor(bound) == bound && std::fabs(bound) < 1e15) return QString::number(qint64(bound));
  return fixedText(bound, 2);
}

QString amountTooLarge(const QString &label) {
  return label + u" must be less than "_s + boundText(kMaxRupees, NumberKind::Amount);
}

// The checks run from form to size, and the first failure decides the sentence. As an amount,
// "₹1,25,000.50" is stripped to "125000.50" and gives 125000.5; as a count, "1,000" keeps its
// comma and is no number.
BoundedNumber readBounded(const QString &text, const QString &label, const NumberRule &rule) {
  QString t = text.trimmed();
  if (rule.kind == NumberKind::Amount) {
    QString kept;
    for (const QChar c : t)
      if (c != u'₹' && c != u',' && !c.isSpace()) kept += c;
    t = kept;
  }
  // An amount of just "₹" is empty by now too. Optional empty text returns ok() as true with no
  // value, so callers must still test the value.
  if (t.isEmpty()) {
    if (rule.optional) return {};
    return {label + u" is required"_s, std::nullopt, NumberFault::missing};
  }
  static const QRegularExpression plain(uR"(^([+-]?)([0-9]*)(?:\.([0-9]*))?$)"_s);
  const QRegularExpressionMatch m = plain.match(t);
  // The pattern lets either side of the point be empty, so "5." and ".5" match; this second test
  // refuses "." and a lone sign.
  if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
    return {label + u" must be a number"_s, std::nullopt, NumberFault::notNumber};
  const bool negative = m.captured(1) == u"-";
  QString digits = m.captured(2);
  QString fraction = m.captured(3);
  // Trailing zeros carry no precision, so "12.00" passes as a whole count and "1.500" as one
  // decimal.
  while (fraction.endsWith(u'0'))
    fraction.chop(1);
  bool zero = true;
  for (const QChar c : QString(digits + fraction))
    if (c != u'0') zero = false;
  // A negative zero is let through here and returned as plain 0 at the end. Testing the sign
  // before the decimals makes "-1.5" as a count read as negative, not as fractional.
  if (negative && !zero && rule.min >= 0) return {label + u" cannot be negative"_s, std::nullopt, NumberFault::negative};
  if (rule.kind == NumberKind::Count && !fraction.isEmpty())
    return {label + u" must be a whole number"_s, std::nullopt, NumberFault::decimals};
  const int decimals = rule.kind == NumberKind::Amount ? 2 : rule.decimals;
  if (rule.kind != NumberKind::Count && fraction.size() > decimals)
    return {label + u" can have at most "_s + (decimals == 2 ? u"two"_s : QString::number(decimals)) + u" decimals"_s,
            std::nullopt, NumberFault::decimals};
  // Long digit runs are past every bound; counting them first keeps toDouble from rounding
  // a 400-digit text to infinity or a 20-digit one to a value that no longer shows its size.
  while (digits.size() > 1 && digits.startsWith(u'0'))
    digits.remove(0, 1);
  const double top = upperOf(rule);
  const auto tooLarge = [&]() -> BoundedNumber {
    if (rule.kind == NumberKind::Amount && !rule.max)
      return {amountTooLarge(label), std::nullopt, NumberFault::aboveMax};
    return {label + u" cannot exceed "_s + boundText(top, rule.kind), std::nullopt, NumberFault::aboveMax};
  };
  // Leading zeros are gone by now, so the length shows the true size. A negative number gets this
  // far only when the rule's minimum is below zero.
  if (digits.size() > 17) {
    if (negative) return {label + u" must be at least "_s + boundText(rule.min, rule.kind), std::nullopt, NumberFault::belowMin};
    return tooLarge();
  }
  const double v = t.toDouble();
  if (!std::isfinite(v)) return {label + u" must be a number"_s, std::nullopt, NumberFault::notNumber};
  if (v < rule.min) {
    if (rule.min == 0) return {label + u" cannot be negative"_s, std::nullopt, NumberFault::negative};
    return {label + u" must be at least "_s + boundText(rule.min, rule.kind), std::nullopt, NumberFault::belowMin};
  }
  if (aboveUpper(v, rule)) return tooLarge();
  return {std::nullopt, v == 0 ? 0.0 : v};
}

std::optional<QString> wholeTextProblem(const QString &text, const QString &label, const NumberRule &rule) {
  static const QRegularExpression whole(u"^[+-]?[0-9]+$"_s);
  const QString t = text.trimmed();
  // Text such as "12.5", "abc" or nothing at all gives no problem here, leaving it to the field's
  // own fallback.
  if (!whole.match(t).hasMatch()) return std::nullopt;
  return readBounded(t, label, rule).problem;
}

std::optional<qint64> BoundedNumber::paise() const {
  if (!value || !isMoneyAmount(*value)) return std::nullopt;
  return paiseOf(*value);
}

std::optional<qint64> BoundedNumber::whole() const {
  if (!value) return std::nullopt;
  // Rounding changes only fractional values, halves going away from zero: a mark of 2.5 gives 3.
  return wholeNumber(std::round(*value));
}

Json BoundedNumber::json() const {
  // Null stands for a refused text as well as an optional blank one, so ok() has to be checked
  // before sending. Whole values below 9e15 are exact in a double, so 4.0 is written as 4.
  if (!value) return Json(nullptr);
  if (std::floor(*value) == *value && std::fabs(*value) < 9e15) return Json(qint64(*value));
  return Json(*value);
}

std::optional<double> boundedValue(const Json &j, const NumberRule &rule) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Integers are compared as integers: a uint64 of 2^64-1 must not pass as -1.
    const auto w = readWhole(j);
    if (!w) return std::nullopt;
    const double v = double(*w);
    return insideRule(v, rule) ? std::optional<double>(v) : std::nullopt;
  }
  const auto v = readNumber(j);
  if (!v || !insideRule(*v, rule)) return std::nullopt;
  return *v;
}

std::optional<qint64> boundedCount(const Json &j) {
  const auto v = boundedValue(j, countRule());
  if (!v) return std::nullopt;
  // The bounds are tested before the cut: 7.9 gives 7, but -0.5 is refused instead of becoming 0.
  return qint64(std::trunc(*v));
}

int boundedCountOr(const Json &j, int fallback) {
  const auto n = boundedCount(j);
  // This tests whether a count is present, so a stored 0 stays 0 and does not take the fallback.
  return n ? int(*n) : fallback;
}

std::optional<int> boundedInt(const Json &j) {
  const auto v = boundedValue(j, countRule(kMaxCount, -kMaxCount));
  if (!v) return std::nullopt;
  // The cut goes towards zero, so -2.7 gives -2; the bounds on both sides keep the result inside
  // an int.
  return int(std::trunc(*v));
}

} // namespace kavrel
