#pragma once
// A check box and a push button whose texts break onto more lines where the row is narrower
// than them, instead of running past a phone's edge.
#include <QCheckBox>
#include <QPushButton>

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

// A push button of one line where it fits, else two lines broken at the space nearest the middle.
class WrapButton : public QPushButton {
public:
  explicit WrapButton(const QString &text, QWidget *parent = nullptr);
  // A new text, broken the same way; QPushButton::setText would be undone at the next resize.
  void setWholeText(const QString &text);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return hintFor(whole_); }
  QSize minimumSizeHint() const override { return hintFor(broken()); }

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  QString broken() const;
  QSize hintFor(const QString &text) const;
  QString whole_;
};

} // namespace kavrel
