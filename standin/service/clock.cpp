#include "service/clock.h"

#include <atomic>

namespace kavrel::standin::clock {

namespace {
std::atomic<qint64> shift{0}; // days from the machine's day
} // namespace

QDate today() { return QDate::currentDate().addDays(shift.load()); }

void startOn(const QDate &day) {
  if (day.isValid()) shift.store(QDate::currentDate().daysTo(day));
}

} // namespace kavrel::standin::clock
