/*
 * Edits one budget reply on screen: the reply stays as the baseline while the row cards hold the
 * working months. An edit in a card emits changed, which leads to refresh, where the totals are
 * rebuilt and the buttons set from the dirty state, busy_ and budgetId_. Adding, removing or
 * replacing rows changes cards_ and then runs placeRows, which connects new cards and ends in
 * refresh. Server calls run through act, which holds busy_ around them and turns failures into a
 * message; a successful save, approval or reopening is reported through onSaved_.
 */
#include "features/finance_ledger/budget_plan.h"

#include "core/net/api_error.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/length_limit.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/sheet_page.h"
#include "features/finance_ledger/budget_rules.h"
#include "features/finance_ledger/ledger_common.h"
#include "features/finance_ledger/plan_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::finance_ledger {

namespace {

QLineEdit *numberField(const QString &text, bool bold, bool enabled, const QString &name) {
  auto *f = new QLineEdit(text);
  f->setObjectName(name);
  f->setAlignment(Qt::AlignRight);
  // Limits typing to digits and dots, so a minus can't be entered, but it doesn't check that the
  // text is a number. planMonthValue settles that later and counts what it can't read as 0. Text
  // set by code isn't filtered.
  f->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), f));
  f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  f->setFont(kvFont(13, bold ? 700 : 400));
  f->setEnabled(enabled);
  return f;
}

// Twelve labelled month fields sharing the row's width: 6 a line above 520, else 3.
class MonthGridBox : public QWidget {
public:
  explicit MonthGridBox(QList<QWidget *> cells) : cells_(std::move(cells)) {
    // The box has no layout, so it takes ownership of the cells here and positions them itself in
    // resizeEvent.
    for (QWidget *c : cells_) c->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override {
    const MonthGrid g = planMonthGrid(w);
    // Rounds up so a part-filled line still counts: twelve cells at 6 a line give (12 + 5) / 6 = 2
    // lines, at 3 a line (12 + 2) / 3 = 4.
    const int lines = int((cells_.size() + g.perLine - 1) / g.perLine);
    return lines * cellHeight() + std::max(0, lines - 1) * 10;
  }
  // A width of exactly 520 is not above the limit, so both hints measure the form with three
  // fields a line, which is four lines for twelve cells.
  QSize sizeHint() const override { return {520, heightForWidth(520)}; }
  QSize minimumSizeHint() const override { return {120, heightForWidth(300)}; }

protected:
  void resizeEvent(QResizeEvent *) override {
    const MonthGrid g = planMonthGrid(width());
    for (int i = 0; i < cells_.size(); ++i) {
      const int line = i / g.perLine, at = i % g.perLine;
      cells_[i]->setGeometry(at * (g.fieldWidth + 8), line * (cellHeight() + 10), g.fieldWidth, cellHeight());
    }
  }

private:
  // The cells are built alike, so the first one's height serves for the rest; an empty grid has no
  // height.
  int cellHeight() const { return cells_.isEmpty() ? 0 : cells_.front()->sizeHint().height(); }
  QList<QWidget *> cells_;
};

QWidget *labelled(const QString &label, QWidget *field) {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  col->addWidget(wrapLabel(label, budget_tone::grey, 600, 11));
  col->addWidget(field);
  // The caption is a separate label, so the field needs the same text itself for screen readers.
  field->setAccessibleName(label);
  return box;
}

} // namespace

// ---- a row --------------------------------------------------------------------------------

