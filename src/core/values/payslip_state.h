#pragma once
// Where a payslip from the server stands: paid, held, or pending and payable. The server holds a
// leaver's pending payslip from payroll (its `held` sentence: the full and final settlement paid
// the month, or the month lies after the last working day); a held payslip is neither pending
// nor paid, and nothing offers to pay it.
#include "core/values/field_read.h"

namespace kavrel {

// A payslip is paid only when its status is exactly "paid".
inline bool payslipPaid(const Json &slip) { return fieldText(slip, "status") == QLatin1String("paid"); }
// Why the server holds it; empty when it is paid or payable.
inline QString payslipHeld(const Json &slip) { return payslipPaid(slip) ? QString() : fieldText(slip, "held").trimmed(); }
// Pending and payable: what Process Payment and Mark paid can still pay.
inline bool payslipPayable(const Json &slip) { return !payslipPaid(slip) && payslipHeld(slip).isEmpty(); }

} // namespace kavrel
