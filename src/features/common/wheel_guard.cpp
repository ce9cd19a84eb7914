#include "features/common/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace kavrel {

namespace {
bool takesWheelValue(const QObject *o) {
  return qobject_cast<const QComboBox *>(o) || qobject_cast<const QAbstractSpinBox *>(o);
}

class WheelGuard : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::Polish && takesWheelValue(watched)) {
      // a wheel turn would otherwise give it focus first, and then its value
      auto *w = static_cast<QWidget *>(watched);
      if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    } else if (e->type() == QEvent::Wheel && takesWheelValue(watched) && !static_cast<QWidget *>(watched)->hasFocus()) {
      // ignored and filtered: Qt hands a real wheel turn on to the parent, so the page scrolls
      e->ignore();
      return true;
    }
    return false;
  }
};
} // namespace

void installWheelGuard(QApplication &app) {
  static WheelGuard *guard = nullptr;
  if (guard) return;
  guard = new WheelGuard(&app);
  app.installEventFilter(guard);
}

} // namespace kavrel
