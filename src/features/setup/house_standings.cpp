// The cards of the houses screen that compare the houses: the points leaderboard, the points
// distribution with its donut, and the members summary with its filters, totals and pages.
#include "features/common/share_track.h"
#include "features/common/kv_controls.h"
#include "features/common/plain_text.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/setup/houses_setup_screen.h"
#include "features/setup/setup_kit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::setup {

namespace {

// The radius of 5 is half the side, which turns the square label into a circle. QColor::name()
// gives #rrggbb, so any transparency in the colour is dropped.
QLabel *dot(Argb colour, QWidget *parent) {
  auto *d = new QLabel(parent);
  d->setFixedSize(10, 10);
  d->setStyleSheet(u"background: %1; border-radius: 5px;"_s.arg(kvColor(colour).name()));
  return d;
}

} // namespace

// The points donut: a grey ring, then one arc per positive share from the top, clockwise.
class HouseDonut : public QWidget {
public:
  // The parts are percentages already, so the total serves only as the figure in the middle. It is
  // repeated in the accessible name because painted text is invisible to a screen reader.
  HouseDonut(std::vector<std::pair<Argb, double>> parts, qint64 total, QWidget *parent)
      : QWidget(parent), parts_(std::move(parts)), total_(total) {
    setObjectName(u"houseDonut"_s);
    setFixedSize(140, 140);
    setAccessibleName(u"Total Points "_s + QString::number(total));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // With a side of 140 the stroke is 19.6 and the radius 50.4. The pen straddles the radius, so
    // the ring reaches out to 60.2 and stays inside the 70 available.
    const double stroke = side * 0.14;
    const double radius = side / 2 - stroke;
    const QRectF ring(width() / 2.0 - radius, height() / 2.0 - radius, radius * 2, radius * 2);
    // Flat caps end an arc exactly at its angle; round ones would spill over the neighbouring
    // share.
    p.setPen(QPen(kvColor(opaque(0xF1F5F9)), stroke, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    double start = 90; // Qt angles run counter-clockwise from three o'clock
    for (const auto &[colour, pct] : parts_) {
      if (pct <= 0) continue;
      const double sweep = pct / 100.0 * 360.0;
      p.setPen(QPen(kvColor(colour), stroke, Qt::SolidLine, Qt::FlatCap));
      // drawArc takes sixteenths of a degree, and a negative span runs clockwise. A first share of
      // 25% has a sweep of 90, so it is drawn from 1440 with a span of -1440, and the next arc
      // starts at 0, three o'clock.
      p.drawArc(ring, int(start * 16), int(-sweep * 16));
      start -= sweep;
    }
    p.setPen(kvColor(Kv::ink));
    p.setFont(kvFont(20, 800));
    // The two text boxes meet without overlapping: at a height of 140 the figure takes 48 to 74
    // and the caption below it 74 to 90.
    p.drawText(QRectF(0, height() / 2.0 - 22, width(), 26), Qt::AlignCenter, QString::number(total_));
    p.setPen(kvColor(Kv::muted));
    p.setFont(kvFont(10));
    p.drawText(QRectF(0, height() / 2.0 + 4, width(), 16), Qt::AlignCenter, u"Total Points"_s);
  }

private:
  std::vector<std::pair<Argb, double>> parts_;
  qint64 total_;
};

// Bars are measured against the first house of the sorted board, not against the sum of points:
// with a leader at 450, a house with 120 fills about 27% of its track.
QWidget *HousesSetupScreen::leaderboard() {
  auto *inner = new QWidget;
  inner->setObjectName(u"leaderboard"_s);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  const auto board = houseLeaderboard(houses_);
  // At least 1, so that the division below is defined when there are no houses or the best one has
  // no points.
  const double leader = double(std::max<qint64>(1, board.empty() ? 1 : board.front().points));
  // Ranks simply count lines, so houses with equal points get different ranks, in the order
  // houseLeaderboard leaves them.
  int rank = 0;
  for (const House &h : board) {
    auto *line = new QHBoxLayout;
    line->addWidget(textLine(QString::number(++rank), inner, Kv::muted, 13, 700));
    line->addWidget(dot(houseColour(h.color), inner));
    auto *name = textLine(h.name, inner, Kv::ink, 13, 600);
    name->setWordWrap(false);
    name->setFixedWidth(120);
    // Shortened with the label's own font metrics to the fixed width of 120; the tooltip keeps the
    // full name reachable.
    name->setText(name->fontMetrics().elidedText(h.name, Qt::ElideRight, 120));
    name->setToolTip(plainToolTip(h.name));
    line->addWidget(name);
    QWidget *bar = fillBar(double(h.points) / leader, houseColour(h.color), 8, opaque(0xF1F5F9), inner);
    bar->setMinimumWidth(60);
    line->addWidget(bar, 1);
    line->addWidget(textLine(QString::number(h.points) + u" pts"_s, inner, Kv::ink, 13, 700));
    col->addLayout(line);
  }
  return new KvCard(inner, u"Points Leaderboard"_s);
}

// The arcs and the legend both follow the order of houseShares, so reading the legend downwards
// matches going clockwise round the ring from the top.
QWidget *HousesSetupScreen::distribution() {
  auto *inner = new QWidget;
  inner->setObjectName(u"distribution"_s);
  auto *row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  const auto shares = houseShares(houses_);
  std::vector<std::pair<Argb, double>> parts;
  for (const HouseShare &s : shares) parts.push_back({houseColour(s.house.color), s.pct});
  const qint64 total = houseKpis(houses_).points;
  row->addWidget(new HouseDonut(parts, total, inner));
  auto *legend = new QVBoxLayout;
  // With a total of zero the shares are all 0, so the donut shows its bare grey ring. The houses
  // are still listed below this message, at 0.00%.
  if (total == 0) legend->addWidget(textLine(u"No points recorded."_s, inner, Kv::muted));
  for (const HouseShare &s : shares) {
    auto *line = new QHBoxLayout;
    line->addWidget(dot(houseColour(s.house.color), inner));
    auto *text = textLine(s.house.name + u"  "_s + fixedText(s.pct, 2) + u"% ("_s + QString::number(s.house.points) + u")"_s,
                          inner, Kv::ink, 13);
    text->setObjectName(u"shareLine"_s);
    line->addWidget(text, 1);
    legend->addLayout(line);
  }
  legend->addStretch(1);
  row->addLayout(legend, 1);
  return new KvCard(inner, u"Points Distribution"_s);
}

// Builds the card from the current filter, query and page members. The controls do not alter the
// table themselves: they pass a full new set of values to setSummary.
QWidget *HousesSetupScreen::membersSummary() {
  auto *inner = new QWidget;
  inner->setObjectName(u"membersSummary"_s);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  auto *filters = new QHBoxLayout;
  QPointer self(this);
  // The raw value "all" is what houseSummaryRows tests for; the label function changes only what
  // is displayed.
  std::vector<QString> names{u"all"_s};
  for (const House &h : houses_) names.push_back(h.name);
  auto *house = platformSelect<QString>(
      houseFilter_, names, [](const QString &n) { return n == u"all"_s ? u"All Houses"_s : n; },
      [self](const QString &n) {
        // The change is queued so that setSummary runs after the select has finished its own
        // handler. The screen may be destroyed in between, hence the second check of self. The
        // page goes back to 1 because another filter gives a list of another length.
        if (self)
          QMetaObject::invokeMethod(self, [self, n] { if (self) self->setSummary(n, self->levelFilter_, self->query_, 1); },
                                    Qt::QueuedConnection);
      });
  house->setObjectName(u"houseFilter"_s);
  house->setAccessibleName(u"House"_s);
  // Apart from "all", these must be keys that House::counter knows. An unknown key reads as 0
  // there, and houseSummaryRows would then drop all houses.
  const std::vector<QString> levels{u"all"_s, u"senior"_s, u"middle"_s, u"junior"_s};
  auto *level = platformSelect<QString>(
      levelFilter_, levels,
      [](const QString &l) {
        return l == u"senior"_s ? u"VI – XII"_s : l == u"middle"_s ? u"III – V"_s : l == u"junior"_s ? u"I – II"_s : u"All Classes"_s;
      },
      [self](const QString &l) {
        // The house filter and query are read when the queued call runs, not when the level was
        // picked, so a change made in between is kept.
        if (self)
          QMetaObject::invokeMethod(self, [self, l] { if (self) self->setSummary(self->houseFilter_, l, self->query_, 1); },
                                    Qt::QueuedConnection);
      });
  level->setObjectName(u"levelFilter"_s);
  level->setAccessibleName(u"Level"_s);
  filters->addWidget(house, 1);
  filters->addWidget(level, 1);
  col->addLayout(filters);
  // The search field is a member and not created here, so building the card again takes over the
  // same widget, with its text.
  col->addWidget(search_);
  const auto rows = houseSummaryRows(houses_, levelFilter_, houseFilter_, query_);
  const HousePage pg = housePage(rows, page_);
  if (rows.empty()) {
    auto *none = new Note(u"No houses match."_s);
    none->setObjectName(u"noHousesMatch"_s);
    col->addWidget(none);
  } else {
    // The order of the cells must match the headers below and the fixed indices: columns 1 to 7
    // are figures, 7 is the average, and 8 is left empty for the buttons.
    QList<QStringList> cells;
    for (const House &h : pg.rows)
      cells << QStringList{h.name, QString::number(h.members), QString::number(h.senior), QString::number(h.middle),
                           QString::number(h.junior), QString::number(h.male), QString::number(h.female),
                           houseAverage(h.points, h.members), QString()};
    // Totals cover all filtered rows, not just the visible page: with 8 matches, page 2 lists 2
    // houses but still sums 8.
    const HouseTotals t = houseTotals(rows);
    cells << QStringList{u"Total"_s, QString::number(t.members), QString::number(t.senior), QString::number(t.middle),
                         QString::number(t.junior), QString::number(t.male), QString::number(t.female),
                         fixedText(t.average, 2), QString()};
    auto *table = new KvTable({u"House"_s, u"Members"_s, u"VI – XII"_s, u"III – V"_s, u"I – II"_s, u"Male"_s, u"Female"_s,
                               u"Avg. Points"_s, u"Actions"_s},
                              cells, {}, inner);
    table->setObjectName(u"summaryTable"_s);
    QTableWidget *grid = table->table();
    for (int r = 0; r < grid->rowCount(); ++r) {
      for (int c = 1; c <= 7; ++c)
        if (auto *item = grid->item(r, c)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      const bool total = r == grid->rowCount() - 1;
      for (int c = 0; c < grid->columnCount(); ++c)
        if (auto *item = grid->item(r, c); item && (total || c == 7)) {
          QFont f = item->font();
          f.setBold(true);
          item->setFont(f);
        }
      // The last row is the total and has no house behind it; going on would index pg.rows past
      // its end.
      if (total) continue;
      // A copy, because the button handlers below keep it after this function's page data is gone.
      // It also relies on the table keeping the order of the cells.
      const House h = pg.rows[std::size_t(r)];
      if (auto *item = grid->item(r, 0)) {
        QPixmap swatch(10, 10);
        swatch.fill(kvColor(houseColour(h.color)));
        item->setIcon(QIcon(swatch));
      }
      auto *buttons = new QWidget;
      auto *line = new QHBoxLayout(buttons);
      line->setContentsMargins(4, 0, 4, 0);
      auto *eye = new QToolButton(buttons);
      eye->setObjectName(u"viewHouse"_s);
      eye->setIcon(kvKeyIcon(u"eye"_s, kvColor(Kv::brand)));
      eye->setToolTip(u"View"_s);
      eye->setAccessibleName(u"View "_s + h.name);
      eye->setAutoRaise(true);
      connect(eye, &QToolButton::clicked, this, [this, h] { view(h); });
      auto *plus = new QToolButton(buttons);
      plus->setObjectName(u"assignHouse"_s);
      plus->setIcon(kvKeyIcon(u"users"_s, kvColor(Kv::brand)));
      plus->setToolTip(u"Assign"_s);
      plus->setAccessibleName(u"Assign students to "_s + h.name);
      plus->setAutoRaise(true);
      // Taken from busy_ at the moment the table is built; this function does not update the
      // button when the flag changes later.
      plus->setEnabled(!busy_);
      connect(plus, &QToolButton::clicked, this, [this, h] { assign(h); });
      line->addWidget(eye);
      line->addWidget(plus);
      grid->setCellWidget(r, 8, buttons);
    }
    grid->resizeColumnsToContents();
    // Runs after the columns were fitted to their contents: a fitted width of 60 becomes 76, and
    // one of 40 is raised to 64. The name column is left out because it stretches over the
    // remaining width.
    for (int c = 1; c < grid->columnCount(); ++c) grid->setColumnWidth(c, std::max(grid->columnWidth(c) + 16, 64));
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Room for the header and all rows, which are at most six houses and the total, so the table
    // asks for its full height.
    grid->setMinimumHeight(grid->horizontalHeader()->height() + grid->rowCount() * grid->verticalHeader()->defaultSectionSize() + 24);
    col->addWidget(table);
  }
  auto *footer = new QHBoxLayout;
  // With no match the page reports 0 for both ends, giving "Showing 0 to 0 of 0 houses".
  auto *showing = textLine(u"Showing "_s + QString::number(pg.first) + u" to "_s + QString::number(pg.last) + u" of "_s +
                               QString::number(rows.size()) + u" houses"_s,
                           inner, Kv::muted, 12);
  showing->setObjectName(u"summaryShowing"_s);
  footer->addWidget(showing, 1);
  auto *prev = new QToolButton(inner);
  prev->setObjectName(u"previousPage"_s);
  prev->setText(u"‹"_s);
  prev->setToolTip(u"Previous"_s);
  prev->setAccessibleName(u"Previous"_s);
  prev->setEnabled(pg.page > 1);
  // The page after clamping, not page_. If page_ is 5 but only 2 pages remain, page 2 is shown and
  // Previous leads to 1 and not to 4.
  const int shownPage = pg.page;
  connect(prev, &QToolButton::clicked, this, [this, shownPage] { setSummary(houseFilter_, levelFilter_, query_, shownPage - 1); });
  auto *pageText = textLine(QString::number(pg.page) + u" of "_s + QString::number(pg.pages), inner, Kv::ink, 12, 600);
  pageText->setObjectName(u"summaryPage"_s);
  pageText->setWordWrap(false);
  auto *next = new QToolButton(inner);
  next->setObjectName(u"nextPage"_s);
  next->setText(u"›"_s);
  next->setToolTip(u"Next"_s);
  next->setAccessibleName(u"Next"_s);
  next->setEnabled(pg.page < pg.pages);
  connect(next, &QToolButton::clicked, this, [this, shownPage] { setSummary(houseFilter_, levelFilter_, query_, shownPage + 1); });
  footer->addWidget(prev);
  footer->addWidget(pageText);
  footer->addWidget(next);
  col->addLayout(footer);
  return new KvCard(inner, u"House Members Summary"_s);
}

} // namespace kavrel::setup
