/*
 * Shows one financial year's budget as a report or as a plan editor, and exports the report as a
 * sheet. year_ selects what fetchLedger() asks for, and draw() rebuilds the page from the latest
 * reply, with body() choosing between report and editor according to plan_. The report's figures
 * come from the functions in budget_rules. The editor outlives redraws, so typed text is kept,
 * until a load ends or Plan mode is left; replyEpoch_ and editorEpoch_ tell whether it still
 * belongs to the current reply.
 */
#include "features/finance_ledger/budget_screen.h"

#include "core/files/file_save.h"
#include "features/common/clamp_text.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"
#include "features/finance_ledger/budget_plan.h"
#include "features/finance_ledger/budget_rules.h"
#include "features/finance_ledger/capex_screen.h"
#include "features/finance_ledger/plan_widgets.h"

#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::finance_ledger {

namespace {

// One head of the report: what was planned and spent, its bar, and a month strip that a tap
// opens and closes.
class ReportLine : public TapFrame {
public:
  // Builds the whole tile at once, the hidden month strip included, so a tap only changes
  // visibility. `elapsed` is the number of months passed, not an index.
  ReportLine(const Json &line, const QStringList &months, int elapsed) : TapFrame({}) {
    setTileLook();
    setObjectName(u"budgetLine"_s);
    const QString name = s(line, "name");
    setAccessibleName(name);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(wrapLabel(name, budget_tone::ink, 700, 14));
    const QString note = s(line, "note");
    left->addWidget(wrapLabel(s(line, "code") + (note.isEmpty() ? QString() : u" · "_s + note), budget_tone::grey, 400, 12));
    top->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    auto *actual = wrapLabel(money(n(line, "actual")), budget_tone::ink, 700, 14);
    actual->setAlignment(Qt::AlignRight);
    // The amounts stay on one line while the name beside them, which has the stretch, wraps in the
    // width that is left.
    actual->setWordWrap(false);
    auto *of = wrapLabel(u"of "_s + money(n(line, "annual")), budget_tone::grey, 400, 12);
    of->setAlignment(Qt::AlignRight);
    of->setWordWrap(false);
    right->addWidget(actual);
    right->addWidget(of);
    top->addLayout(right);
    col->addLayout(top);

    const BudgetLineLook look = budgetLineLook(line);
    bar_ = new ShareBar(look.share, look.bar, 6);
    col->addWidget(bar_);

    auto *bottom = new QHBoxLayout;
    used_ = wrapLabel(look.used, look.over ? budget_tone::red : budget_tone::grey, look.over ? 700 : 400, 12);
    used_->setObjectName(u"budgetLineUsed"_s);
    bottom->addWidget(used_, 0, Qt::AlignTop);
    const double ytdVariance = n(line, "ytd_variance");
    auto *ytd = new QLabel;
    ytd->setTextFormat(Qt::RichText);
    // built from our own figures only, each escaped
    const QString sofar = u"To date "_s + money(n(line, "ytd_actual")) + u" of "_s + money(n(line, "ytd_budget")) + u" · "_s;
    // Rich text lets one label carry two colours. Both values go into a single arg() call, so a
    // percent sign followed by a digit in one of them is not taken for a placeholder.
    ytd->setText(sofar.toHtmlEscaped() +
                 u"<b><span style=\"color:%1\">%2</span></b>"_s.arg(kvCss(varianceTone(ytdVariance)), keepSignsOn(signedMoney(ytdVariance)).toHtmlEscaped()));
    ytd->setFont(kvFont(12));
    setTextColor(ytd, budget_tone::grey);
    ytd->setWordWrap(true);
    ytd->setAlignment(Qt::AlignRight);
    bottom->addWidget(ytd, 1);
    col->addLayout(bottom);

    strip_ = new QScrollArea;
    strip_->setObjectName(u"budgetMonthStrip"_s);
    strip_->setProperty("sideways", true);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setWidgetResizable(true);
    auto *tiles = new QWidget;
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const Json planned = line.value("months", Json()), actualMonths = line.value("actual_months", Json());
    // A missing list or a short one gives null for the month, so there is a tile for each month
    // label whatever the line holds.
    const auto at = [](const Json &list, int i) { return list.is_array() && size_t(i) < list.size() ? list[size_t(i)] : Json(); };
    for (int i = 0; i < months.size(); ++i) {
      auto *tile = new QFrame;
      tile->setObjectName(u"budgetMonth"_s);
      tile->setFixedWidth(82);
      tile->setStyleSheet(u"QFrame#budgetMonth { background: #F5F8FF; border-radius: 10px; }"_s);
      auto *t = new QVBoxLayout(tile);
      t->setContentsMargins(5, 6, 5, 6);
      t->setSpacing(1);
      // The text gets 72 of the tile's 82, as the layout's side margins take 5 each.
      const auto cell = [&](const QString &text, Argb colour, int weight, double size) {
        auto *l = wrapLabel(text, colour, weight, size);
        l->setWordWrap(false);
        // the tile is 82 wide: a figure too long for it is cut, and whole in the tooltip
        l->setText(l->fontMetrics().elidedText(text, Qt::ElideRight, 82 - 10));
        // The two texts differ only after a cut, so figures that fit carry no tooltip.
        if (l->text() != text) l->setToolTip(plainToolTip(text));
        t->addWidget(l);
      };
      cell(months[i].left(3), budget_tone::grey, 600, 10.5);
      cell(monthTileAmount(at(actualMonths, i)), budget_tone::ink, 700, 11);
      cell(u"of "_s + monthTileAmount(at(planned, i)), budget_tone::grey, 400, 10);
      // months still to come are faded
      if (i >= elapsed) {
        // With elapsed at 5, indexes 0 to 4 stay solid and the sixth month onwards is faded; at 0
        // the whole strip is. The tile owns the effect.
        auto *fade = new QGraphicsOpacityEffect(tile);
        fade->setOpacity(0.6);
        tile->setGraphicsEffect(fade);
        tile->setProperty("faded", true);
      }
      // Carries the full month name and amounts, because the visible labels may be shortened.
      tile->setAccessibleName(months[i] + u": "_s + monthTileAmount(at(actualMonths, i)) + u" of "_s + monthTileAmount(at(planned, i)));
      row->addWidget(tile);
    }
    row->addStretch(1);
    strip_->setWidget(tiles);
    // Measured after the tiles are in the layout, or the hint would be too small. The vertical
    // scroll bar is off, so a lower strip would cut the tiles with no way to reach the rest.
    strip_->setFixedHeight(tiles->sizeHint().height() + 14);
    strip_->hide();
    col->addWidget(strip_);
    setOnTap([this] { strip_->setVisible(!strip_->isVisible()); });
  }
  ShareBar *bar() const { return bar_; }

private:
  ShareBar *bar_;
  QLabel *used_;
  QScrollArea *strip_;
};

QLabel *caption(const QString &text) {
  auto *l = wrapLabel(text, budget_tone::grey, 800, 11);
  // Starts from the label's own font so that the size and weight set by wrapLabel() survive the
  // added spacing.
  QFont f = l->font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  l->setFont(f);
  return l;
}

} // namespace

