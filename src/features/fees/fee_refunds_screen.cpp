/*
 * Takes a refund request against a paid invoice and moves listed refunds from requested through
 * approved to paid, or to rejected. In the form, a student brings invoices and an invoice brings
 * its payments; choosing again clears what hangs below. The list is read by fetch and handed to
 * present, filtered by status at the service and by dates on the screen, and redrawList draws it.
 * Reads can end after the choice has changed, so each remembers the id or status it was started
 * for and its late reply is dropped. A successful request or decision reloads the list.
 */
#include "features/fees/fee_refunds_screen.h"

#include "core/api/erp_api.h"
#include "core/api/paging.h"
#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/net/try_load.h"
#include "core/values/bounded_number.h"
#include "features/common/card_list.h"
#include "features/common/date_control.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/length_limit.h"
#include "features/common/list_page.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/fees/adjust_kit.h"
#include "features/fees/billing_rules.h"
#include "features/fees/fee_adjust_common.h"
#include "features/fees/fee_widgets.h"

#include <QRegularExpression>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {

struct DecisionText {
  QString confirm, title, sentence;
};

// The status doubles as the key of the card button and the value sent to the service. Anything but
// "approved" and "paid" gets the rejection wording.
DecisionText decisionText(const QString &status) {
  if (status == u"approved")
    return {u"Approve"_s, u"Approve refund?"_s, u"Nothing is paid yet; mark it paid when the money leaves."_s};
  if (status == u"paid")
    return {u"Mark paid"_s, u"Mark refund paid?"_s,
            u"This issues a refund number, adds it to the invoice's refunded total and posts it to the books. It cannot be "
            "undone."_s};
  return {u"Reject"_s, u"Reject refund?"_s, u"The money stays with the school. A new request can be made later."_s};
}

// A status this list does not know is still drawn, in the neutral tone.
AdjustTone toneOf(const QString &status) {
  if (status == u"paid") return AdjustTone::ok;
  if (status == u"approved") return AdjustTone::info;
  if (status == u"requested") return AdjustTone::warn;
  if (status == u"rejected") return AdjustTone::danger;
  return AdjustTone::neutral;
}

// No day becomes the empty text, which refundInRange takes as no bound on that side.
QString isoOf(const std::optional<QDate> &d) { return d ? d->toString(Qt::ISODate) : QString(); }

