#pragma once
// The school-operations areas of the entity form table: exams, website pages, leave, payroll,
// transport, courses and notices, health records and certificates. Each builder is declared
// with its callbacks; this gathers them for the catalogue.
#include "core/forms/course_forms.h"
#include "core/forms/exam_forms.h"
#include "core/forms/health_forms.h"
#include "core/forms/leave_forms.h"
#include "core/forms/payroll_forms.h"
#include "core/forms/transport_forms.h"
#include "core/forms/website_forms.h"

namespace kavrel::forms {

// Every entry of these areas (20 forms), area by area; the catalogue orders them.
std::vector<EntityForm> schoolOperationForms();

} // namespace kavrel::forms