PlanRowCard::PlanRowCard(PlanRowData row, const Json &account, const Json &reply, bool locked, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), reply_(reply), locked_(locked) {
  setObjectName(u"planRow"_s);
  while (row_.months.size() < 12) row_.months << QString();
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(14, 10, 14, 10);
  col->setSpacing(8);
  auto *line = new QHBoxLayout;
  auto *who = new QVBoxLayout;
  who->setSpacing(2);
  const QString name = s(account, "name");
  // the names take what the fields leave: a long word never widens the page
  for (QLabel *l : {wrapLabel(name.isEmpty() ? u"—"_s : name, budget_tone::ink, 700, 14),
                    wrapLabel(s(account, "code") + u" · "_s + (s(account, "acc_type") == u"income"_s ? u"income"_s : u"expense"_s),
                              budget_tone::grey, 400, 12)}) {
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(60);
    who->addWidget(l);
  }
  line->addLayout(who, 1);
  // The yearly figure is derived from the months, not stored in the row. A row without amounts
  // shows an empty field, because planFmt turns 0 into empty text.
  year_ = numberField(planFmt(sum()), true, !locked_, u"planYear"_s);
  year_->setFixedWidth(120);
  // textEdited fires for typing but not for setText. The year can therefore rewrite the months,
  // and a month the year, without the two handlers calling each other in a loop.
  connect(year_, &QLineEdit::textEdited, this, &PlanRowCard::yearTyped);
  line->addWidget(labelled(u"Year (₹)"_s, year_), 0, Qt::AlignBottom);
  toggle_ = new QPushButton;
  toggle_->setObjectName(u"planMonthsToggle"_s);
  toggle_->setFlat(true);
  toggle_->setFixedSize(36, 36);
  connect(toggle_, &QPushButton::clicked, this, [this] { setMonthsShown(!shown_); });
  line->addWidget(toggle_, 0, Qt::AlignBottom);
  if (!locked_) {
    auto *remove = new QToolButton;
    remove->setObjectName(u"planRemove"_s);
    remove->setIcon(kvKeyIcon(u"trash"_s, kvColor(budget_tone::red)));
    remove->setToolTip(plainToolTip(u"Remove "_s + name));
    remove->setAccessibleName(u"Remove "_s + name);
    remove->setAutoRaise(true);
    remove->setFixedSize(36, 36);
    connect(remove, &QToolButton::clicked, this, [this] { Q_EMIT removeAsked(); });
    line->addWidget(remove, 0, Qt::AlignBottom);
  }
  col->addLayout(line);
  // Starts collapsed and gives the toggle its first icon and tooltip, so it has to come after
  // toggle_ is created.
  setMonthsShown(false);
}

void PlanRowCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // The half-pixel inset keeps the outline within the widget; a line drawn on the very edge would
  // be partly cut off.
  paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, Kv::white, Kv::rim);
}

void PlanRowCard::setMonthsShown(bool shown) {
  shown_ = shown;
  toggle_->setIcon(kvKeyIcon(shown ? u"chevron-down"_s : u"chevron"_s, kvColor(Kv::ink)));
  toggle_->setToolTip(shown ? u"Hide months"_s : u"Show months"_s);
  toggle_->setAccessibleName(toggle_->toolTip());
  // month fields exist only while they are shown
  if (grid_) {
    // monthFields_ has to be emptied together with the grid, since yearTyped walks that list and
    // would otherwise write to fields awaiting deletion. This part also runs when the months are
    // shown twice in a row, so there is one grid at a time.
    grid_->hide();
    grid_->deleteLater();
    grid_ = nullptr;
    monthFields_.clear();
  }
  if (!shown) return;
  QList<QWidget *> cells;
  // Indexing up to 11 holds because the constructor pads the months to twelve texts and planSpread
  // returns twelve.
  for (int i = 0; i < 12; ++i) {
    auto *f = numberField(row_.months[i], false, !locked_, u"planMonth"_s);
    connect(f, &QLineEdit::textEdited, this, [this, i](const QString &t) { monthTyped(i, t); });
    monthFields_ << f;
    cells << labelled(planMonthLabel(reply_, i), f);
  }
  grid_ = new MonthGridBox(cells);
  layout()->addWidget(grid_);
}

