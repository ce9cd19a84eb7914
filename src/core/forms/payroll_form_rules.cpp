/*
 * Turns the values of the salary forms into request bodies and sentences, without sending
 * anything. For a salary structure, payrollAmounts reads the figures and payrollProfile folds them
 * into a copy of the staff profile; the other functions serve payroll runs and loans.
 */
#include "core/forms/payroll_form_rules.h"

#include "core/api/shapes.h"
#include "core/forms/entity_form.h"

#include <cmath>

namespace kavrel::forms {

namespace {

double amountOf(const Json &values, const char *key) { return readNumber(formText(values, key)).value_or(0); }

Json money(double v) { return shapes::numberJson(v); }

} // namespace

// Starts from the stored profile, so that sending the result back keeps what else it holds; a
// profile that is no object starts empty. The time comes in as `now`, which keeps the result
// dependent on the arguments alone.
Json payrollProfile(const Json &profile, const PayrollAmounts &a, const QString &effectiveFrom,
                    const QString &remarks, const QString &templateName, const QDateTime &now) {
  Json out = profile.is_object() ? profile : Json::object();
  Json payroll = Json::object();
  // An existing payroll map is the base, so those of its keys that are not set below survive.
  if (auto it = out.find("payroll"); it != out.end() && it->is_object()) payroll = *it;
  payroll["basicSalary"] = money(a.basic);
  // With hra 12000, da 3000 and other allowances 1000 the sum is 16000; the single parts stay
  // readable under `components`.
  payroll["allowances"] = money(a.hra + a.da + a.otherAllowances);
  payroll["deductions"] = money(a.deductions);
  payroll["components"] = Json{{"basic", money(a.basic)},
                               {"hra", money(a.hra)},
                               {"da", money(a.da)},
                               {"otherAllowances", money(a.otherAllowances)},
                               {"deductions", money(a.deductions)}};
  payroll["template"] = ss(templateName);
  payroll["effectiveFrom"] = ss(effectiveFrom);
  payroll["remarks"] = ss(remarks);
  payroll["updatedAt"] = ss(now.toUTC().toString(Qt::ISODateWithMs));
  out["payroll"] = payroll;
  return out;
}

std::optional<QString> salaryStructureProblem(const Json &values) {
  if (formText(values, "employee").isEmpty()) return u"Select an employee."_s;
  if (formText(values, "template").isEmpty()) return u"Select a salary template."_s;
  if (formText(values, "effectiveFrom").isEmpty()) return u"Select the month it is effective from."_s;
  return std::nullopt;
}

std::optional<PayrollAmounts> payrollAmounts(const Json &values) {
  PayrollAmounts a;
  a.basic = amountOf(values, "basic");
  // The negated test also refuses NaN, which `a.basic <= 0` would let through.
  if (!(a.basic > 0)) return std::nullopt;
  a.hra = amountOf(values, "hra");
  a.da = amountOf(values, "da");
  a.otherAllowances = amountOf(values, "allowances");
  a.deductions = amountOf(values, "deductions");
  return a;
}

Json payrollRunBody(const Json &values) {
  const QString month = formText(values, "month");
  if (month.isEmpty()) return Json::object();
  // Seven characters are the year and month: "2025-04-01" becomes "2025-04".
  return Json{{"month", ss(month.left(7))}};
}

QString payrollRunText(const Json &values) {
  const QString month = formText(values, "month");
  return month.isEmpty() ? u"Payroll run"_s : u"Payroll run for "_s + month.left(7);
}

Json staffLoanBody(const QString &staffId, double amount, const Json &values) {
  Json body = Json::object();
  body["staff_id"] = ss(staffId);
  body["amount"] = money(amount);
  // The bound keeps the cast to qint64 within range and drops NaN as well; 12.7 is sent as 12.
  if (auto n = readNumber(formText(values, "installments")); n && std::fabs(*n) < 9e15)
    body["installments"] = qint64(std::trunc(*n));
  if (const QString reason = formText(values, "reason"); !reason.isEmpty()) body["reason"] = ss(reason);
  return body;
}

} // namespace kavrel::forms
