#pragma once
// The twelve-hour clock of receipts, notices and the transport screens.
#include <QString>
#include <QTime>

namespace kavrel {

struct TwelveHour {
  bool twoDigitHour = true; // "09:05 am" rather than "9:05 am"
  bool seconds = false;     // "09:05:07 am"
  bool capitals = false;    // "AM" / "PM"
};
// Midnight and noon are 12; "" for an invalid time.
QString twelveHourText(const QTime &t, TwelveHour style = {});

} // namespace kavrel
