#pragma once
// The English month names the rules write into dates and titles.
#include <QString>

namespace kavrel {

// "Jan" to "Dec" for 1 to 12; "" for any other number.
QString shortMonthName(int month);
// "January" to "December" for 1 to 12; "" for any other number.
QString monthName(int month);

} // namespace kavrel
