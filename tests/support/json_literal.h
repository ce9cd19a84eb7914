#pragma once
// A test's JSON literal, parsed as the server's replies are; a typo in one throws.
#include "core/values/json.h"

namespace kavrel::test {

inline Json J(const char *text) { return Json::parse(text); }

} // namespace kavrel::test
