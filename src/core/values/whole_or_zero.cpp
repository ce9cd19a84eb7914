/*
 * Reads a whole number leniently, so a missing, malformed or overflowing value counts as 0 instead
 * of throwing.
 */
#include "core/values/whole_or_zero.h"

namespace kavrel {

qint64 wholeOrZero(const Json &v) {
  if (v.is_number()) return readWhole(v).value_or(0);
  if (v.is_string()) {
    bool ok = false;
    const qint64 n = qs(v.get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? n : 0;
  }
  return 0;
}

} // namespace kavrel
