/*
 * Computes the figures and texts behind salary structures, their assignment to staff, and
 * payslips, with no screen or network involved. A structure is a list of head labels plus Amounts,
 * which pairs a label with its entry. computeStructure turns these into base, gross, deductions
 * and net, and both structureError and templatePrefill build on its result. Stored JSON passes
 * through lenient readers that give 0 or an empty object for what they cannot read. The month
 * lists take the current date from Clock.
 */
#include "features/hr/salary_rules.h"

#include "core/finance/money_text.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel::hr {

namespace {

// Text, trimmed, as a whole number, else a decimal number, else 0 (the stored value's reading).
double storedNumber(const Json &v) {
  if (v.is_null()) return 0;
  const QString t = (v.is_string() ? qs(v.get<std::string>()) : textOf(v)).trimmed();
  bool ok = false;
  // Whole text is read as an integer first; "12.5" fails that and is read as a double. Text that
  // is neither, or not finite, gives 0.
  const qlonglong whole = t.toLongLong(&ok);
  if (ok) return double(whole);
  const double d = t.toDouble(&ok);
  return ok && std::isfinite(d) ? d : 0;
}

// Pads to a fixed width, so year 2025 and month 4 give "2025-04" and sorting the texts sorts the
// months.
QString monthIso(int year, int month) {
  return QString::number(year).rightJustified(4, u'0') + u'-' +
         QString::number(month).rightJustified(2, u'0');
}

} // namespace

// The label's text alone makes a head a deduction: "PF (Deduction)" is one in any letter case.
// Renaming a head can therefore move it between gross and deductions.
bool isDeductionHead(const QString &label) {
  static const QRegularExpression re(u"\\(deduction\\)"_s, QRegularExpression::CaseInsensitiveOption);
  return re.match(label).hasMatch();
}

Amounts amountsFrom(const Json &stored) {
  Amounts out;
  if (!stored.is_object()) return out;
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    if (!it->is_object()) continue;
    AmountEntry e;
    const Json mode = it->value("mode", Json());
    // Only "percent", in any case and with spaces around it, changes the mode; a missing or
    // different mode keeps the entry's default.
    if (mode.is_string() &&
        qs(mode.get<std::string>()).trimmed().compare(u"percent"_s, Qt::CaseInsensitive) == 0)
      e.mode = u"percent"_s;
    e.value = storedNumber(it->value("value", Json()));
    setAmount(out, qs(it.key()), e);
  }
  return out;
}

// A label without an entry gives a default AmountEntry, so callers need no separate test for
// absence.
AmountEntry amountOf(const Amounts &amounts, const QString &label) {
  for (const auto &[l, e] : amounts)
    if (l == label) return e;
  return {};
}

void setAmount(Amounts &amounts, const QString &label, AmountEntry entry) {
  // Overwrites in place, so a label appears once and keeps its position; a new label goes to the
  // end.
  for (auto &[l, e] : amounts)
    if (l == label) {
      e = entry;
      return;
    }
  amounts.emplace_back(label, entry);
}

StructureFigures computeStructure(const QStringList &labels, const Amounts &amounts) {
  StructureFigures f;
  // The base must be complete before any percentage is worked out, hence two passes over the
  // labels. With Basic 20000, HRA 40 percent and PF (Deduction) 10 percent, the base is 20000,
  // gross 28000, deductions 2000 and net 26000.
  for (const QString &l : labels) {
    const AmountEntry e = amountOf(amounts, l);
    if (!isDeductionHead(l) && e.mode == u"amount") f.base += e.value;
  }
  const double base = f.base;
  // Captures copies because the function leaves with the returned figures and would outlive
  // references to locals. Percentages are rounded to a whole number, 12.5 percent of 10001 giving
  // 1250, while fixed amounts pass unchanged.
  f.valueOf = [base, amounts](const QString &label) {
    const AmountEntry e = amountOf(amounts, label);
    if (e.mode == u"percent") return std::round(base * e.value / 100.0);
    return e.value;
  };
  for (const QString &l : labels)
    (isDeductionHead(l) ? f.deductions : f.gross) += f.valueOf(l);
  f.net = f.gross - f.deductions;
  return f;
}

