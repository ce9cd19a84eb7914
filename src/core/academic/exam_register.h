#pragma once
// The exam attendance register: its rows, its pages and the order of its candidates.
#include "core/values/json.h"

#include <vector>

namespace kavrel::academic {

QStringList registerColumns();
// Serial numbers run on across pages.
QStringList registerRow(const Json &candidate, int serial);

// Pages of rows (each a list): the first holds up to `firstSize`, every later one up to `laterSize`.
std::vector<Json> paginateRegister(const Json &candidates, int firstSize, int laterSize);

// "Roll No" numerically (unreadable last), "Admission No" as text, anything else by name.
Json sortCandidates(const Json &candidates, const QString &order);

} // namespace kavrel::academic
