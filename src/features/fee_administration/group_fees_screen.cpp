/*
 * Shows the fee figures of several campuses for a date range: totals, a block per campus ranked by
 * collection rate, and a strip of monthly bars. fetch asks for the range and returns the reply or
 * throws; present keeps it in reply_ and rebuilds the page from it. The line under the range bar
 * and the export read reply_ as well, so they do nothing until a first reply is in. The free
 * functions turn reply values into rows, labels and bar heights without touching the screen.
 */
#include "core/values/month_names.h"
#include "core/values/clock.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/table_export.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::fees_extra {

namespace {

// A campus with no rate gives -1, below a real rate of 0, so it ranks after a campus that billed
// but collected nothing.
double rateOf(const Json &c) {
  const Json r = c.value("collection_rate", Json());
  return r.is_null() ? -1 : fxNum(r);
}

// One month's bar standing on its label.
class MonthBar : public QWidget {
public:
  MonthBar(double height, QString label) : height_(height), label_(std::move(label)) { setFixedSize(44, 130 + 22); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // y grows downwards, so the top edge is 130 less the height and the foot stays at 130: a
    // height of 65 covers 65 to 130, with the label starting just below.
    const QRectF bar(10, 130 - height_, 24, height_);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(Kv::brand));
    if (height_ > 0) p.drawRoundedRect(bar, 4, 4);
    p.setPen(QColor::fromRgba(Kv::muted));
    p.setFont(font());
    p.drawText(QRectF(0, 132, width(), 20), Qt::AlignCenter, label_);
  }

private:
  double height_;
  QString label_;
};

} // namespace

// The year starts on 1 April. 15 February 2025 gives 1 April 2024, while 1 April 2025 gives that
// same day.
QDate financialYearStart(QDate today) { return QDate(today.month() < 4 ? today.year() - 1 : today.year(), 4, 1); }

// Highest rate first. The sort is stable, so campuses with equal rates keep the order of the
// reply; a reply that is no object gives an empty list.
std::vector<Json> rankedCampuses(const Json &reply) {
  auto out = fxList(reply.is_object() ? reply.value("campuses", Json()) : Json());
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return rateOf(a) > rateOf(b); });
  return out;
}

QStringList groupHeader() {
  return {u"Campus"_s, u"Type"_s, u"Students"_s, u"Billed"_s, u"Collected"_s, u"Collection %"_s, u"Concessions"_s, u"Outstanding"_s, u"Overdue"_s,
          u"Overdue invoices"_s};
}

// The keys follow the column order of groupHeader, so the two must change together. Cells hold the
// reply's own text, not the formatted money of the screen, and rows stay in reply order, not
// ranked.
QList<QStringList> groupRows(const Json &reply) {
  QList<QStringList> out;
  for (const Json &c : fxList(reply.value("campuses", Json()))) {
    QStringList row;
    for (const char *k : {"name", "kind", "students", "billed", "collected", "collection_rate", "concession", "outstanding", "overdue", "overdue_invoices"})
      row << fxText(c, k);
    out << row;
  }
  return out;
}

// "2025-04-01" gives the short name of April and "25"; the padding keeps 2005 as "05". A text that
// is no date, or is not ten characters long, comes back unchanged.
QString monthStripLabel(const QString &month) {
  const auto d = parseIsoDate(month);
  if (!d || month.size() != 10) return month;
  return shortMonthName(d->month()) + u' ' + QString::number(d->year() % 100).rightJustified(2, u'0');
}

// Scales against the largest month in a space of 130 pixels. With a top of 200, an amount of 50
// gives 32.5, while 1 would give 0.65 and is raised to 4 so that it can still be seen. Zero and
// negative amounts get no bar.
double monthBarHeight(double amount, double top) {
  if (amount <= 0) return 0;
  return std::clamp(amount / top * 130.0, 4.0, 130.0);
}