std::optional<QDate> dayOf(const QString &iso) {
  const QDate d = QDate::fromString(iso, Qt::ISODate);
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace

// Checks run from the student down and the first problem wins; no value means the request may be
// sent. The student and invoice checks come first because the limit below reads the invoice.
std::optional<QString> refundProblem(const QString &amount, const std::optional<Json> &invoice, const QString &reason,
                                     const std::optional<StudentRecord> &student) {
  if (!student) return u"Pick the student"_s;
  if (!invoice) return u"Pick the invoice the money was paid on"_s;
  // the body carries the text as typed, so only plain digits are an amount here ("1e3" is not)
  static const QRegularExpression plain(u"^[0-9]+(\\.[0-9]+)?$"_s);
  const QString t = amount.trimmed();
  if (!plain.match(t).hasMatch()) return u"Enter the amount to refund"_s;
  const BoundedNumber n = readBounded(t, u"Amount"_s, amountRule());
  // These two faults bring a sentence of their own; other faults fall through to the general one
  // below.
  if (n.fault == NumberFault::decimals || n.fault == NumberFault::aboveMax) return *n.problem;
  // Catches "0" and "0.00", which pass the pattern above.
  if (!n.value || *n.value <= 0) return u"Enter the amount to refund"_s;
  const double v = *n.value;
  // With 5000 paid and 1000 refunded, 4000 passes and 4001 is refused. The figure takes off what
  // the invoice row gives as refunded; requests still awaiting approval are left to the service,
  // as the hint under the invoice tells the user.
  const double most = refundable(*invoice);
  if (v > most) return u"At most "_s + inrExact(most) + u" was paid on this invoice and not yet refunded"_s;
  // Counted after trimming, so "  ok " has two characters and is refused.
  if (reason.trimmed().size() < 3) return u"Say why the money is going back"_s;
  return std::nullopt;
}

// The amount travels as the trimmed text that refundProblem checked, so "1250.50" reaches the
// service without a detour through a double. An unset payment or reference goes as null rather
// than as an empty text; a null payment_id stands for the invoice as a whole.
Json refundBody(const QString &amount, const QString &invoiceId, const QString &method, const QString &paymentId,
                const QString &reason, const QString &reference) {
  Json body = Json::object();
  body["invoice_id"] = ss(invoiceId);
  body["payment_id"] = paymentId.isEmpty() ? Json() : Json(ss(paymentId));
  body["amount"] = ss(amount.trimmed());
  body["reason"] = ss(reason.trimmed());
  body["method"] = ss(method);
  body["reference"] = reference.trimmed().isEmpty() ? Json() : Json(ss(reference.trimmed()));
  return body;
}

QString refundInvoiceLabel(const Json &invoice) {
  QString no = plainOf(invoice, "invoice_no");
  const QString title = plainOf(invoice, "title");
  if (no.isEmpty()) no = title;
  QString out = no + u" · "_s + title + u" · paid "_s + inrExact(numberOf(invoice.value("amount_paid", Json())));
  // The refunded part is left out when it is 0, so an untouched invoice reads as just its paid
  // sum.
  if (const double back = numberOf(invoice.value("refunded", Json())); back != 0) out += u", refunded "_s + inrExact(back);
  return out;
}

// Uses the paid day when there is one, else the approval day. Both bounds are inclusive, and ISO
// days compare as text in date order. With no bound each refund passes; with one set, a refund
// that has neither day, such as a fresh request, is hidden.
bool refundInRange(const Json &refund, const QString &from, const QString &to) {
  if (from.isEmpty() && to.isEmpty()) return true;
  const bool paidSent = refund.is_object() && refund.contains("paid_on") && !refund.at("paid_on").is_null();
  QString day = paidSent ? textOf(refund.at("paid_on")) : plainOf(refund, "approved_on");
  // Cuts off a time of day: "2025-04-30T18:20" would compare as later than a to day of
  // "2025-04-30" and drop out of its own last day.
  day = day.left(10);
  if (day.isEmpty() || day == u"null") return false;
  if (!from.isEmpty() && day < from) return false;
  if (!to.isEmpty() && day > to) return false;
  return true;
}

FeeRefundsScreen::FeeRefundsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"feeRefundsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Fee Refunds"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 12);
  col->setSpacing(8);

  auto *form = new QWidget(page);
  auto *formCol = new QVBoxLayout(form);
  formCol->setContentsMargins(0, 0, 0, 0);
  studentPick_ = new StudentSearchField(form);
  formCol->addWidget(studentPick_);
  invoicePick_ = adjustChoice(u"refundInvoice"_s, u"Invoice"_s, form);
  addLabelled(formCol, u"Invoice"_s, invoicePick_);
  invoiceHint_ = greyLine({}, form);
  invoiceHint_->setObjectName(u"refundHint"_s);
  formCol->addWidget(invoiceHint_);
  receiptPick_ = adjustChoice(u"refundReceipt"_s, u"Against receipt (optional)"_s, form);
  addLabelled(formCol, u"Against receipt (optional)"_s, receiptPick_);
  amount_ = textField(u"refundAmount"_s, u"Amount (₹)"_s, u"0.00"_s, form);
  addLabelled(formCol, u"Amount (₹)"_s, amount_);
  methodPick_ = adjustChoice(u"refundMethod"_s, u"Paid back by"_s, form);
  for (const RefundMethod &m : refundMethods()) methodPick_->addItem(m.label, m.value);
  addLabelled(formCol, u"Paid back by"_s, methodPick_);
  // The caption is made by hand and kept, because fillMethod rewrites it with the chosen method;
  // the buddy ties it to the field.
  referenceCaption_ = new QLabel(form);
  referenceCaption_->setTextFormat(Qt::PlainText);
  formCol->addWidget(referenceCaption_);
  reference_ = new QLineEdit(form);
  reference_->setObjectName(u"refundReference"_s);
  limitLength(reference_, 120);
  referenceCaption_->setBuddy(reference_);
  formCol->addWidget(reference_);
  reason_ = textField(u"refundReason"_s, u"Reason"_s, u"e.g. Withdrawn before term start; excess paid"_s, form);
  limitLength(reason_, 1000);
  addLabelled(formCol, u"Reason"_s, reason_);
  problem_ = problemLine(form, u"refundProblem"_s);
  formCol->addWidget(problem_);
  submit_ = filledButton(u"Request refund"_s, u"refundSubmit"_s, form);
  formCol->addWidget(submit_, 0, Qt::AlignLeft);
  auto *card = new KvCard(form, u"Request a refund"_s);

  auto *listCard = new QWidget(page);
  auto *listCol = new QVBoxLayout(listCard);
  listCol->setContentsMargins(0, 0, 0, 0);
  heading_ = plainLine(u"Refunds"_s, listCard, 15, 700);
  heading_->setObjectName(u"refundsHeading"_s);
  listCol->addWidget(heading_);
  auto *filters = new QWidget(listCard);
  listCol->addWidget(filters);
  auto *flow = new FlowLayout(filters, 8);
  status_ = adjustChoice(u"refundStatus"_s, u"Status"_s, filters);
  // The empty value means no status filter. This row has to stay first, as clearFilters selects
  // index 0.
  status_->addItem(u"All"_s, QString());
  for (const char16_t *s : {u"requested", u"approved", u"paid", u"rejected"})
    status_->addItem(capitalised(QString::fromUtf16(s)), QString::fromUtf16(s));
  flow->addWidget(status_);
  // each date clears on its own; the screen keeps the range from running backwards
  fromField_ = feeDayField(u"Paid / approved from"_s, {}, [this](const QString &iso) { pickFrom(iso); }, true,
                           filters, {.face = u"refundFrom"_s, .clear = u"refundFromClear"_s});
  toField_ = feeDayField(u"Paid / approved to"_s, {}, [this](const QString &iso) { pickTo(iso); }, true,
                         filters, {.face = u"refundTo"_s, .clear = u"refundToClear"_s});
  flow->addWidget(fromField_);
  flow->addWidget(toField_);
  clear_ = new QPushButton(u"Clear filters"_s, filters);
  clear_->setObjectName(u"clearFilters"_s);
  clear_->setProperty("kind", u"text"_s);
  flow->addWidget(clear_);
  col->addWidget(card);
  col->addWidget(new KvCard(listCard));

  stack_ = new QStackedWidget(page);
  auto *noteBox = new QWidget(stack_);
  auto *noteCol = new QVBoxLayout(noteBox);
  note_ = plainLine({}, noteBox);
  note_->setObjectName(u"refundsNote"_s);
  note_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  note_->setWordWrap(true);
  noteCol->addWidget(note_);
  retry_ = new QPushButton(u"Retry"_s, noteBox);
  retry_->setObjectName(u"refundsRetry"_s);
  retry_->setProperty("kind", u"outlined"_s);
  noteCol->addWidget(retry_, 0, Qt::AlignHCenter);
  noteCol->addStretch(1);
  // Added first so that it is index 0, the page redrawList switches to for an error or an empty
  // list.
  stack_->addWidget(noteBox);
  // a retry reads past the GET cache, as Refresh does
  connect(retry_, &QPushButton::clicked, refreshButton(), &QToolButton::click);
  model_ = new CardModel(this);
  list_ = new FittedCardList(stack_);
  list_->setObjectName(u"refundList"_s);
  list_->setAccessibleName(u"Refunds"_s);
  list_->setModel(model_);
  stack_->addWidget(list_);
  col->addWidget(stack_);
  col->addStretch(1);
  // the form, the filters and the refunds scroll as one page
  setContent(listPageContent(this, nullptr, page, 960));
  fillMethod();

  // activated fires on the user's choice and not on setCurrentIndex, so setStatusFilter can move
  // the box without calling itself again. The other boxes rely on the same when they are refilled.
  connect(status_, &QComboBox::activated, this, [this] { setStatusFilter(status_->currentData().toString()); });
  connect(clear_, &QPushButton::clicked, this, [this] { clearFilters(); });
  connect(studentPick_, &StudentSearchField::changed, this, [this](std::optional<StudentRecord> s) { pickStudent(s); });
  connect(invoicePick_, &QComboBox::activated, this, [this] { chooseInvoice(invoicePick_->currentData().toString()); });
  connect(methodPick_, &QComboBox::activated, this, [this] {
    method_ = methodPick_->currentData().toString();
    if (method_.isEmpty()) method_ = u"bank"_s;
    fillMethod();
  });
  connect(receiptPick_, &QComboBox::activated, this, [this] { paymentId_ = receiptPick_->currentData().toString(); });
  connect(submit_, &QPushButton::clicked, this, [this] { request(); });
  // The row counts within shown_, not refunds_, and is checked against its size. "open" is no
  // decision; any other key is the status to move to.
  connect(list_, &CardListView::action, this, [this](int row, const QString &key) {
    if (row < 0 || row >= int(shown_.size()) || key == u"open") return;
    // decide takes its own copy of the row, which it needs: redrawList replaces shown_ while the
    // decision is still running.
    decide(shown_[size_t(row)], key);
  });
}

