/*
 * Draws the management dashboard for a date range: key figures, a monthly cash-flow chart, class
 * margins that open into a list of students, and admission costs. Picked dates stay in from_ and
 * to_ until showRange() copies them into shown_, which the request uses; the reply then passes
 * through draw() to body(), which builds the cards anew on every draw. The open class's panel is
 * the exception: it loads its own reply, and draw() lifts it out of the old page so that
 * classRow() can put it into the new one. The amounts come from the server, and the code here
 * formats, colours and scales them.
 */
#include "features/finance_ledger/owner_dashboard_screen.h"

#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/tap_frame.h"
#include "features/common/one_line_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::finance_ledger {

namespace {

constexpr Argb kRose = opaque(0xE11D48);
constexpr Argb kGreen = opaque(0x047857);
constexpr Argb kAmber = opaque(0xB45309);
constexpr Argb kOutBar = opaque(0xFB7185);

QLabel *wrapped(const QString &text, Argb colour = Kv::ink, int weight = 400, double size = 14) {
  auto *l = ledgerLabel(text, colour, weight, size);
  l->setWordWrap(true);
  return l;
}

// A missing member, or one of another type, becomes an empty object, so callers can use value(),
// n() and rows() on the result without testing it first. The result is a copy.
Json objectAt(const Json &j, const char *key) {
  if (!j.is_object()) return Json::object();
  const auto it = j.find(key);
  return it != j.end() && it->is_object() ? *it : Json::object();
}

// An explicit null counts as missing, while 0 counts as present. The order of the tests matters: a
// const Json must be an object that holds the key before it is indexed.
bool has(const Json &j, const char *key) { return j.is_object() && j.contains(key) && !j[key].is_null(); }

// A count as the server sends it, 0 when missing.
QString countTextOwnerDashboard(const Json &j, const char *key) { return has(j, key) ? s(j, key) : u"0"_s; }

// A tile of this dashboard: the label, the value on one line in its tone, a grey line below.
QWidget *kpi(const QString &label, const QString &value, const QString &below, Argb tone) {
  auto *inner = new QWidget;
  inner->setObjectName(u"ownerKpi"_s);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(14, 12, 14, 12);
  col->setSpacing(4);
  auto *l = wrapped(label, Kv::muted, 500, 11.5);
  col->addWidget(l);
  auto *v = new OneLineText(value, kvFont(17, 800), tone);
  v->setObjectName(u"ownerKpiValue"_s);
  col->addWidget(v);
  if (!below.isEmpty()) {
    auto *b = wrapped(below, Kv::muted, 400, 11.5);
    b->setObjectName(u"ownerKpiBelow"_s);
    // Room for two lines of text and 4 pixels more: with a line spacing of 14 the limit is 32, and
    // a longer text is cut off there instead of making the tile taller.
    b->setMaximumHeight(b->fontMetrics().lineSpacing() * 2 + 4);
    col->addWidget(b);
  }
  // Takes up the spare height, so the texts stay at the top when the tile is made taller than its
  // content.
  col->addStretch(1);
  // Joins the separate labels into one phrase for screen readers, such as "Fees overdue: ₹500.00,
  // past the due date, unpaid". Without a lower line the comma is left out too.
  inner->setAccessibleName(label + u": "_s + value + (below.isEmpty() ? QString() : u", "_s + below));
  return new KvTile(inner, {0, 0, 0, 0});
}

QWidget *info(const QString &text) {
  auto *box = new QWidget;
  box->setObjectName(u"ownerInfo"_s);
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(0, 4, 0, 0);
  row->setSpacing(8);
  auto *icon = new QLabel;
  icon->setPixmap(kvKeyPixmap(u"circle"_s, kvColor(Kv::muted), 14));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto *t = wrapped(text, Kv::muted, 400, 12);
  t->setObjectName(u"ownerInfoText"_s);
  row->addWidget(t, 1);
  return box;
}

QWidget *card(const QString &title, const QList<QWidget *> &children, const QString &name) {
  auto *inner = new QWidget;
  inner->setObjectName(name);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  for (QWidget *w : children) col->addWidget(w);
  return new KvCard(inner, title);
}

// The monthly money in and out as pairs of bars; holding or hovering a bar names its amount.
class Bars : public QWidget {
public:
  // scale_ is computed from the member months_, since the parameter has already been moved from.
  // This relies on months_ being declared before scale_, because members are initialised in the
  // order of declaration.
  explicit Bars(std::vector<Json> months) : months_(std::move(months)), scale_(barScale(months_)) {
    setObjectName(u"ownerBars"_s);
    setFixedHeight(170);
    setMouseTracking(true);
    setAccessibleName(u"Money in and out by month"_s);
  }
  // Painting and hit testing both read column_, so the width of the widget has to change together
  // with it. Twelve months at 44 make the chart 528 wide.
  void setColumn(int width) {
    column_ = width;
    setFixedWidth(column_ * int(months_.size()));
    update();
  }

protected:
  bool event(QEvent *e) override {
    // Tooltips are answered here because the text depends on the bar under the pointer. Between
    // two bars the old tip is hidden, so it does not go on naming a bar the pointer has left.
    if (e->type() == QEvent::ToolTip) {
      auto *help = static_cast<QHelpEvent *>(e);
      if (const auto hit = barAt(help->pos())) QToolTip::showText(help->globalPos(), plainToolTip(*hit), this);
      else QToolTip::hideText();
      return true;
    }
    return QWidget::event(e);
  }
  void mousePressEvent(QMouseEvent *e) override {
    if (const auto hit = barAt(e->position().toPoint())) QToolTip::showText(mapToGlobal(e->position().toPoint()), plainToolTip(*hit), this);
  }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(kvFont(10.5));
    // The bars stand on y = 150. The tallest is 140, which leaves 10 pixels free above it and 20
    // below the line for the month label.
    const int base = 150;
    for (size_t i = 0; i < months_.size(); ++i) {
      const QRect col(int(i) * column_, 0, column_, height());
      const double in = barHeight(n(months_[i], "money_in"), scale_);
      const double out = barHeight(n(months_[i], "money_out"), scale_);
      // A pair is 27 wide: a bar of 12, a gap of 3 and a bar of 12. Going back 13.5 from the
      // middle centres the pair in its column.
      const double left = col.center().x() - 13.5;
      drawBar(p, QRectF(left, base - in, 12, in), Kv::okText);
      drawBar(p, QRectF(left + 15, base - out, 12, out), kOutBar);
      p.setPen(kvColor(Kv::muted));
      p.drawText(QRect(col.left(), base + 2, column_, 18), Qt::AlignHCenter | Qt::AlignTop, monthLabel(s(months_[i], "month")));
    }
  }

private:
  static void drawBar(QPainter &p, const QRectF &r, Argb colour) {
    if (r.height() <= 0) return;
    QPainterPath path;
    const double radius = std::min(4.0, r.height() / 2);
    // The shape reaches one radius below the bar and the clip cuts that part off, so the top
    // corners are round and the foot is square. A bar 100 high gets radius 4 and a shape of 104;
    // one 2 high gets radius 1. save() and restore() keep the clip from affecting what is drawn
    // next.
    path.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
    p.save();
    p.setClipRect(r);
    p.fillPath(path, kvColor(colour));
    p.restore();
  }
  // Only x is tested, so pointing above a short bar still names it, and a month with a zero amount
  // can be read too. With columns of 44, x = 60 falls in column 1, whose "In" bar runs from 52.5
  // to 64.5; x = 66 lies in the gap and gives nothing.
  std::optional<QString> barAt(QPoint at) const {
    if (column_ <= 0) return std::nullopt;
    const int i = at.x() / column_;
    if (i < 0 || i >= int(months_.size())) return std::nullopt;
    const double left = i * column_ + column_ / 2.0 - 13.5;
    if (at.x() >= left && at.x() < left + 12) return u"In "_s + money(n(months_[size_t(i)], "money_in"));
    if (at.x() >= left + 15 && at.x() < left + 27) return u"Out "_s + money(n(months_[size_t(i)], "money_out"));
    return std::nullopt;
  }
  std::vector<Json> months_;
  double scale_;
  int column_ = 44;
};

