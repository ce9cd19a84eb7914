#pragma once
// One chart of an analytics report as a titled card: a line chart, a bar chart or a donut
// with its legend, or "No data.".
#include "core/values/json.h"

#include <QWidget>

namespace kavrel {

class ReportChartCard : public QWidget {
  Q_OBJECT
public:
  explicit ReportChartCard(const Json &chart, QWidget *parent = nullptr);
  const QString &kind() const { return kind_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QString kind_;
};

} // namespace kavrel