namespace {
// The status is captured by value, so the pages of one read share one filter even if the user
// picks another meanwhile. The limit of 100 in the path and the page size given to PagedList in
// fetch must change together.
std::function<QString(qint64)> refundsPageAt(const QString &status) {
  return [status](qint64 offset) {
    QString path = u"/api/payments/refunds?limit=100&offset="_s + QString::number(offset);
    if (!status.isEmpty()) path += u"&status="_s + encodeComponent(status);
    return path;
  };
}
} // namespace

// The rows go through the shared fetched_ box, while the returned JSON carries the status they
// were read for and an error, if any. A missing client throws, but a failed read is returned as
// data.
QCoro::Task<Json> FeeRefundsScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = freshRead() ? base->fresh() : *base;
  const QString status = statusFilter_;
  // A copy of the shared pointer keeps the box alive if the screen is deleted while the pages are
  // read; after the await nothing here touches the screen.
  auto out = fetched_;
  std::vector<Json> rows;
  // a failed read is told in place of the list, so the form and the filters stay usable
  std::optional<QString> failure;
  // every page, through the one whole-list reader: a list past any bound fails, never cut
  const PagedList pages{refundsPageAt(status), PageEnd::inTurn, 100};
  try {
    rows = co_await readWholeList(c, pages);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't load the refunds."_s;
  }
  Json result{{"status", ss(status)}};
  if (failure) result["error"] = ss(*failure);
  else *out = std::move(rows);
  co_return result;
}

