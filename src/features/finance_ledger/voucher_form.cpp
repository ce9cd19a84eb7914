// The voucher form: what is sent must balance to the paisa over the lines that are sent,
// name an account for every amount and carry no amount finer than a paisa.
#include "features/finance_ledger/vouchers_screen.h"

#include "core/finance/money_text.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::finance_ledger {

// One journal row. The two fields are Qt children of the form or of a card inside it, so Qt
// destroys them. The struct itself belongs to lines_ and is deleted by removeLine or the
// destructor.
struct VoucherForm::Line {
  std::optional<QString> account;
  QLineEdit *debit;
  QLineEdit *credit;
};

namespace {

// A line's amount through the shared reader: plain digits with at most one point, below the
// bound of money, so totals and the balance are exact sums of paise.
BoundedNumber read(const QLineEdit *f) { return readBounded(f->text(), {}, optionalRule(amountRule())); }
// A field with no usable amount counts as 0 here, whether it is empty or faulty, so totals can be
// shown while the user is still typing. Code that must tell a fault from a real zero asks
// unreadable, finerThanPaisa or tooLarge first.
qint64 paiseIn(const QLineEdit *f) { return read(f).paise().value_or(0); }
// Used for comparisons with zero. Sums go through paiseIn, because adding rupees as doubles could
// leave two equal sides a fraction apart.
double v(const QLineEdit *f) { return rupeesOf(paiseIn(f)); }
// The field's validator lets text such as "1.2.3" through, since it checks characters and not
// their arrangement, so the text still has to be judged here. The other two faults have their own
// tests because they lead to different messages.
bool unreadable(const QLineEdit *f) {
  const NumberFault fault = read(f).fault;
  return fault == NumberFault::notNumber || fault == NumberFault::negative;
}
bool finerThanPaisa(const QLineEdit *f) { return read(f).fault == NumberFault::decimals; }
bool tooLarge(const QLineEdit *f) { return read(f).fault == NumberFault::aboveMax; }
// A field without a value is sent as 0, so the unused side of a journal line goes out as an
// explicit zero.
Json amountJson(const QLineEdit *f) { return read(f).value ? read(f).json() : Json(0); }

const QString numberProblem = u"Enter amounts as numbers, like 1250.50"_s;
const QString paisaProblem = u"Amounts can have at most two decimals"_s;
const QString sizeProblem = amountTooLarge(u"Amounts"_s);

// The field starts hidden with the form as its parent. The card that needs it takes it into its
// layout and shows it, and redraw brings it back before that card is destroyed.
QLineEdit *newAmountField(QWidget *owner, const QString &name, const QString &label) {
  auto *f = new QLineEdit(owner);
  f->setObjectName(name);
  f->setPlaceholderText(label);
  f->setAccessibleName(label);
  f->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), f));
  f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  f->hide();
  return f;
}

} // namespace

// The typed fields are created once here and live as long as the form, or until their line is
// removed, while the cards around them are rebuilt by redraw. The first redraw has to come last,
// since it moves the fields, the error line and the Save button's text.
VoucherForm::VoucherForm(QString type, std::vector<Json> accounts, QWidget *parent)
    : QWidget(parent), vt_(std::move(type)), accounts_(std::move(accounts)) {
  setObjectName(u"voucherForm"_s);
  date_ = todayIso();
  reference_ = new QLineEdit(this);
  reference_->setObjectName(u"voucherReference"_s);
  limitLength(reference_, 80);
  reference_->setAccessibleName(u"Reference"_s);
  reference_->hide();
  auto *narration = new QPlainTextEdit(this);
  narration->setObjectName(u"voucherNarration"_s);
  narration->setPlaceholderText(u"What this is for"_s);
  narration->setAccessibleName(u"Narration"_s);
  narration->setTabChangesFocus(true);
  narration->setFixedHeight(76);
  narration->hide();
  limitLength(narration, 2000, u"Narration"_s);
  narration_ = narration;
  amount_ = newAmountField(this, u"voucherAmount"_s, u"Amount"_s);
  const auto firstCash = cash();
  // The first usable cash or bank account is preselected. With none, money_ stays unset and check
  // asks for both accounts.
  if (!firstCash.empty()) money_ = s(firstCash.front(), "id");
  // Two lines is the least a journal can have; removeLine refuses to go below it. The column does
  // not exist yet, so these calls add lines without drawing.
  addLine();
  addLine();

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = u"New voucher"_s}, this));
  body_ = new QWidget;
  column_ = new QVBoxLayout(body_);
  column_->setContentsMargins(16, 12, 16, 16);
  column_->setSpacing(10);
  // 720 for the content plus the column's 16 margin on either side, which lines the cards up with
  // the Save button's maximum width of 720.
  QScrollArea *scroll = readableScroll(body_, 720 + 32);
  outer->addWidget(scroll, 1);
  // The Save button sits outside the scroll area, so it stays in view however many lines a journal
  // has.
  auto *bottom = new QWidget;
  auto *b = new QHBoxLayout(bottom);
  b->setContentsMargins(16, 8, 16, 12);
  save_ = new QPushButton;
  save_->setObjectName(u"voucherSave"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setMaximumWidth(720);
  b->addWidget(save_);
  outer->addWidget(bottom);
  connect(save_, &QPushButton::clicked, this, [this] { submit(); });
  errorLine_ = new ErrorLine(std::nullopt, this);
  errorLine_->setObjectName(u"voucherError"_s);
  redraw();
}

