#pragma once
// A leaver is paid once. When the full and final settlement pays the salary of the last month's
// days, that month's payslip, still pending, is not paid as well; once the leaving is completed,
// no payslip of a month after the last working day is paid. Such a payslip stays, as the
// employee's other records do, but counts neither as pending nor as paid: Pay month skips it,
// paying it alone is refused, and the register, the runs, the HR Overview and the files leave
// it out of what the month pays.
#include "records/desk_rows.h"
#include "service/routes.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>

namespace kavrel::standin {

// Why a leaver's pending payslip of a month is not paid through payroll.
struct LeaverHold {
  bool settled = false; // the settlement pays the month; else the month lies after the last working day
  QString sentence;     // what refusing to pay it says
};

// The employees whose pending payslip of `month` (yyyy-MM) is held, with why.
inline QHash<QString, LeaverHold> heldLeavers(Db &db, const QString &school, const QString &month) {
  QHash<QString, LeaverHold> out;
  for (const DeskRow &row : deskRows(db, school, "staff_exit")) {
    const QString status = valueText(row.data.value("status", Json()));
    if (status == u"withdrawn") continue;
    const QString staff = valueText(row.data.value("staff_id", Json()));
    const QString last = valueText(row.data.value("last_working_day", Json())).left(10);
    if (last.left(7) == month) {
      const Json settlement = row.data.value("settlement", Json());
      if (!settlement.is_object()) continue;
      for (const Json &line : settlement.value("lines", Json::array()))
        if (line.is_object() && valueText(line.value("key", Json())) == u"salary" &&
            valueText(line.value("kind", Json())) == u"payable" && valueNumber(line.value("amount", Json())).value_or(0) > 0)
          out.insert(staff, {true, QStringLiteral("This payslip was settled in the full and final settlement.")});
    } else if (status == u"completed" && !last.isEmpty() && last.left(7) < month) {
      const QDate day = QDate::fromString(last, Qt::ISODate);
      const QString name = valueText(row.data.value("name", Json()));
      out.insert(staff, {false, (name.isEmpty() ? QStringLiteral("This employee") : name) + QStringLiteral("'s last working day was ") +
                                    (day.isValid() ? QLocale::c().toString(day, QStringLiteral("d MMM yyyy")) : last) +
                                    QStringLiteral("; a payslip of a later month is not paid.")});
    }
  }
  return out;
}

// Those of them whose month the settlement pays.
inline QSet<QString> settledLeavers(Db &db, const QString &school, const QString &month) {
  QSet<QString> out;
  const QHash<QString, LeaverHold> held = heldLeavers(db, school, month);
  for (auto it = held.begin(); it != held.end(); ++it)
    if (it->settled) out.insert(it.key());
  return out;
}

// Whether a payslip (its data and its employee) is held: a paid one never is.
inline bool heldSlip(const QHash<QString, LeaverHold> &held, const QString &staff, const Json &slip) {
  return held.contains(staff) && valueText(slip.value("status", Json())) != u"paid";
}

} // namespace kavrel::standin
