#include "core/api/payments_api.h"
#include "core/finance/payment_texts.h"
#include "core/values/clock.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/fee_administration/fee_registers.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees_extra {

PaymentReceiptsScreen::PaymentReceiptsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"paymentReceiptsScreen"_s);
  start_ = fxIso(Clock::today().addDays(-30));
  end_ = fxToday();
  refreshButton()->show();
  // the filters stay above every state, so a failed read can be retried with other dates
  auto *filterCard = new QWidget;
  auto *fcol = new QVBoxLayout(filterCard);
  fcol->setContentsMargins(0, 0, 0, 0);
  filters_ = new QVBoxLayout;
  fcol->addLayout(filters_);
  searchField_ = new QLineEdit;
  searchField_->setObjectName(u"receiptSearch"_s);
  searchField_->setPlaceholderText(u"Receipt no, student, fee…"_s);
  searchField_->setAccessibleName(u"Search receipts"_s);
  searchField_->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
  searchField_->setClearButtonEnabled(true);
  fcol->addWidget(searchField_);
  connect(searchField_, &QLineEdit::textChanged, this, [this](const QString &t) { setSearch(t); });
  auto *holder = new QWidget;
  auto *hcol = new QVBoxLayout(holder);
  hcol->setContentsMargins(16, 8, 16, 0);
  hcol->addWidget(new KvReadable(fxCard(filterCard), 960));
  setHeader(holder);
  setHeader(new KvAppBar({.title = u"Payment Receipts"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 4, 16, 24);
  box_ = new QVBoxLayout;
  col->addLayout(box_);
  col->addStretch(1);
  setContent(readableScroll(page, 960));
  drawFilters();
}

void PaymentReceiptsScreen::drawFilters() {
  fxClear(filters_);
  auto *dates = new QWidget;
  auto *row = new QHBoxLayout(dates);
  row->setContentsMargins(0, 0, 0, 0);
  QPointer<PaymentReceiptsScreen> self(this);
  auto *from = fxDateField(u"From"_s, start_, [self](QString d) {
    if (self && !d.isEmpty()) self->setRange(d, self->end());
  }, false);
  from->setObjectName(u"receiptFrom"_s);
  auto *to = fxDateField(u"To"_s, end_, [self](QString d) {
    if (self && !d.isEmpty()) self->setRange(self->start(), d);
  }, false);
  to->setObjectName(u"receiptTo"_s);
  row->addWidget(from, 1);
  row->addWidget(to, 1);
  filters_->addWidget(dates);
  auto *status = new KvPicker({.label = u"Status"_s,
                               .value = status_,
                               .choices = {{QString(), u"All receipts"_s}, {u"success"_s, u"Active"_s}, {u"reverted"_s, u"Reverted"_s}},
                               .onChanged = [self](QString id) {
                                 if (self) self->setStatus(id);
                               }});
  status->setObjectName(u"receiptStatus"_s);
  status->combo()->setAccessibleName(u"Status"_s);
  fxNarrow(status);
  filters_->addWidget(status);
}

void PaymentReceiptsScreen::setRange(const QString &start, const QString &end) {
  start_ = start;
  end_ = end;
  drawFilters();
  reload();
}

void PaymentReceiptsScreen::setStatus(const QString &status) {
  status_ = status;
  drawFilters();
  reload();
}

void PaymentReceiptsScreen::setSearch(const QString &text) {
  search_ = text;
  if (searchField_->text() != text) searchField_->setText(text);
  drawRows();
}

std::vector<Json> PaymentReceiptsScreen::shown() const {
  std::vector<Json> out;
  for (const Json &r : rows_)
    if (receiptMatches(r, search_, ReceiptSearch::eachField)) out.push_back(r);
  return out;
}

QCoro::Task<Json> PaymentReceiptsScreen::fetch() {
  ApiClient &base = fxClient(this);
  PaymentsApi api(freshRead() ? base.fresh() : base);
  std::optional<QString> status;
  if (!status_.isEmpty()) status = status_;
  try {
    ReceiptQuery range;
    range.start = start_;
    range.end = end_;
    auto call = api.receipts(status, range);
    auto rows = co_await std::move(call);
    co_return Json(rows);
  } catch (const ApiError &) {
    throw;
  } catch (...) {
    throw std::runtime_error("Could not load receipts.");
  }
}

void PaymentReceiptsScreen::present(const Json &data) {
  rows_ = fxList(data);
  drawRows();
}

void PaymentReceiptsScreen::drawRows() {
  fxClear(box_);
  const auto rows = shown();
  auto *count = fxLabel(u"Receipts · "_s + QString::number(rows.size()) + u" shown"_s, Kv::ink, 700);
  count->setObjectName(u"receiptCount"_s);
  box_->addWidget(count);
  if (rows.empty()) {
    box_->addWidget(new Note(u"No receipts in this range. Widen the dates or clear the status filter."_s));
    return;
  }
  for (const Json &r : rows) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->addWidget(fxLabel(receiptNoOf(r), Kv::ink, 800), 1);
    first->addWidget(fxLabel(fxInr(r.value("amount", Json())), Kv::ink, 800));
    col->addLayout(first);
    const auto orDash = [&](const char *k) { return fxText(r, k).isEmpty() ? u"—"_s : fxText(r, k); };
    col->addWidget(fxLabel(orDash("student_name") + u" · "_s + orDash("invoice_title"), Kv::secondary, 400, 13));
    QStringList parts{fxDay(r.value("created_at", Json())), paymentModeLabel(fxText(r, "method"))};
    if (!fxText(r, "reference").isEmpty()) parts << fxText(r, "reference");
    col->addWidget(fxLabel(parts.join(u" · "_s), Kv::muted, 400, 12.5));
    auto *last = new QHBoxLayout;
    const bool reverted = fxText(r, "status") == u"reverted";
    if (reverted) {
      const Json when = fxText(r, "updated_at").isEmpty() ? r.value("created_at", Json()) : r["updated_at"];
      last->addWidget(fxChip(u"Reverted "_s + fxDay(when), FxTone::danger));
      last->addStretch(1);
    } else {
      last->addWidget(fxChip(u"Active"_s, FxTone::ok));
      last->addStretch(1);
      auto *undo = new QPushButton(kvKeyIcon(u"refresh"_s, QColor::fromRgba(Kv::danger)), u"Revert"_s);
      undo->setObjectName(u"receiptRevert"_s);
      undo->setProperty("kind", u"text"_s);
      undo->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::danger)));
      undo->setAccessibleName(u"Revert receipt "_s + receiptNoOf(r));
      undo->setEnabled(!reverting_);
      connect(undo, &QPushButton::clicked, this, [this, r] { revert(r); });
      last->addWidget(undo);
    }
    col->addLayout(last);
    box_->addWidget(new KvTile(w));
  }
}