// The chart in its sideways-scrolling strip; the columns share the width it is given.
class BarStrip : public QScrollArea {
public:
  // count_ must be read before the months are moved into the chart, so it has to stay declared
  // ahead of bars_.
  explicit BarStrip(std::vector<Json> months) : count_(int(months.size())), bars_(new Bars(std::move(months))) {
    setObjectName(u"ownerBarStrip"_s);
    setProperty("sideways", true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(bars_);
    setWidgetResizable(false);
    setFixedHeight(170 + 14);
    setMinimumWidth(0);
    // With the Ignored policy the chart's full width does not push the page wider; the strip takes
    // the width it is given and scrolls the rest.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bars_->setColumn(44);
  }
  QSize sizeHint() const override { return {count_ * 44, 184}; }

protected:
  void resizeEvent(QResizeEvent *e) override {
    QScrollArea::resizeEvent(e);
    // A viewport 600 wide with 12 months gives columns of 50, which fill it exactly. At 300 the
    // share would be 25, so the minimum of 44 applies and the chart scrolls.
    bars_->setColumn(barColumnWidth(viewport()->width(), count_));
  }

private:
  int count_;
  Bars *bars_;
};

} // namespace

double barScale(const std::vector<Json> &months) {
  // Both directions share one scale, so their bars can be compared. Starting at 1 keeps
  // barHeight() from dividing by zero when there are no months or every amount is 0.
  double scale = 1;
  for (const Json &m : months) scale = std::max({scale, n(m, "money_in"), n(m, "money_out")});
  return scale;
}

