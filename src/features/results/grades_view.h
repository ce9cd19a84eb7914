#pragma once
// A student's published exam results as families see them: one card per result row, and the
// summary figures over the rows (overall share of marks, the best row).
#include "core/values/json.h"

#include <QWidget>
#include <optional>
#include <vector>

namespace kavrel::results {

// Marks over maximum as a whole percentage (halves away from zero); 0 without a maximum above 0.
int rowPct(const Json &row);

struct BestRow {
  QString label;
  int pct = 0;
};
struct GradeStats {
  std::optional<BestRow> best;
  int count = 0;
  int overallPct = 0; // from the sums of marks and maxima, not a mean of the rows
};
GradeStats gradeStats(const std::vector<Json> &rows);

// "unit_test" -> "Unit test".
QString examTypeLabel(const QString &code);
// Rows latest exam date first; undated rows last, in their order.
std::vector<Json> rowsByDate(const std::vector<Json> &rows);

class ResultRows : public QWidget {
  Q_OBJECT
public:
  explicit ResultRows(const std::vector<Json> &rows, QWidget *parent = nullptr);
};

} // namespace kavrel::results
