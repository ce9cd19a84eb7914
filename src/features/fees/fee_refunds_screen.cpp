#include "features/fees/fee_refunds_screen.h"

#include "core/api/erp_api.h"
#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/net/try_load.h"
#include "features/common/card_list.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/fees/billing_rules.h"
#include "features/fees/fee_adjust_common.h"
#include "features/fees/fee_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {

struct DecisionText {
  QString confirm, title, sentence;
};

DecisionText decisionText(const QString &status) {
  if (status == u"approved")
    return {u"Approve"_s, u"Approve refund?"_s, u"Nothing is paid yet; mark it paid when the money leaves."_s};
  if (status == u"paid")
    return {u"Mark paid"_s, u"Mark refund paid?"_s,
            u"This issues a refund number, adds it to the invoice's refunded total and posts it to the books. It cannot be "
            "undone."_s};
  return {u"Reject"_s, u"Reject refund?"_s, u"The money stays with the school. A new request can be made later."_s};
}

KvTone toneOf(const QString &status) {
  if (status == u"paid") return KvTone::ok;
  if (status == u"approved") return KvTone::brand;
  if (status == u"requested") return KvTone::warn;
  if (status == u"rejected") return KvTone::danger;
  return KvTone::neutral;
}



QString dayOf(const Json &refund) {
  QString d = plainOf(refund, "created_at");
  if (d.isEmpty()) d = plainOf(refund, "requested_on");
  return d.left(10);
}

QString dateButtonText(const QString &caption, const std::optional<QDate> &d) {
  return caption + u": "_s + (d ? d->toString(u"dd MMM yyyy"_s) : u"any"_s);
}

} // namespace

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
  studentPick_ = studentChoice(u"refundStudent"_s, form);
  addLabelled(formCol, u"Student *"_s, studentPick_);
  invoicePick_ = adjustChoice(u"refundInvoice"_s, u"Invoice"_s, form);
  addLabelled(formCol, u"Invoice *"_s, invoicePick_);
  invoiceHint_ = greyLine({}, form);
  invoiceHint_->setObjectName(u"refundHint"_s);
  formCol->addWidget(invoiceHint_);
  amount_ = textField(u"refundAmount"_s, u"Amount"_s, u"e.g. 1500"_s, form);
  addLabelled(formCol, u"Amount (₹) *"_s, amount_);
  methodPick_ = adjustChoice(u"refundMethod"_s, u"Refund method"_s, form);
  for (const RefundMethod &m : refundMethods()) methodPick_->addItem(m.label, m.value);
  addLabelled(formCol, u"Refund method"_s, methodPick_);
  referenceCaption_ = new QLabel(form);
  referenceCaption_->setTextFormat(Qt::PlainText);
  formCol->addWidget(referenceCaption_);
  reference_ = new QLineEdit(form);
  reference_->setObjectName(u"refundReference"_s);
  referenceCaption_->setBuddy(reference_);
  formCol->addWidget(reference_);
  receiptPick_ = adjustChoice(u"refundReceipt"_s, u"Against receipt (optional)"_s, form);
  addLabelled(formCol, u"Against receipt (optional)"_s, receiptPick_);
  reason_ = textField(u"refundReason"_s, u"Reason"_s, u"e.g. left the school in June"_s, form);
  addLabelled(formCol, u"Reason *"_s, reason_);
  problem_ = problemLine(form, u"refundProblem"_s);
  formCol->addWidget(problem_);
  submit_ = filledButton(u"Request refund"_s, u"refundSubmit"_s, form);
  formCol->addWidget(submit_, 0, Qt::AlignLeft);
  auto *card = new KvCard(form, u"Request a refund"_s);
  card->setVisible(false);

  auto *filters = new QWidget(page);
  auto *flow = new FlowLayout(filters, 8);
  auto *toggle = new QPushButton(u"Request a refund"_s, filters);
  toggle->setObjectName(u"refundToggle"_s);
  toggle->setProperty("kind", u"outlined"_s);
  toggle->setCheckable(true);
  flow->addWidget(toggle);
  status_ = adjustChoice(u"refundStatus"_s, u"Status"_s, filters);
  status_->addItem(u"All statuses"_s, QString());
  for (const char16_t *s : {u"requested", u"approved", u"paid", u"rejected"})
    status_->addItem(capitalised(QString::fromUtf16(s)), QString::fromUtf16(s));
  flow->addWidget(status_);
  fromButton_ = new QPushButton(dateButtonText(u"From"_s, {}), filters);
  fromButton_->setObjectName(u"refundFrom"_s);
  fromButton_->setProperty("kind", u"outlined"_s);
  flow->addWidget(fromButton_);
  toButton_ = new QPushButton(dateButtonText(u"To"_s, {}), filters);
  toButton_->setObjectName(u"refundTo"_s);
  toButton_->setProperty("kind", u"outlined"_s);
  flow->addWidget(toButton_);
  auto *clear = new QPushButton(u"Clear filters"_s, filters);
  clear->setObjectName(u"clearFilters"_s);
  clear->setProperty("kind", u"text"_s);
  flow->addWidget(clear);
  col->addWidget(filters);
  col->addWidget(card);
  connect(toggle, &QPushButton::toggled, card, &QWidget::setVisible);

  stack_ = new QStackedWidget(page);
  note_ = plainLine({}, stack_);
  note_->setObjectName(u"refundsNote"_s);
  note_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  stack_->addWidget(note_);
  model_ = new CardModel(this);
  list_ = new CardListView(stack_);
  list_->setObjectName(u"refundList"_s);
  list_->setAccessibleName(u"Refunds"_s);
  list_->setModel(model_);
  stack_->addWidget(list_);
  col->addWidget(stack_, 1);
  setContent(page);
  fillMethod();

  connect(status_, &QComboBox::activated, this, [this] { setStatusFilter(status_->currentData().toString()); });
  connect(clear, &QPushButton::clicked, this, [this] { clearFilters(); });
  auto pick = [this](bool from) {
    const QDate today = QDate::currentDate();
    const QDate initial = (from ? from_ : to_).value_or(today);
    auto run = [](FeeRefundsScreen *self, bool from, QDate initial, QDate today) -> QCoro::Task<void> {
      QPointer<FeeRefundsScreen> guard(self);
      const auto d = co_await pickDate(self, initial, today.addYears(-5), today.addYears(1));
      if (!guard || !d) co_return;
      if (from) guard->setDates(d, guard->to_);
      else guard->setDates(guard->from_, d);
    };
    run(this, from, initial, today);
  };
  connect(fromButton_, &QPushButton::clicked, this, [pick] { pick(true); });
  connect(toButton_, &QPushButton::clicked, this, [pick] { pick(false); });
  connect(studentPick_, &QComboBox::activated, this, [this](int index) {
    const QString id = studentPick_->itemData(index).toString();
    for (const StudentRecord &s : students_)
      if (s.id == id) {
        pickStudent(s);
        return;
      }
  });
  connect(invoicePick_, &QComboBox::activated, this, [this] { chooseInvoice(invoicePick_->currentData().toString()); });
  connect(methodPick_, &QComboBox::activated, this, [this] {
    method_ = methodPick_->currentData().toString();
    fillMethod();
  });
  connect(receiptPick_, &QComboBox::activated, this, [this] { paymentId_ = receiptPick_->currentData().toString(); });
  connect(submit_, &QPushButton::clicked, this, [this] { request(); });
  connect(list_, &CardListView::action, this, [this](int row, const QString &key) {
    if (row < 0 || row >= int(shown_.size()) || key == u"open") return;
    decide(shown_[size_t(row)], key);
  });
}