GroupFeesScreen::GroupFeesScreen(QWidget *parent)
    : FxRangeScreen(u"Group Fee Analytics"_s, u"Export"_s, fxIso(financialYearStart(Clock::today())), fxToday(), u"From"_s, parent) {
  setObjectName(u"groupFeesScreen"_s);
  drawRange();
}

void GroupFeesScreen::addUnderBar(QVBoxLayout *col) {
  if (!reply_) return;
  const size_t n = fxList(reply_->value("campuses", Json())).size();
  col->addWidget(fxLabel(QString::number(n) + (n == 1 ? u" campus"_s : u" campuses"_s) + u" where you are principal or accountant."_s,
                         Kv::secondary, 400, 13));
}

QCoro::Task<Json> GroupFeesScreen::fetch() {
  ApiClient &base = fxClient(this);
  ApiClient &c = freshRead() ? base.fresh() : base;
  const QString path = u"/api/payments/group/fees?from="_s + encodeComponent(from_) + u"&to="_s + encodeComponent(to_);
  auto call = fxTryObject(c.get(path), u"Could not load the campuses"_s);
  const FxOutcome out = co_await std::move(call);
  // The failure's sentence is thrown on as an error with status 0, so fetch ends in either an
  // object or an exception.
  if (!out.ok()) throw ApiError(0, out.error);
  co_return *out.reply;
}

