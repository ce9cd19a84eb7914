/*
 * Formats money, counts, months and days as text, and reads loose JSON values as numbers. Amounts
 * are first turned into whole units, paise or thousandths, so that sign, whole part and decimals
 * all come from one rounded integer.
 */
#include "features/admissions_records/ar_common.h"

#include "core/finance/money_text.h"
#include "core/values/clock.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace kavrel::admissions_records {

namespace {

// inrExact of a whole amount is "₹" and the Indian grouping, nothing after it
QString groupedWhole(qint64 whole) { return inrExact(double(whole)).remove(u'₹'); }

// A day is added to make the key a full date: "2025-04" becomes "2025-04-01" and then "Apr 2025",
// while "2025-13" is no date and comes back unchanged. The C locale keeps month names English on
// any device.
QString monthOf(const QString &key, const QString &format) {
  const QDate d = QDate::fromString(key + u"-01"_s, u"yyyy-MM-dd"_s);
  if (!d.isValid()) return key;
  return QLocale::c().toString(d, format);
}

} // namespace

QString money(double amount) {
  const qint64 paise = paiseOf(amount);
  const qint64 size = paise < 0 ? -paise : paise;
  // The sign comes from the rounded paise, so an amount that rounds to zero has no minus. -1234.5
  // is -123450 paise and gives "-₹1,234.50".
  return (paise < 0 ? u"-₹"_s : u"₹"_s) + groupedWhole(size / 100) + u'.' +
         QStringLiteral("%1").arg(size % 100, 2, 10, QLatin1Char('0'));
}

QString count(double n) {
  // Infinite, NaN and very large values leave here, before the conversion to a 64-bit integer.
  if (!std::isfinite(n) || std::fabs(n) >= kMaxRupees) return QString::number(n);
  const qint64 thousandths = qint64(std::llround(std::fabs(n) * 1000));
  QString out = (n < 0 && thousandths != 0 ? u"-"_s : QString()) + groupedWhole(thousandths / 1000);
  if (const qint64 frac = thousandths % 1000; frac != 0) {
    // Padding to three digits keeps the leading zeros: 1234.05 leaves 50 thousandths, written
    // "050", cut to "05", giving "1,234.05".
    QString digits = QStringLiteral("%1").arg(frac, 3, 10, QLatin1Char('0'));
    while (digits.endsWith(u'0')) digits.chop(1);
    out += u'.' + digits;
  }
  return out;
}

QString monthShort(const QString &key) { return monthOf(key, u"MMM yyyy"_s); }
QString monthLong(const QString &key) { return monthOf(key, u"MMMM yyyy"_s); }

QString todayYmd() { return ymdOf(Clock::now()); }

QString ymdOf(const QDateTime &when) { return when.date().toString(u"yyyy-MM-dd"_s); }

double asNum(const Json &value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_null()) return 0;
  return readNumber(textOf(value)).value_or(0);
}

QString fmtDay(const Json &value) {
  const QString text = value.is_null() ? QString() : textOf(value);
  if (text.size() < 10) return u"—"_s;
  const QDate d = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
  return d.isValid() ? QLocale::c().toString(d, u"dd MMM yyyy"_s) : u"—"_s;
}

} // namespace kavrel::admissions_records
