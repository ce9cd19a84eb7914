#include "core/academic/exam_counts.h"

#include "core/academic/json_read.h"

#include <cmath>
#include <limits>

namespace kavrel::academic {

qint64 countOf(const Json &value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_unsigned()) return qint64(std::min<quint64>(value.get<quint64>(), INT64_MAX));
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0;
    return qint64(std::trunc(v));
  }
  if (value.is_null()) return 0;
  bool ok = false;
  const qint64 n = textOf(value).trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

} // namespace kavrel::academic
