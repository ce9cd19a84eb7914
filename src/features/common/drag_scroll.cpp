#include "features/common/drag_scroll.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTextEdit>
#include <cmath>
#include <vector>

namespace kavrel {

namespace {

constexpr const char *ownDrag = "kvOwnDrag";

bool selectsText(Qt::TextInteractionFlags flags) { return flags & (Qt::TextSelectableByMouse | Qt::TextEditable); }

// Whether a drag that starts on `w` is the widget's own. A view whose drag selects a range keeps
// the mouse's drag, while a finger or pen still scrolls it.
bool keepsDrag(const QWidget *w, bool mouse) {
  if (w->property(ownDrag).toBool()) return true;
  if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
      qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
      qobject_cast<const QHeaderView *>(w) || qobject_cast<const QSplitterHandle *>(w) || qobject_cast<const QTabBar *>(w))
    return true;
  if (auto *l = qobject_cast<const QLabel *>(w)) return selectsText(l->textInteractionFlags());
  if (auto *t = qobject_cast<const QTextEdit *>(w)) return !t->isReadOnly() || selectsText(t->textInteractionFlags());
  if (auto *t = qobject_cast<const QPlainTextEdit *>(w)) return !t->isReadOnly() || selectsText(t->textInteractionFlags());
  if (auto *v = qobject_cast<const QAbstractItemView *>(w)) {
    if (v->dragEnabled()) return true;
    const auto mode = v->selectionMode();
    return mouse && (mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection ||
                     mode == QAbstractItemView::ContiguousSelection);
  }
  // web pages and scenes select and drag inside themselves
  return w->inherits("QWebEngineView") || w->inherits("QQuickWidget");
}

bool canScroll(const QScrollBar *bar) { return bar && bar->isEnabled() && bar->maximum() > bar->minimum(); }

// Scroll-bar units per pixel: an item view scrolling by items has a page of items, not pixels.
double unitsPerPixel(const QScrollBar *bar, int extent) {
  return bar->pageStep() > 0 && extent > 0 ? double(bar->pageStep()) / extent : 1.0;
}

class DragScroller : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    switch (e->type()) {
    case QEvent::MouseButtonPress: press(watched, static_cast<QMouseEvent *>(e)); return false;
    case QEvent::MouseMove: return move(static_cast<QMouseEvent *>(e));
    case QEvent::MouseButtonRelease: return release(static_cast<QMouseEvent *>(e));
    default: return false;
    }
  }

private:
  void reset() {
    pressed_ = nullptr;
    areas_.clear();
    area_ = nullptr;
    dragging_ = false;
  }

  void press(QObject *watched, const QMouseEvent *e) {
    if (cancelling_ || !watched->isWidgetType()) return;
    auto *w = static_cast<QWidget *>(watched);
    // the same press handed on to a parent that the child left it to: the child decided
    if (seen_ && seen_ != w && w->isAncestorOf(seen_) && e->timestamp() == seenAt_ && e->globalPosition() == seenPos_) return;
    seen_ = w;
    seenAt_ = e->timestamp();
    seenPos_ = e->globalPosition();
    reset();
    if (e->button() != Qt::LeftButton || e->buttons() != Qt::LeftButton) return;
    if (w->window()->windowType() == Qt::Popup) return;
    const bool mouse = e->source() == Qt::MouseEventNotSynthesized && e->pointingDevice() &&
                       e->pointingDevice()->type() == QInputDevice::DeviceType::Mouse;
    QWidget *below = nullptr;
    for (QWidget *p = w; p; below = p, p = p->parentWidget()) {
      if (keepsDrag(p, mouse)) {
        areas_.clear();
        return;
      }
      if (auto *a = qobject_cast<QAbstractScrollArea *>(p); a && below && below == a->viewport()) areas_.emplace_back(a);
      if (p->isWindow()) break;
    }
    if (areas_.empty()) return;
    pressed_ = w;
    from_ = e->globalPosition();
  }

  bool move(const QMouseEvent *e) {
    if (!pressed_ || cancelling_) return false;
    if (!(e->buttons() & Qt::LeftButton)) {
      reset();
      return false;
    }
    const QPointF at = e->globalPosition();
    if (!dragging_) {
      const QPointF d = at - from_;
      if (std::abs(d.x()) + std::abs(d.y()) < QApplication::startDragDistance()) return false;
      if (!start(std::abs(d.y()) >= std::abs(d.x()))) {
        reset();
        return false;
      }
      origin_ = at;
    }
    if (!area_) {
      reset();
      return false;
    }
    const QPointF d = at - origin_;
    QScrollBar *h = area_->horizontalScrollBar(), *v = area_->verticalScrollBar();
    const QSize view = area_->viewport()->size();
    if (canScroll(h)) h->setValue(startH_ - int(std::lround(d.x() * unitsPerPixel(h, view.width()))));
    if (canScroll(v)) v->setValue(startV_ - int(std::lround(d.y() * unitsPerPixel(v, view.height()))));
    return true;
  }

  bool release(const QMouseEvent *e) {
    if (cancelling_ || e->button() != Qt::LeftButton) return false;
    const bool swallow = dragging_;
    reset();
    return swallow; // the press became a drag: no click at its end
  }

  // The innermost area that can move along the drag, else one that can move at all.
  bool start(bool vertical) {
    QAbstractScrollArea *chosen = nullptr;
    for (const QPointer<QAbstractScrollArea> &a : areas_) {
      if (!a) continue;
      if (canScroll(vertical ? a->verticalScrollBar() : a->horizontalScrollBar())) {
        chosen = a;
        break;
      }
      if (!chosen && canScroll(vertical ? a->horizontalScrollBar() : a->verticalScrollBar())) chosen = a;
    }
    if (!chosen) return false;
    area_ = chosen;
    startH_ = chosen->horizontalScrollBar()->value();
    startV_ = chosen->verticalScrollBar()->value();
    dragging_ = true;
    cancelPress();
    return true;
  }

  // A button or a list row under the press lets go without a click, as when the pointer leaves it.
  void cancelPress() {
    QWidget *target = nullptr;
    for (QWidget *p = pressed_; p && p != area_; p = p->parentWidget()) {
      if (qobject_cast<QAbstractButton *>(p)) {
        target = p;
        break;
      }
      if (auto *view = qobject_cast<QAbstractItemView *>(p->parentWidget()); view && view->viewport() == p) {
        target = p;
        break;
      }
    }
    if (!target) return;
    const QPointF away(-1e6, -1e6);
    QMouseEvent letGo(QEvent::MouseButtonRelease, away, target->mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    cancelling_ = true;
    QCoreApplication::sendEvent(target, &letGo);
    cancelling_ = false;
  }

  QPointer<QWidget> pressed_;
  std::vector<QPointer<QAbstractScrollArea>> areas_; // under the press, innermost first
  QPointer<QAbstractScrollArea> area_;               // the one being dragged
  QPointer<QWidget> seen_; // the widget the last press was first given to
  quint64 seenAt_ = 0;
  QPointF seenPos_;
  QPointF from_, origin_;
  int startH_ = 0, startV_ = 0;
  bool dragging_ = false;
  bool cancelling_ = false;
};

} // namespace

void installDragScroll(QApplication &app) {
  static DragScroller *scroller = nullptr;
  if (scroller) return;
  scroller = new DragScroller(&app);
  app.installEventFilter(scroller);
}

void keepOwnDrag(QWidget *w) {
  if (w) w->setProperty(ownDrag, true);
}

} // namespace kavrel