// A typed year replaces the month texts, uneven amounts included: 100 gives eleven months of 8 and
// a last one of 12. Writing the sum back would disturb the typing, as 12.5 is spread as 13. With
// the months hidden the field list is empty and only row_ changes.
void PlanRowCard::yearTyped(const QString &text) {
  // the yearly field keeps what was typed
  row_.months = planSpread(text);
  for (int i = 0; i < monthFields_.size(); ++i) monthFields_[i]->setText(row_.months[i]);
  Q_EMIT changed();
}

// Stores the text as typed, so a half-finished amount is not reformatted under the cursor. A month
// that can't be read counts as 0 in the yearly sum.
void PlanRowCard::monthTyped(int i, const QString &text) {
  row_.months[i] = text;
  year_->setText(planFmt(sum()));
  Q_EMIT changed();
}

// ---- the editor ---------------------------------------------------------------------------

BudgetPlan::BudgetPlan(Json reply, std::function<void(QString)> onSaved, QWidget *parent)
    : QWidget(parent), reply_(std::move(reply)), onSaved_(std::move(onSaved)) {
  setObjectName(u"budgetPlan"_s);
  // Lets the cards find their account and total tell income from expense. If an id occurs twice,
  // the later account replaces the earlier one.
  for (const Json &a : rows(reply_, "accounts")) byId_.insert(s(a, "account_id"), a);
  const Json budget = reply_.value("budget", Json());
  // Without a budget object budgetId_ stays empty: the plan can be edited and saved as a draft,
  // but Approve stays disabled.
  if (budget.is_object()) {
    budgetId_ = s(budget, "id");
    // Set once for the life of this editor. It decides which controls are built at all, so
    // pointers such as save_, adder_ and reopen_ can stay null and are tested before use.
    locked_ = s(budget, "status") == u"approved"_s;
  }
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  if (!locked_) col->addWidget(startCard());

  totals_ = new QWidget;
  totals_->setLayout(new QVBoxLayout);
  totals_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(new KvCard(totals_));

  auto *rowsHolder = new QWidget;
  rowsBox_ = new QVBoxLayout(rowsHolder);
  rowsBox_->setContentsMargins(0, 0, 0, 0);
  rowsBox_->setSpacing(8);
  col->addWidget(rowsHolder);
  if (!locked_) {
    adder_ = new QWidget;
    adder_->setLayout(new QHBoxLayout);
    adder_->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(adder_);
  }

  notes_ = new QPlainTextEdit(s(budget, "notes"));
  notes_->setObjectName(u"planNotes"_s);
  notes_->setPlaceholderText(u"Assumptions, e.g. 8% fee rise, two new teachers from June"_s);
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 24);
  notes_->setEnabled(!locked_);
  notes_->setTabChangesFocus(true);
  limitLength(notes_, 2000, u"Notes"_s);
  // The notes count towards the dirty state, so typing in them has to update Save and Approve too.
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
  col->addWidget(labelled(u"Notes"_s, notes_));

  auto *actions = new QHBoxLayout;
  // Approve and Reopen are built only for a user who decides for the school. Another user gets
  // just Save on a draft and no action on an approved plan.
  const bool decides = decidesForSchool(this);
  if (locked_ && decides) {
    reopen_ = planButton(u"Reopen"_s, u"outlined"_s, u"planReopen"_s);
    reopen_->setIcon(kvKeyIcon(u"lock"_s, kvColor(Kv::brand)));
    connect(reopen_, &QPushButton::clicked, this, [this] { reopen(); });
    actions->addWidget(reopen_);
  } else if (!locked_) {
    save_ = planButton(u"Save draft"_s, u"outlined"_s, u"planSave"_s);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(save_, 1);
    if (decides) {
      approve_ = planButton(u"Approve"_s, u"filled"_s, u"planApprove"_s);
      approve_->setIcon(kvKeyIcon(u"lock"_s, kvColor(Kv::white)));
      connect(approve_, &QPushButton::clicked, this, [this] { approve(); });
      actions->addWidget(approve_, 1);
    }
  }
  col->addLayout(actions);
  if (!locked_ && decides) {
    saveFirst_ = wrapLabel(u"Save first, then approve."_s, budget_tone::grey, 400, 12);
    saveFirst_->setObjectName(u"planSaveFirst"_s);
    static_cast<QLabel *>(saveFirst_)->setAlignment(Qt::AlignRight);
    col->addWidget(saveFirst_);
  }
  // Comes last because it ends in refresh, which reads the notes, the totals box and the button
  // pointers set above.
  replaceRows(planRowsFromLines(reply_));
}

