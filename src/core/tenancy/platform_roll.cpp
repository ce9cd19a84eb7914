/*
 * Builds the request bodies for students and staff from typed form values, and turns stored
 * records into text for display. Create bodies leave out blank optional fields, whereas update
 * bodies send them as null so that a cleared field is really emptied. No body is validated here:
 * required fields are sent even when blank. The display helpers drop empty values, so rows and
 * names carry no gaps.
 */
#include "core/tenancy/platform_roll.h"

#include "core/values/field_read.h"

#include <QRegularExpression>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// A key missing from the form reads the same as an empty field.
QString typed(const RollValues &v, const char *key) { return v.value(QString::fromLatin1(key)).trimmed(); }

// The key with its trimmed value, or nothing when that is empty.
void putIfAny(Json &body, const RollValues &v, const char *key) {
  const QString t = typed(v, key);
  if (!t.isEmpty()) body[key] = ss(t);
}

// The key with its trimmed value, or null when that is empty, so the server clears it.
void putOrNull(Json &body, const RollValues &v, const char *key) {
  const QString t = typed(v, key);
  body[key] = t.isEmpty() ? Json() : Json(ss(t));
}

QString orDefault(const QString &text, const QString &fallback) { return text.isEmpty() ? fallback : text; }

} // namespace

QString rollText(const Json &row, const char *key) { return fieldText(row, key).trimmed(); }

QString rollNameOf(const Json &row) {
  QStringList parts;
  for (const char *key : {"first_name", "last_name"})
    if (const QString t = rollText(row, key); !t.isEmpty()) parts << t;
  return parts.join(u' ');
}

Json studentCreateBody(const RollValues &v) {
  Json body = Json::object();
  // Sent even when blank, unlike the optional fields in the loop below.
  body["admission_no"] = ss(typed(v, "admission_no"));
  body["first_name"] = ss(typed(v, "first_name"));
  for (const char *key : {"last_name", "gender", "date_of_birth", "roll_no", "section_id"})
    putIfAny(body, v, key);
  return body;
}

Json studentUpdateBody(const RollValues &v) {
  Json body = Json::object();
  // `admission_no` is not part of an update, so a value typed for it is not sent.
  body["first_name"] = ss(typed(v, "first_name"));
  for (const char *key : {"last_name", "gender", "date_of_birth", "roll_no", "section_id"})
    putOrNull(body, v, key);
  // Status cannot be cleared: a blank one goes as "active" rather than null.
  body["status"] = ss(orDefault(typed(v, "status"), u"active"_s));
  return body;
}

Json staffCreateBody(const RollValues &v) {
  Json body = Json::object();
  body["employee_no"] = ss(typed(v, "employee_no"));
  body["first_name"] = ss(typed(v, "first_name"));
  putIfAny(body, v, "last_name");
  // A blank designation becomes "Teacher" on create and on update alike.
  body["designation"] = ss(orDefault(typed(v, "designation"), u"Teacher"_s));
  putIfAny(body, v, "email");
  putIfAny(body, v, "phone");
  return body;
}

Json staffUpdateBody(const RollValues &v) {
  Json body = Json::object();
  body["first_name"] = ss(typed(v, "first_name"));
  putOrNull(body, v, "last_name");
  body["designation"] = ss(orDefault(typed(v, "designation"), u"Teacher"_s));
  putOrNull(body, v, "email");
  putOrNull(body, v, "phone");
  body["status"] = ss(orDefault(typed(v, "status"), u"active"_s));
  return body;
}

// Uses the same fallback as staffUpdateBody, so a row without a status opens as "active" and saves
// as "active".
QString staffFormStatus(const Json &row) { return orDefault(rollText(row, "status"), u"active"_s); }

