// The salary register of a month, built from the month's payslips head by head, the loss-of-pay
// preview of a month not generated yet, the bank, PF and ESI files of a generated month, and each
// employee's statutory and bank details, kept in the staff profile.
#include "desk_rows.h"
#include "routes.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The school id is dereferenced without a test, so a handler that calls this relies on its caller
// having a school. addPayrollRoutes adds its routes with Access::school for that reason.
QString school(const Request &r) { return *r.who().schoolId; }

// A row that is not an object, an absent key and a value that gives no number all read as 0, so
// figuresOf can work on a slip that lacks some of its amounts.
double number(const Json &row, const char *key) {
  if (!row.is_object()) return 0;
  auto it = row.find(key);
  return it == row.end() ? 0 : valueNumber(*it).value_or(0);
}

// Gives an empty string for a row that is not an object or lacks the key. Callers use that
// emptiness as their test for "not on record".
QString text(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  return it == row.end() ? QString() : valueText(*it);
}

Json whole(double v) { return Json(qint64(std::llround(v))); }

// An absent month becomes an empty string and is refused by the same pattern as a malformed one.
// The exact form matters because slips are matched by comparing this text, and because a day is
// appended to it to make a date: "2024-06" passes, "2024-6" and "2024-13" do not.
QString checkedMonth(const Request &r) {
  static const QRegularExpression re(u"^\\d{4}-(0[1-9]|1[0-2])$"_s);
  const QString m = r.arg(u"month"_s).value_or(QString());
  if (!re.match(m).hasMatch())
    invalid(422, u"month must be YYYY-MM."_s, u"invalid_field"_s, Json{{"field", "month"}});
  return m;
}

// A staff row as the payroll handlers need it, with the profile column already parsed. The
// statutory and bank details, the pay structure and the pay scale are all read out of that
// profile.
struct Employee {
  QString id, name, employeeNo, status;
  Json profile;
  // Counted from 0 over the whole staff, whatever their status. It orders the slips and also picks
  // the made-up details and absences, so adding an employee can shift those for everyone after
  // them.
  int n = 0; // place in employee-number order
};

std::vector<Employee> employees(Service &s, const QString &school) {
  // A null last name is turned into an empty one, since joining a null would make the whole name
  // null. The blank this leaves at the end is trimmed below.
  QSqlQuery q = s.db.run(u"SELECT id, first_name || ' ' || COALESCE(last_name, ''), employee_no, status, profile "
                         u"FROM staff WHERE school_id = ? ORDER BY employee_no"_s,
                         {school});
  std::vector<Employee> out;
  while (q.next())
    out.push_back({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString(),
                   q.value(3).toString(), jsonColumn(q.value(4)), int(out.size())});
  return out;
}

// The payroll details an employee's profile keeps; the demo school has them for most staff,
// and one in seven without, so the files have something to warn about.
Json detailsOf(const Employee &e, const char *key) {
  // The profile's own details come first. An empty object also counts as kept, so made-up numbers
  // do not replace details that were saved without any values.
  const Json kept = e.profile.is_object() ? e.profile.value(key, Json()) : Json();
  if (kept.is_object()) return kept;
  // Places 3, 10, 17 and so on get an empty object, which the file builder turns into a warning.
  if (e.n % 7 == 3) return Json::object();
  // The same place gives the same digits on each run. Place 5 gives 100000 + 39595 = 139595, hence
  // the account number 50100139595 and the UAN 100139595123.
  const QString digits = QString::number(100000 + e.n * 7919).rightJustified(6, u'0');
  if (std::string_view(key) == "bank")
    return Json{{"account_no", str(u"50100"_s + digits)}, {"ifsc", "HDFC0001234"}, {"bank_name", "HDFC Bank"}};
  // Whatever key other than "bank" is asked for ends here, so a third kind of detail would need
  // its own branch.
  return Json{{"uan", str(u"100"_s + digits + u"123"_s)}, {"esic_no", str(u"31"_s + digits + u"00"_s)}};
}

// Counts the days of the month that are not Sundays; holidays are not considered. June 2024 has 30
// days and 5 Sundays, which gives 25. The month must form a real date: an invalid one has month 0
// on both sides of the loop's test, and the loop would not end.
int workingDays(const QString &month) {
  const QDate first = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
  int n = 0;
  for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
    if (d.dayOfWeek() != Qt::Sunday) ++n;
  return n;
}

