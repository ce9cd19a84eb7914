/*
 * Lets the user pick a student, see the invoices grouped by due month, tick months and collect
 * what is open on them. What is shown follows from a few members (the student, the invoices, the
 * ticked month keys, the message and the collecting flag), and whoever changes them calls redraw()
 * afterwards. Loading goes through the panel: fetchInvoices() leaves its result in read_, and
 * present() takes it from there. collect() confirms first, then pays invoice by invoice and loads
 * again, so the months reflect what was really recorded.
 */
#include "features/fees/monthly_fee_screen.h"
#include "core/values/count_text.h"
#include "features/common/confirm_dialog.h"
#include "features/common/screen_kit.h"

#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/values/clock.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/readable_scroll.h"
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

MonthlyFeeScreen::MonthlyFeeScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"monthlyFeeScreen"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = u"Monthly Fee Payment"_s}, this));
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(12);
  finder_ = new FeeStudentFinder({.onPicked = [this](std::optional<StudentRecord> s) { pick(std::move(s)); },
                                  .allowCodeSearch = false},
                                 page);
  column->addWidget(new KvCard(finder_, {}, {0, 0, 0, 0}, page));

  body_ = new QWidget(page);
  auto *bb = new QVBoxLayout(body_);
  bb->setContentsMargins(0, 0, 0, 0);
  bb->setSpacing(10);
  auto *head = new QHBoxLayout;
  title_ = plainLine(QString(), body_, 15, 700);
  title_->setObjectName(u"monthlyTitle"_s);
  head->addWidget(title_, 1);
  auto *change = new QPushButton(u"Change"_s, body_);
  change->setProperty("kind", u"text"_s);
  connect(change, &QPushButton::clicked, this, [this] { finder_->pick(std::nullopt); });
  head->addWidget(change, 0, Qt::AlignTop);
  bb->addLayout(head);
  QVBoxLayout *ml = nullptr;
  // The two callbacks are the halves of one load: the first reads the invoices of the student
  // picked at that time, the second puts them on the screen.
  panel_ = studentInvoicesPanel([this] { return fetchInvoices(student_ ? student_->id : QString()); },
                                [this](LoadingPanel &panel, const Json &data) { present(panel, data); }, u"monthlyMonths"_s,
                                u"Could not load this student's months."_s, ml, body_);
  QWidget *months = ml->parentWidget();
  all_ = new QCheckBox(u"Every month with dues"_s, months);
  all_->setObjectName(u"everyMonth"_s);
  // Listens to clicked, which setChecked() does not emit, so redraw() can set the box without
  // running this.
  connect(all_, &QCheckBox::clicked, this, [this] {
    QStringList withDues;
    for (const DueMonth &m : this->months())
      if (m.due() > 0) withDues << m.key;
    // The answer comes from selected_, not from the state of the box. With two of three due months
    // ticked a click adds the third; with all three ticked it clears the selection.
    bool allSelected = true;
    for (const QString &k : withDues) allSelected = allSelected && selected_.contains(k);
    if (allSelected) selected_.clear();
    else
      for (const QString &k : withDues) selected_.insert(k);
    message_.reset();
    redraw();
  });
  ml->addWidget(all_);
  monthsBox_ = new QWidget(months);
  new QVBoxLayout(monthsBox_);
  monthsBox_->layout()->setContentsMargins(0, 0, 0, 0);
  ml->addWidget(monthsBox_);

  auto *cc = new QWidget(months);
  auto *cl = new QVBoxLayout(cc);
  cl->setContentsMargins(0, 0, 0, 0);
  const ModeWithReference paid = addModeWithReference(cl, u"monthlyReference"_s, cc, [this] {
    message_.reset();
    redraw();
  });
  mode_ = paid.mode;
  refCaption_ = paid.caption;
  reference_ = paid.reference;
  status_ = plainLine(QString(), cc, 13, 500, Kv::muted);
  status_->setObjectName(u"monthlyStatus"_s);
  cl->addWidget(status_);
  collect_ = filledButton(u"Collect"_s, u"monthlyCollect"_s, cc);
  cl->addWidget(collect_);
  collectCard_ = new KvCard(cc, u"Collect"_s, {14, 14, 14, 14}, months);
  ml->addWidget(collectCard_);
  bb->addWidget(panel_);
  column->addWidget(body_);
  column->addStretch(1);
  outer->addWidget(readableScroll(page, 960), 1);

  connect(collect_, &QPushButton::clicked, this, [this] { collect(); });
  // With no student picked yet this only hides the body.
  redraw();
}