VoucherForm::~VoucherForm() {
  // Only the structs are freed here. Their fields are still in the widget tree and go when QWidget
  // destroys its children.
  for (Line *l : lines_) delete l;
}

// The cast holds because the constructor stores a QPlainTextEdit in narration_; storing another
// kind of widget there would break this and check.
QPlainTextEdit *VoucherForm::narrationField() const { return static_cast<QPlainTextEdit *>(narration_); }

// The two flags treat a missing value differently. An account without "active" still counts as
// active, but one without "is_cash_bank" is left out, as that flag has to be true.
std::vector<Json> VoucherForm::cash() const {
  std::vector<Json> out;
  for (const Json &a : accounts_) {
    if (!a.is_object()) continue;
    if (a.value("active", Json()) == false) continue;
    if (a.value("is_cash_bank", Json()) != true) continue;
    out.push_back(a);
  }
  return out;
}

// Summed in paise: each line is below the bound of money, so no sum of lines wraps.
qint64 VoucherForm::totalDebit() const {
  qint64 t = 0;
  for (const Line *l : lines_) t += paiseIn(l->debit);
  return t;
}

qint64 VoucherForm::totalCredit() const {
  qint64 t = 0;
  for (const Line *l : lines_) t += paiseIn(l->credit);
  return t;
}

// Two untouched lines balance at 0 against 0, so this is a statement about the totals and not
// about whether the journal can be saved. That decision is made in check.
bool VoucherForm::balanced() const {
  // an amount past the bound counts as no paise, so it must not make the sides look equal
  for (const Line *l : lines_)
    if (tooLarge(l->debit) || tooLarge(l->credit)) return false;
  return totalDebit() == totalCredit();
}

QString VoucherForm::totalsText() const {
  QString t = u"Dr "_s + money(rupeesOf(totalDebit())) + u" · Cr "_s + money(rupeesOf(totalCredit()));
  // The gap is taken in paise before it is turned into rupees: debits of 100.50 and credits of
  // 100.00 give 10050 - 10000 = 50 paise, shown as 0.50.
  if (!balanced()) t += u" · off by "_s + money(rupeesOf(std::llabs(totalDebit() - totalCredit())));
  return t;
}

// Reports the first faulty field, going line by line with the debit before the credit, and numbers
// lines from 1 as the remove buttons do. Without it, a faulty amount would just look like a
// missing one in the totals.
std::optional<QString> VoucherForm::uncountedText() const {
  for (size_t i = 0; i < lines_.size(); ++i)
    for (const auto &[field, side] : {std::pair{lines_[i]->debit, u"debit"_s}, std::pair{lines_[i]->credit, u"credit"_s}}) {
      // The three tests exclude one another, since a reading carries a single fault. A field with
      // none of them gives an empty text and the search goes on.
      const QString why = unreadable(field) ? numberProblem : finerThanPaisa(field) ? paisaProblem : tooLarge(field) ? sizeProblem : QString();
      if (!why.isEmpty())
        return u"The "_s + side + u" of line "_s + QString::number(i + 1) + u" is not counted in the totals. "_s + why;
    }
  return std::nullopt;
}

// The other account is dropped because its choices depend on the type: cash and bank accounts for
// a contra, the remaining accounts for a receipt or payment. The money account is kept, as it
// comes from the same list in all three, and so are the typed amounts and journal lines.
void VoucherForm::setType(const QString &type) {
  vt_ = type;
  other_.reset();
  error_.reset();
  redraw();
}

