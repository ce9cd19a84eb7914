/*
 * Writes fixed digits first, then strips trailing zeros, the bare point and a minus left on zero.
 */
#include "core/values/number_cell.h"

#include "core/values/json.h"

#include <cmath>

namespace kavrel {

QString numberCell(double x) {
  if (!std::isfinite(x)) return u"0"_s;
  QString text = fixedText(x, x == std::round(x) ? 0 : 2); // exact digits at any size
  // Without the point test, "100" would shrink to "1".
  while (text.contains(u'.') && text.endsWith(u'0'))
    text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  if (text == u"-0"_s) text = u"0"_s;
  return text;
}

} // namespace kavrel
