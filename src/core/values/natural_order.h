#pragma once
// Natural order of labels and numbers typed by people: "Class 2 - A" before "Class 10 - A".
#include <QString>

namespace kavrel {

// Lower-cased runs of digits and of other characters compared in step, digit runs as numbers
// (as text when too long for a 64-bit integer); fewer runs first when all shared runs agree.
int naturalCompare(const QString &a, const QString &b);

} // namespace kavrel
