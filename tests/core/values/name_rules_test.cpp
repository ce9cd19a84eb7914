/*
 * Checks nameProblem, which returns the sentence for the first rule a name breaks or nothing when
 * it passes, and the helpers that bound a date field and choose the moment it opens on. The date
 * tests freeze the clock, because the ceiling for birth dates and the fallback opening day both
 * follow today's date.
 */
#include "core/values/name_rules.h"

#include "support/clock_guard.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {
// The label is put in lower case inside this sentence, while the other messages begin with it as
// given.
const QString kWords = u"Enter a real product name, in words."_s;
const QString kChars =
    u"Product name can use letters, digits, spaces and . , - & ' ( ) / + # only, and starts with a letter or digit."_s;
} // namespace

TEST(NameProblem, RulesInOrder) {
  struct Case {
    QString text;
    std::optional<QString> problem;
  };
  // The order of the rules shows in the results: 81 times "a" is also a run of one letter, yet the
  // length is reported. Placeholder words are matched whole, so "Test" fails and "Testing Kit"
  // passes.
  const Case cases[] = {
      {u"   "_s, u"Product name is required."_s},
      {QString(81, u'a'), u"Product name can be at most 80 characters."_s},
      {u"B"_s, u"Product name needs at least 2 characters."_s},
      {u"12345"_s, kWords},
      {u"N/A"_s, kWords},
      {u"Test"_s, kWords},
      {u"NONE"_s, kWords},
      {u"aaaa"_s, kWords},
      {u"a a a"_s, kWords},
      {u"Baaaag"_s, kWords},
      {u"ababab"_s, kWords},
      {u"Brght Lamp"_s, kWords},
      {u"Asdfg Store"_s, kWords},
      {u"Mnopq Books"_s, kWords},
      {u"Qwertz"_s, kWords},
      {u"Pen_Blue"_s, kChars},
      {u"Pen=Blue"_s, kChars},
      {u"Pen; Blue"_s, kChars},
      {u"-Pen"_s, kChars},
      {u"(Pen)"_s, kChars},
      {u"Éclair Box"_s, kChars},
      {u"Testing Kit"_s, std::nullopt},
      {u"Rhythm"_s, std::nullopt},
      {u"Pens & Pencils (Blue)"_s, std::nullopt},
      {u"Class 5 Diary"_s, std::nullopt},
      {u"T-Shirt / Size 32"_s, std::nullopt},
      {u"Ink: Blue"_s, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(nameProblem(c.text, u"Product name"_s), c.problem) << c.text.toStdString();
}

TEST(NameProblem, LengthCountsThePreparedText) {
  // Nine repeats make 81 characters, and the cut to 80 drops the final space, so the text ends in
  // a letter and trimming can't shorten it.
  const QString eighty = u"Blue pen "_s.repeated(9).left(80);
  EXPECT_EQ(nameProblem(eighty, u"Item"_s), std::nullopt);
  EXPECT_EQ(nameProblem(eighty + u'x', u"Item"_s), u"Item can be at most 80 characters."_s);
  // A run of spaces inside counts as one character.
  EXPECT_EQ(nameProblem(u"  "_s + eighty.left(79) + u"     n "_s, u"Item"_s),
            u"Item can be at most 80 characters."_s);
  // Outer spaces are dropped and the inner run shrinks to one: 78 + 1 + 1 = 80, just allowed. With
  // 79 characters in front it is 81.
  EXPECT_EQ(nameProblem(u"  "_s + eighty.left(78) + u"     n "_s, u"Item"_s), std::nullopt);
  EXPECT_EQ(nameProblem(u"test"_s, u"Item"_s), u"Enter a real item, in words."_s);
}

TEST(DateBounds, BirthDateFieldsEndToday) {
  test::FrozenClock clock(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
  struct Case {
    QString key, label;
    bool birth;
  };
  // Either the key or the label can mark a birth date. "student_dob" doesn't, so the key isn't
  // searched for "dob" as a part.
  const Case cases[] = {{u"dob"_s, u"Born"_s, true},
                        {u"student_dob"_s, u"Born"_s, false},
                        {u"dateOfBirth"_s, u"Born"_s, true},
                        {u"x"_s, u"Date of Birth"_s, true},
                        {u"x"_s, u"DOB"_s, true},
                        {u"birthdate"_s, u""_s, true},
                        {u"joined"_s, u"Joining date"_s, false}};
  for (const auto &c : cases)
    EXPECT_EQ(dateCeiling(c.key, c.label), c.birth ? QDate(2026, 6, 1) : QDate(2100, 1, 1))
        << c.key.toStdString();
  EXPECT_EQ(dateFloor(), QDate(1900, 1, 1));
}

TEST(DateBounds, OpeningDateIsClamped) {
  test::FrozenClock clock(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
  const QDate today(2026, 6, 1);
  const QDateTime todayMidnight(today, QTime(0, 0));
  EXPECT_EQ(dateInitial(u"2027-01-01"_s, dateFloor(), today), todayMidnight);
  EXPECT_EQ(dateInitial(u"not a date"_s, dateFloor(), today), todayMidnight);
  EXPECT_EQ(dateInitial(u"1850-03-04"_s, dateFloor(), QDate(2100, 1, 1)),
            QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
  EXPECT_EQ(dateInitial(u"2010-05-06"_s, dateFloor(), today), QDateTime(QDate(2010, 5, 6), QTime(0, 0)));
  // The fallback is the present moment, and a ceiling in 2100 leaves its 10:00 in place. With
  // today's midnight as the ceiling, as above, 10:00 is too late and becomes 00:00.
  EXPECT_EQ(dateInitial(u""_s, dateFloor(), QDate(2100, 1, 1)), QDateTime(today, QTime(10, 0)));
}
