/*
 * Turns a pay, an employee's profile and a school's payroll rules into one month's slip, and cuts
 * such a slip down to fewer days. payrollRulesOf reads the stored document over the struct's
 * defaults; workedSlip then builds the earnings first, since the fund, ESI, professional tax and
 * income tax are worked from them, and fits the school's own deductions in last. Income tax comes
 * from the regime table through yearlyIncomeTax. slipForDays starts from a finished slip and works
 * its totals out again from the prorated lines. Nothing here keeps state between calls, and the
 * only database access is payrollRules reading the settings.
 */
#include "payroll/pay_calculator.h"

#include "payroll/salary_heads.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// A missing, null or unreadable figure gives `otherwise`, which lets payrollRulesOf pass the
// struct's own default and keep it where the stored document says nothing.
double amountOf(const Json &o, const char *key, double otherwise = 0) {
  if (!o.is_object()) return otherwise;
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return otherwise;
  return valueNumber(*it).value_or(otherwise);
}

// Only a JSON true switches a section on; a text "true" or the number 1 leaves it off.
bool switchedOn(const Json &section) { return section.is_object() && section.value("enabled", Json(false)) == Json(true); }

Json sectionOf(const Json &doc, const char *key) {
  const Json s = doc.is_object() ? doc.value(key, Json()) : Json();
  return s.is_object() ? s : Json::object();
}

// A share rounded up to the next rupee, a float's dust below a whole rupee not counting.
double roundedUp(double v) { return std::ceil(v - 1e-6); }

// The income-tax table of the financial year 2025-26: a year's change is an edit here.
struct TaxBand {
  double above, rate; // the rate on the income above `above`, up to the next band
};
struct TaxRegime {
  const char *name;
  double standardDeduction;
  double rebateUpTo; // no tax on a taxable income up to it; above it, at most the excess (new regime)
  bool marginalRelief;
  std::vector<TaxBand> bands;
};
// regimeNamed picks these by position, so the new regime must stay first and the old second. Bands
// run upwards from 0, because each one ends where the next begins.
const TaxRegime kTaxRegimes[] = {
    {"new", 75000, 1200000, true,
     {{0, 0}, {400000, 5}, {800000, 10}, {1200000, 15}, {1600000, 20}, {2000000, 25}, {2400000, 30}}},
    {"old", 50000, 500000, false, {{0, 0}, {250000, 5}, {500000, 20}, {1000000, 30}}},
};
constexpr double kCessRate = 4;
constexpr double kOldRegime80cLimit = 150000;

const TaxRegime &regimeNamed(const QString &name) {
  return name == u"old" ? kTaxRegimes[1] : kTaxRegimes[0];
}

} // namespace

PayrollRules payrollRulesOf(const Json &doc) {
  PayrollRules r;
  if (!doc.is_object()) return r;
  r.fixed30 = doc.value("days_basis", Json()) == Json("fixed30");
  r.lop = switchedOn(sectionOf(doc, "lop"));
  const Json pf = sectionOf(doc, "pf"), esi = sectionOf(doc, "esi"), pt = sectionOf(doc, "pt"), tds = sectionOf(doc, "tds");
  r.pf.on = switchedOn(pf);
  r.pf.employeeRate = amountOf(pf, "employee_rate", r.pf.employeeRate);
  r.pf.employerRate = amountOf(pf, "employer_rate", r.pf.employerRate);
  r.pf.epsRate = amountOf(pf, "eps_rate", r.pf.epsRate);
  r.pf.ceiling = amountOf(pf, "ceiling", r.pf.ceiling);
  r.pf.capAtCeiling = pf.value("cap_at_ceiling", Json(true)) != Json(false);
  r.esi.on = switchedOn(esi);
  r.esi.employeeRate = amountOf(esi, "employee_rate", r.esi.employeeRate);
  r.esi.employerRate = amountOf(esi, "employer_rate", r.esi.employerRate);
  r.esi.grossLimit = amountOf(esi, "gross_limit", r.esi.grossLimit);
  r.pt.on = switchedOn(pt);
  // A `slabs` key replaces the default slab even when it holds an empty list or no list at all,
  // and then no professional tax is deducted.
  if (pt.contains("slabs")) {
    r.pt.slabs.clear();
    for (const Json &slab : pt.value("slabs", Json::array()).is_array() ? pt["slabs"] : Json::array()) {
      if (!slab.is_object()) continue;
      PayrollRules::Slab s;
      s.from = amountOf(slab, "from");
      if (const Json to = slab.value("to", Json()); !to.is_null()) s.to = valueNumber(to);
      s.amount = amountOf(slab, "amount");
      r.pt.slabs.push_back(s);
    }
  }
  if (const Json feb = pt.value("february_amount", Json()); !feb.is_null()) r.pt.februaryAmount = valueNumber(feb);
  r.tds.on = switchedOn(tds);
  if (tds.value("default_regime", Json()) == Json("old")) r.tds.defaultRegime = u"old"_s;
  return r;
}

