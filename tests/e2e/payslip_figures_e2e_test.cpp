// The payslip's figures as every page that shows the money reads them, through the routes the
// screens send: a revision's arrears paid once on the next payslip, in the register, the bank
// file and the books, and a revision dated ahead not paid before its month; each deduction
// under its own head, the provident fund and ESI left out where they do not apply, the salary
// files carrying only the bank and statutory details the profiles hold, and who is teaching
// staff told by one rule.
#include "core/values/clock.h"
#include "e2e/standin_fixture.h"
#include "features/hr/salary_rules.h"

#include <QDate>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class PayslipFiguresE2e : public StandinTest {
protected:
  // The raw client as the demo account of `role`: the principal runs the HR office, the
  // accountant reads the books.
  ApiClient &as(const char *role) { return asDemo(role); }
  Json read(const QString &path, const char *role = "principal") { return test::run(as(role).fresh().get(path)); }
  Json post(const QString &path, const Json &body) { return test::run(as("principal").post(path, body)); }
  static double num(const Json &v) { return v.is_number() ? v.get<double>() : v.is_string() ? qs(v).toDouble() : 0; }
  static QString monthOf(int offset) { return Clock::today().addMonths(offset).toString(u"yyyy-MM"_s); }
  static QString firstOf(int offset) {
    const QDate d = Clock::today().addMonths(offset);
    return QDate(d.year(), d.month(), 1).toString(Qt::ISODate);
  }
  Json employee(const QString &name) {
    for (const Json &r : ApiClient::items(read(u"/api/erp/staff?limit=200"_s)))
      if (QString(qs(r["first_name"]) + u' ' + qs(r.value("last_name", ""))).trimmed() == name) return r;
    return Json();
  }
  Json slipOf(const QString &month, const Json &staffId) {
    for (const Json &s : ApiClient::items(read(u"/api/erp/hr/payroll/payslips?limit=200&month="_s + month)))
      if (s["staff_id"] == staffId) return s;
    return Json();
  }
  Json registerOf(const QString &month) { return read(u"/api/erp/hr/payroll/register?month="_s + month); }
  static Json itemOf(Json reg, const Json &employeeNo) {
    for (const Json &i : reg["items"])
      if (i["employee_no"] == employeeNo) return i;
    return Json();
  }
  static double head(Json item, const char *code) {
    for (const Json &l : item["lines"])
      if (l["code"] == code) return num(l["amount"]);
    return -1; // no such head
  }
  static bool hasHead(Json reg, const char *code) {
    for (const Json &h : reg["heads"])
      if (h["code"] == code) return true;
    return false;
  }
  Json file(const char *kind, const QString &month) {
    return read(u"/api/erp/hr/payroll/files/"_s + QString::fromLatin1(kind) + u"?month="_s + month);
  }
  // The file's line naming `who` (its name or number), empty where none does.
  static QString lineNaming(Json f, const QString &who) {
    for (const QString &line : qs(f["content"]).split(u'\n'))
      if (line.contains(who)) return line;
    return {};
  }
  Json components(const Json &staff) {
    return read(u"/api/erp/staff/"_s + qs(staff["id"]))["profile"]["payroll"]["components"];
  }
  Json revise(const Json &staff, const Json &pay, const QString &from) {
    return post(u"/api/erp/hr/pay/revisions"_s,
                Json{{"staff_id", staff["id"]}, {"kind", "revision"}, {"effective_from", ss(from)}, {"components", pay}, {"reason", "Board revision"}});
  }
  Json history(const Json &revision) {
    Json all = read(u"/api/erp/hr/pay/revisions"_s);
    for (const Json &h : all["items"])
      if (h["id"] == revision["id"]) return h;
    return Json();
  }
  void giveDetails(const Json &staff, Json statutory, const QString &account) {
    test::run(as("principal").patch(u"/api/erp/hr/payroll/details/"_s + qs(staff["id"]),
                                    Json{{"statutory", statutory}, {"bank", {{"account_no", ss(account)}, {"ifsc", "SBIN0001234"}}}}));
  }
  // Today's journal paying `name`'s salary: its lines by account name.
  QHash<QString, std::pair<double, double>> salaryEntry(const QString &name) {
    const QString today = Clock::today().toString(Qt::ISODate);
    QHash<QString, std::pair<double, double>> lines;
    Json day = read(u"/api/erp/ledger/day-book?from="_s + today + u"&to="_s + today, "accountant");
    for (const Json &e : day["entries"])
      if (qs(e["narration"]).endsWith(u" paid to "_s + name))
        for (const Json &l : e["lines"]) {
          auto &[debit, credit] = lines[qs(l["account_name"])];
          debit += num(l["debit"]), credit += num(l["credit"]);
        }
    return lines;
  }
};

} // namespace

