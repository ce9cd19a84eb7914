/*
 * Lists a family's invoices with their totals and takes one open invoice through an online
 * payment. A load runs fetch(), which leaves the invoices and the payment status in fetched_;
 * present() copies them into members, and redraw() rebuilds the list from those. A payment starts
 * from an index into invoices_, goes through openPayFees() and comes back as a bool that decides
 * whether the list is loaded again. The pay page asks for an order, runs the checkout or the test
 * path, has the payment verified and then shows a receipt. After an await, a QPointer check comes
 * before members are used.
 */
#include "features/fees/parent_fees_screen.h"

#include "core/api/family_ops.h"
#include "core/net/api_error.h"
#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/invoice_due.h"
#include "features/common/app_scope.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/fees/billing_rules.h"
#include "features/fees/fee_widgets.h"
#include "features/fees/parent_invoice_screen.h"
#include "features/portals/family_page.h"
#include "features/fees/razorpay_checkout.h"
#include "core/values/platform_format.h"
#include "features/common/platform_widgets.h"
#include "features/common/kv_icons.h"
#include "features/common/screen_kit.h"

#include <QFuture>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel::fees {

namespace {

// Null when the widget has no AppScope, so callers must test the result before using it.
Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

} // namespace

// Sets up the header and an empty column only; the rows come with the first present(), through
// redraw().
ParentFeesScreen::ParentFeesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"parentFeesScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Fees"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  list_ = new QVBoxLayout(page);
  list_->setContentsMargins(16, 16, 16, 24);
  list_->setSpacing(10);
  setContent(readableScroll(page, 720));
}

QString ParentFeesScreen::failureText(const QString &message) const { return u"Couldn't load fees: "_s + message; }

// False until a status has been read, and after a status read that failed. The field must be the
// boolean true: a missing "available" counts as false, and a text "true" does not match either.
bool ParentFeesScreen::canPay() const {
  return status_ && status_->is_object() && status_->value("available", Json(false)) == Json(true);
}

// Reads the invoices first, then the payment status. A failure of the first read leaves through
// the exception and fails the load; a failure of the second only takes away online payment.
QCoro::Task<Json> ParentFeesScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = readOnce_ ? session->client.fresh() : session->client;
  // Set before the first await, so a load that follows a failed first one already uses the fresh()
  // client.
  readOnce_ = true;
  // A copy of the shared pointer keeps the target alive through the awaits, even if the screen is
  // destroyed meanwhile; the result is written through it and not through `this`.
  auto out = fetched_;
  PaymentsApi pay(c);
  Read read;
  read.invoices = co_await pay.myInvoices();
  auto status = pay.onlinePaymentStatus();
  try {
    read.status = co_await std::move(status);
  } catch (...) {
    read.status.reset(); // no status: paying online is not offered
  }
  *out = std::move(read);
  // Only a token for the base class. The real data is in fetched_, which is why present() ignores
  // its argument.
  co_return Json{{"read", true}};
}

// The order set here is the one that open() and pay() index into, and it decides which open
// invoice counts as the first to pay.
void ParentFeesScreen::present(const Json &) {
  invoices_ = familyOrder(fetched_->invoices);
  status_ = fetched_->status;
  redraw();
}

// Paid and cancelled are settled first, so neither ever gets a due date text. With something
// outstanding the date replaces the raw status, and "pay at the office" is added when online
// payment is off. With nothing outstanding the status is shown as it came.
QString familyStatusText(const Invoice &inv, bool canPay, const QDate &today) {
  if (inv.status == u"paid" || inv.status == u"cancelled") return inv.status;
  if (inv.outstanding() > 0) {
    // a bill past its date says so, as the office's and the student's lists do
    const QString when = (invoiceOverdue(inv, today) ? u"overdue · was due "_s : u"due "_s) + platformShortDate(inv.dueDate);
    return when + (canPay ? QString() : u" · pay at the office"_s);
  }
  return inv.status;
}

