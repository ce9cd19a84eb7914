/*
 * Paints each invoice as a card with up to three buttons and turns left clicks on it into signals,
 * either for a button's action or for opening the card. No layout is stored: painting and hit
 * testing both work out the buttons through buttonRect() and the same width test, and owes()
 * decides the card's height as well as whether it has buttons, so these have to change together.
 * The rows sent with the signals are those of the invoice model, not positions in the view.
 * pressed_ carries a press over to its release.
 */
#include "features/fees/invoice_card_delegate.h"

#include "core/values/platform_format.h"

#include "core/values/kv.h"
#include "features/common/kv_theme.h"
#include "features/fees/invoice_list_model.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>

namespace kavrel::fees {

namespace {

constexpr int cardGap = 8;
constexpr int inset = 14;

struct Tone {
  Argb fill, text;
};

Tone toneOf(const QString &status) {
  if (status == u"paid") return {Kv::okFill, Kv::okText};
  if (status == u"overdue") return {Kv::dangerFill, Kv::danger};
  if (status == u"cancelled") return {Kv::neutralFill, Kv::muted};
  return {Kv::warnFill, Kv::warnText}; // partial and pending
}

// With a sorting or filtering proxy in between, index.row() would be a position in the view, so
// the row comes from InvoiceRole and the proxies are unwrapped to reach the model it belongs to.
// The result is null when the innermost model is of another type, and paint() then draws nothing.
const InvoiceListModel *sourceOf(const QModelIndex &index, int *row) {
  const QAbstractItemModel *m = index.model();
  *row = index.data(InvoiceListModel::InvoiceRole).toInt();
  while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(m)) m = proxy->sourceModel();
  return qobject_cast<const InvoiceListModel *>(m);
}

// A status that is not known here counts as owing, so its card gets the buttons and the full
// height.
bool owes(const QString &status) { return status != u"paid" && status != u"cancelled"; }

QString label(CardAction a) {
  switch (a) {
  case CardAction::record:
    return u"Record payment"_s;
  case CardAction::remind:
    return u"Send reminder"_s;
  case CardAction::cancel:
    return u"Cancel invoice"_s;
  }
  return {};
}

} // namespace

// Walks the buttons from the left, each as wide as its text plus 20 with a gap of 8, until it
// reaches the one asked for. The font has to match the one paint() uses for the labels, or the
// text would not fit its box.
QRect InvoiceCardDelegate::buttonRect(const QRect &card, CardAction which) {
  // The rectangle passed in is the whole item, gap included. For an item 132 high at the top of
  // the view, the buttons cover y 85 to 112, just below the money line, which ends at 81.
  const QRect inner = card.adjusted(inset, 0, -inset, -cardGap - 10);
  const QFontMetrics fm(kvFont(12.5, 600));
  int x = inner.left();
  for (CardAction a : {CardAction::record, CardAction::remind, CardAction::cancel}) {
    const int w = fm.horizontalAdvance(label(a)) + 20;
    const QRect r(x, inner.bottom() - 28, w, 28);
    if (a == which) return r;
    x += w + 8;
  }
  return {};
}

QSize InvoiceCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const QString status = index.data(InvoiceListModel::StatusRole).toString();
  // The tallest card has the button row, the 96 one only the money line, and a cancelled one
  // neither. A change to the line positions in paint() has to be carried over here.
  return {option.rect.width(), owes(status) ? 132 : status == u"cancelled" ? 76 : 96};
}

void InvoiceCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  int row = 0;
  const InvoiceListModel *model = sourceOf(index, &row);
  if (!model) return;
  const Invoice &inv = model->at(row);
  const QString status = index.data(InvoiceListModel::StatusRole).toString();
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRect card = option.rect.adjusted(0, 0, 0, -cardGap);
  const bool focused = option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected;
  paintRoundedBox(*p, card, 16, Kv::white, focused ? Kv::brand : Kv::rim, focused ? 1.6 : 1);
  const QRect inner = card.adjusted(inset, 12, -inset, -10);

  // first line: the title, and the amount in bold on the right
  p->setFont(kvFont(14.5, 700));
  p->setPen(kvColor(Kv::ink));
  const QString amountText = compactMoney(moneyOf(inv.amount));
  const int amountW = p->fontMetrics().horizontalAdvance(amountText);
  p->drawText(QRect(inner.right() - amountW, inner.top(), amountW, 22), Qt::AlignRight | Qt::AlignVCenter, amountText);
  // The amount is measured first and the title gets what is left: with 300 inside and an amount 70
  // wide, the title is cut off with an ellipsis at 220.
  const QRect titleRect(inner.left(), inner.top(), inner.width() - amountW - 10, 22);
  const QString title = inv.title.isEmpty() ? u"Invoice"_s : inv.title;
  p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(title, Qt::ElideRight, titleRect.width()));

  // second line: who and when it is due, and the status pill on the right
  const Tone tone = toneOf(status);
  const QString chip = invoiceStatusLabel(status);
  p->setFont(kvFont(11.5, 600));
  const int chipW = p->fontMetrics().horizontalAdvance(chip) + 18;
  const QRect chipRect(inner.right() - chipW, inner.top() + 26, chipW, 22);
  paintRoundedBox(*p, chipRect, 11, tone.fill, tone.fill);
  p->setPen(kvColor(tone.text));
  p->drawText(chipRect, Qt::AlignCenter, chip);
  QStringList who;
  if (inv.studentName && !inv.studentName->isEmpty()) who << *inv.studentName;
  if (inv.dueDate && !inv.dueDate->isEmpty()) {
    const QString day = platformShortDate(inv.dueDate);
    // A due date that gives no short form is shown as it was received rather than left out.
    who << u"due "_s + (day.isEmpty() ? *inv.dueDate : day);
  }
  p->setFont(kvFont(12.5));
  p->setPen(kvColor(Kv::secondary));
  const QRect whoRect(inner.left(), inner.top() + 26, inner.width() - chipW - 10, 22);
  p->drawText(whoRect, Qt::AlignLeft | Qt::AlignVCenter,
              p->fontMetrics().elidedText(who.join(u" · "_s), Qt::ElideRight, whoRect.width()));

  if (status != u"cancelled") {
    const double amount = moneyOf(inv.amount), paid = moneyOf(inv.amountPaid);
    // The balance is worked out here from the two amounts: 5000 with 2000 paid shows a balance of
    // 3000.
    const QString money = u"Paid "_s + compactMoney(paid) + u" · Balance "_s + compactMoney(amount - paid);
    p->setFont(kvFont(12));
    p->setPen(kvColor(Kv::muted));
    const QRect moneyRect(inner.left(), inner.top() + 52, inner.width(), 18);
    p->drawText(moneyRect, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(money, Qt::ElideRight, moneyRect.width()));
  }

  if (owes(status)) {
    p->setFont(kvFont(12.5, 600));
    for (CardAction a : {CardAction::record, CardAction::remind, CardAction::cancel}) {
      const QRect r = buttonRect(option.rect, a);
      if (r.right() > inner.right()) continue; // too narrow: the details sheet offers it
      const bool danger = a == CardAction::cancel;
      paintRoundedBox(*p, r, 14, a == CardAction::record ? Kv::brand : a == CardAction::remind ? Kv::brandTint : Kv::white,
                      a == CardAction::record ? Kv::brand : danger ? Kv::danger : Kv::outlineBorder);
      p->setPen(kvColor(a == CardAction::record ? Kv::white : danger ? Kv::danger : Kv::brand));
      p->drawText(r, Qt::AlignCenter, label(a));
    }
  }
  p->restore();
}

std::optional<CardAction> InvoiceCardDelegate::buttonAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                                        QPoint at) {
  if (!owes(index.data(InvoiceListModel::StatusRole).toString())) return std::nullopt;
  const QRect inner = option.rect.adjusted(inset, 0, -inset, 0);
  for (CardAction a : {CardAction::record, CardAction::remind, CardAction::cancel}) {
    const QRect r = buttonRect(option.rect, a);
    // The same width test as in paint(), so a button that was not drawn for lack of room cannot be
    // clicked.
    if (r.right() <= inner.right() && r.contains(at)) return a;
  }
  return std::nullopt;
}

bool InvoiceCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) {
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (!press && event->type() != QEvent::MouseButtonRelease) return false;
  auto *mouse = static_cast<QMouseEvent *>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const int row = index.data(InvoiceListModel::InvoiceRole).toInt();
  const std::optional<CardAction> at = buttonAt(option, index, mouse->position().toPoint());
  if (press) {
    // a double-click is no second press: its first click already did what it does
    if (event->type() == QEvent::MouseButtonDblClick) pressed_.reset();
    else pressed_ = Press{row, at};
    return false; // the view still selects and focuses the card
  }
  // A click acts only where it started: a button that came under the pointer while it was
  // down (the card grew, the list moved) never takes it, and neither does the card.
  const std::optional<Press> started = std::exchange(pressed_, std::nullopt);
  // An empty action stands for the card itself, and two empty ones compare equal, so a click on
  // the body opens the card. A press on "Record payment" let go on the body of the same card does
  // nothing.
  if (!started || started->row != row || started->action != at) return true;
  if (at) Q_EMIT action(row, *at);
  else Q_EMIT opened(row);
  return true;
}

// Makes the view as tall as all its rows together: a pending and a cancelled card need 132 + 76 =
// 208, plus the frame and 2 to spare. The height is fixed at the time of the call, so a change of
// rows or of a status needs another call.
void InvoiceListView::fitRows() {
  int height = 0;
  QStyleOptionViewItem option;
  // A height of 0 is enough, as sizeHint() reads only the width from this rectangle.
  option.rect = QRect(0, 0, viewport()->width(), 0);
  QAbstractItemModel *m = model();
  for (int i = 0, n = m ? m->rowCount() : 0; i < n; ++i) height += itemDelegate()->sizeHint(option, m->index(i, 0)).height();
  setFixedHeight(height + 2 * frameWidth() + 2);
}

} // namespace kavrel::fees
