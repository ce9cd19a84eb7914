/*
 * Turns status codes into words for the screen. statusWords looks in a fixed table first and
 * leaves other codes to titleCase; shownCode decides whether a text is a code at all, and choice
 * lists are built through statusWords too.
 */
#include "core/values/status_words.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace kavrel {

namespace {
// Codes whose words are not their title case: abbreviations and the codes that read as a phrase.
const QHash<QString, QString> &table() {
  // Keys must be lower case, because the lookup lower-cases the code: "Upi" and "UPI" both find
  // "upi".
  static const QHash<QString, QString> words = {
      {QStringLiteral("upi"), QStringLiteral("UPI")},
      {QStringLiteral("neft"), QStringLiteral("NEFT")},
      {QStringLiteral("rtgs"), QStringLiteral("RTGS")},
      {QStringLiteral("imps"), QStringLiteral("IMPS")},
      {QStringLiteral("dd"), QStringLiteral("DD")},
      {QStringLiteral("emi"), QStringLiteral("EMI")},
      {QStringLiteral("pdf"), QStringLiteral("PDF")},
      {QStringLiteral("cbse"), QStringLiteral("CBSE")},
      {QStringLiteral("icse"), QStringLiteral("ICSE")},
      {QStringLiteral("tc"), QStringLiteral("TC")},
      {QStringLiteral("id"), QStringLiteral("ID")},
      {QStringLiteral("in_progress"), QStringLiteral("In Progress")},
      {QStringLiteral("not_started"), QStringLiteral("Not Started")},
      {QStringLiteral("on_leave"), QStringLiteral("On Leave")},
      {QStringLiteral("half_day"), QStringLiteral("Half Day")},
  };
  return words;
}
} // namespace

QString titleCase(const QString &text) {
  QString out;
  out.reserve(text.size());
  bool start = true;
  for (QChar c : text) {
    // Done before the space test, so that an underscore also starts a new word. Later letters keep
    // their case: "partly_PAID" gives "Partly PAID".
    if (c == u'_') c = u' ';
    if (c.isSpace()) {
      start = true;
      out += c;
      continue;
    }
    out += start ? c.toUpper() : c;
    start = false;
  }
  return out;
}

QString statusWords(const QString &code) {
  const QString key = code.trimmed();
  if (key.isEmpty()) return {};
  const auto known = table().constFind(key.toLower());
  // The fallback takes the trimmed code in its own case, not the lower-cased lookup key.
  return known != table().constEnd() ? *known : titleCase(key);
}

QString shownCode(const QString &text) {
  // Only lower-case words joined by single underscores count as a code. "bank_transfer" becomes
  // "Bank Transfer", while "Paid by cash" and "grade_10" come back untouched, outer spaces
  // included.
  static const QRegularExpression code(u"^[a-z]+(?:_[a-z]+)*$"_s);
  return code.match(text.trimmed()).hasMatch() ? statusWords(text) : text;
}

std::vector<Choice> codeChoices(const QStringList &codes) {
  std::vector<Choice> out;
  out.reserve(size_t(codes.size()));
  // Keeps the raw code beside its words, in the given order, with duplicates kept.
  for (const QString &code : codes) out.push_back({code, statusWords(code)});
  return out;
}

} // namespace kavrel
