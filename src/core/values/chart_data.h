#pragma once
// Figures of the report charts: the points of a chart description and the Indian short
// forms (K, L, Cr) of axis and legend numbers.
#include "core/values/json.h"

#include <QString>
#include <vector>

namespace kavrel {

struct ChartPoint {
  QString label;
  double value = 0;
  bool operator==(const ChartPoint &) const = default;
};

// 12.34 -> "12.3", 99,999 -> "100K", 250,000 -> "2.5L", 1,234,567,890 -> "123Cr".
QString compactNumber(double v);

// "points", else "segments", else nothing; entries that are not maps are skipped.
std::vector<ChartPoint> chartPoints(const Json &chart);

} // namespace kavrel
