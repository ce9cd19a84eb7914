/*
 * Gives the system's time, or a frozen one while frozenWall_ holds a value. That one field
 * switches both clocks, so frozenSteady_ counts only while it is set.
 */
#include "core/values/clock.h"

namespace kavrel {

std::optional<QDateTime> Clock::frozenWall_;
std::chrono::milliseconds Clock::frozenSteady_{0};

QDateTime Clock::now() {
  if (frozenWall_) return *frozenWall_;
  return QDateTime::currentDateTime();
}

std::chrono::milliseconds Clock::steady() {
  if (frozenWall_) return frozenSteady_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void Clock::setForTest(const QDateTime &wall) {
  frozenWall_ = wall;
  // Steady times taken before the freeze cannot be compared with this fixed start.
  frozenSteady_ = std::chrono::milliseconds(1'000'000);
}

void Clock::advance(std::chrono::milliseconds by) {
  if (!frozenWall_) setForTest(QDateTime::currentDateTime());
  frozenWall_ = frozenWall_->addMSecs(by.count());
  frozenSteady_ += by;
}

void Clock::setWallForTest(const QDateTime &wall) {
  // Freezing first gives the steady clock its start value; if already frozen, it is left alone.
  if (!frozenWall_) setForTest(wall);
  frozenWall_ = wall;
}

void Clock::reset() { frozenWall_.reset(); }
bool Clock::isFrozen() { return frozenWall_.has_value(); }

} // namespace kavrel
