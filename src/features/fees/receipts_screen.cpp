#include "features/fees/receipts_screen.h"

#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_table.h"
#include "features/common/snack.h"
#include "features/fees/billing_rules.h"
#include "features/fees/fee_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace kavrel::fees {

namespace {
QString text(const Json &row, const char *key) { return row.contains(key) && !row.at(key).is_null() ? textOf(row.at(key)) : QString(); }
} // namespace

ReceiptsScreen::ReceiptsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"receiptsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Receipts"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 16);
  auto *top = new QHBoxLayout;
  filter_ = new QComboBox(page);
  filter_->setObjectName(u"receiptStatus"_s);
  filter_->addItem(u"All"_s, QString());
  filter_->addItem(u"Active"_s, u"success"_s);
  filter_->addItem(u"Reverted"_s, u"reverted"_s);
  top->addWidget(new QLabel(u"Status"_s, page));
  top->addWidget(filter_);
  top->addStretch(1);
  auto *revertButton = new QPushButton(u"Revert"_s, page);
  revertButton->setObjectName(u"revertReceipt"_s);
  revertButton->setProperty("kind", u"outlined"_s);
  revertButton->setToolTip(u"Revert the chosen receipt"_s);
  top->addWidget(revertButton);
  col->addLayout(top);
  auto *holder = new QWidget(page);
  box_ = new QVBoxLayout(holder);
  box_->setContentsMargins(0, 0, 0, 0);
  col->addWidget(holder, 1);
  setContent(page);
  connect(filter_, &QComboBox::activated, this, [this] { reload(); });
  connect(revertButton, &QPushButton::clicked, this, [this] {
    auto *table = findChild<KvTable *>(u"receiptsTable"_s);
    if (!table || !table->table() || table->table()->currentRow() < 0) {
      showSnack(this, u"Choose a receipt to revert first."_s);
      return;
    }
    revert(table->table()->currentRow());
  });
}

std::optional<QString> ReceiptsScreen::status() const {
  const QString v = filter_->currentData().toString();
  return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

QCoro::Task<Json> ReceiptsScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = readOnce_ ? scope->session->client.fresh() : scope->session->client;
  readOnce_ = true;
  auto out = fetched_;
  *out = co_await PaymentsApi(c).receipts(status());
  co_return Json{{"read", true}};
}

void ReceiptsScreen::present(const Json &) {
  rows_ = *fetched_;
  redraw();
}

void ReceiptsScreen::redraw() {
  while (QLayoutItem *item = box_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  QList<QStringList> cells;
  for (const Json &r : rows_)
    cells << QStringList{receiptNoOf(r), text(r, "created_at").left(10), text(r, "student_name"), text(r, "invoice_title"),
                         inrExact(moneyOf(text(r, "amount"))), paymentModeLabel(text(r, "method")), text(r, "reference"),
                         text(r, "status") == u"reverted" ? u"Reverted"_s : u"Active"_s};
  auto *table = new KvTable({u"Receipt No"_s, u"Date"_s, u"Student"_s, u"Fee"_s, u"Amount"_s, u"Mode"_s, u"Reference"_s,
                             u"Status"_s},
                            cells, u"No receipts recorded yet."_s, box_->parentWidget());
  table->setObjectName(u"receiptsTable"_s);
  box_->addWidget(table);
}

QCoro::Task<void> ReceiptsScreen::revert(int row) {
  if (row < 0 || row >= int(rows_.size())) co_return;
  const Json payment = rows_[size_t(row)];
  if (text(payment, "status") == u"reverted") {
    showSnack(this, u"This receipt has been reverted already."_s);
    co_return;
  }
  QPointer<ReceiptsScreen> self(this);
  const bool yes = co_await askYesNo(this, u"Revert this receipt?"_s,
                                     u"Receipt "_s + receiptNoOf(payment) + u" of "_s +
                                         inrExact(moneyOf(text(payment, "amount"))) +
                                         u" will no longer count as paid; the invoice becomes due again."_s,
                                     u"Keep it"_s, u"Revert"_s);
  if (!self || !yes) co_return;
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  PaymentsApi api(scope->session->client);
  auto call = api.revertPayment(text(payment, "id"));
  std::optional<QString> failure;
  try {
    co_await std::move(call);
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  showSnack(this, failure ? u"Could not revert: "_s + *failure : u"Receipt reverted"_s);
  co_await reload();
}

} // namespace kavrel::fees
