#include "features/common/stray_click_guard.h"

#include <QAbstractButton>
#include <QEvent>

namespace kavrel {

namespace {

class StrayClickGuard : public QObject {
public:
  explicit StrayClickGuard(QAbstractButton *button) : QObject(button) {
    button->setMouseTracking(true);
    button->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *, QEvent *e) override {
    switch (e->type()) {
    case QEvent::Show:
      armed_ = false;
      break;
    case QEvent::MouseMove:
      // the window system reports a move only when the pointer really went somewhere; a button
      // that appears under a still pointer gets none
      armed_ = true;
      break;
    case QEvent::MouseButtonPress:
      if (!armed_) return true; // the press belongs to what opened the button
      break;
    case QEvent::MouseButtonDblClick:
      return true; // a double-click sends once, with its first click
    default:
      break;
    }
    return false;
  }

private:
  bool armed_ = false;
};

} // namespace

void guardStrayClicks(QAbstractButton *button) {
  if (button) new StrayClickGuard(button);
}

} // namespace kavrel