void FeeRefundsScreen::present(const Json &data) {
  // a reply for a filter no longer chosen is dropped
  if (qs(data.value("status", std::string())) != statusFilter_) return;
  if (data.contains("error")) {
    // The rows read earlier stay in refunds_; redrawList shows the error in their place.
    listError_ = qs(data["error"].get<std::string>());
  } else {
    refunds_ = *fetched_;
    listError_.reset();
  }
  redrawList();
}

// The status is filtered by the service, so a change needs a new read. The field is set before
// reload because fetch reads it and present compares against it.
void FeeRefundsScreen::setStatusFilter(const QString &status) {
  statusFilter_ = status;
  status_->setCurrentIndex(std::max(0, status_->findData(status)));
  reload();
}

// Dates filter the rows already read, so a redraw is enough. The range is stored as given;
// pickFrom and pickTo are what keep it in order.
void FeeRefundsScreen::setDates(std::optional<QDate> from, std::optional<QDate> to) {
  from_ = from;
  to_ = to;
  setFeeDay(fromField_, isoOf(from_));
  setFeeDay(toField_, isoOf(to_));
  redrawList();
}

// With a to day of 10 April, picking 15 April sets from to 10 April. No day lifts the bound.
void FeeRefundsScreen::pickFrom(const QString &iso) {
  const std::optional<QDate> d = dayOf(iso);
  // a from day past the to day moves to it
  setDates(d && to_ && *d > *to_ ? to_ : d, to_);
}