// An open invoice shows what is still owed, a closed one its full amount: with an amount of 5000
// and 3000 outstanding the figure is 3000, and once the status is "paid" it is 5000. An amount
// that cannot be read gives 0.
double familyFigure(const Invoice &inv) {
  if (inv.status != u"paid" && inv.status != u"cancelled" && inv.outstanding() > 0) return inv.outstanding();
  return readNumber(inv.amount).value_or(0);
}

// The result is at most 18 units of QString length: 18 stay as they are, 19 become 17 plus the
// ellipsis.
QString familyShortTitle(const QString &title) {
  return title.size() > 18 ? title.left(17) + u"…"_s : title;
}

// With one open invoice the title is left out and `wholeTitle` changes nothing, since there is no
// other bill to confuse it with.
QString familyPayLabel(const Invoice &inv, int openCount, bool wholeTitle) {
  if (openCount <= 1) return u"Pay "_s + inrExact(inv.outstanding());
  return u"Pay "_s + inrExact(inv.outstanding()) + u" · "_s + (wholeTitle ? inv.title : familyShortTitle(inv.title));
}

// Keeps the order of invoices_, so front() is the invoice the pay button offers. Both tests are
// needed: an invoice can have a payable status or an outstanding sum without the other.
std::vector<Invoice> ParentFeesScreen::openInvoices() const {
  std::vector<Invoice> out;
  for (const Invoice &inv : invoices_)
    if (inv.isPayable() && inv.outstanding() > 0) out.push_back(inv);
  return out;
}

// Applies the filter first and the cut to three second: with five invoices of which two are open,
// the collapsed full list shows three and the open list shows two.
std::vector<Invoice> ParentFeesScreen::shownInvoices() const {
  std::vector<Invoice> set = openOnly_ ? openInvoices() : invoices_;
  if (!expanded_ && set.size() > 3) set.resize(3);
  return set;
}

void ParentFeesScreen::showAll() {
  openOnly_ = false;
  expanded_ = true;
  redraw();
}

// Expands as well as filters, so a tap on the "Open" tile shows every open invoice rather than the
// first three.
void ParentFeesScreen::showOpen() {
  openOnly_ = true;
  expanded_ = true;
  redraw();
}

// From the open list the link always leads to the full list, matching its "See all" label; only in
// the full list does it switch between three rows and all.
void ParentFeesScreen::toggleMore() {
  if (openOnly_) {
    showAll();
    return;
  }
  expanded_ = !expanded_;
  redraw();
}

