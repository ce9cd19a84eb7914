#pragma once
// Runs a task to completion on the test's event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::test {

template <typename T> T run(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }

// Lets queued work (background fetches, finished futures) run.
inline void settle(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace kavrel::test
