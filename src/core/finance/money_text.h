#pragma once
// Rupee amounts as text and text as rupee amounts: grouped figures, words for receipts and
// the check of a typed amount.
#include "core/values/json.h"

#include <QString>
#include <optional>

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

// "₹12,34,567.5": Indian grouping, paise only when not zero, "-" before "₹".
QString inrExact(double amount);

// "Rupees One Lakh Five Thousand Only"; the sign is dropped.
QString amountInWords(double amount);

// Exactly one of the two is present.
struct ParsedAmount {
  std::optional<QString> error;
  std::optional<double> amount;
};

ParsedAmount parseAmount(const QString &text, const QString &label = u"Amount"_s,
                         std::optional<double> max = std::nullopt);

} // namespace kavrel
