/*
 * Paints fee receipts as cards and reverts one after a question. fetch leaves the server's rows in
 * a shared vector, present copies them into rows_, and redraw rebuilds the model from the rows
 * that pass the search. Every item carries its index into rows_, so the card's button and the
 * Enter key both hand revert a place in rows_, whatever the search hides. Changing the state
 * filter reloads from the server, while typing in the search box only redraws.
 */
#include "features/fees/receipts_screen.h"

#include "core/values/month_names.h"
#include "core/values/rupee_text.h"
#include "core/api/payments_api.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/fees/billing_rules.h"
#include "features/fees/fee_widgets.h"
#include "features/common/save_failure.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace kavrel::fees {

namespace {

// A missing key, a null and a row that is not an object all read as empty text, so callers need a
// single test for "nothing there".
QString text(const Json &row, const char *key) {
  return row.is_object() && row.contains(key) && !row.at(key).is_null() ? textOf(row.at(key)) : QString();
}

// Only the exact word counts; a row with any other status, or with none, is still offered for
// reverting.
bool isReverted(const Json &row) { return text(row, "status") == u"reverted"; }

QString firstLine(const Json &row) { return receiptNoOf(row) + u" · "_s + inrFigure(text(row, "amount")); }

QString secondLine(const Json &row) {
  // Blank parts are dropped before joining, so a row with just a title and a method reads "Term 1
  // · Cash" with no stray separators.
  QStringList parts;
  // the mode and the day as the payment record writes them
  for (const QString &p : {text(row, "student_name"), text(row, "invoice_title"), text(row, "method"),
                           isoDayText(text(row, "created_at"))})
    if (!p.isEmpty()) parts << p;
  return parts.join(u" · "_s);
}

// RowRole holds the index into rows_, not the position in the list; the two differ as soon as a
// search hides a row.
enum Role { RowRole = Qt::UserRole + 1, RevertedRole, DetailRole };
// Each list row is 76 + 8 = 84 high; the gap is part of the row, so painting and hit testing both
// take it off again to find the card.
constexpr int cardHeight = 76;
constexpr int gap = 8;

// One receipt as a card: its two lines, and "Revert" or the word "Reverted" on the right.
class ReceiptCardDelegate : public QStyledItemDelegate {
public:
  std::function<void(int)> onRevert;
  using QStyledItemDelegate::QStyledItemDelegate;

  // Shared by paint and editorEvent so that the click area is the painted button. For a row at 0,0
  // sized 400x84 the card is 400x76, its right() is 399 and its centre y is 37, which puts the
  // button at 309,22 sized 76x30.
  static QRect buttonRect(const QRect &row) {
    const QRect card = row.adjusted(0, 0, 0, -gap);
    return {card.right() - 14 - 76, card.center().y() - 15, 76, 30};
  }

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
    return {option.rect.width(), cardHeight + gap};
  }

  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -gap);
    const bool focused = option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected;
    paintRoundedBox(*p, card, 14, Kv::white, focused ? Kv::brand : Kv::rim, focused ? 1.6 : 1);
    const bool reverted = index.data(RevertedRole).toBool();
    const QRect button = buttonRect(option.rect);
    // The text starts 14 inside the card and ends 10 short of the button: with the button at 309
    // the width is 309 - 24 = 285, reaching x = 299.
    const QRect lines(card.left() + 14, card.top() + 12, button.left() - card.left() - 24, card.height() - 24);
    p->setFont(kvFont(14, 700));
    p->setPen(kvColor(Kv::ink));
    p->drawText(QRect(lines.left(), lines.top(), lines.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, lines.width()));
    p->setFont(kvFont(12.5));
    p->setPen(kvColor(Kv::secondary));
    p->drawText(QRect(lines.left(), lines.top() + 28, lines.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(index.data(DetailRole).toString(), Qt::ElideRight, lines.width()));
    p->setFont(kvFont(12.5, 600));
    // This colour serves the word "Reverted"; the button branch below sets its own pen.
    p->setPen(kvColor(Kv::danger));
    if (!reverted) {
      paintRoundedBox(*p, button, 15, Kv::white, Kv::outlineBorder);
      p->setPen(kvColor(Kv::brand));
      p->drawText(button, Qt::AlignCenter, u"Revert"_s);
    } else {
      p->drawText(button, Qt::AlignCenter, u"Reverted"_s);
    }
    p->restore();
  }

  // Returning false leaves the event to the view's ordinary handling; true is returned only for a
  // left release on the button of a card not yet reverted.
  bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || index.data(RevertedRole).toBool()) return false;
    if (!buttonRect(option.rect).contains(mouse->position().toPoint())) return false;
    if (onRevert) onRevert(index.data(RowRole).toInt());
    return true;
  }
};

} // namespace

QString revertQuestion(const Json &row) {
  const QString title = text(row, "invoice_title");
  return inrFigure(text(row, "amount")) + u" goes back onto \""_s + (title.isEmpty() ? u"the invoice"_s : title) +
         u"\". The receipt is kept, marked reverted."_s;
}