// The redraw is needed for a contra, whose second picker leaves out the account chosen here. A
// second account picked earlier is not cleared, so both can end up the same; check stops that.
void VoucherForm::setMoney(std::optional<QString> id) {
  money_ = std::move(id);
  redraw();
}

// Nothing else on the form is derived from this choice, so no redraw follows.
void VoucherForm::setOther(std::optional<QString> id) { other_ = std::move(id); }

void VoucherForm::setEntryDate(const QString &date) {
  date_ = date;
  redraw();
}

// Adds an empty line at the end. The Line pointer stays valid while others are added or removed,
// because lines_ holds pointers and not the structs, so the handlers below can keep it.
void VoucherForm::addLine() {
  auto *l = new Line{std::nullopt, newAmountField(this, u"lineDebit"_s, u"Debit"_s), newAmountField(this, u"lineCredit"_s, u"Credit"_s)};
  // a line is a debit or a credit: typing one side empties the other
  connect(l->debit, &QLineEdit::textEdited, this, [this, l](const QString &t) {
    // textEdited is sent for the user's own edits and not for clear(), so emptying the other side
    // does not set off its handler in turn. Deleting the text on one side leaves the other as it
    // is.
    if (!t.isEmpty()) l->credit->clear();
    showTotals();
  });
  connect(l->credit, &QLineEdit::textEdited, this, [this, l](const QString &t) {
    if (!t.isEmpty()) l->debit->clear();
    showTotals();
  });
  lines_.push_back(l);
  if (column_) redraw();
}

// Changes the two labels in place on each keystroke. A full redraw would hide and re-parent the
// field being typed in, and it would lose the focus. Outside a journal the labels are normally
// absent, hence the null checks.
void VoucherForm::showTotals() {
  if (auto *totals = findChild<QLabel *>(u"journalTotals"_s)) {
    totals->setText(totalsText());
    setTextColor(totals, balanced() ? Kv::okText : Kv::danger);
  }
  if (auto *uncounted = findChild<QLabel *>(u"journalUncounted"_s)) {
    const std::optional<QString> why = uncountedText();
    uncounted->setText(why.value_or(QString()));
    uncounted->setVisible(why.has_value());
  }
}

// A call that would leave fewer than two lines, or an index out of range, is ignored.
void VoucherForm::removeLine(int index) {
  if (lines_.size() <= 2 || index < 0 || index >= int(lines_.size())) return;
  Line *gone = lines_[size_t(index)];
  // The line leaves the list before the redraw, so no new row is built for it and its fields are
  // not carried over. The struct is deleted last because its field pointers are still needed after
  // the redraw.
  lines_.erase(lines_.begin() + index);
  redraw();
  gone->debit->deleteLater();
  gone->credit->deleteLater();
  delete gone;
}

// The totals do not depend on accounts, so nothing is redrawn; a picker already on screen keeps
// its old text until the next redraw. An index out of range is ignored.
void VoucherForm::setLineAccount(int index, std::optional<QString> id) {
  if (index >= 0 && index < int(lines_.size())) lines_[size_t(index)]->account = std::move(id);
}

// Unlike setLineAccount, a bad index throws std::out_of_range here; a negative one becomes a huge
// size_t and throws as well.
QLineEdit *VoucherForm::lineDebit(int index) const { return lines_.at(size_t(index))->debit; }
QLineEdit *VoucherForm::lineCredit(int index) const { return lines_.at(size_t(index))->credit; }