// With a scale of 200, an amount of 50 is 0.25 of the full 140 and gives 35. A negative amount
// gives 0, for which no bar is drawn.
double barHeight(double amount, double scale) { return std::clamp(amount / scale * 140.0, 0.0, 140.0); }

// Without months the minimum is returned before the division. Three months in 900 pixels would get
// 300 each and are held to 80.
int barColumnWidth(int available, int months) { return months <= 0 ? 44 : std::clamp(available / months, 44, 80); }

QString cashFlowNote(const Json &reply) {
  // The reply must be an object here, because value() is called on it directly below.
  const Json cash = objectAt(reply, "cash_flow");
  const Json fees = objectAt(reply, "collections");
  QString text = u"From the ledger: money into and out of cash and bank accounts (transfers between them are left out), starting from "_s +
                 money(n(cash, "opening")) + u" on "_s + fmtDay(reply.value("from", Json())) + u"."_s;
  // Collected fees without a counted payment would seem to contradict the cash flow, so the text
  // explains the difference. A missing payments_counted reads as 0 and brings up the same
  // explanation.
  if (n(fees, "collected") > 0 && n(fees, "payments_counted") == 0)
    text += u" The fees marked paid on invoices in this period have no payment records, so they are not in the cash flow; fees collected "
            u"through Fees > Student Fee Payment are."_s;
  return text;
}

QString classCostNote(const Json &reply) {
  QString text = u"Costs are the period's expenditure in the ledger ("_s + money(n(reply, "expenditure")) + u") shared equally over the "_s +
                 countTextOwnerDashboard(reply, "active_students") + u" active students in a class"_s;
  // The share per student is taken from the reply and not divided here. When it is missing or null
  // the phrase is left out, where formatting it anyway would claim a cost of ₹0.00.
  if (has(reply, "per_student_cost")) text += u", "_s + money(n(reply, "per_student_cost")) + u" each"_s;
  return text + u". Margin is fees collected less that share. Open a class to see each student."_s;
}

