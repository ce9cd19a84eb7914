// The salary entries of the entity form table.
#include "core/forms/payroll_forms.h"

namespace kavrel::forms {

namespace {

// Always required, since a structure or a loan has to belong to someone; just the label differs
// between the two forms.
SettingField employee(const QString &label) {
  return {.key = u"employee"_s, .label = label, .type = u"select"_s, .required = true, .source = u"staff"_s};
}
// Sets the input type and nothing more: no range, no default and no sign check. Any limit on an
// amount has to be applied outside this table.
SettingField number(const QString &key, const QString &label, bool required = false) {
  return {.key = key, .label = label, .type = u"number"_s, .required = required};
}

} // namespace

std::vector<EntityForm> payrollForms() {
  // The template's source is a single text with parts split by colons, so it must be kept whole
  // when edited. None of the five amounts is required, which means the form can be sent with a
  // blank among them. The effective month is picked as a full date.
  EntityForm structure{
      .href = u"/employee-salary/assign-structure"_s,
      .title = u"Assign Employee Salary Structure"_s,
      .subtitle = u"What an employee is paid, and from when."_s,
      .submitLabel = u"Assign structure"_s,
      .sections = {{u"Employee"_s,
                    {employee(u"Select Employee"_s),
                     {.key = u"template"_s,
                      .label = u"Salary Template"_s,
                      .type = u"select"_s,
                      .required = true,
                      .source = u"record:hr-salary-structure:name"_s}},
                    {}},
                   {u"Amounts"_s,
                    {number(u"basic"_s, u"Basic Salary"_s), number(u"hra"_s, u"HRA"_s), number(u"da"_s, u"DA"_s),
                     number(u"allowances"_s, u"Other Allowances"_s), number(u"deductions"_s, u"Deductions"_s)},
                    {}},
                   {u"When"_s,
                    {{.key = u"effectiveFrom"_s, .label = u"Month Effective From"_s, .type = u"date"_s, .required = true},
                     {.key = u"remarks"_s, .label = u"Remarks"_s, .type = u"textarea"_s}},
                    {}}},
      .submit = assignSalaryStructure};

  // There is no employee field because one run covers everyone who has a structure. The month is
  // entered as a date, so the value names a day: the 3rd and the 28th of a month both stand for
  // that same month.
  EntityForm payment{
      .href = u"/employee-salary/create-payment"_s,
      .title = u"Create Salary Payment"_s,
      .subtitle = u"Run payroll for a month. Payslips are generated for every employee with a structure."_s,
      .submitLabel = u"Run payroll"_s,
      .sections = {{u"Payroll run"_s,
                    {{.key = u"month"_s, .label = u"Salary Month"_s, .type = u"date"_s,
                      .hint = u"Any day in the month to run"_s}},
                    {}}},
      .submit = runPayroll};

  // Employee and amount are the required fields. Installments may stay blank, so createStaffLoan
  // can be handed a loan without a count.
  EntityForm loan{.href = u"/employee-salary/create-loan/new"_s,
                  .title = u"New Salary Loan"_s,
                  .subtitle = u"A loan against an employee's salary. It lands in the approval queue."_s,
                  .submitLabel = u"Raise loan"_s,
                  .sections = {{u"The loan"_s,
                                {employee(u"Employee"_s), number(u"amount"_s, u"Amount"_s, true),
                                 number(u"installments"_s, u"Installments"_s),
                                 {.key = u"reason"_s, .label = u"Reason"_s, .type = u"textarea"_s}},
                                {}}},
                  .submit = createStaffLoan};

  // Forms are appended to the shared table in this order, after the leave forms and before the
  // transport ones.
  return {structure, payment, loan};
}

} // namespace kavrel::forms
