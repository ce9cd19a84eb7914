/*
 * Submits staff leave requests and decides on them. A submit runs its form's check first, so an
 * incomplete form costs no request, then turns the chosen leave type into a code, builds the body
 * with leaveBody and posts it. The result is the sentence to show; failures leave as exceptions.
 * Approval and rejection share one helper that takes the row's id.
 */
#include "core/forms/leave_forms.h"

#include "core/academic/json_read.h"
#include "core/forms/form_lookups.h"
#include "core/forms/leave_form_rules.h"
#include "core/records/options.h"

namespace kavrel::forms {

namespace {

QCoro::Task<QString> decide(KavrelApi &api, QString id, QString status) {
  co_await api.erp.decideLeave(id, status);
  // Any status but "approved" gives the rejection sentence; the two callers pass only "approved"
  // and "rejected".
  co_return status == u"approved"_s ? u"Leave approved"_s : u"Leave rejected"_s;
}

// Only a refused access or a login without a staff record gets the form's own sentence;
// any other failure keeps the server's message, which tells the user what to fix.
// (a 404 from this fixed path means the login has no staff record behind it).
bool meansNoStaffRecord(const ApiError &e) { return e.status == 401 || e.status == 403 || e.status == 404; }

} // namespace

QCoro::Task<QString> leaveCode(KavrelApi &api, QString choice) {
  if (choice.isEmpty()) co_return u"casual"_s;
  // The list is awaited once, before the first pass, and the first exact match of the name wins.
  for (const LeaveType &t : co_await leaveTypes(api))
    if (t.name == choice) co_return t.code;
  co_return leaveTypeCode(choice);
}

QCoro::Task<QString> applyForMyLeave(KavrelApi &api, FormValues values) {
  if (auto problem = myLeaveProblem(values)) raise(*problem);
  const QString code = co_await leaveCode(api, formText(values, "leaveType"));
  const Json body = leaveBody(std::nullopt, code, formText(values, "from"), formText(values, "to"),
                              formText(values, "reason"));
  // Only the post is inside the try: a 403 from the leave type look-up above keeps its own
  // message, while a 403 from the post becomes the sentence about the staff record.
  try {
    co_await api.erp.applyLeave(body);
  } catch (const ApiError &e) {
    if (meansNoStaffRecord(e)) raise(u"Couldn't submit — is your login linked to a staff record?"_s);
    throw;
  }
  co_return u"Leave request submitted"_s;
}

QCoro::Task<QString> applyLeave(KavrelApi &api, FormValues values) {
  if (auto problem = applyLeaveProblem(values)) raise(*problem);
  const QString code = co_await leaveCode(api, formText(values, "leaveType"));
  const Json body = leaveBody(std::nullopt, code, formText(values, "fromDate"), formText(values, "toDate"),
                              formText(values, "reason"));
  co_await api.erp.applyLeave(body);
  co_return u"Leave applied — pending approval"_s;
}

QCoro::Task<QString> addLeave(KavrelApi &api, FormValues values) {
  if (auto problem = addLeaveProblem(values)) raise(*problem);
  // The request names the employee by id, so the look-up has to come before the body is built.
  const StaffRecord staff = co_await staffOnRoll(api, formText(values, "employee"));
  const QString code = co_await leaveCode(api, formText(values, "leaveType"));
  const Json body = leaveBody(staff.id, code, formText(values, "fromDate"), formText(values, "toDate"),
                              formText(values, "reason"));
  co_await api.client.post(u"/api/erp/hr/leave"_s, body);
  co_return u"Employee leave added"_s;
}

// The id is read before decide starts and is held in its frame, so the row need not outlive this
// call.
QCoro::Task<QString> approveLeave(KavrelApi &api, Json row) {
  return decide(api, academic::textAt(row, "id"), u"approved"_s);
}

QCoro::Task<QString> rejectLeave(KavrelApi &api, Json row) {
  return decide(api, academic::textAt(row, "id"), u"rejected"_s);
}

} // namespace kavrel::forms