QString admissionsNote(const Json &a) {
  // Spending that is missing reads as 0, so it also selects the text on how to record it.
  const QString first =
      n(a, "marketing_spend") == 0
          ? u"No admissions marketing spending is recorded in this period. Record it as a payment to Advertising & Admission Marketing (or "
            u"any expense account named for advertising, marketing or admissions) to see what each admission costs."_s
          : u"Marketing spending is what was paid to Advertising & Admission Marketing and other expense accounts named for advertising, "
            u"marketing or admissions."_s;
  return first + u" A year's fees is the last twelve months' fees billed, per active student."_s;
}

// ---- the screen ---------------------------------------------------------------------------

OwnerDashboardScreen::OwnerDashboardScreen(QWidget *parent) : LedgerLoad(parent) {
  setObjectName(u"ownerDashboardScreen"_s);
  from_ = fyStartIso();
  to_ = todayIso();
  setHeader(new KvAppBar({.title = u"Management Dashboard"_s, .actions = {refreshButton()}}, this));
  page_ = ledgerPage({});
  setContent(page_);
  // The first draw needs page_ and both dates, so it comes last. shown_ is still empty and is
  // filled by the first fetchLedger().
  draw();
}

void OwnerDashboardScreen::setFrom(const QString &d) {
  from_ = d;
  // Redraws so that the date control shows the pick. Nothing is loaded, and the figures keep the
  // range last shown.
  draw();
}

void OwnerDashboardScreen::setTo(const QString &d) {
  to_ = d;
  draw();
}

void OwnerDashboardScreen::showRange() {
  shown_ = std::make_pair(from_, to_);
  // A panel belongs to one class and one range, so the open class is closed before the draw, which
  // then discards its panel. shown_ is set before reload(), since fetchLedger() reads it.
  open_.reset();
  draw();
  reload();
}

// At most one class is open: choosing another replaces it, and choosing the open one closes it.
// The redraw uses the reply already held, without a new dashboard request.
void OwnerDashboardScreen::toggleClass(const QString &id) {
  if (open_ == id) open_.reset();
  else open_ = id;
  draw();
}

std::optional<QCoro::Task<Json>> OwnerDashboardScreen::fetchLedger() {
  // The first load takes the initial dates. Later loads, Refresh included, repeat the range last
  // shown and ignore dates picked since then.
  if (!shown_) shown_ = std::make_pair(from_, to_);
  return api().get(withQuery(u"/api/erp/ledger/owner"_s, {{u"from"_s, Json(ss(shown_->first))}, {u"to"_s, Json(ss(shown_->second))}}));
}

void OwnerDashboardScreen::draw() {
  // the open class's panel is kept across redraws of the same class and range
  const QString key = open_ && shown_ ? *open_ + u'-' + shown_->first + u'-' + shown_->second : QString();
  // The panel is a child of the old body, which setElements() below deletes. A draw that ends in a
  // spinner or an error never reaches classRow() to rescue it, so it is moved to the screen first.
  // If the class or the range has changed it is dropped instead, and the null pointer makes
  // classRow() create a new one.
  if (panel_) {
    panel_->hide();
    panel_->setParent(this);
    if (key != panelKey_) {
      panel_->deleteLater();
      panel_ = nullptr;
    }
  }
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  col->addWidget(queuedDateRange(this, from_, to_, [this](QString v) { setFrom(v); }, [this](QString v) { setTo(v); }));
  auto *show = new QPushButton(u"Show"_s);
  show->setObjectName(u"ownerShow"_s);
  show->setProperty("kind", u"filled"_s);
  connect(show, &QPushButton::clicked, this, [this] { showRange(); });
  col->addWidget(show);
  page_->setElements({wrapped(u"Cash flow, fee collection, class margins and the cost of admissions."_s, Kv::muted, 400, 12.5), new KvCard(inner),
                      loaded([this](const Json &r) { return body(r); })});
  if (panel_ && key.isEmpty()) {
    panel_->deleteLater();
    panel_ = nullptr;
  }
}

