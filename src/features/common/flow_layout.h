#pragma once
// Lays its items out left to right and starts a new line when the next one would not fit.
#include <QLayout>
#include <QList>

namespace kavrel {

class FlowLayout : public QLayout {
public:
  explicit FlowLayout(QWidget *parent = nullptr, int spacing = 6);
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
};

} // namespace kavrel
