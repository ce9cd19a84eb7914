// The salary register of a month, built from the month's payslips head by head, the loss-of-pay
// preview of a month not generated yet, the bank, PF and ESI files of a generated month, and each
// employee's statutory and bank details, kept in the staff profile.
#include "access/accounts.h"
#include "core/values/rupee_text.h"
#include "finance_ledger/ledger_store.h"
#include "hr/leave_figures.h"
#include "payroll/leaver_pay.h"
#include "payroll/pay_calculator.h"
#include "payroll/salary_heads.h"
#include "records/desk_rows.h"
#include "records/staff_unassign.h"
#include "service/routes.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Reads the caller's school without a check, so a handler may use it only where the caller is
// known to belong to one.
QString schoolPayroll(const Request &r) { return *r.who().schoolId; }

// A row that is no object, a missing key and a value that is no number all read as 0, so code that
// must tell absent from zero looks at the JSON itself, as the `lop_days` and `basic_max` checks
// do.
double numberPayroll(const Json &row, const char *key) {
  if (!row.is_object()) return 0;
  auto it = row.find(key);
  return it == row.end() ? 0 : valueNumber(*it).value_or(0);
}

// Gives an empty text for a missing key or a row that is no object. Comparisons below lean on
// this: an empty month or date sorts before a real one.
QString textPayroll(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  return it == row.end() ? QString() : valueText(*it);
}

Json whole(double v) { return Json(qint64(std::llround(v))); }

// Lets through only four digits, a dash and 01 to 12. The fixed width is what allows months to be
// compared as plain text later, and a valid month is what workingDays needs for its loop to end.
QString checkedMonth(const Request &r) {
  static const QRegularExpression re(u"^\\d{4}-(0[1-9]|1[0-2])$"_s);
  const QString m = r.arg(u"month"_s).value_or(QString());
  if (!re.match(m).hasMatch())
    invalid(422, u"month must be YYYY-MM."_s, u"invalid_field"_s, Json{{"field", "month"}});
  return m;
}

struct Employee {
  QString id, name, employeeNo, status;
  Json profile;
  int n = 0; // place in employee-number order
};

// Reads the whole staff, whatever their status, in employee-number order; callers filter on
// `status` themselves. `n` is the row's place in that order, which monthSlips sorts by and seedPay
// uses to choose whom to give details. The trim removes the space left by a missing last name.
std::vector<Employee> employees(Service &s, const QString &schoolPayroll) {
  QSqlQuery q = s.db.run(u"SELECT id, first_name || ' ' || COALESCE(last_name, ''), employee_no, status, profile "
                         u"FROM staff WHERE school_id = ? ORDER BY employee_no"_s,
                         {schoolPayroll});
  std::vector<Employee> out;
  while (q.next())
    out.push_back({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString(),
                   q.value(3).toString(), jsonColumn(q.value(4)), int(out.size())});
  return out;
}

// The bank or statutory details the employee's profile keeps, and nothing where it keeps none:
// an account nobody entered is paid nothing.
Json detailsOf(const Employee &e, const char *key) {
  const Json kept = e.profile.is_object() ? e.profile.value(key, Json()) : Json();
  return kept.is_object() ? kept : Json::object();
}

// Counts the days of the month that are not Sundays; holidays are not looked at. February 2026
// starts on a Sunday and has four, so it gives 24. The month must be valid, since the loop ends
// only on reaching a day of another month.
int workingDays(const QString &month) {
  const QDate first = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
  int n = 0;
  for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
    if (d.dayOfWeek() != Qt::Sunday) ++n;
  return n;
}

struct PayrollSlip {
  Employee who;
  Json data;
};

// The month sits inside each payslip's JSON, so all the school's payslips are read and filtered
// here. A slip whose owner is not among the school's staff is dropped, there being no Employee to
// pair it with. The result follows employee-number order and not the order the slips were made in.
std::vector<PayrollSlip> monthSlips(Service &s, const QString &schoolPayroll, const QString &month) {
  std::vector<Employee> staff = employees(s, schoolPayroll);
  QSqlQuery q = s.db.run(
      u"SELECT owner, data FROM desk_rows WHERE school_id = ? AND kind = 'payslip' ORDER BY seq"_s, {schoolPayroll});
  std::vector<PayrollSlip> out;
  while (q.next()) {
    Json data = jsonColumn(q.value(1));
    if (textPayroll(data, "month") != month) continue;
    const QString owner = q.value(0).toString();
    auto it = std::find_if(staff.begin(), staff.end(), [&](const Employee &e) { return e.id == owner; });
    if (it == staff.end()) continue;
    out.push_back({*it, std::move(data)});
  }
  std::sort(out.begin(), out.end(), [](const PayrollSlip &a, const PayrollSlip &b) { return a.who.n < b.who.n; });
  return out;
}

using Figures = SalaryHeads;

Figures figuresOf(const PayrollSlip &slip) { return salaryHeads(slip.data, slip.who.profile); }

// Answers 404 for a month without payslips, so the register and the files start from at least one
// slip. statutoryFile may still end with an empty list once it has taken out the held ones.
std::vector<PayrollSlip> generated(Service &s, const Request &r, const QString &month) {
  std::vector<PayrollSlip> slips = monthSlips(s, schoolPayroll(r), month);
  if (slips.empty()) fail(404, u"No salary has been generated for "_s + month + u"."_s);
  return slips;
}

// The register's heads in their order; a head shown only when a slip of the month has it is
// left out of a month without it.
struct RegisterHead {
  const char *code, *label, *kind;
  // A pointer to the member lets one loop read this head from any slip's figures, for the test of
  // what is shown and for the amounts alike.
  double SalaryHeads::*amount;
  bool always;
};
// A new head needs a row here and a member in SalaryHeads. The order of the rows is the order of
// both the reply's `heads` and each item's `lines`, which carry the same codes.
const RegisterHead kRegisterHeads[] = {
    {"BASIC", "Basic", "earning", &SalaryHeads::basic, true},
    {"HRA", "House rent allowance", "earning", &SalaryHeads::hra, true},
    {"OTHER", "Other allowances", "earning", &SalaryHeads::other, true},
    {"ARREARS", "Arrears", "earning", &SalaryHeads::arrears, false},
    {"PF", "Provident fund", "deduction", &SalaryHeads::pf, true},
    {"ESI", "ESI", "deduction", &SalaryHeads::esi, false},
    {"PT", "Professional tax", "deduction", &SalaryHeads::pt, true},
    {"TDS", "Income tax (TDS)", "deduction", &SalaryHeads::tds, false},
    {"OTHER_DED", "Other deductions", "deduction", &SalaryHeads::otherDeductions, true},
};

// Works in three passes: choose the slips to list, work out their figures, then build the rows.
// The middle pass must finish first, because whether an optional head such as ESI is shown depends
// on all the listed slips. Totals are summed unrounded and rounded only on the way out.
Reply salaryRegister(Service &s, const Request &r) {
  const QString month = checkedMonth(r);
  const std::vector<PayrollSlip> slips = generated(s, r, month);
  const int days = workingDays(month);
  Json items = Json::array();
  Figures total{};
  // a leaver's held payslip: the settled one named apart from the totals, a later month's left out
  const QHash<QString, LeaverHold> held = heldLeavers(s.db, schoolPayroll(r), month);
  std::vector<PayrollSlip> listed;
  // A held slip is listed only where its hold is marked settled; a slip that is not held is listed
  // in any case.
  for (const PayrollSlip &slip : slips)
    if (!heldSlip(held, slip.who.id, slip.data) || held.value(slip.who.id).settled) listed.push_back(slip);
  // Runs parallel to `listed`, and the row loop pairs the two by index, so nothing may be added or
  // removed in one alone.
  std::vector<Figures> figures;
  for (const PayrollSlip &slip : listed) figures.push_back(figuresOf(slip));
  std::vector<const RegisterHead *> shown;
  for (const RegisterHead &head : kRegisterHeads)
    if (head.always || std::any_of(figures.begin(), figures.end(), [&](const Figures &f) { return f.*head.amount != 0; }))
      shown.push_back(&head);
  Json settled = Json::array();
  for (size_t i = 0; i < listed.size(); ++i) {
    const PayrollSlip &slip = listed[i];
    const Figures &f = figures[i];
    const bool isHeld = heldSlip(held, slip.who.id, slip.data);
    const QString status = textPayroll(slip.data, "status");
    if (isHeld) {
      settled.push_back(Json{{"name", str(slip.who.name)}, {"employee_no", str(slip.who.employeeNo)}, {"net", whole(f.net)}});
    } else {
      total.gross += f.gross, total.deductions += f.deductions, total.net += f.net;
      total.employerPf += f.employerPf, total.employerEsi += f.employerEsi;
    }
    Json lines = Json::array();
    // Each row carries all the shown heads, zeros included, so the rows have the same columns in
    // the same order as `heads`.
    for (const RegisterHead *head : shown) lines.push_back(Json{{"code", head->code}, {"amount", whole(f.*head->amount)}});
    // Slips that store their own paid and working days show those; others fall back to the month's
    // days without Sundays. The allowances here are house rent, other allowances and arrears
    // together.
    items.push_back(Json{{"name", str(slip.who.name)},
                         {"employee_no", str(slip.who.employeeNo)},
                         {"status", isHeld ? "settled in the full and final settlement" : str(status)},
                         {"bank", detailsOf(slip.who, "bank")},
                         {"paid_days", slip.data.contains("paid_days") ? slip.data["paid_days"] : Json(days)},
                         {"working_days", slip.data.contains("working_days") ? slip.data["working_days"] : Json(days)},
                         {"gross", whole(f.gross)},
                         {"net", whole(f.net)},
                         {"basic", whole(f.basic)},
                         {"allowances", whole(f.hra + f.other + f.arrears)},
                         {"deductions", whole(f.deductions)},
                         {"lines", lines},
                         {"employer", Json{{"pf_total", whole(f.employerPf)}, {"esi", whole(f.employerEsi)}}}});
  }
  Json heads = Json::array();
  for (const RegisterHead *head : shown) heads.push_back(Json{{"code", head->code}, {"label", head->label}, {"kind", head->kind}});
  return {200, Json{{"month", str(month)},
                    {"items", items},
                    {"heads", heads},
                    {"totals", Json{{"gross", whole(total.gross)},
                                    {"deductions", whole(total.deductions)},
                                    {"net", whole(total.net)},
                                    {"employer_pf", whole(total.employerPf)},
                                    {"employer_esi", whole(total.employerEsi)}}},
                    {"settled", settled}}};
}

// Works out each active employee's figures afresh through monthLop and the school's leave
// settings; no payslip is read here, so it answers for a month whether or not its slips exist.
Reply lossOfPay(Service &s, const Request &r) {
  const QString month = checkedMonth(r);
  const LeaveSettings leave = leaveSettings(s.db, schoolPayroll(r));
  Json rows = Json::array();
  for (const Employee &e : employees(s, schoolPayroll(r))) {
    if (e.status != u"active") continue;
    const MonthLop lop = monthLop(s.db, schoolPayroll(r), leave, e.id, month);
    rows.push_back(Json{{"name", str(e.name)},
                        {"employee_no", str(e.employeeNo)},
                        {"absent", whole(lop.absent)},
                        {"paid_leave", whole(lop.paidLeave)},
                        {"unpaid_leave", whole(lop.unpaidLeave)},
                        {"lop", whole(lop.lop())}});
  }
  return {200, Json{{"items", rows}}};
}

// Quotes a field only when a comma, a quote or a line break would split the row, doubling the
// quotes inside: Rao, "Asha" becomes "Rao, ""Asha""".
QString csvField(const QString &t) {
  if (!t.contains(u',') && !t.contains(u'"') && !t.contains(u'\n')) return t;
  QString q = t;
  q.replace(u"\""_s, u"\"\""_s);
  return u'"' + q + u'"';
}

