/*
 * Writes times by hand-built steps instead of a locale format, so the wording is the same on each
 * device; the date form adds the day in front and reuses the time form with its default style.
 */
#include "core/values/twelve_hour.h"

#include "core/values/month_names.h"

namespace kavrel {

QString twelveHourText(const QTime &t, TwelveHour style) {
  if (!t.isValid()) return {};
  auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
  // The remainder alone would give 0 twice a day: 0 and 12 become 12, 13 becomes 1.
  const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
  QString out = (style.twoDigitHour ? two(hour) : QString::number(hour)) + u':' + two(t.minute());
  if (style.seconds) out += u':' + two(t.second());
  const bool morning = t.hour() < 12;
  if (style.capitals) return out + (morning ? QStringLiteral(" AM") : QStringLiteral(" PM"));
  return out + (morning ? QStringLiteral(" am") : QStringLiteral(" pm"));
}

QString dayTwelveHourText(const QDateTime &at) {
  if (!at.isValid()) return {};
  return dayMonthYear(at.date(), true) + QStringLiteral(", ") + twelveHourText(at.time());
}

} // namespace kavrel
