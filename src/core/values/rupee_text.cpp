/*
 * Rounds rupee amounts and writes them as text, each formatter with its own rule for sign,
 * decimals and values that are no money. The exact forms go through splitRupees; the whole-rupee
 * forms round first and pass the absolute value to wholeDigits, adding the sign themselves.
 */
#include "core/values/rupee_text.h"

#include "core/values/json.h"

#include <cmath>

namespace kavrel {

namespace {
// Below this the double product converts to qint64 without overflow.
constexpr double kInt64Edge = 9.2e18;

// Exact digits of a whole, non-negative double.
QString wholeDigits(double mag) { return mag < kInt64Edge ? QString::number(qint64(mag)) : fixedText(mag, 0); }
} // namespace

bool isMoneyAmount(double rupees) { return std::isfinite(rupees) && std::fabs(rupees) < kMaxRupees; }

qint64 paiseOf(double rupees) {
  // Has to precede the cast: converting a double outside the range of qint64 is undefined.
  if (!isMoneyAmount(rupees)) return 0;
  return qint64(std::round(rupees * 100.0));
}

// Expects bare digits, since a minus would be counted as one. For "1234567" the lead is "1234"; a
// comma goes in where an even number of lead digits remains, giving "12,34" and then ",567".
QString indianGrouped(const QString &digits) {
  if (digits.size() <= 3) return digits;
  const QString lead = digits.chopped(3);
  QString out;
  for (int i = 0; i < lead.size(); ++i) {
    if (i > 0 && (lead.size() - i) % 2 == 0) out += u',';
    out += lead[i];
  }
  return out + u',' + digits.right(3);
}

// Rounds to paise before splitting, so a carry reaches the rupees: 1.999 becomes 200 paise, "2"
// and 0. The sign is read after rounding, so -0.001 is not negative.
RupeesAndPaise splitRupees(double amount) {
  const double p = std::isfinite(amount) ? std::round(amount * 100.0) : 0.0;
  RupeesAndPaise out;
  out.negative = p < 0;
  const QString digits = wholeDigits(std::fabs(p));
  if (digits.size() <= 2) {
    out.rupees = u"0"_s;
    out.paise = digits.toInt();
  } else {
    out.rupees = digits.chopped(2);
    out.paise = digits.right(2).toInt();
  }
  return out;
}

QString platformInr(double amount) {
  // an amount that is not a number shows as nothing owed rather than garbage digits
  if (!std::isfinite(amount)) amount = 0;
  const QString grouped = indianGrouped(wholeDigits(std::fabs(roundHalfAway(amount))));
  return (amount < 0 ? u"-₹"_s : u"₹"_s) + grouped;
}

QString inrExact(double amount) {
  const RupeesAndPaise s = splitRupees(amount);
  QString out = (s.negative ? u"-₹"_s : u"₹"_s) + indianGrouped(s.rupees);
  if (s.paise != 0) {
    // 50 paise shorten to ".5", while 5 paise need the padding to read ".05" and not ".5".
    if (s.paise % 10 == 0)
      out += u'.' + QString::number(s.paise / 10);
    else
      out += u'.' + QString::number(s.paise).rightJustified(2, u'0');
  }
  return out;
}

QString inrInnerSign(double amount) {
  const double r = isMoneyAmount(amount) ? std::round(amount) : 0;
  // Also true for negative zero, so -0.4 shows no sign.
  if (r == 0) return u"₹0"_s;
  return (r < 0 ? u"₹-"_s : u"₹"_s) + indianGrouped(wholeDigits(std::fabs(r)));
}

QString inrInnerSignUngrouped(double amount) {
  const double r = isMoneyAmount(amount) ? std::round(amount) : 0;
  if (r == 0) return u"₹0"_s;
  return (r < 0 ? u"₹-"_s : u"₹"_s) + wholeDigits(std::fabs(r));
}

QString inrFigure(const QString &figure) { return u"₹"_s + figure; }

QString inrPaise(double amount) {
  if (!isMoneyAmount(amount)) return u"—"_s;
  const RupeesAndPaise s = splitRupees(amount);
  return (s.negative ? u"-₹"_s : u"₹"_s) + indianGrouped(s.rupees) + u'.' +
         QString::number(s.paise).rightJustified(2, u'0');
}

} // namespace kavrel
