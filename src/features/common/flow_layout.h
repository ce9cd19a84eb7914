#pragma once
// FlowLayout lays its items out left to right and starts a new line when the next one would not
// fit (its lines flush left, or flush right for a row of actions); StackingRow shares the width equally or stands its items one over the other.
#include <QLayout>
#include <QList>

namespace kavrel {

class FlowLayout : public QLayout {
public:
  explicit FlowLayout(QWidget *parent = nullptr, int spacing = 6, Qt::Alignment lines = Qt::AlignLeft);
  ~FlowLayout() override;

  void addItem(QLayoutItem *item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem *itemAt(int index) const override;
  QLayoutItem *takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect &rect) override;

private:
  // Places the items (only when `apply`) and gives the height used.
  int arrange(const QRect &rect, bool apply) const;
  QList<QLayoutItem *> items_;
  int gap_;
  Qt::Alignment lines_;
};

// Its items side by side in equal shares, or one over the other where the row is narrower than
// `stackBelow` or a share cannot hold an item's text. It chooses from the width it is given each
// time it is laid out, so the first layout is already right however late the window's size comes.
class StackingRow : public QLayout {
public:
  explicit StackingRow(int stackBelow, int spacing = 10);
  ~StackingRow() override;

  void addItem(QLayoutItem *item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem *itemAt(int index) const override;
  QLayoutItem *takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect &rect) override;
  bool stacks(int width) const;

private:
  int arrange(const QRect &rect, bool apply) const;
  QList<QLayoutItem *> items_;
  int stackBelow_;
  int gap_;
};

} // namespace kavrel
