/*
 * Gives a frame one action, run by a left click released inside it or by Enter or Space, and draws
 * a white tile once a tile look is set. Mouse, keyboard and direct calls all pass through the same
 * check, so a disabled frame or an empty action does nothing.
 */
#include "features/common/tap_frame.h"

#include "core/values/kv.h"
#include "features/common/kv_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kavrel {

TapFrame::TapFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), onTap_(std::move(onTap)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

TapFrame::TapFrame(QWidget *child, std::function<void()> onTap, QMargins margin, QWidget *parent)
    : TapFrame(std::move(onTap), parent) {
  setTileLook(margin);
  auto *box = new QVBoxLayout(this);
  // one point more, so the child stays inside the rim
  box->setContentsMargins(margin + QMargins(1, 1, 1, 1));
  box->setSpacing(0);
  if (child) box->addWidget(child);
}

void TapFrame::setTileLook(QMargins margin, double radius) {
  tile_ = Tile{margin, radius};
  update();
}

void TapFrame::tap() {
  if (isEnabled() && onTap_) onTap_();
}

void TapFrame::paintEvent(QPaintEvent *e) {
  if (!tile_) return QFrame::paintEvent(e);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool focused = hasFocus();
  // The half-unit inset puts a rim one unit wide on whole pixels and inside the widget.
  paintRoundedBox(p, QRectF(rect().marginsRemoved(tile_->margin)).adjusted(0.5, 0.5, -0.5, -0.5), tile_->radius,
                  Kv::white, focused ? Kv::brand : Kv::rim, focused ? 1.6 : 1);
}

void TapFrame::mouseReleaseEvent(QMouseEvent *e) {
  // A press dragged off the frame before release is no tap.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
  else QFrame::mouseReleaseEvent(e);
}

void TapFrame::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) tap();
  else QFrame::keyPressEvent(e);
}

} // namespace kavrel