void GroupFeesScreen::present(const Json &r) {
  // Stored before drawRange, because addUnderBar counts the campuses in reply_.
  reply_ = r;
  drawRange();
  const auto campuses = rankedCampuses(r);
  exportButton_->setVisible(!campuses.empty());
  fxClear(box_);
  if (campuses.size() == 1)
    box_->addWidget(new FxBanner(u"Only one campus is linked to your sign-in. A trust's other campuses appear here once you are added to them as principal or accountant."_s,
                                 FxTone::slate));
  const Json t = r.value("total", Json::object());
  // A null rate is shown as a dash, which keeps "nothing to measure" apart from 0%.
  const Json rate = t.value("collection_rate", Json());
  box_->addWidget(new KpiRow({new KpiTile(u"Students"_s, fxText(t, "students").isEmpty() ? u"0"_s : fxText(t, "students")),
                              new KpiTile(u"Billed"_s, fxInr(t.value("billed", Json()))), new KpiTile(u"Collected"_s, fxInr(t.value("collected", Json()))),
                              new KpiTile(u"Collection rate"_s, rate.is_null() ? u"—"_s : textOf(rate) + u"%"_s),
                              new KpiTile(u"Outstanding"_s, fxInr(t.value("outstanding", Json()))),
                              new KpiTile(u"Overdue"_s, fxInr(t.value("overdue", Json())))}));
  auto *list = new QWidget;
  auto *lcol = new QVBoxLayout(list);
  lcol->setContentsMargins(0, 0, 0, 0);
  bool first = true;
  for (const Json &c : campuses) {
    if (!first) lcol->addWidget(fxRule());
    first = false;
    lcol->addWidget(fxLabel(fxText(c, "name"), Kv::ink, 800));
    QString grey = fxText(c, "kind") == u"college" ? u"College"_s : u"School"_s;
    if (!fxText(c, "city").isEmpty()) grey += u" · "_s + fxText(c, "city");
    grey += u" · you are "_s + fxText(c, "role") + u" · "_s + fxText(c, "students") + u" students"_s;
    lcol->addWidget(fxLabel(grey, Kv::muted, 400, 12.5));
    const Json cr = c.value("collection_rate", Json());
    if (cr.is_null()) {
      lcol->addWidget(fxLabel(u"Nothing billed"_s, Kv::muted, 400, 12.5));
    } else {
      auto *row = new QHBoxLayout;
      auto *bar = new QProgressBar;
      bar->setRange(0, 1000);
      // The bar counts in tenths of a percent: 87.5 becomes 875 of 1000. A rate above 100 fills
      // the bar and no more, while the label beside it shows the figure as sent.
      bar->setValue(int(std::clamp(fxNum(cr) / 100.0, 0.0, 1.0) * 1000));
      bar->setTextVisible(false);
      bar->setMaximumHeight(6);
      bar->setAccessibleName(u"Collection rate"_s);
      row->addWidget(bar, 1);
      row->addWidget(fxLabel(textOf(cr) + u"%"_s, Kv::ink, 700, 13));
      lcol->addLayout(row);
    }
    lcol->addWidget(fxLine(u"Billed"_s, fxInr(c.value("billed", Json()))));
    lcol->addWidget(fxLine(u"Collected"_s, fxInr(c.value("collected", Json()))));
    lcol->addWidget(fxLine(u"Concessions"_s, fxInr(c.value("concession", Json()))));
    lcol->addWidget(fxLine(u"Outstanding"_s, fxInr(c.value("outstanding", Json()))));
    QString overdue = u"Overdue"_s;
    // A count that cannot be read as a whole number falls back to 0, and then the label has no
    // bracket.
    const qint64 n = wholeNumber(fxNum(c.value("overdue_invoices", Json()))).value_or(0);
    if (n >= 1) overdue += u" ("_s + QString::number(n) + u" invoice"_s + (n == 1 ? QString() : u"s"_s) + u")"_s;
    const bool late = fxNum(c.value("overdue", Json())) > 0;
    lcol->addWidget(fxLine(overdue, fxInr(c.value("overdue", Json())), late, late ? std::optional<Argb>(fxColours(FxTone::danger).text) : std::nullopt));
  }
  box_->addWidget(fxCard(list, u"By campus"_s));
  QStringList months;
  if (r.contains("months") && r["months"].is_array())
    for (const Json &m : r["months"]) months << textOf(m);
  // Without months the page ends after the campus card.
  if (months.isEmpty()) return;
  std::vector<double> amounts;
  if (r.contains("by_month") && r["by_month"].is_array())
    for (const Json &a : r["by_month"]) amounts.push_back(fxNum(a));
  // Starting at 1 keeps the division in monthBarHeight away from zero when no month has any
  // collection.
  double top = 1;
  for (double a : amounts) top = std::max(top, a);
  auto *strip = new QWidget;
  auto *srow = new QHBoxLayout(strip);
  srow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < months.size(); ++i) {
    // Amounts match months by position; a month past the end of the amounts counts as 0.
    const double a = size_t(i) < amounts.size() ? amounts[size_t(i)] : 0;
    auto *bar = new MonthBar(monthBarHeight(a, top), monthStripLabel(months[i]));
    bar->setFont(kvFont(11));
    // The bar itself paints no figure, so the tooltip and the accessible name carry the amount.
    bar->setToolTip(plainToolTip(monthStripLabel(months[i]) + u": "_s + fxInr(Json(a))));
    bar->setAccessibleName(bar->toolTip());
    srow->addWidget(bar);
  }
  srow->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setWidget(strip);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // 152 is the fixed height of a MonthBar, 130 for the bar and 22 for its label; the other 20
  // leave room for a horizontal scroll bar.
  scroll->setFixedHeight(152 + 20);
  scroll->setProperty("sideways", true); // the months scroll sideways on a phone
  box_->addWidget(fxCard(scroll, u"Collected each month, all campuses"_s));
}

QCoro::Task<void> GroupFeesScreen::exportCampuses() {
  if (!reply_) co_return;
  // A copy, since a reload during the save may replace reply_.
  const Json r = *reply_;
  // The dates come from the reply, so the name states the period of the exported rows even if the
  // range fields have changed since.
  const QString name = u"group-fees-"_s + fxText(r, "from") + u"-"_s + fxText(r, "to") + u".csv"_s;
  auto saving = exportCsv(this, name, groupHeader(), groupRows(r));
  co_await std::move(saving);
}

} // namespace kavrel::fees_extra
