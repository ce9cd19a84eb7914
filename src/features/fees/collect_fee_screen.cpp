/*
 * Takes a fee payment from the choice of a student to the printed receipt. pick() empties the old
 * state and starts loadInvoices(); fetchInvoices() leaves its result in read_, and present() moves
 * it into invoices_ and rules_. What the page shows is worked out from those two and the unticked
 * ids through lines() and toCollect(), so a change of state is followed by redraw(), or by
 * showCollectState() where just the collect card is affected. collect() posts the chosen lines one
 * after another and then reloads. fetchInvoices() and collect() check a QPointer after waiting,
 * because the screen may be gone by then.
 */
#include "features/fees/collect_fee_screen.h"

#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/fees/billing_sheets.h"
#include "features/fees/fee_student_finder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace kavrel::fees {

QString plainAmount(double amount) {
  const qint64 paise = paiseOf(amount);
  if (paise % 100 == 0) return QString::number(paise / 100);
  QString text = fixedText(rupeesOf(paise), 2);
  while (text.endsWith(u'0')) text.chop(1);
  return text;
}

namespace {

QString upperFirst(const QString &s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

// Adds in whole paise and converts back once at the end, so long lists do not gather
// floating-point error: 0.1 and 0.2 add up as 10 and 20 paise. An empty list sums to zero.
template <typename F> double sumOf(const std::vector<DueLine> &lines, F value) {
  qint64 paise = 0;
  for (const DueLine &l : lines) paise += paiseOf(value(l));
  return rupeesOf(paise);
}

} // namespace

CollectFeeScreen::CollectFeeScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"collectFeeScreen"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = u"Collect Fee"_s}, this));
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(12);

  // A picked student, or none, comes in through pick(). The session text is just stored here; it
  // is used later, when collect() fills in the receipt.
  finder_ = new FeeStudentFinder({.onPicked = [this](std::optional<StudentRecord> s) { pick(std::move(s)); },
                                  .onSession = [this](QString s) { session_ = std::move(s); },
                                  .allowCodeSearch = true},
                                 page);
  column->addWidget(new KvCard(finder_, {}, {0, 0, 0, 0}, page));

  summary_ = new QWidget(page);
  summary_->setObjectName(u"collectSummary"_s);
  auto *sb = new QVBoxLayout(summary_);
  sb->setContentsMargins(0, 0, 0, 0);
  sb->setSpacing(10);
  auto *head = new QHBoxLayout;
  auto *names = new QVBoxLayout;
  title_ = plainLine(QString(), summary_, 17, 700);
  title_->setObjectName(u"collectTitle"_s);
  subtitle_ = plainLine(QString(), summary_, 13, 400, Kv::muted);
  names->addWidget(title_);
  names->addWidget(subtitle_);
  head->addLayout(names, 1);
  auto *change = new QPushButton(u"Change"_s, summary_);
  change->setObjectName(u"collectChangeStudent"_s);
  change->setProperty("kind", u"text"_s);
  connect(change, &QPushButton::clicked, this, [this] { finder_->pick(std::nullopt); });
  head->addWidget(change, 0, Qt::AlignTop);
  sb->addLayout(head);
  // Filled in by studentInvoicesPanel() as an out parameter. The widgets below go into this layout
  // and take its parent widget as their own, so the call must come before them.
  QVBoxLayout *il = nullptr;
  // The student is looked up when the loader runs, not when the panel is built, so one panel
  // serves each student picked in turn. The Json handed to the second callback is ignored because
  // the data travels through read_.
  panel_ = studentInvoicesPanel([this] { return fetchInvoices(student_ ? student_->id : QString()); },
                                [this](LoadingPanel &panel, const Json &) { present(panel); }, u"collectInvoices"_s,
                                u"Could not load invoices for this student."_s, il, summary_);
  QWidget *invoices = il->parentWidget();
  figures_ = new QWidget(invoices);
  new QVBoxLayout(figures_);
  figures_->layout()->setContentsMargins(0, 0, 0, 0);
  il->addWidget(figures_);
  all_ = new QCheckBox(u"Collect against every open invoice"_s, invoices);
  all_->setObjectName(u"collectAll"_s);
  // Decides from unticked_ and not from the box's own new state. With three open lines and one of
  // them unticked, a click ticks all three; with all three ticked, it unticks them all. clicked is
  // not emitted by setChecked(), so redraw() can set the box without coming back here.
  connect(all_, &QCheckBox::clicked, this, [this] {
    std::vector<DueLine> open;
    for (const DueLine &l : lines())
      if (l.collectable()) open.push_back(l);
    bool allTicked = true;
    for (const DueLine &l : open) allTicked = allTicked && !unticked_.contains(l.id);
    unticked_.clear();
    if (allTicked)
      for (const DueLine &l : open) unticked_.insert(l.id);
    syncAmount();
    redraw();
  });
  il->addWidget(all_);
  linesBox_ = new QWidget(invoices);
  auto *ll = new QVBoxLayout(linesBox_);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(0);
  il->addWidget(linesBox_);

  auto *cc = new QWidget(invoices);
  auto *cl = new QVBoxLayout(cc);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(8);
  // The callback drops the last message, which spoke of the earlier input, and refreshes the
  // collect card without rebuilding the lines.
  const ModeWithReference paid = addModeWithReference(cl, u"counterReference"_s, cc, [this] {
    message_.reset();
    showCollectState();
  });
  mode_ = paid.mode;
  refCaption_ = paid.caption;
  reference_ = paid.reference;
  amount_ = textField(u"counterAmount"_s, u"Amount to Collect (₹)"_s, QString(), cc);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addLabelled(cl, u"Amount to Collect (₹)"_s, amount_);
  status_ = plainLine(QString(), cc, 13, 500, Kv::muted);
  status_->setObjectName(u"collectStatus"_s);
  cl->addWidget(status_);
  auto *buttons = new QHBoxLayout;
  print_ = new QPushButton(u"Print Receipt"_s, cc);
  print_->setObjectName(u"printReceipt"_s);
  print_->setProperty("kind", u"outlined"_s);
  collect_ = filledButton(u"Collect"_s, u"counterCollect"_s, cc);
  buttons->addWidget(print_, 1);
  buttons->addWidget(collect_, 1);
  cl->addLayout(buttons);
  receiptLine_ = plainLine(QString(), cc, 13, 600, Kv::okText);
  receiptLine_->setObjectName(u"receiptLine"_s);
  cl->addWidget(receiptLine_);
  collectCard_ = new KvCard(cc, u"Collect"_s, {14, 14, 14, 14}, invoices);
  il->addWidget(collectCard_);
  sb->addWidget(panel_);
  column->addWidget(summary_);
  column->addStretch(1);
  outer->addWidget(readableScroll(page, 960), 1);

  // typing changes only the collect card's line and buttons: the figures and the lines above stay
  // as they are, so the page does not move under the hand
  connect(amount_, &QLineEdit::textEdited, this, [this] {
    // textEdited fires for typing but not for setText(), so the amounts that syncAmount() fills in
    // do not count as the cashier's own.
    amountEdited_ = true;
    message_.reset();
    showCollectState();
  });
  connect(collect_, &QPushButton::clicked, this, [this] { collect(); });
  connect(print_, &QPushButton::clicked, this, [this] {
    if (receipt_) printFeeReceipt(this, *receipt_);
  });
  // With no student yet, this first call hides the whole summary below the finder.
  redraw();
}

