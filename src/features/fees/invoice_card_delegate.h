#pragma once
// Draws one invoice of the billing list as a card, with its three actions as buttons on it
// while the invoice is still due. Clicks on the buttons come out as `action`, elsewhere as
// `opened`.
#include <QListView>
#include <QWheelEvent>
#include <QStyledItemDelegate>
#include <optional>

namespace kavrel::fees {

enum class CardAction { record, remind, cancel };

class InvoiceCardDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  // `sourceRow` gives the invoice row of a view index.
  explicit InvoiceCardDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

  // Where the buttons of a card in `rect` are drawn.
  static QRect buttonRect(const QRect &card, CardAction which);
  // The button drawn at `at` on the card of `index`, if any.
  static std::optional<CardAction> buttonAt(const QStyleOptionViewItem &option, const QModelIndex &index, QPoint at);

Q_SIGNALS:
  void action(int invoiceRow, kavrel::fees::CardAction which);
  void opened(int invoiceRow);

private:
  // Where the left button went down: the card's row, and the button under it then.
  struct Press {
    int row;
    std::optional<CardAction> action;
  };
  std::optional<Press> pressed_;
};

// The list is as tall as its cards and scrolls with the page around it.
class InvoiceListView : public QListView {
  Q_OBJECT
public:
  using QListView::QListView;
  // Sets the height to what every card needs.
  void fitRows();

protected:
  void wheelEvent(QWheelEvent *e) override { e->ignore(); }
};

} // namespace kavrel::fees
