#pragma once
// The admissions office's formatters, so money, counts, months and days read the same on all
// of its screens.
#include "core/values/json.h"

#include <QDateTime>
#include <QString>

namespace kavrel::admissions_records {

// "₹12,34,567.00": always two decimals, halves away from zero, "-" before "₹".
QString money(double amount);
// "12,34,567"; a fraction keeps at most three decimals, trailing zeros dropped.
QString count(double n);
// A month key "yyyy-MM" as "Apr 2025" / "April 2025"; anything else unchanged.
QString monthShort(const QString &key);
QString monthLong(const QString &key);
// Today on the device clock as "yyyy-MM-dd".
QString todayYmd();
QString ymdOf(const QDateTime &when);
// A number unchanged, numeric text read, anything else 0.
double asNum(const Json &value);
// The first ten characters as "05 Apr 2025" when they read as a date, else "—".
QString fmtDay(const Json &value);

} // namespace kavrel::admissions_records
