#include "features/fees/parent_fees_screen.h"

#include "core/api/family_ops.h"
#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/fees/billing_rules.h"
#include "features/fees/fee_widgets.h"
#include "features/fees/razorpay_checkout.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel::fees {

namespace {

Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

} // namespace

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

bool ParentFeesScreen::canPay() const {
  return status_ && status_->is_object() && status_->value("available", Json(false)) == Json(true);
}

QCoro::Task<Json> ParentFeesScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = readOnce_ ? session->client.fresh() : session->client;
  readOnce_ = true;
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
  co_return Json{{"read", true}};
}

void ParentFeesScreen::present(const Json &) {
  invoices_ = familyOrder(fetched_->invoices);
  status_ = fetched_->status;
  redraw();
}

void ParentFeesScreen::redraw() {
  while (QLayoutItem *item = list_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  QWidget *host = list_->parentWidget();
  qint64 due = 0;
  for (const Invoice &inv : invoices_)
    if (inv.isPayable()) due += std::max<qint64>(0, paiseOf(inv.outstanding()));
  list_->addWidget(plainLine(u"Outstanding "_s + inrExact(rupeesOf(due)), host, 18, 700));
  if (!canPay()) {
    auto *note = plainLine(onlinePaymentUnavailableText(status_), host, 13, 400, Kv::muted);
    note->setObjectName(u"onlineUnavailable"_s);
    list_->addWidget(note);
  }
  if (invoices_.empty()) list_->addWidget(new Note(u"No fees have been raised yet."_s, KvIcon::wallet, host));
  const QDateTime now = Clock::now();
  for (int i = 0; i < int(invoices_.size()); ++i) {
    const Invoice &inv = invoices_[size_t(i)];
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(plainLine(inv.title, inner, 14.5, 700), 1);
    const QString status = billingStatus(inv, now);
    top->addWidget(plainLine(invoiceStatusLabel(status), inner, 12.5, 700,
                         status == u"paid" ? Kv::okText : status == u"overdue" ? Kv::danger : Kv::warnText),
                   0, Qt::AlignTop);
    col->addLayout(top);
    QString detail = inv.studentName.value_or(QString());
    if (inv.dueDate) detail += u" · Due "_s + *inv.dueDate;
    col->addWidget(plainLine(detail, inner, 12.5, 400, Kv::secondary));
    col->addWidget(plainLine(u"Amount "_s + inrExact(moneyOf(inv.amount)) + u"  ·  Paid "_s + inrExact(moneyOf(inv.amountPaid)) +
                             u"  ·  Balance "_s + inrExact(std::max(0.0, inv.outstanding())),
                         inner, 12.5, 600));
    if (inv.isPayable() && canPay() && inv.outstanding() > 0) {
      auto *payButton = filledButton(u"Pay"_s, u"pay-"_s + inv.id, inner);
      payButton->setAccessibleName(u"Pay "_s + inv.title);
      connect(payButton, &QPushButton::clicked, this, [this, i] { pay(i); });
      col->addWidget(payButton, 0, Qt::AlignLeft);
    }
    list_->addWidget(new KvCard(inner, {}, {14, 12, 14, 12}, host));
  }
  list_->addStretch(1);
}

QCoro::Task<void> ParentFeesScreen::pay(int index) {
  if (index < 0 || index >= int(invoices_.size())) co_return;
  QPointer<ParentFeesScreen> self(this);
  const bool paid = co_await openPayFees(this, invoices_[size_t(index)]);
  if (self && paid) co_await reload();
}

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
  fb->addWidget(plainLine(invoice_.title, form_, 17, 700));
  fb->addWidget(plainLine(invoice_.studentName.value_or(QString()) + u" · "_s + invoiceNo(invoice_.id), form_, 13, 400, Kv::muted));
  fb->addWidget(plainLine(u"Outstanding "_s + inrExact(std::max(0.0, invoice_.outstanding())), form_, 15, 600));
  problem_ = problemLine(form_, u"payOnlineProblem"_s);
  fb->addWidget(problem_);
  payButton_ = filledButton(u"Pay "_s + inrExact(std::max(0.0, invoice_.outstanding())) + u" securely"_s,
                            u"payOnline"_s, form_);
  connect(payButton_, &QPushButton::clicked, this, [this] { pay(); });
  fb->addWidget(payButton_);
  col->addWidget(form_);
  receipt_ = new QWidget(page);
  receiptBox_ = new QVBoxLayout(receipt_);
  receiptBox_->setContentsMargins(0, 0, 0, 0);
  col->addWidget(receipt_);
  col->addStretch(1);
  outer->addWidget(readableScroll(page, 720), 1);
  redraw();
}