QCoro::Task<Json> FeeRefundsScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = freshRead() ? base->fresh() : *base;
  const QString status = statusFilter_;
  auto out = fetched_;
  std::vector<Json> rows;
  // a failed read is told in place of the list, so the form and the filters stay usable
  std::optional<QString> failure;
  try {
    for (int page = 0; page < 50; ++page) {
      QString path = u"/api/payments/refunds?limit=100&offset="_s + QString::number(100 * page);
      if (!status.isEmpty()) path += u"&status="_s + encodeComponent(status);
      const Json reply = co_await c.get(path);
      const std::vector<Json> items = ApiClient::items(reply);
      rows.insert(rows.end(), items.begin(), items.end());
      const auto meta = ApiClient::meta(reply);
      if (meta ? !meta->hasNext : items.size() < 100) break;
    }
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
    listError_ = qs(data["error"].get<std::string>());
  } else {
    refunds_ = *fetched_;
    listError_.reset();
  }
  redrawList();
  if (!studentsAsked_) {
    studentsAsked_ = true;
    auto loadStudents = [](FeeRefundsScreen *self) -> QCoro::Task<void> {
      ApiClient *base = clientOf(self);
      if (!base) co_return;
      QPointer<FeeRefundsScreen> guard(self);
      auto read1 = [base]() -> QCoro::Task<std::vector<StudentRecord>> { co_return co_await ErpApi(*base).allStudents(); };
      const auto got = co_await tryLoad<std::vector<StudentRecord>>(read1);
      if (!guard || !got) co_return;
      guard->students_ = *got;
      fillStudentChoice(guard->studentPick_, guard->students_);
    };
    loadStudents(this);
  }
}

void FeeRefundsScreen::setStatusFilter(const QString &status) {
  statusFilter_ = status;
  status_->setCurrentIndex(std::max(0, status_->findData(status)));
  reload();
}

