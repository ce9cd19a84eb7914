#pragma once
// The held messages of an open conversation as an item model, and the delegate that paints each
// one as a bubble under its day heading: a thread of thousands of messages costs no widgets.
#include "core/values/json.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

namespace kavrel::messages {

inline constexpr int dayHeadingRole = Qt::UserRole + 61; // the heading above it, or empty
inline constexpr int mineRole = Qt::UserRole + 62;
inline constexpr int versionRole = Qt::UserRole + 63; // changes whenever the message does

class ThreadModel : public QAbstractListModel {
  Q_OBJECT
public:
  explicit ThreadModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  void setMe(const QString &me) { me_ = me; }
  // Takes the thread's messages (oldest first). New ones are inserted where they fall and
  // changed ones updated in place, so the view keeps its place; anything else resets.
  void update(const std::vector<Json> &messages);
  const Json &at(int row) const { return rows_[size_t(row)]; }
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex &index, int role) const override;
  bool mine(int row) const;

private:
  // the day headings, worked out once per update rather than at every measure and paint
  void placeHeadings();
  std::vector<Json> rows_;
  std::vector<QString> headings_;
  QHash<QString, int> versions_;
  QString me_;
};

class BubbleDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit BubbleDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  // The attachment under `pos` of the row drawn in `rect`, or -1.
  int attachmentAt(const QRect &rect, const QModelIndex &index, const QPoint &pos, const QFont &font) const;
  // Heights are kept per message text and width; a resize or a changed message measures again.
  void forget() { heights_.clear(); }

private:
  struct Layout {
    QRect heading, bubble, body;
    std::vector<QRect> files;
    QRect footer;
  };
  Layout layoutOf(const QRect &rect, const QModelIndex &index, const QFont &font) const;
  mutable QHash<QString, int> heights_;
};

// The list of a thread: a click on an attachment opens it; a right click, a press held for half
// a second, or the menu key on the current row is the long press.
class ThreadView : public QListView {
  Q_OBJECT
public:
  explicit ThreadView(QWidget *parent = nullptr);
  BubbleDelegate *bubbles() const { return delegate_; }
  // True while the newest message is in view (within a few pixels).
  bool atNewest() const;

Q_SIGNALS:
  void attachmentClicked(int row, int attachment);
  void held(int row);
  // The user came near the oldest held message.
  void nearOldest();

protected:
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  // A short thread sits at the bottom, by the composer, as a longer one does once scrolled down.
  void updateGeometries() override;

private:
  BubbleDelegate *delegate_;
  int top_ = 4;
  class QTimer *hold_;
  QModelIndex pressed_;
  bool heldFired_ = false;
  int fromBottom_ = 0; // the list keeps its distance from the newest end as rows come and go
  bool following_ = false;
};

} // namespace kavrel::messages