// Builds one of three files from the same slips, each branch with its own columns and its own
// reasons to leave someone out. `count` and `total` rise only for a line that was written; someone
// who lacks the account or number the file needs is named in `warnings` instead.
Reply statutoryFile(Service &s, const Request &r) {
  const QString kind = r.params[0];
  if (kind != u"bank" && kind != u"pf_ecr" && kind != u"esi") fail(404, u"No such file."_s);
  const QString month = checkedMonth(r);
  std::vector<PayrollSlip> slips = generated(s, r, month);
  // a leaver's held payslip is paid by no file
  const QHash<QString, LeaverHold> held = heldLeavers(s.db, schoolPayroll(r), month);
  std::erase_if(slips, [&held](const PayrollSlip &slip) { return heldSlip(held, slip.who.id, slip.data); });
  const int days = workingDays(month);
  QStringList lines;
  Json warnings = Json::array();
  double total = 0;
  qint64 count = 0;
  QString filename;
  if (kind == u"bank") {
    filename = u"bank-salary-"_s + month + u".csv"_s;
    lines << u"Employee No,Name,Account No,IFSC,Amount"_s;
    for (const PayrollSlip &slip : slips) {
      const Json bank = detailsOf(slip.who, "bank");
      const Figures f = figuresOf(slip);
      // an account is the number and the IFSC both, as the office entered them
      if (textPayroll(bank, "account_no").trimmed().isEmpty() || textPayroll(bank, "ifsc").trimmed().isEmpty()) {
        warnings.push_back(str(slip.who.name + u" (" + slip.who.employeeNo + u") has no salary bank account"_s));
        // Left out of the file, but not of the reply: the warning tells the office whose salary
        // this file does not pay.
        continue;
      }
      lines << QStringList{slip.who.employeeNo, csvField(slip.who.name), textPayroll(bank, "account_no"), textPayroll(bank, "ifsc"),
                           QString::number(qint64(f.net))}
                   .join(u',');
      total += f.net, ++count;
    }
  } else if (kind == u"pf_ecr") {
    filename = u"pf-ecr-"_s + month + u".txt"_s;
    for (const PayrollSlip &slip : slips) {
      const Json statutory = detailsOf(slip.who, "statutory");
      const Figures f = figuresOf(slip);
      if (!f.pfApplies) continue; // not a member of the fund
      if (textPayroll(statutory, "uan").isEmpty()) {
        warnings.push_back(str(slip.who.name + u" (" + slip.who.employeeNo + u") has no UAN"_s));
        continue;
      }
      // the ECR's fields: UAN, name, gross, EPF, EPS and EDLI wages, the employee's share, the
      // pension's part of the employer's, the rest of it, days not paid, refunds
      const auto n = [](double v) { return QString::number(qint64(std::llround(v))); };
      // Days not paid come from the slip's `lop_days`; a slip that stores none files 0.
      const QString ncp = slip.data.contains("lop_days") ? n(numberPayroll(slip.data, "lop_days")) : u"0"_s;
      // The EPS wages fill two fields, the pension's and the insurance's. The last share is what
      // is left of the employer's part after the pension: 1,440 less 1,000 files 440.
      lines << QStringList{textPayroll(statutory, "uan"), slip.who.name, n(f.gross), n(f.pfWages), n(f.epsWages), n(f.epsWages),
                           n(f.pf), n(f.employerEps), n(f.employerPf - f.employerEps), ncp, u"0"_s}
                   .join(u"#~#"_s);
      total += f.pf + f.employerPf, ++count;
    }
  } else {
    filename = u"esi-"_s + month + u".csv"_s;
    lines << u"IP Number,Name,Days,Wages,Contribution"_s;
    for (const PayrollSlip &slip : slips) {
      const Figures f = figuresOf(slip);
      // the employee's share is the slip's ESI line; the school's is filed alone where none was deducted
      if (!f.esiApplies || (f.esi <= 0 && f.employerEsi <= 0)) continue;
      const Json statutory = detailsOf(slip.who, "statutory");
      if (textPayroll(statutory, "esic_no").isEmpty()) {
        warnings.push_back(str(slip.who.name + u" (" + slip.who.employeeNo + u") has no ESIC number"_s));
        continue;
      }
      // Both shares are filed as one amount. On a gross of 20,000 at the default rates, 150 from
      // the employee and 650 from the school make 800.
      const double due = f.esi + f.employerEsi;
      lines << QStringList{textPayroll(statutory, "esic_no"), csvField(slip.who.name), QString::number(days),
                           QString::number(qint64(f.gross)), QString::number(qint64(due))}
                   .join(u',');
      total += due, ++count;
    }
  }
  Json reply{{"count", count}, {"filename", str(filename)}, {"content", str(lines.join(u'\n') + u'\n')},
             {"total", whole(total)}};
  if (!warnings.empty()) reply["warnings"] = warnings;
  return {200, reply};
}

// The basic of the employee's latest payslip; none without a payslip.
std::optional<double> latestBasic(Service &s, const QString &schoolPayroll, const QString &staff) {
  // `month` starts empty, so the first slip is always taken, and `>=` lets a later row win over an
  // earlier one of the same month.
  std::optional<double> basic;
  QString month;
  for (const DeskRow &row : deskRows(s.db, schoolPayroll, "payslip", staff))
    if (textPayroll(row.data, "month") >= month) month = textPayroll(row.data, "month"), basic = numberPayroll(row.data, "basic");
  return basic;
}

Json componentsOf(const Employee &e);

Reply payrollDetails(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id, designation FROM staff WHERE school_id = ?"_s, {schoolPayroll(r)});
  QHash<QString, QString> designation;
  while (q.next()) designation[q.value(0).toString()] = q.value(1).toString();
  Json rows = Json::array();
  for (const Employee &e : employees(s, schoolPayroll(r))) {
    const Json payroll = e.profile.is_object() ? e.profile.value("payroll", Json::object()) : Json::object();
    // Assign Salary Structure writes the template's name, a revision the components
    const bool structure = payroll.is_object() && ((payroll.value("template", Json()).is_string() && !textPayroll(payroll, "template").trimmed().isEmpty()) ||
                                                   payroll.value("components", Json()).is_object());
    const std::optional<double> paid = latestBasic(s, schoolPayroll(r), e.id);
    rows.push_back(Json{{"staff_id", str(e.id)},
                        {"name", str(e.name)},
                        {"employee_no", str(e.employeeNo)},
                        {"designation", str(designation.value(e.id))},
                        {"has_structure", structure},
                        {"basic", whole(paid ? *paid : numberPayroll(componentsOf(e), "basic"))},
                        {"statutory", detailsOf(e, "statutory")},
                        {"bank", detailsOf(e, "bank")}});
  }
  return {200, Json{{"items", rows}}};
}

// Absent and null pass, so a detail not known yet does not block the rest. A value that is no text
// is refused, and an empty text fails the patterns used here, so a field is cleared by null or by
// leaving it out.
void checkFormat(const Json &o, const char *key, const QRegularExpression &re, const QString &sentence) {
  if (!o.contains(key) || o[key].is_null()) return;
  if (!o[key].is_string() || !re.match(qstr(o[key].get<std::string>())).hasMatch())
    invalid(422, sentence, u"invalid_field"_s, Json{{"field", key}});
}

// The checks come first and the write last, so a refused value leaves the profile as it was. Both
// sections are replaced whole: a body without `bank` stores an empty one, so the sender must send
// back whatever it wants kept.
Reply saveDetails(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const Json statutory = body.value("statutory", Json::object());
  const Json bank = body.value("bank", Json::object());
  if (!statutory.is_object() || !bank.is_object()) fail(422, u"statutory and bank must be objects."_s);
  checkFormat(statutory, "uan", QRegularExpression(u"^\\d{12}$"_s), u"The UAN must be 12 digits."_s);
  checkFormat(statutory, "esic_no", QRegularExpression(u"^\\d{10,17}$"_s), u"The ESIC IP number must be 10 to 17 digits."_s);
  checkFormat(statutory, "pan", QRegularExpression(u"^[A-Z]{5}\\d{4}[A-Z]$"_s),
              u"The PAN must be 5 letters, 4 digits and a letter, like ABCDE1234F."_s);
  checkFormat(bank, "ifsc", QRegularExpression(u"^[A-Z]{4}0[A-Z0-9]{6}$"_s),
              u"The IFSC must be 4 letters, the digit 0 and 6 letters or digits."_s);
  QSqlQuery q = s.db.run(u"SELECT profile FROM staff WHERE school_id = ? AND id = ?"_s, {schoolPayroll(r), r.params[0]});
  if (!q.next()) fail(404, u"No such employee."_s);
  // The profile is read, changed in two keys and written back, which keeps the payroll, the
  // joining date and whatever else lives in the same JSON.
  Json profile = jsonColumn(q.value(0));
  if (!profile.is_object()) profile = Json::object();
  profile["statutory"] = statutory;
  profile["bank"] = bank;
  s.db.run(u"UPDATE staff SET profile = ? WHERE school_id = ? AND id = ?"_s, {jsonText(profile), schoolPayroll(r), r.params[0]});
  return {200, Json{{"staff_id", str(r.params[0])}, {"statutory", statutory}, {"bank", bank}}};
}

// ---- pay scales ----------------------------------------------------------------------------

// The demo school starts with three scales, once.
void seedScales(Service &s, const QString &schoolPayroll) {
  // A marker row decides, not the presence of scales, so the three are added once per school,
  // whatever becomes of them later.
  if (!deskRows(s.db, schoolPayroll, "pay_scale_seeded").empty()) return;
  const struct {
    const char *name;
    int min;
    std::optional<int> max;
    const char *type;
    double value;
    int month;
    const char *notes;
  } seeds[] = {{"PRT Level 1", 25000, 40000, "amount", 1000, 4, "Primary teachers"},
               {"TGT", 32000, 52000, "percent", 3, 4, nullptr},
               {"Office Staff", 16000, std::nullopt, "amount", 600, 7, "Clerks and attendants"}};
  for (const auto &x : seeds) {
    const QString id = newId();
    insertDeskRow(s.db, schoolPayroll, "pay_scale", schoolPayroll,
                  Json{{"id", str(id)}, {"name", x.name}, {"basic_min", x.min},
                       {"basic_max", x.max ? Json(*x.max) : Json()}, {"increment_type", x.type},
                       {"increment_value", x.value}, {"increment_month", x.month},
                       {"notes", x.notes ? Json(x.notes) : Json()}, {"active", true}});
  }
  insertDeskRow(s.db, schoolPayroll, "pay_scale_seeded", schoolPayroll, Json{{"id", str(newId())}});
}

// Checks a scale for both creating and updating, and returns a fresh object with only the known
// keys, so nothing else the sender adds is stored. The result has no `id`; each caller sets it
// before saving.
Json checkedScale(const Json &body) {
  const QString name = textPayroll(body, "name").trimmed();
  if (name.isEmpty()) invalid(422, u"name is required."_s, u"missing_field"_s, Json{{"field", "name"}});
  if (name.size() > 120)
    invalid(422, u"The pay scale's name can be at most 120 characters."_s, u"invalid_field"_s, Json{{"field", "name"}});
  // Hides the file's function of the same name inside this one. It hands back the JSON number as
  // sent, or null for an absent optional figure, and ends the request when a required figure is
  // absent or a given one is negative or no number.
  const auto numberPayroll = [&](const char *key, bool optional) -> Json {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
      if (optional) return Json();
      invalid(422, QString::fromLatin1(key) + u" is required."_s, u"missing_field"_s, Json{{"field", key}});
    }
    if (!it->is_number() || it->get<double>() < 0)
      invalid(422, QString::fromLatin1(key) + u" must be a number of 0 or more."_s, u"invalid_field"_s, Json{{"field", key}});
    return *it;
  };
  const QString type = textPayroll(body, "increment_type");
  if (type != u"amount" && type != u"percent")
    invalid(422, u"increment_type must be amount or percent."_s, u"invalid_field"_s, Json{{"field", "increment_type"}});
  const Json month = body.value("increment_month", Json());
  // Only a whole-number JSON value passes, so 4.0 and "4" are refused as well as 0 and 13.
  if (!month.is_number_integer() || month.get<int>() < 1 || month.get<int>() > 12)
    invalid(422, u"The increment month must be 1 to 12."_s, u"invalid_field"_s, Json{{"field", "increment_month"}});
  const Json active = body.value("active", Json(true));
  const Json low = numberPayroll("basic_min", false), high = numberPayroll("basic_max", true);
  // A null top means the scale has no upper end, so there is nothing to compare; a top equal to
  // the lowest basic is allowed.
  if (!high.is_null() && high.get<double>() < low.get<double>())
    invalid(422, u"basic_max cannot be below basic_min."_s, u"invalid_field"_s, Json{{"field", "basic_max"}});
  return Json{{"name", str(name)}, {"basic_min", low},
              {"basic_max", high}, {"increment_type", str(type)},
              {"increment_value", numberPayroll("increment_value", false)}, {"increment_month", month},
              {"notes", body.value("notes", Json()).is_string() ? body["notes"] : Json()},
              {"active", active.is_boolean() ? active : Json(true)}};
}

// The number of employees on each scale is counted on each request from the profiles'
// `pay_scale_id` and only put in the reply, so it cannot go stale when someone is moved.
Reply payScales(Service &s, const Request &r) {
  seedScales(s, schoolPayroll(r));
  const std::vector<Employee> staff = employees(s, schoolPayroll(r));
  Json rows = Json::array();
  for (const DeskRow &row : deskRows(s.db, schoolPayroll(r), "pay_scale")) {
    Json out = row.data;
    qint64 on = 0;
    for (const Employee &e : staff)
      on += e.profile.is_object() && textPayroll(e.profile.value("payroll", Json::object()), "pay_scale_id") == row.id;
    out["employees"] = on;
    rows.push_back(out);
  }
  return {200, Json{{"items", rows}}};
}

