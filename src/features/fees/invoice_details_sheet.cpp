/*
 * Builds a bottom sheet about one invoice: its facts, its payment history and buttons for the next
 * steps. The constructor lays out every widget, with a busy bar standing above an empty history
 * box, and then starts loadPayments(), which fills that box once the server has answered. The
 * buttons do no work on the invoice themselves: they run the callbacks handed in through
 * DetailsActions, and which of them exist depends on what was paid and on whether the invoice is
 * still payable. The read may outlast the sheet, so loadPayments() checks that the sheet is still
 * there before it touches a widget.
 */
#include "features/fees/invoice_details_sheet.h"

#include "core/api/payments_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_theme.h"
#include "features/common/stray_click_guard.h"
#include "features/fees/fee_widgets.h"
#include "features/fees/sheet_column.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace kavrel::fees {

namespace {

// The label keeps its own width and the value takes the rest of the line, so a long value wraps
// instead of squeezing the label.
QWidget *factLine(const QString &label, const QString &value, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 2, 0, 2);
  auto *l = new QLabel(label, w);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kvFont(13));
  setTextColor(l, Kv::muted);
  l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto *v = new QLabel(value.isEmpty() ? u"—"_s : value, w);
  v->setTextFormat(Qt::PlainText);
  v->setFont(kvFont(13, 600));
  v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  v->setWordWrap(true);
  row->addWidget(l);
  row->addWidget(v, 1);
  w->setAccessibleName(label + u": "_s + value);
  return w;
}

} // namespace

InvoiceDetailsSheet::InvoiceDetailsSheet(Invoice invoice, std::vector<Fact> facts, DetailsActions actions, QWidget *parent)
    : BottomSheet(parent, 0.75, true), invoice_(std::move(invoice)) {
  setObjectName(u"invoiceDetails"_s);
  setAccessibleName(u"Invoice Details"_s);
  QVBoxLayout *box = sheetColumn(this);
  QWidget *host = box->parentWidget();
  box->addWidget(heading(u"Invoice Details"_s, host));
  // Reads invoice_ and not the parameter, which was moved from in the initialiser list.
  box->addWidget(greyLine(invoice_.studentName.value_or(QString()) + u" · "_s + invoiceNo(invoice_.id), host));
  // Starts at 1, so the first fact gets no line here: four facts give three lines. With no facts
  // the loop does not run, as 1 is not below 0.
  for (size_t i = 1; i < facts.size(); ++i) box->addWidget(factLine(facts[i].first, facts[i].second, host));
  auto *caption = new QLabel(u"PAYMENT HISTORY"_s, host);
  caption->setFont(kvFont(12, 700));
  setTextColor(caption, Kv::muted);
  box->addSpacing(8);
  box->addWidget(caption);
  auto *bar = new QProgressBar(host);
  // A range of 0 to 0 makes Qt draw a moving busy bar, as the length of the read is not known.
  bar->setRange(0, 0);
  bar->setMaximumHeight(3);
  bar->setTextVisible(false);
  bar->setAccessibleName(u"Loading payments"_s);
  progress_ = bar;
  box->addWidget(bar);
  auto *list = new QWidget(host);
  list->setObjectName(u"paymentHistory"_s);
  // loadPayments() adds its lines to this layout, so it has to exist before that call at the end
  // of the constructor.
  payments_ = new QVBoxLayout(list);
  payments_->setContentsMargins(0, 0, 0, 0);
  box->addWidget(list);

  // the actions wrap onto a second line rather than run past a narrow sheet
  auto *actionsRow = new QWidget(host);
  actionsRow->setObjectName(u"detailsActions"_s);
  auto *buttons = new FlowLayout(actionsRow, 8);
  buttons->setContentsMargins(0, 0, 0, 0);
  // a receipt is of money received: only an invoice with a payment has one
  if (moneyOf(invoice_.amountPaid) > 0) {
    auto *receipt = new QPushButton(u"Download receipt"_s, host);
    receipt->setObjectName(u"downloadReceipt"_s);
    receipt->setProperty("kind", u"outlined"_s);
    // The callback is copied into the lambda because `actions` is gone once the constructor
    // returns. An unset callback makes the click do nothing. The sheet stays open here, as it does
    // for the reminder.
    connect(receipt, &QPushButton::clicked, this, [a = actions.receipt] {
      if (a) a();
    });
    buttons->addWidget(receipt);
  }
  if (invoice_.isPayable()) {
    auto *record = filledButton(u"Record payment"_s, u"detailsRecord"_s, host);
    connect(record, &QPushButton::clicked, this, [this, a = actions.record] {
      // The sheet is finished before the callback runs, which is the order DetailsActions promises
      // for `record` and `cancel`. Swapping the two lines would run the next step while this sheet
      // is still up.
      finishWith(false);
      if (a) a();
    });
    buttons->addWidget(record);
    auto *remind = new QPushButton(u"Send reminder"_s, host);
    remind->setObjectName(u"detailsRemind"_s);
    remind->setProperty("kind", u"outlined"_s);
    // it sends to a family at once: the click that opened the sheet never reaches it
    guardStrayClicks(remind);
    connect(remind, &QPushButton::clicked, this, [a = actions.remind] {
      if (a) a();
    });
    buttons->addWidget(remind);
    auto *cancel = new QPushButton(u"Cancel invoice"_s, host);
    cancel->setObjectName(u"detailsCancel"_s);
    cancel->setProperty("kind", u"text"_s);
    connect(cancel, &QPushButton::clicked, this, [this, a = actions.cancel] {
      finishWith(false);
      if (a) a();
    });
    buttons->addWidget(cancel);
  }
  box->addSpacing(8);
  box->addWidget(actionsRow);
  box->addStretch(1);
  // Has to come last: the coroutine starts running at once, up to its first wait, and uses
  // progress_ and payments_.
  loadPayments();
}

