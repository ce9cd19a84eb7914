/*
 * Shows AI usage for a date range and, optionally, one school. The filters are the shared state:
 * picking a date or a school stores the choice, redraws the filter line and reloads through the
 * loading panel. fetch() reads those filters, asks for the usage figures and the latest calls at
 * the same time, and packs both into one JSON object. present() stores that object's parts and
 * rebuilds the tiles, the daily bars, the breakdown cards and the calls list from them. Tapping a
 * school row in a breakdown sets the school filter, which starts the same cycle again.
 */
#include "features/superadmin/ai_usage_screen.h"

#include "core/api/control_plane_api.h"
#include "core/net/api_client.h"
#include "core/net/try_load.h"
#include "core/tenancy/ai_console.h"
#include "core/tenancy/plan_figures.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/common/clamp_text.h"
#include "features/common/cp_kit.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/tap_frame.h"
#include "features/superadmin/platform_kit.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

// Both the fixed height of the bar chart and the factor its shares are multiplied by, so a share
// of 1 exactly fills the widget.
constexpr double kBarsHigh = 140;

// Rounds to the nearest integer, halves away from zero, so 2.5 becomes "3". The clamp comes first
// because llround has no defined result for a value outside the 64-bit range.
QString whole(double v) { return QString::number(qint64(std::llround(std::clamp(v, -9e15, 9e15)))); }

// value() may only be called on an object, so any other kind of reply is passed on as null, just
// like a missing key.
std::vector<Json> rowsOf(const Json &usage, const char *key) {
  return ApiClient::items(usage.is_object() ? usage.value(key, Json()) : Json());
}

// A 6-point rounded bar filled to a share.
class ShareLine : public QWidget {
public:
  explicit ShareLine(double share) : share_(share) {
    setObjectName(u"usageShare"_s);
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  double share() const { return share_; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), 6);
    paintRoundedBox(p, track, 3, Kv::neutralFill, Kv::neutralFill, 0);
    if (share_ > 0) paintRoundedBox(p, QRectF(0, 0, width() * share_, 6), 3, Kv::brand, Kv::brand, 0);
  }

private:
  double share_;
};

// A clamped line whose preferred height is its one line, also where a layout asks for a size
// without a width.
class OneLine : public ClampText {
public:
  explicit OneLine(const QString &text) : ClampText(text, 1) {}
  QSize sizeHint() const override { return {ClampText::sizeHint().width(), heightForWidth(1 << 16)}; }
  // The zero width lets a layout squeeze the line below the length of its text instead of widening
  // the whole row.
  QSize minimumSizeHint() const override { return {0, heightForWidth(1 << 16)}; }
};

// One line that ends in "…" where the window is narrow; the whole text is its tooltip.
QLabel *oneLine(const QString &text, Argb color, double size, int weight = 400) {
  auto *l = new OneLine(text);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  l->setMinimumWidth(0);
  // Ignored makes the layout disregard the text's preferred width, so a long name takes the room
  // left over and doesn't push the figures beside it out of the row.
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  if (!text.isEmpty()) l->setToolTip(plainToolTip(text));
  return l;
}

QProgressBar *thinBar(const QString &name) {
  auto *bar = new QProgressBar;
  bar->setObjectName(name);
  // An equal minimum and maximum of 0 puts QProgressBar in its busy state, moving without a
  // percentage.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(3);
  bar->setAccessibleName(u"Loading"_s);
  return bar;
}

QWidget *callRow(const Json &call) {
  auto *w = new QWidget;
  w->setObjectName(u"callRow"_s);
  auto *line = new QHBoxLayout(w);
  line->setContentsMargins(0, 6, 0, 6);
  line->setSpacing(10);
  auto *text = new QVBoxLayout;
  text->setSpacing(2);
  text->addWidget(oneLine(callTitle(call), Kv::ink, 13.5, 700));
  auto *second = plainLine(callLine(call), nullptr, Kv::muted, 12);
  // Caps the second line at two lines of its font plus two pixels, so a long description can't
  // stretch the row.
  second->setMaximumHeight(second->fontMetrics().lineSpacing() * 2 + 2);
  text->addWidget(second);
  line->addLayout(text, 1);
  const CallPill pill = callPill(call);
  auto *chip = cpPill(pill.text, pill.tone);
  chip->setObjectName(u"callStatus"_s);
  // A call that isn't an object, has no error field or has a null one ends up with an empty
  // tooltip text.
  const Json error = call.is_object() ? call.value("error", Json()) : Json();
  chip->setToolTip(plainToolTip(error.is_null() ? QString() : textOf(error)));
  line->addWidget(chip, 0, Qt::AlignVCenter);
  return w;
}

} // namespace

