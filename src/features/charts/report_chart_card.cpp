/*
 * Builds a titled card from one chart's JSON and paints the white rounded frame behind it. The
 * constructor reads type, title and points once and picks the body widget from them; nothing is
 * updated later, so different data needs a new card. The layout margins and the painted frame have
 * to match, since both leave the same 12 px strip free at the bottom.
 */
#include "features/charts/report_chart_card.h"

#include "features/charts/chart_painters.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kavrel {

ReportChartCard::ReportChartCard(const Json &chart, QWidget *parent) : QWidget(parent) {
  setObjectName(u"reportChartCard"_s);
  const Json type = chart.is_object() ? chart.value("type", Json()) : Json();
  // A missing or null type counts as "line", and an unknown type also ends up as a line chart
  // below, though kind() keeps the text as given. The kind is kept even when there are no points
  // to draw.
  kind_ = type.is_null() ? u"line"_s : textOf(type);
  auto points = std::make_shared<const std::vector<ChartPoint>>(chartPoints(chart));

  auto *layout = new QVBoxLayout(this);
  // 14 inside the card, 12 below it.
  layout->setContentsMargins(14, 14, 14, 14 + 12);
  layout->setSpacing(12);
  const Json title = chart.is_object() ? chart.value("title", Json()) : Json();
  auto *heading = new QLabel(title.is_null() ? QString() : textOf(title), this);
  heading->setObjectName(u"chartTitle"_s);
  heading->setFont(charts::pixelFont(this, 13.5, QFont::ExtraBold));
  QPalette pal = heading->palette();
  pal.setColor(QPalette::WindowText, QColor(0x0B, 0x12, 0x20));
  heading->setPalette(pal);
  heading->setWordWrap(true);
  layout->addWidget(heading);

  QWidget *body = nullptr;
  if (points->empty()) {
    auto *none = new QLabel(u"No data."_s, this);
    none->setFont(charts::pixelFont(this, 12));
    QPalette np = none->palette();
    np.setColor(QPalette::WindowText, QColor(0x6B, 0x76, 0x90));
    none->setPalette(np);
    body = none;
  } else if (kind_ == u"donut"_s) {
    body = new charts::DonutChart(points, this);
  } else if (kind_ == u"bar"_s) {
    body = new charts::BarChart(points, this);
  } else {
    body = new charts::LineChart(points, this);
  }
  body->setObjectName(u"chartBody"_s);
  layout->addWidget(body);
}

void ReportChartCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixels centre the 1 px border on the pixel grid. The bottom takes 12 more, matching
  // the extra 12 in the layout's bottom margin, so the gap below the card stays unpainted.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -12.5);
  p.setPen(QPen(QColor(0xE3, 0xEA, 0xF8), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(card, 16, 16);
}

} // namespace kavrel