QString BudgetPlan::lastYearLabel() const { return fyLabel(fyShift(s(reply_, "fy_start"), -1)); }

QWidget *BudgetPlan::startCard() {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *line = new QHBoxLayout;
  const QString last = lastYearLabel();
  auto *using_ = new KvPicker({.label = u"Using"_s, .value = basis_,
                               .choices = {{u"actuals"_s, last + u" actual figures"_s}, {u"budget"_s, last + u" budget"_s}},
                               .onChanged = [this](QString id) {
                                 // An empty id keeps the earlier basis, so suggest has one to
                                 // send.
                                 if (!id.isEmpty()) basis_ = id;
                               },
                               .hint = u"Select…"_s});
  using_->setObjectName(u"planBasis"_s);
  narrowPicker(using_);
  line->addWidget(using_, 3);
  uplift_ = new QLineEdit(u"10"_s);
  uplift_->setObjectName(u"planUplift"_s);
  // Unlike the amount fields this one accepts a minus, so a decrease can be entered as well.
  uplift_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[-0-9.]*"_s), uplift_));
  uplift_->setAlignment(Qt::AlignRight);
  line->addWidget(labelled(u"Increase (%)"_s, uplift_), 2, Qt::AlignBottom);
  col->addLayout(line);
  fill_ = planButton(u"Fill in"_s, u"outlined"_s, u"planFill"_s);
  connect(fill_, &QPushButton::clicked, this, [this] { suggest(); });
  col->addWidget(fill_);
  col->addWidget(wrapLabel(u"Replaces the lines below; nothing is saved until you save."_s, budget_tone::grey, 400, 12));
  return new KvCard(inner, u"Start from last year"_s);
}

// Rows come out in card order, and planDirty compares them by position with the reply's lines.
// Removing a head from the middle and adding it again at the end therefore leaves the plan dirty,
// even with the same amounts.
QList<PlanRowData> BudgetPlan::planRows() const {
  QList<PlanRowData> out;
  for (const PlanRowCard *c : cards_) out << c->data();
  return out;
}

bool BudgetPlan::dirty() const { return planDirty(notes_->toPlainText(), planRows(), reply_); }

// A row whose account is not in the reply is counted under neither kind, though it keeps its card
// and goes into the save body.
double BudgetPlan::total(const QString &kind) const {
  double t = 0;
  for (const PlanRowCard *c : cards_) {
    const auto a = byId_.find(c->data().accountId);
    if (a != byId_.end() && s(*a, "acc_type") == kind) t += c->sum();
  }
  return t;
}

void BudgetPlan::replaceRows(const QList<PlanRowData> &rows) {
  // old cards leave after this frame, never while their fields may still be in use
  for (PlanRowCard *c : std::as_const(cards_)) {
    c->hide();
    c->deleteLater();
  }
  cards_.clear();
  for (const PlanRowData &r : rows) {
    auto *card = new PlanRowCard(r, byId_.value(r.accountId), reply_, locked_);
    cards_ << card;
  }
  placeRows();
}

