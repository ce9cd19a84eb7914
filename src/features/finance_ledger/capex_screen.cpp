/*
 * Shows one financial year's proposals and rebuilds the page from the held reply on each draw.
 * Choosing another year drops that reply and loads again, while changing the status filter just
 * redraws. Propose and the buttons on the tiles go through open, which waits for a sheet and
 * reloads once its form reports success. The list from shown() feeds the tiles, the Excel button's
 * visibility and the export, so the spreadsheet holds the same proposals as the screen.
 */
#include "features/finance_ledger/capex_screen.h"

#include "core/files/file_save.h"
#include "features/common/bottom_sheet.h"
#include "features/common/flow_layout.h"
#include "features/common/floating_button.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/table_export.h"
#include "features/finance_ledger/budget_rules.h"
#include "features/finance_ledger/capex_forms.h"
#include "features/finance_ledger/capex_rules.h"
#include "features/finance_ledger/plan_widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::finance_ledger {

CapexScreen::CapexScreen(QWidget *parent) : LedgerLoad(parent), year_(fyStartIso()) {
  setObjectName(u"capexScreen"_s);
  excel_ = kvBarButton(KvIcon::document, u"capexExcel"_s, u"Excel"_s);
  excel_->setIcon(kvKeyIcon(u"grid"_s, kvColor(Kv::ink)));
  connect(excel_, &QToolButton::clicked, this, [this] { exportSheet(); });
  setHeader(new KvAppBar({.title = u"Capital Expense Plan"_s, .actions = {excel_, refreshButton()}}));
  page_ = ledgerPage({});
  setContent(page_);
  QPushButton *add = addFloatingButton(this, u"plus"_s, u"Propose"_s, u"capexPropose"_s);
  connect(add, &QPushButton::clicked, this, [this] { propose(); });
  // draw uses excel_ and page_, so both must be set before this call.
  draw();
}

std::optional<QCoro::Task<Json>> CapexScreen::fetchLedger() {
  return api().get(withQuery(u"/api/erp/capex"_s, {{u"fy"_s, Json(ss(year_))}}));
}

void CapexScreen::chooseYear(const QString &fyStart) {
  // Picking the current year again sends no request.
  if (fyStart.isEmpty() || fyStart == year_) return;
  // fetchLedger reads year_, so it has to change before reload. The held reply belongs to the old
  // year and is dropped first.
  year_ = fyStart;
  dropReply();
  reload();
}

void CapexScreen::setFilter(const QString &status) {
  // No request is needed: shown() applies the new filter to the reply already held.
  filter_ = status;
  draw();
}

// Returns copies, so the caller's list stays valid when a reload replaces the reply.
std::vector<Json> CapexScreen::shown() const {
  std::vector<Json> out;
  if (!reply()) return out;
  for (const Json &p : rows(*reply(), "items"))
    if (filter_.isEmpty() || s(p, "status") == filter_) out.push_back(p);
  return out;
}

QWidget *CapexScreen::head() {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  col->addWidget(wrapLabel(u"Capital purchases and projects for the year: proposed, approved, ordered and completed."_s, budget_tone::grey,
                           400, 13));
  // The choices count from the current financial year, not the chosen one, so the list does not
  // shift as the user moves through it: one year back to two years ahead.
  const QString start = fyStartIso();
  std::vector<Choice> years;
  for (int shift : {-1, 0, 1, 2}) {
    const QString y = fyShift(start, shift);
    years.push_back({y, fyLabel(y)});
  }
  auto *picker = new KvPicker({.label = u"Year"_s, .value = year_, .choices = years,
                               .onChanged = [this](QString id) { chooseYear(id); }, .hint = u"Select…"_s});
  picker->setObjectName(u"capexYear"_s);
  narrowPicker(picker);
  col->addWidget(picker);
  return box;
}

void CapexScreen::draw() {
  // The same conditions make exportSheet return early, so the button shows when there is something
  // to write.
  excel_->setVisible(reply() && reply()->is_object() && !shown().empty());
  page_->setElements({head(), loaded([this](const Json &r) { return body(r); })});
}

