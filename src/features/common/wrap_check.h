#pragma once
// A check box whose text wraps onto more lines where the row is narrower than it, the box at
// the first line, instead of running past a phone's edge.
#include <QCheckBox>

namespace kavrel {

class WrapCheck : public QCheckBox {
public:
  explicit WrapCheck(const QString &text, QWidget *parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;
  bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
  int textLeft() const;
  QRect textBounds(int width) const;
};

} // namespace kavrel
