#include "features/common/tap_frame.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kavrel {

TapFrame::TapFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), onTap_(std::move(onTap)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void TapFrame::tap() {
  if (isEnabled() && onTap_) onTap_();
}

void TapFrame::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
  else QFrame::mouseReleaseEvent(e);
}

void TapFrame::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) tap();
  else QFrame::keyPressEvent(e);
}

} // namespace kavrel
