#pragma once
// The English month names and the date texts every screen writes. Where screens differ in how a
// moment becomes a day (its UTC day, the device's local day, or its first ten characters), the
// function says which.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kavrel {

// "Jan" to "Dec" for 1 to 12; "" for any other number.
QString shortMonthName(int month);
// "Mon" to "Sun" for 1 (Monday) to 7; "" for any other number.
QString shortDayName(int dayOfWeek);
// "January" to "December" for 1 to 12; "" for any other number.
QString monthName(int month);
// The twelve months of a school year, April first: "April" to "March", or "Apr" to "Mar" with
// `shortNames`.
QStringList sessionMonthNames(bool shortNames);
// "5 Apr", or "05 Apr" with `twoDigitDay`; "" for an invalid date.
QString dayMonth(const QDate &d, bool twoDigitDay);
// "5 Apr 2024", or "05 Apr 2024" with `twoDigitDay`; "" for an invalid date.
QString dayMonthYear(const QDate &d, bool twoDigitDay);
// A server's day as a user reads it: "2026-04-05" or "2026-04-05T10:30:00Z" -> "5 Apr 2026";
// a text that does not start with a day comes back as it is.
QString shownDay(const QString &text);
// The day of a server's stamp written as the server writes it: the text before its first "T"
// ("2026-04-05T10:30:00Z" -> "2026-04-05"), the whole text when it has none.
QString isoDayText(const QString &stamp);
// A server's month: "2026-12" or "2026-12-01" -> "Dec 2026"; other texts come back as they are.
QString shownMonth(const QString &text);

// The day of a stamp on the UTC calendar: a bare "yyyy-MM-dd" is that day; a date and time with a
// zone is moved to UTC first, one without a zone keeps the day as written. An invalid date when
// it reads as neither.
QDate utcDateOf(const QString &stamp);
// The same on the device's local calendar: a zoned moment is moved to local time.
QDate localDateOf(const QString &stamp);
// "05 Apr 2024" from the first ten characters read as a day, so no zone change takes place;
// "—" for a shorter text or one that does not start with a day.
QString dayText(const QString &text);
// "14:05": two-digit hours of the day and minutes.
QString clockText(const QTime &t);
// "14:05:09": the same with two-digit seconds.
QString clockSecondsText(const QTime &t);
// "05 Apr 2024, 14:05" on the moment's own clock.
QString dayTimeText(const QDateTime &at);
// The same of a stamp on the device's local clock; "—" for a text that is no date and time.
QString dayTimeText(const QString &stamp);

// "05/04/2024": two-digit day and month, four-digit year.
QString slashDate(const QDate &d);

// "2024-04-05 14:05": the day as on the wire and the clock, on the moment's own clock.
QString isoDayTimeText(const QDateTime &at);

// "2024-04" of a day.
QString isoMonth(const QDate &d);
// "Apr 2024" and "April 2024" of a month key "yyyy-MM"; the key unchanged when it is no month.
QString monthYear(const QString &key);
QString longMonthYear(const QString &key);

} // namespace kavrel