ReceiptsScreen::ReceiptsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"receiptsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Receipts"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 16);
  col->setSpacing(10);
  auto *top = new QHBoxLayout;
  search_ = new QLineEdit(page);
  search_->setObjectName(u"receiptSearch"_s);
  search_->setPlaceholderText(u"Search"_s);
  search_->setAccessibleName(u"Search receipts"_s);
  search_->setClearButtonEnabled(true);
  search_->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
  top->addWidget(search_, 1);
  filter_ = new QComboBox(page);
  filter_->setObjectName(u"receiptStatus"_s);
  filter_->setAccessibleName(u"Receipt state"_s);
  // The item's data, not its label, is what status() passes to the server: "Active" asks for
  // "success", and empty data means no filter.
  filter_->addItem(u"All"_s, QString());
  filter_->addItem(u"Active"_s, u"success"_s);
  filter_->addItem(u"Reverted"_s, u"reverted"_s);
  top->addWidget(filter_);
  col->addLayout(top);
  stack_ = new QStackedWidget(page);
  view_ = new QListView(stack_);
  view_->setObjectName(u"receiptList"_s);
  view_->setAccessibleName(u"Receipts"_s);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Lets the view measure one item for them all, which holds because sizeHint gives every row the
  // same height.
  view_->setUniformItemSizes(true);
  view_->setStyleSheet(u"QListView { background: transparent; }"_s);
  view_->setModel(&model_);
  auto *delegate = new ReceiptCardDelegate(view_);
  // The delegate belongs to the view and the view to this screen, so the captured pointer stays
  // valid. The returned task is dropped on purpose: a QCoro task starts at once and runs on
  // without its handle.
  delegate->onRevert = [this](int row) { revert(row); };
  view_->setItemDelegate(delegate);
  stack_->addWidget(view_);
  auto *empty = new Note(u"No receipts."_s, KvIcon::document, stack_);
  empty->setObjectName(u"receiptsEmpty"_s);
  stack_->addWidget(empty);
  col->addWidget(stack_, 1);
  setContent(page);
  // activated fires for the user's choice and not for index changes made in code.
  connect(filter_, &QComboBox::activated, this, [this] { reload(); });
  connect(search_, &QLineEdit::textChanged, this, [this] { redraw(); });
  // Enter on a card reverts it, as the card's button does
  connect(view_, &QListView::activated, this, [this](const QModelIndex &index) {
    if (!index.data(RevertedRole).toBool()) revert(index.data(RowRole).toInt());
  });
}

std::optional<QString> ReceiptsScreen::status() const {
  const QString v = filter_->currentData().toString();
  return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

QCoro::Task<Json> ReceiptsScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  // The first load may use the ordinary client unless a fresh read was asked for; later ones go
  // through fresh(). The flag is set before the wait, so a failed first load counts as well.
  ApiClient &c = readOnce_ || freshRead() ? scope->session->client.fresh() : scope->session->client;
  readOnce_ = true;
  // The coroutine holds its own share of the vector, so the write after the wait has a valid
  // target even if the screen has gone.
  auto out = fetched_;
  *out = co_await PaymentsApi(c).receipts(status());
  // Merely a marker that the read is done; present takes the rows from fetched_.
  co_return Json{{"read", true}};
}

void ReceiptsScreen::present(const Json &) {
  // Copying here, and not while fetching, keeps rows_ in step with the indexes in the drawn model
  // until the new rows are drawn.
  rows_ = *fetched_;
  redraw();
}

std::vector<int> ReceiptsScreen::shown() const {
  std::vector<int> out;
  const QString needle = search_->text();
  for (int i = 0; i < int(rows_.size()); ++i)
    if (receiptMatches(rows_[size_t(i)], needle, ReceiptSearch::joined)) out.push_back(i);
  return out;
}

void ReceiptsScreen::redraw() {
  model_.clear();
  for (int i : shown()) {
    const Json &r = rows_[size_t(i)];
    auto *item = new QStandardItem(firstLine(r));
    const bool reverted = isReverted(r);
    // If the search passes rows 2 and 5, list rows 0 and 1 carry 2 and 5 here.
    item->setData(i, RowRole);
    item->setData(reverted, RevertedRole);
    item->setData(secondLine(r), DetailRole);
    // The delegate paints the state and the button itself, so assistive tools learn of them only
    // through this text.
    const QString spoken = firstLine(r) + u", "_s + secondLine(r) + (reverted ? u", reverted"_s : u", press Enter to revert"_s);
    item->setData(spoken, Qt::AccessibleTextRole);
    item->setToolTip(plainToolTip(firstLine(r) + u"\n"_s + secondLine(r)));
    item->setEditable(false);
    model_.appendRow(item);
  }
  // The indexes follow the order of the addWidget calls: the list is page 0, the note page 1.
  stack_->setCurrentIndex(model_.rowCount() > 0 ? 0 : 1);
}

QCoro::Task<void> ReceiptsScreen::revert(int row) {
  if (reverting_ || row < 0 || row >= int(rows_.size())) co_return;
  // A copy, because a reload during the question may replace rows_ and leave the index pointing at
  // another payment.
  const Json payment = rows_[size_t(row)];
  if (isReverted(payment)) co_return;
  const QString number = receiptNoOf(payment);
  QPointer<ReceiptsScreen> self(this);
  ConfirmArgs ask{.title = u"Revert "_s + number + u"?"_s,
                  .text = revertQuestion(payment),
                  .confirm = u"Revert"_s,
                  .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  // The screen may be destroyed while the dialog is open, so self is tested before this is used
  // again.
  if (!self || !yes) co_return;
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  // Set once the answer is yes, so it covers the request alone and a declined question leaves
  // nothing to reset.
  reverting_ = true;
  PaymentsApi api(once(this, scope->session->client));
  std::optional<QString> failure;
  try {
    co_await api.revertPayment(text(payment, "id"));
  } catch (...) {
    failure = failureMessage(std::current_exception());
  }
  if (!self) co_return;
  // Cleared before the outcome is looked at, so a failed revert can be tried again.
  reverting_ = false;
  if (failure) {
    showSnack(this, *failure);
    co_return;
  }
  showSnack(this, u"Receipt "_s + number + u" reverted"_s);
  // Rows were on screen, so fetch has already set readOnce_ and the next fetch reads through
  // fresh().
  co_await reload();
}

} // namespace kavrel::fees
