#pragma once
// The grid view's layout of material tiles.
#include <QList>
#include <QWidget>

namespace kavrel::materials {

// Tiles four to a line above 600 points, else two; 10-point gaps; width to height 1.05.
class MaterialGrid : public QWidget {
  Q_OBJECT
public:
  explicit MaterialGrid(QWidget *parent);
  void add(QWidget *tile) { tiles_ << tile; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;
  QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
  void resizeEvent(QResizeEvent *) override;

private:
  QList<QWidget *> tiles_;
};

} // namespace kavrel::materials