Reply createScale(Service &s, const Request &r) {
  seedScales(s, schoolPayroll(r));
  Json row = checkedScale(requiredObject(r.body));
  row["id"] = str(newId());
  insertDeskRow(s.db, schoolPayroll(r), "pay_scale", schoolPayroll(r), row);
  return {201, row};
}

// Replaces the whole row apart from its id, so a key left out of the body takes its default or
// fails, as it does on creation. Pay already stored in the profiles does not change.
Reply updateScale(Service &s, const Request &r) {
  auto row = deskRowById(s.db, schoolPayroll(r), "pay_scale", r.params[0]);
  if (!row) fail(404, u"No such pay scale."_s);
  Json data = checkedScale(requiredObject(r.body));
  data["id"] = str(row->id);
  saveDeskRow(s.db, schoolPayroll(r), row->id, data);
  return {200, data};
}

// ---- revisions and increments -------------------------------------------------------------

const char *const kComponents[] = {"basic", "da", "hra", "otherAllowances", "deductions"};

// Gives people who have left as well, so a caller that needs someone on the staff checks `status`
// after it.
std::optional<Employee> employeeById(Service &s, const QString &schoolPayroll, const QString &id) {
  for (Employee &e : employees(s, schoolPayroll))
    if (e.id == id) return e;
  return std::nullopt;
}

Json payrollOf(const Employee &e) {
  const Json p = e.profile.is_object() ? e.profile.value("payroll", Json()) : Json();
  return p.is_object() ? p : Json::object();
}

// The pay components the profile keeps; the basic salary when the components give none.
Json componentsOf(const Employee &e) {
  const Json payroll = payrollOf(e);
  const Json kept = payroll.value("components", Json());
  Json c = Json::object();
  // All five keys are set, absent ones to 0, so later code can read `basic` and the rest directly.
  for (const char *k : kComponents) c[k] = numberPayroll(kept, k);
  if (c["basic"].get<double>() == 0) c["basic"] = numberPayroll(payroll, "basicSalary");
  return c;
}

double grossOf(const Json &c) { return numberPayroll(c, "basic") + numberPayroll(c, "da") + numberPayroll(c, "hra") + numberPayroll(c, "otherAllowances"); }

// The entry of the payroll details (the details themselves or one of their `pay_history`) in
// force on `day` (yyyy-MM-dd): the one with the latest date on or before it, as the month's run
// weighs them at the month's end; none where every pay is later.
const Json *payEntryOn(const Json &payroll, const QString &day) {
  // Points into `payroll` rather than copying, so the caller must keep that object alive and
  // unchanged while it uses the result.
  const Json *best = nullptr;
  QString bestFrom;
  const auto weigh = [&](const Json &pay) {
    const QString from = textPayroll(pay, "pay_from");
    // Dates are compared as ISO text. An empty `pay_from` sorts first, so such a pay counts as in
    // force from the start. On equal dates the one weighed later wins, and the payroll details
    // themselves are weighed after their history.
    if (from <= day && (!best || from >= bestFrom)) best = &pay, bestFrom = from;
  };
  if (payroll.is_object() && payroll.value("pay_history", Json()).is_array())
    for (const Json &pay : payroll["pay_history"])
      if (pay.is_object()) weigh(pay);
  if (payroll.is_object()) weigh(payroll);
  return best;
}

QString monthEnd(const QString &month) {
  const QDate first = QDate::fromString(month + u"-01"_s, Qt::ISODate);
  return first.isValid() ? first.addMonths(1).addDays(-1).toString(Qt::ISODate) : month;
}

// `allowances` already holds all the heads beyond the basic, since payFiguresOf adds da, hra and
// the other allowances into it.
double grossOf(const PayInForce &p) { return p.basic + p.allowances; }

PayInForce payFiguresOf(const Json &p);

// The pay in force on a day, in the figures the run pays.
PayInForce payOn(const Json &payroll, const QString &day) {
  const Json *entry = payEntryOn(payroll, day);
  return entry ? payFiguresOf(*entry) : PayInForce{};
}

// The pay components in force on a day: those the entry kept, else its figures (the allowances
// as one).
Json componentsOn(const Employee &e, const QString &day) {
  const Json payroll = payrollOf(e);
  const Json *entry = payEntryOn(payroll, day);
  // The address tells whether the details themselves are in force, so payEntryOn must have been
  // given this same local object. In that case componentsOf is used, for its fallback to the plain
  // basic salary.
  if (!entry || entry == &payroll) return componentsOf(e);
  if (entry->value("components", Json()).is_object()) {
    Json c = Json::object();
    for (const char *k : kComponents) c[k] = numberPayroll((*entry)["components"], k);
    return c;
  }
  const PayInForce p = payFiguresOf(*entry);
  // House rent and dearness allowance are unknown for an entry kept as three figures, so they read
  // 0 and the whole sum sits in the other allowances, which keeps the gross right.
  return Json{{"basic", p.basic}, {"da", 0}, {"hra", 0}, {"otherAllowances", p.allowances}, {"deductions", p.deductions}};
}

// The payroll details once the pay `components` is in force from `from`. A pay saved already for
// a later date stays in force from that date: the new one goes into the history before it.
Json payrollWith(const Json &stored, const Json &components, const std::optional<QString> &scaleId, const QDate &from) {
  // Works on a copy and saves nothing, so the same result serves the preview, the arrears and the
  // write in savePay.
  const QString day = from.toString(Qt::ISODate);
  const double basic = numberPayroll(components, "basic"), deductions = numberPayroll(components, "deductions");
  const double allowances = numberPayroll(components, "da") + numberPayroll(components, "hra") + numberPayroll(components, "otherAllowances");
  // Take a stored pay of 1 July and a new one of 1 April: the July pay stays the main one and
  // April's goes into the history, where payEntryOn finds it for April to June. A new pay of 1
  // July or later takes the other path.
  if (payFiguresOf(stored).basic > 0 && textPayroll(stored, "pay_from") > day) {
    Json payroll = stored;
    Json history = Json::array();
    // An entry of the same day is left out, so saving twice for one date replaces the first
    // instead of keeping both.
    if (stored.value("pay_history", Json()).is_array())
      for (const Json &pay : stored["pay_history"])
        if (textPayroll(pay, "pay_from") != day) history.push_back(pay);
    history.push_back(Json{{"pay_from", str(day)}, {"basicSalary", basic}, {"allowances", allowances}, {"deductions", deductions},
                           {"components", components}});
    // Oldest first, because the trimming that follows drops from the front until 24 are left.
    std::stable_sort(history.begin(), history.end(),
                     [](const Json &a, const Json &b) { return textPayroll(a, "pay_from") < textPayroll(b, "pay_from"); });
    while (history.size() > 24) history.erase(history.begin());
    payroll["pay_history"] = history;
    if (scaleId) payroll["pay_scale_id"] = str(*scaleId);
    return payroll;
  }
  // The new pay becomes the main one, written both as components and as three plain figures, which
  // must agree: payFiguresOf prefers the components and turns to the plain ones only where the
  // components give no basic. withEarlierPay then moves the former pay into the history.
  Json payroll = stored;
  payroll["components"] = components;
  // what the month's salary run reads
  payroll["basicSalary"] = basic;
  payroll["allowances"] = allowances;
  payroll["deductions"] = deductions;
  if (scaleId) payroll["pay_scale_id"] = str(*scaleId);
  return withEarlierPay(stored, payroll, day);
}

// The new pay in force from `from`; the pay before it stays for the months before.
void savePay(Service &s, const Employee &e, const Json &components, const std::optional<QString> &scaleId, const QDate &from) {
  // Only the `payroll` key is replaced. `e.profile` is the profile as loaded, so a caller must not
  // change the stored one between loading the employee and calling this, or that change is
  // overwritten.
  Json profile = e.profile.is_object() ? e.profile : Json::object();
  profile["payroll"] = payrollWith(payrollOf(e), components, scaleId, from);
  s.db.run(u"UPDATE staff SET profile = ? WHERE id = ?"_s, {jsonText(profile), e.id});
}

// The last month on one of the employee's payslips; empty before the first.
QString lastPayslipMonth(Service &s, const QString &schoolPayroll, const QString &staffId) {
  QString last;
  for (const DeskRow &slip : deskRows(s.db, schoolPayroll, "payslip", staffId))
    if (textPayroll(slip.data, "month") > last) last = textPayroll(slip.data, "month");
  return last;
}

// The months already on the employee's payslips from `from`, each with the part of it covered.
std::vector<std::pair<QString, double>> paidMonthsFrom(Service &s, const QString &schoolPayroll, const QString &staffId, const QDate &from) {
  const QString last = lastPayslipMonth(s, schoolPayroll, staffId);
  std::vector<std::pair<QString, double>> out;
  // Steps from the first of each month, so that addMonths does not drift at the end of short
  // months, and stops after the last payslip's month or after 120 months.
  for (QDate m(from.year(), from.month(), 1); m.toString(u"yyyy-MM"_s) <= last && out.size() < 120; m = m.addMonths(1)) {
    const bool first = m.month() == from.month() && m.year() == from.year();
    // Only the first month is shared by days: from 16 June the share is (30 - 16 + 1) / 30 = 0.5,
    // and each later month is 1.
    const double share = first ? double(m.daysInMonth() - from.day() + 1) / m.daysInMonth() : 1.0;
    out.push_back({m.toString(u"yyyy-MM"_s), share});
  }
  return out;
}

// A revision that passed its checks but is not yet saved. The preview and the save both work from
// it, so they go by the same employee, components and stored pay.
struct Revision {
  Employee who;
  QString kind;
  QDate from;
  Json components;
  std::optional<DeskRow> scale;
  Json before; // the payroll details as stored
};

// Fails on the first thing wrong and writes nothing. The HR office check stands before all else,
// so a caller without that right learns nothing about who is on the staff.
Revision checkedRevision(Service &s, const Request &r) {
  requireHrOffice(s, r.who());
  const Json &b = requiredObject(r.body);
  const std::optional<Employee> e = employeeById(s, schoolPayroll(r), textPayroll(b, "staff_id"));
  if (!e) fail(404, u"No such employee."_s);
  if (e->status != u"active") fail(422, e->name + u" is not on the staff now."_s);
  const QString kind = textPayroll(b, "kind");
  if (!QStringList{u"increment"_s, u"promotion"_s, u"revision"_s, u"scale"_s}.contains(kind))
    invalid(422, u"kind must be increment, promotion, revision or scale."_s, u"invalid_field"_s, Json{{"field", "kind"}});
  const QDate from = QDate::fromString(textPayroll(b, "effective_from"), Qt::ISODate);
  if (!from.isValid()) invalid(422, u"effective_from must be YYYY-MM-DD."_s, u"invalid_field"_s, Json{{"field", "effective_from"}});
  const Json given = b.value("components", Json());
  if (!given.is_object()) invalid(422, u"components are required."_s, u"missing_field"_s, Json{{"field", "components"}});
  Json c = Json::object();
  for (const char *k : kComponents) {
    const Json v = given.value(k, Json(0));
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() >= 1e8)
      invalid(422, QString::fromLatin1(k) + u" must be an amount of 0 or more."_s, u"invalid_field"_s, Json{{"field", k}});
    c[k] = v;
  }
  std::optional<DeskRow> scale;
  if (const QString id = textPayroll(b, "pay_scale_id"); !id.isEmpty()) {
    scale = deskRowById(s.db, schoolPayroll(r), "pay_scale", id);
    if (!scale) fail(404, u"No such pay scale."_s);
  }
  if (kind == u"scale" && !scale) fail(422, u"Choose the pay scale to place the employee on."_s);
  return {*e, kind, from, c, scale, payrollOf(*e)};
}

// The arrears of a new pay in force from `from`: each month already on a payslip is owed what
// the pay in force in it becomes less what it was, so a month whose pay a later revision sets
// is owed nothing by an earlier one.
Json arrearsBetween(Service &s, const QString &schoolPayroll, const QString &staffId, const Json &before, const Json &after, const QDate &from,
                    double &total) {
  Json months = Json::array();
  total = 0;
  for (const auto &[month, share] : paidMonthsFrom(s, schoolPayroll, staffId, from)) {
    // Both sides are asked for the same month's pay, so a later revision cancels out. Gross 30,000
    // to 33,000 from 16 June, with payslips for June and July: 3,000 times 0.5 is 1,500, then
    // 3,000, in all 4,500. A cut in pay gives negative amounts.
    const double step = grossOf(payInForce(after, month)) - grossOf(payInForce(before, month));
    const double amount = std::round(step * share);
    total += amount;
    months.push_back(Json{{"month", str(month)}, {"amount", amount}, {"share", std::round(share * 1000) / 1000}});
  }
  return months;
}

