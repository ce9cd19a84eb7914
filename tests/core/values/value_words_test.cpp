/*
 * Pins the wording for days, months, rupees, counts, status codes and clock times, along with the
 * dates read from server stamps. The helpers take a value and return a finished result, without
 * shared state. What they do with unreadable input differs: dayText gives a dash, monthYear hands
 * the key back, and the date readers return an invalid QDate, so a caller has to handle the one it
 * uses.
 */
#include "core/values/count_text.h"
#include "core/values/month_names.h"
#include "core/values/rupee_text.h"
#include "core/values/status_words.h"
#include "core/values/twelve_hour.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kavrel;
using namespace Qt::StringLiterals;

TEST(ValueWords, DayTextReadsOnlyTheFirstTenCharacters) {
  // A short or impossible day gives a dash here, while shownDay returns such text as it was sent.
  const std::vector<std::pair<QString, QString>> cases = {
      {u"2024-03-05"_s, u"05 Mar 2024"_s},
      // the time after the day never moves it, whatever the zone
      {u"2024-03-05T23:30:00-10:00"_s, u"05 Mar 2024"_s},
      {u"2024-12-31 18:00"_s, u"31 Dec 2024"_s},
      {u"2024-03"_s, u"—"_s},
      {u"2024-02-30"_s, u"—"_s},
      {u"05/03/2024"_s, u"—"_s},
      {QString(), u"—"_s},
  };
  for (const auto &[text, shown] : cases)
    EXPECT_EQ(dayText(text), shown) << text.toStdString();
}

TEST(ValueWords, UtcAndLocalDaysOfAStamp) {
  // late evening in India is still the same UTC day; past midnight there it is the day before in UTC
  EXPECT_EQ(utcDateOf(u"2026-01-05T01:30:00+05:30"_s), QDate(2026, 1, 4));
  EXPECT_EQ(utcDateOf(u"2026-01-05T23:59:00Z"_s), QDate(2026, 1, 5));
  EXPECT_EQ(utcDateOf(u"2026-01-05"_s), QDate(2026, 1, 5));
  EXPECT_EQ(localDateOf(u"2026-01-05"_s), QDate(2026, 1, 5));
  // A stamp without a zone keeps its written day in both readers; neither moves it.
  EXPECT_EQ(localDateOf(u"2026-01-05T01:30:00"_s), QDate(2026, 1, 5));
  EXPECT_EQ(utcDateOf(u"2026-01-05T01:30:00"_s), QDate(2026, 1, 5));
  const QDateTime at(QDate(2026, 1, 5), QTime(1, 30), Qt::UTC);
  // The expected day is worked out with the machine's own zone, so the check holds wherever the
  // test runs.
  EXPECT_EQ(localDateOf(u"2026-01-05T01:30:00Z"_s), at.toLocalTime().date());
  EXPECT_FALSE(utcDateOf(u"soon"_s).isValid());
  EXPECT_FALSE(localDateOf(u"2026-13-01"_s).isValid());
  EXPECT_EQ(dayTimeText(u"2026-01-05T09:05:00"_s), u"05 Jan 2026, 09:05"_s);
  EXPECT_EQ(dayTimeText(u"later"_s), u"—"_s);
}

TEST(ValueWords, MonthKeys) {
  EXPECT_EQ(monthYear(u"2025-04"_s), u"Apr 2025"_s);
  EXPECT_EQ(longMonthYear(u"2025-09"_s), u"September 2025"_s);
  // A key must be exactly four digits, a dash and two digits. The Arabic-Indic digits are there
  // because QChar::isDigit accepts them, so that check alone would let them through.
  for (const QString &key : {u"2025-13"_s, u"2025-4"_s, u"April"_s, u"2025-04-01"_s, u"٢٠٢٥-04"_s, QString()}) {
    EXPECT_EQ(monthYear(key), key);
    EXPECT_EQ(longMonthYear(key), key);
  }
  EXPECT_EQ(isoMonth(QDate(2025, 3, 31)), u"2025-03"_s);
  EXPECT_EQ(slashDate(QDate(2025, 3, 5)), u"05/03/2025"_s);
  // The year is padded to four digits: 987 becomes 0987.
  EXPECT_EQ(dayMonthYear(QDate(987, 3, 5), true), u"05 Mar 0987"_s);
  // Qt counts weekdays from 1 for Monday to 7 for Sunday.
  EXPECT_EQ(shortDayName(7), u"Sun"_s);
}

