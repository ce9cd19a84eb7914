#pragma once
// One pending result for many waiters (a token renewal in flight, a joined GET): a QFuture fed
// by a QPromise. Any number of coroutines may co_await the future; failures reach them all.
#include <QFuture>
#include <QPromise>
#include <memory>
#include <qcoro6/qcoro/qcorofuture.h>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

namespace detail {
template <typename T>
QCoro::Task<void> feed(QCoro::Task<T> task, std::shared_ptr<QPromise<T>> promise) {
  try {
    promise->addResult(co_await task);
  } catch (...) {
    promise->setException(std::current_exception());
  }
  promise->finish();
}
} // namespace detail

// Starts `task` at once and returns a future that every waiter may await.
template <typename T> QFuture<T> share(QCoro::Task<T> task) {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> future = promise->future();
  detail::feed<T>(std::move(task), promise); // the driver frees itself when done
  return future;
}

// Awaits a shared future; its stored exception, if any, is thrown here.
template <typename T> QCoro::Task<T> awaitShared(QFuture<T> future) {
  co_await qCoro(future).waitForFinished();
  co_return future.result();
}

} // namespace kavrel