// Builds the later state with the same function savePay uses, so that the arrears belong to the
// pay that will be stored.
Json arrearsOf(Service &s, const Request &r, const Revision &v, double &total) {
  return arrearsBetween(s, schoolPayroll(r), v.who.id, v.before,
                        payrollWith(v.before, v.components, v.scale ? std::optional(v.scale->id) : std::nullopt, v.from), v.from, total);
}

// The gross in force on the revision's date, which it revises.
double oldGrossOf(const Revision &v) { return grossOf(payOn(v.before, v.from.toString(Qt::ISODate))); }

// Shares its checks and sums with saveRevision but writes nothing, so what is shown is what saving
// would record as long as nothing else changes between the two.
Reply previewRevision(Service &s, const Request &r) {
  const Revision v = checkedRevision(s, r);
  double total = 0;
  const Json months = arrearsOf(s, r, v, total);
  return {200, Json{{"old_gross", oldGrossOf(v)}, {"new_gross", grossOf(v.components)}, {"arrears", months}, {"arrears_total", total}}};
}

Reply saveRevision(Service &s, const Request &r) {
  const Revision v = checkedRevision(s, r);
  double total = 0;
  const Json months = arrearsOf(s, r, v, total);
  const auto optionalText = [&r](const char *key, int most) { return textPayroll(r.body, key).trimmed().isEmpty() ? Json() : Json(str(textPayroll(r.body, key).trimmed().left(most))); };
  // The row is the debt as well as the history. `arrears_paid_in` stays null while the arrears are
  // owed, and addArrears, markArrearsPaid and completeExit go by it. `arrears_after` is the last
  // payslip's month at this moment: only a slip of a later month may carry the arrears, because
  // they were reckoned for the months up to it.
  const Json row{{"id", str(newId())},
                 {"staff_id", str(v.who.id)},
                 {"name", str(v.who.name)},
                 {"employee_no", str(v.who.employeeNo)},
                 {"effective_from", str(v.from.toString(Qt::ISODate))},
                 {"kind", str(v.kind)},
                 {"scale", v.scale ? v.scale->data.value("name", Json()) : Json()},
                 {"reason", optionalText("reason", 500)},
                 {"old_gross", oldGrossOf(v)},
                 {"new_gross", grossOf(v.components)},
                 {"arrears_total", total},
                 {"arrears_paid_in", Json()},
                 {"arrears", months},
                 {"arrears_after", str(lastPayslipMonth(s, schoolPayroll(r), v.who.id))},
                 {"order_no", optionalText("order_no", 60)}};
  insertDeskRow(s.db, schoolPayroll(r), "pay_revision", schoolPayroll(r), row);
  savePay(s, v.who, v.components, v.scale ? std::optional(v.scale->id) : std::nullopt, v.from);
  return {201, row};
}

Reply revisionHistory(Service &s, const Request &r) {
  std::vector<DeskRow> rows = deskRows(s.db, schoolPayroll(r), "pay_revision");
  Json items = Json::array();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) items.push_back(it->data); // newest first
  return {200, Json{{"items", items}}};
}

struct Due {
  Employee who;
  DeskRow scale;
  double basic, next;
  bool done, atMax;
};

// Finds active employees on a scale whose increment month is this one, and works out the raised
// basic without saving it. incrementsDue and giveIncrements both call it, so one rule decides what
// is shown and what is given.
std::vector<Due> dueIn(Service &s, const QString &schoolPayroll, const QString &month) {
  seedScales(s, schoolPayroll);
  const int m = month.mid(5, 2).toInt();
  std::vector<DeskRow> given = deskRows(s.db, schoolPayroll, "pay_increment");
  std::vector<Due> out;
  for (const Employee &e : employees(s, schoolPayroll)) {
    if (e.status != u"active") continue;
    const QString scaleId = textPayroll(payrollOf(e), "pay_scale_id");
    if (scaleId.isEmpty()) continue;
    const auto scale = deskRowById(s.db, schoolPayroll, "pay_scale", scaleId);
    if (!scale || int(numberPayroll(scale->data, "increment_month")) != m) continue;
    // the basic in force in the month the increment falls due
    const double inForce = payInForce(payrollOf(e), month).basic;
    const double basic = inForce > 0 ? inForce : numberPayroll(componentsOf(e), "basic");
    const Json top = scale->data.value("basic_max", Json());
    const double inc = numberPayroll(scale->data, "increment_value");
    // 32,000 at 3 percent gives 32,960, rounded to the rupee; an amount is simply added.
    double next = textPayroll(scale->data, "increment_type") == u"percent" ? std::round(basic * (1 + inc / 100)) : basic + inc;
    // Weighed on the present basic, before the cap below. With a top of 40,000, a basic of 39,500
    // with 1,000 to add is not at the top and gets 40,000; a basic of 40,000 is, and
    // giveIncrements skips it, so the cap does not lower anyone's pay.
    const bool atMax = !top.is_null() && basic >= numberPayroll(scale->data, "basic_max");
    if (!top.is_null()) next = std::min(next, numberPayroll(scale->data, "basic_max"));
    bool done = false;
    for (const DeskRow &g : given) done = done || (textPayroll(g.data, "staff_id") == e.id && textPayroll(g.data, "month") == month);
    out.push_back({e, *scale, basic, next, done, atMax});
  }
  return out;
}

Reply incrementsDue(Service &s, const Request &r) {
  const QString month = checkedMonth(r);
  Json items = Json::array();
  for (const Due &d : dueIn(s, schoolPayroll(r), month))
    items.push_back(Json{{"staff_id", str(d.who.id)}, {"name", str(d.who.name)}, {"employee_no", str(d.who.employeeNo)},
                         {"scale", d.scale.data.value("name", Json())}, {"basic", d.basic}, {"new_basic", d.next},
                         {"done", d.done}, {"at_max", d.atMax}});
  return {200, Json{{"items", items}}};
}

// Raises the chosen employees one by one. Each gets an increment row, which stops a second raise
// for the month, a revision row, which carries the arrears, and the new pay in the profile.
// Whoever is not due, already raised or at the top of the scale is passed over without an error,
// so `applied` tells the sender what happened.
Reply giveIncrements(Service &s, const Request &r) {
  const Json &b = requiredObject(r.body);
  static const QRegularExpression re(u"^\\d{4}-(0[1-9]|1[0-2])$"_s);
  const QString month = textPayroll(b, "month");
  if (!re.match(month).hasMatch()) invalid(422, u"month must be YYYY-MM."_s, u"invalid_field"_s, Json{{"field", "month"}});
  const Json ids = b.value("staff_ids", Json());
  if (!ids.is_array() || ids.empty()) invalid(422, u"Choose whom to give the increment."_s, u"missing_field"_s, Json{{"field", "staff_ids"}});
  QSet<QString> wanted;
  for (const Json &id : ids) wanted.insert(valueText(id));
  // Left out, it counts as true; only an explicit false keeps the dearness allowance and house
  // rent as they are.
  const bool allowances = b.value("scale_allowances", Json(true)) != Json(false);
  const QDate first = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
  Json applied = Json::array();
  double total = 0;
  // The due list is worked out again here, so the sender chooses the people but not the amounts.
  for (const Due &d : dueIn(s, schoolPayroll(r), month)) {
    if (!wanted.contains(d.who.id) || d.done || d.atMax) continue;
    // the pay in force in the month, raised; a pay saved for a later date stays in force from it
    const Json before = componentsOn(d.who, monthEnd(month));
    Json after = before;
    after["basic"] = d.next;
    // 25,000 raised to 26,000 lifts a house rent of 5,000 to 5,200. The other allowances and the
    // deductions keep their amounts. The test for a basic above 0 guards the division.
    if (allowances && d.basic > 0)
      for (const char *k : {"da", "hra"}) after[k] = std::round(numberPayroll(before, k) * d.next / d.basic);
    double arrears = 0;
    const Json stored = payrollOf(d.who);
    const Json months = arrearsBetween(s, schoolPayroll(r), d.who.id, stored, payrollWith(stored, after, std::nullopt, first), first, arrears);
    total += arrears;
    insertDeskRow(s.db, schoolPayroll(r), "pay_increment", schoolPayroll(r),
                  Json{{"id", str(newId())}, {"staff_id", str(d.who.id)}, {"month", str(month)}, {"basic", d.basic}, {"new_basic", d.next}});
    // Same shape as the row saveRevision writes, because the history, addArrears and the
    // settlement read both alike.
    insertDeskRow(s.db, schoolPayroll(r), "pay_revision", schoolPayroll(r),
                  Json{{"id", str(newId())}, {"staff_id", str(d.who.id)}, {"name", str(d.who.name)},
                       {"employee_no", str(d.who.employeeNo)}, {"effective_from", str(first.toString(Qt::ISODate))},
                       {"kind", "increment"}, {"scale", d.scale.data.value("name", Json())}, {"reason", "Annual increment"},
                       {"old_gross", grossOf(payOn(stored, first.toString(Qt::ISODate)))}, {"new_gross", grossOf(after)}, {"arrears_total", arrears},
                       {"arrears_paid_in", Json()}, {"arrears", months},
                       {"arrears_after", str(lastPayslipMonth(s, schoolPayroll(r), d.who.id))}, {"order_no", textPayroll(b, "order_no").trimmed().isEmpty() ? Json() : Json(str(textPayroll(b, "order_no").trimmed().left(60)))}});
    savePay(s, d.who, after, std::nullopt, first);
    applied.push_back(Json{{"staff_id", str(d.who.id)}, {"basic", d.basic}, {"new_basic", d.next}, {"arrears", arrears}});
  }
  return {200, Json{{"applied", applied}, {"arrears_total", total}}};
}

// The demo school's pay as its staff profiles keep it (from each one's last payslip where a
// profile keeps none), and a few teachers on the scales: one scale falls due this month, so the increments have rows.
void seedExits(Service &s, const QString &schoolPayroll);

// Runs each time the routes are added, but does its work once: it returns if the demo school is
// absent or the `pay_seeded` row exists, and it writes that row last.
void seedPay(Service &s) {
  QSqlQuery q = s.db.run(u"SELECT id FROM schools WHERE slug = 'kavreldemo'"_s);
  if (!q.next()) return;
  const QString schoolPayroll = q.value(0).toString();
  if (!deskRows(s.db, schoolPayroll, "pay_seeded").empty()) return;
  seedScales(s, schoolPayroll);
  // Gives the scale below the current month, so that incrementsDue finds it due in the month of
  // the seeding.
  const int thisMonth = QDate::currentDate().month();
  insertDeskRow(s.db, schoolPayroll, "pay_scale", schoolPayroll,
                Json{{"id", str(newId())}, {"name", "Senior Teachers"}, {"basic_min", 38000}, {"basic_max", 48000},
                     {"increment_type", "amount"}, {"increment_value", 1500}, {"increment_month", thisMonth},
                     {"notes", "Heads of department"}, {"active", true}});
  std::vector<DeskRow> scales = deskRows(s.db, schoolPayroll, "pay_scale");
  const auto scaleNamed = [&scales](const char *name) {
    for (const DeskRow &d : scales)
      if (textPayroll(d.data, "name") == QLatin1String(name)) return d.id;
    return QString();
  };
  // the bank and statutory details the office entered, for most of the staff: one in seven has
  // none yet, so the salary files have someone to warn about
  for (const Employee &e : employees(s, schoolPayroll)) {
    // Places 3, 10, 17 and so on are skipped, and so is a profile that holds something other than
    // an object or null.
    if (e.n % 7 == 3 || (!e.profile.is_object() && !e.profile.is_null())) continue;
    Json profile = e.profile.is_object() ? e.profile : Json::object();
    if (profile.value("bank", Json()).is_object() || profile.value("statutory", Json()).is_object()) continue;
    const QString digits = QString::number(100000 + e.n * 7919).rightJustified(6, u'0');
    profile["bank"] = Json{{"account_no", str(u"50100"_s + digits)}, {"ifsc", "HDFC0001234"}, {"bank_name", "HDFC Bank"}};
    profile["statutory"] = Json{{"uan", str(u"100"_s + digits + u"123"_s)}, {"esic_no", str(u"31"_s + digits + u"00"_s)}};
    s.db.run(u"UPDATE staff SET profile = ? WHERE id = ?"_s, {jsonText(profile), e.id});
  }
  int n = 0;
  // The staff is read again because the loop above changed their profiles; writing back from the
  // older copies would wipe the bank and statutory details.
  for (const Employee &e : employees(s, schoolPayroll)) {
    const DeskRow *latest = nullptr;
    std::vector<DeskRow> slips = deskRows(s.db, schoolPayroll, "payslip", e.id);
    for (const DeskRow &slip : slips)
      if (!latest || textPayroll(slip.data, "month") > textPayroll(latest->data, "month")) latest = &slip;
    Json payroll = payrollOf(e);
    // Without components, they are made from the latest payslip: a basic of 40,000 with 20,000 of
    // allowances gives 4,800 dearness allowance, 8,000 house rent and 7,200 other. Someone with
    // neither components nor a payslip is skipped.
    if (!payroll.contains("components")) {
      if (!latest) continue;
      const double basic = numberPayroll(latest->data, "basic");
      const double da = std::round(basic * 0.12), hra = std::round(basic * 0.2);
      payroll["components"] = Json{{"basic", basic}, {"da", da}, {"hra", hra},
                                   {"otherAllowances", std::max(0.0, numberPayroll(latest->data, "allowances") - da - hra)},
                                   {"deductions", numberPayroll(latest->data, "deductions")}};
    } else if (payroll.contains("pay_scale_id")) {
      continue;
    }
    const double basic = numberPayroll(payroll["components"], "basic");
    Json profile = e.profile.is_object() ? e.profile : Json::object();
    // the first teachers on the scale falling due now, the next on the primary scale
    const QString scale = n < 4 && basic >= 38000 ? scaleNamed("Senior Teachers") : n % 3 == 0 ? scaleNamed("PRT Level 1") : QString();
    if (!scale.isEmpty()) payroll["pay_scale_id"] = str(scale);
    // Counts only those with a basic of 38,000 or more, which makes the first four of them the
    // ones on the scale falling due; for the rest `n % 3` decides.
    if (basic >= 38000) ++n;
    profile["payroll"] = payroll;
    s.db.run(u"UPDATE staff SET profile = ? WHERE id = ?"_s, {jsonText(profile), e.id});
  }
  seedExits(s, schoolPayroll);
  insertDeskRow(s.db, schoolPayroll, "pay_seeded", schoolPayroll, Json{{"id", str(newId())}});
}