// Arjun Mehta's pay is revised from the first of the month before last, so the months already
// on a payslip are owed the difference. This month's pending slip regenerated at the new pay
// leaves its share out; next month's payslip pays the rest once, as an "Arrears" line, in the
// register, the bank file and the books, and regenerating it keeps them; paid, the history says
// when. A colleague's revision from the month after next is owed nothing and not paid before.
TEST_F(PayslipFiguresE2e, ARevisionsArrearsArePaidOnceOnTheNextPayslipAndARevisionDatedAheadWaits) {
  Json arjun = employee(u"Arjun Mehta"_s), priya = employee(u"Priya Sharma"_s), rashmi = employee(u"Rashmi Tiwari"_s);
  ASSERT_TRUE(arjun.is_object() && priya.is_object() && rashmi.is_object());
  const QString now = monthOf(0), next = monthOf(1), after = monthOf(2);
  Json nowSlip = slipOf(now, arjun["id"]);
  ASSERT_TRUE(nowSlip.is_object());
  ASSERT_NE(nowSlip["status"], "paid");
  giveDetails(arjun, Json::object(), u"33301234567"_s);

  Json raised = components(arjun);
  ASSERT_TRUE(raised.is_object());
  const double oldBasic = num(raised["basic"]);
  raised["basic"] = oldBasic + 2000;
  Json preview = post(u"/api/erp/hr/pay/revisions/preview"_s,
                            Json{{"staff_id", arjun["id"]}, {"kind", "revision"}, {"effective_from", ss(firstOf(-2))}, {"components", raised}});
  ASSERT_EQ(preview["arrears"].size(), 3u); // the month before last, last month and this one
  Json revision = revise(arjun, raised, firstOf(-2));
  EXPECT_EQ(num(revision["arrears_total"]), 6000);
  // the control: a revision from the month after next is owed no arrears
  Json priyaPay = components(priya);
  const double priyaBasic = num(priyaPay["basic"]);
  priyaPay["basic"] = priyaBasic + 5000;
  Json ahead = revise(priya, priyaPay, firstOf(2));
  EXPECT_EQ(num(ahead["arrears_total"]), 0);

  // this month's pending slip made again pays the new pay, so its share is no longer owed
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(now)}, {"staff_id", arjun["id"]}, {"replace", true}});
  EXPECT_EQ(num(slipOf(now, arjun["id"])["basic"]), oldBasic + 2000);
  EXPECT_FALSE(slipOf(now, arjun["id"]).contains("arrears")); // a month already on a payslip carries none
  EXPECT_EQ(num(history(revision)["arrears_total"]), 4000);

  // an annual increment given this month is owed this month's difference, paid the same way
  Json due, dues = read(u"/api/erp/hr/pay/increments?month="_s + now);
  for (const Json &d : dues["items"])
    if (due.is_null() && d["done"] == false && d["at_max"] == false && d["staff_id"] != arjun["id"] && d["staff_id"] != priya["id"] &&
        slipOf(now, d["staff_id"]).value("status", "") != "paid")
      due = d;
  ASSERT_TRUE(due.is_object());
  Json given = post(u"/api/erp/hr/pay/increments"_s, Json{{"month", ss(now)}, {"staff_ids", {due["staff_id"]}}});
  ASSERT_EQ(given["applied"].size(), 1u);
  const double incrementArrears = num(given["applied"][0]["arrears"]);
  EXPECT_GT(incrementArrears, 0);

  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(next)}});
  EXPECT_EQ(num(slipOf(next, due["staff_id"])["arrears"]), incrementArrears);
  EXPECT_EQ(num(slipOf(next, due["staff_id"])["basic"]), num(due["new_basic"]));
  for (int pass = 0; pass < 2; ++pass) { // generated, then regenerated: the arrears stay
    SCOPED_TRACE(pass);
    Json slip = slipOf(next, arjun["id"]);
    EXPECT_EQ(num(slip["arrears"]), 4000);
    EXPECT_EQ(num(slip["basic"]), oldBasic + 2000);
    EXPECT_EQ(num(slip["net"]), num(slip["basic"]) + num(slip["allowances"]) - num(slip["deductions"]));
    bool line = false;
    for (const Json &l : slip["lines"]) line = line || (l["label"] == "Arrears" && l["kind"] == "earning" && num(l["amount"]) == 4000);
    EXPECT_TRUE(line) << slip.dump();
    Json reg = registerOf(next);
    EXPECT_TRUE(hasHead(reg, "ARREARS"));
    Json item = itemOf(reg, arjun["employee_no"]);
    EXPECT_EQ(head(item, "ARREARS"), 4000);
    EXPECT_EQ(num(item["gross"]), num(slip["basic"]) + num(slip["allowances"]));
    EXPECT_EQ(num(item["net"]), num(slip["net"]));
    double gross = 0;
    for (const Json &i : reg["items"]) gross += num(i["gross"]);
    EXPECT_EQ(num(reg["totals"]["gross"]), gross);
    EXPECT_TRUE(lineNaming(file("bank", next), u"33301234567"_s).endsWith(u',' + QString::number(qint64(num(slip["net"])))));
    // the control: the colleague revised from the month after next is paid as before, with no arrears
    Json priyaSlip = slipOf(next, priya["id"]);
    EXPECT_EQ(num(priyaSlip["basic"]), priyaBasic);
    EXPECT_FALSE(priyaSlip.contains("arrears"));
    EXPECT_EQ(head(itemOf(reg, rashmi["employee_no"]), "ARREARS"), 0);
    if (pass == 0) post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(next)}, {"replace", true}});
  }
  EXPECT_TRUE(history(revision)["arrears_paid_in"].is_null());
  // last month's pending slip made again at the new pay: next month's slip, still pending, carries its share no more
  const double netBefore = num(slipOf(next, arjun["id"])["net"]);
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(monthOf(-1))}, {"staff_id", arjun["id"]}, {"replace", true}});
  EXPECT_EQ(num(history(revision)["arrears_total"]), 2000);
  EXPECT_EQ(num(slipOf(next, arjun["id"])["arrears"]), 2000);
  EXPECT_EQ(num(slipOf(next, arjun["id"])["net"]), netBefore - 2000);
  EXPECT_EQ(head(itemOf(registerOf(next), arjun["employee_no"]), "ARREARS"), 2000);

  // paid: the books take the arrears with the salary, and the history says in which month
  Json slip = slipOf(next, arjun["id"]);
  test::run(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slip["id"]) + u"/pay"_s));
  EXPECT_EQ(history(revision)["arrears_paid_in"], ss(next));
  EXPECT_TRUE(history(ahead)["arrears_paid_in"].is_null());
  const auto entry = salaryEntry(u"Arjun Mehta"_s);
  double debit = 0, credit = 0;
  for (const auto &[d, c] : entry) debit += d, credit += c;
  EXPECT_EQ(debit, num(slip["basic"]) + num(slip["allowances"]));
  EXPECT_EQ(credit, debit);
  EXPECT_EQ(entry.value(u"State Bank of India - Current A/c"_s).second, num(slip["net"]));
  // the printed payslip reads what was paid: the arrears an earning line, the page adding up
  const hr::PayslipLines printed = hr::payslipLines(slip, read(u"/api/erp/staff/"_s + qs(arjun["id"]))["profile"]);
  ASSERT_FALSE(printed.earnings.empty());
  EXPECT_EQ(printed.earnings.back().label, u"Arrears"_s);
  EXPECT_EQ(printed.earnings.back().amount, 2000);
  EXPECT_TRUE(printed.agrees);

  // paid once: the month after carries none, and the colleague's revision is in force from it
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(after)}});
  EXPECT_FALSE(slipOf(after, arjun["id"]).contains("arrears"));
  EXPECT_EQ(num(slipOf(after, arjun["id"])["basic"]), oldBasic + 2000);
  EXPECT_EQ(num(slipOf(after, priya["id"])["basic"]), priyaBasic + 5000);
  EXPECT_FALSE(hasHead(registerOf(after), "ARREARS"));
}

