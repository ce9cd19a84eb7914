/*
 * Checks the entries of the staff leave forms and builds their request body. The three checks
 * share one date rule and differ in the keys they read and the sentence they give; an empty result
 * means the form may go on. leaveBody checks nothing itself, so a check has to run first.
 */
#include "core/forms/leave_form_rules.h"

#include "core/academic/json_read.h"
#include "core/forms/form_input.h"

namespace kavrel::forms {

namespace {

// A leave that ends before it starts is refused on every form, not only the first.
std::optional<QString> datesProblem(const Json &values, const char *from, const char *to, const QString &missing) {
  // The dates are compared as text, which follows the calendar only for zero-padded year-month-day
  // texts: "2025-03-09" sorts before "2025-03-10". Equal dates pass, as a leave of one day.
  const QString a = formText(values, from);
  const QString b = formText(values, to);
  if (a.isEmpty() || b.isEmpty()) return missing;
  if (b < a) return u"End date can't be before start date."_s;
  return std::nullopt;
}

} // namespace

std::optional<QString> myLeaveProblem(const Json &values) {
  return datesProblem(values, "from", "to", u"Pick both dates."_s);
}

std::optional<QString> applyLeaveProblem(const Json &values) {
  return datesProblem(values, "fromDate", "toDate", u"Both dates are required."_s);
}

std::optional<QString> addLeaveProblem(const Json &values) {
  if (formText(values, "employee").isEmpty()) return u"Select an employee."_s;
  return datesProblem(values, "fromDate", "toDate", u"Both dates are required."_s);
}

Json leaveBody(const std::optional<QString> &staffId, const QString &leaveCode, const QString &from,
               const QString &to, const QString &reason) {
  Json body = Json::object();
  if (staffId) body["staff_id"] = ss(*staffId);
  body["leave_type"] = ss(leaveCode);
  body["from_date"] = ss(from);
  body["to_date"] = ss(to);
  // An empty reason sends no key at all, not an empty text.
  if (!reason.isEmpty()) body["reason"] = ss(reason);
  return body;
}

bool isPendingLeave(const Json &row) { return academic::textAt(row, "status") == u"pending"_s; }

} // namespace kavrel::forms