// The mirror case: with a from day of 10 April, picking 5 April sets to to 10 April.
void FeeRefundsScreen::pickTo(const QString &iso) {
  const std::optional<QDate> d = dayOf(iso);
  setDates(from_, d && from_ && *d < *from_ ? from_ : d);
}

void FeeRefundsScreen::clearFilters() {
  statusFilter_.clear();
  status_->setCurrentIndex(0);
  // Redraws the old rows without the date bounds at once; the reload then brings the rows of the
  // other statuses.
  setDates(std::nullopt, std::nullopt);
  reload();
}

std::vector<Json> FeeRefundsScreen::shownRefunds() const {
  std::vector<Json> out;
  for (const Json &r : refunds_)
    if (refundInRange(r, isoOf(from_), isoOf(to_))) out.push_back(r);
  return out;
}

// The order matters: the model is emptied, then shown_ is replaced, then the page is switched, and
// the model is filled last. The card callback indexes shown_, so the model's count and shown_ have
// to change together.
void FeeRefundsScreen::redrawList() {
  // the list lays itself out as the page switches to it: it must read no row of the old count
  model_->reset(0, {});
  shown_ = shownRefunds();
  heading_->setText(u"Refunds · "_s + QString::number(shown_.size()) + u" of "_s + QString::number(refunds_.size()));
  // A status and a from day give "Clear filters (2)"; with none set the button is hidden.
  const int set = int(!statusFilter_.isEmpty()) + int(from_.has_value()) + int(to_.has_value());
  clear_->setText(u"Clear filters ("_s + QString::number(set) + u")"_s);
  clear_->setVisible(set > 0);
  retry_->setVisible(listError_.has_value());
  if (listError_) {
    note_->setText(*listError_);
    stack_->setCurrentIndex(0);
  } else if (shown_.empty()) {
    // A date filter decides the sentence even when a status is set too; with just a status it
    // reads, say, "No refunds approved."
    note_->setText(from_ || to_ ? u"No refunds paid or approved in those dates."_s
                                : u"No refunds"_s + (statusFilter_.isEmpty() ? QString() : u" "_s + statusFilter_) + u"."_s);
    stack_->setCurrentIndex(0);
  } else {
    stack_->setCurrentWidget(list_);
  }
  model_->reset(int(shown_.size()), [this](int row) {
    const Json &r = shown_[size_t(row)];
    CardData card;
    QString who = plainOf(r, "student_name");
    card.title = who.isEmpty() ? u"—"_s : who;
    const QString status = plainOf(r, "status");
    card.pill = capitalised(status);
    const AdjustColors tone = adjustColors(toneOf(status));
    card.pillColors = KvToneColors{tone.background, tone.foreground};
    card.mutedLines << u"Invoice "_s + (plainOf(r, "invoice_no").isEmpty() ? u"—"_s : plainOf(r, "invoice_no"));
    QString how = refundMethodLabel(r.value("method", Json()));
    if (const QString ref = plainOf(r, "reference"); !ref.isEmpty()) how += u" · "_s + ref;
    card.lines << inrExact(numberOf(r.value("amount", Json())));
    card.mutedLines << how;
    if (const QString why = plainOf(r, "reason"); !why.isEmpty()) card.lines << why;
    if (const QString notes = plainOf(r, "notes"); !notes.isEmpty()) card.mutedLines << notes;
    // the days as the refund record sends them
    const QString detail = status == u"paid" ? plainOf(r, "refund_no") + u" · "_s + plainOf(r, "paid_on") : plainOf(r, "approved_on");
    // A paid refund with neither number nor day leaves just the separator, which is not worth a
    // line.
    if (const QString d = detail.trimmed(); !d.isEmpty() && d != u"·") card.mutedLines << d;
    // While one decision is being recorded the buttons of each card are off, since decide would
    // ignore them.
    const bool on = !deciding_;
    // A request can be approved or rejected, an approved refund paid or rejected. Paid and
    // rejected refunds get no buttons, so they are final on this screen.
    if (status == u"requested")
      card.buttons << CardButton{u"approved"_s, u"Approve"_s, CardButton::filled, {}, on}
                   << CardButton{u"rejected"_s, u"Reject"_s, CardButton::outlined, {}, on};
    else if (status == u"approved")
      card.buttons << CardButton{u"paid"_s, u"Mark paid"_s, CardButton::filled, {}, on}
                   << CardButton{u"rejected"_s, u"Reject"_s, CardButton::outlined, {}, on};
    return card;
  });
}