// Each deduction under its head: a slip's own lines give the register and the PF return one PF
// amount and keep TDS and professional tax apart (the seeded slips, worked out with no rules on); a slip the run made splits the structure's
// deductions into the provident fund and "Other deductions", never professional tax, and the
// books owe them under those names. PF and ESI left off an employee's details leave them out,
// the school's share too. A new employee has no bank account until one is entered, and is named
// in the bank file's warning; a structure assigned from next month is not paid this month.
// Teaching staff are counted by one rule, a professor among them, and only while on the staff.
TEST_F(PayslipFiguresE2e, EachDeductionStandsUnderItsHeadAndTheFilesCarryOnlyWhatTheProfilesHold) {
  Json arjun = employee(u"Arjun Mehta"_s), priya = employee(u"Priya Sharma"_s);
  ASSERT_TRUE(arjun.is_object() && priya.is_object());
  const QString last = monthOf(-1), next = monthOf(1);

  // last month's seeded slip carries its own lines: the register and the ECR read them
  Json seeded = slipOf(last, arjun["id"]);
  double pf = -1, tds = 0, pt = 0;
  for (const Json &l : seeded["lines"]) {
    if (l["label"] == "Provident fund") pf = num(l["amount"]);
    if (l["label"] == "TDS") tds = num(l["amount"]);
    if (l["label"] == "Professional tax") pt = num(l["amount"]);
  }
  ASSERT_GT(pf, 0);
  Json lastReg = registerOf(last);
  Json lastItem = itemOf(lastReg, arjun["employee_no"]);
  EXPECT_EQ(head(lastItem, "PF"), pf);
  EXPECT_EQ(std::max(0.0, head(lastItem, "TDS")), tds);
  EXPECT_EQ(head(lastItem, "PT"), pt);
  EXPECT_EQ(head(lastItem, "OTHER_DED"), num(seeded["deductions"]) - pf - tds - pt);
  giveDetails(arjun, Json{{"uan", "100200300400"}}, u"44401234567"_s);
  giveDetails(priya, Json{{"uan", "100200300401"}}, u"44401234568"_s);
  EXPECT_TRUE(lineNaming(file("pf_ecr", last), u"100200300400"_s).contains(u"#~#"_s + QString::number(qint64(pf)) + u"#~#"_s));

  // a slip of the run: the provident fund, and the rest as the structure's other deductions
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(next)}});
  Json reg = registerOf(next);
  for (const Json &h : reg["heads"])
    if (h["code"] == "OTHER_DED") EXPECT_EQ(h["label"], "Other deductions");
  Json item = itemOf(reg, arjun["employee_no"]);
  const double deductions = num(item["deductions"]);
  EXPECT_EQ(head(item, "PF"), 1800);
  EXPECT_EQ(head(item, "PT"), 0);
  EXPECT_EQ(head(item, "OTHER_DED"), deductions - 1800);
  EXPECT_EQ(num(item["employer"]["pf_total"]), 1800);

  // PF left off Arjun's details: none of it, his or the school's, and he is out of the ECR
  giveDetails(arjun, Json{{"uan", "100200300400"}, {"pf", false}, {"esi", false}}, u"44401234567"_s);
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(next)}, {"staff_id", arjun["id"]}, {"replace", true}});
  const double employerBefore = num(reg["totals"]["employer_pf"]);
  reg = registerOf(next);
  item = itemOf(reg, arjun["employee_no"]);
  EXPECT_EQ(head(item, "PF"), 0);
  EXPECT_EQ(head(item, "OTHER_DED"), deductions);
  EXPECT_EQ(num(item["employer"]["pf_total"]), 0);
  EXPECT_EQ(num(reg["totals"]["employer_pf"]), employerBefore - 1800);
  Json ecr = file("pf_ecr", next);
  EXPECT_TRUE(lineNaming(ecr, u"100200300400"_s).isEmpty());
  EXPECT_FALSE(lineNaming(ecr, u"100200300401"_s).isEmpty()); // the control: Priya stays in it
  EXPECT_EQ(head(itemOf(reg, priya["employee_no"]), "PF"), 1800);

  // the books owe the other deductions under their own name, never as professional tax
  Json slip = slipOf(next, arjun["id"]);
  test::run(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slip["id"]) + u"/pay"_s));
  const auto entry = salaryEntry(u"Arjun Mehta"_s);
  EXPECT_EQ(entry.value(u"Other Deductions Payable"_s).second, deductions);
  EXPECT_FALSE(entry.contains(u"Professional Tax Payable"_s));
  EXPECT_FALSE(entry.contains(u"Provident Fund Payable"_s));
  EXPECT_EQ(entry.value(u"Teaching Staff Salaries"_s).first, num(slip["basic"]) + num(slip["allowances"]));

  // a new employee: no bank account made up, no structure yet, then one assigned from next month
  Json summary = read(u"/api/erp/staff/summary"_s);
  Json overview = read(u"/api/analytics/overview"_s);
  Json added = post(u"/api/erp/staff"_s, Json{{"employee_no", "PAY-NEW-1"}, {"first_name", "Kiran"}, {"last_name", "Rao"},
                                                     {"designation", "Assistant Professor"}});
  Json sunil = post(u"/api/erp/staff"_s, Json{{"employee_no", "PAY-NEW-2"}, {"first_name", "Sunil"}, {"designation", "Librarian"}});
  const auto detailsOf = [&](const Json &staff) {
    Json all = read(u"/api/erp/hr/payroll/details"_s);
    for (const Json &d : all["items"])
      if (d["staff_id"] == staff["id"]) return d;
    return Json();
  };
  Json details = detailsOf(added);
  ASSERT_TRUE(details.is_object());
  EXPECT_EQ(details["bank"], Json::object());
  EXPECT_EQ(details["statutory"], Json::object());
  EXPECT_EQ(details["has_structure"], false);
  EXPECT_EQ(num(details["basic"]), 0);
  Json profile = read(u"/api/erp/staff/"_s + qs(added["id"]))["profile"];
  if (!profile.is_object()) profile = Json::object();
  profile["payroll"] = Json{{"basicSalary", 40000}, {"allowances", 8000}, {"deductions", 1000},
                            {"components", {{"basic", 40000}, {"hra", 8000}, {"da", 0}, {"otherAllowances", 0}, {"deductions", 1000}}},
                            {"template", "Faculty"}, {"effectiveFrom", ss(next)}};
  test::run(as("principal").patch(u"/api/erp/staff/"_s + qs(added["id"]), Json{{"profile", profile}}));
  details = detailsOf(added);
  EXPECT_EQ(details["has_structure"], true);
  EXPECT_EQ(num(details["basic"]), 40000);
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(monthOf(0))}, {"staff_id", added["id"]}, {"replace", true}});
  EXPECT_EQ(num(slipOf(monthOf(0), added["id"])["net"]), 0); // not in force this month
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(next)}, {"staff_id", added["id"]}, {"replace", true}});
  EXPECT_EQ(num(slipOf(next, added["id"])["net"]), 47000);
  // an account number without its IFSC is no account yet
  test::run(as("principal").patch(u"/api/erp/hr/payroll/details/"_s + qs(added["id"]),
                                  Json{{"statutory", Json::object()}, {"bank", {{"account_no", "66601234567"}}}}));
  Json bank = file("bank", next);
  EXPECT_TRUE(lineNaming(bank, u"Kiran Rao"_s).isEmpty());
  bool warned = false;
  for (const Json &w : bank.value("warnings", Json::array())) warned = warned || qs(w) == u"Kiran Rao (PAY-NEW-1) has no salary bank account"_s;
  EXPECT_TRUE(warned) << bank.dump();
  EXPECT_FALSE(lineNaming(bank, u"44401234568"_s).isEmpty()); // the control: an account entered is paid
  // ESI left off: out of the ESI file, and the school pays no ESI for them
  test::run(as("principal").patch(u"/api/erp/staff/"_s + qs(sunil["id"]),
                                  Json{{"profile", {{"payroll", {{"basicSalary", 14000}, {"allowances", 2000}, {"deductions", 0}}}}}}));
  giveDetails(sunil, Json{{"esic_no", "3100000000099"}}, u"55501234567"_s);
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(next)}, {"staff_id", sunil["id"]}, {"replace", true}});
  EXPECT_FALSE(lineNaming(file("esi", next), u"3100000000099"_s).isEmpty());
  EXPECT_EQ(num(itemOf(registerOf(next), sunil["employee_no"])["employer"]["esi"]), 520);
  giveDetails(sunil, Json{{"esic_no", "3100000000099"}, {"esi", false}}, u"55501234567"_s);
  EXPECT_TRUE(lineNaming(file("esi", next), u"3100000000099"_s).isEmpty());
  EXPECT_EQ(num(itemOf(registerOf(next), sunil["employee_no"])["employer"]["esi"]), 0);

  // a professor's salary is a teaching salary in the books
  test::run(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slipOf(next, added["id"])["id"]) + u"/pay"_s));
  EXPECT_EQ(salaryEntry(u"Kiran Rao"_s).value(u"Teaching Staff Salaries"_s).first, 48000);

  // one teaching rule: the professor counts, the librarian does not; a leaver counts no more
  Json counted = read(u"/api/erp/staff/summary"_s);
  EXPECT_EQ(num(counted["teaching"]), num(summary["teaching"]) + 1);
  EXPECT_EQ(num(counted["non_teaching"]), num(summary["non_teaching"]) + 1);
  EXPECT_EQ(num(read(u"/api/analytics/overview"_s)["staff"]), num(overview["staff"]) + 2);
  test::run(as("principal").patch(u"/api/erp/staff/"_s + qs(added["id"]), Json{{"status", "inactive"}}));
  EXPECT_EQ(num(read(u"/api/erp/staff/summary"_s)["teaching"]), num(summary["teaching"]));
  EXPECT_EQ(num(read(u"/api/analytics/overview"_s)["staff"]), num(overview["staff"]) + 1);
}

