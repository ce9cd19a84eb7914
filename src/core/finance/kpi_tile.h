#pragma once
// One KPI tile of a record list: a label and the text it shows for the merged rows in scope.
#include "core/values/json.h"

#include <QString>
#include <functional>
#include <vector>

namespace kavrel::finance {

struct KpiTile {
  QString label;
  std::function<QString(const std::vector<Json> &rows)> value;
};

} // namespace kavrel::finance
