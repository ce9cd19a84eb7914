#pragma once
// The dues of a demand notice: what a student still owes for a window of months of one
// academic year, with the dues from before it when asked, optionally merged by fee head.
#include "core/values/models.h"

#include <QDate>
#include <optional>
#include <vector>

namespace kavrel::fees {

struct DemandLine {
  double amount = 0;
  std::optional<QString> due;
  QString title;
};

// "April" is 0, "March" 11; -1 for any other text.
int academicMonthIndex(const QString &monthName);
// The year the session starts in ("2026-27" gives 2026); none when it names no year.
std::optional<int> sessionStartYear(const QString &session);

// `month` and `tillMonth` are month names of the academic year starting in April of `startYear`.
std::vector<DemandLine> demandLines(const std::vector<Invoice> &invoices, bool combined, const QString &month,
                                    bool previousDues, const QString &tillMonth, int startYear);

} // namespace kavrel::fees