QCoro::Task<void> PaymentReceiptsScreen::revert(Json row) {
  if (reverting_) co_return;
  const QString no = receiptNoOf(row);
  const QString who = fxText(row, "student_name").isEmpty() ? u"the payer"_s : fxText(row, "student_name");
  const QString what = fxText(row, "invoice_title").isEmpty() ? u"fees"_s : fxText(row, "invoice_title");
  QPointer<PaymentReceiptsScreen> self(this);
  ConfirmArgs ask;
  ask.title = u"Revert receipt "_s + no + u"?"_s;
  ask.text = fxInr(row.value("amount", Json())) + u" received from "_s + who + u" for '"_s + what +
             u"' will be cancelled and put back onto the invoice as outstanding. The receipt is kept and listed in the Receipt Revert Report."_s;
  ask.confirm = u"Revert receipt"_s;
  ask.danger = true;
  auto asking = confirmDialog(this, ask);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  reverting_ = true;
  drawRows();
  PaymentsApi api(once(this, fxClient(this)));
  auto call = fxTryObject(api.revertPayment(fxText(row, "id")), u"Could not revert the receipt"_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  reverting_ = false;
  if (!out.ok()) {
    showSnack(this, out.error);
    drawRows();
    co_return;
  }
  const Json amount = out.reply->contains("amount") && !(*out.reply)["amount"].is_null() ? (*out.reply)["amount"] : row.value("amount", Json());
  const QString title = fxText(row, "invoice_title").isEmpty() ? u"the invoice"_s : fxText(row, "invoice_title");
  showSnack(this, u"Receipt "_s + no + u" reverted — "_s + fxInr(amount) + u" put back on '"_s + title + u"'"_s);
  co_await reload();
}

} // namespace kavrel::fees_extra
