#include "features/smart_board/board_canvas.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

namespace kavrel::smart_board {

BoardCanvas::BoardCanvas(BoardEditor *editor, QWidget *parent) : QWidget(parent), editor_(editor) {
  setObjectName(u"boardCanvas"_s);
  setAccessibleName(u"Board"_s);
  setAccessibleDescription(u"Draw with the chosen tool; Ctrl and the wheel zoom."_s);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_AcceptTouchEvents);
  connect(editor_, &BoardEditor::changed, this, qOverload<>(&QWidget::update));
}

void BoardCanvas::resizeEvent(QResizeEvent *) {
  const QSizeF size(width(), height());
  if (size == editor_->surfaceSize) return;
  editor_->surfaceSize = size;
  if (!fitted_) {
    fitted_ = true;
    QPointer self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->editor_->fit();
    });
  }
}

void BoardCanvas::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setClipRect(rect());
  p.fillRect(rect(), Qt::white);
  board::BoardPainter painter{.page = &editor_->page(),
                              .view = editor_->view,
                              .images = &editor_->images,
                              .selected = editor_->selected,
                              .draft = editor_->draft,
                              .marquee = editor_->marquee};
  painter.paint(p);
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
    if (std::hypot(d.x(), d.y()) < 3) return;
    dragging_ = true;
    editor_->scaleStart(*pressAt_, 1);
    last_ = *pressAt_;
  }
  editor_->scaleUpdate(at, at - last_, 1, 1);
  last_ = at;
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent *ev) {
  if (!pressAt_ || ev->button() != Qt::LeftButton) return;
  const QPointF at = *pressAt_;
  pressAt_.reset();
  if (dragging_) {
    dragging_ = false;
    editor_->scaleEnd();
    return;
  }
  const auto what = editor_->tap(at);
  if (what != BoardEditor::TapAsk::none) Q_EMIT asked(what, editor_->view.toScene({at.x(), at.y()}));
}

void BoardCanvas::wheelEvent(QWheelEvent *ev) {
  const QPointF at = ev->position();
  if (ev->modifiers() & Qt::ControlModifier) {
    const double steps = ev->angleDelta().y() / 120.0;
    if (steps == 0) return;
    editor_->view = editor_->view.zoomed({at.x(), at.y()}, std::pow(1.2, steps));
  } else {
    const QPoint d = ev->pixelDelta().isNull() ? ev->angleDelta() / 2 : ev->pixelDelta();
    editor_->view = editor_->view.panned({double(d.x()), double(d.y())});
  }
  update();
  ev->accept();
}

bool BoardCanvas::event(QEvent *e) {
  if (e->type() == QEvent::NativeGesture) {
    auto *g = static_cast<QNativeGestureEvent *>(e);
    if (g->gestureType() == Qt::ZoomNativeGesture) {
      editor_->view = editor_->view.zoomed({g->position().x(), g->position().y()}, 1 + g->value());
      update();
      return true;
    }
  }
  return QWidget::event(e);
}

} // namespace kavrel::smart_board
