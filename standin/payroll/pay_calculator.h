#pragma once
// The one place a month's salary is worked out: the pay in force laid out head by head, the
// school's payroll rules ("payroll_rules") applied on top of it, and the slip's figures the run
// stores. The register, the salary files, the books and the settlement read what it wrote.
//
// How the structure's deductions stand beside the rules: the structure's `deductions` are the
// school's own (a welfare fund, a recovery) and stand whole as "Other deductions"; each rule
// switched on deducts its head on top of them. While the provident fund's section is off, the
// provident fund the register and the files have always shown is read out of those deductions
// as before (12 % of the basic up to ₹15,000, never more than the deductions), the rest staying
// "Other deductions"; with every section off a slip is what it always was.
#include "service/routes.h"

#include <optional>
#include <vector>

namespace kavrel::standin {

// The school's payroll rules, as each month's run applies them; a section missing from the
// stored document is off, its figures the screen's defaults.
struct PayrollRules {
  bool fixed30 = false; // every month counts 30 days; else its calendar days
  bool lop = false;
  struct Pf {
    bool on = false;
    double employeeRate = 12, employerRate = 12, epsRate = 8.33, ceiling = 15000;
    bool capAtCeiling = true;
  } pf;
  struct Esi {
    bool on = false;
    double employeeRate = 0.75, employerRate = 3.25, grossLimit = 21000;
  } esi;
  struct Slab {
    double from = 0;
    std::optional<double> to; // none: no upper limit
    double amount = 0;
  };
  struct Pt {
    bool on = false;
    std::vector<Slab> slabs{{25000, std::nullopt, 200}};
    std::optional<double> februaryAmount;
  } pt;
  struct Tds {
    bool on = false;
    QString defaultRegime = QStringLiteral("new");
  } tds;
};

PayrollRules payrollRulesOf(const Json &document);
PayrollRules payrollRules(Db &db, const QString &school);

// The days `month` (yyyy-MM) counts under the rules' days basis.
int basisDays(const PayrollRules &rules, const QString &month);

// ---- income tax -----------------------------------------------------------------------------

// The year's tax on a yearly taxable income under a regime ("new" or "old"), with the rebate,
// the marginal relief above the rebate's limit and the 4 % cess; surcharge is not worked out.
double yearlyIncomeTax(const QString &regime, double taxable);
// The standard deduction of the regime.
double standardDeduction(const QString &regime);

// ---- a month's slip -------------------------------------------------------------------------

// Everything a slip's working out depends on beyond the pay in force.
struct SlipBasis {
  QString month;              // yyyy-MM
  double paidDays = -1;       // days paid for with loss of pay on; below 0: the whole month
  double basisDays = 0;       // the days of the month by the rules (with paidDays)
};

// The slip of one month for the pay in force, the employee's profile (its `statutory` details:
// the opt-outs `pf`, `esi`, `pt`, `tds`, and `regime`, `declared_80c`, `declared_other`) and the
// rules: `basic`, `allowances`, `deductions`, `net`, its head-wise `lines` and, where a rule made
// them, the employer's shares under `employer`. Arrears are added after (`addArrears`).
Json workedSlip(const PayInForce &pay, const Json &profile, const PayrollRules &rules, const SlipBasis &basis);

// A slip's pay for `days` days of its month: each earning line of `slip` (its arrears left out,
// since they pay no days) and each deduction line prorated by days / the rules' days in the
// month, rounded to the rupee; a slip without lines is prorated by its basic, allowances and
// deductions. Gives `basic`, `allowances`, `deductions`, `net` and `lines` in the slip's shape,
// with `days` and `basis_days`. A leaver's last month is paid by it, on the days basis loss of
// pay counts by; without a slip, prorate `workedSlip` of the pay in force.
Json slipForDays(const Json &slip, const PayrollRules &rules, double days);

} // namespace kavrel::standin