// Nothing is cached: each call builds the due lines afresh from the invoices, the late fee rules
// and the current time. Code that needs figures to agree with one another should therefore take
// one result and work from that.
std::vector<DueLine> CollectFeeScreen::lines() const {
  const QDateTime now = Clock::now();
  std::vector<DueLine> out;
  out.reserve(invoices_.size());
  for (const Invoice &inv : invoices_)
    out.push_back(dueLineOf(Json(ss(inv.amount)), Json(ss(inv.amountPaid)), inv.dueDate, inv.id, rules_, inv.status,
                            inv.title, now, Json(ss(inv.discount)), Json(ss(inv.fine))));
  return out;
}

// The choice is stored as its opposite, the ids that were unticked. An invoice that has just been
// loaded is therefore ticked without any further step, and an id left over from a line that is no
// longer collectable has no effect.
std::vector<DueLine> CollectFeeScreen::toCollect() const {
  std::vector<DueLine> out;
  for (const DueLine &l : lines())
    if (l.collectable() && !unticked_.contains(l.id)) out.push_back(l);
  return out;
}

double CollectFeeScreen::collectTotal() const {
  return sumOf(toCollect(), [](const DueLine &l) { return l.balance(); });
}

// Takes the place of everything tied to the previous student, including a typed amount and the
// last receipt. Passing no student leaves the summary hidden and starts no read. A read still
// running for the previous student is not stopped; present() drops it by its student id.
void CollectFeeScreen::pick(std::optional<StudentRecord> student) {
  student_ = std::move(student);
  invoices_.clear();
  unticked_.clear();
  receipt_.reset();
  amountEdited_ = false;
  amount_->clear();
  message_.reset();
  panel_->showContent(); // blank under the busy bar, not the last student's empty page
  redraw();
  // The task is not awaited. A QCoro task starts at once and runs until it first has to wait, so
  // pick() returns while the read goes on.
  if (student_) loadInvoices();
}