// Reads the payments of the invoice and appends one line for each. The constructor drops the
// returned task, so nobody waits for it; paymentsRead() tells when the answer has been dealt with.
QCoro::Task<void> InvoiceDetailsSheet::loadPayments() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  // Becomes null if the sheet is destroyed during the wait; no member may be used after the
  // co_await until it has been checked.
  QPointer<InvoiceDetailsSheet> self(this);
  std::vector<Json> rows;
  PaymentsApi api(scope->session->client);
  auto call = api.invoicePayments(invoice_.id);
  try {
    rows = co_await std::move(call);
  } catch (const std::exception &) {
    rows.clear();
  }
  if (!self) co_return;
  read_ = true;
  progress_->hide();
  QWidget *host = payments_->parentWidget();
  if (rows.empty()) {
    payments_->addWidget(greyLine(u"No payments recorded yet."_s, host));
    co_return;
  }
  for (const Json &p : rows) {
    const QString method = textOf(p.value("method", Json(""))).toUpper();
    const QString created = textOf(p.value("created_at", Json("")));
    // Keeps what stands before the `T` of a timestamp, which is the day; a text without a `T` is
    // shown whole.
    const QString day = created.contains(u'T') ? created.section(u'T', 0, 0) : created;
    const double amount = moneyOf(textOf(p.value("amount", Json(0))));
    auto *line = new QWidget(host);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    auto *left = new QVBoxLayout;
    auto *m = new QLabel(method, line);
    m->setTextFormat(Qt::PlainText);
    m->setFont(kvFont(13, 600));
    left->addWidget(m);
    left->addWidget(greyLine(day, line));
    row->addLayout(left, 1);
    auto *a = new QLabel(inrWhole(amount), line);
    a->setFont(kvFont(13, 700));
    row->addWidget(a);
    line->setAccessibleName(method + u", "_s + day + u", "_s + inrWhole(amount));
    payments_->addWidget(line);
  }
}

} // namespace kavrel::fees