void FeeRefundsScreen::setDates(std::optional<QDate> from, std::optional<QDate> to) {
  from_ = from;
  to_ = to;
  fromButton_->setText(dateButtonText(u"From"_s, from_));
  toButton_->setText(dateButtonText(u"To"_s, to_));
  redrawList();
}

void FeeRefundsScreen::clearFilters() {
  statusFilter_.clear();
  status_->setCurrentIndex(0);
  setDates(std::nullopt, std::nullopt);
  reload();
}

std::vector<Json> FeeRefundsScreen::shownRefunds() const {
  std::vector<Json> out;
  for (const Json &r : refunds_) {
    const auto day = parseIsoDate(dayOf(r));
    if ((from_ || to_) && !day) continue;
    if (from_ && *day < *from_) continue;
    if (to_ && *day > *to_) continue;
    out.push_back(r);
  }
  return out;
}

void FeeRefundsScreen::redrawList() {
  shown_ = shownRefunds();
  if (listError_) {
    note_->setText(*listError_);
    stack_->setCurrentWidget(note_);
  } else if (shown_.empty()) {
    note_->setText(refunds_.empty() ? u"No refunds yet."_s : u"No refunds match these filters."_s);
    stack_->setCurrentWidget(note_);
  } else {
    stack_->setCurrentWidget(list_);
  }
  model_->reset(int(shown_.size()), [this](int row) {
    const Json &r = shown_[size_t(row)];
    CardData card;
    QString who = plainOf(r, "student_name");
    if (who.isEmpty()) who = u"Student not named"_s;
    card.title = who;
    const QString status = plainOf(r, "status");
    card.pill = capitalised(status);
    card.pillTone = toneOf(status);
    card.lines << inrExact(numberOf(r.value("amount", Json()))) + u" · Invoice "_s +
                      (plainOf(r, "invoice_no").isEmpty() ? u"—"_s : plainOf(r, "invoice_no"));
    if (const QString no = plainOf(r, "refund_no"); !no.isEmpty()) card.lines << no;
    QStringList how;
    if (const QString m = refundMethodLabel(r.value("method", Json())); !m.isEmpty()) how << m;
    if (const QString ref = plainOf(r, "reference"); !ref.isEmpty()) how << ref;
    if (!how.isEmpty()) card.mutedLines << how.join(u" · "_s);
    if (const QString why = plainOf(r, "reason"); !why.isEmpty()) card.mutedLines << why;
    if (const QString notes = plainOf(r, "notes"); !notes.isEmpty()) card.mutedLines << notes;
    if (const QString d = dayOf(r); !d.isEmpty()) card.mutedLines << u"Requested "_s + d;
    if (const QString d = plainOf(r, "approved_on"); !d.isEmpty()) card.mutedLines << u"Approved "_s + d.left(10);
    if (const QString d = plainOf(r, "paid_on"); !d.isEmpty()) card.mutedLines << u"Paid "_s + d.left(10);
    const bool on = !deciding_;
    if (status == u"requested")
      card.buttons << CardButton{u"approved"_s, u"Approve"_s, CardButton::filled, {}, on}
                   << CardButton{u"rejected"_s, u"Reject"_s, CardButton::outlined, {}, on};
    else if (status == u"approved")
      card.buttons << CardButton{u"paid"_s, u"Mark paid"_s, CardButton::filled, {}, on}
                   << CardButton{u"rejected"_s, u"Reject"_s, CardButton::outlined, {}, on};
    return card;
  });
}

QCoro::Task<void> FeeRefundsScreen::pickStudent(std::optional<StudentRecord> student) {
  student_ = std::move(student);
  invoices_.clear();
  invoiceId_.clear();
  paymentId_.clear();
  payments_.clear();
  fillInvoices();
  if (!student_) co_return;
  studentPick_->setCurrentIndex(std::max(-1, studentPick_->findData(student_->id)));
  co_await refreshInvoices();
}

QCoro::Task<void> FeeRefundsScreen::refreshInvoices() {
  if (!student_) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  const QString id = student_->id;
  QPointer<FeeRefundsScreen> self(this);
  auto read2 = [base, id]() -> QCoro::Task<std::vector<Json>> {
    const Json reply = co_await base->fresh().get(u"/api/payments/invoices?limit=100&student_id="_s + encodeComponent(id));
    co_return ApiClient::items(reply);
  };
  const auto got = co_await tryLoad<std::vector<Json>>(read2);
  if (!self || !got || !student_ || student_->id != id) co_return;
  invoices_ = *got;
  fillInvoices();
}

std::optional<Json> FeeRefundsScreen::invoice() const {
  for (const Json &i : refundableInvoices(invoices_))
    if (i.contains("id") && textOf(i.at("id")) == invoiceId_) return i;
  return std::nullopt;
}