PayrollRules payrollRules(Db &db, const QString &school) {
  return payrollRulesOf(jsonColumn(db.scalar(u"SELECT value FROM settings WHERE school_id = ? AND key = 'payroll_rules'"_s, {school})));
}

int basisDays(const PayrollRules &rules, const QString &month) {
  if (rules.fixed30) return 30;
  const QDate first = QDate::fromString(month + u"-01"_s, Qt::ISODate);
  // A month that cannot be read counts 30 days, so slipForDays, which divides by the result, never
  // divides by zero.
  return first.isValid() ? first.daysInMonth() : 30;
}

double standardDeduction(const QString &regime) { return regimeNamed(regime).standardDeduction; }

// Tax is added band by band, then held by the marginal relief before the cess. New regime,
// 1,300,000 taxable: 20,000 + 40,000 + 15,000 = 75,000, below the 100,000 excess, and 78,000 with
// cess. At 1,210,000 the bands give 61,500, the relief cuts it to 10,000, and the cess makes
// 10,400.
double yearlyIncomeTax(const QString &regime, double taxable) {
  const TaxRegime &t = regimeNamed(regime);
  if (taxable <= t.rebateUpTo) return 0;
  double tax = 0;
  for (size_t i = 0; i < t.bands.size(); ++i) {
    const double low = t.bands[i].above, high = i + 1 < t.bands.size() ? t.bands[i + 1].above : taxable;
    if (taxable > low) tax += (std::min(taxable, high) - low) * t.bands[i].rate / 100;
  }
  // above the rebate's limit, the tax before cess is never more than the income above it
  if (t.marginalRelief) tax = std::min(tax, taxable - t.rebateUpTo);
  return tax * (1 + kCessRate / 100);
}

