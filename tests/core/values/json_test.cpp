/*
 * Checks the value helpers that stand between server JSON and the screen: numbers to and from
 * text, rounding, dates and stamps, percent encoding and whole numbers. The readers return an
 * empty optional, or a null date, for input they refuse, so a bad value is never mistaken for
 * zero. Several tests work as pairs, writing a value and reading it back, or reading it beside
 * Qt's own parser.
 */
#include "core/values/json.h"
#include "core/values/month_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kavrel;

TEST(TextOf, FormsOfEveryKind) {
  struct Case { Json value; const char *text; };
  // A whole double keeps its ".0", so 12.0 and the integer 12 give different texts. Large values
  // stay in plain digits at 1e20 and switch to an exponent at 1e21; small ones are plain at
  // 0.000001 and use an exponent at 1.5e-7.
  const Case cases[] = {
      {Json("abc"), "abc"}, {Json(12), "12"}, {Json(-7), "-7"}, {Json(12.0), "12.0"}, {Json(0.1), "0.1"},
      {Json(1.5e-7), "1.5e-7"}, {Json(1e21), "1e+21"}, {Json(1e20), "100000000000000000000.0"},
      {Json(0.000001), "0.000001"}, {Json(123.456), "123.456"}, {Json(true), "true"}, {Json(false), "false"},
      {Json(nullptr), "null"}, {Json(-2.5), "-2.5"},
  };
  for (const auto &c : cases) EXPECT_EQ(textOf(c.value), QString::fromUtf8(c.text)) << c.value.dump();
}

TEST(ReadNumber, AcceptsNumbersAndNumericText) {
  struct Case { Json value; std::optional<double> expected; };
  // Surrounding white space is ignored, but the whole remaining text must be a decimal number in
  // ASCII digits. Hex, grouped digits, and Arabic or Devanagari digits are refused, and so is
  // 1e999, which no finite double holds.
  const Case cases[] = {
      {Json(5), 5}, {Json(2.5), 2.5}, {Json(" 42 "), 42}, {Json("-3.5"), -3.5}, {Json("1e3"), 1000},
      {Json(".5"), 0.5}, {Json("NaN"), std::nullopt}, {Json("Infinity"), std::nullopt}, {Json("12abc"), std::nullopt},
      {Json(""), std::nullopt}, {Json(true), std::nullopt}, {Json(nullptr), std::nullopt}, {Json("0x10"), std::nullopt},
      {Json("5."), 5}, {Json("+.5e-1"), 0.05}, {Json("-0"), 0}, {Json("1E+2"), 100}, {Json("."), std::nullopt},
      {Json("-"), std::nullopt}, {Json("1e"), std::nullopt}, {Json("e5"), std::nullopt}, {Json("1.2.3"), std::nullopt},
      {Json("1 000"), std::nullopt}, {Json("--1"), std::nullopt}, {Json("\u0661\u0662"), std::nullopt},
      {Json("\u0967\u0968"), std::nullopt}, {Json("1e999"), std::nullopt}, {Json("\t7\n"), 7},
  };
  for (const auto &c : cases) EXPECT_EQ(readNumber(c.value), c.expected) << c.value.dump();
}

// Numeric text is read to the same double as Qt's own reader gives, at the edges of the range and
// of precision too: halfway decimals, more digits than a double holds, subnormals, underflow.
TEST(ReadNumber, ReadsTextToTheSameDoubleAsQt) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the reader must round it exactly
  // as Qt does. 1.8e308 lies just past the largest double.
  const char *texts[] = {"0.1", "2.675", "35000.00", "-1501.5", "9007199254740993", "123456789012345678901234567890",
                         "0.30000000000000004", "1.7976931348623157e308", "1.8e308", "2.2250738585072014e-308",
                         "4.9e-324", "1e-320", "1e-400", "-0.0", "+7", "0000000000000000000000000000000000000000000000000000"
                         "00000000000000000012.5", "1." "00000000000000000000000000000000000000000000000000000000000000001"};
  for (const char *t : texts) {
    const QString text = QString::fromLatin1(t);
    bool ok = false;
    const double qt = text.toDouble(&ok);
    // Where Qt fails or gives an infinity, the reader is expected to return nothing.
    const std::optional<double> expected = ok && std::isfinite(qt) ? std::optional<double>(qt) : std::nullopt;
    EXPECT_EQ(readNumber(text), expected) << t;
    EXPECT_EQ(readNumber(Json(t)), expected) << t;
  }
}