struct Slip {
  Employee who;
  Json data;
};

// Payslips of the school are read for all months and filtered here, because the month is inside
// the JSON rather than in a column the query could use. A slip whose owner is no longer on the
// staff list is left out.
std::vector<Slip> monthSlips(Service &s, const QString &school, const QString &month) {
  std::vector<Employee> staff = employees(s, school);
  QSqlQuery q = s.db.run(
      u"SELECT owner, data FROM desk_rows WHERE school_id = ? AND kind = 'payslip' ORDER BY seq"_s, {school});
  std::vector<Slip> out;
  while (q.next()) {
    Json data = jsonColumn(q.value(1));
    if (text(data, "month") != month) continue;
    const QString owner = q.value(0).toString();
    auto it = std::find_if(staff.begin(), staff.end(), [&](const Employee &e) { return e.id == owner; });
    if (it == staff.end()) continue;
    out.push_back({*it, std::move(data)});
  }
  // The query returns slips in the order they were stored; the register and the files list them by
  // employee number instead.
  std::sort(out.begin(), out.end(), [](const Slip &a, const Slip &b) { return a.who.n < b.who.n; });
  return out;
}

// Two sums hold by construction: hra and other make up the allowances, and pf and pt make up the
// deductions. The register's lines therefore agree with its gross and deductions before rounding.
struct Figures {
  double basic, hra, other, pf, pt, gross, deductions, net, employerPf, employerEsi;
};

// Splits a slip that has only lump sums. Basic 12000, allowances 4000 and deductions 1640 give hra
// 2400, other 1600, pf 1440, pt 200, gross 16000, employerPf 1440 and employerEsi 520. The net is
// taken from the slip and not worked out again.
Figures figuresOf(const Json &slip) {
  Figures f{};
  f.basic = number(slip, "basic");
  const double allowances = number(slip, "allowances");
  f.hra = std::round(allowances * 0.6);
  f.other = allowances - f.hra;
  f.deductions = number(slip, "deductions");
  // Held down to the deductions so that the remainder on the next line cannot fall below zero.
  // With a basic of 20000 the full share is 1800, but deductions of 1000 make pf 1000 and pt 0.
  f.pf = std::min(f.deductions, std::round(std::min(f.basic, 15000.0) * 0.12));
  f.pt = f.deductions - f.pf;
  f.gross = f.basic + allowances;
  f.net = number(slip, "net");
  // The employer's share has the same wage ceiling but is not limited by the slip's deductions, so
  // it can be larger than pf.
  f.employerPf = std::round(std::min(f.basic, 15000.0) * 0.12);
  // A gross of exactly 21000 still pays. The ESI file uses the same limit to leave employees out,
  // so the two have to change together.
  f.employerEsi = f.gross <= 21000 ? std::round(f.gross * 0.0325) : 0;
  return f;
}

// Turns a month without slips into a 404, so the register and the files work with at least one
// slip.
std::vector<Slip> generated(Service &s, const Request &r, const QString &month) {
  std::vector<Slip> slips = monthSlips(s, school(r), month);
  if (slips.empty()) fail(404, u"No salary has been generated for "_s + month + u"."_s);
  return slips;
}