// ---- daily bars ----

UsageDailyBars::UsageDailyBars(std::vector<Json> rows, QWidget *parent)
    : QWidget(parent), rows_(std::move(rows)), scale_(usageScale(rows_)) {
  // scale_ is computed from rows_ after the argument has been moved into it, so the class must
  // declare rows_ before scale_: members are initialised in declaration order. The scale is worked
  // out once, as the rows don't change here afterwards.
  setObjectName(u"dailyBars"_s);
  setFixedHeight(int(kBarsHigh));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMouseTracking(true);
  setAccessibleName(u"Tokens per day, "_s + QString::number(rows_.size()) + u" days"_s);
}

// One height per row, in row order, so an index means the same day here, in paintEvent() and in
// tipAt(). A share of 0.5 gives 70 of the 140 pixels.
std::vector<double> UsageDailyBars::heights() const {
  std::vector<double> out;
  for (const Json &r : rows_) out.push_back(kBarsHigh * usageShare(r, scale_, 0.02));
  return out;
}

QString UsageDailyBars::tipAt(int index) const {
  // An index outside the rows gives an empty string, which event() takes as the sign to hide the
  // tooltip.
  if (index < 0 || index >= int(rows_.size())) return {};
  return usageDayTip(rows_[std::size_t(index)]);
}

QSize UsageDailyBars::sizeHint() const { return {320, int(kBarsHigh)}; }
QSize UsageDailyBars::minimumSizeHint() const { return {60, int(kBarsHigh)}; }

void UsageDailyBars::paintEvent(QPaintEvent *) {
  // Without this return the slot width below would be a division by zero.
  if (rows_.empty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The days share the full width evenly: 31 days on 310 pixels give slots of 10, each holding a
  // bar 8 wide with a pixel free on either side.
  const double slot = double(width()) / double(rows_.size());
  const std::vector<double> h = heights();
  QColor fill = kvColor(Kv::brand);
  fill.setAlphaF(0.8);
  for (std::size_t i = 0; i < h.size(); ++i) {
    // The lower limit of 1 keeps bars visible when slots get narrow: 160 days on 320 pixels give
    // slots of 2, where slot - 2 would leave no width at all.
    const QRectF bar(slot * double(i) + 1, kBarsHigh - h[i], std::max(1.0, slot - 2), h[i]);
    // At most half the bar's width, so the two rounded top corners of a thin bar can't cross. The
    // bottom corners stay square and the bar stands flat on the baseline.
    const double r = std::min(3.0, bar.width() / 2);
    QPainterPath path;
    path.moveTo(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + r);
    path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
    path.lineTo(bar.right() - r, bar.top());
    path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
    path.lineTo(bar.bottomRight());
    path.closeSubpath();
    p.fillPath(path, fill);
  }
}

bool UsageDailyBars::event(QEvent *e) {
  if (e->type() == QEvent::ToolTip && !rows_.empty()) {
    auto *help = static_cast<QHelpEvent *>(e);
    // Divides by the same slot width as paintEvent(), so the tip belongs to the bar under the
    // pointer: with slots of 10, x = 45 gives index 4, the fifth day. The two calculations have to
    // change together.
    const int index = int(help->pos().x() / (double(width()) / double(rows_.size())));
    const QString tip = tipAt(index);
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), plainToolTip(tip), this);
    return true;
  }
  return QWidget::event(e);
}

// ---- the screen ----

