#include "core/values/month_names.h"

namespace kavrel {

namespace {
const char *const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
} // namespace

QString shortMonthName(int month) { return monthName(month).left(3); }

QString monthName(int month) {
  return month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[month - 1]) : QString();
}

QString dayMonthYear(const QDate &d, bool twoDigitDay) {
  if (!d.isValid()) return {};
  const QString day = QString::number(d.day());
  return (twoDigitDay ? day.rightJustified(2, u'0') : day) + u' ' + shortMonthName(d.month()) + u' ' +
         QString::number(d.year());
}

} // namespace kavrel