// Dropping the student and the invoice id also makes replies still on their way fail their id
// checks. The fill calls come last because they draw from the state cleared above.
void FeeRefundsScreen::resetForm() {
  amount_->clear();
  reason_->clear();
  reference_->clear();
  student_.reset();
  studentPick_->setSelected(std::nullopt);
  invoices_.clear();
  invoiceId_.clear();
  payments_.clear();
  paymentId_.clear();
  invoicesLoading_ = invoicesFailed_ = paymentsLoading_ = false;
  method_ = u"bank"_s;
  methodPick_->setCurrentIndex(std::max(0, methodPick_->findData(method_)));
  fillMethod();
  fillInvoices();
}

QCoro::Task<void> FeeRefundsScreen::pickStudent(std::optional<StudentRecord> student) {
  if (!student) {
    resetForm();
    co_return;
  }
  student_ = std::move(student);
  studentPick_->setSelected(student_);
  // Cleared before the read, so the invoice of the student chosen before cannot be submitted while
  // the new ones load.
  invoices_.clear();
  invoiceId_.clear();
  paymentId_.clear();
  payments_.clear();
  invoicesLoading_ = true;
  invoicesFailed_ = false;
  fillInvoices();
  co_await refreshInvoices();
}

// Serves two cases: the first read after a student is picked, with invoicesLoading_ set, and the
// quiet re-read after a decision, with it normally unset. It uses the fresh client because a
// refund marked paid changes what the invoice has left.
QCoro::Task<void> FeeRefundsScreen::refreshInvoices() {
  if (!student_) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  const QString id = student_->id;
  QPointer<FeeRefundsScreen> self(this);
  // A coroutine lambda reaches its captures through the lambda object, so the object is a named
  // local that lives until the await below is over. loadPayments does the same.
  auto read2 = [base, id]() -> QCoro::Task<std::vector<Json>> {
    const Json reply = co_await base->fresh().get(u"/api/payments/invoices?limit=100&student_id="_s + encodeComponent(id));
    co_return ApiClient::items(reply);
  };
  const auto got = co_await tryLoad<std::vector<Json>>(read2);
  if (!self || !student_ || student_->id != id) co_return; // another student is chosen now
  // The chosen id is kept, so fillInvoices selects the same invoice again if it still has
  // something to refund.
  if (got) invoices_ = *got;
  else if (invoicesLoading_) invoicesFailed_ = true; // a failed re-read after a decision changes nothing
  invoicesLoading_ = false;
  fillInvoices();
}

// Looked up anew by id among the refundable invoices, so a choice that has since been refunded in
// full counts as no choice, and request asks for an invoice.
std::optional<Json> FeeRefundsScreen::invoice() const {
  for (const Json &i : refundableInvoices(invoices_))
    if (i.contains("id") && textOf(i.at("id")) == invoiceId_) return i;
  return std::nullopt;
}