// Has to run after each change to cards_. Adding a card that is already in the box moves it to the
// end, so walking cards_ in order leaves the box in that same order.
void BudgetPlan::placeRows() {
  for (PlanRowCard *c : std::as_const(cards_)) {
    // The property marks cards that are already connected. Without it each pass would connect them
    // again, and one edit would refresh several times.
    if (!c->property("adopted").toBool()) {
      c->setProperty("adopted", true);
      connect(c, &PlanRowCard::changed, this, &BudgetPlan::refresh);
      connect(c, &PlanRowCard::removeAsked, this, [this, c] { removeRow(c); });
    }
    rowsBox_->addWidget(c);
    c->show();
  }
  // the add line's choices follow the rows, and its choice is reset
  if (adder_) {
    chosen_.reset();
    clearLayout(adder_->layout());
    // Heads that already have a card are left out of the choices, so this line can't add a head
    // twice; removing a row offers its head again.
    QSet<QString> taken;
    for (const PlanRowCard *c : std::as_const(cards_)) taken.insert(c->data().accountId);
    std::vector<Choice> choices;
    for (const Json &a : rows(reply_, "accounts"))
      if (!taken.contains(s(a, "account_id")))
        choices.push_back({s(a, "account_id"), s(a, "code") + u" "_s + s(a, "name") + u" ("_s + s(a, "acc_type") + u")"_s});
    auto *picker = new KvPicker({.label = u"Add a head"_s, .value = std::nullopt, .choices = choices,
                                 .onChanged = [this](QString id) { chooseHead(id); }, .hint = u"Add a head…"_s});
    picker->setObjectName(u"planAddHead"_s);
    narrowPicker(picker);
    auto *add = planButton(u"Add"_s, u"outlined"_s, u"planAdd"_s);
    add->setIcon(kvKeyIcon(u"plus"_s, kvColor(Kv::brand)));
    connect(add, &QPushButton::clicked, this, &BudgetPlan::addChosenHead);
    static_cast<QHBoxLayout *>(adder_->layout())->addWidget(picker, 1);
    static_cast<QHBoxLayout *>(adder_->layout())->addWidget(add, 0, Qt::AlignBottom);
  }
  // The rows may have changed the totals and the dirty state, and Add must go back to disabled
  // after the reset choice.
  refresh();
}

void BudgetPlan::chooseHead(const QString &accountId) {
  if (accountId.isEmpty()) chosen_.reset();
  else chosen_ = accountId;
  refresh();
}

void BudgetPlan::addChosenHead() {
  // The method is public, so it can't rely on the Add button being disabled; chosen_ is
  // dereferenced just below. placeRows clears the choice again, so a second call without a new one
  // does nothing.
  if (!chosen_ || locked_) return;
  auto *card = new PlanRowCard(PlanRowData{*chosen_, QStringList(12, QString()), QString()}, byId_.value(*chosen_), reply_, locked_);
  cards_ << card;
  placeRows();
}

void BudgetPlan::removeRow(PlanRowCard *card) {
  // A card that has already left cards_ is ignored, so a repeated request can't remove it twice.
  // Deletion is deferred below because the request comes from the card's own button, whose click
  // is still being handled.
  if (locked_ || !cards_.contains(card)) return;
  cards_.removeOne(card);
  card->hide();
  card->deleteLater();
  placeRows();
}