// Rebuilds the column from the form's state in three steps: rescue the lasting fields, discard the
// old cards, build new ones. It does nothing until the constructor has made the column.
void VoucherForm::redraw() {
  if (!column_) return;
  // the typed fields live on; only the cards around them are built again
  QList<QWidget *> kept{reference_, narration_, amount_, errorLine_};
  for (Line *l : lines_) kept << l->debit << l->credit;
  for (QWidget *w : kept) {
    // Without this the fields would be destroyed together with their old card. Changing the parent
    // also takes a widget out of its old layout, which matters for the error line: it sits
    // directly in the column, and the loop below would otherwise delete it.
    w->setParent(this);
    w->hide();
  }
  while (QLayoutItem *item = column_->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide();
      // Deletion is deferred because a redraw is often started by a button or picker inside one of
      // these cards, and that widget must outlive its own handler. The layout item has no such tie
      // and goes at once.
      w->deleteLater();
    }
    delete item;
  }
  QStringList labels;
  for (const QString &t : voucherTypes()) labels << voucherTypeLabel(t);
  // The callbacks below are held by other widgets, so they test this pointer and do nothing once
  // the form is gone.
  QPointer<VoucherForm> self(this);
  auto *segments = new PlatformSegments(labels, int(voucherTypes().indexOf(vt_)), [self](int i) {
    if (self && i >= 0 && i < voucherTypes().size()) self->setType(voucherTypes().at(i));
  });
  segments->setObjectName(u"voucherType"_s);
  segments->setAccessibleName(u"Voucher type"_s);
  column_->addWidget(segments);

  auto *dateBox = new QWidget;
  auto *dcol = new QVBoxLayout(dateBox);
  dcol->setContentsMargins(0, 0, 0, 0);
  dcol->setSpacing(10);
  dcol->addWidget(dateButton({.label = u"Date"_s, .value = date_, .onChanged = [self](std::optional<QString> d) {
                                    // A cleared date is ignored and the form keeps the last one.
                                    if (self && d) self->setEntryDate(*d);
                                  }}));
  auto *refBox = new QWidget;
  auto *rcol = new QVBoxLayout(refBox);
  rcol->setContentsMargins(0, 0, 0, 0);
  rcol->setSpacing(2);
  rcol->addWidget(reference_);
  reference_->show();
  rcol->addWidget(ledgerLabel(u"Cheque, bill or receipt number"_s, Kv::muted, 400, 11.5));
  dcol->addWidget(new FieldLabel(u"Reference"_s, refBox));
  column_->addWidget(new KvCard(dateBox));

  // The amount fields of the layout not in use stay hidden under the form with their text, so
  // switching to journal and back loses nothing typed.
  column_->addWidget(vt_ == u"journal" ? linesCard() : accountsCard());

  auto *narrationBox = new FieldLabel(u"Narration"_s, narration_);
  narration_->show();
  column_->addWidget(new KvCard(narrationBox));
  errorLine_->setText(error_);
  column_->addWidget(errorLine_);
  column_->addStretch(1);

  // The button follows saving_, so changing the type or date during a save does not enable it
  // again.
  save_->setText(saving_ ? u"Saving…"_s : u"Save "_s + voucherTypeLabel(vt_).toLower());
  save_->setEnabled(!saving_);
}

// Receipt, payment and contra share this card: money_ is the cash or bank side, other_ the
// opposite one, and just the labels and the second list change. Which of them is debited is
// settled in check.
QWidget *VoucherForm::accountsCard() {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  const QString moneyLabel = vt_ == u"receipt" ? u"Into"_s : vt_ == u"payment" ? u"Paid from"_s : u"From"_s;
  const QString otherLabel = vt_ == u"receipt" ? u"Received for"_s : vt_ == u"payment" ? u"Paid for"_s : u"To"_s;
  std::vector<Choice> cashChoices;
  for (const Json &a : cash()) cashChoices.push_back({s(a, "id"), s(a, "code") + u" · "_s + s(a, "name")});
  QPointer<VoucherForm> self(this);
  auto *moneyPicker = new KvPicker({.label = moneyLabel,
                                    .value = money_,
                                    .choices = cashChoices,
                                    .onChanged = [self](QString id) {
                                      // An empty id from the picker is stored as no choice, which
                                      // is what check tests for.
                                      if (self) self->setMoney(id.isEmpty() ? std::nullopt : std::optional(id));
                                    },
                                    .hint = u"Cash or bank…"_s,
                                    .emptyHint = u"No cash or bank account yet"_s});
  moneyPicker->setObjectName(u"moneyPicker"_s);
  narrowPicker(moneyPicker);
  col->addWidget(moneyPicker);
  std::vector<Choice> others;
  if (vt_ == u"contra") {
    for (const Choice &c : cashChoices)
      if (!money_ || c.id != *money_) others.push_back(c);
  } else {
    // The complement of the test in cash(): an account with the flag missing is offered here and
    // not as a money account.
    others = accountChoices(accounts_, [](const Json &a) { return a.value("is_cash_bank", Json()) != true; });
  }
  auto *otherPicker = new KvPicker({.label = otherLabel,
                                    .value = other_,
                                    .choices = others,
                                    .onChanged = [self](QString id) {
                                      if (self) self->setOther(id.isEmpty() ? std::nullopt : std::optional(id));
                                    },
                                    .hint = u"Account…"_s});
  otherPicker->setObjectName(u"otherPicker"_s);
  narrowPicker(otherPicker);
  col->addWidget(otherPicker);
  col->addWidget(new FieldLabel(u"Amount"_s, amount_));
  amount_->show();
  return new KvCard(w);
}

