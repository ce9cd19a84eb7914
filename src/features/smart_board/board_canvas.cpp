/*
 * Turns mouse, wheel and native pinch events into signals and leaves their meaning to the
 * listener. The only input state held is the press under way: once it has moved 3 pixels it
 * becomes a drag, and if it is released before that it is a tap. Each repaint calls the owner's
 * callback for a painter, so no drawing is stored here.
 */
#include "features/smart_board/board_canvas.h"

#include "core/content/lesson_layout.h"
#include "features/common/drag_scroll.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace kavrel::smart_board {

namespace {
constexpr auto ownDescription = u"Draw with the chosen tool; Ctrl and the wheel zoom.";
}

BoardCanvas::BoardCanvas(Painter painter, QWidget *parent) : QWidget(parent), painter_(std::move(painter)) {
  keepOwnDrag(this); // a drag draws or moves the board, never scrolls the page
  setObjectName(u"boardCanvas"_s);
  setAccessibleName(u"Board"_s);
  setAccessibleDescription(QString::fromUtf16(ownDescription));
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BoardCanvas::describe(const BoardPage &page) {
  QStringList lines{QString::fromUtf16(ownDescription)};
  lines << boardMaths(page);
  const QString text = lines.join(u'\n');
  // Skipping an unchanged text spares assistive tools a change notice when the same page is
  // described again.
  if (accessibleDescription() != text) setAccessibleDescription(text);
}

void BoardCanvas::keyPressEvent(QKeyEvent *ev) {
  if (ev->matches(QKeySequence::Copy) && copyText) {
    const QString text = copyText();
    if (!text.isEmpty()) {
      auto *data = new QMimeData;
      data->setText(text);
      // The clipboard takes ownership of the data object, so it is not deleted here.
      QGuiApplication::clipboard()->setMimeData(data);
      ev->accept();
      return;
    }
  }
  QWidget::keyPressEvent(ev);
}

void BoardCanvas::resizeEvent(QResizeEvent *) { Q_EMIT resized(QSizeF(width(), height())); }

void BoardCanvas::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setClipRect(rect());
  p.fillRect(rect(), Qt::white);
  painter_().paint(p);
}

void BoardCanvas::mousePressEvent(QMouseEvent *ev) {
  if (ev->button() != Qt::LeftButton) return;
  pressAt_ = ev->position();
  last_ = ev->position();
  dragging_ = false;
}

void BoardCanvas::mouseMoveEvent(QMouseEvent *ev) {
  if (!pressAt_) return;
  const QPointF at = ev->position();
  if (!dragging_) {
    const QPointF d = at - *pressAt_;
    // After a press at (100,100), a move to (102,101) is about 2.2 away and still counts as a tap.
    // A move to (104,103) is 5 away and starts the drag, whose first delta is the full (4,3)
    // because last_ is set back to the press point.
    if (std::hypot(d.x(), d.y()) < 3) return;
    dragging_ = true;
    Q_EMIT gestureStarted(*pressAt_, 1);
    last_ = *pressAt_;
  }
  Q_EMIT gestureMoved(at, at - last_, 1, 1);
  last_ = at;
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent *ev) {
  if (!pressAt_ || ev->button() != Qt::LeftButton) return;
  const QPointF at = *pressAt_;
  pressAt_.reset();
  if (dragging_) {
    dragging_ = false;
    Q_EMIT gestureEnded();
    return;
  }
  Q_EMIT tapped(at);
}

void BoardCanvas::wheelEvent(QWheelEvent *ev) {
  if (ev->modifiers() & Qt::ControlModifier) {
    // One wheel notch is 120, so it zooms by 1.2 and a notch back by 1/1.2; half notches give
    // fractional steps.
    const double steps = ev->angleDelta().y() / 120.0;
    if (steps != 0) Q_EMIT zoomed(ev->position(), std::pow(1.2, steps));
  } else {
    const QPoint d = ev->pixelDelta().isNull() ? ev->angleDelta() / 2 : ev->pixelDelta();
    Q_EMIT panned(QPointF(d));
  }
  ev->accept();
}

bool BoardCanvas::event(QEvent *e) {
  if (e->type() == QEvent::NativeGesture) {
    auto *g = static_cast<QNativeGestureEvent *>(e);
    if (g->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture value is a change, not a total: 0.05 becomes a factor of 1.05.
      Q_EMIT zoomed(g->position(), 1 + g->value());
      return true;
    }
  }
  return QWidget::event(e);
}

} // namespace kavrel::smart_board