void FeeRefundsScreen::fillInvoices() {
  const std::vector<Json> open = refundableInvoices(invoices_);
  invoicePick_->clear();
  for (const Json &i : open)
    invoicePick_->addItem(invoiceNo(plainOf(i, "id")) + u" · "_s + plainOf(i, "title") + u" · paid "_s +
                              inrExact(numberOf(i.value("amount_paid", Json()))),
                          plainOf(i, "id"));
  if (!open.empty() && !invoice()) invoiceId_ = plainOf(open.front(), "id");
  invoicePick_->setCurrentIndex(std::max(0, invoicePick_->findData(invoiceId_)));
  invoicePick_->setEnabled(!open.empty());
  if (const auto i = invoice())
    invoiceHint_->setText(u"Up to "_s + inrExact(refundable(*i)) + u" can be refunded, less any refund already awaiting approval."_s);
  else if (student_)
    invoiceHint_->setText(u"Nothing paid by this student can be refunded."_s);
  else
    invoiceHint_->setText(u"Pick a student to see what they paid."_s);
  loadPayments();
}

void FeeRefundsScreen::chooseInvoice(const QString &id) {
  invoiceId_ = id;
  paymentId_.clear();
  fillInvoices();
}

QCoro::Task<void> FeeRefundsScreen::loadPayments() {
  receiptPick_->clear();
  receiptPick_->addItem(u"None"_s, QString());
  payments_.clear();
  const auto inv = invoice();
  if (!inv) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  const QString id = plainOf(*inv, "id");
  QPointer<FeeRefundsScreen> self(this);
  auto read3 = [base, id]() -> QCoro::Task<std::vector<Json>> { co_return co_await PaymentsApi(*base).invoicePayments(id); };
  const auto got = co_await tryLoad<std::vector<Json>>(read3);
  if (!self || !got || id != invoiceId_) co_return;
  payments_ = *got;
  receiptPick_->clear();
  receiptPick_->addItem(u"None"_s, QString());
  for (const Json &p : payments_) {
    if (plainOf(p, "status") == u"reverted") continue;
    receiptPick_->addItem(receiptNoOf(p) + u" · "_s + inrExact(numberOf(p.value("amount", Json()))) + u" · "_s +
                              plainOf(p, "created_at").left(10),
                          plainOf(p, "id"));
  }
  receiptPick_->setCurrentIndex(std::max(0, receiptPick_->findData(paymentId_)));
}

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
  if (!note || !self) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  deciding_ = true;
  redrawList();
  const std::optional<Json> reply =
      co_await recordDecision(this, *base, u"/api/payments/refunds/"_s + encodeComponent(plainOf(refund, "id")), status, *note);
  if (!self) co_return;
  deciding_ = false;
  redrawList();
  if (!reply) co_return;
  showSnack(this, refundDecisionToast(*reply));
  refreshInvoices();
  co_await reload();
}

QCoro::Task<void> FeeRefundsScreen::request() {
  if (requesting_) co_return;
  const auto inv = invoice();
  std::optional<QString> problem;
  std::optional<double> amount;
  if (!student_) problem = u"Pick a student from the list."_s;
  else if (!inv) problem = u"Choose an invoice with money paid on it."_s;
  else {
    const ParsedAmount parsed = parseAmount(amount_->text(), u"Amount"_s, refundable(*inv));
    if (parsed.error) problem = *parsed.error;
    amount = parsed.amount;
  }
  if (!problem && reason_->text().trimmed().isEmpty()) problem = u"Reason is required"_s;
  showProblem(problem_, problem);
  if (problem) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  requesting_ = true;
  submit_->setEnabled(false);
  Json body{{"invoice_id", ss(plainOf(*inv, "id"))}, {"student_id", ss(student_->id)}, {"amount", *amount},
            {"method", ss(method_)}};
  if (const QString ref = reference_->text().trimmed(); !ref.isEmpty()) body["reference"] = ss(ref);
  body["reason"] = ss(reason_->text().trimmed());
  if (!paymentId_.isEmpty()) body["payment_id"] = ss(paymentId_);
  QPointer<FeeRefundsScreen> self(this);
  std::optional<QString> failure;
  try {
    co_await base->post(u"/api/payments/refunds"_s, body);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"the request failed"_s;
  }
  if (!self) co_return;
  requesting_ = false;
  submit_->setEnabled(true);
  if (failure) {
    showProblem(problem_, u"Could not request the refund: "_s + *failure);
    co_return;
  }
  amount_->clear();
  reference_->clear();
  reason_->clear();
  showSnack(this, u"Refund of "_s + inrExact(*amount) + u" requested for "_s + student_->name());
  refreshInvoices();
  co_await reload();
}

} // namespace kavrel::fees
