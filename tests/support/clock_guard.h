#pragma once
#include "core/values/clock.h"

namespace kavrel::test {

// Freezes the clock for one test and lets it run free again afterwards.
struct FrozenClock {
  explicit FrozenClock(const QDateTime &at = QDateTime(QDate(2026, 6, 1), QTime(10, 0))) { Clock::setForTest(at); }
  ~FrozenClock() { Clock::reset(); }
  void advance(std::chrono::milliseconds by) { Clock::advance(by); }
};

} // namespace kavrel::test