QWidget *OwnerDashboardScreen::body(const Json &reply) {
  auto *box = new QWidget;
  box->setObjectName(u"ownerBody"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  const Json cash = objectAt(reply, "cash_flow");
  const Json fees = objectAt(reply, "collections");
  const Json adm = objectAt(reply, "admissions");

  const double closing = n(cash, "closing");
  const double overdue = n(fees, "overdue");
  // A missing average is shown as a dash, because 0 would read as payment on the very first day.
  const QString days = has(fees, "avg_days_to_pay") ? s(fees, "avg_days_to_pay") : u"—"_s;
  const QString onTime =
      has(fees, "paid_on_time_pct") ? s(fees, "paid_on_time_pct") + u"% paid by the due date"_s : u"no payment records yet"_s;
  col->addWidget(new KpiRow(
      {kpi(u"Cash and bank now"_s, money(closing), countTextOwnerDashboard(cash, "accounts") + u" cash / bank accounts"_s, closing < 0 ? kRose : Kv::ink),
       kpi(u"Money in"_s, money(n(cash, "money_in")), fmtDay(reply.value("from", Json())) + u" to "_s + fmtDay(reply.value("to", Json())),
           kGreen),
       kpi(u"Money out"_s, money(n(cash, "money_out")), QString(), kRose),
       kpi(u"Fees collected"_s, pct(fees.value("collection_rate", Json())),
           money(n(fees, "collected")) + u" of "_s + money(n(fees, "billed")), Kv::ink),
       kpi(u"Fees overdue"_s, money(overdue), u"past the due date, unpaid"_s, overdue == 0 ? Kv::ink : kAmber),
       kpi(u"Days to pay, on average"_s, days, onTime, Kv::ink)}));

  // cash flow by month
  const std::vector<Json> months = rows(cash, "months");
  QList<QWidget *> flow;
  if (months.empty()) {
    flow << wrapped(u"No money moved through cash or bank in this period."_s, Kv::secondary, 400, 13);
  } else {
    flow << new BarStrip(months);
    // The same months as text below the chart, with the net amount and the month-end balance that
    // the bars do not show. The net is the server's figure; 0 is drawn green like a gain.
    for (const Json &m : months) {
      auto *entry = new QWidget;
      entry->setObjectName(u"ownerMonth"_s);
      auto *ecol = new QVBoxLayout(entry);
      ecol->setContentsMargins(0, 4, 0, 4);
      ecol->setSpacing(2);
      auto *top = new QHBoxLayout;
      top->addWidget(ledgerLabel(monthLabel(s(m, "month")), Kv::ink, 700, 13.5), 1);
      const double net = n(m, "net");
      top->addWidget(ledgerLabel(u"Net "_s + money(net), net < 0 ? kRose : kGreen, 700, 13.5));
      ecol->addLayout(top);
      ecol->addWidget(wrapped(u"In "_s + money(n(m, "money_in")) + u" · out "_s + money(n(m, "money_out")) + u" · month end "_s +
                                  money(n(m, "closing")),
                              Kv::muted, 400, 12));
      flow << entry;
    }
  }
  flow << info(cashFlowNote(reply));
  col->addWidget(card(u"Cash flow by month"_s, flow, u"ownerCashFlow"_s));

  // class margins
  QList<QWidget *> classes;
  const std::vector<Json> classRows = rows(reply, "classes");
  if (classRows.empty()) classes << wrapped(u"No active students in a class yet."_s, Kv::secondary, 400, 13);
  for (const Json &c : classRows) classes << classRow(c);
  classes << info(classCostNote(reply));
  col->addWidget(card(u"Class margin"_s, classes, u"ownerClasses"_s));

  // admissions
  const QString perAdmission =
      has(adm, "cost_per_admission") ? money(n(adm, "cost_per_admission")) + u" per admission"_s : u"cost per admission: —"_s;
  // As with the cost per admission, a missing value gives a dash and a real 0 gives ₹0.00.
  const QString value = has(adm, "value_per_admission") ? money(n(adm, "value_per_admission")) : u"—"_s;
  const QString ratio =
      has(adm, "value_to_cost") ? s(adm, "value_to_cost") + u"× what an admission costs"_s : u"value to cost: —"_s;
  auto *tiles = new KpiRow({kpi(u"Enquiries"_s, countTextOwnerDashboard(adm, "enquiries"), countTextOwnerDashboard(adm, "converted") + u" went on to apply"_s, Kv::ink),
                            kpi(u"Became students"_s, countTextOwnerDashboard(adm, "enrolled"), pct(adm.value("conversion_rate", Json())) + u" of enquiries"_s,
                                Kv::ink),
                            kpi(u"Spent on admissions marketing"_s, money(n(adm, "marketing_spend")), perAdmission, Kv::ink),
                            kpi(u"A year's fees per student"_s, value, ratio, Kv::ink)});
  col->addWidget(card(u"Admissions: cost against value"_s, {tiles, info(admissionsNote(adm))}, u"ownerAdmissions"_s));
  return box;
}

QWidget *OwnerDashboardScreen::classRow(const Json &c) {
  const QString id = s(c, "class_id");
  const bool open = open_ == id;
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  QPointer<OwnerDashboardScreen> self(this);
  // toggleClass() redraws the page and so deletes this very row. The call is queued to let the tap
  // finish first, and self is tested again when it runs, as the screen may have gone in the
  // meantime.
  auto *row = new TapFrame([self, id] {
    if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->toggleClass(id); }, Qt::QueuedConnection);
  });
  row->setObjectName(u"ownerClassRow"_s);
  row->setProperty("classId", id);
  // The selector names the row itself, so the border does not spread to the labels inside it.
  row->setStyleSheet(u"#ownerClassRow { border: none; border-bottom: 1px solid %1; }"_s.arg(kvCss(Kv::rim)));
  const QString title = s(c, "class_name") + u" · "_s + s(c, "students") + u" students"_s;
  const double margin = n(c, "margin");
  row->setAccessibleName(title + u", margin "_s + money(margin) + (open ? u", open"_s : QString()));
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 8, 0, 8);
  line->setSpacing(10);
  auto *icon = new QLabel;
  QPixmap glyph = kvKeyPixmap(open ? u"chevron-down"_s : u"chevron"_s, kvColor(Kv::muted), 18);
  icon->setPixmap(glyph);
  line->addWidget(icon, 0, Qt::AlignTop);
  auto *mid = new QVBoxLayout;
  mid->setSpacing(2);
  mid->addWidget(wrapped(title, Kv::ink, 700, 14));
  QString billed = u"Billed "_s + money(n(c, "billed")) + u" · collected "_s + money(n(c, "collected"));
  if (has(c, "fee_per_student")) billed += u" · "_s + money(n(c, "fee_per_student")) + u" per student"_s;
  mid->addWidget(wrapped(billed, Kv::secondary, 400, 12));
  mid->addWidget(wrapped(u"Share of costs "_s + money(n(c, "cost_share")), Kv::secondary, 400, 12));
  line->addLayout(mid, 1);
  auto *right = new QVBoxLayout;
  right->setSpacing(0);
  auto *m = ledgerLabel(money(margin), margin < 0 ? kRose : kGreen, 800, 14);
  m->setObjectName(u"ownerClassMargin"_s);
  right->addWidget(m, 0, Qt::AlignRight);
  right->addWidget(ledgerLabel(u"margin"_s, Kv::muted, 400, 11), 0, Qt::AlignRight);
  right->addStretch(1);
  line->addLayout(right);
  col->addWidget(row);
  if (open && shown_) {
    // This must be composed exactly like the key in draw(); if the two differed, every redraw
    // would discard the panel and load the students again.
    panelKey_ = id + u'-' + shown_->first + u'-' + shown_->second;
    if (!panel_) panel_ = new ClassStudents(id, shown_->first, shown_->second);
    col->addWidget(panel_);
    // draw() hid the panel explicitly, and Qt does not bring such a widget back along with its
    // parent, so a reused panel has to be shown again.
    panel_->show();
  }
  return box;
}

