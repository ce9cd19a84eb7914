/*
 * Sorts classes and sections by comparing keys made of numbers and text, part by part.
 * classTeachingKey builds a class's key, and inClassOrder adds the section's name to the key of
 * its class. Sections without a class id get a made-up id, the prefix "named:" and their class
 * name, which classOfSection builds, namedClassesOf lists and namedClassName takes apart again;
 * the three must agree on that prefix.
 */
#include "core/values/class_order.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace kavrel {

namespace {

// A member as text; missing or null gives the empty text.
QString memberText(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return textOf(*it);
}

// Returns a reference, so the null for a missing member is a static that outlives the call. A
// member that is found lives as long as `row`.
const Json &memberOrNull(const Json &row, const char *key) {
  static const Json null;
  if (!row.is_object()) return null;
  auto it = row.find(key);
  return it == row.end() ? null : *it;
}

QString partText(const TeachingKeyPart &p) {
  if (const auto *n = std::get_if<qint64>(&p)) return QString::number(*n);
  return std::get<QString>(p);
}

TeachingKey keyOfClass(const Json &cls) {
  return classTeachingKey(memberText(cls, "name"), memberOrNull(cls, "level"));
}

} // namespace

// A number 5.9 gives 5, while the text "5.9" gives nothing. A null value reads as the text "null"
// and so gives nothing too.
std::optional<qint64> intOf(const Json &value) {
  if (value.is_number()) return readWhole(value);
  bool ok = false;
  const qint64 n = textOf(value).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

std::optional<qint64> firstNumberIn(const QString &text) {
  qsizetype i = 0;
  while (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9'))
    ++i;
  if (i == text.size()) return std::nullopt;
  qint64 n = 0;
  // Nine digits stay far below the limit of qint64, so the sum cannot overflow; "1234567890" gives
  // 123456789.
  for (int taken = 0; i < text.size() && taken < 9 && text[i] >= u'0' && text[i] <= u'9'; ++i, ++taken)
    n = n * 10 + (text[i].unicode() - u'0');
  return n;
}

// The key is number, rank, level, name. Nursery, LKG and UKG keep number 0 with ranks 0 to 2,
// whatever their level. "Class 5" gets 5 and rank 3, and a name without digits takes its level as
// the number. With neither, the key starts 0, 3 and sorts after UKG and before Class 1.
TeachingKey classTeachingKey(const QString &name, const Json &level) {
  const QString lower = name.trimmed().toLower();
  qint64 rank = 3;
  if (lower == u"nursery")
    rank = 0;
  else if (lower == u"lkg")
    rank = 1;
  else if (lower == u"ukg")
    rank = 2;
  const auto lv = intOf(level);
  qint64 number = 0;
  if (rank == 3) {
    if (auto digits = firstNumberIn(name))
      number = *digits;
    else if (lv)
      number = *lv;
  }
  return {number, rank, lv.value_or(0), name};
}

// Two numbers compare by value; a number against text compares as text, so 10 comes before "9".
// When one key is the start of the other, the shorter comes first.
int compareTeachingKeys(const TeachingKey &a, const TeachingKey &b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto *x = std::get_if<qint64>(&a[i]);
    const auto *y = std::get_if<qint64>(&b[i]);
    int c = 0;
    if (x && y)
      c = *x < *y ? -1 : (*x > *y ? 1 : 0);
    else
      c = partText(a[i]).compare(partText(b[i]));
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int compareClasses(const Json &a, const Json &b) { return compareTeachingKeys(keyOfClass(a), keyOfClass(b)); }

std::vector<Json> classesInOrder(const std::vector<Json> &classes) {
  std::vector<Json> out = classes;
  // The sort is stable, so classes with equal keys keep the order they came in.
  std::stable_sort(out.begin(), out.end(),
                   [](const Json &a, const Json &b) { return compareClasses(a, b) < 0; });
  return out;
}

std::vector<Json> inClassOrder(const std::vector<Json> &sections, const std::vector<Json> &classes) {
  QHash<QString, const Json *> byId;
  for (const auto &c : classes) {
    // The map points into `classes`, which must stay unchanged while the keys are built. When two
    // classes share an id, the later one is used.
    byId.insert(memberText(c, "id"), &c);
  }
  const Json none = Json::object();
  auto keyOf = [&](const Json &section) {
    // A section whose class is not found takes the key of an empty map, 0, 3, 0 and no name, and
    // so sorts after UKG and before Class 1.
    const Json *cls = byId.value(memberText(section, "class_id"), &none);
    TeachingKey key = keyOfClass(*cls);
    key.emplace_back(memberText(section, "name"));
    return key;
  };
  std::vector<Json> out = sections;
  std::stable_sort(out.begin(), out.end(),
                   [&](const Json &a, const Json &b) { return compareTeachingKeys(keyOf(a), keyOf(b)) < 0; });
  return out;
}

// a class that stands for the class name of sections of no class
const QString namedPrefix = QStringLiteral("named:");

QString classOfSection(const Json &section) {
  const QString own = memberText(section, "class_id");
  return own.isEmpty() ? namedPrefix + memberText(section, "class_name") : own;
}

std::optional<QString> namedClassName(const QString &classId) {
  if (!classId.startsWith(namedPrefix)) return std::nullopt;
  return classId.mid(namedPrefix.size());
}
std::vector<Json> namedClassesOf(const std::vector<Json> &sections) {
  std::vector<Json> out;
  QSet<QString> seen;
  for (const Json &s : sections) {
    if (!memberText(s, "class_id").isEmpty()) continue;
    const QString id = classOfSection(s);
    if (seen.contains(id)) continue;
    seen.insert(id);
    const QString name = memberText(s, "class_name");
    // A blank class name is shown as "Class", but its id remains the bare prefix, so
    // namedClassName gives back the empty text.
    out.push_back(Json{{"id", id.toStdString()}, {"name", (name.isEmpty() ? u"Class"_s : name).toStdString()}});
  }
  return out;
}

} // namespace kavrel