// Builds the whole column anew from invoices_, status_, openOnly_ and expanded_. Nothing else is
// carried over from the previous drawing, so those members must be set before the call.
void ParentFeesScreen::redraw() {
  clearLayout(list_);
  QWidget *host = list_->parentWidget();
  const std::vector<Invoice> open = openInvoices();
  qint64 duePaise = 0, paidPaise = 0; // in paise: a settled balance reads 0, never 5.55e-17
  for (const Invoice &inv : open) duePaise += paiseOf(inv.outstanding());
  // The paid total runs over all invoices, including settled ones, while the due total above
  // covers the open ones only. An unreadable paid amount counts as 0.
  for (const Invoice &inv : invoices_) paidPaise += paiseOf(readNumber(inv.amountPaid).value_or(0));
  const double dueNow = rupeesOf(duePaise), paid = rupeesOf(paidPaise);
  const std::optional<QString> nextDue = nextDueDate(open, Clock::today());
  const bool late = std::any_of(open.begin(), open.end(), [](const Invoice &inv) { return invoiceOverdue(inv, Clock::today()); });
  // Empty when online payment is off or nothing is open; this one value decides both the "Pay"
  // link of the first tile and the button at the bottom.
  const std::optional<Invoice> toPay = canPay() && !open.empty() ? std::optional<Invoice>(open.front()) : std::nullopt;
  QPointer<ParentFeesScreen> self(this);
  // Looks the invoice up at the moment of the tap and turns it into an index into invoices_, which
  // is what pay() expects. The position among the open ones would be wrong: in a list of one paid
  // and then one open invoice, the open one is 0 there but 1 in invoices_.
  const auto payFirst = [self] {
    if (!self) return;
    const std::vector<Invoice> now = self->openInvoices();
    if (now.empty()) return;
    for (int i = 0; i < int(self->invoices_.size()); ++i)
      if (self->invoices_[size_t(i)].id == now.front().id) {
        self->pay(i);
        return;
      }
  };
  QList<DashTile> tiles{
      {KvIcon::warning, platformInr(dueNow), u"Due now"_s, toPay ? std::optional<QString>(u"Pay"_s) : std::nullopt,
       toPay ? std::function<void()>(payFirst) : std::function<void()>()},
      {KvIcon::checkCircle, platformInr(paid), u"Paid"_s, u"All invoices"_s, [self] {
         if (self) self->showAll();
       }},
      {KvIcon::document, QString::number(open.size()), u"Open"_s, u"Show"_s, [self] {
         if (self) self->showOpen();
       }},
      {KvIcon::wallet, open.empty() ? u"No dues"_s : nextDue ? platformShortDate(nextDue) : late ? u"Overdue"_s : u"No date"_s,
       u"Next due"_s, std::nullopt, {}}};
  auto *grid = portals::phoneFitTiles(new DashTileGrid(tiles, host));
  grid->setObjectName(u"familyFeeTiles"_s);
  list_->addWidget(grid);
  // Shown only when there is something to pay, since a family without dues has no use for the
  // reason. status_ may be empty here, after a failed status read.
  if (!open.empty() && !canPay()) {
    auto *note = new PlatformHint(onlinePaymentUnavailableText(status_), KvIcon::privacy, host);
    note->setObjectName(u"onlineUnavailable"_s);
    list_->addWidget(note);
  }
  // Counts the set before the cut to three, because the link has to tell whether rows are hidden.
  // Five invoices give "See all" when collapsed and "Less" when expanded; three give no link. The
  // open list has the link at any size, as it is the way back.
  const size_t setSize = openOnly_ ? open.size() : invoices_.size();
  QString action;
  if (setSize > 3 || openOnly_) action = !expanded_ || openOnly_ ? u"See all"_s : u"Less"_s;
  auto *section = new PlatformSection(openOnly_ ? u"Open invoices"_s : u"Invoices"_s, action,
                                      action.isEmpty() ? std::function<void()>() : std::function<void()>([self] {
                                        if (self) self->toggleMore();
                                      }),
                                      host);
  section->setObjectName(u"familyFeeSection"_s);
  list_->addWidget(section);
  const std::vector<Invoice> shown = shownInvoices();
  // Two different reasons for an empty list: the filter left nothing, or the family has no
  // invoices at all.
  if (shown.empty())
    list_->addWidget(new Note(openOnly_ ? u"Nothing is due. Every invoice is paid."_s : u"No fee invoices have been raised yet."_s,
                              KvIcon::document, host));
  for (const Invoice &inv : shown) {
    QStringList parts;
    if (inv.studentName && !inv.studentName->trimmed().isEmpty()) parts << *inv.studentName;
    if (const QString st = familyStatusText(inv, canPay(), Clock::today()); !st.trimmed().isEmpty()) parts << st;
    const QString figure = platformInr(familyFigure(inv));
    // The row keeps the id and not its position: with the open filter on, a row's place in `shown`
    // differs from its place in invoices_, which open() needs.
    const QString id = inv.id;
    auto *row = new PlatformRow({.icon = KvIcon::wallet,
                                 .title = inv.title,
                                 .subtitle = parts.join(u" · "_s),
                                 .trailing = platformFigure(figure, host),
                                 .onTap = [self, id] {
                                   if (!self) return;
                                   for (int i = 0; i < int(self->invoices_.size()); ++i)
                                     if (self->invoices_[size_t(i)].id == id) self->open(i);
                                 }},
                                host);
    row->setObjectName(u"familyInvoice-"_s + inv.id);
    // Commas take the place of the visual dots, so that a screen reader gets title, student,
    // status and figure as one phrase.
    row->setAccessibleName(inv.title + u", "_s + parts.join(u", "_s) + u", "_s + figure);
    row->setToolTip(plainToolTip(inv.title));
    list_->addWidget(row);
  }
  if (toPay) {
    const QString label = familyPayLabel(*toPay, int(open.size()));
    // the title is the office's text: an "&" in it is a character, not a shortcut mark
    auto *payButton = filledButton(QString(label).replace(u'&', u"&&"_s), u"familyPay"_s, host);
    const QString whole = familyPayLabel(*toPay, int(open.size()), true);
    payButton->setAccessibleName(whole);
    payButton->setToolTip(plainToolTip(whole));
    // on a narrow phone the amount and the short title take two lines rather than being squeezed
    twoLineButton(payButton);
    connect(payButton, &QPushButton::clicked, this, payFirst);
    list_->addWidget(payButton);
  }
  list_->addStretch(1);
}

