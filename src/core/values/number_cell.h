#pragma once
#include <QString>

namespace kavrel {

// A figure in a table cell: a whole number without a point, else at most two decimals
// (ties away from zero on the exact value) with trailing zeros removed; "0" for NaN and the
// infinities, and never "-0".
QString numberCell(double x);

} // namespace kavrel