AiUsageScreen::AiUsageScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"platformAiUsage"_s);
  // The range starts as the current month so far, from its first day to today.
  end_ = Clock::today();
  start_ = QDate(end_.year(), end_.month(), 1);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 10, 16, 24);
  col->setSpacing(10);
  subtitle_ = plainLine(QString(), nullptr, Kv::muted, 12.5);
  subtitle_->setObjectName(u"usageSubtitle"_s);
  col->addWidget(subtitle_);
  // The callbacks below hold this guarded pointer, which turns null once the screen is destroyed,
  // and check it before calling in.
  QPointer<AiUsageScreen> self(this);
  // side by side while both dates fit; one under the other on a phone-wide window
  auto *dates = new QBoxLayout(QBoxLayout::LeftToRight);
  dates_ = dates;
  dates->setSpacing(8);
  // The field is created without text; drawFilters() writes the dates, at the end of this
  // constructor and after each change.
  from_ = new PlatformTapField(QString(), [self] { if (self) self->pickStart(); }, KvIcon::dropDown);
  from_->setObjectName(u"ai-usage-from"_s);
  to_ = new PlatformTapField(QString(), [self] { if (self) self->pickEnd(); }, KvIcon::dropDown);
  to_->setObjectName(u"ai-usage-to"_s);
  dates->addWidget(from_, 1);
  dates->addWidget(to_, 1);
  col->addLayout(dates);
  chip_ = new QPushButton;
  chip_->setObjectName(u"ai-usage-school-chip"_s);
  chip_->setProperty("kind", u"outlined"_s);
  chip_->setIcon(kvIcon(KvIcon::close, Kv::secondary, 16));
  chip_->setLayoutDirection(Qt::RightToLeft); // the delete mark after the name
  chip_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  connect(chip_, &QPushButton::clicked, this, [self] {
    if (self) self->setSchool(std::nullopt);
  });
  col->addWidget(chip_, 0, Qt::AlignLeft);

  // Only wires the panel to the two methods. The first read waits for showEvent(), so building the
  // screen sends no request.
  panel_ = new LoadingPanel([this] { return fetch(); }, [this](LoadingPanel &, const Json &data) { present(data); });
  panel_->setFailureText([](const QString &m) -> QString { return u"Couldn't load usage. "_s + m; });
  panel_->setRetry(u"Retry"_s);
  panel_->setLoadingText(u"Loading the AI usage"_s);
  auto *usage = new QWidget;
  body_ = new QVBoxLayout(usage);
  body_->setContentsMargins(0, 6, 0, 0);
  body_->setSpacing(0);
  panel_->setContent(usage);
  col->addWidget(panel_);

  auto *callsBody = new QWidget;
  calls_box_ = new QVBoxLayout(callsBody);
  calls_box_->setContentsMargins(0, 0, 0, 0);
  calls_box_->setSpacing(0);
  auto *callsCard = new KvCard(callsBody, u"Latest calls"_s);
  callsCard->setObjectName(u"latestCalls"_s);
  col->addWidget(callsCard);
  col->addStretch(1);

  auto *scaffold = new PlatformScaffold(u"AI Usage"_s, readableScroll(page, 880));
  placeScaffold(this, scaffold);
  drawFilters();
  // calls_ has no value yet, so this puts the thin loading bar into the card until present() fills
  // it.
  drawCalls();
}

bool AiUsageScreen::busy() const { return panel_->busy(); }

void AiUsageScreen::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  // A width of 519 stacks the two date fields, 520 puts them side by side.
  dates_->setDirection(width() < 520 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void AiUsageScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the widget is shown again; the flag limits the automatic load
  // to the first one.
  if (started_) return;
  started_ = true;
  load();
}

QCoro::Task<void> AiUsageScreen::load(bool fresh) {
  // Must be set before reload(), because fetch() picks the flag up and clears it.
  fresh_ = fresh;
  co_await panel_->reload();
}

void AiUsageScreen::drawFilters() {
  // school_ holds the id first and the name second. Only the name is shown; the id is what fetch()
  // sends.
  subtitle_->setText(school_ ? school_->second + u" — every person who used AI, and on what."_s
                             : u"Every AI call across every school, measured at the gateway."_s);
  from_->setText(u"From "_s + isoDate(start_));
  to_->setText(u"To "_s + isoDate(end_));
  chip_->setVisible(bool(school_));
  if (school_) {
    chip_->setText(school_->second);
    chip_->setAccessibleName(u"Remove the school filter "_s + school_->second);
    chip_->setToolTip(plainToolTip(u"Show every school"_s));
  }
}

// An empty value removes the filter. The returned task of load() is not awaited, so this returns
// while the read is still running and the old figures stay in place until present() replaces them.
void AiUsageScreen::setSchool(std::optional<std::pair<QString, QString>> school) {
  school_ = std::move(school);
  drawFilters();
  load();
}

QCoro::Task<void> AiUsageScreen::pickStart() {
  QPointer<AiUsageScreen> self(this);
  // The start is bounded by end_, and pickEnd() is bounded by start_ in turn; together they keep
  // the range from running backwards.
  auto picking = pickDate(this, dateArgs(start_, QDate(2020, 1, 1), end_));
  const std::optional<QDate> day = co_await std::move(picking);
  // The screen may be destroyed while the picker is open, so self is checked before any member is
  // touched. A picker closed without a day changes nothing and reloads nothing.
  if (!self || !day) co_return;
  start_ = *day;
  drawFilters();
  auto reload = load();
  co_await std::move(reload);
}