// An index out of range or a missing navigator does nothing. The invoice is copied, so the values
// used below do not depend on invoices_.
void ParentFeesScreen::open(int index) {
  if (index < 0 || index >= int(invoices_.size())) return;
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->navigator) return;
  const Invoice inv = invoices_[size_t(index)];
  Navigator *navigator = scope->navigator;
  std::function<void()> payAction;
  // The pay action has to exist before the page it closes, because the page takes it in its
  // constructor. This shared box is captured empty and filled once the page is made.
  auto page = std::make_shared<QPointer<QWidget>>();
  // Otherwise payAction stays empty, and the invoice page then shows no pay button.
  if (inv.isPayable() && inv.outstanding() > 0 && canPay()) {
    QPointer<ParentFeesScreen> self(this);
    const QString id = inv.id;
    payAction = [self, navigator, page, id] {
      // the invoice page gives way to the pay page of the same invoice
      if (*page) navigator->pop(*page);
      if (!self) return;
      // The list may have been loaded again while the invoice page was open, so the index is found
      // afresh by id; if the invoice is gone, nothing happens.
      for (int i = 0; i < int(self->invoices_.size()); ++i)
        if (self->invoices_[size_t(i)].id == id) {
          self->pay(i);
          return;
        }
    };
  }
  auto *view = new ParentInvoiceScreen(inv.id, payAction, u"Pay "_s + inrExact(inv.outstanding()));
  *page = view;
  navigator->push(view);
}

// Waits until the pay page has closed. A page closed without a recorded payment gives false and
// leaves the list as it is.
QCoro::Task<void> ParentFeesScreen::pay(int index) {
  if (index < 0 || index >= int(invoices_.size())) co_return;
  QPointer<ParentFeesScreen> self(this);
  const bool paid = co_await openPayFees(this, invoices_[size_t(index)]);
  // The wait can outlast this screen, so `self` is tested before reload() touches it.
  if (self && paid) co_await reload();
}

namespace {

// A read-only field showing a value, with its caption above.
QWidget *shownField(const QString &caption, const QString &value, const QString &name, QWidget *parent) {
  auto *field = new QLineEdit(value, parent);
  field->setObjectName(name);
  field->setReadOnly(true);
  field->setToolTip(plainToolTip(value));
  // A line edit starts with its cursor at the end, which would scroll a long value to its tail;
  // position 0 shows its beginning.
  field->setCursorPosition(0);
  return new FieldLabel(caption, field, parent);
}

// A line of the success view: the label on the left, the value on the right.
QWidget *receiptRow(const QString &label, const QString &value, bool emphasis, QWidget *parent) {
  auto *row = new QWidget(parent);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 3, 0, 3);
  line->addWidget(plainLine(label, row, 13, 400, Kv::secondary));
  auto *v = plainLine(value, row, emphasis ? 16 : 13, emphasis ? 700 : 600);
  v->setAlignment(Qt::AlignRight);
  // The stretch gives the value the rest of the width, so its right alignment reaches the edge of
  // the card.
  line->addWidget(v, 1);
  row->setAccessibleName(label + u" "_s + value);
  return row;
}

QString orDash(const QString &text) { return text.isEmpty() ? u"—"_s : text; }

} // namespace

