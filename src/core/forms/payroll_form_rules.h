#pragma once
// The payroll part of a staff profile and the small rules of the salary forms.
#include "core/values/json.h"

#include <QDateTime>
#include <optional>

namespace kavrel::forms {

struct PayrollAmounts {
  double basic = 0;
  double hra = 0;
  double da = 0;
  double otherAllowances = 0;
  double deductions = 0;
};

// A copy of `profile` whose `payroll` map has the structure set; its other keys stay.
Json payrollProfile(const Json &profile, const PayrollAmounts &amounts, const QString &effectiveFrom,
                    const QString &remarks, const QString &templateName, const QDateTime &now);

// The checks of the assign-structure form before the staff look-up.
std::optional<QString> salaryStructureProblem(const Json &values);
// The amounts as entered (0 for an empty or unreadable one); nothing with a basic of 0 or less.
std::optional<PayrollAmounts> payrollAmounts(const Json &values);

// {"month": "yyyy-MM"} for a month entered, else {}.
Json payrollRunBody(const Json &values);
QString payrollRunText(const Json &values);

// staff_id, amount, installments (whole part, when it reads as a number), reason (when given).
Json staffLoanBody(const QString &staffId, double amount, const Json &values);

} // namespace kavrel::forms