// ---- staff exits ----------------------------------------------------------------------------

const std::pair<const char *, const char *> kExitKinds[] = {
    {"resignation", "Resignation"}, {"retirement", "Retirement"},         {"termination", "Termination"},
    {"contract_end", "End of contract"}, {"death", "Death in service"}, {"other", "Other"}};

// Each leaving gets its own copy with nothing ticked. tickClearance finds an item by its `key`,
// and completeExit waits until all of them are done, so an item added here holds up leavings
// recorded from then on.
Json clearanceItems() {
  Json items = Json::array();
  for (const auto &[key, label] : {std::pair{"library", "Library books returned"}, std::pair{"assets", "ID card, keys and laptop handed back"},
                                   std::pair{"accounts", "Advances and dues settled with accounts"}, std::pair{"handover", "Work handed over"}})
    items.push_back(Json{{"key", key}, {"label", label}, {"done", false}, {"done_on", Json()}});
  return items;
}

// The row as the screens read it: the served notice and the cleared count worked out now.
Json exitShown(const DeskRow &row) {
  Json x = row.data;
  x["id"] = str(row.id);
  const QDate from = QDate::fromString(textPayroll(x, "submitted_on"), Qt::ISODate);
  const QDate last = QDate::fromString(textPayroll(x, "last_working_day"), Qt::ISODate);
  const QDate until = std::min(QDate::currentDate(), last.isValid() ? last : QDate::currentDate());
  const qint64 notice = qint64(numberPayroll(x, "notice_days"));
  // Handed in on 1 June and looked at on 11 June, 10 days are served. The count stops at the last
  // working day, and the clamp gives 0 for a notice dated ahead and holds the count to the days
  // agreed.
  x["notice_served"] = from.isValid() ? std::clamp<qint64>(from.daysTo(until), 0, notice) : 0;
  qint64 cleared = 0;
  for (const Json &item : x.value("clearance", Json::array())) cleared += item.value("done", Json(false)) == Json(true);
  x["cleared"] = cleared;
  return x;
}

// The common first step of the handlers for one leaving. The HR right is checked before the row is
// looked up, so a caller without it cannot tell whether the id exists.
DeskRow exitRow(Service &s, const Request &r) {
  requireHrOffice(s, r.who(), u"/staff/exits"_s);
  auto row = deskRowById(s.db, schoolPayroll(r), "staff_exit", r.params[0]);
  if (!row) fail(404, u"No such leaving."_s);
  return *row;
}

// Withdrawn and completed are final. tickClearance and saveSettlement call this; decideExit and
// completeExit need no call, since each demands one exact status.
void lockedCheck(const DeskRow &row) {
  const QString st = textPayroll(row.data, "status");
  if (st == u"withdrawn" || st == u"completed") fail(409, u"This leaving is "_s + st + u"; it cannot change."_s);
}

// Newest first. Without a `status` the filter is `open`, which stands for submitted and accepted
// together; other values are compared with the stored status as they are.
Reply exitsList(Service &s, const Request &r) {
  const QString filter = r.arg(u"status"_s).value_or(u"open"_s);
  Json items = Json::array();
  std::vector<DeskRow> rows = deskRows(s.db, schoolPayroll(r), "staff_exit");
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const QString st = textPayroll(it->data, "status");
    const bool in = filter == u"open" ? st == u"submitted" || st == u"accepted" : st == filter;
    if (in) items.push_back(exitShown(*it));
  }
  return {200, Json{{"items", items}}};
}

// Builds the row in its first state, submitted and with the clearance unticked. The designation is
// blank and there is no id: recordExit and seedExits fill in both. An unknown `kind` would give an
// empty label, so recordExit checks it first.
Json newExit(const Employee &e, const QString &kind, const QDate &submitted, const QDate &last, qint64 notice, const QString &reason) {
  QString label;
  for (const auto &[k, l] : kExitKinds)
    if (kind == QLatin1String(k)) label = QString::fromLatin1(l);
  return Json{{"staff_id", str(e.id)},       {"name", str(e.name)},
              {"employee_no", str(e.employeeNo)}, {"designation", ""},
              {"status", "submitted"},       {"kind", str(kind)},
              {"kind_label", str(label)},    {"submitted_on", str(submitted.toString(Qt::ISODate))},
              {"last_working_day", str(last.toString(Qt::ISODate))}, {"notice_days", notice},
              {"reason", reason.isEmpty() ? Json() : Json(str(reason))}, {"decided_on", Json()},
              {"completed_on", Json()},      {"clearance", clearanceItems()}};
}

QString designationOf(Service &s, const QString &staffId) {
  return s.db.scalar(u"SELECT designation FROM staff WHERE id = ?"_s, {staffId}).toString();
}

// The checks come before the one insert, so a refusal leaves nothing behind. The new row is filed
// under the employee, which is how the search for a leaving in progress finds it.
Reply recordExit(Service &s, const Request &r) {
  const Json &b = requiredObject(r.body);
  const std::optional<Employee> e = employeeById(s, schoolPayroll(r), textPayroll(b, "staff_id"));
  if (!e) fail(404, u"No such employee."_s);
  if (e->status != u"active") fail(422, e->name + u" is not on the staff now."_s);
  // weighed here too, so that no one takes a leaving through that its end would refuse them
  requireLeaverWithinOwn(s, r.who(), e->id);
  const QString kind = textPayroll(b, "kind");
  bool known = false;
  for (const auto &[k, l] : kExitKinds) known = known || kind == QLatin1String(k);
  if (!known) invalid(422, u"Unknown kind of leaving."_s, u"invalid_field"_s, Json{{"field", "kind"}});
  const QDate submitted = QDate::fromString(textPayroll(b, "submitted_on"), Qt::ISODate);
  const QDate last = QDate::fromString(textPayroll(b, "last_working_day"), Qt::ISODate);
  if (!submitted.isValid() || !last.isValid()) fail(422, u"Give the day of the notice and the last working day."_s);
  if (last < submitted) fail(422, u"The last working day cannot come before the notice."_s);
  const Json notice = b.value("notice_days", Json(0));
  if (!notice.is_number_integer()) fail(422, u"The notice period must be a whole number of days."_s);
  if (notice.get<qint64>() < 0 || notice.get<qint64>() > 365) fail(422, u"The notice period is 0 to 365 days."_s);
  // Only one leaving at a time may be open; withdrawn or completed ones do not stand in the way of
  // a new one.
  for (const DeskRow &x : deskRows(s.db, schoolPayroll(r), "staff_exit", e->id)) {
    const QString st = textPayroll(x.data, "status");
    if (st == u"submitted" || st == u"accepted") fail(409, e->name + u"'s leaving is already in progress."_s);
  }
  Json row = newExit(*e, kind, submitted, last, notice.get<qint64>(), textPayroll(b, "reason").trimmed().left(2000));
  row["designation"] = str(designationOf(s, e->id));
  const QString id = newId();
  row["id"] = str(id);
  insertDeskRow(s.db, schoolPayroll(r), "staff_exit", e->id, row);
  return {201, exitShown(DeskRow{id, row})};
}

// Moves a leaving out of submitted, and only from there: an accepted one cannot be withdrawn by
// this route and goes on through completeExit.
Reply decideExit(Service &s, const Request &r) {
  DeskRow row = exitRow(s, r);
  const QString to = textPayroll(r.body, "status");
  if (to != u"accepted" && to != u"withdrawn") fail(422, u"A leaving is accepted or withdrawn here."_s);
  if (textPayroll(row.data, "status") != u"submitted") fail(409, u"Only a leaving just submitted can be accepted or withdrawn."_s);
  row.data["status"] = str(to);
  row.data["decided_on"] = str(QDate::currentDate().toString(Qt::ISODate));
  saveDeskRow(s.db, schoolPayroll(r), row.id, row.data);
  return {200, exitShown(row)};
}

// Sets only the items the sender names by key; keys that match nothing are passed over. Ticking
// stamps today's date, ticking again renews it, and unticking clears it.
Reply tickClearance(Service &s, const Request &r) {
  DeskRow row = exitRow(s, r);
  lockedCheck(row);
  const Json items = r.body.value("items", Json());
  if (!items.is_array()) fail(422, u"Send the items ticked."_s);
  Json list = row.data.value("clearance", Json::array());
  for (const Json &change : items)
    for (Json &item : list)
      if (textPayroll(item, "key") == textPayroll(change, "key")) {
        const bool done = change.value("done", Json(false)) == Json(true);
        item["done"] = done;
        item["done_on"] = done ? Json(str(QDate::currentDate().toString(Qt::ISODate))) : Json();
      }
  row.data["clearance"] = list;
  saveDeskRow(s.db, schoolPayroll(r), row.id, row.data);
  return {200, exitShown(row)};
}

// The employee's payslips of months from `month` on, oldest first.
std::vector<DeskRow> slipsFrom(Service &s, const QString &schoolPayroll, const QString &staffId, const QString &month) {
  std::vector<DeskRow> out;
  for (DeskRow &slip : deskRows(s.db, schoolPayroll, "payslip", staffId))
    if (textPayroll(slip.data, "month") >= month) out.push_back(std::move(slip));
  std::stable_sort(out.begin(), out.end(),
                   [](const DeskRow &a, const DeskRow &b) { return textPayroll(a.data, "month") < textPayroll(b.data, "month"); });
  return out;
}

// A loan's line in the settlement; completing closes each loan whose line the saved settlement holds.
QString loanLineKey(const QString &loanId) { return u"loan-"_s + loanId; }
// saveSettlement keeps the line's key and completeExit builds it again from the revision's id, so
// both sides must go through this function.
QString arrearsLineKey(const QString &revisionId) { return u"arrears-"_s + revisionId; }

// What is still owed on an approved loan: no payslip recovers an instalment, so all of it.
double loanOutstanding(const Json &loan) { return numberPayroll(loan, "amount"); }

// The days of its month a slip pays for, up to `last`: every day the rules count where `last` is
// the month's last day.
double daysUpTo(const PayrollRules &rules, const QDate &last) {
  // On a 30-day basis, a last day of the 15th gives 15, while 28 February 2027 gives 30, the whole
  // month, and 31 March gives 30 as well. Taking the lesser of day and basis keeps the result
  // within the basis.
  const int basis = basisDays(rules, last.toString(u"yyyy-MM"_s));
  return last.day() >= last.daysInMonth() ? basis : std::min(last.day(), basis);
}

// A slip's net for `days` of its month, each earning and deduction prorated alone; its arrears left out.
double netForDays(const Json &slip, const PayrollRules &rules, double days) { return numberPayroll(slipForDays(slip, rules, days), "net"); }

QString monthName(const QString &month) {
  return QLocale::c().toString(QDate::fromString(month + u"-01"_s, Qt::ISODate), u"MMMM yyyy"_s);
}

