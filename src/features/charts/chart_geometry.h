#pragma once
// Where the report charts put things: plain numbers, so the drawing rules can be checked.
#include "core/values/chart_data.h"

#include <QString>
#include <vector>

namespace kavrel::charts {

inline constexpr double axisHeight = 170;
inline constexpr double plotLeft = 36;
inline constexpr double plotTop = 6;

double plotHeight(double h);           // H − 28
double baseline(double h);             // H − 22
double chartMax(const std::vector<ChartPoint> &points); // largest value, at least 1
double gridY(int k, double h);         // k = 0 (top, max) … 4 (baseline, 0)
double gridValue(int k, double max);
double pointY(double value, double max, double h);
int labelStep(size_t n);               // at most six labels
double lineX(size_t i, size_t n, double w);

struct BarSpan {
  double centre;
  double width;
};
double barSlot(size_t n, double w);
BarSpan barSpan(size_t i, size_t n, double w);

// Sweep of each point in degrees, clockwise; empty when the values add up to 0 or less.
std::vector<double> donutSweeps(const std::vector<ChartPoint> &points);
double donutTotal(const std::vector<ChartPoint> &points);
// "1 · 25%", or only the figure when the total is not above 0.
QString legendFigure(double value, double total);

} // namespace kavrel::charts
