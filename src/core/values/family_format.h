#pragma once
// How the family screens' counting tiles share a line (fmtMark and gradeTone: platform_format.h).
#include "core/values/json.h"
#include "core/values/kv.h"

namespace kavrel {

// Tiles a line of the counting tiles at `width` points.
int countTilesPerLine(int tiles, double width);

} // namespace kavrel
