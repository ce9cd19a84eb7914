#pragma once
// A box that acts on a tap, Enter or Space, and takes keyboard focus: a card or row whose
// whole area opens something. Its children keep their own clicks.
#include <QFrame>
#include <functional>

namespace kavrel {

class TapFrame : public QFrame {
  Q_OBJECT
public:
  explicit TapFrame(std::function<void()> onTap, QWidget *parent = nullptr);
  void tap();

protected:
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  std::function<void()> onTap_;
};

} // namespace kavrel