// Groups the invoices afresh on each call, against the present time. Nothing is cached, so a
// caller that needs the months more than once should keep the result, as redraw() does.
std::vector<DueMonth> MonthlyFeeScreen::months() const {
  const QDateTime now = Clock::now();
  std::vector<DueLine> lines;
  for (const Invoice &inv : invoices_)
    lines.push_back(dueLineOf(Json(ss(inv.amount)), Json(ss(inv.amountPaid)), inv.dueDate, inv.id, {}, inv.status,
                              inv.title, now));
  return groupByDueMonth(lines);
}

// Flips one month by its key. The message is dropped as well, since an error about the earlier
// selection would otherwise stay in place of the new total.
void MonthlyFeeScreen::toggle(const QString &key) {
  if (selected_.contains(key)) selected_.remove(key);
  else selected_.insert(key);
  message_.reset();
  redraw();
}

bool MonthlyFeeScreen::loading() const { return panel_->busy(); }

// Switches to another student, or to none. Everything that belongs to the last one is cleared
// before the redraw, so old months and ticks never appear under the new name, and only then does
// the load start.
void MonthlyFeeScreen::pick(std::optional<StudentRecord> student) {
  student_ = std::move(student);
  invoices_.clear();
  selected_.clear();
  message_.reset();
  panel_->showContent(); // blank under the busy bar, not the last student's empty page
  redraw();
  if (student_) load();
}

QCoro::Task<void> MonthlyFeeScreen::load() {
  if (!student_) co_return;
  co_await panel_->reload();
}

// The id is taken by value because the pick may change while the read is under way. The returned
// object is empty in every case; the invoices travel through read_, together with the id they were
// read for.
QCoro::Task<Json> MonthlyFeeScreen::fetchInvoices(QString studentId) {
  ApiClient *client = clientOf(this);
  if (!client || studentId.isEmpty()) co_return Json::object();
  // The screen may be destroyed during the wait, so the result is stored only if it still exists.
  QPointer<MonthlyFeeScreen> self(this);
  auto read = PaymentsApi(client->fresh()).invoicesForStudent(studentId);
  std::vector<Invoice> got = co_await std::move(read);
  if (self) self->read_ = {studentId, std::move(got)};
  co_return Json::object();
}

void MonthlyFeeScreen::present(LoadingPanel &panel, const Json &) {
  // Takes the result and empties read_ in one step, so the same read is not presented twice.
  auto read = std::exchange(read_, std::nullopt);
  // a read for a student no longer picked is dropped
  if (!read || !student_ || read->first != student_->id) return;
  invoices_ = std::move(read->second);
  redraw();
  // Tests the months and not the invoices: a student may have invoices that yield no month, and
  // then the empty text is right too.
  if (months().empty()) panel.showEmpty({.text = u"No dated fee invoices for this student."_s});
}