// The amount follows the new choice unless the cashier has typed one; the message goes because it
// spoke of the earlier choice.
void CollectFeeScreen::toggle(const QString &lineId) {
  if (unticked_.contains(lineId)) unticked_.remove(lineId);
  else unticked_.insert(lineId);
  message_.reset();
  syncAmount();
  redraw();
}

// Keeps the amount field equal to the ticked balance until the cashier types in it. From then on
// the typed amount stands, whatever is ticked, until pick() or a complete collection lowers the
// flag. A total of zero empties the field instead of showing "0".
void CollectFeeScreen::syncAmount() {
  if (amountEdited_) return;
  const double total = collectTotal();
  amount_->setText(total > 0 ? plainAmount(total) : QString());
}

bool CollectFeeScreen::loading() const { return panel_->busy(); }

QCoro::Task<void> CollectFeeScreen::loadInvoices() {
  if (!student_) co_return;
  co_await panel_->reload();
}

// Takes the id by value because a coroutine parameter must outlive the caller's statement. A
// failed invoice read leaves as an exception, while a failed rules read is absorbed below. An
// empty id gives an empty object and sends no request.
QCoro::Task<Json> CollectFeeScreen::fetchInvoices(QString studentId) {
  ApiClient *client = clientOf(this);
  if (!client || studentId.isEmpty()) co_return Json::object();
  QPointer<CollectFeeScreen> self(this);
  // Both reads are set going before either is awaited, so the wait is about that of the slower one
  // and not of the two added together.
  auto invoices = PaymentsApi(client->fresh()).invoicesForStudent(studentId);
  auto rules = finance::moduleRows(*client, u"pay-late-fee-rule"_s);
  Read read;
  read.studentId = studentId;
  read.invoices = co_await std::move(invoices);
  std::vector<Json> ruleRows;
  try {
    ruleRows = co_await std::move(rules);
  } catch (...) {
    ruleRows.clear(); // no rules: no late fees, and nothing to tell
  }
  for (const Json &row : ruleRows)
    read.rules.push_back(LateFeeRule::fromData(row.is_object() ? row.value("data", Json::object()) : Json::object()));
  // The result is left on the screen for present(), tagged with the student it belongs to. The
  // check is needed because the screen may have been destroyed during the waits above.
  if (self) self->read_ = std::move(read);
  co_return Json::object();
}

void CollectFeeScreen::present(LoadingPanel &panel) {
  // Taking the read out leaves read_ empty, so one result is applied once. If A is picked and then
  // B, a late answer for A carries A's id and is dropped by the test below.
  auto read = std::exchange(read_, std::nullopt);
  // a read for a student no longer picked is dropped
  if (!read || !student_ || read->studentId != student_->id) return;
  // Invoices and rules are replaced together, since lines() combines them. unticked_ is left
  // alone, so a reload for the same student keeps the cashier's choice.
  invoices_ = std::move(read->invoices);
  rules_ = std::move(read->rules);
  syncAmount();
  redraw();
  // Comes after redraw(), which has by then hidden the figures, the lines and the collect card for
  // an empty list.
  if (invoices_.empty()) panel.showEmpty({.text = u"No invoices raised for this student yet."_s});
}

