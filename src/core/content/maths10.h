#pragma once
// The class-ten rule behind the student's "Maths 10" module.
#include "core/values/json.h"

#include <optional>

namespace kavrel {

// True, false, or none when the class name cannot tell.
std::optional<bool> isClassTen(const std::optional<QString> &className);
// The maths page shows unless the profile's class is known not to be class ten; a failed
// profile read (none) shows it too.
bool showsMaths10(const std::optional<Json> &profile);

} // namespace kavrel