// ---- one class's students -----------------------------------------------------------------

ClassStudents::ClassStudents(QString classId, QString from, QString to, QWidget *parent)
    : LedgerLoad(parent), classId_(std::move(classId)), from_(std::move(from)), to_(std::move(to)) {
  // The class and the range stay fixed for the panel's whole life; the dashboard makes another
  // panel when either one changes.
  setObjectName(u"ownerClassStudents"_s);
  refreshButton()->hide(); // the dashboard's Refresh and F5 serve the page
  // two F5 shortcuts over the same focus would cancel each other out
  for (QShortcut *f5 : findChildren<QShortcut *>(Qt::FindDirectChildrenOnly)) f5->setEnabled(false);
  // A QWidget subclass does not paint a style sheet background by itself; without this attribute
  // the panel's fill and round corners would not appear.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(u"#ownerClassStudents { background: %1; border-radius: 10px; }"_s.arg(kvCss(Kv::page)));
  auto *content = new QWidget;
  holder_ = new QVBoxLayout(content);
  holder_->setContentsMargins(12, 10, 12, 10);
  setContent(content);
  draw();
}

std::optional<QCoro::Task<Json>> ClassStudents::fetchLedger() {
  return api().get(withQuery(u"/api/erp/ledger/owner/class/"_s + encodeComponent(classId_),
                             {{u"from"_s, Json(ss(from_))}, {u"to"_s, Json(ss(to_))}}));
}

