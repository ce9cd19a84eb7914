// The staff leave entries of the entity form table.
#include "core/forms/leave_forms.h"

namespace kavrel::forms {

namespace {

// The label is a parameter because the forms differ in wording, Leave type against Leave Type; the
// key and the source stay the same for all three.
SettingField leaveType(const QString &label) {
  return {.key = u"leaveType"_s, .label = label, .type = u"select"_s, .source = u"leaveTypes"_s};
}
// Dates are optional unless asked otherwise, and the first form below is the one that passes true.
SettingField date(const QString &key, const QString &label, bool required = false) {
  return {.key = key, .label = label, .type = u"date"_s, .required = required};
}
// The one-argument form sets a hint; without it the hint is empty. The reason is not marked
// required in any of the three forms.
SettingField reason(const QString &hint = {}) {
  return {.key = u"reason"_s, .label = u"Reason"_s, .type = u"textarea"_s, .hint = hint};
}

} // namespace

std::vector<EntityForm> leaveForms() {
  // This form uses the keys from and to, while the other two use fromDate and toDate. Each form
  // has its own callback, so unifying the keys here means changing what that callback reads.
  EntityForm mine{.href = u"/leave/apply"_s,
                  .title = u"Apply for Leave"_s,
                  .subtitle = u"Your request goes to the principal for a decision."_s,
                  .submitLabel = u"Apply for leave"_s,
                  .sections = {{u"Leave"_s,
                                {leaveType(u"Leave type"_s), date(u"from"_s, u"From"_s, true),
                                 date(u"to"_s, u"To"_s, true), reason(u"Reason for leave"_s)},
                                {}}},
                  .submit = applyForMyLeave};

  // The fields match the next form's apart from the employee select, which is absent because the
  // request is the user's own.
  EntityForm apply{.href = u"/employee-leave/apply-leave"_s,
                   .title = u"Apply Leave"_s,
                   .subtitle = u"Your own leave request. It lands in the approval queue."_s,
                   .submitLabel = u"Apply"_s,
                   .sections = {{u"Leave"_s,
                                 {leaveType(u"Leave Type"_s), date(u"fromDate"_s, u"From Date"_s),
                                  date(u"toDate"_s, u"To Date"_s), reason()},
                                 {}}},
                   .submit = applyLeave};

  // The employee is required because the leave is recorded for someone other than the person
  // filling in the form, so the signed-in user can't stand in for a blank.
  EntityForm add{.href = u"/employee-leave/add-leave"_s,
                 .title = u"Add Employee Leave"_s,
                 .subtitle = u"Record leave on behalf of a member of staff."_s,
                 .submitLabel = u"Add Leave"_s,
                 .sections = {{u"Leave"_s,
                               {{.key = u"employee"_s,
                                 .label = u"Select Employee"_s,
                                 .type = u"select"_s,
                                 .required = true,
                                 .source = u"staff"_s},
                                leaveType(u"Leave Type"_s), date(u"fromDate"_s, u"From Date"_s),
                                date(u"toDate"_s, u"To Date"_s), reason()},
                               {}}},
                 .submit = addLeave};

  return {mine, apply, add};
}

} // namespace kavrel::forms
