/*
 * Picks how many tiles share a line; without tiles it is still 1.
 */
#include "core/values/family_format.h"

#include <algorithm>
#include <cmath>

namespace kavrel {

int countTilesPerLine(int tiles, double width) {
  if (tiles <= 0) return 1;
  if (width > 560) return std::min(tiles, 4);
  return tiles == 3 ? 3 : 2;
}

} // namespace kavrel
