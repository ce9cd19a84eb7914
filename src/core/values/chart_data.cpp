/*
 * Reads the points of a chart's JSON and shortens numbers for display. chartPoints picks the list,
 * then takes a label and a value from each map in it, keeping the point even when both are
 * missing. compactNumber scales a number to its unit and leaves the rounding to fixedText.
 */
#include "core/values/chart_data.h"

#include <cmath>

namespace kavrel {

QString compactNumber(double v) {
  const double a = std::fabs(v);
  double n = v;
  QString suffix;
  if (a >= 10'000'000) {
    n = v / 10'000'000;
    suffix = u"Cr"_s;
  } else if (a >= 100'000) {
    n = v / 100'000;
    suffix = u"L"_s;
  } else if (a >= 1'000) {
    n = v / 1'000;
    suffix = u"K"_s;
  }
  // The unit is chosen before rounding, so 99,999 is scaled to 99.999 and printed as 100.0; it
  // does not move up to 1L.
  QString text = fixedText(n, std::fabs(n) >= 100 ? 0 : 1);
  if (text.endsWith(u".0"_s)) text.chop(2);
  return text + suffix;
}

namespace {
// Integer first, then decimal; anything else is 0.
double pointValue(const Json &value) {
  if (value.is_null()) return 0;
  const QString text = textOf(value).trimmed();
  bool ok = false;
  const qlonglong whole = text.toLongLong(&ok);
  if (ok) return double(whole);
  const double real = text.toDouble(&ok);
  return ok && std::isfinite(real) ? real : 0;
}
} // namespace

std::vector<ChartPoint> chartPoints(const Json &chart) {
  std::vector<ChartPoint> out;
  if (!chart.is_object()) return out;
  const Json *list = nullptr;
  // A null "points" gives way to "segments", but a "points" of another wrong type does not: the
  // check below then returns no points.
  if (auto it = chart.find("points"); it != chart.end() && !it->is_null()) list = &*it;
  else if (auto seg = chart.find("segments"); seg != chart.end() && !seg->is_null()) list = &*seg;
  if (!list || !list->is_array()) return out;
  for (const Json &entry : *list) {
    if (!entry.is_object()) continue;
    ChartPoint p;
    if (auto l = entry.find("label"); l != entry.end() && !l->is_null())
      p.label = l->is_string() ? qs(l->get<std::string>()) : textOf(*l);
    if (auto v = entry.find("value"); v != entry.end()) p.value = pointValue(*v);
    out.push_back(std::move(p));
  }
  return out;
}

} // namespace kavrel
