#pragma once
// The "Class" then "Section" choices that the grid screens pick with: classes as received,
// the class's sections by name in character order, each labelled "Section " and its name.
#include "core/values/json.h"
#include "core/values/kv_rules.h"

#include <optional>
#include <vector>

namespace kavrel::exams {

std::vector<Choice> classChoices(const Json &classes);
std::vector<Choice> sectionChoices(const Json &sections, const std::optional<QString> &classId);

} // namespace kavrel::exams
