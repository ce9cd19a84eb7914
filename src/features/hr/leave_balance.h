#pragma once
// An employee's leave as the leave settings give it: the school's leave types (or the four
// built-in ones), the days allotted per type and the balance left. The Apply Leave form and the
// service's HR figures read the balance through these same functions.
#include "core/values/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel::hr {

// A count of days as it was read: 6 stays "6", a stored "6.0" stays "6.0".
struct LeaveDays {
  double value = 0;
  bool decimal = false;
  QString text() const;
};
LeaveDays readLeaveDays(const Json &v);

struct LeaveTypeDef {
  QString code;
  LeaveDays defaultDays;
  bool enabled = true;
  QString name;
  bool paid = true;
  QString validity = u"Yearly"_s;
};

// From the `leave_types` settings reply (or nothing when it could not be read); disabled types
// are kept and marked.
std::vector<LeaveTypeDef> leaveTypeDefs(const std::optional<Json> &reply);

struct LeaveBalanceRow {
  LeaveDays applied;
  LeaveDays assigned;
  QString code;
  QString name;
  QString type; // "Paid" or "Unpaid"
  QString validity;
  LeaveDays balance() const;
};
// One row per enabled type: the allotment under the type's name (else its default days)
// against every request of the type that was not rejected.
std::vector<LeaveBalanceRow> leaveBalance(const std::vector<LeaveTypeDef> &types, const Json &allotment,
                                          const std::vector<Json> &requests);
// The employee's entry of the `leave_allotments` reply, an empty map when there is none.
Json allotmentOf(const std::optional<Json> &reply, const QString &staffId);

} // namespace kavrel::hr
