/*
 * Checks the chart code at two levels: the geometry and label functions against worked numbers,
 * and the report card by rendering it to an image and counting pixels of an exact colour. The
 * input is either a short list built from plain values or JSON parsed in the test. Rendered cards
 * are also saved as PNG files under the system's temporary directory, so a run leaves pictures
 * behind. The last test works on a chart widget directly and checks which shared list it holds.
 */
#include "features/charts/chart_geometry.h"
#include "features/charts/chart_painters.h"
#include "features/charts/report_chart_card.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::charts;

namespace {
// Labels count from one, so {1, 1, 2} becomes P1, P2 and P3.
std::vector<ChartPoint> pts(std::initializer_list<double> values) {
  std::vector<ChartPoint> out;
  int i = 0;
  for (double v : values) out.push_back({u"P"_s + QString::number(++i), v});
  return out;
}

// Where the rendered cards go, so that one can be looked at.
QString pngDir() {
  // The lambda runs on the first call alone, so the folder is made once and later calls reuse the
  // path.
  static const QString dir = [] {
    const QString d = QDir::temp().filePath(u"kavrel_charts"_s);
    QDir().mkpath(d);
    return d;
  }();
  return dir;
}

QImage renderCard(const char *json, const QString &name) {
  ReportChartCard card(Json::parse(json));
  card.resize(420, card.sizeHint().height());
  // Must be set before show(): the card is then laid out and counts as visible, but no window
  // appears.
  card.setAttribute(Qt::WA_DontShowOnScreen);
  card.show();
  // Twice the card's size at a pixel ratio of 2, so the card still paints in its own coordinates
  // and a width of 420 fills 840 pixels.
  QImage img(card.size() * 2, QImage::Format_ARGB32);
  img.setDevicePixelRatio(2);
  // A new QImage holds undefined pixels, which could otherwise match a counted colour.
  img.fill(Qt::transparent);
  card.render(&img);
  img.save(QDir(pngDir()).filePath(name + u".png"_s));
  return img;
}
} // namespace

TEST(ChartGeometry, AxisAndLabels) {
  const double h = axisHeight;
  EXPECT_EQ(chartMax(pts({0, 0})), 1);
  EXPECT_EQ(compactNumber(gridValue(0, 1)), u"1"_s);
  EXPECT_EQ(compactNumber(gridValue(2, 1)), u"0.5"_s);
  EXPECT_EQ(compactNumber(gridValue(4, 1)), u"0"_s);
  EXPECT_DOUBLE_EQ(pointY(0, 1, h), baseline(h)); // zero values lie on the baseline
  EXPECT_DOUBLE_EQ(gridY(0, h), 6);
  EXPECT_DOUBLE_EQ(gridY(4, h), h - 22);
  // A single point sits mid-plot: 40 + 256 / 2 = 168.
  EXPECT_DOUBLE_EQ(lineX(0, 1, 300), 40 + (300 - 44) / 2.0);
  EXPECT_DOUBLE_EQ(lineX(3, 4, 344), 340);
  EXPECT_EQ(labelStep(13), 3); // labels on 1, 4, 7, 10, 13
  EXPECT_EQ(labelStep(6), 1);
  EXPECT_EQ(labelStep(0), 1);
}

TEST(ChartGeometry, BarsAndDonut) {
  EXPECT_DOUBLE_EQ(barSlot(2, 300), 130);
  EXPECT_DOUBLE_EQ(barSpan(0, 2, 300).width, 28);
  EXPECT_DOUBLE_EQ(barSpan(1, 2, 300).centre, 36 + 130 + 65);
  // Ten bars get slots of 26 and are 15.6 wide. With two bars the same share of 130 would be 78,
  // yet the width above stays at 28.
  EXPECT_DOUBLE_EQ(barSpan(0, 10, 300).width, 0.6 * 26);

  const auto sweeps = donutSweeps(pts({1, 1, 2}));
  ASSERT_EQ(sweeps.size(), 3u);
  EXPECT_DOUBLE_EQ(sweeps[0], 90);
  EXPECT_DOUBLE_EQ(sweeps[2], 180);
  EXPECT_EQ(legendFigure(2, 4), u"2 · 50%"_s);
  EXPECT_EQ(legendFigure(1, 4), u"1 · 25%"_s);
  EXPECT_TRUE(donutSweeps(pts({0, 0})).empty());
  EXPECT_EQ(legendFigure(0, 0), u"0"_s);
}

TEST(ReportChartCard, EachKindPaints) {
  const QImage line = renderCard(R"({"type":"line","title":"Admissions","points":[{"label":"Apr","value":12},
    {"label":"May","value":30},{"label":"Jun","value":"18"},{"label":"Jul","value":44}]})", u"line"_s);
  const QImage bar = renderCard(R"({"type":"bar","title":"Fees by class","points":[{"label":"VI","value":250000},
    {"label":"VII","value":180000},{"label":"VIII","value":99999}]})", u"bar"_s);
  const QImage donut = renderCard(R"({"type":"donut","title":"Collection","segments":[{"label":"Paid","value":1},
    {"label":"Due","value":1},{"label":"Waived","value":2}]})", u"donut"_s);
  const QImage none = renderCard(R"({"type":"bar","title":"Nothing yet"})", u"none"_s);
  for (const QImage *img : {&line, &bar, &donut, &none}) EXPECT_FALSE(img->isNull());

  auto count = [](const QImage &img, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) == c) ++n;
    return n;
  };
  // The match is exact, so blended edge pixels do not count.
  const QColor blue(0x00, 0x54, 0xF8), green(0x10, 0xB9, 0x81), amber(0xF5, 0x9E, 0x0B);
  EXPECT_GT(count(line, blue), 100);
  EXPECT_GT(count(bar, green), 100);  // the second bar
  EXPECT_GT(count(donut, amber), 100); // the third arc
  EXPECT_EQ(count(none, blue), 0);

  ReportChartCard empty(Json::parse(R"({"title":"x","points":[]})"));
  auto *body = empty.findChild<QLabel *>(u"chartBody"_s);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->text(), u"No data."_s);
  // An unknown type falls back to the line chart.
  EXPECT_EQ(ReportChartCard(Json::parse(R"({"type":"pie","points":[{"value":1}]})")).findChild<LineChart *>() != nullptr, true);
}

TEST(ReportChartCard, RepaintsOnlyForANewList) {
  auto points = std::make_shared<const std::vector<ChartPoint>>(pts({1, 2}));
  BarChart chart(points);
  chart.setPoints(points);
  EXPECT_EQ(chart.points(), points);
  // Equal values in a second list: the check compares pointers, so the chart must hold the list
  // set last.
  auto other = std::make_shared<const std::vector<ChartPoint>>(pts({1, 2}));
  chart.setPoints(other);
  EXPECT_EQ(chart.points(), other);
}
