#include "core/finance/money_text.h"

#include "core/values/bounded_number.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace kavrel {

namespace {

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

QString amountInWords(double amount) {
  const RupeesAndPaise s = splitRupees(amount);
  if (s.rupees == u"0" && s.paise == 0) return u"Rupees Zero Only"_s;
  QString text = u"Rupees"_s;
  const QStringList pieces = wordPieces(s.rupees);
  // Under one rupee the rupee part still reads as a figure: "Rupees Zero and Fifty Paise".
  text += u' ' + (pieces.isEmpty() ? u"Zero"_s : pieces.join(u' ').trimmed());
  if (s.paise != 0) text += u" and "_s + below100(s.paise) + u" Paise"_s;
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
