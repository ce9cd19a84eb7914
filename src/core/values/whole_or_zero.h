#pragma once
#include "core/values/json.h"

namespace kavrel {

// A JSON number cut to a whole one, or a text of a whole number (trimmed, "12" but not "12.5");
// 0 for anything else. For counts and orders the server may send either way.
qint64 wholeOrZero(const Json &v);

} // namespace kavrel
