#pragma once
// How the platform console writes token counts, dollar costs and moments, and what a plan's
// price and module choice read as.
#include "core/values/json.h"

#include <QString>
#include <optional>

namespace kavrel {

// 0, 999, 1.5K, 2.50M, 1.00B.
QString fmtTokens(double tokens);
// Micro-dollars: $0.00, "< $0.01", $1.23.
QString fmtUsd(double microDollars);
// "never" without a time, "—" for one that does not read; else "05 Mar, 14:07" in local time.
QString fmtWhen(const std::optional<QString> &timestamp);

// A plan number read leniently: numbers rounded, whole-number text parsed, anything else 0.
qint64 planNumber(const Json &plan, const char *key);
// "—" for no price; INR in whole rupees (₹1,499); other currencies as "USD 19.99".
QString planPrice(const Json &plan);
// "every module", "the core ERP only", or "4 of 11, plus the core ERP" ("…" without a catalogue size).
QString planModulesLine(const Json &plan, std::optional<int> catalogueSize = std::nullopt);

} // namespace kavrel
