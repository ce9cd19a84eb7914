#pragma once
// The submit callbacks of the staff leave forms and the approval actions.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"

#include <vector>

namespace kavrel::forms {

QCoro::Task<QString> applyForMyLeave(KavrelApi &api, FormValues values); // "/leave/apply"
QCoro::Task<QString> applyLeave(KavrelApi &api, FormValues values);      // "/employee-leave/apply-leave"
QCoro::Task<QString> addLeave(KavrelApi &api, FormValues values);        // "/employee-leave/add-leave"

// The code sent as `leave_type`: "casual" for no choice, the school's code for a known name,
// else one made from the name.
QCoro::Task<QString> leaveCode(KavrelApi &api, QString choice);

// Row actions of "Employee Leave".
QCoro::Task<QString> approveLeave(KavrelApi &api, Json row);
QCoro::Task<QString> rejectLeave(KavrelApi &api, Json row);

std::vector<EntityForm> leaveForms();

} // namespace kavrel::forms
