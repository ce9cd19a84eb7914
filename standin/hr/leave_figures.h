#pragma once
// Staff leave as the HR figures and the payroll read it: the leave settings through the Apply
// Leave form's own reading, each employee's allotment and what is left of it, a month's approved
// leave split into paid and unpaid days, and the month's loss of pay.
#include "features/hr/leave_balance.h"
#include "service/db.h"
#include "service/http.h"

#include <QSet>
#include <vector>

namespace kavrel::standin {

struct LeaveSettings {
  std::vector<hr::LeaveTypeDef> types; // the school's, else the built-in four; disabled ones kept
  std::optional<Json> allotments;      // the `leave_allotments` document as its reply carries it
};
LeaveSettings leaveSettings(Db &db, const QString &school);

// The employee's days over the enabled types, allotted (Leave Assign's figure, else the type's
// default) and left after every request that was not rejected: the Apply Leave form's balance.
struct LeaveStanding {
  double allotted = 0, left = 0;
};
LeaveStanding leaveStanding(Db &db, const QString &school, const LeaveSettings &settings, const QString &staffId);

// The employee's approved leave inside the month (yyyy-MM): days of paid types, days of unpaid
// types, and the days covered either way (yyyy-MM-dd).
struct MonthLeave {
  double paid = 0, unpaid = 0;
  QSet<QString> covered;
};
MonthLeave monthLeave(Db &db, const QString &school, const LeaveSettings &settings, const QString &staffId, const QString &month);

// What the month does not pay an employee: the days marked absent in Employee Attendance that no
// approved leave covers, and the approved days of unpaid leave; paid leave is paid.
struct MonthLop {
  double absent = 0, paidLeave = 0, unpaidLeave = 0;
  double lop() const { return absent + unpaidLeave; }
};
MonthLop monthLop(Db &db, const QString &school, const LeaveSettings &settings, const QString &staffId, const QString &month);

} // namespace kavrel::standin