// Brings the widgets in line with the members and rebuilds the month cards from nothing. Without a
// student it hides the body and stops, so what follows may rely on student_.
void MonthlyFeeScreen::redraw() {
  body_->setVisible(student_.has_value());
  if (!student_) return;
  const std::vector<DueMonth> all = months();
  qint64 outstanding = 0;
  qsizetype withDues = 0;
  for (const DueMonth &m : all)
    if (m.due() > 0) {
      // Sums are kept in whole paise, so fractions of a rupee add up exactly: 1500.50 and 499.50
      // are 150050 + 49950 = 200000 paise, shown as 2000 rupees.
      outstanding += paiseOf(m.due());
      ++withDues;
    }
  QString title = student_->name() + u" · "_s + student_->admissionNo;
  if (const QString k = finder_->classOf(student_->sectionId.value_or(QString())); !k.isEmpty()) title += u" · "_s + k;
  title_->setText(title + u" · "_s + inrExact(rupeesOf(outstanding)) + u" outstanding across "_s + countText(withDues, u"month"_s));
  // The old cards have to go first, or each redraw would add a second set below them.
  clearLayout(monthsBox_->layout());
  const bool filled = !all.empty();
  monthsBox_->setVisible(filled);
  collectCard_->setVisible(filled);
  // Starts false when no month has dues; otherwise one due month without a tick is enough to make
  // it false.
  bool allSelected = withDues > 0;
  for (const DueMonth &m : all)
    if (m.due() > 0) allSelected = allSelected && selected_.contains(m.key);
  all_->setVisible(filled && withDues > 0);
  all_->setChecked(allSelected);
  if (!filled) return;
  qint64 toCollect = 0;
  qsizetype chosen = 0;
  for (const DueMonth &m : all) {
    // A ticked key alone is not enough. Ticks survive a failed collection, and a month paid before
    // the failure has nothing due after the reload, so it must not count towards the total.
    if (selected_.contains(m.key) && m.due() > 0) {
      toCollect += paiseOf(m.due());
      ++chosen;
    }
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    if (m.due() > 0) {
      auto *tick = new QCheckBox(inner);
      tick->setObjectName(u"month-"_s + m.key);
      tick->setAccessibleName(u"Collect "_s + m.label);
      tick->setChecked(selected_.contains(m.key));
      connect(tick, &QCheckBox::clicked, this, [this, key = m.key] { toggle(key); });
      row->addWidget(tick, 0, Qt::AlignTop);
    } else {
      auto *done = plainLine(u"✓"_s, inner, 15, 700, Kv::okText);
      done->setAccessibleName(u"Settled"_s);
      row->addWidget(done, 0, Qt::AlignTop);
    }
    auto *text = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(plainLine(m.label, inner, 14, 700), 1);
    // A month with 600 due and 400 paid reads Partial, with 600 due and nothing paid it reads Due,
    // and with nothing left due it reads Paid.
    const bool paidUp = m.due() <= 0;
    top->addWidget(plainLine(paidUp ? u"Paid"_s : m.paid() > 0 ? u"Partial"_s : u"Due"_s, inner, 12.5, 700,
                             paidUp ? Kv::okText : Kv::warnText),
                   0, Qt::AlignTop);
    text->addLayout(top);
    // Several invoices can fall in one month, so heads and due dates are listed once each, in the
    // order they first appear.
    QStringList heads, dues;
    for (const DueLine &l : m.lines) {
      if (const QString h = invoiceHead(l.title); !heads.contains(h)) heads << h;
      if (const QString d = l.dueDate.value_or(QString()); !dues.contains(d)) dues << d;
    }
    text->addWidget(plainLine(heads.join(u", "_s), inner, 12.5, 400, Kv::secondary));
    text->addWidget(plainLine(u"Due "_s + dues.join(u", "_s) + u"  ·  Billed "_s + inrExact(m.billed()) + u"  ·  Paid "_s +
                                  inrExact(m.paid()) + u"  ·  Due "_s + inrExact(m.due()),
                              inner, 12.5, 600));
    row->addLayout(text, 1);
    monthsBox_->layout()->addWidget(new KvCard(inner, {}, {14, 12, 14, 12}, monthsBox_));
  }
  // A message takes the place of the running total until something resets it.
  if (message_) {
    status_->setText(*message_);
    setTextColor(status_, Kv::danger);
  } else {
    status_->setText(chosen ? countText(chosen, u"month"_s) + u" · "_s + inrExact(rupeesOf(toCollect)) + u" to collect"_s
                            : u"Tick the months to collect."_s);
    setTextColor(status_, Kv::muted);
  }
  collect_->setEnabled(!collecting_);
  collect_->setText(collecting_ ? u"Collecting…"_s : u"Collect"_s);
}