QString FeeRefundsScreen::invoiceHint() const {
  if (!student_) return u"Pick the student first"_s;
  // Loading and failure are asked before the list, because the list can be empty in those states
  // too and would read as nothing paid.
  if (invoicesLoading_) return u"Loading…"_s;
  if (invoicesFailed_) return u"Couldn't load invoices"_s;
  if (!refundableInvoices(invoices_).empty()) return u"Select…"_s;
  return u"Nothing paid to refund"_s;
}

void FeeRefundsScreen::fillInvoices() {
  const std::vector<Json> open = refundableInvoices(invoices_);
  invoicePick_->clear();
  for (const Json &i : open) invoicePick_->addItem(refundInvoiceLabel(i), plainOf(i, "id"));
  invoicePick_->setPlaceholderText(invoiceHint());
  // An id not in the list gives -1, which shows the placeholder set above; without this call the
  // first invoice added could look chosen.
  invoicePick_->setCurrentIndex(invoicePick_->findData(invoiceId_));
  invoicePick_->setEnabled(student_.has_value() && !open.empty());
  const auto i = invoice();
  invoiceHint_->setVisible(i.has_value());
  if (i) invoiceHint_->setText(u"Up to "_s + inrExact(refundable(*i)) + u" can be refunded, less any refund already awaiting approval."_s);
  fillReceipts();
}

void FeeRefundsScreen::chooseInvoice(const QString &id) {
  invoiceId_ = id;
  paymentId_.clear();
  payments_.clear();
  // Set before fillInvoices, which ends in fillReceipts, so the receipt box reads "Loading…" from
  // the start.
  paymentsLoading_ = !id.isEmpty();
  fillInvoices();
  if (!id.isEmpty()) loadPayments();
}

void FeeRefundsScreen::fillReceipts() {
  receiptPick_->clear();
  const QString whole = paymentsLoading_ ? u"Loading…"_s : u"The invoice as a whole"_s;
  // The first row has an empty value: a refund against no single receipt. It is also the row
  // chosen when paymentId_ is empty.
  receiptPick_->addItem(whole, QString());
  for (const Json &p : payments_) {
    QString no = plainOf(p, "receipt_no");
    // A payment without a receipt number is told apart by the first 8 characters of its id.
    if (no.isEmpty()) no = plainOf(p, "id").left(8);
    receiptPick_->addItem(no + u" · "_s + inrExact(numberOf(p.value("amount", Json()))) + u" · "_s + plainOf(p, "method"),
                          plainOf(p, "id"));
  }
  receiptPick_->setCurrentIndex(std::max(0, receiptPick_->findData(paymentId_)));
  receiptPick_->setEnabled(!invoiceId_.isEmpty() && invoice().has_value());
}

QCoro::Task<void> FeeRefundsScreen::loadPayments() {
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  const QString id = invoiceId_;
  QPointer<FeeRefundsScreen> self(this);
  auto read3 = [base, id]() -> QCoro::Task<std::vector<Json>> {
    const Json reply = co_await base->get(u"/api/payments/invoices/"_s + encodeComponent(id) + u"/payments?limit=100"_s);
    co_return ApiClient::items(reply);
  };
  const auto got = co_await tryLoad<std::vector<Json>>(read3);
  // If invoice A is chosen and then B, the reply for A ends here and cannot fill the receipts of
  // B. A new student empties invoiceId_, with the same effect.
  if (!self || id != invoiceId_) co_return;
  payments_.clear();
  // A failed read counts as no payments, which leaves the invoice as a whole to choose; the
  // receipt is optional, so the request can still go ahead. Payments with another status, or none,
  // are not offered.
  for (const Json &p : got.value_or(std::vector<Json>{}))
    if (plainOf(p, "status") == u"success") payments_.push_back(p);
  paymentsLoading_ = false;
  fillReceipts();
}

