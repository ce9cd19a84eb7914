#include "core/finance/money_text.h"

#include "core/values/bounded_number.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace kavrel {

namespace {

// Below this the double product converts to qint64 without overflow.
constexpr double kInt64Edge = 9.2e18;

// The digits of |paise| of an amount (at least "0") and whether it is negative.
QString paiseDigits(double amount, bool *negative) {
  const double p = std::isfinite(amount) ? std::round(amount * 100.0) : 0.0;
  if (negative) *negative = p < 0;
  const double mag = std::fabs(p);
  if (mag < kInt64Edge) return QString::number(qint64(mag));
  return fixedText(mag, 0); // exact digits of the (whole) double
}

struct Split {
  QString rupees; // decimal digits, no leading zeros
  int fraction = 0;
};

Split splitPaise(const QString &digits) {
  Split s;
  if (digits.size() <= 2) {
    s.rupees = u"0"_s;
    s.fraction = digits.toInt();
  } else {
    s.rupees = digits.chopped(2);
    s.fraction = digits.right(2).toInt();
  }
  return s;
}

QString grouped(const QString &digits) {
  if (digits.size() <= 3) return digits;
  const QString last = digits.right(3);
  const QString lead = digits.chopped(3);
  QString out;
  for (int i = 0; i < lead.size(); ++i) {
    if (i > 0 && (lead.size() - i) % 2 == 0) out += u',';
    out += lead[i];
  }
  return out + u',' + last;
}

const char *const kUnits[20] = {"",        "One",     "Two",       "Three",    "Four",
                                "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char *const kTens[10] = {"",      "",      "Twenty",  "Thirty", "Forty",
                               "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

QString below100(int n) {
  if (n < 20) return QString::fromLatin1(kUnits[n]);
  QString out = QString::fromLatin1(kTens[n / 10]);
  if (n % 10 != 0) out += u' ' + QString::fromLatin1(kUnits[n % 10]);
  return out;
}

QString below1000(int n) {
  const int hundreds = n / 100, rest = n % 100;
  QString out;
  if (hundreds != 0) out = QString::fromLatin1(kUnits[hundreds]) + u" Hundred"_s;
  if (hundreds != 0 && rest != 0) out += u' ';
  if (rest != 0) out += below100(rest);
  return out;
}

// Words of a whole number given as digits. The crore count is itself spelled in the same
// system, so 100 crore and more read "One Hundred Crore", "Twelve Thousand Crore" and so on.
QStringList wordPieces(const QString &digits) {
  QStringList pieces;
  QString tailDigits = digits;
  if (digits.size() > 7) {
    QString head = digits.chopped(7);
    while (head.size() > 1 && head.startsWith(u'0'))
      head.remove(0, 1);
    if (head != u"0") pieces << wordPieces(head).join(u' ') + u" Crore"_s;
    tailDigits = digits.right(7);
  }
  const int tail = tailDigits.toInt();
  const int lakh = tail / 100000, thousand = (tail % 100000) / 1000, rest = tail % 1000;
  if (lakh != 0) pieces << below100(lakh) + u" Lakh"_s;
  if (thousand != 0) pieces << below100(thousand) + u" Thousand"_s;
  if (rest != 0) pieces << below1000(rest);
  return pieces;
}

} // namespace

bool isMoneyAmount(double rupees) { return std::isfinite(rupees) && std::fabs(rupees) < kMaxRupees; }

qint64 paiseOf(double rupees) {
  if (!isMoneyAmount(rupees)) return 0;
  return qint64(std::round(rupees * 100.0));
}

QString inrExact(double amount) {
  bool negative = false;
  const Split s = splitPaise(paiseDigits(amount, &negative));
  QString out = negative ? u"-₹"_s : u"₹"_s;
  out += grouped(s.rupees);
  if (s.fraction != 0) {
    if (s.fraction % 10 == 0)
      out += u'.' + QString::number(s.fraction / 10);
    else
      out += u'.' + QString::number(s.fraction).rightJustified(2, u'0');
  }
  return out;
}

QString amountInWords(double amount) {
  const Split s = splitPaise(paiseDigits(amount, nullptr));
  if (s.rupees == u"0" && s.fraction == 0) return u"Rupees Zero Only"_s;
  QString text = u"Rupees"_s;
  const QStringList pieces = wordPieces(s.rupees);
  // Under one rupee the rupee part still reads as a figure: "Rupees Zero and Fifty Paise".
  text += u' ' + (pieces.isEmpty() ? u"Zero"_s : pieces.join(u' ').trimmed());
  if (s.fraction != 0) text += u" and "_s + below100(s.fraction) + u" Paise"_s;
  return text + u" Only"_s;
}

ParsedAmount parseAmount(const QString &text, const QString &label, std::optional<double> max) {
  QString t;
  for (const QChar c : text.trimmed())
    if (c != u'₹' && c != u',' && !c.isSpace()) t += c;
  if (t.isEmpty()) return {label + u" is required"_s, std::nullopt};
  static const QRegularExpression re(uR"(^[0-9]+(\.[0-9]{1,2})?$)"_s);
  if (re.match(t).hasMatch()) {
    const double v = t.toDouble();
    if (!(v > 0)) return {label + u" must be greater than zero"_s, std::nullopt};
    if (max && v > *max) return {label + u" cannot exceed "_s + inrExact(*max), std::nullopt};
    // past the bound of money an amount would convert to no paise and go out as ₹0
    const BoundedNumber bounded = readBounded(t, label, amountRule());
    if (bounded.fault == NumberFault::aboveMax) return {bounded.problem, std::nullopt};
    return {std::nullopt, v};
  }
  if (t.startsWith(u'-')) return {label + u" cannot be negative"_s, std::nullopt};
  return {label + u" must be a number (digits only)"_s, std::nullopt};
}

} // namespace kavrel