QWidget *CapexScreen::body(const Json &reply) {
  auto *box = new QWidget;
  box->setObjectName(u"capexBody"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  // Without a summary object the tiles read from an empty one.
  const Json summary = reply.value("summary", Json()).is_object() ? reply["summary"] : Json::object();
  QList<QWidget *> tiles;
  for (const auto &[key, label] : {std::pair{"proposed", u"Awaiting a decision"_s}, std::pair{"approved", u"Approved"_s},
                                   std::pair{"committed", u"Approved, not yet completed"_s}, std::pair{"spent", u"Spent"_s}})
    tiles << new KpiTile(label, money(n(summary, key)));
  col->addWidget(new KpiRow(tiles));

  // the status chips wrap onto more lines rather than scroll sideways on a narrow window
  auto *chips = new QWidget;
  auto *flow = new FlowLayout(chips);
  for (const QString &value : capexFilters()) {
    auto *chip = chipButton(value.isEmpty() ? u"All"_s : capexCap(value), u"capexFilter"_s, value == filter_);
    chip->setProperty("filter", value);
    connect(chip, &QPushButton::clicked, this, [this, value, chip] {
      // A click on a checkable button flips it, so clicking the active chip would switch it off.
      // This comes before setFilter, whose redraw builds new chips.
      chip->setChecked(true);
      setFilter(value);
    });
    flow->addWidget(chip);
  }
  col->addWidget(chips);

  const std::vector<Json> list = shown();
  // Covers both a year without proposals and a filter that matches none.
  if (list.empty()) {
    auto *none = new Note(u"Nothing planned here for "_s + s(reply, "fy_label") + u"."_s, KvIcon::document);
    none->setObjectName(u"capexNone"_s);
    col->addWidget(none);
  }
  for (const Json &p : list) col->addWidget(item(p));

  // These rows come straight from the reply, so the status filter does not change them.
  const std::vector<Json> categories = rows(reply, "by_category");
  if (!categories.empty()) {
    auto *inner = new QWidget;
    auto *c = new QVBoxLayout(inner);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    // Bars are measured against the first row: if it holds 400000, a row of 100000 fills a
    // quarter.
    const Json first = categories.front().value("amount", Json());
    for (const Json &row : categories) {
      auto *line = new QHBoxLayout;
      line->addWidget(wrapLabel(capexCategoryLabel(s(row, "category")), budget_tone::ink, 500, 13), 1);
      line->addWidget(wrapLabel(money(n(row, "amount")), budget_tone::ink, 700, 13));
      c->addLayout(line);
      auto *bar = new ShareBar(capexBarShare(row.value("amount", Json()), first), Kv::brand, 8);
      bar->setObjectName(u"capexCategoryBar"_s);
      c->addWidget(bar);
    }
    auto *card = new KvCard(inner, u"Approved spending by category"_s);
    card->setObjectName(u"capexByCategory"_s);
    col->addWidget(card);
  }
  return box;
}

QWidget *CapexScreen::item(const Json &p) {
  auto *inner = new QWidget;
  inner->setObjectName(u"capexItem"_s);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(14, 12, 14, 12);
  col->setSpacing(6);
  auto *top = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  left->setSpacing(4);
  left->addWidget(wrapLabel(s(p, "title"), budget_tone::ink, 700, 14));
  auto *tags = new QWidget;
  auto *flow = new FlowLayout(tags);
  const QString status = s(p, "status");
  const CapexTone tone = capexStatusTone(status);
  flow->addWidget(ledgerTag(capexCap(status), tone.text, tone.fill));
  const QString priority = s(p, "priority");
  // The fill has zero alpha, so the priority appears as coloured text without a background.
  flow->addWidget(ledgerTag(priority.toUpper(), capexPriorityColour(priority), 0x00000000));
  flow->addWidget(ledgerTag(capexCategoryLabel(s(p, "category")), 0xFF4B5A75, 0xFFF1F5F9));
  left->addWidget(tags);
  top->addLayout(left, 1);
  auto *right = new QVBoxLayout;
  right->setSpacing(1);
  const auto rightLabel = [&](const QString &text, Argb colour, int weight, double size) {
    auto *l = wrapLabel(text, colour, weight, size);
    l->setAlignment(Qt::AlignRight);
    l->setWordWrap(false);
    right->addWidget(l);
  };
  rightLabel(money(n(p, "est_cost")), budget_tone::ink, 700, 14);
  rightLabel(u"estimate"_s, budget_tone::grey, 400, 11);
  // Just a missing or null cost is skipped; an actual cost of 0 is still shown. The difference
  // below is hidden at 0 as well.
  if (p.contains("actual_cost") && !p["actual_cost"].is_null()) rightLabel(u"Actual "_s + money(n(p, "actual_cost")), budget_tone::ink, 500, 12);
  if (p.contains("over_by") && !p["over_by"].is_null() && n(p, "over_by") != 0) {
    // The sign picks the word and the colour, and the amount is shown without it: -2000 reads as
    // "under by" 2000 in green.
    const double over = n(p, "over_by");
    rightLabel((over > 0 ? u"over"_s : u"under"_s) + u" by "_s + money(std::abs(over)), over > 0 ? budget_tone::red : budget_tone::green, 600, 12);
  }
  top->addLayout(right);
  col->addLayout(top);
  col->addWidget(wrapLabel(capexMonthName(p.value("planned_month", Json())) + u" · "_s + capexFundingLabel(s(p, "funding")),
                           budget_tone::grey, 400, 12));
  // Empty parts are left out before joining, so a department without a justification shows no
  // stray dot.
  const auto joined = [&](const char *a, const char *b) {
    QStringList parts;
    for (const char *k : {a, b})
      if (!s(p, k).isEmpty()) parts << s(p, k);
    return parts.join(u" · "_s);
  };
  for (const auto &[a, b] : {std::pair{"department", "justification"}, std::pair{"vendor", "decision_note"}}) {
    const QString text = joined(a, b);
    if (text.isEmpty()) continue;
    auto *l = new ClampLabel(text, 2);
    l->setFont(kvFont(12));
    setTextColor(l, budget_tone::grey);
    col->addWidget(l);
  }
  QStringList actions = capexActions(status);
  // A user who may not decide for the school is left with Edit on a proposed item.
  if (!decidesForSchool(this)) actions.removeAll(u"Decide"_s);
  if (!actions.isEmpty()) {
    auto *line = new QHBoxLayout;
    line->addStretch(1);
    for (const QString &a : actions) {
      auto *b = planButton(a, u"text"_s, u"capexAction"_s + a);
      if (a == u"Completed"_s) b->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(kvCss(budget_tone::green)));
      b->setAccessibleName(a + u" "_s + s(p, "title"));
      // The click comes long after the list that p refers to has gone, so the handler keeps its
      // own copy.
      const Json proposal = p;
      connect(b, &QPushButton::clicked, this, [this, a, proposal] {
        // The label chooses the form. Whatever is neither Edit nor Decide goes to progress, with
        // "Ordered" mapped to "ordered" and the rest to "completed".
        if (a == u"Edit"_s) edit(proposal);
        else if (a == u"Decide"_s) decide(proposal);
        else progress(proposal, a == u"Ordered"_s ? u"ordered"_s : u"completed"_s);
      });
      line->addWidget(b);
    }
    col->addLayout(line);
  }
  return new KvTile(inner);
}

