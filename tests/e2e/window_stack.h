#pragma once
// Pages shown in the window as the shell's stack shows them; going back asks the page first, as
// the shell does, then deletes it.
#include "features/common/app_scope.h"
#include "features/shell/back_handler.h"

#include <QWidget>

namespace kavrel::e2e {

struct WindowStack : Navigator {
  QWidget *window = nullptr;
  void push(QWidget *page) override {
    page->setParent(window);
    page->resize(window->size());
    page->show();
  }
  bool canPop(const QWidget *) const override { return true; }
  void pop(QWidget *w) override {
    for (QWidget *at = w; at && at != window; at = at->parentWidget())
      if (auto *handler = dynamic_cast<BackHandler *>(at); handler && handler->handleBack()) return;
    w->hide();
    w->deleteLater();
  }
  void popToRoot() override {}
};

} // namespace kavrel::e2e