QString humaniseKey(const QString &key) {
  static const QRegularExpression runs(u"[_-]+"_s);
  static const QRegularExpression camel(u"([a-z0-9])([A-Z])"_s);
  QString t = key;
  // The camel-case split has to run before the lowercasing, which erases the boundaries it looks
  // for. "bloodGroup__type" becomes "bloodGroup type", then "blood Group type", and finally "Blood
  // group type".
  t.replace(runs, u" "_s);
  t.replace(camel, u"\\1 \\2"_s);
  t = t.toLower();
  if (!t.isEmpty()) t[0] = t[0].toUpper();
  return t;
}

QString showProfileValue(const Json &value) {
  if (value.is_null()) return {};
  if (value.is_boolean()) return value.get<bool>() ? u"Yes"_s : u"No"_s;
  if (value.is_array()) {
    QStringList items;
    // Items go through this same method, so nested lists are flattened into the text and blank
    // items vanish: ["Chess", null, true] reads "Chess, Yes".
    for (const Json &item : value)
      if (const QString t = showProfileValue(item); !t.isEmpty()) items << t;
    return items.join(u", "_s);
  }
  if (value.is_object()) {
    // An empty object counts as blank, which lets profileRows leave out its row.
    if (value.empty()) return {};
    // Values inside an object do not go through this method, so the Yes/No wording and the
    // dropping of blanks do not apply to them.
    QStringList pairs;
    for (auto it = value.begin(); it != value.end(); ++it)
      pairs << qs(it.key()) + u": "_s + (it->is_string() ? qs(it->get<std::string>()) : textOf(*it));
    return u"{"_s + pairs.join(u", "_s) + u"}"_s;
  }
  return textOf(value);
}

QList<QPair<QString, QString>> profileRows(const Json &record) {
  QList<QPair<QString, QString>> rows;
  const Json profile = record.is_object() ? record.value("profile", Json()) : Json();
  if (profile.is_object())
    for (auto it = profile.begin(); it != profile.end(); ++it)
      if (const QString shown = showProfileValue(*it); !shown.isEmpty()) rows.append({humaniseKey(qs(it.key())), shown});
  // Guarantees at least one row, also when every profile value was blank.
  if (rows.isEmpty()) rows.append({u"Profile"_s, u"Nothing recorded"_s});
  return rows;
}

QString ageSuffix(const QString &dateText, const QDate &today) {
  // Only the first ten characters are read, so a full timestamp works too; a shorter text is
  // refused on the next line.
  const QDate born = parseIsoDate(dateText.trimmed().left(10)).value_or(QDate());
  if (!born.isValid() || dateText.trimmed().size() < 10) return {};
  int years = today.year() - born.year();
  // Takes a year off until the birthday is reached: a birth year 15 before this one with the
  // birthday next month gives 14. Someone born on 29 February turns a year older on 1 March in
  // common years.
  if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day())) --years;
  // A birth date in the future gives a negative age and no suffix; 0 is still shown.
  if (years < 0 || years >= 130) return {};
  return u" ("_s + QString::number(years) + u" yrs)"_s;
}

QHash<QString, QString> classNameMap(const std::vector<Json> &classes) {
  QHash<QString, QString> names;
  for (const Json &c : classes)
    if (c.is_object()) names.insert(fieldText(c, "id"), fieldText(c, "name"));
  return names;
}

QString sectionLabel(const Json &section, const QHash<QString, QString> &classNames) {
  const QString name = fieldText(section, "name");
  const auto cls = classNames.constFind(fieldText(section, "class_id"));
  // Without a known class the label is "Section A"; with one it is, for instance, "Class 5 – A".
  if (cls == classNames.constEnd()) return u"Section "_s + name;
  return *cls + u" – "_s + name;
}

QString choiceLabel(const QString &value) {
  // This return also keeps t[0] below from indexing an empty text.
  if (value.isEmpty()) return u"—"_s;
  QString t = value;
  t.replace(u'_', u' ');
  // Only the first letter changes, so "on_leave" reads "On leave"; unlike humaniseKey, the other
  // letters keep their case.
  t[0] = t[0].toUpper();
  return t;
}

} // namespace kavrel