QCoro::Task<void> AiUsageScreen::pickEnd() {
  QPointer<AiUsageScreen> self(this);
  // The upper bound is the date 24 hours from now: at 15:00 on 10 May that is 11 May.
  auto picking = pickDate(this, dateArgs(end_, start_, Clock::now().addSecs(24 * 3600).date()));
  const std::optional<QDate> day = co_await std::move(picking);
  if (!self || !day) co_return;
  end_ = *day;
  drawFilters();
  // No member is used after this await, so self needs no second check.
  auto reload = load();
  co_await std::move(reload);
}

QCoro::Task<Json> AiUsageScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  // The exchange clears the flag so that it counts for one read only. It has to stand left of the
  // ||: on the right it would be skipped whenever freshRead() is true, and the flag would leak
  // into the next load.
  const bool fresh = std::exchange(fresh_, false) || panel_->freshRead();
  ControlPlaneApi cp(fresh ? client->fresh() : *client);
  // The school and both dates are read before the first co_await, so changing a filter during the
  // reads doesn't affect this request. After that only locals are used.
  const std::optional<QString> school = school_ ? std::optional<QString>(school_->first) : std::nullopt;
  // both go out together; the latest calls are extra and fail quietly
  auto usageRead = cp.aiUsage(isoDate(end_), school, isoDate(start_));
  auto callsRead = tryLoad<std::vector<Json>>([&cp, school] { return cp.aiRecentCalls(school); });
  // A usage failure is kept until the calls read has finished. That read's lambda refers to cp,
  // which lives in this coroutine, so throwing at once would destroy cp while the read might still
  // be using it.
  std::exception_ptr failure;
  Json usage;
  try {
    usage = co_await std::move(usageRead);
  } catch (...) {
    failure = std::current_exception();
  }
  const std::optional<std::vector<Json>> calls = co_await std::move(callsRead);
  // The usage figures are essential, so their failure fails the whole load, even when the calls
  // arrived.
  if (failure) std::rethrow_exception(failure);
  Json out = Json::object();
  out["usage"] = std::move(usage);
  // A failed calls read is turned into an empty array, so present() gets a list either way.
  out["calls"] = calls ? Json(*calls) : Json::array();
  out["school"] = school ? Json(ss(*school)) : Json();
  co_return out;
}

void AiUsageScreen::present(const Json &data) {
  // Has to come before the breakdown() calls, which dereference usage_ without checking it.
  usage_ = data.value("usage", Json::object());
  calls_ = ApiClient::items(data.value("calls", Json::array()));
  clearLayout(body_);
  const Json totals = usage_->value("totals", Json::object());
  // Only changes the caption of the cost tile; the figure itself is shown in both cases.
  const bool priced = isTrue(*usage_, "prices_configured");
  auto *tiles = new DashTileGrid({
      {KvIcon::layers, fmtTokens(usageFigure(totals, "tokens")), u"Tokens"_s, {}, {}},
      {KvIcon::wallet, fmtUsd(usageFigure(totals, "cost_micros")), priced ? u"Cost (USD)"_s : u"Cost — prices not set"_s, {}, {}},
      {KvIcon::sparkles, whole(usageFigure(totals, "calls")), u"AI calls"_s, {}, {}},
      {KvIcon::warning, whole(usageFigure(totals, "refused")) + u" / "_s + whole(usageFigure(totals, "errors")),
       u"Refused / failed"_s, {}, {}},
  });
  tiles->setObjectName(u"usageTiles"_s);
  body_->addWidget(tiles);
  body_->addSpacing(12);
  const std::vector<Json> daily = rowsOf(*usage_, "daily");
  // The cast gives both branches of the conditional one type, as a label pointer and a chart
  // pointer don't convert to each other.
  QWidget *bars = daily.empty() ? static_cast<QWidget *>(plainLine(u"No AI calls in this period."_s, nullptr, Kv::muted, 13))
                                : new UsageDailyBars(daily);
  auto *perDay = new KvCard(bars, u"Tokens per day"_s);
  perDay->setObjectName(u"tokensPerDay"_s);
  body_->addWidget(perDay);
  // With a school chosen this card is left out, and the other three describe that school alone.
  if (!school_) body_->addWidget(breakdown(u"By school"_s, "by_school", 0));
  body_->addWidget(breakdown(u"By person"_s, "by_user", 1));
  body_->addWidget(breakdown(u"By feature"_s, "by_feature", 2));
  body_->addWidget(breakdown(u"By model"_s, "by_model", 3));
  // The calls card sits beside the panel, not in body_, so clearing body_ didn't touch it and it
  // is redrawn separately.
  drawCalls();
}