// Changes the caption, the spoken name and the hint; a reference already typed stays.
void FeeRefundsScreen::fillMethod() {
  const RefundMethod &m = refundMethodOf(method_);
  referenceCaption_->setText(m.referenceLabel + u" (optional)"_s);
  reference_->setAccessibleName(m.referenceLabel + u" (optional)"_s);
  reference_->setPlaceholderText(m.hint);
}

QCoro::Task<void> FeeRefundsScreen::decide(Json refund, QString status) {
  if (deciding_) co_return;
  const DecisionText t = decisionText(status);
  QString name = plainOf(refund, "student_name");
  const QString invoiceText = plainOf(refund, "invoice_no");
  const QString message = inrExact(numberOf(refund.value("amount", Json()))) + u" to "_s +
                          (name.isEmpty() ? u"this student"_s : name) + u" on invoice "_s +
                          (invoiceText.isEmpty() ? u"—"_s : invoiceText) + u". "_s + t.sentence;
  QPointer<FeeRefundsScreen> self(this);
  DecisionArgs ask1{.confirm = t.confirm, .destructive = status == u"rejected", .message = message, .title = t.title, .noteMax = 1000};
  const std::optional<QString> note = co_await askDecision(this, ask1);
  // An empty note is still a yes; a missing one means the dialog was cancelled or dismissed.
  if (!note || !self) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  // Set after the dialog, so cancelling leaves nothing to undo; the redraw then turns the buttons
  // off.
  deciding_ = true;
  redrawList();
  const std::optional<Json> reply =
      co_await recordDecision(this, *base, u"/api/payments/refunds/"_s + encodeComponent(plainOf(refund, "id")), status, *note);
  if (!self) co_return;
  // Reset before the reply is looked at, so a failed decision turns the buttons on again as well.
  deciding_ = false;
  redrawList();
  // recordDecision has already told the user of the failure.
  if (!reply) co_return;
  showSnack(this, refundDecisionToast(*reply));
  // Not awaited, so it runs alongside the reload: a refund just paid lowers what the form may
  // offer on that invoice.
  refreshInvoices();
  co_await reload();
}

QCoro::Task<void> FeeRefundsScreen::request() {
  if (requesting_) co_return;
  const auto inv = invoice();
  // Passing this check also proves that inv holds an invoice, which the body below relies on.
  if (const auto problem = refundProblem(amount_->text(), inv, reason_->text(), student_)) {
    showProblem(problem_, problem);
    showSnack(this, *problem);
    co_return;
  }
  showProblem(problem_, std::nullopt);
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  requesting_ = true;
  submit_->setEnabled(false);
  // Built before the first await, so edits made while the request is under way do not change what
  // is sent.
  const Json body = refundBody(amount_->text(), plainOf(*inv, "id"), method_, paymentId_, reason_->text(), reference_->text());
  QPointer<FeeRefundsScreen> self(this);
  std::optional<QString> failure;
  Json reply;
  try {
    reply = co_await once(this, *base).post(u"/api/payments/refunds"_s, body);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't request the refund"_s;
  }
  if (!self) co_return;
  // Released on success and failure alike, before the failure is shown, so the user can try again.
  requesting_ = false;
  submit_->setEnabled(true);
  if (failure) {
    showSnack(this, *failure); // the form stays filled
    co_return;
  }
  // A reply that is no object still counts as success; the message then falls back to "the
  // student" and an amount of 0.
  const QString who = reply.is_object() ? plainOf(reply, "student_name") : QString();
  showSnack(this, u"Refund of "_s + inrExact(numberOf(reply.is_object() ? reply.value("amount", Json()) : Json())) +
                      u" requested for "_s + (who.isEmpty() ? u"the student"_s : who) + u" — it waits for approval"_s);
  // The form is cleared once the service has accepted the request, and the reload brings it into
  // the list if the status filter lets it through.
  resetForm();
  co_await reload();
}

} // namespace kavrel::fees