Reply salaryRegister(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString month = checkedMonth(r);
  const std::vector<Slip> slips = generated(s, r, month);
  const int days = workingDays(month);
  Json items = Json::array();
  // Only the five sums the reply shows are added up; the other members stay 0. They are added
  // unrounded and rounded once at the end, so with fractional amounts a total can differ slightly
  // from the sum of the rounded rows.
  Figures total{};
  for (const Slip &slip : slips) {
    const Figures f = figuresOf(slip.data);
    total.gross += f.gross, total.deductions += f.deductions, total.net += f.net;
    total.employerPf += f.employerPf, total.employerEsi += f.employerEsi;
    items.push_back(Json{{"name", str(slip.who.name)},
                         {"employee_no", str(slip.who.employeeNo)},
                         {"status", str(text(slip.data, "status"))},
                         {"bank", detailsOf(slip.who, "bank")},
                         {"paid_days", days},
                         {"working_days", days},
                         {"gross", whole(f.gross)},
                         {"net", whole(f.net)},
                         {"basic", whole(f.basic)},
                         {"allowances", whole(f.hra + f.other)},
                         {"deductions", whole(f.deductions)},
                         {"lines", Json::array({Json{{"code", "BASIC"}, {"amount", whole(f.basic)}},
                                                Json{{"code", "HRA"}, {"amount", whole(f.hra)}},
                                                Json{{"code", "OTHER"}, {"amount", whole(f.other)}},
                                                Json{{"code", "PF"}, {"amount", whole(f.pf)}},
                                                Json{{"code", "PT"}, {"amount", whole(f.pt)}}})},
                         {"employer", Json{{"pf_total", whole(f.employerPf)}, {"esi", whole(f.employerEsi)}}}});
  }
  // The codes here are the ones used in each item's lines, which carry no label of their own. A
  // head added in one place needs its counterpart in the other.
  const Json heads = Json::array({Json{{"code", "BASIC"}, {"label", "Basic"}, {"kind", "earning"}},
                                  Json{{"code", "HRA"}, {"label", "House rent allowance"}, {"kind", "earning"}},
                                  Json{{"code", "OTHER"}, {"label", "Other allowances"}, {"kind", "earning"}},
                                  Json{{"code", "PF"}, {"label", "Provident fund"}, {"kind", "deduction"}},
                                  Json{{"code", "PT"}, {"label", "Professional tax"}, {"kind", "deduction"}}});
  return {200, Json{{"month", str(month)},
                    {"items", items},
                    {"heads", heads},
                    {"totals", Json{{"gross", whole(total.gross)},
                                    {"deductions", whole(total.deductions)},
                                    {"net", whole(total.net)},
                                    {"employer_pf", whole(total.employerPf)},
                                    {"employer_esi", whole(total.employerEsi)}}}}};
}

// Days of approved leave inside the month.
double leaveDays(Service &s, const QString &school, const QString &staff, const QString &month) {
  double days = 0;
  for (const DeskRow &row : deskRows(s.db, school, "staff_leave", staff)) {
    if (text(row.data, "status") != u"approved") continue;
    // The first ten characters are the date, so a value that carries a time after it is read as
    // well.
    const QDate from = QDate::fromString(text(row.data, "from_date").left(10), Qt::ISODate);
    const QDate to = QDate::fromString(text(row.data, "to_date").left(10), Qt::ISODate);
    // Walking day by day handles leave that crosses a month's end: 30 January to 2 February gives
    // 2 days to each month. Sundays inside the leave count too. An unreadable start date ends the
    // loop at once and adds nothing.
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1))
      if (d.toString(u"yyyy-MM"_s) == month) ++days;
  }
  return days;
}

Reply lossOfPay(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString month = checkedMonth(r);
  Json rows = Json::array();
  for (const Employee &e : employees(s, school(r))) {
    // Employees who are not active are skipped, but their places still count, so the remaining
    // ones keep the place they have in the other replies.
    if (e.status != u"active") continue;
    const double paid = leaveDays(s, school(r), e.id, month);
    // the demo's few days without leave, so the preview shows what it withholds
    const int absent = e.n % 6 == 2 ? 1 + e.n % 3 : 0;
    // Absences come out as 3 or 0: place 8 has 8 % 6 = 2 and so 1 + 8 % 3 = 3. Loss of pay equals
    // the absences, as unpaid leave is fixed at 0; approved leave is shown but does not change it.
    rows.push_back(Json{{"name", str(e.name)},
                        {"employee_no", str(e.employeeNo)},
                        {"absent", absent},
                        {"paid_leave", whole(paid)},
                        {"unpaid_leave", 0},
                        {"lop", absent}});
  }
  return {200, Json{{"items", rows}}};
}

// Quotes a field only when a comma, quote or line break would upset the columns. Inner quotes are
// doubled before the outer ones are added: A "B", C becomes "A ""B"", C".
QString csvField(const QString &t) {
  if (!t.contains(u',') && !t.contains(u'"') && !t.contains(u'\n')) return t;
  QString q = t;
  q.replace(u"\""_s, u"\"\""_s);
  return u'"' + q + u'"';
}

