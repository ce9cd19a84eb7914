#pragma once
// A payslip's heads as the salary register shows them and the books take them: the allowances
// split into house rent (six tenths) and the rest, the deductions into the provident fund (12 %
// of the basic up to ₹15,000, never more than the deductions) and professional tax.
#include "service/routes.h"

#include <algorithm>
#include <cmath>

namespace kavrel::standin {

struct SalaryHeads {
  double basic = 0, hra = 0, other = 0, pf = 0, pt = 0, gross = 0, deductions = 0, net = 0;
};

inline SalaryHeads salaryHeads(const Json &slip) {
  const auto number = [&slip](const char *key) {
    const auto it = slip.is_object() ? slip.find(key) : slip.end();
    return slip.is_object() && it != slip.end() ? valueNumber(*it).value_or(0) : 0.0;
  };
  SalaryHeads h;
  h.basic = number("basic");
  const double allowances = number("allowances");
  h.hra = std::round(allowances * 0.6);
  h.other = allowances - h.hra;
  h.deductions = number("deductions");
  h.pf = std::min(h.deductions, std::round(std::min(h.basic, 15000.0) * 0.12));
  h.pt = h.deductions - h.pf;
  h.gross = h.basic + allowances;
  h.net = number("net");
  return h;
}

} // namespace kavrel::standin
