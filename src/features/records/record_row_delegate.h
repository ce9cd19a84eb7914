#pragma once
// Draws one console row as a tile (thumbnail, bold title, grey subtitle) with its buttons on the
// right, and turns clicks on those buttons into `pressed` with the button's code.
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <vector>

namespace kavrel::records {

struct RowButton {
  int code;
  QString icon; // key in the icon set
  QString tip;
};

class RecordRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  static constexpr int quickCode = -1, editCode = 1000, deleteCode = 1001, toggleCode = 1002;
  // A row's switch state (bool) for the toggle button.
  static constexpr int ToggleRole = Qt::UserRole + 20;
  // Presses are ignored while this is false (a write is running).
  bool enabled = true;
  RecordRowDelegate(std::vector<RowButton> buttons, QObject *parent);

  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;
  // Where button `i` sits in a row drawn in `rect`.
  QRect buttonRect(const QRect &rect, size_t i) const;
  const std::vector<RowButton> &buttons() const { return buttons_; }

Q_SIGNALS:
  void pressed(const QModelIndex &index, int code);

private:
  std::vector<RowButton> buttons_;
  mutable QHash<QString, QPixmap> thumbs_;
};

} // namespace kavrel::records
