#pragma once
// Runs a task to completion on a local event loop; its exception, if any, is rethrown here.
#include <QCoreApplication>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::test {

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, QEventLoop *loop, bool *done, std::optional<T> *out,
                        std::exception_ptr *error) {
  try {
    out->emplace(co_await task);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}
inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, QEventLoop *loop, bool *done, std::exception_ptr *error) {
  try {
    co_await task;
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}
} // namespace detail

template <typename T> T run(QCoro::Task<T> task) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  if constexpr (std::is_void_v<T>) {
    auto driver = detail::driveVoid(std::move(task), &loop, &done, &error);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> out;
    auto driver = detail::drive<T>(std::move(task), &loop, &done, &out, &error);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*out);
  }
}

// Lets queued work (background fetches, finished futures) run.
inline void settle(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace kavrel::test
