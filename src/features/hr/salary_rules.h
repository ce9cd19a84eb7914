#pragma once
// What the salary screens work out before anything is sent: salary structure templates (heads,
// fixed and percentage amounts, basic, gross, deductions, net) and their checks, the assignment
// form's prefill and checks, the whole-rupee text, the salary months, and a payslip's head-wise
// lines. Plain functions of values; nothing here sends or shows anything.
#include "core/values/json.h"
#include "core/values/models.h"
#include "core/values/payslip_state.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel::hr {

// ---- salary structure templates ----------------------------------------------------------

struct AmountEntry {
  QString mode = u"amount"_s; // "amount" (rupees) or "percent" (of basic)
  double value = 0;
  bool operator==(const AmountEntry &) const = default;
};

// Head label -> entry, in insertion order.
using Amounts = std::vector<std::pair<QString, AmountEntry>>;

bool isDeductionHead(const QString &label);
// The stored `amounts` object; a mode of "percent" in any case is a percentage.
Amounts amountsFrom(const Json &stored);
AmountEntry amountOf(const Amounts &amounts, const QString &label);
void setAmount(Amounts &amounts, const QString &label, AmountEntry entry);

struct StructureFigures {
  double base = 0;
  double deductions = 0;
  double gross = 0;
  double net = 0;
  std::function<double(const QString &)> valueOf;
};
StructureFigures computeStructure(const QStringList &labels, const Amounts &amounts);

std::optional<QString> structureError(const Amounts &amounts, const QStringList &storedNames,
                                      const QStringList &chosen, const QString &typedName);
// "05 Mar, 2026" from the clock.
QString todayLabel();
// A record row's `data`, an empty map without one.
Json recordData(const Json &row);

struct TemplatePrefill {
  double basic = 0;
  double da = 0;
  double deductions = 0;
  double hra = 0;
  double other = 0;
};
TemplatePrefill templatePrefill(const QStringList &labels, const Amounts &amounts);

// 25 "YYYY-MM" texts, from 12 months back to 12 ahead.
QStringList salaryMonthsIso();
std::vector<StaffRecord> assignableStaff(const std::vector<StaffRecord> &staff, const QStringList &ticked);
QStringList staffDesignations(const std::vector<StaffRecord> &staff);
std::vector<StaffRecord> shownStaff(const std::vector<StaffRecord> &staff, const QString &designation,
                                    const QString &search);
QStringList pickShown(const QStringList &ticked, const std::vector<StaffRecord> &shown, bool on);
std::optional<QString> assignProblem(double basic, const QString &month, int tickedCount,
                                     const std::optional<QString> &templateName);
QString assignButtonLabel(int count, bool saving);
QString assignResult(int assigned, const QStringList &failures);

// ---- rupees, months, payroll -------------------------------------------------------------

// A number as it is; any other value as text, read as a number, 0 when it does not read.
double salaryAmount(const Json &value);
// Whole rupees, Indian grouping, the sign after the rupee sign: "₹-1,234".
QString inr(const Json &value);
inline QString inr(double value) { return inr(Json(value)); }
// "2026-04" -> "Apr-2026"; any other text unchanged.
QString salaryMonthLabel(const QString &month);
// The previous and the current financial year, 24 "YYYY-MM" texts.
QStringList salaryMonths();
QString nowMonth();

// "Paid", "Settled" (held from payroll, core/values/payslip_state.h) or "Pending", as the payroll
// pages name a payslip's state.
QString payslipStateLabel(const Json &slip);

struct PayslipLine {
  QString label;
  double amount = 0;
};
struct PayslipLines {
  std::vector<PayslipLine> earnings;
  std::vector<PayslipLine> deductions;
  double gross = 0;
  double totalDeductions = 0;
  double net = 0;
  bool agrees = true;
};
// The payroll part of a staff profile (`payroll` when it is a map).
Json payrollPart(const Json &profile);
PayslipLines payslipLines(const Json &slip, const Json &profile);

// The snack bar after Process Payment, from its reply; nothing when the reply is no object.
std::optional<QString> processedMessage(const Json &reply, const QString &monthLabel);

} // namespace kavrel::hr
