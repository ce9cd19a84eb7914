#include "features/fees/student_fees_screen.h"

#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/fees/billing_rules.h"
#include "features/fees/fee_receipt.h"
#include "features/fees/fee_widgets.h"

#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

namespace kavrel::fees {

namespace {
QString text(const Json &row, const char *key) { return row.contains(key) && !row.at(key).is_null() ? textOf(row.at(key)) : QString(); }
} // namespace

QCoro::Task<std::vector<Json>> paymentsOf(ApiClient &client, std::vector<Invoice> invoices) {
  PaymentsApi api(client);
  std::vector<QCoro::Task<std::vector<Json>>> reads;
  reads.reserve(invoices.size());
  for (const Invoice &inv : invoices) reads.push_back(api.invoicePayments(inv.id)); // side by side
  std::vector<Json> out;
  for (size_t i = 0; i < reads.size(); ++i) {
    std::vector<Json> rows;
    try {
      rows = co_await std::move(reads[i]);
    } catch (...) {
      rows.clear(); // that invoice's payments stay out; the others still show
    }
    for (Json row : rows) {
      if (!row.is_object()) continue;
      row["_invoice"] = ss(invoices[i].title);
      out.push_back(std::move(row));
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return text(a, "created_at") > text(b, "created_at"); });
  co_return out;
}

StudentFeesScreen::StudentFeesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"studentFeesScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Fees"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  list_ = new QVBoxLayout(page);
  list_->setContentsMargins(16, 16, 16, 24);
  list_->setSpacing(10);
  setContent(readableScroll(page, 720));
}

QString StudentFeesScreen::failureText(const QString &) const { return u"Could not load fees. Please try again."_s; }

QCoro::Task<Json> StudentFeesScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = readOnce_ ? base->fresh() : *base;
  readOnce_ = true;
  auto out = fetched_;
  *out = co_await PaymentsApi(c).myInvoices();
  co_return Json{{"read", true}};
}

void StudentFeesScreen::present(const Json &) {
  invoices_ = *fetched_;
  payments_.clear();
  paymentsLoading_ = !invoices_.empty();
  redraw();
  if (paymentsLoading_) loadPayments();
}

QCoro::Task<void> StudentFeesScreen::loadPayments() {
  ApiClient *c = clientOf(this);
  if (!c) co_return;
  const quint64 serial = ++serial_;
  QPointer<StudentFeesScreen> self(this);
  auto read = paymentsOf(c->fresh(), invoices_);
  std::vector<Json> rows = co_await std::move(read);
  if (!self || serial != serial_) co_return;
  payments_ = std::move(rows);
  paymentsLoading_ = false;
  redraw();
}

void StudentFeesScreen::redraw() {
  while (QLayoutItem *item = list_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  QWidget *host = list_->parentWidget();
  qint64 billed = 0, paid = 0;
  for (const Invoice &inv : invoices_) {
    if (inv.status == u"cancelled") continue;
    billed += paiseOf(moneyOf(inv.amount));
    paid += paiseOf(moneyOf(inv.amountPaid));
  }
  auto *summary = plainLine(u"Total "_s + inrExact(rupeesOf(billed)) + u"  ·  Paid "_s + inrExact(rupeesOf(paid)) +
                                u"  ·  Balance "_s + inrExact(rupeesOf(std::max<qint64>(0, billed - paid))),
                            host, 16, 700);
  summary->setObjectName(u"feeSummary"_s);
  list_->addWidget(summary);
  list_->addWidget(greyLine(u"Fees are paid by a parent or guardian from the parent side of the app. This view is "
                            "read-only. Tap a payment to print its receipt."_s,
                            host));
  list_->addWidget(heading(u"Invoices"_s, host, 16));
  if (invoices_.empty()) list_->addWidget(new Note(u"No fees have been raised yet."_s, KvIcon::wallet, host));
  const QDateTime now = Clock::now();
  for (const Invoice &inv : invoices_) {
    const QString status = invoiceStatusLabel(billingStatus(inv, now));
    const QString subtitle = status + u" · Balance "_s + inrExact(std::max(0.0, inv.outstanding())) +
                             (inv.dueDate ? u" · Due "_s + *inv.dueDate : QString());
    auto *row = new PlatformRow({.icon = KvIcon::document, .title = inv.title, .subtitle = subtitle}, host);
    row->setAccessibleName(inv.title + u", "_s + subtitle);
    row->setToolTip(inv.title + u"\n"_s + subtitle);
    list_->addWidget(row);
  }
  list_->addWidget(heading(u"Recent transactions"_s, host, 16));
  if (paymentsLoading_) {
    auto *bar = new QProgressBar(host);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(3);
    bar->setAccessibleName(u"Loading payments"_s);
    list_->addWidget(bar);
  } else if (payments_.empty()) {
    list_->addWidget(greyLine(u"No payments recorded yet"_s, host));
  }
  const AppScope *scope = AppScope::of(this);
  const QString studentName =
      scope && scope->session && scope->session->user() ? scope->session->user()->fullName.value_or(QString()) : QString();
  for (const Json &p : payments_) {
    const QString method = paymentModeLabel(text(p, "method"));
    const double amount = moneyOf(text(p, "amount"));
    QString sub = text(p, "created_at").left(10) + u" · "_s + text(p, "_invoice");
    if (!text(p, "reference").isEmpty()) sub += u" · "_s + text(p, "reference");
    if (text(p, "status") == u"reverted") sub += u" · Reverted"_s;
    QPointer<StudentFeesScreen> self(this);
    FeeReceipt receipt;
    receipt.number = receiptNoOf(p);
    receipt.mode = text(p, "method");
    receipt.reference = text(p, "reference");
    receipt.studentName = studentName;
    receipt.at = parseIsoDateTime(text(p, "created_at")).value_or(now).toLocalTime();
    receipt.items = {{amount, 0, text(p, "_invoice")}};
    auto *row = new PlatformRow({.icon = KvIcon::wallet,
                                 .title = inrExact(amount) + u" · "_s + method,
                                 .subtitle = sub,
                                 .onTap = [self, receipt] {
                                   if (self) printFeeReceipt(self, receipt);
                                 }},
                                host);
    row->setAccessibleName(u"Payment "_s + inrExact(amount) + u", "_s + sub + u". Print its receipt"_s);
    row->setToolTip(sub);
    list_->addWidget(row);
  }
  list_->addStretch(1);
}

} // namespace kavrel::fees
