#pragma once
// Staff leave as the office and the applicant read it: the school's leave types (or the four
// built-in ones), each employee's allotted days, the balance per type, and the leave list's
// filters and texts.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/hr/leave_balance.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel::hr {

// The type's name for a request's code, among every type (disabled ones too), else the code.
QString leaveTypeLabel(const std::vector<LeaveTypeDef> &types, const QString &code);
// The applicant's history: requests matching the search in type, reason, status or dates.
std::vector<Json> filterOwnLeave(const std::vector<Json> &requests, const std::vector<LeaveTypeDef> &types,
                                 const QString &search);
// The enabled types as the assignment screen reads them: raw entries (the built-in four when
// the school lists none); only a `types` list under `value` counts.
std::vector<Json> assignLeaveTypes(const std::optional<Json> &reply);
// Whole days per type code that the employee used (requests not rejected) this calendar year.
Json leaveUsedByCode(const std::vector<LeaveRequest> &requests, const QString &staffId);
// The `leave_allotments` document to write: the fresh read's `value` with the employee's entry
// replaced by `days`; every other key and employee as read.
Json allotmentsWith(const std::optional<Json> &freshReply, const QString &staffId, const Json &days);

// The first character upper-cased.
QString capFirst(const QString &text);
// "2 days", "1 day", "0 days".
QString dayCount(qint64 days);

} // namespace kavrel::hr
