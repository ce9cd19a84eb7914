/*
 * Turns chart values and widget sizes into coordinates, bar spans, donut angles and legend text,
 * without painting or keeping state. Vertical positions agree because plotTop plus plotHeight
 * equals baseline: at a height of 170 that is 6 + 142 = 148. One drawing must pass the same
 * maximum and size to all its calls.
 */
#include "features/charts/chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace kavrel::charts {

double plotHeight(double h) { return h - 28; }
double baseline(double h) { return h - 22; }

// Starting at 1 keeps pointY() from dividing by zero when the list is empty or holds no positive
// value.
double chartMax(const std::vector<ChartPoint> &points) {
  double m = 1;
  for (const auto &p : points) m = std::max(m, p.value);
  return m;
}

double gridY(int k, double h) { return plotTop + k * plotHeight(h) / 4; }
double gridValue(int k, double max) { return max * (4 - k) / 4; }
double pointY(double value, double max, double h) { return plotTop + (1 - value / max) * plotHeight(h); }

// Seven points give a step of 2, so points 0, 2, 4 and 6 get labels.
int labelStep(size_t n) { return std::max(1, int(std::ceil(double(n) / 6))); }

double lineX(size_t i, size_t n, double w) {
  const double a = w - 44;
  if (n <= 1) return 40 + a / 2;
  return 40 + double(i) * a / double(n - 1);
}

double barSlot(size_t n, double w) { return n ? (w - 40) / double(n) : 0; }

// With w = 320 and four bars a slot is 70 wide: the first centre is 36 + 35 = 71, and the width is
// capped at 28 instead of 42.
BarSpan barSpan(size_t i, size_t n, double w) {
  const double s = barSlot(n, w);
  return {plotLeft + double(i) * s + s / 2, std::min(0.6 * s, 28.0)};
}

double donutTotal(const std::vector<ChartPoint> &points) {
  double t = 0;
  for (const auto &p : points) t += p.value;
  return t;
}

std::vector<double> donutSweeps(const std::vector<ChartPoint> &points) {
  const double total = donutTotal(points);
  std::vector<double> out;
  // Written as a negation so that a NaN total also gives an empty list.
  if (!(total > 0)) return out;
  for (const auto &p : points) out.push_back(p.value / total * 360);
  return out;
}

QString legendFigure(double value, double total) {
  QString text = compactNumber(value);
  if (total > 0) text += u" · "_s + QString::number(wholeNumber(std::round(value * 100 / total)).value_or(0)) + u"%"_s;
  return text;
}

} // namespace kavrel::charts