LedgerBudgetScreen::LedgerBudgetScreen(QWidget *parent) : LedgerLoad(parent), year_(fyStartIso()) {
  setObjectName(u"ledgerBudgetScreen"_s);
  excel_ = kvBarButton(KvIcon::document, u"budgetExcel"_s, u"Excel"_s);
  excel_->setIcon(kvKeyIcon(u"grid"_s, kvColor(Kv::ink)));
  connect(excel_, &QToolButton::clicked, this, [this] { exportSheet(); });
  setHeader(new KvAppBar({.title = u"Budget"_s, .actions = {excel_, refreshButton()}}));
  // page_ and excel_ must both exist before draw(), which uses them; the first draw comes before
  // any reply and still shows the head.
  page_ = ledgerPage({});
  setContent(page_);
  draw();
}

std::optional<QCoro::Task<Json>> LedgerBudgetScreen::fetchLedger() {
  // year_ is read when a load starts, so changing it has no effect until the next reload().
  return api().get(withQuery(u"/api/erp/budget"_s, {{u"fy"_s, Json(ss(year_))}}));
}

BudgetPlan *LedgerBudgetScreen::planEditor() const { return editor_.data(); }

void LedgerBudgetScreen::chooseYear(const QString &fyStart) {
  // An empty choice, or the year already shown, must not throw away the reply and load again.
  if (fyStart.isEmpty() || fyStart == year_) return;
  // Set before reload(), which asks for this year. The old reply is dropped in between so that its
  // figures do not stand under the new year's name.
  year_ = fyStart;
  dropReply();
  reload();
}

void LedgerBudgetScreen::setPlanMode(bool plan) {
  if (plan == plan_) return;
  plan_ = plan;
  // leaving the editor forgets what was typed in it
  if (!plan_ && editor_) editor_->deleteLater();
  draw();
}