TEST(FixedText, RoundsTheExactValueWithTiesAwayFromZero) {
  struct Case { double v; int d; const char *text; };
  // Rounding follows the value the double really holds: 1.005 is stored slightly below, so it
  // gives 1.00, while 0.125 is stored exactly, a true tie, and goes up to 0.13. A negative that
  // rounds to zero loses its sign.
  const Case cases[] = {
      {7.25, 1, "7.3"}, {1.005, 2, "1.00"}, {2.5, 0, "3"}, {-2.5, 0, "-3"}, {0.125, 2, "0.13"},
      {9.995, 2, "9.99"}, {99.95, 1, "100.0"}, {-0.004, 2, "0.00"}, {1234.5, 2, "1234.50"}, {0, 2, "0.00"},
      {2.675, 2, "2.67"}, {1e22, 0, "10000000000000000000000"}, {0.5, 0, "1"}, {123456.785, 2, "123456.79"},
  };
  for (const auto &c : cases) EXPECT_EQ(fixedText(c.v, c.d), QString::fromUtf8(c.text)) << c.v;
  EXPECT_EQ(roundHalfAway(2.5), 3);
  EXPECT_EQ(roundHalfAway(-2.5), -3);
}

TEST(IsoDates, StrictReading) {
  EXPECT_EQ(parseIsoDate(u"2024-02-29"_s), QDate(2024, 2, 29));
  // The whole text must be a real date with padded parts: 29 February fails in 2023, and a stamp
  // with a time is not cut down to its date.
  for (auto bad : {u"2023-02-29"_s, u"2024-2-9"_s, u"24-02-01"_s, u"2024-02-01T10:00"_s, u""_s, u"2024-13-01"_s})
    EXPECT_FALSE(parseIsoDate(bad)) << bad.toStdString();
  auto utc = parseIsoDateTime(u"2024-05-06T07:08:09Z"_s);
  ASSERT_TRUE(utc);
  EXPECT_EQ(utc->toUTC().time(), QTime(7, 8, 9));
  // 12:30 at +05:30 is 07:00 in UTC.
  auto off = parseIsoDateTime(u"2024-05-06T12:30:00+05:30"_s);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->toUTC().time(), QTime(7, 0));
  EXPECT_TRUE(parseIsoDateTime(u"2024-05-06T07:08:09.123456"_s));
  EXPECT_FALSE(parseIsoDateTime(u"2024-05-06T25:00"_s));
  EXPECT_FALSE(parseIsoDateTime(u"yesterday"_s));
}

// A zoned stamp is a moment: its UTC day, not the day in its own zone; a plain one is as written.
TEST(IsoDates, UtcDateOfAStamp) {
  // 02:00 at +05:30 is 20:30 UTC the day before, and 23:30 at -02:00 is 01:30 the day after.
  // Unreadable text gives a null date.
  const std::pair<const char *, QDate> cases[] = {
      {"2025-04-01T02:00:00+05:30", QDate(2025, 3, 31)}, {"2025-04-01T23:30:00-02:00", QDate(2025, 4, 2)},
      {"2025-04-01T00:00:00Z", QDate(2025, 4, 1)},      {"2025-04-01T02:00:00", QDate(2025, 4, 1)},
      {"2025-04-01", QDate(2025, 4, 1)},                {"01/04/2025", QDate()},
      {"", QDate()}};
  for (const auto &[text, day] : cases) EXPECT_EQ(utcDateOf(QString::fromLatin1(text)), day) << text;
}