// Builds one card from a due line. A collectable line gets a tick box, a settled one a check mark,
// and a cancelled one neither, with its title greyed.
QWidget *CollectFeeScreen::lineCard(const DueLine &line, QWidget *parent) {
  auto *inner = new QWidget;
  auto *row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  const bool cancelled = line.status == u"cancelled";
  if (line.collectable()) {
    auto *tick = new QCheckBox(inner);
    tick->setObjectName(u"tick-"_s + line.id);
    tick->setAccessibleName(u"Collect "_s + line.title);
    tick->setChecked(!unticked_.contains(line.id));
    // The id is captured by value because the line belongs to a list that is gone once
    // rebuildLines() returns. The click ends in redraw(), which replaces this card.
    connect(tick, &QCheckBox::clicked, this, [this, id = line.id] { toggle(id); });
    row->addWidget(tick, 0, Qt::AlignTop);
  } else if (!cancelled) {
    auto *settled = plainLine(u"✓"_s, inner, 15, 700, Kv::okText);
    settled->setAccessibleName(u"Settled"_s);
    row->addWidget(settled, 0, Qt::AlignTop);
  }
  auto *text = new QVBoxLayout;
  auto *top = new QHBoxLayout;
  top->addWidget(plainLine(line.title, inner, 14, 700, cancelled ? Kv::muted : Kv::ink), 1);
  const QString shown = line.shownStatus();
  if (!shown.isEmpty()) {
    const Argb c = shown == u"paid" ? Kv::okText : shown == u"overdue" ? Kv::danger : shown == u"partial" ? Kv::warnText : Kv::muted;
    top->addWidget(plainLine(upperFirst(shown), inner, 12.5, 700, c), 0, Qt::AlignTop);
  }
  text->addLayout(top);
  // The amounts are spelled out so that the payable sum can be followed. The fee and a dash for a
  // missing due date are shown in any case; discount and fine appear when they are above zero.
  QStringList detail{u"Due "_s + line.dueDate.value_or(u"—"_s), u"Fee "_s + inrExact(line.gross())};
  if (line.discount > 0) detail << u"Discount − "_s + inrExact(line.discount);
  if (line.fine() > 0) {
    QString fine = u"Fine "_s + inrExact(line.fine());
    // Names the rule when the line carries a late fee, so that it can be told from a fine already
    // on the invoice.
    if (line.lateFee > 0) fine += u" (late fee rule: "_s + line.lateFeeRule.value_or(QString()) + u")"_s;
    detail << fine;
  }
  text->addWidget(plainLine(detail.join(u"  ·  "_s), inner, 12.5, 400, Kv::secondary));
  text->addWidget(plainLine(u"Payable "_s + inrExact(line.payable()) + u"  ·  Paid "_s + inrExact(line.paid) +
                            u"  ·  Balance "_s + inrExact(line.balance()),
                        inner, 12.5, 600));
  row->addLayout(text, 1);
  auto *card = new KvCard(inner, {}, {14, 12, 14, 12}, parent);
  card->setObjectName(u"line-"_s + line.id);
  return card;
}

// Throws away the tiles and cards and builds them again from one snapshot of lines(), so the
// totals and the cards rest on the same moment. Cancelled invoices keep a card but are left out of
// the totals.
void CollectFeeScreen::rebuildLines() {
  clearLayout(figures_->layout());
  clearLayout(linesBox_->layout());
  const std::vector<DueLine> all = lines();
  std::vector<DueLine> live;
  for (const DueLine &l : all)
    if (l.status != u"cancelled") live.push_back(l);
  // Worked out ahead of the tiles because each is needed twice: to choose between a sum and a
  // dash, and as the sum itself.
  const double discount = sumOf(live, [](const DueLine &l) { return l.discount; });
  const double fine = sumOf(live, [](const DueLine &l) { return l.fine(); });
  figures_->layout()->addWidget(new KpiRow(
      {new KpiTile(u"Fee"_s, inrExact(sumOf(live, [](const DueLine &l) { return l.gross(); })), std::nullopt, Kv::brand),
       new KpiTile(u"Discount"_s, discount > 0 ? u"− "_s + inrExact(discount) : u"—"_s, std::nullopt, Kv::brand),
       new KpiTile(u"Fine (incl. late fine)"_s, fine > 0 ? inrExact(fine) : u"—"_s, std::nullopt, Kv::danger),
       new KpiTile(u"Payable"_s, inrExact(sumOf(live, [](const DueLine &l) { return l.payable(); })), std::nullopt, Kv::brand),
       new KpiTile(u"Paid"_s, inrExact(sumOf(live, [](const DueLine &l) { return l.paid; })), std::nullopt, Kv::okText),
       new KpiTile(u"Balance"_s, inrExact(sumOf(live, [](const DueLine &l) { return l.balance(); })), std::nullopt,
                   Kv::danger)},
      figures_));
  for (const DueLine &l : all) linesBox_->layout()->addWidget(lineCard(l, linesBox_));
}

