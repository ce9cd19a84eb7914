/*
 * Pins a button to the bottom right corner of a screen and raises the bottom margin of the
 * screen's layout to keep a band free for it. Keeper filters the events of both widgets and runs
 * place() again when a size, a visibility or a layout request may have changed the result. It is a
 * child of the button and so goes with it. place() writes the margin only when it differs;
 * otherwise the layout request that follows a new margin would call it without end.
 */
#include "features/common/floating_button.h"

#include "core/values/kv.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <optional>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

constexpr int kEdge = 16; // from the screen's right and bottom edges
constexpr int kGap = 8;   // between the band's top and the button

class Keeper : public QObject {
public:
  Keeper(QWidget *screen, QWidget *button) : QObject(button), screen_(screen), button_(button) {
    screen->installEventFilter(this);
    button->installEventFilter(this);
  }
  void place() {
    // An event of the button can still arrive while the screen is going away.
    if (!screen_) return;
    // a child never shown nor hidden yet shows with the screen
    const bool shown = !(button_->isHidden() && button_->testAttribute(Qt::WA_WState_ExplicitShowHide));
    const QSize s = button_->sizeHint().expandedTo(button_->minimumSizeHint());
    if (shown) {
      button_->setGeometry(screen_->width() - s.width() - kEdge, screen_->height() - s.height() - kEdge, s.width(), s.height());
      button_->raise();
    }
    QLayout *layout = screen_->layout();
    if (!layout) return;
    QMargins m = layout->contentsMargins();
    // Read once only: later the margin may already include the band, and taking that as the base
    // would leave the band behind when the button hides.
    if (!base_) base_ = m.bottom(); // the layout's own margin, kept while the button is hidden
    // A button 40 tall needs 40 + 16 + 8 = 64: a base of 12 grows to 64, a base of 80 stays.
    const int bottom = shown ? std::max(*base_, s.height() + kEdge + kGap) : *base_;
    if (m.bottom() != bottom) {
      m.setBottom(bottom);
      layout->setContentsMargins(m);
    }
  }

protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    const QEvent::Type t = e->type();
    if (o == screen_ && (t == QEvent::Resize || t == QEvent::Show || t == QEvent::LayoutRequest)) place();
    // These two events report the button's own change of visibility, even while the screen itself
    // is not on show.
    if (o == button_ && (t == QEvent::ShowToParent || t == QEvent::HideToParent || t == QEvent::LayoutRequest)) place();
    return false;
  }

private:
  QPointer<QWidget> screen_;
  QWidget *button_;
  std::optional<int> base_;
};

} // namespace

// Places once at the start, since no event need follow the call. The button owns the keeper, so no
// pointer to it is kept.
void keepFloating(QWidget *screen, QWidget *button) { (new Keeper(screen, button))->place(); }

QPushButton *addFloatingButton(QWidget *screen, const QString &iconKey, const QString &label, const QString &objectName) {
  auto *b = new QPushButton(kvKeyIcon(iconKey, kvColor(Kv::white)), label, screen);
  b->setObjectName(objectName);
  b->setAccessibleName(label);
  b->setIconSize({20, 20});
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 18px; padding: 11px 20px; font-weight: 600; }"
                   "QPushButton:disabled { background: %2; color: %3; }"
                   "QPushButton:focus { border: 2px solid %4; }"_s.arg(kvCss(Kv::brand), kvCss(Kv::neutralFill), kvCss(Kv::muted), kvCss(Kv::ink)));
  keepFloating(screen, b);
  return b;
}

} // namespace kavrel