// The joining date the employee's record gives: Edit Employee's `joiningDate`, else the seed's `joined_on`.
QDate joiningDateOf(const Employee &e) {
  // Only the first ten characters are read, so a time stored after the date does not matter. An
  // unreadable date comes back invalid, and the settlement then shows no service and no gratuity.
  const QString edited = textPayroll(e.profile, "joiningDate").trimmed();
  return QDate::fromString((edited.isEmpty() ? textPayroll(e.profile, "joined_on").trimmed() : edited).left(10), Qt::ISODate);
}

// The payslip that carries a revision's arrears, if any.
std::optional<DeskRow> carryingSlip(Service &s, const QString &schoolPayroll, const QString &staffId, const QString &revisionId) {
  for (const DeskRow &slip : deskRows(s.db, schoolPayroll, "payslip", staffId))
    for (const Json &id : slip.data.value("arrears_revisions", Json::array()))
      if (valueText(id) == revisionId) return slip;
  return std::nullopt;
}

// A pending payslip that carries a revision's arrears carries `cut` less of them; `whole` when
// they are paid elsewhere (the full and final settlement), so the slip no longer carries them.
void cutCarriedArrears(Db &db, const QString &school, const QString &staffId, const QString &revisionId, double cut, bool whole);

// Suggests the settlement's lines and writes nothing; the lines the office wants go to
// saveSettlement. The suggestion is worked out anew on each call, so it follows new payslips,
// loans and revisions, and lines saved before are returned beside it under `saved`.
Reply settlementOf(Service &s, const Request &r) {
  const DeskRow row = exitRow(s, r);
  const std::optional<Employee> e = employeeById(s, schoolPayroll(r), textPayroll(row.data, "staff_id"));
  const QDate last = QDate::fromString(textPayroll(row.data, "last_working_day"), Qt::ISODate);
  const QString lastDay = last.isValid() ? last.toString(Qt::ISODate) : QDate::currentDate().toString(Qt::ISODate);
  // reckoned on the pay in force on the last working day, not on one revised from a later date
  const PayInForce pay = e ? payOn(payrollOf(*e), lastDay) : PayInForce{};
  const double basic = pay.basic;
  const QDate joined = e ? joiningDateOf(*e) : QDate();
  Json service;
  int years = 0;
  if (joined.isValid() && last.isValid()) {
    // Counts by calendar month: June 2019 to August 2025 is 74 months, shown as 6 years and 2
    // months. The whole years feed the gratuity.
    const int months = (last.year() - joined.year()) * 12 + last.month() - joined.month();
    years = months / 12;
    service = Json{{"joined", str(joined.toString(Qt::ISODate))}, {"years", years}, {"months", months % 12}};
  }
  const QString staffId = textPayroll(row.data, "staff_id");
  const PayrollRules rules = payrollRules(s.db, schoolPayroll(r));
  const QString lastMonth = last.isValid() ? last.toString(u"yyyy-MM"_s) : QString();
  const int basis = last.isValid() ? basisDays(rules, lastMonth) : 0;
  const double days = last.isValid() ? daysUpTo(rules, last) : 0;
  const QString daysText = QString::number(days) + u" of "_s + QString::number(basis) + u" days"_s;
  // each day is paid once: by the month's payslip once paid, else here, and a paid payslip's days
  // after the last working day are recovered
  Json salary{{"key", "salary"}, {"label", "Salary for the last month's days"}, {"kind", "payable"}};
  double beyond = 0;
  QStringList beyondBasis;
  std::optional<DeskRow> lastSlip;
  // Goes through the payslips from the last month on. It remembers the last month's slip whatever
  // its status, and adds up in `beyond` what paid slips gave for days after the leaving. Slips not
  // yet paid add nothing, since there is nothing to recover on them.
  for (const DeskRow &slip : last.isValid() ? slipsFrom(s, schoolPayroll(r), staffId, lastMonth) : std::vector<DeskRow>{}) {
    const QString month = textPayroll(slip.data, "month");
    if (month == lastMonth) lastSlip = slip;
    if (textPayroll(slip.data, "status") != u"paid") continue;
    const int whole = basisDays(rules, month);
    if (month != lastMonth) {
      beyond += netForDays(slip.data, rules, whole);
      beyondBasis << u"the payslip for "_s + monthName(month);
    } else if (days < whole) {
      // With one earning of 30,000 on a 30-day basis and a last day of the 20th, 30,000 less
      // 20,000 leaves 10,000 to recover. Both sides go through netForDays, so arrears on the slip
      // stay out of the difference.
      beyond += netForDays(slip.data, rules, whole) - netForDays(slip.data, rules, days);
      beyondBasis << QString::number(last.daysInMonth() - last.day()) + u" days after "_s + QLocale::c().toString(last, u"d MMM"_s) +
                         u" on the payslip for "_s + monthName(month);
    }
  }
  if (lastSlip && textPayroll(lastSlip->data, "status") == u"paid") {
    salary["amount"] = 0;
    salary["basis"] = str(u"Paid on the payslip for "_s + monthName(lastMonth) + u" ("_s + inrInnerSign(numberPayroll(lastSlip->data, "net")) +
                          u" net)"_s);
  } else if (lastSlip) {
    // A slip not yet paid is prorated to the days worked and paid here. slipForDays leaves its
    // arrears out; they come in below as lines of their own.
    const Json worked = slipForDays(lastSlip->data, rules, days);
    salary["amount"] = numberPayroll(worked, "net");
    salary["basis"] = str(daysText + u" of the payslip for "_s + monthName(lastMonth) + u" ("_s +
                          inrInnerSign(numberPayroll(worked, "basic") + numberPayroll(worked, "allowances")) + u" earnings less "_s +
                          inrInnerSign(numberPayroll(worked, "deductions")) + u" deductions)"_s);
  } else if (last.isValid()) {
    // no payslip yet: the month's slip at the pay in force, for her days
    const Json worked = slipForDays(workedSlip(pay, e ? e->profile : Json(), rules, SlipBasis{lastMonth}), rules, days);
    // `worked` starts from a SlipBasis with the month alone, so workedSlip gives the whole month,
    // and slipForDays then cuts it to the days.
    salary["amount"] = numberPayroll(worked, "net");
    salary["basis"] = str(daysText + u" at the pay in force ("_s + inrInnerSign(numberPayroll(worked, "basic") + numberPayroll(worked, "allowances")) +
                          u" earnings less "_s + inrInnerSign(numberPayroll(worked, "deductions")) + u" deductions)"_s);
  } else {
    salary["amount"] = 0;
  }
  // Salary and leave are suggested in every case, even at 0. The leave is twelve days at a
  // thirtieth of the basic each: 30,000 gives 12,000.
  Json lines = Json::array({salary,
                            Json{{"key", "leave"}, {"label", "Earned leave encashment"}, {"kind", "payable"},
                                 {"amount", std::round(basic / 30 * 12)}, {"basis", "12 days of earned leave"}}});
  if (beyond > 0)
    lines.push_back(Json{{"key", "salary-beyond"}, {"label", "Salary paid beyond the last working day"}, {"kind", "recoverable"},
                         {"amount", beyond}, {"basis", str(beyondBasis.join(u"; "_s))}});
  // Needs five whole years. A basic of 26,000 and 6 years give 26,000 times 15 / 26 times 6, which
  // is 90,000.
  if (years >= 5)
    lines.push_back(Json{{"key", "gratuity"}, {"label", "Gratuity"}, {"kind", "payable"}, {"amount", std::round(basic * 15 / 26 * years)},
                         {"basis", str(u"15 days' basic for each of "_s + QString::number(years) + u" years"_s)}});
  const qint64 shortfall = qint64(numberPayroll(row.data, "notice_days")) - qint64(numberPayroll(exitShown(row), "notice_served"));
  // Charged only for a resignation, and only once the last working day is past; before that the
  // served days are still growing and the shortfall would come out too high. 10 days short on a
  // basic of 30,000 is 10,000.
  if (textPayroll(row.data, "kind") == u"resignation" && shortfall > 0 && last.isValid() && last < QDate::currentDate())
    lines.push_back(Json{{"key", "notice"}, {"label", "Notice not served"}, {"kind", "recoverable"},
                         {"amount", std::round(basic / 30 * double(shortfall))}, {"basis", str(QString::number(shortfall) + u" days short"_s)}});
  // a loan still being repaid is recovered from what is owed
  for (const DeskRow &loan : deskRows(s.db, schoolPayroll(r), "staff_loan", staffId)) {
    if (textPayroll(loan.data, "status") != u"approved") continue;
    const QDate approved = QDate::fromString(textPayroll(loan.data, "approved_at").left(10), Qt::ISODate);
    lines.push_back(Json{{"key", str(loanLineKey(loan.id))}, {"label", "Loan outstanding"}, {"kind", "recoverable"},
                         {"amount", loanOutstanding(loan.data)},
                         {"basis", str(u"Loan of "_s + inrInnerSign(numberPayroll(loan.data, "amount")) +
                                       (approved.isValid() ? u" approved on "_s + QLocale::c().toString(approved, u"d MMM yyyy"_s) : QString()) +
                                       u", in "_s + QString::number(qint64(numberPayroll(loan.data, "installments"))) + u" instalments"_s)}});
  }
  // arrears are the next salary run's to pay: the settlement pays only those no payslip carries,
  // or one the leaving holds (the last month's, which the settlement pays, or a later one's)
  for (const DeskRow &rev : deskRows(s.db, schoolPayroll(r), "pay_revision")) {
    if (textPayroll(rev.data, "staff_id") != staffId || !rev.data.value("arrears_paid_in", Json()).is_null()) continue;
    const double owed = numberPayroll(rev.data, "arrears_total");
    // A revision that lowered the pay has negative arrears and is not suggested as a line.
    if (owed <= 0) continue;
    const std::optional<DeskRow> carrier = carryingSlip(s, schoolPayroll(r), staffId, rev.id);
    // A slip of an earlier month pays its arrears itself, so suggesting them here would pay them
    // twice.
    if (carrier && (lastMonth.isEmpty() || textPayroll(carrier->data, "month") < lastMonth)) continue;
    const QDate from = QDate::fromString(textPayroll(rev.data, "effective_from"), Qt::ISODate);
    lines.push_back(Json{{"key", str(arrearsLineKey(rev.id))}, {"label", "Arrears of pay"}, {"kind", "payable"}, {"amount", owed},
                         {"basis", str(u"The revision from "_s + (from.isValid() ? QLocale::c().toString(from, u"d MMM yyyy"_s) : u"its date"_s) +
                                       (carrier ? u", carried by the payslip for "_s + monthName(textPayroll(carrier->data, "month")) +
                                                      u", which the leaving holds"_s
                                                : u", not yet paid on a payslip"_s))}});
  }
  Json reply{{"suggested", Json{{"lines", lines}}}, {"service", service}};
  const Json saved = row.data.value("settlement", Json());
  if (saved.is_object()) reply["saved"] = Json{{"lines", saved.value("lines", Json::array())}};
  return {200, reply};
}

// Replaces the saved lines whole and can be repeated until the leaving is completed. All lines are
// checked before the row is written, so one bad line refuses the lot.
Reply saveSettlement(Service &s, const Request &r) {
  DeskRow row = exitRow(s, r);
  lockedCheck(row);
  const Json lines = r.body.value("lines", Json());
  if (!lines.is_array()) fail(422, u"Send the settlement's lines."_s);
  double net = 0;
  Json kept = Json::array();
  for (const Json &l : lines) {
    if (textPayroll(l, "label").trimmed().isEmpty()) fail(422, u"Every line needs what it is for."_s);
    const Json amount = l.value("amount", Json());
    if (!amount.is_number() || amount.get<double>() < 0 || amount.get<double>() >= 1e9) fail(422, u"Every amount is 0 or more."_s);
    const QString kind = textPayroll(l, "kind");
    if (kind != u"payable" && kind != u"recoverable") fail(422, u"A line is payable or recoverable."_s);
    net += kind == u"payable" ? amount.get<double>() : -amount.get<double>();
    // The key must be kept: completeExit decides by it which loans to close and which arrears to
    // mark as paid. A line sent without a key is stored with null and touches neither.
    kept.push_back(Json{{"key", l.value("key", Json())}, {"label", str(textPayroll(l, "label").trimmed().left(200))}, {"kind", str(kind)},
                        {"amount", amount}, {"basis", l.value("basis", Json())}});
  }
  row.data["settlement"] = Json{{"lines", kept}, {"net", std::round(net * 100) / 100}};
  saveDeskRow(s.db, schoolPayroll(r), row.id, row.data);
  return {200, exitShown(row)};
}