QWidget *VoucherForm::linesCard() {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  for (size_t i = 0; i < lines_.size(); ++i) col->addWidget(journalLine(lines_[i], int(i)));
  auto *foot = new QHBoxLayout;
  auto *add = new QPushButton(kvKeyIcon(u"plus"_s, kvColor(Kv::brand)), u"Add line"_s);
  add->setObjectName(u"addLine"_s);
  add->setProperty("kind", u"text"_s);
  connect(add, &QPushButton::clicked, this, [this] { addLine(); });
  foot->addWidget(add);
  foot->addStretch(1);
  // Coloured by the same rule as in showTotals, which later finds this label by its object name;
  // renaming it would freeze the totals at their first text.
  auto *totals = ledgerLabel(totalsText(), balanced() ? Kv::okText : Kv::danger, 600, 12);
  totals->setObjectName(u"journalTotals"_s);
  totals->setWordWrap(true);
  totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  foot->addWidget(totals, 1);
  col->addLayout(foot);
  // an amount the totals cannot take says so under them, instead of counting as nothing
  auto *uncounted = ledgerLabel(uncountedText().value_or(QString()), Kv::danger, 500, 12);
  // The label is created even when there is nothing to report, hidden, so that showTotals has one
  // to fill when a fault is typed later.
  uncounted->setObjectName(u"journalUncounted"_s);
  uncounted->setWordWrap(true);
  uncounted->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  uncounted->setVisible(uncountedText().has_value());
  col->addWidget(uncounted);
  auto *card = new KvCard(w, u"Lines"_s);
  return card;
}

QWidget *VoucherForm::journalLine(Line *line, int index) {
  auto *w = new QWidget;
  w->setObjectName(u"journalLine"_s);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *top = new QHBoxLayout;
  QPointer<VoucherForm> self(this);
  auto *picker = new KvPicker({.label = u"Account"_s,
                               .value = line->account,
                               .choices = accountChoices(accounts_),
                               .onChanged = [self, line](QString id) {
                                 // bound to the line, not its place, so removals leave other lines alone
                                 if (self) line->account = id.isEmpty() ? std::nullopt : std::optional(id);
                               },
                               .hint = u"Account…"_s});
  picker->setObjectName(u"lineAccount"_s);
  narrowPicker(picker);
  top->addWidget(picker, 1);
  auto *remove = new QToolButton;
  remove->setObjectName(u"removeLine"_s);
  remove->setIcon(kvIcon(KvIcon::trash, Kv::muted, 20));
  remove->setAutoRaise(true);
  remove->setToolTip(u"Remove line"_s);
  remove->setAccessibleName(u"Remove line "_s + QString::number(index + 1));
  remove->setEnabled(lines_.size() > 2);
  // The line is looked up by its pointer at the time of the click, because its place may have
  // changed since the row was built. If it has already left the list, nothing happens.
  connect(remove, &QToolButton::clicked, this, [self, line] {
    if (!self) return;
    const auto it = std::find(self->lines_.begin(), self->lines_.end(), line);
    if (it != self->lines_.end()) self->removeLine(int(it - self->lines_.begin()));
  });
  top->addWidget(remove, 0, Qt::AlignBottom);
  col->addLayout(top);
  line->debit->setMinimumWidth(60);
  line->credit->setMinimumWidth(60);
  auto *amounts = new QHBoxLayout;
  amounts->setSpacing(10);
  amounts->addWidget(line->debit, 1);
  amounts->addWidget(line->credit, 1);
  line->debit->show();
  line->credit->show();
  col->addLayout(amounts);
  return w;
}