void PayFeesScreen::redraw() {
  form_->setVisible(!result_);
  receipt_->setVisible(result_.has_value());
  payButton_->setEnabled(!busy_);
  showProblem(problem_, failed_ ? std::optional<QString>(error_.value_or(u"Payment could not be completed. Please try again."_s))
                                : std::nullopt);
  if (!result_ || receiptBox_->count() > 0) return;
  const Json &r = *result_;
  receiptBox_->addWidget(plainLine(u"Payment successful"_s, receipt_, 18, 700, Kv::okText));
  receiptBox_->addWidget(plainLine(u"Amount "_s + inrExact(moneyOf(textOf(r.value("amount", Json(0))))), receipt_, 14, 600));
  receiptBox_->addWidget(plainLine(u"Method "_s + paymentModeLabel(textOf(r.value("method", Json("")))), receipt_));
  receiptBox_->addWidget(plainLine(u"Reference "_s + textOf(r.value("reference", Json(""))), receipt_));
  receiptBox_->addWidget(plainLine(u"Status "_s + textOf(r.value("status", Json(""))), receipt_));
  if (simulated_)
    receiptBox_->addWidget(plainLine(u"Settled through the school's test gateway; no money has moved."_s, receipt_, 13, 400, Kv::muted));
  auto *done = filledButton(u"Done"_s, u"payDone"_s, receipt_);
  connect(done, &QPushButton::clicked, this, [this] { Q_EMIT finished(true); });
  receiptBox_->addWidget(done);
}

QCoro::Task<void> PayFeesScreen::pay() {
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
  if (!self) co_return;
  if (!failure) {
    const QString orderId = textOf(order.value("order_id", Json("")));
    const bool gateway =
        order.value("provider", Json()) == Json("razorpay") && !textOf(order.value("key_id", Json(""))).isEmpty();
    std::optional<QCoro::Task<Json>> verifying;
    if (gateway) {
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
      const auto result = co_await std::move(checkout);
      if (!self) co_return;
      // a verification replayed after a lost reply gets the first answer, not "settled already"
      if (result)
        verifying.emplace(api.verifyPayment(invoice_.id, result->orderId, result->paymentId, result->signature,
                                            u"verify-"_s + result->orderId + u'-' + result->paymentId));
    } else {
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
  if (verified) {
    result_ = verified;
    simulated_ = simulated;
  }
  redraw();
}

QCoro::Task<bool> openPayFees(QWidget *context, Invoice invoice) {
  AppScope *scope = context ? AppScope::of(context) : nullptr;
  if (!scope || !scope->navigator) co_return false;
  auto *page = new PayFeesScreen(std::move(invoice));
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> future = promise->future();
  auto finish = [promise](bool paid) {
    if (promise->future().isFinished()) return;
    promise->addResult(paid);
    promise->finish();
  };
  Navigator *navigator = scope->navigator;
  QPointer<PayFeesScreen> guard(page);
  QObject::connect(page, &PayFeesScreen::finished, page, [finish, guard, navigator](bool paid) {
    finish(paid);
    if (guard) navigator->pop(guard);
  });
  QObject::connect(page, &QObject::destroyed, [finish] { finish(false); });
  navigator->push(page);
  co_await qCoro(future).waitForFinished();
  co_return future.result();
}

} // namespace kavrel::fees
