// The name rules declared in models.h.
#include "core/values/models.h"

#include <QRegularExpression>
#include <QSet>

namespace kavrel {

namespace {

// Entries must be lower case without apostrophes, the form keyOf gives: "Ma'am" is looked up as
// "maam".
const QSet<QString> &titleWords() {
  static const QSet<QString> words{
      u"principal"_s, u"student"_s,       u"teacher"_s,    u"parent"_s,     u"guardian"_s,  u"staff"_s,
      u"admin"_s,     u"administrator"_s, u"superadmin"_s, u"accountant"_s, u"librarian"_s, u"driver"_s,
      u"mr"_s,        u"mrs"_s,           u"ms"_s,         u"miss"_s,       u"mx"_s,        u"dr"_s,
      u"prof"_s,      u"sir"_s,           u"madam"_s,      u"maam"_s,       u"smt"_s,       u"shri"_s,
      u"sri"_s,       u"master"_s};
  return words;
}

QStringList wordsOf(const QString &name) {
  static const QRegularExpression space(u"\\s+"_s);
  return name.split(space, Qt::SkipEmptyParts);
}

bool hasAsciiDigit(const QString &w) {
  return std::any_of(w.begin(), w.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Trims non-letters from both ends but keeps inner ones: "(O'Brien)," gives "O'Brien", and "Mr."
// gives "Mr", which the title list then catches. A word without letters gives "".
QString stripped(const QString &w) {
  qsizetype from = 0, to = w.size();
  while (from < to && !w[from].isLetter())
    ++from;
  while (to > from && !w[to - 1].isLetter())
    --to;
  return w.mid(from, to - from);
}

QString keyOf(const QString &s) { return s.toLower().remove(u'\''); }

// The stripped word, or nothing when the word can never be a name word.
std::optional<QString> candidate(const QString &word) {
  if (hasAsciiDigit(word)) return std::nullopt;
  QString s = stripped(word);
  if (s.isEmpty() || titleWords().contains(keyOf(s))) return std::nullopt;
  return s;
}

} // namespace

// The first pass takes the first candidate with a lower-case letter, which skips initials: "A K
// Sharma" gives "Sharma". The second pass serves names typed in capitals and needs three letters
// or more, so "RK SHARMA" gives "SHARMA". Because the passes run in turn, "ASHA Verma" gives
// "Verma".
std::optional<QString> nameWordOf(const QString &fullName) {
  const QStringList words = wordsOf(fullName);
  for (const QString &w : words) {
    auto s = candidate(w);
    if (s && std::any_of(s->begin(), s->end(), [](QChar c) { return c.isLower(); })) return s;
  }
  for (const QString &w : words) {
    auto s = candidate(w);
    if (s && s->size() > 2 &&
        std::all_of(s->begin(), s->end(), [](QChar c) { return c.isLetter() && c.isUpper(); }))
      return s;
  }
  return std::nullopt;
}

// Falls back to the first word as typed, even a title: "Dr. R K" gives "Dr.". A blank text comes
// back unchanged.
QString givenNameOf(const QString &fullName) {
  if (auto w = nameWordOf(fullName)) return *w;
  const QStringList words = wordsOf(fullName);
  return words.isEmpty() ? fullName : words.first();
}

// Has no such fallback: "Principal" alone is greeted with "Welcome", never by title.
QString greetingFor(const std::optional<QString> &fullName) {
  if (fullName)
    if (auto w = nameWordOf(*fullName)) return u"Hello, "_s + *w;
  return u"Welcome"_s;
}

} // namespace kavrel
