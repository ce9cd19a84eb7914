#include "core/academic/exam_counts.h"

#include "core/academic/json_read.h"
#include "core/values/bounded_number.h"

#include <cmath>

namespace kavrel::academic {

// Counts past ±kMaxCount read as unreadable: a uint64 of 2^64-1 must not read as -1, and
// sums over sections must not wrap.
qint64 countOf(const Json &value) {
  if (value.is_number()) return boundedInt(value).value_or(0);
  if (value.is_null()) return 0;
  bool ok = false;
  const qint64 n = textOf(value).trimmed().toLongLong(&ok);
  return ok && std::llabs(n) <= kMaxCount ? n : 0;
}

} // namespace kavrel::academic