QCoro::Task<void> CapexScreen::open(std::function<QWidget *(BottomSheet *)> form) {
  // The screen can be destroyed while the sheet is open, so members are used after the wait just
  // when self is still set.
  QPointer<CapexScreen> self(this);
  auto shown = showSheet(this, std::move(form));
  const std::optional<QVariant> result = co_await std::move(shown);
  // A sheet dismissed without a valid result leaves the list alone: no message and no reload.
  if (!self || !result || !result->isValid()) co_return;
  say(this, result->toString());
  co_await reload();
}

QCoro::Task<void> CapexScreen::propose() {
  // The year is copied now because the sheet is built by a callback that does not hold the screen.
  const QString year = year_;
  return open([year](BottomSheet *) -> QWidget * { return new CapexFormSheet(year, Json::object()); });
}

QCoro::Task<void> CapexScreen::edit(Json proposal) {
  const QString year = year_;
  // The same form serves both cases; a filled proposal makes it an edit.
  return open([year, proposal](BottomSheet *) -> QWidget * { return new CapexFormSheet(year, proposal); });
}

QCoro::Task<void> CapexScreen::decide(Json proposal) {
  return open([proposal](BottomSheet *) -> QWidget * { return new CapexDecideSheet(proposal); });
}

QCoro::Task<void> CapexScreen::progress(Json proposal, QString status) {
  return open([proposal, status](BottomSheet *) -> QWidget * { return new CapexProgressSheet(proposal, status); });
}

QCoro::Task<void> CapexScreen::exportSheet() {
  if (!reply() || !reply()->is_object()) co_return;
  // The reply and the list are copied and the rows built before the wait, so a reload during the
  // save cannot alter what is written.
  const Json r = *reply();
  const std::vector<Json> list = shown();
  if (list.empty()) co_return;
  co_await saveSheet(this, u"capex-"_s + s(r, "fy_label"), capexExportHeader(), capexExportRows(list));
}

} // namespace kavrel::finance_ledger