// Makes both views of the page, the form and a still empty receipt. The redraw() at the end sets
// which of them is visible.
PayFeesScreen::PayFeesScreen(Invoice invoice, QWidget *parent) : QWidget(parent), invoice_(std::move(invoice)) {
  setObjectName(u"payFeesScreen"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KvAppBar({.title = u"Pay fees"_s}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 16, 16, 24);
  col->setSpacing(10);
  form_ = new QWidget(page);
  auto *fb = new QVBoxLayout(form_);
  fb->setContentsMargins(0, 0, 0, 0);
  fb->setSpacing(12);
  // what is about to be charged is shown to the paisa
  const QString due = inrExact(std::max(0.0, invoice_.outstanding()));
  auto *facts = new QWidget(form_);
  auto *fc = new QVBoxLayout(facts);
  fc->setContentsMargins(0, 0, 0, 0);
  fc->addWidget(plainLine(invoice_.title, facts, 17, 700));
  QStringList sub;
  if (invoice_.studentName && !invoice_.studentName->isEmpty()) sub << *invoice_.studentName;
  if (invoice_.dueDate && !invoice_.dueDate->isEmpty()) sub << u"due "_s + platformShortDate(invoice_.dueDate);
  if (!sub.isEmpty()) fc->addWidget(plainLine(sub.join(u" · "_s), facts, 13, 400, Kv::secondary));
  fc->addWidget(new KvChip(due + u" due"_s, KvTone::warn, facts), 0, Qt::AlignLeft);
  fb->addWidget(new KvCard(facts, {}, {14, 14, 14, 14}, form_));
  fb->addWidget(shownField(u"Amount"_s, due, u"payAmount"_s, form_));
  fb->addWidget(shownField(u"Pay by"_s, u"UPI, card or net banking — in the secure checkout"_s, u"payBy"_s, form_));
  problemBox_ = new QWidget(form_);
  // The style sheet below selects the box by this name, which keeps the colour off the widgets
  // inside it.
  problemBox_->setObjectName(u"payProblemBox"_s);
  problemBox_->setAttribute(Qt::WA_StyledBackground);
  problemBox_->setStyleSheet(u"#payProblemBox { background: %1; border-radius: 10px; }"_s.arg(kvCss(Kv::dangerFill)));
  auto *pbox = new QVBoxLayout(problemBox_);
  pbox->setContentsMargins(12, 10, 12, 10);
  problem_ = problemLine(problemBox_, u"payOnlineProblem"_s);
  pbox->addWidget(problem_);
  fb->addWidget(problemBox_);
  payButton_ = filledButton(u"Pay "_s + due + u" securely"_s, u"payOnline"_s, form_);
  // A QCoro task starts at once and runs on without being awaited, so the returned task can be
  // dropped; pay() reports its outcome through redraw().
  connect(payButton_, &QPushButton::clicked, this, [this] { pay(); });
  fb->addWidget(payButton_);
  auto *spinner = new QProgressBar(form_);
  // A range of 0 to 0 turns the bar into a moving busy indicator without a percentage.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setMaximumHeight(6);
  spinner->setAccessibleName(u"Paying"_s);
  payBusy_ = spinner;
  fb->addWidget(payBusy_);
  col->addWidget(form_);
  receipt_ = new QWidget(page);
  receiptBox_ = new QVBoxLayout(receipt_);
  receiptBox_->setContentsMargins(0, 0, 0, 0);
  col->addWidget(receipt_);
  col->addStretch(1);
  outer->addWidget(readableScroll(page, 720), 1);
  redraw();
}

// Derives what is visible from result_, busy_, failed_ and error_, so it can follow any change of
// them. Form and receipt are never shown together.
void PayFeesScreen::redraw() {
  form_->setVisible(!result_);
  receipt_->setVisible(result_.has_value());
  payButton_->setVisible(!busy_);
  payButton_->setEnabled(!busy_);
  payBusy_->setVisible(busy_);
  // failed_ decides whether there is a problem and error_ only its wording: failed with no error_
  // gives the default sentence.
  const std::optional<QString> problem =
      failed_ ? std::optional<QString>(error_.value_or(u"Payment could not be completed. Please try again."_s)) : std::nullopt;
  showProblem(problem_, problem);
  problemBox_->setVisible(problem.has_value());
  // The receipt is built once. Without the count test a later redraw() would add a second card and
  // a second "Done" button.
  if (!result_ || receiptBox_->count() > 0) return;
  const Json &r = *result_;
  auto *card = new QWidget(receipt_);
  auto *cc = new QVBoxLayout(card);
  cc->setContentsMargins(0, 0, 0, 0);
  cc->setSpacing(6);
  auto *tick = new QLabel(card);
  tick->setPixmap(kvPixmap(KvIcon::checkCircle, Kv::okText, 56, devicePixelRatioF()));
  tick->setAlignment(Qt::AlignCenter);
  tick->setAccessibleName(u"Paid"_s);
  cc->addWidget(tick);
  auto *done = plainLine(u"Payment successful"_s, card, 18, 700, Kv::okText);
  done->setAlignment(Qt::AlignCenter);
  cc->addWidget(done);
  auto *title = plainLine(invoice_.title, card, 13, 400, Kv::secondary);
  title->setAlignment(Qt::AlignCenter);
  cc->addWidget(title);
  // A missing field and a null one both become empty text, which the rows below show as a dash.
  const auto text = [&](const char *key) { return r.contains(key) && !r.at(key).is_null() ? textOf(r.at(key)) : QString(); };
  // The amount comes from the verification's answer and not from the invoice; if it is missing or
  // unreadable, 0 is shown.
  cc->addWidget(receiptRow(u"Amount paid"_s, inrExact(readNumber(r.value("amount", Json())).value_or(0)), true, card));
  cc->addWidget(receiptRow(u"Method"_s, orDash(text("method")), false, card));
  cc->addWidget(receiptRow(u"Transaction ID"_s, transactionLabel(text("reference")).value_or(u"—"_s), false, card));
  cc->addWidget(receiptRow(u"Status"_s, orDash(text("status")), false, card));
  if (simulated_) cc->addWidget(plainLine(u"Settled through the school's test payment gateway."_s, card, 12.5, 400, Kv::muted));
  receiptBox_->addWidget(new KvCard(card, {}, {16, 16, 16, 16}, receipt_));
  auto *doneButton = filledButton(u"Done"_s, u"payDone"_s, receipt_);
  connect(doneButton, &QPushButton::clicked, this, [this] { Q_EMIT finished(true); });
  receiptBox_->addWidget(doneButton);
}

// Both sentences travel as the message of an ApiError, so they reach error_ by the same path as a
// failure reported by the service.
const QString PayFeesScreen::couldNotStart = u"The payment could not start. Please try again later."_s;
const QString PayFeesScreen::notConfirmed = u"The gateway did not confirm the payment, so nothing was settled."_s;

// Order, checkout, verification, each only if the step before it succeeded. Failures are collected
// in `failure` instead of leaving the coroutine, so that every outcome on a living page passes the
// end, where busy_ is cleared and the page redrawn.
QCoro::Task<void> PayFeesScreen::pay() {
  // Stops a second press from creating a second order while one is running. The session is tested
  // before busy_ is set, so a return there does not leave the page stuck as busy.
  if (busy_) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  busy_ = true;
  failed_ = false;
  error_.reset();
  redraw();
  QPointer<PayFeesScreen> self(this);
  PaymentsApi api(session->client);
  std::optional<Json> verified;
  bool simulated = false;
  std::exception_ptr failure;
  auto orderCall = api.createPaymentOrder(invoice_.id);
  Json order;
  try {
    order = co_await std::move(orderCall);
  } catch (...) {
    failure = std::current_exception();
  }
  // The page may have been closed during the await. The same test follows each later await, before
  // `this` is used again.
  if (!self) co_return;
  if (!failure) {
    const QString orderId = textOf(order.value("order_id", Json(""))).trimmed();
    const Json provider = order.value("provider", Json());
    // The key is part of the condition: a "razorpay" order without a key_id is no usable gateway
    // order and ends in couldNotStart.
    const bool gateway = provider == Json("razorpay") && !textOf(order.value("key_id", Json(""))).isEmpty();
    // Only the service's own test gateway settles without a gateway signature; an order that
    // names the real gateway without its key, or no order at all, cannot be paid.
    const bool testGateway = provider == Json("simulated");
    // Holds the verification call of whichever branch ran, so one try block below awaits both
    // kinds. It stays empty when there is nothing to verify.
    std::optional<QCoro::Task<Json>> verifying;
    if (orderId.isEmpty() || (!gateway && !testGateway)) {
      failure = std::make_exception_ptr(ApiError(0, couldNotStart));
    } else if (gateway) {
      // The preferred method is only a hint for the checkout; if it cannot be read, the payment
      // goes on without one.
      std::optional<QString> method;
      auto pref = FamilyApi(session->client).preference(u"parent-portal"_s);
      try {
        method = preferredMethodOf(co_await std::move(pref));
      } catch (...) {
        method.reset();
      }
      if (!self) co_return;
      const auto &user = session->user();
      std::optional<QString> email, name;
      if (user) {
        if (!user->email.isEmpty()) email = user->email;
        name = user->fullName;
      }
      auto checkout = openRazorpayCheckout(this, email, method, name, order);
      // An empty result sets neither `failure` nor `verifying`, so the form comes back with its
      // pay button and no problem text. A result with a blank signature is a failure and is not
      // sent for verification.
      const auto result = co_await std::move(checkout);
      if (!self) co_return;
      // a verification replayed after a lost reply gets the first answer, not "settled already"
      if (result && result->signature.trimmed().isEmpty())
        failure = std::make_exception_ptr(ApiError(0, notConfirmed));
      else if (result)
        verifying.emplace(api.verifyPayment(invoice_.id, result->orderId, result->paymentId, result->signature,
                                            u"verify-"_s + result->orderId + u'-' + result->paymentId));
    } else {
      // The payment id and the replay key follow from the order id alone, so the same order always
      // gives the same pair: order "A1" gives "sim_A1" and "verify-A1".
      verifying.emplace(api.verifyPayment(invoice_.id, orderId, u"sim_"_s + orderId, std::nullopt, u"verify-"_s + orderId));
      simulated = true;
    }
    if (verifying) {
      try {
        verified = co_await std::move(*verifying);
      } catch (...) {
        failure = std::current_exception();
      }
      if (!self) co_return;
    }
  }
  // Rethrown only to tell the types apart: an ApiError carries a message to show, anything else
  // gets the default sentence.
  if (failure) {
    failed_ = true;
    try {
      std::rethrow_exception(failure);
    } catch (const ApiError &e) {
      error_ = e.message;
    } catch (...) {
      error_.reset(); // the default sentence
    }
  }
  busy_ = false;
  // result_ is set only from a verification that returned, and it is what switches redraw() from
  // the form to the receipt. After a failure it stays empty and the form can be used again.
  if (verified) {
    result_ = verified;
    simulated_ = simulated;
  }
  redraw();
}

// Turns the life of a pushed page into one awaited bool. Without a context, scope or navigator
// nothing is pushed and the answer is false.
QCoro::Task<bool> openPayFees(QWidget *context, Invoice invoice) {
  AppScope *scope = context ? AppScope::of(context) : nullptr;
  if (!scope || !scope->navigator) co_return false;
  auto *page = new PayFeesScreen(std::move(invoice));
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> future = promise->future();
  // The first call wins. After "Done" the page reports true and its destruction then reports
  // false, which the isFinished() test drops.
  auto finish = [promise](bool paid) {
    if (promise->future().isFinished()) return;
    promise->addResult(paid);
    promise->finish();
  };
  Navigator *navigator = scope->navigator;
  QPointer<PayFeesScreen> guard(page);
  QObject::connect(page, &PayFeesScreen::finished, page, [finish, guard, navigator](bool paid) {
    // The answer must be given before the pop: if popping destroyed the page first, the destroyed
    // handler would report false for a recorded payment.
    finish(paid);
    if (guard) navigator->pop(guard);
  });
  // Covers a page that goes away without "Done", such as by going back. Without it the caller
  // would wait forever.
  QObject::connect(page, &QObject::destroyed, [finish] { finish(false); });
  navigator->push(page);
  co_await qCoro(future).waitForFinished();
  co_return future.result();
}

} // namespace kavrel::fees
