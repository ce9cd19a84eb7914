/*
 * Finds the navigator through the AppScope of a widget and pushes or pops pages on it; the
 * functions differ in what they do when there is none. Learning that a page is gone rests on
 * QObject::destroyed, so it works however the page came to be deleted.
 */
#include "features/common/page_wait.h"

#include "features/common/app_scope.h"

#include <QFuture>
#include <QPromise>
#include <QWidget>
#include <memory>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel {

void pushPage(QWidget *from, QWidget *page, std::function<void()> whenGone) {
  if (!page) return;
  // With `from` as the context object, the callback is dropped once `from` itself is destroyed.
  if (whenGone) QObject::connect(page, &QObject::destroyed, from, [gone = std::move(whenGone)] { gone(); });
  AppScope *scope = AppScope::of(from);
  if (scope && scope->navigator) {
    scope->navigator->push(page);
  } else {
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
  }
}

void pushPageOrDrop(QWidget *from, QWidget *page) {
  AppScope *scope = AppScope::of(from);
  if (scope && scope->navigator) scope->navigator->push(page);
  else page->deleteLater();
}

QCoro::Task<void> pushPageAndWait(QWidget *from, QWidget *page) {
  AppScope *scope = AppScope::of(from);
  if (!scope || !scope->navigator) {
    page->deleteLater();
    co_return;
  }
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> gone = promise->future();
  // Connected before the push, so a page deleted during the push still ends the wait.
  QObject::connect(page, &QObject::destroyed, [promise] {
    if (!promise->future().isFinished()) promise->finish();
  });
  scope->navigator->push(page);
  co_await qCoro(gone).waitForFinished();
}

void popPageOf(QWidget *w) {
  if (AppScope *scope = AppScope::of(w); scope && scope->navigator) scope->navigator->pop(w);
}

} // namespace kavrel