// Ravi Iyer (the accountant) is given a raise from the month after next, then a smaller one
// backdated to last month: the backdated one is worked out against the pay each month paid, so
// its arrears are the months' steps up, paid once on the next payslip, in the register, the bank
// file, the books and his own Payslips page; the raise saved for later is still paid from its
// month. An annual increment given to a colleague with a raise saved for later is worked out the
// same way.
TEST_F(PayslipFiguresE2e, ARevisionDatedBeforeOneSavedForLaterIsReckonedOnThePayEachMonthPaid) {
  const Json ravi = employee(u"Ravi Iyer"_s);
  ASSERT_TRUE(ravi.is_object());
  giveDetails(ravi, Json::object(), u"44401234567"_s);
  const Json pay = components(ravi);
  ASSERT_TRUE(pay.is_object());
  const double basic = num(pay["basic"]), gross = basic + num(pay["da"]) + num(pay["hra"]) + num(pay["otherAllowances"]);
  Json later = pay, back = pay;
  later["basic"] = basic + 5000;
  back["basic"] = basic + 1000;
  EXPECT_EQ(num(revise(ravi, later, firstOf(2))["arrears_total"]), 0);

  // the preview reads the pay in force on its date, and each month already paid steps up by 1,000
  const Json preview = post(u"/api/erp/hr/pay/revisions/preview"_s,
                            Json{{"staff_id", ravi["id"]}, {"kind", "revision"}, {"effective_from", ss(firstOf(-1))}, {"components", back}});
  EXPECT_EQ(num(preview["old_gross"]), gross);
  EXPECT_EQ(num(preview["new_gross"]), gross + 1000);
  ASSERT_FALSE(preview["arrears"].empty());
  double steps = 0;
  for (const Json &m : preview["arrears"]) {
    EXPECT_EQ(num(m["amount"]), std::round(1000 * num(m["share"]))) << m.dump();
    steps += num(m["amount"]);
  }
  EXPECT_GT(steps, 0);
  const Json revision = revise(ravi, back, firstOf(-1));
  EXPECT_EQ(num(revision["arrears_total"]), steps);
  EXPECT_EQ(num(history(revision)["old_gross"]), gross);
  // the record's latest pay is still the one saved for later; the backdated one stands before it
  EXPECT_EQ(num(components(ravi)["basic"]), basic + 5000);

  // next month pays the backdated pay and its arrears, once, on every page
  const QString next = monthOf(1);
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(next)}, {"staff_id", ravi["id"]}, {"replace", true}});
  Json slip = slipOf(next, ravi["id"]);
  EXPECT_EQ(num(slip["basic"]), basic + 1000);
  EXPECT_EQ(num(slip["arrears"]), steps);
  EXPECT_EQ(num(slip["net"]), num(slip["basic"]) + num(slip["allowances"]) - num(slip["deductions"]));
  EXPECT_EQ(num(slip["basic"]) + num(slip["allowances"]), gross + 1000 + steps);
  const Json item = itemOf(registerOf(next), ravi["employee_no"]);
  EXPECT_EQ(head(item, "ARREARS"), steps);
  EXPECT_EQ(num(item["net"]), num(slip["net"]));
  EXPECT_TRUE(lineNaming(file("bank", next), u"44401234567"_s).endsWith(u',' + QString::number(qint64(num(slip["net"])))));
  for (const Json &run : ApiClient::items(read(u"/api/erp/hr/payroll/runs"_s)))
    if (run["month"] == ss(next)) EXPECT_EQ(num(run["total_net"]), num(slip["net"]));
  test::run(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slip["id"]) + u"/pay"_s));
  EXPECT_EQ(history(revision)["arrears_paid_in"], ss(next));
  const auto entry = salaryEntry(u"Ravi Iyer"_s);
  double debit = 0;
  for (const auto &[d, c] : entry) debit += d;
  EXPECT_EQ(debit, gross + 1000 + steps);
  EXPECT_EQ(entry.value(u"State Bank of India - Current A/c"_s).second, num(slip["net"]));
  // his own Payslips page reads what was paid
  bool own = false;
  for (const Json &s : ApiClient::items(read(u"/api/erp/hr/payroll/payslips/mine"_s, "accountant")))
    if (s["month"] == ss(next)) own = num(s["net"]) == num(slip["net"]) && num(s["arrears"]) == steps;
  EXPECT_TRUE(own);

  // the raise saved for later is paid from its month, with nothing owed
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(monthOf(2))}, {"staff_id", ravi["id"]}});
  EXPECT_EQ(num(slipOf(monthOf(2), ravi["id"])["basic"]), basic + 5000);
  EXPECT_FALSE(slipOf(monthOf(2), ravi["id"]).contains("arrears"));

  // an increment due this month, for a colleague with a raise from the month after next saved
  Json due;
  const Json first = read(u"/api/erp/hr/pay/increments?month="_s + monthOf(0));
  for (const Json &d : first["items"])
    if (due.is_null() && d["done"] == false && d["at_max"] == false && d["staff_id"] != ravi["id"] &&
        slipOf(monthOf(0), d["staff_id"]).value("status", "") != "paid")
      due = d;
  ASSERT_TRUE(due.is_object());
  Json colleague;
  for (const Json &r : ApiClient::items(read(u"/api/erp/staff?limit=200"_s)))
    if (r["id"] == due["staff_id"]) colleague = r;
  Json raised = components(colleague);
  const double dueBasic = num(raised["basic"]);
  raised["basic"] = dueBasic + 9000;
  revise(colleague, raised, firstOf(2));
  Json dues = read(u"/api/erp/hr/pay/increments?month="_s + monthOf(0));
  for (const Json &d : dues["items"])
    if (d["staff_id"] == due["staff_id"]) EXPECT_EQ(num(d["basic"]), dueBasic) << "the increment reads the pay in force this month";
  const Json given = post(u"/api/erp/hr/pay/increments"_s, Json{{"month", ss(monthOf(0))}, {"staff_ids", {due["staff_id"]}}});
  ASSERT_EQ(given["applied"].size(), 1u);
  EXPECT_GT(num(given["applied"][0]["arrears"]), 0);
  post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(monthOf(2))}, {"staff_id", due["staff_id"]}});
  EXPECT_EQ(num(slipOf(monthOf(2), due["staff_id"])["basic"]), dueBasic + 9000);
}