// Ends the leaving: it checks that the leaving is accepted, cleared and settled, refuses if
// arrears would be paid twice, and only then writes. The order matters, because the writes close
// loans, mark arrears as paid, post to the ledger and take the person off the staff, and nothing
// here undoes them.
Reply completeExit(Service &s, const Request &r) {
  DeskRow row = exitRow(s, r);
  if (textPayroll(row.data, "status") != u"accepted") fail(409, u"Accept the leaving first."_s);
  const Json shown = exitShown(row);
  // Compares with the length of the row's own list, so a leaving whose items differ from those
  // clearanceItems now gives still works.
  if (numberPayroll(shown, "cleared") != double(shown.value("clearance", Json::array()).size())) fail(409, u"Finish the clearance first."_s);
  if (!row.data.value("settlement", Json()).is_object()) fail(409, u"Save the settlement first."_s);
  const QString staffId = textPayroll(row.data, "staff_id");
  // arrears a payslip has paid since the settlement was saved are not paid again
  QSet<QString> paidHere;
  for (const Json &line : row.data["settlement"].value("lines", Json::array()))
    if (textPayroll(line, "kind") == u"payable") paidHere.insert(textPayroll(line, "key"));
  // A payslip may have been paid between saving the settlement and this call. Then the revision
  // has its `arrears_paid_in` while the saved line still pays the same money, and the office must
  // save again.
  for (const DeskRow &rev : deskRows(s.db, schoolPayroll(r), "pay_revision")) {
    if (textPayroll(rev.data, "staff_id") != staffId || !paidHere.contains(arrearsLineKey(rev.id)) ||
        rev.data.value("arrears_paid_in", Json()).is_null())
      continue;
    const QDate from = QDate::fromString(textPayroll(rev.data, "effective_from"), Qt::ISODate);
    const std::optional<DeskRow> slip = carryingSlip(s, schoolPayroll(r), staffId, rev.id);
    const QString month = slip ? textPayroll(slip->data, "month") : textPayroll(rev.data, "arrears_paid_in");
    fail(409, u"The arrears of the revision from "_s + (from.isValid() ? QLocale::c().toString(from, u"d MMM yyyy"_s) : u"its date"_s) +
                  u" were paid on the payslip for "_s + monthName(month) +
                  u" after this settlement was saved. Remove its line \u201cArrears of pay\u201d, or use the suggestion, and save the settlement again."_s);
  }
  // the record's login may have changed since the leaving was recorded: weighed as it is now
  const QString login = requireLeaverWithinOwn(s, r.who(), staffId);
  row.data["status"] = "completed";
  row.data["completed_on"] = str(QDate::currentDate().toString(Qt::ISODate));
  // All these writes go through one call, so that the leaving, the staff record, the loans, the
  // arrears and the ledger change together.
  s.db.atomically([&] {
    saveDeskRow(s.db, schoolPayroll(r), row.id, row.data);
    s.db.run(u"UPDATE staff SET status = 'inactive' WHERE id = ? AND school_id = ?"_s, {staffId, schoolPayroll(r)});
    // the loans the settlement recovers are repaid; one whose line the office removed stays as it is
    QSet<QString> recovered;
    for (const Json &line : row.data["settlement"].value("lines", Json::array()))
      if (textPayroll(line, "kind") == u"recoverable") recovered.insert(textPayroll(line, "key"));
    for (DeskRow &loan : deskRows(s.db, schoolPayroll(r), "staff_loan", staffId))
      if (textPayroll(loan.data, "status") == u"approved" && recovered.contains(loanLineKey(loan.id))) {
        // an advance the books never took (lent before they did) is booked first, on its day
        ledger::postStaffLoan(s.db, schoolPayroll(r), loan.id);
        loan.data["status"] = "closed";
        saveDeskRow(s.db, schoolPayroll(r), loan.id, loan.data);
      }
    // the arrears the settlement pays are paid in its month, and no payslip carries them any more;
    // a line the office removed leaves them owed
    for (DeskRow &rev : deskRows(s.db, schoolPayroll(r), "pay_revision"))
      if (textPayroll(rev.data, "staff_id") == staffId && rev.data.value("arrears_paid_in", Json()).is_null() &&
          paidHere.contains(arrearsLineKey(rev.id))) {
        // Marking the revision keeps addArrears from putting it on a new slip; cutCarriedArrears
        // then takes it off a pending one. The month is today's, when the settlement is completed,
        // not the last working month.
        rev.data["arrears_paid_in"] = str(QDate::currentDate().toString(u"yyyy-MM"_s));
        saveDeskRow(s.db, schoolPayroll(r), rev.id, rev.data);
        cutCarriedArrears(s.db, schoolPayroll(r), staffId, rev.id, numberPayroll(rev.data, "arrears_total"), true);
      }
    // Comes after the loans have been closed and the arrears marked, so those rows are in their
    // final state when it runs.
    ledger::postSettlement(s.db, schoolPayroll(r), row.id, QDate::currentDate());
    // no section, period or class of the school waits on someone who has left; what they set stays theirs
    unassignStaffWork(s, schoolPayroll(r), staffId);
  });
  Json reply = exitShown(row);
  // Done after the block, with the login that was found before the first write.
  reply["login_suspended"] = suspendLeaverLogin(s, login, schoolPayroll(r));
  return {200, reply};
}

// ---- staff transfers --------------------------------------------------------------------------

Reply transfersList(Service &s, const Request &r) {
  std::vector<DeskRow> rows = deskRows(s.db, schoolPayroll(r), "staff_transfer");
  Json items = Json::array();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) items.push_back(it->data); // newest first
  return {200, Json{{"items", items}}};
}

// Applies the moves to the staff record: the department in the column and the profile, the
// designation, and the campus in the profile.
Json applyTransfer(Service &s, const QString &schoolPayroll, const Employee &e, const QDate &from, const QString &department,
                   const QString &designation, const QString &campus, const QString &orderNo, const QString &reason) {
  // Applies the move at once; `from` is only kept in the transfer's row. The present values are
  // read first, because the row must say what each thing changed from, and the updates below
  // overwrite them.
  QSqlQuery q = s.db.run(u"SELECT COALESCE(department, ''), designation FROM staff WHERE id = ?"_s, {e.id});
  const QString nowDepartment = q.next() ? q.value(0).toString() : QString();
  // Relies on the next() in the line above having moved the query to its row.
  const QString nowDesignation = q.value(1).toString();
  Json profile = e.profile.is_object() ? e.profile : Json::object();
  Json changes = Json::array();
  const auto change = [&changes](const char *what, const QString &before, const QString &after) {
    changes.push_back(Json{{"what", what}, {"from", before.isEmpty() ? Json() : Json(str(before))}, {"to", str(after)}});
  };
  if (!department.isEmpty()) {
    // The profile's department is named as the former one when it has any, else the column's; both
    // are then set, so they agree.
    change("Department", textPayroll(profile, "department").isEmpty() ? nowDepartment : textPayroll(profile, "department"), department);
    profile["department"] = str(department);
    s.db.run(u"UPDATE staff SET department = ? WHERE id = ?"_s, {department, e.id});
  }
  if (!designation.isEmpty()) {
    change("Designation", nowDesignation, designation);
    s.db.run(u"UPDATE staff SET designation = ? WHERE id = ?"_s, {designation, e.id});
  }
  if (!campus.isEmpty()) {
    change("Campus", textPayroll(profile, "campus"), campus);
    profile["campus"] = str(campus);
  }
  s.db.run(u"UPDATE staff SET profile = ? WHERE id = ?"_s, {jsonText(profile), e.id});
  Json row{{"id", str(newId())},
           {"staff_id", str(e.id)},
           {"name", str(e.name)},
           {"employee_no", str(e.employeeNo)},
           {"effective_from", str(from.toString(Qt::ISODate))},
           {"changes", changes},
           {"reason", reason.isEmpty() ? Json() : Json(str(reason))},
           {"order_no", orderNo.isEmpty() ? Json() : Json(str(orderNo))}};
  insertDeskRow(s.db, schoolPayroll, "staff_transfer", e.id, row);
  return row;
}

// All checks come before applyTransfer, which writes as it goes. An empty target means no change
// of that kind, and at least one must be given.
Reply recordTransfer(Service &s, const Request &r) {
  const Json &b = requiredObject(r.body);
  const std::optional<Employee> e = employeeById(s, schoolPayroll(r), textPayroll(b, "staff_id"));
  if (!e) fail(404, u"No such employee."_s);
  if (e->status != u"active") fail(422, e->name + u" is not on the staff now."_s);
  const QDate from = QDate::fromString(textPayroll(b, "effective_from"), Qt::ISODate);
  if (!from.isValid()) invalid(422, u"effective_from must be YYYY-MM-DD."_s, u"invalid_field"_s, Json{{"field", "effective_from"}});
  const QString department = textPayroll(b, "to_department").trimmed().left(120), designation = textPayroll(b, "to_designation").trimmed().left(120),
                campus = textPayroll(b, "to_campus").trimmed().left(120);
  if (department.isEmpty() && designation.isEmpty() && campus.isEmpty()) fail(422, u"Name at least one change."_s);
  // a designation opens its entry's office pages: one the sender lacks is the principal's to give
  if (!designation.isEmpty())
    if (const std::optional<StaffMatch> stored = staffMatch(s, schoolPayroll(r), e->id)) {
      // The employee as they would be with the new designation, passed along with what is stored,
      // so the check is on the move and not only on the present post.
      StaffMatch moved = *stored;
      moved.designation = designation;
      requireOfficeWithinOwn(s, r.who(), moved,
                             u"That designation opens office pages your own access does not, so only the principal "
                             "records this move. Nothing was saved."_s,
                             stored);
    }
  return {201, applyTransfer(s, schoolPayroll(r), *e, from, department, designation, campus, textPayroll(b, "order_no").trimmed().left(60),
                             textPayroll(b, "reason").trimmed().left(500))};
}

// Two leavings in progress and one withdrawn, from the staff at the end of the list.
void seedExits(Service &s, const QString &schoolPayroll) {
  std::vector<Employee> staff = employees(s, schoolPayroll);
  // Six staff are enough for the places taken below, which are counted from the end of the list;
  // with fewer, nothing is seeded.
  if (staff.size() < 6) return;
  const QDate today = QDate::currentDate();
  const struct {
    size_t from;
    const char *kind, *status, *reason;
    int submittedAgo, lastIn;
    int cleared;
  } seeds[] = {{1, "resignation", "submitted", "Moving to Pune with family", 6, 24, 0},
               {2, "retirement", "accepted", nullptr, 40, 10, 2},
               {3, "resignation", "withdrawn", "Stayed on after a talk with the principal", 30, 0, 0}};
  for (const auto &x : seeds) {
    const Employee &e = staff[staff.size() - 1 - x.from];
    Json row = newExit(e, QString::fromLatin1(x.kind), today.addDays(-x.submittedAgo), today.addDays(x.lastIn), 30,
                       x.reason ? QString::fromLatin1(x.reason) : QString());
    row["designation"] = str(designationOf(s, e.id));
    row["status"] = x.status;
    if (QLatin1String(x.status) != QLatin1String("submitted")) row["decided_on"] = str(today.addDays(-x.submittedAgo + 2).toString(Qt::ISODate));
    for (int i = 0; i < x.cleared; ++i) {
      row["clearance"][size_t(i)]["done"] = true;
      row["clearance"][size_t(i)]["done_on"] = str(today.addDays(-3).toString(Qt::ISODate));
    }
    const QString id = newId();
    row["id"] = str(id);
    insertDeskRow(s.db, schoolPayroll, "staff_exit", e.id, row);
  }
  // and one transfer already recorded
  const Employee &moved = staff[staff.size() - 5];
  applyTransfer(s, schoolPayroll, moved, today.addDays(-20), QString(), QString(), u"City campus"_s, u"HR/2026/12"_s,
                u"Needed at the new campus"_s);
}

} // namespace

// ---- the pay in force and the arrears ------------------------------------------------------

namespace {

// The head-wise components the salary structure and the revisions write, else the run's three
// figures: a basic typed alone sets the components' basic too, so the other heads stay paid.
PayInForce payFiguresOf(const Json &p) {
  // Three cases in order: components with a basic above 0 win, then the plain `basicSalary`,
  // `allowances` and `deductions`, and a pay with no basic in either place counts as no pay at
  // all. Callers test for a basic above 0 to tell.
  const Json c = p.is_object() ? p.value("components", Json()) : Json();
  if (c.is_object() && numberPayroll(c, "basic") > 0) {
    PayInForce pay;
    pay.basic = numberPayroll(c, "basic");
    pay.da = numberPayroll(c, "da");
    pay.hra = numberPayroll(c, "hra");
    pay.otherAllowances = numberPayroll(c, "otherAllowances");
    pay.allowances = pay.da + pay.hra + pay.otherAllowances;
    pay.deductions = numberPayroll(c, "deductions");
    pay.headWise = true;
    return pay;
  }
  if (numberPayroll(p, "basicSalary") > 0)
    return {numberPayroll(p, "basicSalary"), numberPayroll(p, "allowances"), numberPayroll(p, "deductions")};
  return {};
}

// Compares the heads as well as the totals, so moving money from house rent to dearness allowance
// is a new pay even if the gross stays the same. Dates are not compared.
bool samePayOf(const Json &a, const Json &b) {
  const PayInForce x = payFiguresOf(a), y = payFiguresOf(b);
  return x.basic == y.basic && x.allowances == y.allowances && x.deductions == y.deductions && x.da == y.da && x.hra == y.hra &&
         x.otherAllowances == y.otherAllowances;
}

// "2027-03" or "2027-03-15": the day it names, else an empty text (in force at once).
QString payDayOf(const QString &text) {
  // The length is checked too, since a longer text can begin with a readable date. Both accepted
  // forms leave as yyyy-MM-dd, which the text comparisons of `pay_from` depend on.
  const QString t = text.trimmed();
  if (QDate::fromString(t, Qt::ISODate).isValid() && t.size() == 10) return t;
  if (QDate::fromString(t + u"-01"_s, Qt::ISODate).isValid() && t.size() == 7) return t + u"-01"_s;
  return {};
}

} // namespace

