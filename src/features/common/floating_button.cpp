#include "features/common/floating_button.h"

#include "core/values/kv.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QEvent>
#include <QPushButton>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
class Keeper : public QObject {
public:
  Keeper(QWidget *screen, QPushButton *button) : QObject(button), screen_(screen), button_(button) {
    screen->installEventFilter(this);
  }
  void place() {
    button_->adjustSize();
    const QSize s = button_->sizeHint();
    button_->setGeometry(screen_->width() - s.width() - 16, screen_->height() - s.height() - 16, s.width(), s.height());
    button_->raise();
  }

protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    if (o == screen_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest)) place();
    return false;
  }

private:
  QWidget *screen_;
  QPushButton *button_;
};
} // namespace

QPushButton *addFloatingButton(QWidget *screen, const QString &iconKey, const QString &label, const QString &objectName) {
  auto *b = new QPushButton(kvKeyIcon(iconKey, kvColor(Kv::white)), label, screen);
  b->setObjectName(objectName);
  b->setAccessibleName(label);
  b->setIconSize({20, 20});
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 18px; padding: 11px 20px; font-weight: 600; }"
                   "QPushButton:disabled { background: %2; color: %3; }"
                   "QPushButton:focus { border: 2px solid %4; }"_s.arg(kvCss(Kv::brand), kvCss(Kv::neutralFill), kvCss(Kv::muted), kvCss(Kv::ink)));
  auto *keeper = new Keeper(screen, b);
  keeper->place();
  return b;
}

} // namespace kavrel
