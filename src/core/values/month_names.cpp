/*
 * Turns dates, times and month keys into the texts shown on screen, and stamps into calendar days.
 * Month names come from one table, and the longer forms are built from the shorter: the day with
 * year from the day with month, the date with time from both. Unreadable input never throws;
 * depending on the function it comes back unchanged, as a dash, as an empty text or as a null
 * date.
 */
#include "core/values/month_names.h"

#include "core/values/json.h"

namespace kavrel {

namespace {
const char *const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

QString twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

// The month of a "yyyy-MM" key; 0 when it is no month.
int keyMonth(const QString &key) {
  if (key.size() != 7 || key[4] != u'-') return 0;
  // Checked by hand because toInt also accepts a sign: "2024-+5" would otherwise pass as May.
  for (int i : {0, 1, 2, 3, 5, 6})
    if (key[i] < u'0' || key[i] > u'9') return 0;
  const int month = key.mid(5, 2).toInt();
  return month >= 1 && month <= 12 ? month : 0;
}

QDate dateOf(const QString &stamp, Qt::TimeSpec spec) {
  const QString text = stamp.trimmed();
  // A bare date has no moment to convert, so it is taken before any zone handling.
  if (const auto day = parseIsoDate(text)) return *day;
  const auto at = parseIsoDateTime(text);
  if (!at) return {};
  // a time without a zone is the day as written on either calendar
  if (at->timeSpec() == Qt::LocalTime) return at->date();
  // The calendar can change the day: "2024-04-05T20:30:00Z" is 5 April in UTC, but 6 April on a
  // clock five and a half hours ahead.
  return (spec == Qt::UTC ? at->toUTC() : at->toLocalTime()).date();
}
} // namespace

QString shortDayName(int dayOfWeek) {
  static const char *const kDays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(kDays[dayOfWeek - 1]) : QString();
}

QString shortMonthName(int month) { return monthName(month).left(3); }

QString monthName(int month) {
  return month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[month - 1]) : QString();
}

QStringList sessionMonthNames(bool shortNames) {
  QStringList out;
  for (int i = 0; i < 12; ++i) {
    // Starts the list in April: i = 0 gives 4, i = 8 gives 12, i = 9 wraps to 1 and i = 11 ends at
    // 3.
    const int month = (i + 3) % 12 + 1;
    out << (shortNames ? shortMonthName(month) : monthName(month));
  }
  return out;
}

QString shownDay(const QString &text) {
  const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
  // A valid date means at least ten characters, so at(10) is reached only when an eleventh exists.
  // The day is shown as written, with no zone applied.
  return d.isValid() && (text.size() == 10 || text.at(10) == u'T' || text.at(10) == u' ') ? dayMonthYear(d, false) : text;
}

QString isoDayText(const QString &stamp) { return stamp.section(u'T', 0, 0); }

QString shownMonth(const QString &text) {
  const QDate d = QDate::fromString(text.left(7) + QStringLiteral("-01"), Qt::ISODate);
  // Accepts "2024-04" and "2024-04-17", both shown as "Apr 2024"; "2024-041" comes back unchanged.
  if (!d.isValid() || (text.size() > 7 && text.at(7) != u'-')) return text;
  return shortMonthName(d.month()) + u' ' + QString::number(d.year());
}

QString dayMonth(const QDate &d, bool twoDigitDay) {
  if (!d.isValid()) return {};
  const QString day = QString::number(d.day());
  return (twoDigitDay ? day.rightJustified(2, u'0') : day) + u' ' + shortMonthName(d.month());
}

QString dayMonthYear(const QDate &d, bool twoDigitDay) {
  // Needed although dayMonth checks too: an invalid date has year 0 and would leave " 0000".
  if (!d.isValid()) return {};
  return dayMonth(d, twoDigitDay) + u' ' + QString::number(d.year()).rightJustified(4, u'0');
}

QDate utcDateOf(const QString &stamp) { return dateOf(stamp, Qt::UTC); }

QDate localDateOf(const QString &stamp) { return dateOf(stamp, Qt::LocalTime); }

QString dayText(const QString &text) {
  if (text.size() < 10) return u"—"_s;
  // Only the first ten characters count; whatever follows is ignored, including a time and its
  // zone.
  const auto day = parseIsoDate(text.left(10));
  return day ? dayMonthYear(*day, true) : u"—"_s;
}

QString clockText(const QTime &t) { return twoDigits(t.hour()) + u':' + twoDigits(t.minute()); }

QString clockSecondsText(const QTime &t) { return clockText(t) + u':' + twoDigits(t.second()); }

QString dayTimeText(const QDateTime &at) { return dayMonthYear(at.date(), true) + u", "_s + clockText(at.time()); }

QString dayTimeText(const QString &stamp) {
  const auto at = parseIsoDateTime(stamp);
  // Shown on the device's clock, so a stamp with a zone may land on a neighbouring day.
  return at ? dayTimeText(at->toLocalTime()) : u"—"_s;
}

QString slashDate(const QDate &d) {
  if (!d.isValid()) return {};
  return twoDigits(d.day()) + u'/' + twoDigits(d.month()) + u'/' + QString::number(d.year()).rightJustified(4, u'0');
}

QString isoDayTimeText(const QDateTime &at) {
  if (!at.isValid()) return {};
  return isoDate(at.date()) + u' ' + clockText(at.time());
}

// April 2024 gives "2024-04", the key form that monthYear and longMonthYear read.
QString isoMonth(const QDate &d) { return QString::number(d.year()) + u'-' + twoDigits(d.month()); }

QString monthYear(const QString &key) {
  const int month = keyMonth(key);
  // Month 0 marks a key that is no month, such as "2024-13", which is returned as it came.
  return month ? shortMonthName(month) + u' ' + key.left(4) : key;
}

QString longMonthYear(const QString &key) {
  const int month = keyMonth(key);
  return month ? monthName(month) + u' ' + key.left(4) : key;
}

} // namespace kavrel