Reply statutoryFile(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString kind = r.params[0];
  // Checked before anything is read. It also lets the last branch below stand for the ESI file
  // without testing the kind again.
  if (kind != u"bank" && kind != u"pf_ecr" && kind != u"esi") fail(404, u"No such file."_s);
  const QString month = checkedMonth(r);
  const std::vector<Slip> slips = generated(s, r, month);
  const int days = workingDays(month);
  QStringList lines;
  Json warnings = Json::array();
  double total = 0;
  qint64 count = 0;
  QString filename;
  if (kind == u"bank") {
    filename = u"bank-salary-"_s + month + u".csv"_s;
    lines << u"Employee No,Name,Account No,IFSC,Amount"_s;
    for (const Slip &slip : slips) {
      const Json bank = detailsOf(slip.who, "bank");
      const Figures f = figuresOf(slip.data);
      // An employee who cannot be paid this way is named in the warnings and stays out of the
      // file, the count and the total alike, so those three agree. The PF and ESI branches do the
      // same.
      if (text(bank, "account_no").isEmpty()) {
        warnings.push_back(str(slip.who.name + u" (" + slip.who.employeeNo + u") has no salary bank account"_s));
        continue;
      }
      lines << QStringList{slip.who.employeeNo, csvField(slip.who.name), text(bank, "account_no"), text(bank, "ifsc"),
                           QString::number(qint64(f.net))}
                   .join(u',');
      total += f.net, ++count;
    }
  } else if (kind == u"pf_ecr") {
    filename = u"pf-ecr-"_s + month + u".txt"_s;
    for (const Slip &slip : slips) {
      const Json statutory = detailsOf(slip.who, "statutory");
      const Figures f = figuresOf(slip.data);
      if (text(statutory, "uan").isEmpty()) {
        warnings.push_back(str(slip.who.name + u" (" + slip.who.employeeNo + u") has no UAN"_s));
        continue;
      }
      const double wages = std::min(f.basic, 15000.0);
      // The fields are the UAN, name, gross, capped wages, employee's share and employer's share,
      // in that order. The name goes in unquoted because the separator is not a comma.
      lines << QStringList{text(statutory, "uan"), slip.who.name, QString::number(qint64(f.gross)),
                           QString::number(qint64(wages)), QString::number(qint64(f.pf)),
                           QString::number(qint64(f.employerPf))}
                   .join(u"#~#"_s);
      // The total covers both shares, as does the one for ESI, while the bank file's total is the
      // net pay.
      total += f.pf + f.employerPf, ++count;
    }
  } else {
    filename = u"esi-"_s + month + u".csv"_s;
    lines << u"IP Number,Name,Days,Wages,Contribution"_s;
    for (const Slip &slip : slips) {
      const Figures f = figuresOf(slip.data);
      // Someone above the limit is outside the scheme, so they are passed over without a warning,
      // before their ESIC number is looked at.
      if (f.gross > 21000) continue;
      const Json statutory = detailsOf(slip.who, "statutory");
      if (text(statutory, "esic_no").isEmpty()) {
        warnings.push_back(str(slip.who.name + u" (" + slip.who.employeeNo + u") has no ESIC number"_s));
        continue;
      }
      // The employee's 0.75 % and the employer's 3.25 % are rounded separately and then added: a
      // gross of 16000 gives 120 + 520 = 640.
      const double due = std::round(f.gross * 0.0075) + f.employerEsi;
      lines << QStringList{text(statutory, "esic_no"), csvField(slip.who.name), QString::number(days),
                           QString::number(qint64(f.gross)), QString::number(qint64(due))}
                   .join(u',');
      total += due, ++count;
    }
  }
  Json reply{{"count", count}, {"filename", str(filename)}, {"content", str(lines.join(u'\n') + u'\n')},
             {"total", whole(total)}};
  // The member is present only when somebody was left out, so a reader of the reply must allow for
  // its absence.
  if (!warnings.empty()) reply["warnings"] = warnings;
  return {200, reply};
}

// The basic of the employee's latest payslip, or 0.
double latestBasic(Service &s, const QString &school, const QString &staff) {
  double basic = 0;
  QString month;
  // Months written as YYYY-MM sort as text in calendar order, and the empty starting value lets
  // the first slip through. Between two slips of the same month, the one read later wins.
  for (const DeskRow &row : deskRows(s.db, school, "payslip", staff))
    if (text(row.data, "month") >= month) month = text(row.data, "month"), basic = number(row.data, "basic");
  return basic;
}

