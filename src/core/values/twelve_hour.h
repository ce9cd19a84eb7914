#pragma once
// The twelve-hour clock of receipts, notices and the transport screens.
#include <QDateTime>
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
// "05 Apr 2024, 02:05 pm": the two-digit day, the month, the year and the time, on the moment's
// own clock; "" for an invalid moment.
QString dayTwelveHourText(const QDateTime &at);

} // namespace kavrel