// Returns the first problem found, or nullopt when the template passes every check.
std::optional<QString> structureError(const Amounts &amounts, const QStringList &storedNames,
                                      const QStringList &chosen, const QString &typedName) {
  const QString name = typedName.trimmed();
  if (name.isEmpty()) return u"Structure template name is required"_s;
  if (chosen.isEmpty()) return u"Select at least one salary head"_s;
  // Names are compared trimmed and in lower case, so " Teacher " clashes with "teacher".
  for (const QString &stored : storedNames)
    if (stored.trimmed().toLower() == name.toLower())
      return u"A template called “"_s + name + u"” already exists"_s;
  // Written as a negated test so that NaN is refused along with zero and negative values.
  for (const QString &l : chosen)
    if (!(amountOf(amounts, l).value > 0)) return u"Enter an amount or percentage for "_s + l;
  // Also catches a structure made of percentages alone: its base is 0, so its net is 0 too.
  if (computeStructure(chosen, amounts).net <= 0)
    return u"Net pay works out to zero or less — check the deductions"_s;
  return std::nullopt;
}

QString todayLabel() {
  const QDate d = Clock::today();
  return QString::number(d.day()).rightJustified(2, u'0') + u' ' + shortMonthName(d.month()) + u", "_s +
         QString::number(d.year());
}

Json recordData(const Json &row) {
  if (row.is_object() && row.contains("data") && row["data"].is_object()) return row["data"];
  return Json::object();
}

TemplatePrefill templatePrefill(const QStringList &labels, const Amounts &amounts) {
  const StructureFigures f = computeStructure(labels, amounts);
  TemplatePrefill p;
  p.basic = f.base;
  p.deductions = f.deductions;
  for (const QString &l : labels) {
    // Fixed heads are skipped because the base, given as basic above, already contains them;
    // deductions have their own total.
    if (isDeductionHead(l) || amountOf(amounts, l).mode != u"percent") continue;
    const double v = f.valueOf(l);
    const QString low = l.toLower();
    if (low.contains(u"hra"_s) || low.contains(u"house rent"_s))
      p.hra += v;
    else if (low.contains(u"da"_s) || low.contains(u"dearness"_s))
      p.da += v;
    else
      p.other += v;
  }
  return p;
}

QStringList salaryMonthsIso() {
  const QDate now = Clock::today();
  const QDate first(now.year(), now.month(), 1);
  QStringList out;
  // Gives 25 months with the current one in the middle: in March 2025 the list runs from "2024-03"
  // to "2026-03".
  for (int k = -12; k <= 12; ++k) {
    const QDate m = first.addMonths(k);
    out << monthIso(m.year(), m.month());
  }
  return out;
}

std::vector<StaffRecord> assignableStaff(const std::vector<StaffRecord> &staff, const QStringList &ticked) {
  std::vector<StaffRecord> out;
  for (const StaffRecord &s : staff)
    if (s.status != u"inactive" || ticked.contains(s.id)) out.push_back(s);
  return out;
}

