#pragma once
// The one source of "now" and "today". Tests set and advance it; nothing else reads the
// system clock directly.
#include <QDateTime>
#include <chrono>
#include <optional>

namespace kavrel {

class Clock {
public:
  static QDateTime now();                   // local wall-clock time
  static QDate today() { return now().date(); }
  static std::chrono::milliseconds steady(); // monotonic, for ages and time limits

  // Test control: freeze at a wall time (the steady clock freezes with it), then advance both.
  static void setForTest(const QDateTime &wall);
  static void advance(std::chrono::milliseconds by);
  // Moves only the wall clock, as a user changing the device's time does; the steady clock stays.
  static void setWallForTest(const QDateTime &wall);
  static void reset();
  static bool isFrozen();

private:
  static std::optional<QDateTime> frozenWall_;
  static std::chrono::milliseconds frozenSteady_;
};

} // namespace kavrel
