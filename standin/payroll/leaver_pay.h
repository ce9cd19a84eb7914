#pragma once
// A leaver's last month is paid once: when the full and final settlement pays the salary of the
// last month's days, that month's payslip, still pending, is not paid as well. The payslip stays,
// as the employee's other records do.
#include "records/desk_rows.h"
#include "service/routes.h"

#include <QSet>

namespace kavrel::standin {

// The employees whose leaving, not withdrawn, holds a saved settlement paying a salary for
// `month` (yyyy-MM), the month of their last working day.
inline QSet<QString> settledLeavers(Db &db, const QString &school, const QString &month) {
  QSet<QString> out;
  for (const DeskRow &row : deskRows(db, school, "staff_exit")) {
    if (valueText(row.data.value("status", Json())) == u"withdrawn") continue;
    if (valueText(row.data.value("last_working_day", Json())).left(7) != month) continue;
    const Json settlement = row.data.value("settlement", Json());
    if (!settlement.is_object()) continue;
    for (const Json &line : settlement.value("lines", Json::array()))
      if (line.is_object() && valueText(line.value("key", Json())) == u"salary" &&
          valueText(line.value("kind", Json())) == u"payable" && valueNumber(line.value("amount", Json())).value_or(0) > 0)
        out.insert(valueText(row.data.value("staff_id", Json())));
  }
  return out;
}

} // namespace kavrel::standin
