#pragma once
// The chart canvases: line and bar charts on a shared axis, and the donut with its legend.
// Each repaints only when handed a different list of points.
#include "core/values/chart_data.h"

#include <QWidget>
#include <memory>

namespace kavrel::charts {

using Points = std::shared_ptr<const std::vector<ChartPoint>>;

inline const QColor seriesPalette[8] = {QColor(0x00, 0x54, 0xF8), QColor(0x10, 0xB9, 0x81), QColor(0xF5, 0x9E, 0x0B),
                                  QColor(0x3B, 0x82, 0xF6), QColor(0x00, 0x54, 0xF8), QColor(0xEF, 0x44, 0x44),
                                  QColor(0x14, 0xB8, 0xA6), QColor(0xEC, 0x48, 0x99)};
inline QColor seriesColor(size_t i) { return seriesPalette[i % 8]; }

// A font of `px` logical pixels for `w`.
QFont pixelFont(const QWidget *w, double px, int weight = QFont::Normal);

class XYChart : public QWidget {
  Q_OBJECT
public:
  explicit XYChart(Points points, QWidget *parent = nullptr);
  void setPoints(Points points);
  const Points &points() const { return points_; }
  QSize sizeHint() const override { return {320, 170}; }

protected:
  void paintEvent(QPaintEvent *) override;
  virtual void paintSeries(QPainter &p, double w, double h, double max) = 0;
  // Labels of every labelStep-th point, centred on its x.
  void paintLabels(QPainter &p, const std::vector<double> &xs, double h);

private:
  Points points_;
};

class LineChart final : public XYChart {
  Q_OBJECT
public:
  using XYChart::XYChart;

protected:
  void paintSeries(QPainter &p, double w, double h, double max) override;
};

class BarChart final : public XYChart {
  Q_OBJECT
public:
  using XYChart::XYChart;

protected:
  void paintSeries(QPainter &p, double w, double h, double max) override;
};

class DonutChart final : public QWidget {
  Q_OBJECT
public:
  explicit DonutChart(Points points, QWidget *parent = nullptr);
  void setPoints(Points points);
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  double legendLineHeight() const;
  Points points_;
};

} // namespace kavrel::charts
