#pragma once
// A payslip's heads as the salary register shows them, the PF and ESI files file them and the
// books take them, read from what the payroll calculator wrote: a slip's own head-wise `lines`
// and, where the payroll rules made them, the employer's shares (`employer`). A slip kept from
// before it had lines is split as it always was: the allowances into house rent (six tenths)
// and the rest, the deductions into the provident fund (12 % of the basic up to ₹15,000, never
// more than the deductions) and the structure's other deductions, the employer's provident fund
// at 12 % and ESI at 3.25 % of a gross up to ₹21,000. An employee whose statutory details say
// the provident fund or the ESI does not apply pays none and the school pays none for them.
#include "service/routes.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kavrel::standin {

struct SalaryHeads {
  double basic = 0, hra = 0, other = 0, arrears = 0;
  double pf = 0, esi = 0, pt = 0, tds = 0, otherDeductions = 0;
  double gross = 0, deductions = 0, net = 0;
  double employerPf = 0, employerEsi = 0;
  double pfWages = 0, epsWages = 0, employerEps = 0; // the ECR's wages and the pension's part
  bool pfApplies = true, esiApplies = true;
};

// The register's split of allowances kept without heads: six tenths house rent.
inline double houseRentShare(double allowances) { return std::round(allowances * 0.6); }
// The provident fund read out of a structure's deductions while no rule works it out: 12 % of the
// basic up to ₹15,000, never more than the deductions.
inline double structurePf(double basic, double deductions) { return std::min(deductions, std::round(std::min(basic, 15000.0) * 0.12)); }

// Whether a statutory scheme (`pf`, `esi`, `pt`, `tds`) applies to the employee: only the value
// false says it does not.
inline bool statutoryApplies(const Json &profile, const char *key) {
  const Json statutory = profile.is_object() ? profile.value("statutory", Json()) : Json();
  return !(statutory.is_object() && statutory.value(key, Json()) == Json(false));
}

// The label a payslip line's head goes by, for telling the heads apart.
enum class LineHead { basic, hra, arrears, otherEarning, pf, esi, pt, tds, otherDeduction };

inline LineHead lineHead(const Json &line) {
  const QString label = line.is_object() ? valueText(line.value("label", Json())).trimmed().toLower() : QString();
  const bool deduction = line.is_object() && valueText(line.value("kind", Json())) == u"deduction";
  if (!deduction) {
    if (label == u"basic" || label == u"basic salary") return LineHead::basic;
    if (label == u"arrears") return LineHead::arrears;
    if (label.contains(u"house rent") || label == u"hra") return LineHead::hra;
    return LineHead::otherEarning;
  }
  if (label.contains(u"provident") || label == u"pf") return LineHead::pf;
  if (label == u"esi" || label.contains(u"state insurance")) return LineHead::esi;
  if (label.contains(u"professional tax") || label == u"pt") return LineHead::pt;
  if (label.contains(u"tds") || label.contains(u"income tax")) return LineHead::tds;
  return LineHead::otherDeduction;
}

inline SalaryHeads salaryHeads(const Json &slip, const Json &profile = Json()) {
  const auto number = [&slip](const char *key) {
    const auto it = slip.is_object() ? slip.find(key) : slip.end();
    return slip.is_object() && it != slip.end() ? valueNumber(*it).value_or(0) : 0.0;
  };
  SalaryHeads h;
  h.pfApplies = statutoryApplies(profile, "pf");
  h.esiApplies = statutoryApplies(profile, "esi");
  h.basic = number("basic");
  const double allowances = number("allowances"); // the arrears among them
  h.deductions = number("deductions");
  h.gross = h.basic + allowances;
  h.net = number("net");
  const Json lines = slip.is_object() ? slip.value("lines", Json()) : Json();
  if (lines.is_array() && !lines.empty()) {
    for (const Json &line : lines) {
      const double amount = line.is_object() ? valueNumber(line.value("amount", Json())).value_or(0) : 0;
      switch (lineHead(line)) {
      case LineHead::hra: h.hra += amount; break;
      case LineHead::arrears: h.arrears += amount; break;
      case LineHead::pf: h.pf += amount; break;
      case LineHead::esi: h.esi += amount; break;
      case LineHead::pt: h.pt += amount; break;
      case LineHead::tds: h.tds += amount; break;
      default: break;
      }
    }
    h.other = allowances - h.hra - h.arrears;
  } else {
    h.arrears = number("arrears");
    const double base = allowances - h.arrears;
    h.hra = houseRentShare(base);
    h.other = base - h.hra;
    h.pf = structurePf(h.basic, h.deductions);
  }
  if (!h.pfApplies) h.pf = 0;
  if (!h.esiApplies) h.esi = 0;
  h.otherDeductions = h.deductions - h.pf - h.esi - h.pt - h.tds;
  const Json employer = slip.is_object() ? slip.value("employer", Json()) : Json();
  const auto share = [&employer](const char *key) -> std::optional<double> {
    if (!employer.is_object() || !employer.contains(key)) return std::nullopt;
    return valueNumber(employer[key]).value_or(0);
  };
  const double wages = std::min(h.basic, 15000.0);
  h.employerPf = !h.pfApplies ? 0 : share("pf").value_or(std::round(wages * 0.12));
  h.employerEps = !h.pfApplies ? 0 : share("eps").value_or(std::min(h.employerPf, std::round(wages * 0.0833)));
  h.pfWages = share("pf_wages").value_or(wages);
  h.epsWages = share("eps_wages").value_or(wages);
  h.employerEsi = !h.esiApplies ? 0 : share("esi").value_or(h.gross <= 21000 ? std::round(h.gross * 0.0325) : 0);
  return h;
}

} // namespace kavrel::standin
