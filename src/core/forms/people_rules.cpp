/*
 * Holds the small text and record rules used in handling staff and student data: names, roles,
 * choices, profiles and sign-in details. The functions keep no state besides their compiled
 * patterns, and they return new values, so the records passed in stay unchanged.
 */
#include "core/forms/people_rules.h"

#include "core/forms/entity_form.h"

#include <QRegularExpression>

namespace kavrel {

// "  Anna Maria Lopez " gives first "Anna" and last "Maria Lopez"; blank text gives an empty first
// name and no last name.
NameParts splitName(const QString &fullName) {
  static const QRegularExpression space(u"\\s+"_s);
  QStringList words = fullName.trimmed().split(space, Qt::SkipEmptyParts);
  NameParts parts;
  if (words.isEmpty()) return parts;
  parts.first = words.takeFirst();
  if (!words.isEmpty()) parts.last = words.join(u' ');
  return parts;
}

// The first matching test decides, so the order matters: "HR Accountant" becomes "accountant", and
// "HR Teacher" becomes "hr". Text that matches nothing, empty text included, is "staff".
QString mapMemberRole(const QString &text) {
  // "hr" only as a word of its own: "Chris" or "Three" is no HR title
  static const QRegularExpression hrWord(u"(?<![a-z0-9])hr(?![a-z0-9])"_s);
  const QString t = text.toLower();
  if (t.contains(u"account"_s)) return u"accountant"_s;
  if (hrWord.match(t).hasMatch()) return u"hr"_s;
  if (t.contains(u"human"_s)) return u"hr"_s;
  if (t.contains(u"teacher"_s)) return u"teacher"_s;
  if (t.contains(u"faculty"_s) || t.contains(u"principal"_s)) return u"teacher"_s;
  return u"staff"_s;
}

QStringList staffList(const Json &value) {
  QStringList out;
  if (!value.is_array()) return out;
  for (const auto &item : value) {
    const QString t = formText(item);
    if (!t.isEmpty()) out << t;
  }
  return out;
}

std::optional<QString> pickChoice(const Json &value, const QStringList &choices) {
  const QString t = formText(value);
  // The first match is returned in the list's own spelling, so a stored "MALE" comes back as
  // "Male" if the list has it so.
  for (const auto &c : choices)
    if (c.compare(t, Qt::CaseInsensitive) == 0) return c;
  return std::nullopt;
}

std::optional<QString> pickOrStored(const Json &value, const QStringList &choices) {
  if (auto c = pickChoice(value, choices)) return c;
  const QString t = formText(value);
  return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QString recordPersonName(const Json &record) {
  // A missing or null part counts as empty, and the outer trim then removes the space left over:
  // "Ana" with a null last name gives "Ana".
  auto part = [&](const char *key) {
    if (!record.is_object()) return QString();
    const Json v = record.value(key, Json());
    return v.is_null() ? QString() : textOf(v);
  };
  return QString(part("first_name") + u" "_s + part("last_name")).trimmed();
}

Json profileOf(const Json &record) {
  if (record.is_object()) {
    auto it = record.find("profile");
    if (it != record.end() && it->is_object()) return *it;
  }
  return Json::object();
}

bool isEmailAddress(const QString &text) {
  static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
  return pattern.match(text).hasMatch();
}

// Needs an object, since value() throws on any other kind of Json. Only a boolean true under
// `emailed` adds the note; a text "true" does not.
QString madeSignIn(const Json &account) {
  // a login that already signed in is handed no password: it keeps the one it has
  const QString password = formText(account.value("temp_password", Json()));
  QString out = formText(account, "email") + (password.isEmpty() ? u", with its own password"_s : u", password "_s + password);
  if (account.value("emailed", Json()) == Json(true)) out += u" (also emailed)"_s;
  return out;
}

} // namespace kavrel
