#pragma once
// One pending result for many waiters (a token renewal in flight, a joined GET): a QFuture fed
// by a QPromise. Any number of coroutines may co_await the future; failures reach them all.
#include <QFuture>
#include <QPromise>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <vector>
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

// One result for many waiters that reaches them the moment it is set, with no trip through the
// event loop: when the work is cut short because its owner is being destroyed, every waiter
// ends right there too, even if no loop turns again.
template <typename T> class Joined {
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiting;
  };

public:
  bool isValid() const { return bool(state_); }
  bool isFinished() const { return state_ && state_->done; }

  auto operator co_await() const {
    struct Awaiter {
      std::shared_ptr<State> state;
      bool await_ready() const noexcept { return state->done; }
      void await_suspend(std::coroutine_handle<> h) { state->waiting.push_back(h); }
      T await_resume() const {
        if (state->error) std::rethrow_exception(state->error);
        return *state->value;
      }
    };
    return Awaiter{state_};
  }

  // Starts `task` at once.
  static Joined start(QCoro::Task<T> task) {
    Joined joined;
    joined.state_ = std::make_shared<State>();
    feed(std::move(task), joined.state_); // the driver frees itself when done
    return joined;
  }

private:
  static QCoro::Task<void> feed(QCoro::Task<T> task, std::shared_ptr<State> state) {
    try {
      state->value.emplace(co_await task);
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
    const auto waiting = std::move(state->waiting);
    for (auto h : waiting) h.resume();
  }

  std::shared_ptr<State> state_;
};

// Awaits a shared future; its stored exception, if any, is thrown here.
template <typename T> QCoro::Task<T> awaitShared(QFuture<T> future) {
  co_await qCoro(future).waitForFinished();
  co_return future.result();
}

} // namespace kavrel