Reply payrollDetails(Service &s, const Request &r) {
  requireStaff(r.who());
  // The designation is not part of Employee, so it is fetched separately and joined by staff id.
  QSqlQuery q = s.db.run(u"SELECT id, designation FROM staff WHERE school_id = ?"_s, {school(r)});
  QHash<QString, QString> designation;
  while (q.next()) designation[q.value(0).toString()] = q.value(1).toString();
  Json rows = Json::array();
  for (const Employee &e : employees(s, school(r))) {
    const Json payroll = e.profile.is_object() ? e.profile.value("payroll", Json::object()) : Json::object();
    const bool structure = payroll.is_object() && payroll.contains("structure");
    rows.push_back(Json{{"staff_id", str(e.id)},
                        {"name", str(e.name)},
                        {"employee_no", str(e.employeeNo)},
                        {"designation", str(designation.value(e.id))},
                        {"has_structure", structure},
                        {"basic", whole(latestBasic(s, school(r), e.id))},
                        {"statutory", detailsOf(e, "statutory")},
                        {"bank", detailsOf(e, "bank")}});
  }
  return {200, Json{{"items", rows}}};
}

// An absent or null member passes, which lets a detail be left blank. A number is refused even
// when its digits would fit, since these identifiers are kept as text, and an empty string fails
// the pattern.
void checkFormat(const Json &o, const char *key, const QRegularExpression &re, const QString &sentence) {
  if (!o.contains(key) || o[key].is_null()) return;
  if (!o[key].is_string() || !re.match(qstr(o[key].get<std::string>())).hasMatch())
    invalid(422, sentence, u"invalid_field"_s, Json{{"field", key}});
}

Reply saveDetails(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const Json statutory = body.value("statutory", Json::object());
  const Json bank = body.value("bank", Json::object());
  // A member left out defaults to an empty object, while an explicit null is refused here.
  if (!statutory.is_object() || !bank.is_object()) fail(422, u"statutory and bank must be objects."_s);
  checkFormat(statutory, "uan", QRegularExpression(u"^\\d{12}$"_s), u"The UAN must be 12 digits."_s);
  checkFormat(statutory, "esic_no", QRegularExpression(u"^\\d{10,17}$"_s), u"The ESIC IP number must be 10 to 17 digits."_s);
  checkFormat(statutory, "pan", QRegularExpression(u"^[A-Z]{5}\\d{4}[A-Z]$"_s),
              u"The PAN must be 5 letters, 4 digits and a letter, like ABCDE1234F."_s);
  checkFormat(bank, "ifsc", QRegularExpression(u"^[A-Z]{4}0[A-Z0-9]{6}$"_s),
              u"The IFSC must be 4 letters, the digit 0 and 6 letters or digits."_s);
  // The school is part of the condition, so an id from another school gives the same 404 as an
  // unknown one.
  QSqlQuery q = s.db.run(u"SELECT profile FROM staff WHERE school_id = ? AND id = ?"_s, {school(r), r.params[0]});
  if (!q.next()) fail(404, u"No such employee."_s);
  Json profile = jsonColumn(q.value(0));
  // A profile that holds something other than an object, such as a list, could not take named
  // members.
  if (!profile.is_object()) profile = Json::object();
  // Only these two members are replaced; the pay structure and the pay scale under "payroll" are
  // written back as they were read.
  profile["statutory"] = statutory;
  profile["bank"] = bank;
  s.db.run(u"UPDATE staff SET profile = ? WHERE school_id = ? AND id = ?"_s, {jsonText(profile), school(r), r.params[0]});
  return {200, Json{{"staff_id", str(r.params[0])}, {"statutory", statutory}, {"bank", bank}}};
}

// ---- pay scales ----------------------------------------------------------------------------

// The demo school starts with three scales, once.
void seedScales(Service &s, const QString &school) {
  // A separate marker row records the seeding, so it does not depend on whether the school still
  // has scales.
  if (!deskRows(s.db, school, "pay_scale_seeded").empty()) return;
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
  // A scale without an upper limit or notes stores null for them, the same form checkedScale gives
  // to values left out.
  for (const auto &x : seeds) {
    const QString id = newId();
    insertDeskRow(s.db, school, "pay_scale", school,
                  Json{{"id", str(id)}, {"name", x.name}, {"basic_min", x.min},
                       {"basic_max", x.max ? Json(*x.max) : Json()}, {"increment_type", x.type},
                       {"increment_value", x.value}, {"increment_month", x.month},
                       {"notes", x.notes ? Json(x.notes) : Json()}, {"active", true}});
  }
  insertDeskRow(s.db, school, "pay_scale_seeded", school, Json{{"id", str(newId())}});
}