// Judged at the month's last day, so a pay from 16 June counts as June's pay as a whole;
// arrearsBetween applies the share for the part month itself.
PayInForce payInForce(const Json &payroll, const QString &month) { return payOn(payroll, monthEnd(month)); }

// Returns `payroll` with the date and history it must carry, the history taken from `stored` and
// not from the sender. The same pay keeps both; a changed pay puts the former one at the end of
// the history and takes the new date. Other keys of `payroll` pass through.
Json withEarlierPay(const Json &stored, Json payroll, const QString &from) {
  if (!payroll.is_object()) return payroll;
  // kept as the service keeps them, whatever the sender read: an empty date or history is none
  const auto keep = [&payroll](const char *key, const Json &value) {
    // An empty value removes the key, so `pay_from` ends up either a text with something in it or
    // absent.
    if ((value.is_string() && !value.get<std::string>().empty()) || (value.is_array() && !value.empty())) payroll[key] = value;
    else payroll.erase(key);
  };
  Json history = stored.is_object() && stored.value("pay_history", Json()).is_array() ? stored["pay_history"] : Json::array();
  const Json storedFrom = stored.is_object() ? stored.value("pay_from", Json()) : Json();
  const PayInForce before = payFiguresOf(stored);
  // Without this case, saving other payroll details would add the same pay to the history each
  // time and change its date.
  if (before.basic > 0 && samePayOf(stored, payroll)) {
    // the same pay: its date and its history stay as they were
    keep("pay_from", storedFrom);
    keep("pay_history", history);
    return payroll;
  }
  if (before.basic > 0) {
    // An undated pay is stored with an empty date, which payEntryOn reads as in force from the
    // start.
    Json earlier{{"pay_from", storedFrom.is_string() ? storedFrom : Json("")}, {"basicSalary", before.basic},
                 {"allowances", before.allowances}, {"deductions", before.deductions}};
    // Heads are stored only where there were any; without them componentsOn puts the whole sum
    // under the other allowances.
    if (before.headWise)
      earlier["components"] = Json{{"basic", before.basic}, {"da", before.da}, {"hra", before.hra},
                                   {"otherAllowances", before.otherAllowances}, {"deductions", before.deductions}};
    history.push_back(earlier);
    while (history.size() > 24) history.erase(history.begin());
  }
  // A text payDayOf cannot read leaves the new pay without a date, and it then counts for past
  // months too.
  keep("pay_from", Json(str(payDayOf(from))));
  keep("pay_history", history);
  return payroll;
}

// Adds the arrears still owed to a month's slip, changing `slip` in place and saving nothing. The
// revisions are not marked here: the slip lists their ids in `arrears_revisions`, and
// markArrearsPaid works from that list. Until then, the list on the saved slip is what keeps
// another slip from carrying the same arrears.
void addArrears(Db &db, const QString &school, const QString &staffId, const Json &profile, Json &slip) {
  const QString month = textPayroll(slip, "month");
  QSet<QString> carried;
  for (const DeskRow &row : deskRows(db, school, "payslip", staffId))
    for (const Json &id : row.data.value("arrears_revisions", Json::array())) carried.insert(valueText(id));
  double arrears = 0;
  Json revisions = Json::array();
  for (const DeskRow &rev : deskRows(db, school, "pay_revision")) {
    if (textPayroll(rev.data, "staff_id") != staffId || !rev.data.value("arrears_paid_in", Json()).is_null() || carried.contains(rev.id))
      continue;
    // paid with a month after the last one on a payslip when the revision was saved
    if (month <= textPayroll(rev.data, "arrears_after")) continue;
    const double owed = numberPayroll(rev.data, "arrears_total");
    // Negative arrears are taken too, as a recovery; only 0 is skipped.
    if (owed == 0) continue;
    arrears += owed;
    revisions.push_back(str(rev.id));
  }
  // A recovery larger than the month's earnings is put off: 12,000 of earnings with arrears of
  // -15,000 leaves the slip as it was, and the revisions stay open for a later month.
  if (revisions.empty() || numberPayroll(slip, "basic") + numberPayroll(slip, "allowances") + arrears < 0) return;
  // The arrears count inside the allowances and are also kept alone under `arrears`; slipForDays
  // and cutCarriedArrears rely on both.
  slip["allowances"] = numberPayroll(slip, "allowances") + arrears;
  slip["net"] = numberPayroll(slip, "net") + arrears;
  slip["arrears"] = arrears;
  slip["arrears_revisions"] = revisions;
  // the arrears an earning line of their own, after the month's earnings
  Json lines = slip.value("lines", Json());
  if (!lines.is_array() || lines.empty()) {
    // a slip worked out without heads: the register's split of its pay
    const SalaryHeads h = salaryHeads(slip, profile);
    lines = Json::array({Json{{"label", "Basic"}, {"kind", "earning"}, {"amount", h.basic}}});
    const auto line = [&lines](const char *label, const char *kind, double amount) {
      if (amount != 0) lines.push_back(Json{{"label", label}, {"kind", kind}, {"amount", amount}});
    };
    line("House rent allowance", "earning", h.hra);
    line("Other allowances", "earning", h.other);
    line("Provident fund", "deduction", h.pf);
    line("Other deductions", "deduction", h.otherDeductions);
  }
  auto at = std::find_if(lines.begin(), lines.end(), [](const Json &l) { return valueText(l.value("kind", Json())) == u"deduction"; });
  lines.insert(at, Json{{"label", "Arrears"}, {"kind", "earning"}, {"amount", arrears}});
  slip["lines"] = lines;
}

namespace {

// Takes money off slips that have not been paid; a paid slip is left as it is. `whole` tells the
// two uses apart: leaveOutOfArrears drops one month's share and the slip goes on carrying the
// revision, while completeExit has paid it all, so the id comes off the slip as well.
void cutCarriedArrears(Db &db, const QString &school, const QString &staffId, const QString &revisionId, double cut, bool whole) {
  for (DeskRow &slip : deskRows(db, school, "payslip", staffId)) {
    if (textPayroll(slip.data, "status") == u"paid") continue;
    Json carried = slip.data.value("arrears_revisions", Json::array());
    const auto at = std::find(carried.begin(), carried.end(), Json(str(revisionId)));
    if (at == carried.end()) continue;
    // The same cut goes off all three, because the arrears are counted in the allowances and the
    // net.
    for (const char *key : {"allowances", "net", "arrears"}) slip.data[key] = numberPayroll(slip.data, key) - cut;
    // True only when no other revision's arrears are left. A slip carrying 3,000 and 2,000 that
    // loses the 3,000 keeps an arrears line of 2,000.
    const bool none = whole && numberPayroll(slip.data, "arrears") == 0;
    if (slip.data.value("lines", Json()).is_array()) {
      Json kept = Json::array();
      for (Json &line : slip.data["lines"]) {
        if (lineHead(line) != LineHead::arrears) kept.push_back(line);
        else if (!none) line["amount"] = numberPayroll(line, "amount") - cut, kept.push_back(line);
      }
      slip.data["lines"] = kept;
    }
    if (whole) {
      carried.erase(at);
      if (carried.empty()) slip.data.erase("arrears_revisions");
      else slip.data["arrears_revisions"] = carried;
      if (none) slip.data.erase("arrears");
    }
    saveDeskRow(db, school, slip.id, slip.data);
  }
}

} // namespace

// Takes one month out of what the employee's unpaid revisions owe, at the amount stored in the
// row. With 1,500, 3,000 and 3,000 owed, leaving out the first makes the total 6,000 and the cut
// 1,500.
void leaveOutOfArrears(Db &db, const QString &school, const QString &staffId, const QString &month) {
  for (DeskRow &rev : deskRows(db, school, "pay_revision")) {
    if (textPayroll(rev.data, "staff_id") != staffId || !rev.data.value("arrears_paid_in", Json()).is_null()) continue;
    const Json months = rev.data.value("arrears", Json());
    if (!months.is_array()) continue;
    Json kept = Json::array();
    double total = 0;
    for (const Json &m : months)
      if (textPayroll(m, "month") != month) kept.push_back(m), total += numberPayroll(m, "amount");
    if (kept.size() == months.size()) continue;
    // The old total less the new; it must be taken before the row's total is overwritten below.
    const double cut = numberPayroll(rev.data, "arrears_total") - total;
    rev.data["arrears"] = kept;
    rev.data["arrears_total"] = total;
    saveDeskRow(db, school, rev.id, rev.data);
    // a later slip, still pending, that carries these arrears carries them less that month's share
    cutCarriedArrears(db, school, staffId, rev.id, cut, false);
  }
}

// Marks the revisions a slip lists as paid in the slip's month, which ends their part in
// addArrears and settlementOf. A revision already marked, by a settlement for instance, keeps its
// first month, so calling this twice changes nothing.
void markArrearsPaid(Db &db, const QString &school, const Json &slip) {
  for (const Json &id : slip.value("arrears_revisions", Json::array())) {
    std::optional<DeskRow> rev = deskRowById(db, school, "pay_revision", valueText(id));
    if (!rev || !rev->data.value("arrears_paid_in", Json()).is_null()) continue;
    rev->data["arrears_paid_in"] = str(textPayroll(slip, "month"));
    saveDeskRow(db, school, rev->id, rev->data);
  }
}

// Seeds before the routes are added, so the first request already finds the demo data.
void addPayrollRoutes(Router &router, Service &s) {
  seedPay(s);
  // The handler keeps a reference to `s`, so the service must outlive the router; `fn` is copied,
  // being local to the call.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule,
               [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/hr/payroll/register", salaryRegister, office("employee", "/hr"));
  on("GET", "/api/erp/hr/payroll/lop", lossOfPay, office("employee", "/hr"));
  on("GET", "/api/erp/hr/payroll/files/{}", statutoryFile, office("employee", "/hr"));
  on("GET", "/api/erp/hr/payroll/details", payrollDetails, office("employee", "/hr"));
  on("PATCH", "/api/erp/hr/payroll/details/{}", saveDetails, office("employee", "/hr"));
  on("GET", "/api/erp/hr/pay/scales", payScales, office("employee", "/hr"));
  on("POST", "/api/erp/hr/pay/scales", createScale, office("employee", "/hr"));
  on("PUT", "/api/erp/hr/pay/scales/{}", updateScale, office("employee", "/hr"));
  on("POST", "/api/erp/hr/pay/revisions/preview", previewRevision, office("employee", "/hr"));
  on("POST", "/api/erp/hr/pay/revisions", saveRevision, office("employee", "/hr"));
  on("GET", "/api/erp/hr/pay/revisions", revisionHistory, office("employee", "/hr"));
  on("GET", "/api/erp/hr/pay/increments", incrementsDue, office("employee", "/hr"));
  on("POST", "/api/erp/hr/pay/increments", giveIncrements, office("employee", "/hr"));
  on("GET", "/api/erp/hr/moves/transfers", transfersList, office("employee", "/staff/transfers"));
  on("POST", "/api/erp/hr/moves/transfers", recordTransfer, office("employee", "/staff/transfers"));
  on("GET", "/api/erp/hr/moves/exits", exitsList, office("employee", "/staff/exits"));
  on("POST", "/api/erp/hr/moves/exits", recordExit, office("employee", "/staff/exits"));
  on("PATCH", "/api/erp/hr/moves/exits/{}", decideExit, office("employee", "/staff/exits"));
  on("PATCH", "/api/erp/hr/moves/exits/{}/clearance", tickClearance, office("employee", "/staff/exits"));
  on("GET", "/api/erp/hr/moves/exits/{}/settlement", settlementOf, office("employee", "/staff/exits"));
  on("PATCH", "/api/erp/hr/moves/exits/{}/settlement", saveSettlement, office("employee", "/staff/exits"));
  on("POST", "/api/erp/hr/moves/exits/{}/complete", completeExit, office("employee", "/staff/exits"));
}

} // namespace kavrel::standin
