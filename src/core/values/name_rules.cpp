/*
 * Checks typed names and numbers and works out the bounds and opening moment of date pickers.
 * nameProblem tidies the text, then runs the private checks in a fixed order and returns at the
 * first failure, so the user gets one sentence at a time. The checks for placeholders, repeats and
 * runs look for lower-case letters only and need the lower-cased copy. dateInitial clamps to
 * whatever bounds it is given, and nothing is kept between calls except constant tables.
 */
#include "core/values/name_rules.h"

#include "core/values/clock.h"
#include "core/values/json.h"

#include <QRegularExpression>
#include <QSet>

namespace kavrel {

namespace {

constexpr int kMaxLength = 80;
constexpr int kMinLength = 2;

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Matches the whole text, not a part: "test" is refused while "Test tube" passes.
bool isPlaceholder(const QString &lower) {
  static const QSet<QString> words = {u"test"_s, u"testing"_s, u"dummy"_s, u"demo"_s, u"sample"_s, u"abc"_s,
                                      u"abcd"_s, u"xyz"_s,     u"xxx"_s,   u"asdf"_s, u"qwerty"_s, u"na"_s,
                                      u"n/a"_s,  u"nil"_s,     u"none"_s,  u"null"_s};
  return words.contains(lower);
}

// Spaces are dropped first, so "a a a" counts as "aaa". A single character is no repeat.
bool isOneCharRepeated(const QString &lower) {
  QString packed = lower;
  packed.remove(QRegularExpression(u"\\s"_s));
  if (packed.size() < 2) return false;
  for (QChar c : packed)
    if (c != packed[0]) return false;
  return true;
}

bool hasRefusedCharacter(const QString &text) {
  static const QString refused = u"@$%^*!?<>{}[]|\\~`=;\"_"_s;
  for (QChar c : text)
    if (refused.contains(c)) return true;
  return false;
}

// The same letter four times or more ("aaaa"), or a pair three times or more ("ababab"), anywhere
// in the text.
bool letterRun(const QString &lower) {
  static const QRegularExpression single(u"([a-z])\\1{3,}"_s);
  static const QRegularExpression pair(u"([a-z]{2})\\1{2,}"_s);
  return single.match(lower).hasMatch() || pair.match(lower).hasMatch();
}

// The lookarounds make the run a whole word, so "strengths" passes although it ends in consonants.
// "y" is left out of the class, which lets "rhythm" through, and short forms such as "Pvt Ltd" are
// under five letters.
bool vowellessWord(const QString &lower) {
  static const QRegularExpression re(u"(?<![a-z])[bcdfghjklmnpqrstvwxz]{5,}(?![a-z])"_s);
  return re.match(lower).hasMatch();
}

// Letters are joined across spaces, digits and signs before the search, so "as-df g" is found as
// "asdfg". Five neighbours in forward order are needed.
bool keyboardRun(const QString &lower) {
  QString letters;
  for (QChar c : lower)
    if (c >= u'a' && c <= u'z') letters.append(c);
  static const QString rows[] = {u"qwertyuiop"_s, u"asdfghjkl"_s, u"zxcvbnm"_s,
                                 u"abcdefghijklmnopqrstuvwxyz"_s};
  for (const QString &row : rows)
    for (qsizetype i = 0; i + 5 <= row.size(); ++i)
      if (letters.contains(row.mid(i, 5))) return true;
  return false;
}

} // namespace

// An empty text passes, so a required field needs its own check. Only the ends are trimmed: "12
// 34" is refused.
std::optional<QString> digitsProblem(const QString &text, const QString &label) {
  for (const QChar c : text.trimmed())
    if (c < u'0' || c > u'9') return label + u" can hold digits only"_s;
  return std::nullopt;
}

std::optional<QString> nameProblem(const QString &text, const QString &label) {
  const QString name = text.simplified();
  const QString lower = name.toLower();
  const QString words = u"Enter a real "_s + label.toLower() + u", in words."_s;
  const QString characters =
      label +
      u" can use letters, digits, spaces and . , - & ' ( ) / + # only, and starts with a letter or digit."_s;

  if (name.isEmpty()) return label + u" is required."_s;
  if (name.size() > kMaxLength)
    return label + u" can be at most "_s + QString::number(kMaxLength) + u" characters."_s;
  if (name.size() < kMinLength)
    return label + u" needs at least "_s + QString::number(kMinLength) + u" characters."_s;
  if (std::none_of(name.begin(), name.end(), isAsciiLetter)) return words;
  // Must come before the character checks, so that a filler word is answered with the request for
  // real words.
  if (isPlaceholder(lower)) return words;
  if (isOneCharRepeated(lower)) return words;
  if (hasRefusedCharacter(name)) return characters;
  if (!isAsciiLetter(name[0]) && !isAsciiDigit(name[0])) return characters;
  if (letterRun(lower) || vowellessWord(lower) || keyboardRun(lower)) return words;
  return std::nullopt;
}

QDate dateFloor() { return QDate(1900, 1, 1); }

bool isBirthDateField(const QString &key, const QString &label) {
  const QString k = key.toLower();
  const QString l = label.toLower();
  return k == u"dob" || k.contains(u"dateofbirth") || k.contains(u"birthdate") ||
         l.contains(u"date of birth") || l.contains(u"birth date") || l == u"dob";
}

QDate dateCeiling(const QString &key, const QString &label) {
  return isBirthDateField(key, label) ? Clock::today() : QDate(2100, 1, 1);
}

// Opens at the current value when it can be read, else at now. Both bounds are local midnights, so
// 14:05 on the last day lies past `hi` and comes back as 00:00 of that day.
QDateTime dateInitial(const QString &current, const QDate &first, const QDate &last) {
  QDateTime at = Clock::now();
  if (auto read = parseIsoDateTime(current)) at = read->toLocalTime();
  const QDateTime lo(first, QTime(0, 0));
  const QDateTime hi(last, QTime(0, 0));
  if (at < lo) return lo;
  if (at > hi) return hi;
  return at;
}

} // namespace kavrel