Json workedSlip(const PayInForce &pay, const Json &profile, const PayrollRules &rules, const SlipBasis &basis) {
  // the month's earnings by head, paid for the days worked where loss of pay counts some
  const double share = basis.paidDays >= 0 && basis.basisDays > 0 ? basis.paidDays / basis.basisDays : 1.0;
  // A whole month is left unrounded, so paise in the agreed pay survive; only a part month is
  // rounded, head by head.
  const auto paid = [share](double full) { return share == 1.0 ? full : std::round(full * share); };
  struct Earning {
    const char *label;
    double amount;
  };
  std::vector<Earning> earnings{{"Basic", paid(pay.basic)}};
  double da = 0;
  if (pay.headWise) {
    da = paid(pay.da);
    earnings.push_back({"House rent allowance", paid(pay.hra)});
    earnings.push_back({"Dearness allowance", da});
    earnings.push_back({"Other allowances", paid(pay.otherAllowances)});
  } else {
    // no heads kept: the register's long-standing split, six tenths house rent
    const double all = paid(pay.allowances), hra = houseRentShare(all);
    earnings.push_back({"House rent allowance", hra});
    // The rest is taken by subtraction, so that the two heads add up to the allowances however the
    // house rent was rounded.
    earnings.push_back({"Other allowances", all - hra});
  }
  const double basic = earnings.front().amount;
  double gross = 0;
  for (const Earning &e : earnings) gross += e.amount;
  const double allowances = gross - basic;
  // The full month's gross, untouched by unpaid days, is what the income tax is projected from;
  // `gross` is what this month pays.
  const double fullGross = pay.basic + (pay.headWise ? pay.hra + pay.da + pay.otherAllowances : pay.allowances);

  const bool pfOn = rules.pf.on && statutoryApplies(profile, "pf"), esiOn = rules.esi.on && statutoryApplies(profile, "esi"),
             ptOn = rules.pt.on && statutoryApplies(profile, "pt"), tdsOn = rules.tds.on && statutoryApplies(profile, "tds");
  const Json statutory = profile.is_object() && profile.value("statutory", Json()).is_object() ? profile["statutory"] : Json::object();

  // the structure's deductions, never more than the month pays
  double own = std::min(pay.deductions, gross);
  double pf = 0, esi = 0, pt = 0, tds = 0;
  Json employer = Json::object();
  if (pfOn) {
    // Example: wages of 12,000 at the default rates give 1,440 from the employee and 1,440 from
    // the employer, of which 1,000 goes to the pension and 440 to the fund.
    const double wages = basic + da, capped = std::min(wages, rules.pf.ceiling);
    const double base = rules.pf.capAtCeiling ? capped : wages;
    pf = std::round(base * rules.pf.employeeRate / 100);
    const double share = std::round(base * rules.pf.employerRate / 100);
    // the pension scheme takes its part on wages up to the ceiling only, whatever the fund's cap
    const double eps = std::min(share, std::round(capped * rules.pf.epsRate / 100));
    employer["pf_wages"] = base;
    employer["eps_wages"] = capped;
    employer["pf"] = share;
    employer["eps"] = eps;
    employer["epf"] = share - eps;
  } else if (statutoryApplies(profile, "pf")) {
    // With the rule off, the fund's part is split out of the school's own deductions, so it is
    // taken from `own` and the total stays the same.
    pf = structurePf(basic, own);
    own -= pf;
  }
  if (esiOn && gross > 0 && gross <= rules.esi.grossLimit) {
    esi = roundedUp(gross * rules.esi.employeeRate / 100);
    employer["esi"] = roundedUp(gross * rules.esi.employerRate / 100);
  } else if (esiOn) {
    employer["esi"] = 0;
  }
  if (ptOn) {
    const bool february = basis.month.endsWith(u"-02"_s);
    // Both ends of a slab are included and the first match wins, so the slabs' order matters. The
    // February amount replaces only a slab with no upper limit.
    for (const PayrollRules::Slab &slab : rules.pt.slabs)
      if (gross >= slab.from && (!slab.to || gross <= *slab.to)) {
        pt = february && !slab.to && rules.pt.februaryAmount ? *rules.pt.februaryAmount : slab.amount;
        break;
      }
  }
  if (tdsOn) {
    // the year's tax projected from the month's full salary, a twelfth of it each month
    const QString chosen = valueText(statutory.value("regime", Json()));
    const QString regime = chosen == u"new" || chosen == u"old" ? chosen : rules.tds.defaultRegime;
    const double year = fullGross * 12;
    double taxable = year - standardDeduction(regime);
    if (regime == u"old") {
      const double c80 = std::max(0.0, amountOf(statutory, "declared_80c")) + pf * 12;
      taxable -= std::min(kOldRegime80cLimit, c80) + std::max(0.0, amountOf(statutory, "declared_other"));
    }
    tds = std::round(yearlyIncomeTax(regime, std::max(0.0, taxable)) / 12);
  }
  // a month whose deductions would pass its pay gives up the school's own first
  const double statutoryHeads = pf + esi + pt + tds;
  // A gross of 10,000 with 2,500 of statutory heads leaves at most 7,500 for the school's own, and
  // the net is then 0.
  if (statutoryHeads + own > gross) own = std::max(0.0, gross - statutoryHeads);
  const double deductions = statutoryHeads + own;

  Json lines = Json::array();
  // Heads of zero are dropped, except that the first line, the basic, stays so that `lines` is not
  // empty; slipForDays treats an empty list as a slip without heads.
  for (const Earning &e : earnings)
    if (e.amount != 0 || lines.empty()) lines.push_back(Json{{"label", e.label}, {"kind", "earning"}, {"amount", e.amount}});
  const auto deduct = [&lines](const char *label, double amount) {
    if (amount != 0) lines.push_back(Json{{"label", label}, {"kind", "deduction"}, {"amount", amount}});
  };
  deduct("Provident fund", pf);
  deduct("ESI", esi);
  deduct("Professional tax", pt);
  deduct("TDS", tds);
  deduct("Other deductions", own);
  Json slip{{"month", str(basis.month)}, {"basic", basic},  {"allowances", allowances},
            {"deductions", deductions}, {"net", gross - deductions}, {"lines", lines}};
  if (!employer.empty()) slip["employer"] = employer;
  return slip;
}

Json slipForDays(const Json &slip, const PayrollRules &rules, double days) {
  const double month = basisDays(rules, valueText(slip.value("month", Json())));
  const double share = std::clamp(days / month, 0.0, 1.0);
  const auto part = [share](double v) { return std::round(v * share); };
  Json out = Json::object();
  const Json lines = slip.is_object() ? slip.value("lines", Json()) : Json();
  double basic = 0, allowances = 0, deductions = 0;
  if (lines.is_array() && !lines.empty()) {
    Json kept = Json::array();
    for (const Json &line : lines) {
      if (!line.is_object() || lineHead(line) == LineHead::arrears) continue;
      Json l = line;
      // Each line is rounded alone and the totals are summed from the rounded lines, so the slip
      // adds up.
      l["amount"] = part(amountOf(line, "amount"));
      if (valueText(line.value("kind", Json())) == u"deduction") deductions += l["amount"].get<double>();
      else if (lineHead(line) == LineHead::basic) basic += l["amount"].get<double>();
      else allowances += l["amount"].get<double>();
      kept.push_back(l);
    }
    out["lines"] = kept;
  } else {
    basic = part(amountOf(slip, "basic"));
    // addArrears puts the arrears inside the allowances, so they come out again before prorating.
    allowances = part(amountOf(slip, "allowances") - amountOf(slip, "arrears"));
    deductions = part(amountOf(slip, "deductions"));
  }
  out["basic"] = basic;
  out["allowances"] = allowances;
  out["deductions"] = deductions;
  out["net"] = basic + allowances - deductions;
  out["days"] = days;
  out["basis_days"] = month;
  return out;
}

} // namespace kavrel::standin
