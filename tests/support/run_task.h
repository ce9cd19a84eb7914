#pragma once
// Runs a task to completion on the test's event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <exception>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::test {

namespace detail {
// QCoro::waitFor never returns when the task throws; catch here and rethrow after.
template <typename T>
QCoro::Task<std::optional<T>> guarded(QCoro::Task<T> task, std::exception_ptr *failure) {
  try {
    co_return co_await std::move(task);
  } catch (...) {
    *failure = std::current_exception();
  }
  co_return std::nullopt;
}

inline QCoro::Task<bool> guardedVoid(QCoro::Task<void> task, std::exception_ptr *failure) {
  try {
    co_await std::move(task);
  } catch (...) {
    *failure = std::current_exception();
  }
  co_return true;
}
} // namespace detail

template <typename T> T run(QCoro::Task<T> task) {
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    QCoro::waitFor(detail::guardedVoid(std::move(task), &failure));
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> value = QCoro::waitFor(detail::guarded<T>(std::move(task), &failure));
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
  }
}

// Lets queued work (background fetches, finished futures) run.
inline void settle(int rounds = 20) {
  for (int i = 0; i < rounds; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace kavrel::test
