/*
 * Loads payment receipts for a date range and an optional status, narrows them by a search text,
 * and lets the user revert one after a confirmation. Dates and status go to the server, so
 * changing them triggers a reload; the search text only filters rows already held. A load runs
 * through fetch() and present() into rows_, and drawRows() then derives shownRows_ and resets the
 * card model from it. Row numbers coming back from the list index shownRows_, so the model and
 * that vector have to change together.
 */
#include "core/api/payments_api.h"
#include "core/finance/payment_texts.h"
#include "core/values/clock.h"
#include "features/common/card_list.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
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

// Builds the lasting parts once; later redraws replace only the contents of filters_ and box_. The
// search field sits outside filters_, so rebuilding the date and status controls leaves its text
// and focus alone.
PaymentReceiptsScreen::PaymentReceiptsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"paymentReceiptsScreen"_s);
  // The range starts 30 days back and ends today: opened on 31 March, it runs from 1 March to 31
  // March.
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
  // a year's receipts run to thousands: the cards are painted, not built of widgets
  model_ = new CardModel(this);
  list_ = new FittedCardList(page);
  list_->setObjectName(u"receiptList"_s);
  list_->setAccessibleName(u"Receipts"_s);
  list_->setModel(model_);
  list_->hide();
  col->addWidget(list_);
  col->addStretch(1);
  connect(list_, &CardListView::action, this, [this](int row, const QString &key) {
    // The row is checked against the current shownRows_ before use. revert() takes its Json by
    // value, so the coroutine keeps its own copy when drawRows() replaces the vector during the
    // wait.
    if (key != u"revert" || row < 0 || row >= int(shownRows_.size())) return;
    revert(shownRows_[size_t(row)]);
  });
  setContent(readableScroll(page, 960));
  drawFilters();
}

// Rebuilds the date and status controls from start_, end_ and status_, so they show the values the
// next read will use. The callbacks hold a QPointer and do nothing once the screen is gone.
void PaymentReceiptsScreen::drawFilters() {
  fxClear(filters_);
  auto *dates = new QWidget;
  auto *row = new QHBoxLayout(dates);
  row->setContentsMargins(0, 0, 0, 0);
  QPointer<PaymentReceiptsScreen> self(this);
  // An empty date is ignored, which keeps both ends of the range set. Each field passes its own
  // new date together with the other end as it stands at that moment, not as it was when the field
  // was built.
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
  // The empty id means no status filter; fetch() turns it into an absent status. The label Active
  // belongs to the id "success".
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

// Serves both typing and calls from code. If the text comes from code, setText() fires textChanged
// and enters here again; by then the field equals the text, so the nesting ends after one level.
// No reload is needed, as rows_ still holds the last answer.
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
  // An empty status is left out of the query instead of being sent as an empty value.
  if (!status_.isEmpty()) status = status_;
  try {
    ReceiptQuery range;
    range.start = start_;
    range.end = end_;
    auto call = api.receipts(status, range);
    auto rows = co_await std::move(call);
    co_return Json(rows);
  } catch (const ApiError &) {
    // An ApiError goes on unchanged with its own details, while anything else becomes one plain
    // message. This handler has to stay ahead of the catch-all, which would otherwise take it too.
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
  // Must be refreshed before the model is reset, because the card builder below reads this vector
  // by row number.
  shownRows_ = shown();
  auto *count = fxLabel(u"Receipts · "_s + QString::number(shownRows_.size()) + u" shown"_s, Kv::ink, 700);
  count->setObjectName(u"receiptCount"_s);
  box_->addWidget(count);
  if (shownRows_.empty()) {
    model_->reset(0, {});
    list_->hide();
    box_->addWidget(new Note(u"No receipts in this range. Widen the dates or clear the status filter."_s));
    return;
  }
  // Captured by value, so the cards keep this state until the next reset. A change of reverting_
  // therefore shows only after another drawRows().
  const bool enabled = !reverting_;
  model_->reset(int(shownRows_.size()), [this, enabled](int row) {
    const Json &r = shownRows_[size_t(row)];
    CardData card;
    card.title = receiptNoOf(r);
    card.pill = fxInr(r.value("amount", Json()));
    card.pillTone = KvTone::neutral;
    const auto orDash = [&](const char *k) { return fxText(r, k).isEmpty() ? u"—"_s : fxText(r, k); };
    card.lines << orDash("student_name") + u" · "_s + orDash("invoice_title");
    QStringList parts{fxDay(r.value("created_at", Json())), paymentModeLabel(fxText(r, "method"))};
    if (!fxText(r, "reference").isEmpty()) parts << fxText(r, "reference");
    card.mutedLines << parts.join(u" · "_s);
    if (fxText(r, "status") == u"reverted") {
      // updated_at serves as the day of the revert, and created_at stands in when it is empty. The
      // const operator[] needs the key to be present, which the non-empty text has already shown.
      const Json when = fxText(r, "updated_at").isEmpty() ? r.value("created_at", Json()) : r["updated_at"];
      card.chips << CardChip{u"Reverted "_s + fxDay(when), KvTone::danger};
    } else {
      card.chips << CardChip{u"Active"_s, KvTone::ok};
      card.buttons << CardButton{u"revert"_s, u"Revert"_s, CardButton::text, {}, enabled};
    }
    return card;
  });
  list_->show();
  list_->updateGeometry();
}

// Asks first, then sends the revert, and on success reloads so the list shows the server's state.
// The screen can be destroyed while the dialog or the request is pending, so self is tested after
// each of those waits before a member is touched.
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
  // Raised only after the user agrees, so cancelling leaves nothing to undo. While it is up, a new
  // call returns at its first line and the redrawn Revert buttons are disabled.
  reverting_ = true;
  drawRows();
  PaymentsApi api(once(this, fxClient(this)));
  auto call = fxTryObject(api.revertPayment(fxText(row, "id")), u"Could not revert the receipt"_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  reverting_ = false;
  // A failure keeps the rows already held; the redraw enables the buttons again, as reverting_ is
  // false by now.
  if (!out.ok()) {
    showSnack(this, out.error);
    drawRows();
    co_return;
  }
  // The reply's amount wins when it is present and not null, otherwise the row's amount is used.
  // With 500 in the reply and 800 in the row, the message says 500.
  const Json amount = out.reply->contains("amount") && !(*out.reply)["amount"].is_null() ? (*out.reply)["amount"] : row.value("amount", Json());
  const QString title = fxText(row, "invoice_title").isEmpty() ? u"the invoice"_s : fxText(row, "invoice_title");
  showSnack(this, u"Receipt "_s + no + u" reverted — "_s + fxInr(amount) + u" put back on '"_s + title + u"'"_s);
  co_await reload();
}

} // namespace kavrel::fees_extra
