#pragma once
// Text formatters of the platform controls and the family screens.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "core/values/rupee_text.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel {

// "fee_collection_report" -> "Fee collection report".
QString platformTitleCase(const QString &text);
// "2024-03-05..." -> "5 Mar"; anything that does not start with a date gives "".
QString platformShortDate(const std::optional<QString> &text);
// part of whole as a rounded percentage: shareOf(1, 3) -> "33%"; a whole of 0 gives "0%".
QString shareOf(qint64 part, qint64 whole);

struct PlanShare {
  int count = 0;
  int pct = 0;
  QString plan;
  bool operator==(const PlanShare &) const = default;
};
// Schools per plan key (missing, empty or "null" plans count as "basic"), most first.
std::vector<PlanShare> platformPlanMix(const Json &schools);

// A mark: the whole number when whole, else one decimal (7.25 -> "7.3"); "—" when not a number.
QString fmtMark(const Json &value);
// Grade chip tone by the grade's first character: A ok, B brand, C warn, D/F danger.
KvTone gradeTone(const QString &grade);

} // namespace kavrel