// Builds a new object from the known members, so others in the body, an id included, are dropped.
// The callers add the id afterwards.
Json checkedScale(const Json &body) {
  const QString name = text(body, "name").trimmed();
  if (name.isEmpty()) invalid(422, u"name is required."_s, u"missing_field"_s, Json{{"field", "name"}});
  // Returns the JSON value itself and not a converted number, so an integer stays an integer in
  // the stored row. An optional value left out becomes null.
  const auto number = [&](const char *key, bool optional) -> Json {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
      if (optional) return Json();
      invalid(422, QString::fromLatin1(key) + u" is required."_s, u"missing_field"_s, Json{{"field", key}});
    }
    if (!it->is_number() || it->get<double>() < 0)
      invalid(422, QString::fromLatin1(key) + u" must be a number of 0 or more."_s, u"invalid_field"_s, Json{{"field", key}});
    return *it;
  };
  const QString type = text(body, "increment_type");
  if (type != u"amount" && type != u"percent")
    invalid(422, u"increment_type must be amount or percent."_s, u"invalid_field"_s, Json{{"field", "increment_type"}});
  // Only a JSON integer is accepted, so "4" and 4.0 are both refused.
  const Json month = body.value("increment_month", Json());
  if (!month.is_number_integer() || month.get<int>() < 1 || month.get<int>() > 12)
    invalid(422, u"increment_month must be 1 to 12."_s, u"invalid_field"_s, Json{{"field", "increment_month"}});
  const Json active = body.value("active", Json(true));
  // The amounts are checked while this object is built, so problems with the name, type or month
  // are reported before them. A name over 120 characters is cut, and notes or active of the wrong
  // type fall back to null and true.
  return Json{{"name", str(name.left(120))}, {"basic_min", number("basic_min", false)},
              {"basic_max", number("basic_max", true)}, {"increment_type", str(type)},
              {"increment_value", number("increment_value", false)}, {"increment_month", month},
              {"notes", body.value("notes", Json()).is_string() ? body["notes"] : Json()},
              {"active", active.is_boolean() ? active : Json(true)}};
}

Reply payScales(Service &s, const Request &r) {
  requireStaff(r.who());
  // Seeding comes before the read, so a school's first look at its scales already shows the
  // starting ones.
  seedScales(s, school(r));
  const std::vector<Employee> staff = employees(s, school(r));
  Json rows = Json::array();
  for (const DeskRow &row : deskRows(s.db, school(r), "pay_scale")) {
    Json out = row.data;
    // Counts staff of any status whose profile names this scale. The count goes into a copy of the
    // row, so it is worked out on each request and not stored.
    qint64 on = 0;
    for (const Employee &e : staff)
      on += e.profile.is_object() && text(e.profile.value("payroll", Json::object()), "pay_scale_id") == row.id;
    out["employees"] = on;
    rows.push_back(out);
  }
  return {200, Json{{"items", rows}}};
}

Reply createScale(Service &s, const Request &r) {
  requireStaff(r.who());
  seedScales(s, school(r));
  Json row = checkedScale(requiredObject(r.body));
  row["id"] = str(newId());
  insertDeskRow(s.db, school(r), "pay_scale", school(r), row);
  return {201, row};
}

Reply updateScale(Service &s, const Request &r) {
  requireStaff(r.who());
  auto row = deskRowById(s.db, school(r), "pay_scale", r.params[0]);
  if (!row) fail(404, u"No such pay scale."_s);
  Json data = checkedScale(requiredObject(r.body));
  // checkedScale returns no id, so the stored one is put back before the row is overwritten.
  data["id"] = str(row->id);
  saveDeskRow(s.db, school(r), row->id, data);
  return {200, data};
}

} // namespace

void addPayrollRoutes(Router &router, Service &s) {
  // The handler pointer is copied into the lambda but the service is held by reference, so the
  // service must outlive the router.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    router.add(method, QString::fromLatin1(path), Access::school,
               [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/hr/payroll/register", salaryRegister);
  on("GET", "/api/erp/hr/payroll/lop", lossOfPay);
  on("GET", "/api/erp/hr/payroll/files/{}", statutoryFile);
  on("GET", "/api/erp/hr/payroll/details", payrollDetails);
  on("PATCH", "/api/erp/hr/payroll/details/{}", saveDetails);
  on("GET", "/api/erp/hr/pay/scales", payScales);
  on("POST", "/api/erp/hr/pay/scales", createScale);
  on("PUT", "/api/erp/hr/pay/scales/{}", updateScale);
}

} // namespace kavrel::standin
