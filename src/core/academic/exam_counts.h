#pragma once
// The integer rule of the exam screens: a number truncated, a text parsed as a whole number,
// anything unreadable or past ±kMaxCount 0.
#include "core/values/json.h"

namespace kavrel::academic {

qint64 countOf(const Json &value);

} // namespace kavrel::academic