void LedgerBudgetScreen::saved(const QString &message) {
  say(this, message);
  // When this load ends the epoch moves on, so Plan mode continues with a new editor filled from
  // what the server now holds.
  reload();
}

// Built anew at each draw, so the picker, the status tag and the mode buttons take their state
// from year_, the reply and plan_ and need no updating of their own.
QWidget *LedgerBudgetScreen::head() {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  col->addWidget(wrapLabel(u"The year's plan for each income and expense head, and how the actual figures in the books compare."_s,
                           budget_tone::grey, 400, 13));
  auto *line = new QHBoxLayout;
  const QString current = fyStartIso();
  std::vector<Choice> years;
  // Offers two years back, last year, this year and next year, counted from today's financial year
  // and not from the one chosen.
  for (int shift : {-2, -1, 0, 1}) {
    const QString start = fyShift(current, shift);
    years.push_back({start, fyLabel(start)});
  }
  auto *picker = new KvPicker({.label = u"Year"_s, .value = year_, .choices = years,
                               .onChanged = [this](QString id) { chooseYear(id); }, .hint = u"Select…"_s});
  picker->setObjectName(u"budgetYear"_s);
  narrowPicker(picker);
  line->addWidget(picker, 1);
  const Json budget = reply() ? reply()->value("budget", Json()) : Json();
  if (budget.is_object()) {
    // Any status other than "approved" is shown as a draft; without a budget there is no tag at
    // all.
    KvChip *tag = s(budget, "status") == u"approved"_s
                   ? ledgerTag(u"Approved "_s + fmtDay(budget.value("approved_at", Json())), budget_tone::green, Kv::okFill)
                   : ledgerTag(u"Draft"_s, budget_tone::amber, Kv::warnFill);
    tag->setObjectName(u"budgetStatus"_s);
    line->addWidget(tag, 0, Qt::AlignBottom);
  }
  col->addLayout(line);

  auto *modes = new QHBoxLayout;
  modes->setSpacing(0);
  auto *group = new QButtonGroup(box);
  int i = 0;
  for (const QString &label : {u"Budget vs actual"_s, u"Plan"_s}) {
    // The last argument is true for the button of the current mode: in the report plan_ is false,
    // so button 0 gives false == false and button 1 gives true == false.
    auto *b = chipButton(label, i == 0 ? u"budgetModeReport"_s : u"budgetModePlan"_s, (i == 1) == plan_);
    group->addButton(b, i);
    modes->addWidget(b, 1);
    ++i;
  }
  group->setExclusive(true);
  // The ids are the loop's indexes, 1 being Plan. A click on the mode already shown also arrives
  // here, and setPlanMode() ignores it.
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { setPlanMode(id == 1); });
  col->addLayout(modes);
  return box;
}

void LedgerBudgetScreen::draw() {
  // a load that has ended brings a new reply (or an error): a new editor starts from it
  if (ledgerBusy()) {
    // Remembered until a draw finds the load over, so the epoch rises once a load. Other redraws,
    // such as a change of mode, leave it alone and do not cost the user the editor.
    loading_ = true;
  } else if (loading_) {
    loading_ = false;
    ++replyEpoch_;
  }
  const bool hasBudget = reply() && reply()->is_object() && reply()->value("budget", Json()).is_object();
  excel_->setVisible(!plan_ && hasBudget);
  // May be the very editor that is on the page already, which is why it is compared with editor_
  // before that pointer is cleared.
  QWidget *body = loaded([this](const Json &r) { return this->body(r); });
  // the old editor is no longer on the page: it goes with the other old elements
  if (editor_ && body != editor_.data()) editor_ = nullptr;
  page_->setElements({head(), body});
}

QWidget *LedgerBudgetScreen::body(const Json &reply) {
  if (!plan_) return report(reply);
  const int epoch = replyEpoch_;
  // Handing back the same widget keeps what was typed. editorEpoch_ starts at -1, which
  // replyEpoch_, counting up from 0, does not reach, so the first call builds an editor.
  if (editor_ && editorEpoch_ == epoch) return editor_;
  // placed in the screen at once, so that it finds the member its decisions are offered to
  editor_ = new BudgetPlan(reply, [this](const QString &message) { saved(message); }, this);
  editorEpoch_ = epoch;
  return editor_;
}

