#pragma once
// The English month names the rules write into dates and titles.
#include <QDate>
#include <QString>

namespace kavrel {

// "Jan" to "Dec" for 1 to 12; "" for any other number.
QString shortMonthName(int month);
// "January" to "December" for 1 to 12; "" for any other number.
QString monthName(int month);
// "5 Apr 2024", or "05 Apr 2024" with `twoDigitDay`; "" for an invalid date.
QString dayMonthYear(const QDate &d, bool twoDigitDay);

} // namespace kavrel