// The wire gets the UTC moment whatever zone it was made in; a kept stamp stays on its own clock,
// and both read back as the moment they were made from.
TEST(IsoDates, StampsWriteTheMomentAndReadBack) {
  // The offset is 19,800 seconds, so 02:00:05.007 becomes 20:30:05.007 on 31 March. The stamp has
  // three decimals even when they are zero.
  const QDateTime offset(QDate(2025, 4, 1), QTime(2, 0, 5, 7), Qt::OffsetFromUTC, 5 * 3600 + 1800);
  EXPECT_EQ(utcStamp(offset), u"2025-03-31T20:30:05.007Z"_s);
  EXPECT_EQ(utcStamp(QDateTime(QDate(2025, 4, 1), QTime(9, 0), Qt::UTC)), u"2025-04-01T09:00:00.000Z"_s);
  // QDateTime compares moments, so the UTC reading equals the original although their offsets
  // differ.
  EXPECT_EQ(parseIsoDateTime(utcStamp(offset)), offset);
  // Without a time spec this is local time. Its stamp carries no zone, so it must be read back as
  // local too.
  const QDateTime local(QDate(2025, 4, 1), QTime(23, 59, 59, 999));
  EXPECT_EQ(localStamp(local), u"2025-04-01T23:59:59.999"_s);
  EXPECT_EQ(parseIsoDateTime(localStamp(local)), local);
  EXPECT_EQ(clockSecondsText(QTime(7, 5, 9)), u"07:05:09"_s);
}

TEST(PercentEncoding, ThreeForms) {
  EXPECT_EQ(encodeComponent(u"a b/c?d=e&f"_s), u"a%20b%2Fc%3Fd%3De%26f"_s);
  EXPECT_EQ(encodeComponent(u"abc-123_x.y~"_s), u"abc-123_x.y~"_s);
  // In a form a space becomes "+", so a real plus has to be written as %2B to stay distinct.
  EXPECT_EQ(encodeForm(u"a b+c"_s), u"a+b%2Bc"_s);
  // This form leaves apostrophes, brackets and exclamation marks as they are.
  EXPECT_EQ(encodeUriComponent(u"it's (ok)!"_s), u"it's%20(ok)!"_s);
  EXPECT_EQ(encodeComponent(u"₹"_s), u"%E2%82%B9"_s);
}

TEST(WholeNumber, RefusesWhatNoIntegerHolds) {
  EXPECT_EQ(kavrel::wholeNumber(12.9), 12);
  EXPECT_EQ(kavrel::wholeNumber(-12.9), -12);
  // This is 2^63 - 1024, the largest double below 2^63 and so the largest accepted. The next one,
  // 2^63, is past the signed 64-bit maximum; -2^63 is refused as well.
  EXPECT_EQ(kavrel::wholeNumber(9.2233720368547748e18), 9223372036854774784LL);
  for (double bad : {9223372036854775808.0, -9223372036854775808.0, 1e19, 1e300, -1e300,
                     std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(kavrel::wholeNumber(bad).has_value()) << bad;
  EXPECT_EQ(kavrel::readWhole(kavrel::Json(42)), 42);
  EXPECT_EQ(kavrel::readWhole(kavrel::Json("17")), 17);
  EXPECT_FALSE(kavrel::readWhole(kavrel::Json("1e19")).has_value());
  // The unsigned 2^63 is one more than a signed 64-bit integer holds, so it must be refused, not
  // wrapped to a negative.
  EXPECT_FALSE(kavrel::readWhole(kavrel::Json(std::uint64_t(1) << 63)).has_value());
  EXPECT_FALSE(kavrel::readWhole(kavrel::Json("abc")).has_value());
}
