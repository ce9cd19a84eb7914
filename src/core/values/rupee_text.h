#pragma once
// Rupee amounts as text: "₹" with Indian digit grouping (the last three digits, then pairs), and
// the one converter of money to whole paise.
#include <QString>
#include <QtGlobal>

namespace kavrel {

// Paise of an amount: amount x 100 on the double, halves away from zero. The one converter of
// money to integers: a value that is not finite or whose size reaches kMaxRupees counts as
// missing (0), so that no cast wraps and sums of many amounts stay inside 64 bits.
constexpr double kMaxRupees = 1e13;
qint64 paiseOf(double rupees);
// Whether an amount is within what paiseOf converts.
bool isMoneyAmount(double rupees);
inline double rupeesOf(qint64 paise) { return double(paise) / 100.0; }
// An amount in rupees rounded to whole paise.
inline double roundPaise(double rupees) { return rupeesOf(paiseOf(rupees)); }

// Whole rupees: 1234567.4 -> "₹12,34,567", -0.4 -> "-₹0"; not a number -> "₹0".
QString platformInr(double amount);
// Exact: "₹12,34,567.5", paise only when not zero, "-" before "₹".
QString inrExact(double amount);
// Always two decimals: "₹12,34,567.50", "-₹0.01"; "—" for an amount that is no money
// (not finite, or at or past kMaxRupees).
QString inrPaise(double amount);

// Whole rupees with the sign after "₹": -1500 -> "₹-1,500", 0 and -0.4 -> "₹0"; an amount that
// is no money -> "₹0".
QString inrInnerSign(double amount);
// The same without grouping, where a figure is written in plain digits: 99999.6 -> "₹100000",
// -500 -> "₹-500".
QString inrInnerSignUngrouped(double amount);
// "₹" before a figure already written (as the server sent it, or compacted): "₹" + "2.50 L".
QString inrFigure(const QString &figure);

// "1234567" -> "12,34,567": digits grouped the Indian way.
QString indianGrouped(const QString &digits);

// The amount to whole paise as digits of rupees and the paise (0 to 99), for texts that spell it.
struct RupeesAndPaise {
  QString rupees; // decimal digits, at least "0"
  int paise = 0;
  bool negative = false;
};
RupeesAndPaise splitRupees(double amount);

} // namespace kavrel