// Brings the totals and buttons in line with the rows, notes and flags. It changes no plan data
// and can be repeated freely, but a state change that isn't followed by it leaves old figures and
// button states on screen.
void BudgetPlan::refresh() {
  // the totals card
  clearLayout(totals_->layout());
  auto *heading = new QLabel(s(reply_, "fy_label") + u" plan"_s);
  heading->setTextFormat(Qt::PlainText);
  applyHead(heading, Kv::head(15));
  totals_->layout()->addWidget(heading);
  const double income = total(u"income"_s), expense = total(u"expense"_s);
  totals_->layout()->addWidget(new AmountRow({.label = u"Income"_s, .amount = money(income)}));
  totals_->layout()->addWidget(new AmountRow({.label = u"Expenditure"_s, .amount = money(expense)}));
  // Only a negative result turns red: income 100 and expenditure 150 give -50, while a balance of
  // exactly 0 keeps the ink colour.
  auto *surplus = new AmountRow({.label = u"Surplus"_s, .amount = money(income - expense), .bold = true,
                                 .colour = income - expense < 0 ? budget_tone::red : budget_tone::ink});
  surplus->setObjectName(u"planSurplus"_s);
  totals_->layout()->addWidget(surplus);
  if (locked_) {
    auto *panel = wrapLabel(u"Approved, so it can't be changed. The principal can reopen it with a reason."_s, budget_tone::green, 600, 13);
    panel->setObjectName(u"planLocked"_s);
    panel->setStyleSheet(u"QLabel { background: %1; border-radius: 10px; padding: 8px 10px; }"_s.arg(kvCss(Kv::okFill)));
    totals_->layout()->addWidget(panel);
  }

  const bool isDirty = dirty();
  if (fill_) fill_->setEnabled(!busy_);
  if (save_) save_->setEnabled(!busy_ && isDirty);
  // Approval sends no rows, so it applies to what the server already holds. It therefore needs a
  // budget id, no unsaved edits and at least one line in the reply; a row added only on screen
  // doesn't count.
  if (approve_) approve_->setEnabled(!busy_ && !isDirty && budgetId_ && !rows(reply_, "lines").empty());
  if (reopen_) reopen_->setEnabled(!busy_);
  // The hint is for a stored budget with new edits; before the first save there is no id and it
  // stays hidden.
  if (saveFirst_) saveFirst_->setVisible(isDirty && budgetId_.has_value());
  // placeRows makes a new Add button each time, so it is looked up by name and not kept in a
  // member.
  if (adder_)
    if (auto *add = adder_->findChild<QPushButton *>(u"planAdd"_s)) add->setEnabled(chosen_.has_value());
}

// Sets busy_, awaits the action and clears busy_ again whether or not it failed. The refresh in
// between disables the action buttons, which is what keeps a second action from being started by a
// click. An ApiError shows its own message, any other exception the fallback.
QCoro::Task<void> BudgetPlan::act(std::function<QCoro::Task<void>()> action, QString fallback) {
  QPointer<BudgetPlan> self(this);
  busy_ = true;
  refresh();
  std::optional<QString> failure;
  try {
    // The action is a by-value parameter and so lives in this coroutine's frame. That keeps the
    // lambda's captures valid while its task is suspended; taken by reference, they could be gone
    // by then.
    auto running = action();
    co_await std::move(running);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = fallback;
  }
  // The editor may be closed during the wait, or replaced as a result of onSaved_, so no member
  // may be touched before this check.
  if (!self) co_return;
  if (failure) say(this, *failure);
  busy_ = false;
  refresh();
}

QCoro::Task<void> BudgetPlan::save() {
  return act(
      [this]() -> QCoro::Task<void> {
        QPointer<BudgetPlan> self(this);
        // Built before the wait, so text typed while the request runs is not part of this save.
        const Json body = planSaveBody(reply_, notes_->toPlainText(), planRows());
        auto call = once(this, ledgerClient(this)).put(u"/api/erp/budget"_s, body);
        const Json reply = co_await std::move(call);
        // An answer that isn't an object counts as a failure; act catches the exception and shows
        // the fallback sentence.
        if (!reply.is_object()) throw std::runtime_error("not an object");
        if (self) onSaved_(u"Budget saved as a draft ("_s + s(reply, "lines") + u" heads)"_s);
      },
      u"Could not save the budget"_s);
}

QCoro::Task<void> BudgetPlan::approve() {
  return act(
      [this]() -> QCoro::Task<void> {
        // The method can be called without the button, and the id is dereferenced below. Returning
        // here ends the action without a message.
        if (!budgetId_) co_return;
        QPointer<BudgetPlan> self(this);
        auto call = once(this, ledgerClient(this)).post(u"/api/erp/budget/"_s + encodeComponent(*budgetId_) + u"/approve"_s);
        co_await std::move(call);
        if (self) onSaved_(u"Budget approved"_s);
      },
      u"Could not approve"_s);
}