// kind: 0 school, 1 person, 2 feature, 3 model
QWidget *AiUsageScreen::breakdown(const QString &title, const char *key, int kind) {
  const std::vector<Json> rows = rowsOf(*usage_, key);
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  if (rows.empty()) col->addWidget(plainLine(u"Nothing in this period"_s, nullptr, Kv::muted, 13));
  // The scale comes from this card's own rows, so line lengths compare within one card and not
  // between cards.
  const double scale = usageScale(rows);
  QPointer<AiUsageScreen> self(this);
  for (const Json &row : rows) {
    QString label, second;
    switch (kind) {
    case 0:
      label = fieldText(row, "name").isEmpty() ? u"—"_s : fieldText(row, "name");
      second = fieldText(row, "slug");
      break;
    case 1:
      label = usagePersonLabel(row);
      second = usagePersonSecond(row, bool(school_));
      break;
    case 2: label = aiFeatureName(row.value("key", Json())); break;
    default: label = fieldText(row, "key").isEmpty() ? u"—"_s : fieldText(row, "key"); break;
    }
    auto *item = new QWidget;
    auto *ic = new QVBoxLayout(item);
    ic->setContentsMargins(kind == 0 ? 8 : 0, 6, kind == 0 ? 8 : 0, 6);
    ic->setSpacing(4);
    auto *top = new QHBoxLayout;
    auto *name = oneLine(label, Kv::ink, 13.5, 700);
    name->setObjectName(u"breakdownLabel"_s);
    top->addWidget(name, 1);
    auto *tokens = plainLine(fmtTokens(usageFigure(row, "tokens")), nullptr, Kv::ink, 13.5, 700);
    // Keeps the figure on one line; when room is short it is the name that gets cut.
    tokens->setWordWrap(false);
    top->addWidget(tokens);
    if (kind == 0) {
      auto *chev = new QLabel;
      chev->setPixmap(kvPixmap(KvIcon::chevron, Kv::muted, 16, devicePixelRatioF()));
      top->addWidget(chev);
    }
    ic->addLayout(top);
    ic->addWidget(new ShareLine(usageShare(row, scale, 0)));
    auto *under = new QHBoxLayout;
    under->addWidget(oneLine(second, Kv::muted, 12), 1);
    auto *figures = plainLine(whole(usageFigure(row, "calls")) + u" calls · "_s + fmtUsd(usageFigure(row, "cost_micros")),
                              nullptr, Kv::muted, 12);
    figures->setWordWrap(false);
    under->addWidget(figures);
    ic->addLayout(under);
    const Json id = row.value("key", Json());
    // Only a school row with an id can be tapped, since the id is what the filter needs. One
    // without a key is drawn as a plain row, though still with the chevron's side margins.
    if (kind == 0 && !id.is_null()) {
      const QString schoolId = textOf(id);
      // A nameless school shows as a dash in the list but as "School" once chosen, because this
      // name goes into the chip and the subtitle.
      const QString schoolName = fieldText(row, "name").isEmpty() ? u"School"_s : fieldText(row, "name");
      // The id and name are captured by copy: rows is local to this method and gone by the time of
      // a tap.
      auto *tap = new TapFrame([self, schoolId, schoolName] {
        if (self) self->setSchool(std::pair{schoolId, schoolName});
      });
      tap->setObjectName(u"schoolRow"_s);
      tap->setAccessibleName(label + u", "_s + fmtTokens(usageFigure(row, "tokens")) + u" tokens"_s);
      auto *tl = new QVBoxLayout(tap);
      tl->setContentsMargins(0, 0, 0, 0);
      tl->addWidget(item);
      col->addWidget(tap);
    } else {
      item->setObjectName(u"breakdownRow"_s);
      col->addWidget(item);
    }
  }
  auto *card = new KvCard(body, title);
  card->setObjectName(u"breakdown"_s);
  card->setAccessibleName(title);
  return card;
}

void AiUsageScreen::drawCalls() {
  clearLayout(calls_box_);
  // No value means nothing has been loaded yet, while an empty list means the load found no calls;
  // the two are drawn differently.
  if (!calls_) {
    calls_box_->addWidget(thinBar(u"callsLoading"_s));
    return;
  }
  if (calls_->empty()) {
    calls_box_->addWidget(plainLine(u"No calls yet."_s, nullptr, Kv::muted, 13));
    return;
  }
  for (const Json &c : *calls_) calls_box_->addWidget(callRow(c));
}

} // namespace kavrel::superadmin
