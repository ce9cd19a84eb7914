#pragma once
// Rupee amounts as text and text as rupee amounts: grouped figures, words for receipts and
// the check of a typed amount.
#include "core/values/json.h"
#include "core/values/rupee_text.h"

#include <QString>
#include <optional>

namespace kavrel {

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
