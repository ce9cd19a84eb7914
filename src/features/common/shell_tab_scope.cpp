/*
 * Wraps a page in a marker that widgets inside find by walking up their parents. The page and its
 * descendants are sent an event on being wrapped and again when the page is reparented away, at
 * which point of() gives the new answer.
 */
#include "features/common/shell_tab_scope.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace kavrel {

ShellTabScope::ShellTabScope(QWidget *child, QWidget *parent) : QWidget(parent), child_(child) {
  setObjectName(u"shellTabScope"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  if (child_) {
    box->addWidget(child_);
    // a page taken out of the marker learns it from its own parent change
    child_->installEventFilter(this);
    notify(child_);
  }
}

bool ShellTabScope::of(const QWidget *w) {
  for (const QWidget *at = w ? w->parentWidget() : nullptr; at; at = at->parentWidget()) {
    if (qobject_cast<const ShellTabScope *>(at)) return true;
  }
  return false;
}

QEvent::Type ShellTabScope::changedEvent() {
  // Registered once and kept, so senders and receivers compare the same number.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void ShellTabScope::notify(QWidget *root) {
  QEvent e(changedEvent());
  QCoreApplication::sendEvent(root, &e);
  for (QWidget *w : root->findChildren<QWidget *>()) {
    QEvent each(changedEvent());
    QCoreApplication::sendEvent(w, &each);
  }
}

bool ShellTabScope::eventFilter(QObject *watched, QEvent *e) {
  if (watched == child_ && e->type() == QEvent::ParentChange && child_->parent() != this) {
    QWidget *left = child_;
    left->removeEventFilter(this);
    // Cleared before notifying, so child() is already null when the page's widgets handle the
    // event; `left` keeps the pointer for that call.
    child_ = nullptr;
    notify(left);
  }
  return false;
}

} // namespace kavrel
