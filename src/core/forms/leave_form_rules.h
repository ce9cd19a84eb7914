#pragma once
// The checks and request body of the staff leave forms.
#include "core/values/json.h"

#include <optional>

namespace kavrel::forms {

// "/leave/apply": both dates, the end not before the start.
std::optional<QString> myLeaveProblem(const Json &values);
// "/employee-leave/apply-leave".
std::optional<QString> applyLeaveProblem(const Json &values);
// "/employee-leave/add-leave" (before the staff look-up).
std::optional<QString> addLeaveProblem(const Json &values);

// leave_type, from_date, to_date, reason when not empty; `staff_id` first when given.
Json leaveBody(const std::optional<QString> &staffId, const QString &leaveCode, const QString &from,
               const QString &to, const QString &reason);

// A leave row awaits a decision.
bool isPendingLeave(const Json &row);

} // namespace kavrel::forms
