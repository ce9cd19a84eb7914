/*
 * Submits the salary structure, payroll run and staff loan forms. Each callback builds its body
 * with the payroll form rules, awaits the request and only then returns the sentence to show, so a
 * failed request never reads as a success.
 */
#include "core/forms/payroll_forms.h"

#include "core/values/clock.h"
#include "core/forms/form_lookups.h"
#include "core/forms/payroll_form_rules.h"
#include "core/finance/money_text.h"
#include "core/values/bounded_number.h"

namespace kavrel::forms {

QCoro::Task<QString> assignSalaryStructure(KavrelApi &api, FormValues values) {
  if (auto problem = salaryStructureProblem(values)) raise(*problem);
  const QString employee = formText(values, "employee");
  const StaffRecord staff = co_await staffOnRoll(api, employee);
  // Read after the look-up, so a bad basic salary is reported only once the employee has been
  // found. The look-up is needed in any case: the update sends a whole profile, built on the
  // stored one.
  const std::optional<PayrollAmounts> amounts = payrollAmounts(values);
  if (!amounts) raise(u"Enter a valid basic salary."_s);
  Json body{{"profile", payrollProfile(staff.profile, *amounts, formText(values, "effectiveFrom"),
                                       formText(values, "remarks"), formText(values, "template"), Clock::now())}};
  co_await api.erp.updateStaff(staff.id, body);
  co_return u"Salary structure assigned to "_s + employee;
}

QCoro::Task<QString> runPayroll(KavrelApi &api, FormValues values) {
  // No month is a valid entry here: the body is then {} and the sentence names no month.
  const Json body = payrollRunBody(values);
  co_await api.client.post(u"/api/erp/hr/payroll/runs"_s, body);
  co_return payrollRunText(values);
}

QCoro::Task<QString> createStaffLoan(KavrelApi &api, FormValues values) {
  const QString employee = formText(values, "employee");
  if (employee.isEmpty()) raise(u"Select an employee."_s);
  const std::optional<double> amount = readNumber(formText(values, "amount"));
  // The amount is checked before the staff look-up, so a bad one costs no request. An unreadable
  // entry, 0, a negative number and NaN all stop here; the size limit follows.
  if (!amount || !(*amount > 0)) raise(u"Enter the amount."_s);
  if (!isMoneyAmount(*amount)) raise(amountTooLarge(u"The amount"_s) + u'.');
  const StaffRecord staff = co_await staffOnRoll(api, employee);
  const Json body = staffLoanBody(staff.id, *amount, values);
  co_await api.erp.createStaffLoan(body);
  co_return u"Loan raised for "_s + employee + u" — it is now waiting on approval."_s;
}

} // namespace kavrel::forms
