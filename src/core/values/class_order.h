#pragma once
// Teaching order of classes: Nursery, LKG and UKG first, then by the number in the class name
// (else its level), then by level and name. Sections follow the order of their classes.
#include "core/values/json.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace kavrel {

using TeachingKeyPart = std::variant<qint64, QString>;
using TeachingKey = std::vector<TeachingKeyPart>;

// The integer a level stands for: a number's integer part, else the trimmed text read as an
// integer; anything else gives nothing.
std::optional<qint64> intOf(const Json &value);

// The first run of ASCII digits in `text`, at most nine of them, as a number.
std::optional<qint64> firstNumberIn(const QString &text);

TeachingKey classTeachingKey(const QString &name, const Json &level);
int compareTeachingKeys(const TeachingKey &a, const TeachingKey &b);
int compareClasses(const Json &a, const Json &b);

std::vector<Json> classesInOrder(const std::vector<Json> &classes);

// The class a section is chosen under: its own, or for a section that stands in no class (a
// college's batch is its own class) one named by the class name its row gives.
QString classOfSection(const Json &section);
// The classes the sections of no class stand under, one for each class name (id: classOfSection,
// name), in the order the sections come.
std::vector<Json> namedClassesOf(const std::vector<Json> &sections);
// The class name a class of namedClassesOf stands for; nothing for a class of the school's own.
std::optional<QString> namedClassName(const QString &classId);
std::vector<Json> inClassOrder(const std::vector<Json> &sections, const std::vector<Json> &classes);

} // namespace kavrel