// Returns either the first problem found or the finished request body, and changes nothing on the
// form. The tests are ordered so that amounts are known to be readable before they are compared or
// summed.
VoucherForm::Outcome VoucherForm::check() const {
  Outcome out;
  Json lines = Json::array();
  if (vt_ == u"journal") {
    std::vector<const Line *> filled;
    for (const Line *l : lines_) {
      // Faults come first, and on lines without an account too: paiseIn reads a faulty amount as
      // 0, so the line would otherwise pass for an empty one and be left out unnoticed.
      if (unreadable(l->debit) || unreadable(l->credit)) return {numberProblem, {}};
      if (finerThanPaisa(l->debit) || finerThanPaisa(l->credit)) return {paisaProblem, {}};
      if (tooLarge(l->debit) || tooLarge(l->credit)) return {sizeProblem, {}};
      // A line with an account but no amount is skipped without a message, as is a wholly empty
      // one.
      if (l->account && (v(l->debit) != 0 || v(l->credit) != 0)) filled.push_back(l);
    }
    // Counted before the missing accounts are looked for, so a journal with 500 debit on an
    // account and 500 credit on none is told about the two lines first.
    if (filled.size() < 2) return {u"A journal needs at least two lines with an account and an amount"_s, {}};
    for (const Line *l : lines_)
      if (!l->account && (v(l->debit) != 0 || v(l->credit) != 0)) return {u"Pick an account for every line with an amount"_s, {}};
    qint64 dr = 0, cr = 0;
    for (const Line *l : filled) {
      // Typing empties the opposite side, but text set by code does not send textEdited, so both
      // sides can still be filled and the rule is enforced again here.
      if (v(l->debit) != 0 && v(l->credit) != 0) return {u"Each line is either a debit or a credit"_s, {}};
      dr += paiseIn(l->debit);
      cr += paiseIn(l->credit);
    }
    // checked over the lines that go out, which are the ones the books will hold
    if (dr != cr)
      return {u"Debits ("_s + money(rupeesOf(dr)) + u") and credits ("_s + money(rupeesOf(cr)) + u") must be equal"_s, {}};
    for (const Line *l : filled)
      lines.push_back(Json{{"account_id", ss(*l->account)}, {"debit", amountJson(l->debit)}, {"credit", amountJson(l->credit)}});
  } else {
    if (!money_ || !other_) return {u"Pick both accounts"_s, {}};
    // Possible in a contra when the money account is changed to the one already chosen on the
    // other side.
    if (*money_ == *other_) return {u"Pick two different accounts"_s, {}};
    if (finerThanPaisa(amount_)) return {paisaProblem, {}};
    if (tooLarge(amount_)) return {sizeProblem, {}};
    const double amount = v(amount_);
    // Text that is not a number reads as 0, so it is stopped here together with an empty field.
    if (amount <= 0) return {u"Enter the amount"_s, {}};
    // A receipt debits the money account; a payment and a contra credit it. A receipt of 500 into
    // a bank gives the bank 500 debit and the account it was received for 500 credit.
    const QString debit = vt_ == u"receipt" ? *money_ : *other_;
    const QString credit = vt_ == u"receipt" ? *other_ : *money_;
    lines.push_back(Json{{"account_id", ss(debit)}, {"debit", amountJson(amount_)}});
    lines.push_back(Json{{"account_id", ss(credit)}, {"credit", amountJson(amount_)}});
  }
  // A blank reference is sent as null and not as an empty text. The narration goes out exactly as
  // typed, outer spaces included.
  const QString reference = reference_->text().trimmed();
  out.body = Json{{"voucher_type", ss(vt_)},
                  {"entry_date", ss(date_)},
                  {"narration", ss(static_cast<QPlainTextEdit *>(narration_)->toPlainText())},
                  {"reference", reference.isEmpty() ? Json(nullptr) : Json(ss(reference))},
                  {"lines", lines}};
  return out;
}

// Checks, posts and closes the form. A problem found by check or a failed request leaves the form
// open with what was typed and a message in the error line.
QCoro::Task<void> VoucherForm::submit() {
  // Covers a second call while the first is still waiting for the server; the disabled button
  // alone would not stop a call made from code.
  if (saving_) co_return;
  error_.reset();
  const Outcome o = check();
  if (o.problem) {
    error_ = o.problem;
    errorLine_->setText(error_);
    co_return;
  }
  errorLine_->setText(std::nullopt);
  saving_ = true;
  save_->setText(u"Saving…"_s);
  save_->setEnabled(false);
  QPointer<VoucherForm> self(this);
  std::optional<QString> problem;
  Json reply;
  try {
    auto call = once(this, ledgerClient(this)).post(u"/api/erp/ledger/entries"_s, o.body);
    reply = co_await std::move(call);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = u"Could not save the voucher"_s;
  }
  // The form can be closed while the request runs. From here on members are touched, so this test
  // has to come first.
  if (!self) co_return;
  saving_ = false;
  if (problem) {
    error_ = problem;
    errorLine_->setText(error_);
    save_->setText(u"Save "_s + voucherTypeLabel(vt_).toLower());
    save_->setEnabled(true);
    co_return;
  }
  saved_ = reply;
  // Sent before the page is popped: VouchersScreen::compose waits for the page to close and then
  // reads the entry this signal delivered.
  Q_EMIT closedWith(reply);
  popPage(this);
}

} // namespace kavrel::finance_ledger