// Pays the ticked months in full. The checks and the question come first, and collecting_ is set
// only after the user agreed, so the early exits leave no busy state behind. Payments then run one
// after another, and the first failure stops the rest.
QCoro::Task<void> MonthlyFeeScreen::collect() {
  if (collecting_ || !student_) co_return;
  // A copy of the months as they were at the click: the amount the user confirms and the invoices
  // paid come from the same list, whatever is ticked meanwhile.
  std::vector<DueMonth> chosen;
  for (const DueMonth &m : months())
    if (selected_.contains(m.key)) chosen.push_back(m);
  if (chosen.empty()) {
    message_ = u"Tick at least one month to collect"_s;
    redraw();
    co_return;
  }
  const QString mode = modeValue(mode_);
  if (const auto problem = paymentReferenceError(mode, reference_->text())) {
    message_ = problem;
    redraw();
    co_return;
  }
  qint64 total = 0;
  QStringList labels;
  for (const DueMonth &m : chosen) {
    total += paiseOf(m.due());
    labels << m.label;
  }
  const StudentRecord student = *student_;
  QPointer<MonthlyFeeScreen> self(this);
  ConfirmArgs ask{.title = u"Collect monthly fee"_s,
                  .text = u"Collect "_s + inrExact(rupeesOf(total)) + u" from "_s + student.name() +
                          u" for "_s + labels.join(u", "_s) + u" by "_s + paymentModeLabel(mode) + u"?"_s,
                  .confirm = u"Collect"_s};
  const bool yes = co_await confirmDialog(this, std::move(ask));
  // Checked before any member is used, as the screen may have been closed while the question was
  // open.
  if (!self || !yes) co_return;
  ApiClient *client = clientOf(this);
  if (!client) co_return;
  collecting_ = true;
  message_.reset();
  redraw();
  const QString reference = reference_->text().trimmed();
  PaymentsApi api(once_.through(*client));
  qint64 collected = 0;
  std::optional<QString> error;
  for (const DueMonth &m : chosen) {
    for (const DueLine &l : m.lines) {
      // The open part of one invoice: 1200 billed with 500 paid leaves 70000 paise, sent as 700
      // rupees. Settled invoices in a month are skipped.
      const qint64 rest = paiseOf(l.amount) - paiseOf(l.paid);
      if (rest <= 0) continue;
      auto pay = api.payInvoice(l.id, amountJson(rupeesOf(rest)), mode, reference);
      try {
        co_await std::move(pay);
        // Counted only after the call has come back without an error. If payments of 700 and 300
        // succeed and the third fails, the message reports 1000 rupees as recorded.
        collected += rest;
      } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
      }
      // Leaves the loop over the invoices; the same test below leaves the loop over the months.
      if (error) break;
    }
    if (error) break;
  }
  if (!self) co_return;
  if (!error) {
    // Forgotten only when everything went through. After a failure once_ is kept, as are the ticks
    // and the reference, so the next attempt goes through the same key object.
    once_.forget();
    showSnack(this, labels.join(u", "_s) + u" settled — "_s + inrExact(rupeesOf(collected)) + u" for "_s +
                        countText(chosen.size(), u"month"_s));
    selected_.clear();
    reference_->clear();
  } else {
    QString text = u"Could not collect the fees: "_s + *error;
    if (collected > 0) text += u" ("_s + inrExact(rupeesOf(collected)) + u" was recorded before it failed)"_s;
    message_ = text;
  }
  // Must be reset before the redraw, which sets the button's text and state from it.
  collecting_ = false;
  redraw();
  // Loads after a failure as well, because some payments may have been recorded. The error text
  // outlives this, since loading does not reset message_.
  co_await load();
}

} // namespace kavrel::fees
