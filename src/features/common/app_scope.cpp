#include "features/common/app_scope.h"

#include <QWidget>

namespace kavrel {

void AppScope::attach(QWidget *window) { setParent(window); }

AppScope *AppScope::of(const QWidget *w) {
  // parentWidget() goes on past windows, so a page opened in its own window still finds it
  for (const QWidget *at = w; at; at = at->parentWidget()) {
    if (auto *scope = at->findChild<AppScope *>(QString(), Qt::FindDirectChildrenOnly)) return scope;
  }
  return nullptr;
}

} // namespace kavrel