TEST(ValueWords, RupeesExactAndToThePaisa) {
  // The exact form drops trailing zeros, and the other keeps two decimals. The sign is decided
  // after rounding to the paisa: -0.005 gives -₹0.01, but -0.004 gives ₹0 without a minus, unlike
  // platformInr. Rounding can also carry, as from 99.999 to 100.
  const std::vector<std::tuple<double, QString, QString>> cases = {
      {0, u"₹0"_s, u"₹0.00"_s},
      {1000, u"₹1,000"_s, u"₹1,000.00"_s},
      {1234567.891, u"₹12,34,567.89"_s, u"₹12,34,567.89"_s},
      {12345678.9, u"₹1,23,45,678.9"_s, u"₹1,23,45,678.90"_s},
      {1250.05, u"₹1,250.05"_s, u"₹1,250.05"_s},
      {-1500, u"-₹1,500"_s, u"-₹1,500.00"_s},
      {-0.005, u"-₹0.01"_s, u"-₹0.01"_s},
      {-0.004, u"₹0"_s, u"₹0.00"_s},
      {99.999, u"₹100"_s, u"₹100.00"_s},
  };
  for (const auto &[amount, exact, paise] : cases) {
    EXPECT_EQ(inrExact(amount), exact) << amount;
    EXPECT_EQ(inrPaise(amount), paise) << amount;
  }
  EXPECT_EQ(inrPaise(std::nan("")), u"—"_s);
  // The limit is exclusive: kMaxRupees itself already gives the dash.
  EXPECT_EQ(inrPaise(kMaxRupees), u"—"_s);
  EXPECT_EQ(indianGrouped(u"123456789"_s), u"12,34,56,789"_s);
}

TEST(ValueWords, CountsWithTheirNoun) {
  EXPECT_EQ(countText(1, u"student"_s), u"1 student"_s);
  // Zero takes the plural. An irregular plural has to be passed in, as for "entries".
  EXPECT_EQ(countText(0, u"student"_s), u"0 students"_s);
  EXPECT_EQ(countText(2, u"entry"_s, u"entries"_s), u"2 entries"_s);
  EXPECT_EQ(countText(1, u"entry"_s, u"entries"_s), u"1 entry"_s);
}

TEST(ValueWords, StatusWordsNeverShowACodeRaw) {
  // Abbreviations such as UPI and NEFT are put in capitals, and other codes get a capital on each
  // word, where platformTitleCase raises just the first.
  const std::vector<std::pair<QString, QString>> cases = {
      {u"upi"_s, u"UPI"_s},           {u"UPI"_s, u"UPI"_s},         {u"card"_s, u"Card"_s},
      {u"pending"_s, u"Pending"_s},   {u"paid"_s, u"Paid"_s},       {u"bonafide"_s, u"Bonafide"_s},
      {u"heritage"_s, u"Heritage"_s}, {u"open"_s, u"Open"_s},       {u"completed"_s, u"Completed"_s},
      {u"art teacher"_s, u"Art Teacher"_s}, {u"semester 5"_s, u"Semester 5"_s},
      {u"in_progress"_s, u"In Progress"_s}, {u"partially_paid"_s, u"Partially Paid"_s},
      {u"  neft "_s, u"NEFT"_s},      {QString(), QString()},
  };
  for (const auto &[code, words] : cases)
    EXPECT_EQ(statusWords(code), words) << code.toStdString();
}

TEST(ValueWords, TwelveHourClock) {
  // Hour 0 and hour 12 both read as 12; am and pm tell them apart.
  EXPECT_EQ(twelveHourText(QTime(0, 5)), u"12:05 am"_s);
  EXPECT_EQ(twelveHourText(QTime(12, 0)), u"12:00 pm"_s);
  // The defaults are a two-digit hour, no seconds and small letters, so this call turns all three
  // round.
  EXPECT_EQ(twelveHourText(QTime(21, 5, 7), {.twoDigitHour = false, .seconds = true, .capitals = true}), u"9:05:07 PM"_s);
  EXPECT_EQ(twelveHourText(QTime(9, 5)), u"09:05 am"_s);
  EXPECT_EQ(twelveHourText(QTime()), QString());
  EXPECT_EQ(clockText(QTime(7, 3)), u"07:03"_s);
}
