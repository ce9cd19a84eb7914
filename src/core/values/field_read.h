#pragma once
// Reading one member of a record or reply: the readers every rule file shares.
#include "core/values/json.h"

#include <optional>
#include <vector>

namespace kavrel {

// The member `key` as text (textOf): "" when the value is not a map, lacks the key or holds null.
QString fieldText(const Json &map, const char *key);
// The member read as a number (readNumber: numbers and numeric text); nothing otherwise.
std::optional<double> fieldNumber(const Json &map, const char *key);

// The maps of a list, in order, passing over anything else; nothing when it is not a list.
std::vector<Json> objectsIn(const Json &list);

} // namespace kavrel
