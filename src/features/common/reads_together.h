#pragma once
// Reads started together are all awaited before a failure leaves the caller: none is dropped
// while it is still running.
#include <exception>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

// Awaits `task`; a failure is kept in `failure` (the first one wins) and gives `fallback`.
template <typename T> QCoro::Task<T> settle(QCoro::Task<T> task, std::exception_ptr &failure, T fallback = T{}) {
  try {
    co_return co_await std::move(task);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  co_return fallback;
}

// Every task's result in order; the first failure is thrown once all have ended.
template <typename T> QCoro::Task<std::vector<T>> allOf(std::vector<QCoro::Task<T>> tasks) {
  std::vector<T> out;
  std::exception_ptr failure;
  for (auto &t : tasks) out.push_back(co_await settle(std::move(t), failure));
  if (failure) std::rethrow_exception(failure);
  co_return out;
}

} // namespace kavrel