QWidget *LedgerBudgetScreen::report(const Json &reply) {
  auto *box = new QWidget;
  box->setObjectName(u"budgetReport"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  const std::vector<Json> unbudgetedHeads = rows(reply, "unbudgeted");
  const Json budget = reply.value("budget", Json());
  // A year without a budget offers only the way into Plan mode, and still lists the heads that
  // have figures in the books.
  if (!budget.is_object()) {
    auto *inner = new QWidget;
    auto *c = new QVBoxLayout(inner);
    c->setContentsMargins(0, 0, 0, 0);
    auto *none = wrapLabel(u"No budget for "_s + s(reply, "fy_label") + u" yet."_s, budget_tone::grey, 400, 14);
    none->setObjectName(u"budgetNone"_s);
    c->addWidget(none);
    auto *draw = planButton(u"Draw it up, from scratch or from last year"_s, u"text"_s, u"budgetDrawUp"_s);
    twoLineButton(draw);
    connect(draw, &QPushButton::clicked, this, [this] { setPlanMode(true); });
    c->addWidget(draw, 0, Qt::AlignLeft);
    col->addWidget(new KvCard(inner));
    if (!unbudgetedHeads.empty()) col->addWidget(unbudgeted(unbudgetedHeads));
    return box;
  }

  const BudgetSpan span = budgetSpan(reply);
  QList<QWidget *> tiles;
  const auto kpis = budgetKpis(reply, span);
  for (size_t i = 0; i < kpis.size(); ++i) {
    const BudgetKpi &k = kpis[i];
    // Stays empty for the first three tiles; only the capital expenditure tile, fourth in
    // budgetKpis(), opens another screen.
    std::function<void()> tap;
    if (i == 3)
      tap = [this] { pushAndWait(this, new CapexScreen); };
    auto *tile = new PlanKpi(k.label, k.value, k.sub, k.valueColour, k.subColour, tap);
    tile->setObjectName(i == 3 ? u"budgetCapexTile"_s : u"budgetKpi"_s);
    tiles << tile;
  }
  col->addWidget(new KpiRow(tiles));
  auto *heading = new QLabel;
  heading->setObjectName(u"budgetHeading"_s);
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);
  applyHead(heading, Kv::head(15));
  heading->setText(budgetHeading(reply, span));
  col->addWidget(heading);

  QStringList months;
  for (const Json &m : reply.value("months", Json::array()).is_array() ? reply["months"] : Json::array()) months << s(m);
  // Goes through the lines once for each type, so income comes before expenditure whatever the
  // reply's order; within a type that order is kept. A line of another type appears under neither
  // title.
  for (const auto &[type, title] : {std::pair{u"income"_s, u"INCOME"_s}, std::pair{u"expense"_s, u"EXPENDITURE"_s}}) {
    col->addWidget(caption(title));
    for (const Json &l : rows(reply, "lines"))
      if (s(l, "acc_type") == type) col->addWidget(new ReportLine(l, months, span.elapsed));
  }
  col->addWidget(wrapLabel(u"Variance is positive when income is ahead of plan or spending is below it. Actual figures come from the "
                           u"ledger, including fees, salaries and the Finance screens."_s,
                           budget_tone::grey, 400, 12));
  if (!unbudgetedHeads.empty()) col->addWidget(unbudgeted(unbudgetedHeads));
  return box;
}

// Shared by the report and the page without a budget. Both call it only when there are heads, as
// the card has no text for an empty list.
QWidget *LedgerBudgetScreen::unbudgeted(const std::vector<Json> &heads) {
  auto *inner = new QWidget;
  auto *c = new QVBoxLayout(inner);
  c->setContentsMargins(0, 0, 0, 0);
  for (const Json &h : heads)
    c->addWidget(new AmountRow({.label = s(h, "name"), .amount = money(n(h, "actual")), .note = s(h, "code") + u" · "_s + s(h, "acc_type")}));
  auto *card = new KvCard(inner, u"Not in the budget"_s);
  card->setObjectName(u"budgetUnbudgeted"_s);
  return card;
}

QCoro::Task<void> LedgerBudgetScreen::exportSheet() {
  // Checked here as well as in draw(), because this can be called without the button, when there
  // may be no reply or no budget.
  if (!reply() || !reply()->is_object() || !reply()->value("budget", Json()).is_object()) co_return;
  // The name, header and rows are all taken from this copy, so a reload while the file is being
  // saved cannot mix two replies.
  const Json r = *reply();
  co_await saveSheet(this, u"budget-"_s + s(r, "fy_label"), budgetExportHeader(r), budgetExportRows(r));
}

} // namespace kavrel::finance_ledger