QStringList staffDesignations(const std::vector<StaffRecord> &staff) {
  QStringList out;
  for (const StaffRecord &s : staff) {
    const QString d = s.designation.trimmed();
    // The comparison is case-sensitive, so "Teacher" and "teacher" both stay; the stable sort then
    // leaves them in the order first met.
    if (!d.isEmpty() && !out.contains(d)) out << d;
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
  return out;
}

std::vector<StaffRecord> shownStaff(const std::vector<StaffRecord> &staff, const QString &designation,
                                    const QString &search) {
  const QString q = search.trimmed().toLower();
  std::vector<StaffRecord> out;
  for (const StaffRecord &s : staff) {
    // The record's designation is trimmed but the argument is not, so pass it as staffDesignations
    // returns it. An empty argument lets all designations through.
    if (!designation.isEmpty() && s.designation.trimmed() != designation) continue;
    if (!q.isEmpty() && !(s.name() + u' ' + s.employeeNo + u' ' + s.designation).toLower().contains(q))
      continue;
    out.push_back(s);
  }
  return out;
}

QStringList pickShown(const QStringList &ticked, const std::vector<StaffRecord> &shown, bool on) {
  // Ticks on employees outside the shown list are kept. With a and b ticked and b and c shown,
  // switching on gives a, b, c and switching off leaves a.
  QStringList out = ticked;
  for (const StaffRecord &s : shown) {
    if (on && !out.contains(s.id)) out << s.id;
    if (!on) out.removeAll(s.id);
  }
  return out;
}

std::optional<QString> assignProblem(double basic, const QString &month, int tickedCount,
                                     const std::optional<QString> &templateName) {
  // The checks run in a fixed order and the first failure is the message returned, so an empty
  // form asks for an employee first.
  if (tickedCount == 0) return u"Please select at least one employee"_s;
  if (!templateName || templateName->isEmpty()) return u"Please select a salary template"_s;
  if (month.isEmpty()) return u"Please select month effective from"_s;
  if (basic <= 0) return u"Please enter a valid basic salary"_s;
  return std::nullopt;
}

QString assignButtonLabel(int count, bool saving) {
  if (saving) return u"Saving…"_s;
  if (count > 1) return u"Assign to "_s + QString::number(count) + u" employees"_s;
  if (count == 1) return u"Assign to 1 employee"_s;
  return u"Assign"_s;
}

QString assignResult(int assigned, const QStringList &failures) {
  // Failures decide the wording even when nobody was assigned, which then reads "Assigned to 0;
  // not to" and the names.
  if (!failures.isEmpty())
    return u"Assigned to "_s + QString::number(assigned) + u"; not to "_s + failures.join(u", "_s);
  if (assigned == 1) return u"Salary structure assigned"_s;
  return u"Salary structure assigned to "_s + QString::number(assigned) + u" employees"_s;
}

// ---- rupees, months, payroll -------------------------------------------------------------

double salaryAmount(const Json &value) {
  if (value.is_number()) {
    const double d = value.get<double>();
    return std::isfinite(d) ? d : 0;
  }
  if (value.is_null()) return 0;
  // Text that readNumber cannot read counts as 0, as null does.
  return readNumber(value.is_string() ? qs(value.get<std::string>()) : textOf(value)).value_or(0);
}

QString inr(const Json &value) {
  // past what money holds the text would be meaningless digits: ₹0
  return inrInnerSign(salaryAmount(value));
}

QString salaryMonthLabel(const QString &month) {
  static const QRegularExpression re(u"^(\\d{4})-(\\d{2})$"_s);
  const auto m = re.match(month);
  // "2025-04" becomes the short month name, a hyphen and 2025. Text of another shape, or a month
  // such as "2025-13", comes back unchanged.
  if (!m.hasMatch()) return month;
  const int n = m.captured(2).toInt();
  if (n < 1 || n > 12) return month;
  return shortMonthName(n) + u'-' + m.captured(1);
}

QStringList salaryMonths() {
  const QDate now = Clock::today();
  // The year starts in April, so January to March belong to the one before. In February 2025 start
  // is 2024, and the 24 months run from "2023-04" to "2025-03": the previous year and the current
  // one.
  const int start = now.month() >= 4 ? now.year() : now.year() - 1;
  QStringList out;
  QDate m(start - 1, 4, 1);
  for (int i = 0; i < 24; ++i, m = m.addMonths(1))
    out << monthIso(m.year(), m.month());
  return out;
}

QString nowMonth() {
  const QDate d = Clock::today();
  return monthIso(d.year(), d.month());
}

QString payslipStateLabel(const Json &slip) {
  // Paid is tested first, so a paid slip reads "Paid" even if payslipHeld also has text for it.
  if (payslipPaid(slip)) return u"Paid"_s;
  return payslipHeld(slip).isEmpty() ? u"Pending"_s : u"Settled"_s;
}

Json payrollPart(const Json &profile) {
  if (profile.is_object() && profile.contains("payroll") && profile["payroll"].is_object())
    return profile["payroll"];
  return Json::object();
}

PayslipLines payslipLines(const Json &slip, const Json &profile) {
  const Json payroll = payrollPart(profile);
  const Json components = payroll.contains("components") && payroll["components"].is_object()
                              ? payroll["components"]
                              : Json::object();
  const auto field = [](const Json &map, const char *key) {
    return salaryAmount(map.is_object() ? map.value(key, Json()) : Json());
  };
  bool anyComponent = false;
  // One component above zero is enough to use the profile's breakdown; otherwise the slip's own
  // basic and allowances are shown.
  for (auto it = components.begin(); it != components.end(); ++it)
    if (salaryAmount(*it) > 0) anyComponent = true;
  std::vector<PayslipLine> candidates;
  // The slip's allowances include its arrears, so without components they are taken out and listed
  // separately below: allowances of 3000 with arrears of 500 give lines of 2500 and 500.
  if (anyComponent)
    candidates = {{u"Basic Salary"_s, field(components, "basic")},
                  {u"House Rent Allowance (HRA)"_s, field(components, "hra")},
                  {u"Dearness Allowance (DA)"_s, field(components, "da")},
                  {u"Other Allowances"_s, field(components, "otherAllowances")}};
  else
    candidates = {{u"Basic Salary"_s, field(slip, "basic")}, {u"Allowances"_s, field(slip, "allowances") - field(slip, "arrears")}};
  PayslipLines out;
  for (const PayslipLine &l : candidates)
    if (l.amount > 0) out.earnings.push_back(l);
  // a revision's arrears the month pays are an earning of their own, so the page adds up to what was paid
  if (const double arrears = field(slip, "arrears"); arrears != 0) out.earnings.push_back({u"Arrears"_s, arrears});
  if (const double d = field(slip, "deductions"); d > 0)
    out.deductions.push_back({u"Deductions (PF, professional tax)"_s, d});
  for (const PayslipLine &l : out.earnings)
    out.gross += l.amount;
  for (const PayslipLine &l : out.deductions)
    out.totalDeductions += l.amount;
  out.net = out.gross - out.totalDeductions;
  // The lines may come from the profile while the net is the slip's own, so the two can differ. A
  // gap under 1 is accepted as rounding; a gap of exactly 1 is not.
  out.agrees = std::fabs(out.net - field(slip, "net")) < 1;
  return out;
}

std::optional<QString> processedMessage(const Json &reply, const QString &monthLabel) {
  // An empty reply still yields a message, with 0 payments; a non-empty reply that is not an
  // object yields nullopt.
  const bool empty = reply.is_null() || (reply.is_object() && reply.empty()) ||
                     (reply.is_string() && reply.get<std::string>().empty());
  if (!empty && !reply.is_object()) return std::nullopt;
  const auto count = [&](const char *key) {
    const double v = reply.is_object() ? salaryAmount(reply.value(key, Json())) : 0;
    // A count that is missing or cannot be read as a whole number becomes 0, which leaves its
    // clause out below.
    return wholeNumber(v).value_or(0);
  };
  const qint64 updated = count("updated"), skipped = count("skipped_zero");
  QString text = QString::number(updated) + u" salary payment"_s + (updated == 1 ? QString() : u"s"_s) +
                 u" processed for "_s + monthLabel;
  // Clauses are added for counts of 1 or more: 1 updated and 2 skipped give "1 salary payment
  // processed for" the month, then "2 left pending with no salary structure".
  if (skipped >= 1) text += u" — "_s + QString::number(skipped) + u" left pending with no salary structure"_s;
  // a leaver's payslip that the server holds is named, so a press that pays nothing says why
  if (const qint64 settled = count("skipped_settled"); settled >= 1)
    text += u" — "_s + QString::number(settled) + u" settled in the full and final settlement"_s;
  if (const qint64 left = count("skipped_left"); left >= 1)
    text += u" — "_s + QString::number(left) + u" not paid: a month after a leaver's last working day"_s;
  return text;
}

} // namespace kavrel::hr
