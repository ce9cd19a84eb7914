#pragma once
// Waiting for what a task or a request sets, woken by the events that set it.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace kavrel::atlas {

// True once `done()` holds, false when `timeoutMs` pass first. QTest::qWaitFor sleeps 10 ms after
// each round of events, so a run of a few hundred requests one after the other took seconds of
// sleep; here a round waits only for its next event, and a timer bounds the wait.
template <typename Done> bool waitOnEvents(Done done, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  QTimer wake; // a round at least this often, so the deadline is seen
  wake.start(50);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

} // namespace kavrel::atlas