// Brings the page in line with the current state, from the outside in: no student hides the
// summary, no invoices hides the parts that need them, and otherwise the lines, the "every open
// invoice" box and the collect card are refreshed. The early returns also protect the later steps,
// which read student_.
void CollectFeeScreen::redraw() {
  summary_->setVisible(student_.has_value());
  if (!student_) return;
  title_->setText(u"Fee Payment — "_s + student_->name());
  const QString klass = finder_->classSectionOf(student_->sectionId.value_or(QString()));
  // class names that already read "Class 5" are not prefixed twice
  const QString place = klass.isEmpty()                            ? QString()
                        : klass.startsWith(u"Class "_s, Qt::CaseInsensitive) ? u" · "_s + klass
                                                                   : u" · Class "_s + klass;
  subtitle_->setText(u"Adm No "_s + student_->admissionNo + place);
  const bool filled = !invoices_.empty();
  figures_->setVisible(filled);
  linesBox_->setVisible(filled);
  collectCard_->setVisible(filled);
  if (!filled) {
    // The box is hidden separately because its visibility otherwise depends on there being an open
    // line, which is worked out further down.
    all_->hide();
    return;
  }
  rebuildLines();
  bool anyOpen = false, allTicked = true;
  for (const DueLine &l : lines())
    if (l.collectable()) {
      anyOpen = true;
      allTicked = allTicked && !unticked_.contains(l.id);
    }
  all_->setVisible(anyOpen);
  // allTicked stays true when there is no open line at all, so anyOpen is needed to keep the box
  // from showing a tick over nothing.
  all_->setChecked(anyOpen && allTicked);
  showCollectState();
}

// Kept apart from redraw() so that typing can refresh the card without rebuilding the lines above
// it. The status line shows a message first, then the summary of the ticked lines, then the note
// that nothing is outstanding.
void CollectFeeScreen::showCollectState() {
  if (!student_ || invoices_.empty()) return;
  const std::vector<DueLine> chosen = toCollect();
  // Summed from the same list that gives the item count, so the two agree. Balances of 1000 and
  // 500 read as 2 items with 1500 outstanding.
  const double total = sumOf(chosen, [](const DueLine &l) { return l.balance(); });
  const double lateFine = sumOf(chosen, [](const DueLine &l) { return l.lateFee; });
  if (message_) {
    status_->setText(*message_);
    setTextColor(status_, Kv::danger);
  } else if (!chosen.empty()) {
    const qsizetype n = qsizetype(chosen.size());
    QString text = u"Collecting against "_s + QString::number(n) + (n == 1 ? u" item"_s : u" items"_s) +
                   u" · outstanding "_s + inrExact(total);
    if (lateFine > 0) text += u" (includes late fine "_s + inrExact(lateFine) + u")"_s;
    status_->setText(text);
    setTextColor(status_, Kv::muted);
  } else {
    status_->setText(u"Nothing outstanding to collect."_s);
    setTextColor(status_, Kv::muted);
  }
  print_->setEnabled(receipt_.has_value());
  // Depends on the ticked balance and not on the typed amount; the text in the field is examined
  // when collect() runs.
  collect_->setEnabled(total > 0 && !collecting_);
  collect_->setText(collecting_ ? u"Collecting…"_s : u"Collect"_s);
  if (receipt_) {
    QString line = u"Receipt "_s + receipt_->number + u" · "_s + inrExact(receipt_->total()) + u" by "_s +
                   paymentModeLabel(receipt_->mode);
    if (!receipt_->reference.isEmpty()) line += u" ("_s + receipt_->reference + u")"_s;
    receiptLine_->setText(line + u" · "_s + feeDateTime(receipt_->at));
  }
  receiptLine_->setVisible(receipt_.has_value());
}

