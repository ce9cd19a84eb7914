#pragma once
// The submit callbacks of the salary forms.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"

#include <vector>

namespace kavrel::forms {

QCoro::Task<QString> assignSalaryStructure(KavrelApi &api, FormValues values); // assign-structure
QCoro::Task<QString> runPayroll(KavrelApi &api, FormValues values);            // create-payment
QCoro::Task<QString> createStaffLoan(KavrelApi &api, FormValues values);       // create-loan/new

std::vector<EntityForm> payrollForms();

} // namespace kavrel::forms