QCoro::Task<void> BudgetPlan::reopen() {
  return act(
      [this]() -> QCoro::Task<void> {
        if (!budgetId_) co_return;
        QPointer<BudgetPlan> self(this);
        // The sheet is awaited inside act, so the editor stays busy while the reason is typed.
        // Closing it without a reason is no failure: the action ends quietly and the button comes
        // back.
        auto asking = askReason(this, s(reply_, "fy_label"));
        const std::optional<QString> reason = co_await std::move(asking);
        if (!reason || !self) co_return;
        Json body = Json::object();
        body["reason"] = ss(*reason);
        auto call = once(this, ledgerClient(this)).post(u"/api/erp/budget/"_s + encodeComponent(*budgetId_) + u"/reopen"_s, body);
        co_await std::move(call);
        if (self) onSaved_(u"Budget reopened as a draft"_s);
      },
      u"Could not reopen"_s);
}

QCoro::Task<void> BudgetPlan::suggest() {
  return act(
      [this]() -> QCoro::Task<void> {
        QPointer<BudgetPlan> self(this);
        const QString path = withQuery(u"/api/erp/budget/suggest"_s,
                                       {{u"fy"_s, reply_.value("fy_start", Json())}, {u"basis"_s, Json(ss(basis_))},
                                        {u"uplift_pct"_s, planUplift(uplift_ ? uplift_->text() : QString())}});
        auto call = ledgerClient(this).get(path);
        const Json reply = co_await std::move(call);
        if (!self) co_return;
        int count = 0;
        const QList<PlanRowData> made = planRowsFromSuggestions(reply, byId_.keys(), count);
        // With no suggestions the current rows stay as they are, instead of being replaced by an
        // empty plan.
        if (count == 0) {
          say(this, u"Nothing to start from in "_s + lastYearLabel());
          co_return;
        }
        // Changes only the cards on screen; the reply stays the baseline, so rows that differ from
        // it make the plan dirty and enable Save.
        replaceRows(made);
        say(this, QString::number(count) + u" heads filled in from last year; check them and save"_s);
      },
      u"Could not start from last year"_s);
}

QCoro::Task<std::optional<QString>> BudgetPlan::askReason(QWidget *context, QString yearLabel) {
  auto shown = showSheet(context, [yearLabel](BottomSheet *) -> QWidget * {
    auto *box = new QWidget;
    box->setObjectName(u"reopenSheet"_s);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(sheetMargins(16, 20));
    col->setSpacing(12);
    col->addWidget(new SheetHead(u"Reopen the "_s + yearLabel + u" budget"_s));
    auto *why = new QLineEdit;
    why->setObjectName(u"reopenWhy"_s);
    limitLength(why, 300);
    why->setPlaceholderText(u"e.g. Fee revision approved in September"_s);
    col->addWidget(new FieldLabel(u"Why"_s, why));
    auto *go = planButton(u"Reopen"_s, u"filled"_s, u"reopenConfirm"_s);
    go->setEnabled(false);
    // Counts the trimmed text, so spaces don't help: two letters with blanks around them keep the
    // button disabled. The click handler repeats the test and passes on the trimmed reason.
    QObject::connect(why, &QLineEdit::textChanged, go, [go](const QString &t) { go->setEnabled(t.trimmed().size() >= 3); });
    QObject::connect(go, &QPushButton::clicked, box, [why, box] {
      if (why->text().trimmed().size() >= 3) closeSheet(box, why->text().trimmed());
    });
    col->addWidget(go);
    return box;
  });
  const std::optional<QVariant> result = co_await std::move(shown);
  // A sheet closed without a result and one that returned an invalid value both mean that no
  // reason was given.
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toString();
}

} // namespace kavrel::finance_ledger