// Checks the input, asks for confirmation, posts each allocation in turn and then shows either a
// receipt or a message. A complete collection resets ticks, amount and reference; after a failure
// they stay as they were, ready for another try.
QCoro::Task<void> CollectFeeScreen::collect() {
  if (collecting_ || !student_) co_return;
  const double total = collectTotal();
  const ParsedAmount amount = parseAmount(amount_->text(), u"Amount"_s, total);
  const QString mode = modeValue(mode_);
  // The amount is dereferenced from here on, so paymentProblem() has to report a text that yielded
  // no amount.
  if (const auto problem = paymentProblem(amount, mode, reference_->text())) {
    message_ = problem;
    redraw();
    co_return;
  }
  // Lines, student and reference are copied before the dialog opens. What is posted is then what
  // the question described, even if the ticks or the student change during the waits.
  const std::vector<DueLine> fixed = toCollect();
  const StudentRecord student = *student_;
  const QString reference = reference_->text().trimmed();
  const qsizetype n = qsizetype(fixed.size());
  QString question = u"Collect "_s + inrExact(*amount.amount) + u" from "_s + student.name() + u" by "_s +
                     paymentModeLabel(mode);
  if (!reference.isEmpty()) question += u" ("_s + reference + u")"_s;
  question += u" against "_s + QString::number(n) + (n == 1 ? u" invoice"_s : u" invoices"_s) + u"?"_s;
  QPointer<CollectFeeScreen> self(this);
  ConfirmArgs ask{.title = u"Collect fee"_s, .text = question, .confirm = u"Collect"_s};
  const bool yes = co_await confirmDialog(this, std::move(ask));
  // The screen may have been closed while the dialog was open, so self is tested before anything
  // uses the members.
  if (!self || !yes) co_return;
  ApiClient *client = clientOf(this);
  if (!client) co_return;
  // Raised before the redraw, which then disables the Collect button and changes its text for as
  // long as the posts run.
  collecting_ = true;
  message_.reset();
  redraw();
  PaymentsApi api(once_.through(*client));
  std::vector<ReceiptItem> items;
  QStringList numbers;
  std::optional<QString> error;
  for (const Allocation &a : allocateCollection(fixed, *amount.amount)) {
    try {
      // A late fee is worked out by the rules here and is part of the balance being paid, so it is
      // posted as a fine on the invoice before the payment that covers it.
      if (a.line.lateFee > 0) {
        Json fine{{"amount", amountJson(a.line.lateFee)},
                  {"reason", ss(a.line.lateFeeRule.value_or(u"Late fee"_s))}};
        auto post = api.fineInvoice(a.line.id, fine);
        co_await std::move(post);
      }
      auto pay = api.payInvoice(a.line.id, amountJson(a.pay), mode, reference);
      const Json reply = co_await std::move(pay);
      numbers << receiptNoOf(reply);
      // Reached when both posts for the line went through, so the size of items is the number of
      // payments recorded.
      items.push_back({a.pay, a.line.lateFee, a.line.title});
    } catch (const std::exception &e) {
      error = QString::fromUtf8(e.what());
    }
    // The first failure ends the run: later lines are not tried, and the payments already made
    // stay recorded.
    if (error) break;
  }
  if (!self) co_return;
  if (!error) {
    // Forgotten after a complete collection and kept after a failure, so a new try goes out
    // through the same key.
    once_.forget();
    const QString klass = finder_->classSectionOf(student.sectionId.value_or(QString()));
    // Built from the copies taken before the dialog, not from student_, which may have changed
    // since. With several invoices the receipt numbers are joined, as in "11, 12".
    receipt_ = FeeReceipt{numbers.join(u", "_s), mode,         reference, student.name(), student.admissionNo,
                          klass,                 session_,     Clock::now(), items};
    unticked_.clear();
    amountEdited_ = false;
    reference_->clear();
  } else {
    // Tells a partial result from a total failure. If the third of three payments fails, the
    // message says 2 of 3 were recorded; if the first fails, it says the payment could not be
    // recorded.
    const qsizetype k = qsizetype(items.size());
    message_ = k >= 1 ? QString(u"Recorded "_s + QString::number(k) + u" of "_s + QString::number(n) + u"; the rest failed: "_s + *error)
                      : QString(u"Could not record the payment: "_s + *error);
  }
  // Lowered before the redraw, so that the Collect button can be used again.
  collecting_ = false;
  redraw();
  // the message stays with its print action until the cashier is done with it, clear of the
  // receipt line it speaks of
  if (!error)
    showStickySnack(receiptLine_, u"Collected "_s + inrExact(receipt_->total()) + u" from "_s + student.name(), u"Print receipt"_s,
                    [self, receipt = *receipt_] {
                      // The receipt is captured by value, so this action still prints the right
                      // one after pick() has cleared receipt_ or a later collection has replaced
                      // it.
                      if (self) printFeeReceipt(self, receipt);
                    });
  // Runs after a failure too, since some of the payments may have been recorded and changed the
  // balances.
  co_await loadInvoices();
}

} // namespace kavrel::fees