void ClassStudents::draw() {
  if (shown_) {
    // deleteLater() leaves the old widget in place until control is back in the event loop, so it
    // is hidden at once to keep it from taking up space beside its successor. The delay also
    // allows a draw started by a control inside it, such as "Try again".
    shown_->hide();
    shown_->deleteLater();
  }
  shown_ = loaded([this](const Json &r) { return body(r); });
  holder_->addWidget(shown_);
}

QWidget *ClassStudents::body(const Json &reply) {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  col->addWidget(wrapped(u"Margin is paid less "_s + money(n(reply, "cost_per_student")) + u" per student"_s, Kv::secondary, 500, 12.5));
  const std::vector<Json> students = rows(reply, "students");
  if (students.empty()) col->addWidget(wrapped(u"No active students."_s, Kv::muted, 400, 12.5));
  for (const Json &st : students) {
    auto *entry = new QWidget;
    entry->setObjectName(u"ownerStudent"_s);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->setSpacing(1);
    QString name = s(st, "name");
    // The admission number follows the name after two spaces; without a number the name stands
    // alone.
    if (!s(st, "admission_no").isEmpty()) name += u"  "_s + s(st, "admission_no");
    left->addWidget(wrapped(name, Kv::ink, 600, 13));
    // An amount still owed turns the whole line amber. Zero, or a negative amount, leaves it grey.
    const double due = n(st, "outstanding");
    auto *money_line = wrapped(u"Billed "_s + money(n(st, "billed")) + u" · paid "_s + money(n(st, "paid")) + u" · due "_s + money(due),
                               due > 0 ? kAmber : Kv::muted, 400, 12);
    money_line->setObjectName(u"ownerStudentDue"_s);
    left->addWidget(money_line);
    row->addLayout(left, 1);
    // The margin is read from the reply, not worked out from the amounts above. With 30,000 paid
    // and a cost of 32,000 per student it would be -2,000 and drawn in rose; 0 is green.
    const double margin = n(st, "margin");
    row->addWidget(ledgerLabel(money(margin), margin < 0 ? kRose : kGreen, 700, 13), 0, Qt::AlignTop);
    col->addWidget(entry);
  }
  return box;
}

} // namespace kavrel::finance_ledger
