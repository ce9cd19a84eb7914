#pragma once
// The one grading of a mark, for every reader of it (results, report cards, merit lists, the
// analysis, marks, the portfolio, assignment grades): the exam's own scheme while it is switched
// on, else the school's default scheme that is switched on, else the built-in nine-point table.
#include "service/db.h"
#include "service/http.h"

#include <optional>
#include <vector>

namespace kavrel::standin::grading {

struct Band {
  double from; // the lowest percentage of the band
  QString letter;
};

struct Scale {
  std::optional<QString> name; // none: the built-in table
  std::vector<Band> bands;     // highest first
  QString letterFor(double pct) const;
};

// The school's default scheme (enabled), else the built-in table.
Scale schoolScale(Db &db, const QString &schoolId);
// The scheme an exam names (its `grading_scheme_id`, when that scheme is enabled), else the school's.
Scale examScale(Db &db, const QString &schoolId, const Json &exam);

} // namespace kavrel::standin::grading
