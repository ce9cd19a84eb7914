// The payroll rules the office saves are what the next run applies: each section switched on
// moves a slip by exactly its own figure (the provident fund at and over its ceiling, ESI within
// and over its limit, Maharashtra's professional tax in February in both its slabs, income tax
// under both regimes on both sides of the ₹12 lakh line), an employee switched off and every
// section off leave the slip as it was, and the register, the PF and ESI files, the books, the
// runs, the HR Overview and the employee's own payslips read the slip's own heads. The seeded
// months pay each employee's structure.
#include "core/values/clock.h"
#include "e2e/standin_fixture.h"
#include "features/finance_ledger/ledger_common.h"

#include <QDate>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class PayrollRulesE2e : public StandinTest {
protected:
  Json read(const QString &path, const char *role = "principal") { return test::run(asDemo(role).fresh().get(path)); }
  Json post(const QString &path, const Json &body) { return test::run(asDemo("principal").post(path, body)); }
  static double num(const Json &v) { return v.is_number() ? v.get<double>() : v.is_string() ? qs(v).toDouble() : 0; }
  Json staffNamed(const QString &name) {
    for (const Json &r : ApiClient::items(read(u"/api/erp/staff?limit=500"_s)))
      if (QString(qs(r["first_name"]) + u' ' + qs(r.value("last_name", ""))).trimmed() == name) return r;
    return Json();
  }
  // A new employee on the given structure, with a UAN and an ESIC number.
  Json hire(const char *no, const char *first, const char *last, const Json &components, const QString &digits) {
    Json e = post(u"/api/erp/staff"_s, Json{{"employee_no", no}, {"first_name", first}, {"last_name", last}, {"designation", "Clerk"}});
    const double basic = num(components["basic"]);
    test::run(asDemo("principal").patch(u"/api/erp/staff/"_s + qs(e["id"]),
                                        Json{{"profile", {{"payroll", {{"basicSalary", basic}, {"components", components}}}}}}));
    details(e, Json{{"uan", ss(u"1002003004"_s + digits)}, {"esic_no", ss(u"31000000"_s + digits)}});
    return e;
  }
  void details(const Json &staff, const Json &statutory) {
    test::run(asDemo("principal").patch(u"/api/erp/hr/payroll/details/"_s + qs(staff["id"]),
                                        Json{{"statutory", statutory}, {"bank", {{"account_no", "77701234567"}, {"ifsc", "SBIN0001234"}}}}));
  }
  void rules(const Json &doc) { test::run(asDemo("principal").put(u"/api/erp/settings/payroll_rules"_s, Json{{"value", doc}})); }
  void run(const QString &month, const Json &only = Json()) {
    Json body{{"month", ss(month)}, {"replace", true}};
    if (!only.is_null()) body["staff_id"] = only["id"];
    post(u"/api/erp/hr/payroll/runs"_s, body);
  }
  Json slipOf(const QString &month, const Json &staff) {
    for (const Json &s : ApiClient::items(read(u"/api/erp/hr/payroll/payslips?limit=500&month="_s + month)))
      if (s["staff_id"] == staff["id"]) return s;
    return Json();
  }
  // A slip's line of that label; -1 where it has none.
  static double line(const Json &slip, const char *label) {
    for (const Json &l : slip.value("lines", Json::array()))
      if (l["label"] == label) return num(l["amount"]);
    return -1;
  }
  static Json itemOf(const Json &reg, const Json &staff) {
    for (const Json &i : reg["items"])
      if (i["employee_no"] == staff["employee_no"]) return i;
    return Json();
  }
  static double head(const Json &item, const char *code) {
    for (const Json &l : item["lines"])
      if (l["code"] == code) return num(l["amount"]);
    return -1;
  }
  // The file's line naming `who`, empty where none does.
  Json file(const char *kind, const QString &month, const char *role = "principal") {
    return read(u"/api/erp/hr/payroll/files/"_s + QString::fromLatin1(kind) + u"?month="_s + month, role);
  }
  static QString lineNaming(const Json &f, const QString &who) {
    for (const QString &l : qs(f["content"]).split(u'\n'))
      if (l.contains(who)) return l;
    return {};
  }
  // Today's journal paying `name`'s salary: credits by account name.
  QHash<QString, double> credits(const QString &name) {
    const QString today = Clock::today().toString(Qt::ISODate);
    QHash<QString, double> out;
    const Json day = read(u"/api/erp/ledger/day-book?from="_s + today + u"&to="_s + today, "accountant");
    for (const Json &e : day["entries"])
      if (qs(e["narration"]).endsWith(u" paid to "_s + name))
        for (const Json &l : e["lines"]) out[qs(l["account_name"])] += num(l["credit"]);
    return out;
  }
  static Json allOn() {
    return Json{{"days_basis", "calendar"},
                {"lop", {{"enabled", false}}},
                {"pf", {{"enabled", true}, {"employee_rate", 12}, {"employer_rate", 12}, {"eps_rate", 8.33}, {"ceiling", 15000}, {"cap_at_ceiling", true}}},
                {"esi", {{"enabled", true}, {"employee_rate", 0.75}, {"employer_rate", 3.25}, {"gross_limit", 21000}}},
                {"pt",
                 {{"enabled", true},
                  {"state", "Maharashtra"},
                  {"slabs", Json::array({Json{{"from", 7501}, {"to", 10000}, {"amount", 175}}, Json{{"from", 10001}, {"to", nullptr}, {"amount", 200}}})},
                  {"february_amount", 300}}},
                {"tds", {{"enabled", true}, {"default_regime", "new"}}}};
  }
};

} // namespace

TEST_F(PayrollRulesE2e, EachRuleSwitchedOnMovesTheSlipByItsOwnFigureOnEveryPage) {
  const QDate today = Clock::today();
  QDate feb(today.year(), 2, 1);
  if (feb < QDate(today.year(), today.month(), 1)) feb = feb.addYears(1);
  const QString february = feb.toString(u"yyyy-MM"_s), march = feb.addMonths(1).toString(u"yyyy-MM"_s);
  const Json priya = staffNamed(u"Priya Sharma"_s), suresh = staffNamed(u"Suresh Patel"_s), arjun = staffNamed(u"Arjun Mehta"_s);
  ASSERT_TRUE(priya.is_object() && suresh.is_object() && arjun.is_object());
  // at the PF ceiling and within the ESI limit; in Maharashtra's lower slab; just over ₹12 lakh
  // taxable (₹12,87,000 a year less ₹75,000); and one with every section switched off
  const Json esha = hire("PR-1", "Esha", "Pal", Json{{"basic", 12000}, {"da", 3000}, {"hra", 4000}, {"otherAllowances", 2000}, {"deductions", 0}}, u"01"_s);
  const Json mohan = hire("PR-2", "Mohan", "Das", Json{{"basic", 6000}, {"da", 0}, {"hra", 3100}, {"otherAllowances", 0}, {"deductions", 0}}, u"02"_s);
  const Json farah = hire("PR-3", "Farah", "Khan", Json{{"basic", 80000}, {"da", 10000}, {"hra", 15000}, {"otherAllowances", 2250}, {"deductions", 0}}, u"03"_s);
  const Json ola = hire("PR-4", "Ola", "Sen", Json{{"basic", 12000}, {"da", 3000}, {"hra", 4000}, {"otherAllowances", 2000}, {"deductions", 500}}, u"04"_s);
  details(ola, Json{{"uan", "100200300404"}, {"esic_no", "3100000004"}, {"pf", false}, {"esi", false}, {"pt", false}, {"tds", false}});

  // every section off: the structure's pay, its deductions read as PF and other deductions as always
  run(february);
  const Json off = slipOf(february, priya), olaOff = slipOf(february, ola);
  EXPECT_EQ(num(off["deductions"]), 10400);
  EXPECT_EQ(num(off["net"]), 103400);
  EXPECT_EQ(line(off, "TDS"), -1);
  EXPECT_EQ(line(off, "Professional tax"), -1);

  rules(allOn());
  run(february);
  const Json p = slipOf(february, priya);
  // basic + DA ₹95,200, capped at ₹15,000; over the ESI limit; February's ₹300 in the open slab;
  // ₹13,65,600 a year less ₹75,000 taxed at the new regime's rates with 4 % cess, a twelfth a month
  EXPECT_EQ(line(p, "Provident fund"), 1800);
  EXPECT_EQ(line(p, "ESI"), -1);
  EXPECT_EQ(line(p, "Professional tax"), 300);
  EXPECT_EQ(line(p, "TDS"), 6378);
  EXPECT_EQ(line(p, "Other deductions"), 10400); // the structure's own, whole
  EXPECT_EQ(num(p["net"]), num(off["net"]) - (1800 + 300 + 6378));
  const Json e = slipOf(february, esha);
  EXPECT_EQ(line(e, "Provident fund"), 1800);
  EXPECT_EQ(line(e, "ESI"), 158); // 0.75 % of ₹21,000, rounded up
  EXPECT_EQ(line(e, "Professional tax"), 300);
  EXPECT_EQ(line(e, "TDS"), -1);
  EXPECT_EQ(num(e["net"]), 21000 - 1800 - 158 - 300);
  const Json m = slipOf(february, mohan);
  EXPECT_EQ(line(m, "Provident fund"), 720);
  EXPECT_EQ(line(m, "ESI"), 69); // 0.75 % of ₹9,100 is ₹68.25
  EXPECT_EQ(line(m, "Professional tax"), 175); // the bounded slab keeps its amount in February
  EXPECT_EQ(line(slipOf(february, farah), "TDS"), 1040); // ₹12,12,000 taxable: relieved to ₹12,000, with cess
  EXPECT_EQ(line(slipOf(february, arjun), "TDS"), -1);   // under the line: nothing
  EXPECT_EQ(line(slipOf(february, suresh), "TDS"), -1);
  // the control: an employee switched off from every section is paid as with the rules off
  const Json o = slipOf(february, ola);
  EXPECT_EQ(o["lines"], olaOff["lines"]);
  EXPECT_EQ(num(o["net"]), num(olaOff["net"]));
  EXPECT_EQ(num(o["net"]), 20500);

  // the register, the PF return and the ESI file read the slip's heads; so do the school's shares
  {
    const Json reg = read(u"/api/erp/hr/payroll/register?month="_s + february);
    const Json pi = itemOf(reg, priya), ei = itemOf(reg, esha);
    EXPECT_EQ(head(pi, "PF"), 1800);
    EXPECT_EQ(head(pi, "PT"), 300);
    EXPECT_EQ(head(pi, "TDS"), 6378);
    EXPECT_EQ(head(pi, "OTHER_DED"), 10400);
    EXPECT_EQ(num(pi["deductions"]), 18878);
    EXPECT_EQ(head(ei, "ESI"), 158);
    EXPECT_EQ(num(ei["employer"]["pf_total"]), 1800);
    EXPECT_EQ(num(ei["employer"]["esi"]), 683);
    EXPECT_EQ(num(pi["employer"]["esi"]), 0);
    EXPECT_EQ(head(itemOf(reg, ola), "PF"), 0);
    EXPECT_EQ(num(itemOf(reg, ola)["employer"]["pf_total"]), 0);
  }
  const Json ecr = file("pf_ecr", february);
  // gross, EPF, EPS and EDLI wages, the employee's 12 %, the pension's 8.33 % and the rest of the school's
  EXPECT_EQ(lineNaming(ecr, u"Esha Pal"_s), u"100200300401#~#Esha Pal#~#21000#~#15000#~#15000#~#15000#~#1800#~#1250#~#550#~#0#~#0"_s);
  EXPECT_TRUE(lineNaming(ecr, u"Ola Sen"_s).isEmpty());
  const Json esi = file("esi", february);
  EXPECT_TRUE(lineNaming(esi, u"Esha Pal"_s).endsWith(u",21000,841"_s)) << qs(esi["content"]).toStdString(); // ₹158 + ₹683
  EXPECT_TRUE(lineNaming(esi, u"Mohan Das"_s).endsWith(u",9100,365"_s)); // ₹69 + ₹296
  EXPECT_TRUE(lineNaming(esi, u"Priya Sharma"_s).isEmpty()); // over the limit
  EXPECT_TRUE(lineNaming(esi, u"Ola Sen"_s).isEmpty());

  // the books owe each head under its own account, and pay the net, as the accountant reads them
  test::run(asDemo("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(p["id"]) + u"/pay"_s));
  test::run(asDemo("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(e["id"]) + u"/pay"_s));
  const auto pb = credits(u"Priya Sharma"_s), eb = credits(u"Esha Pal"_s);
  EXPECT_EQ(pb.value(u"Provident Fund Payable"_s), 1800);
  EXPECT_EQ(pb.value(u"Professional Tax Payable"_s), 300);
  EXPECT_EQ(pb.value(u"TDS Payable"_s), 6378);
  EXPECT_EQ(pb.value(u"Other Deductions Payable"_s), 10400);
  EXPECT_EQ(pb.value(u"State Bank of India - Current A/c"_s), num(p["net"]));
  EXPECT_EQ(eb.value(u"ESI Payable"_s), 158);
  EXPECT_FALSE(eb.contains(u"Other Deductions Payable"_s));
  EXPECT_TRUE(read(u"/api/erp/ledger/trial-balance"_s, "accountant")["balanced"] == true);
  // the runs and the HR Overview count the month's nets; Priya's own payslips show her heads
  double total = 0;
  for (const Json &s : ApiClient::items(read(u"/api/erp/hr/payroll/payslips?limit=500&month="_s + february))) total += num(s["net"]);
  for (const Json &r : ApiClient::items(read(u"/api/erp/hr/payroll/runs"_s)))
    if (qs(r["month"]) == february) EXPECT_EQ(num(r["total_net"]), total);
  EXPECT_EQ(num(read(u"/api/erp/hr/summary?month="_s + february)["payroll_total"]), total);
  Json mine;
  for (const Json &s : ApiClient::items(read(u"/api/erp/hr/payroll/payslips/mine"_s)))
    if (qs(s["month"]) == february) mine = s;
  EXPECT_EQ(line(mine, "TDS"), 6378);
  EXPECT_EQ(num(mine["deductions"]), 18878);
  EXPECT_EQ(mine["status"], "paid");

  // March: the open slab's own ₹200; the PF uncapped: 12 % of ₹95,200, the pension still on ₹15,000
  run(march, esha);
  EXPECT_EQ(line(slipOf(march, esha), "Professional tax"), 200);
  Json uncapped = allOn();
  uncapped["pf"]["cap_at_ceiling"] = false;
  rules(uncapped);
  run(march, priya);
  EXPECT_EQ(line(slipOf(march, priya), "Provident fund"), 11424);
  details(priya, Json{{"uan", "100200300499"}});
  EXPECT_TRUE(lineNaming(file("pf_ecr", march), u"Priya Sharma"_s).endsWith(u"#~#11424#~#1250#~#10174#~#0#~#0"_s));

  // the old regime by default: Priya's declared 80C with her PF, counted up to ₹1,50,000, and her
  // other deductions come off; Suresh, under the line, pays where the new regime charged nothing; Farah's own
  // choice of the new regime stands
  Json old = allOn();
  old["tds"]["default_regime"] = "old";
  rules(old);
  details(priya, Json{{"uan", "100200300499"}, {"declared_80c", 140000}, {"declared_other", 25000}});
  details(farah, Json{{"uan", "100200300403"}, {"regime", "new"}});
  run(march);
  EXPECT_EQ(line(slipOf(march, priya), "TDS"), 13406);
  EXPECT_EQ(line(slipOf(march, suresh), "TDS"), 1942);
  EXPECT_EQ(line(slipOf(march, farah), "TDS"), 1040);
  details(suresh, Json{{"uan", "100200300498"}, {"tds", false}});
  run(march, suresh);
  EXPECT_EQ(line(slipOf(march, suresh), "TDS"), -1);
}

// The seeded months pay what each structure says, teaching and non-teaching staff alike: last
// month's slip and this month's are one pay, the structure's, and the run makes this month's
// again at the same figures; the books hold the non-teaching staff's paid months too.
TEST_F(PayrollRulesE2e, TheSeededMonthsPayEachEmployeesStructure) {
  const QDate today = Clock::today();
  const QString now = today.toString(u"yyyy-MM"_s), last = today.addMonths(-1).toString(u"yyyy-MM"_s);
  std::vector<std::pair<Json, double>> nets;
  int nonTeaching = 0;
  for (const Json &staff : ApiClient::items(read(u"/api/erp/staff?limit=500"_s))) {
    if (staff["status"] != "active") continue;
    const Json c = read(u"/api/erp/staff/"_s + qs(staff["id"]))["profile"]["payroll"]["components"];
    ASSERT_TRUE(c.is_object()) << qs(staff["first_name"]).toStdString();
    const double gross = num(c["basic"]) + num(c["da"]) + num(c["hra"]) + num(c["otherAllowances"]);
    QStringList months{now};
    if (today.month() != 4) months << last; // the seed starts with the year in April
    for (const QString &month : months) {
      const Json slip = slipOf(month, staff);
      SCOPED_TRACE(QString(qs(staff["first_name"]) + u" "_s + month).toStdString());
      ASSERT_TRUE(slip.is_object());
      EXPECT_EQ(num(slip["basic"]) + num(slip["allowances"]), gross);
      EXPECT_EQ(num(slip["deductions"]), num(c["deductions"]));
    }
    nets.push_back({staff, num(slipOf(now, staff)["net"])});
    if (!qs(staff["designation"]).contains(u"Teacher"_s) && staff["designation"] != "Principal") ++nonTeaching;
  }
  ASSERT_GT(nonTeaching, 0);
  run(now);
  for (const auto &[staff, net] : nets) EXPECT_EQ(num(slipOf(now, staff)["net"]), net) << qs(staff["first_name"]).toStdString();
  // a paid month of the year in the books: a non-teaching employee's salary among its entries
  const QDate paidMonth = today.addMonths(-2);
  const QString said = u"Salary for "_s + paidMonth.toString(u"MMMM yyyy"_s) + u" paid to Ravi Iyer"_s;
  bool booked = false;
  const Json year = read(u"/api/erp/ledger/day-book?from="_s + finance_ledger::fyStartIso() + u"&to="_s + finance_ledger::todayIso(), "accountant");
  for (const Json &e : year["entries"]) booked = booked || qs(e["narration"]) == said;
  EXPECT_TRUE(booked || paidMonth < QDate::fromString(finance_ledger::fyStartIso(), Qt::ISODate)) << said.toStdString();

  // a basic typed alone, as Edit Employee writes it (the components' basic with it): the next run
  // pays it and keeps the structure's allowances and deductions
  const Json deepak = staffNamed(u"Deepak Desai"_s);
  Json profile = read(u"/api/erp/staff/"_s + qs(deepak["id"]))["profile"];
  const Json before = profile["payroll"]["components"];
  profile["payroll"]["basicSalary"] = 35000;
  profile["payroll"]["components"]["basic"] = 35000;
  test::run(asDemo("principal").patch(u"/api/erp/staff/"_s + qs(deepak["id"]), Json{{"profile", profile}}));
  const QString next = today.addMonths(1).toString(u"yyyy-MM"_s);
  run(next, deepak);
  const Json slip = slipOf(next, deepak);
  EXPECT_EQ(num(slip["basic"]), 35000);
  EXPECT_EQ(num(slip["allowances"]), num(before["da"]) + num(before["hra"]) + num(before["otherAllowances"]));
  EXPECT_EQ(num(slip["deductions"]), num(before["deductions"]));
  EXPECT_EQ(line(slip, "House rent allowance"), num(before["hra"]));
}

// A leaver's payslip that payroll holds reads so on the employee's own Payslips page too: the demo
// teacher leaves today, the settlement paying the month, and her own list says "settled" with
// the office's sentence, where the month before still reads as it was.
TEST_F(PayrollRulesE2e, AHeldPayslipReadsHeldOnTheEmployeesOwnPage) {
  const QString month = Clock::today().toString(u"yyyy-MM"_s);
  const auto mineOf = [&](const QString &m) {
    for (const Json &s : ApiClient::items(read(u"/api/erp/hr/payroll/payslips/mine"_s, "teacher")))
      if (qs(s["month"]) == m) return s;
    return Json();
  };
  const Json own = mineOf(month);
  ASSERT_EQ(own["status"], "pending");
  QString staff;
  for (const Json &s : ApiClient::items(read(u"/api/erp/hr/payroll/payslips?limit=500&month="_s + month)))
    if (s["id"] == own["id"]) staff = qs(s["staff_id"]);
  ASSERT_FALSE(staff.isEmpty());
  const QString today = Clock::today().toString(Qt::ISODate);
  const Json exit = post(u"/api/erp/hr/moves/exits"_s, Json{{"staff_id", ss(staff)}, {"kind", "resignation"}, {"notice_days", 0},
                                                            {"submitted_on", ss(today)}, {"last_working_day", ss(today)}});
  const QString base = u"/api/erp/hr/moves/exits/"_s + qs(exit["id"]);
  test::run(asDemo("principal").patch(base, Json{{"status", "accepted"}}));
  const Json lines = read(base + u"/settlement"_s)["suggested"]["lines"];
  ASSERT_EQ(lines[0]["key"], "salary");
  test::run(asDemo("principal").patch(base + u"/settlement"_s, Json{{"lines", lines}}));
  const Json held = mineOf(month);
  EXPECT_EQ(held["status"], "settled");
  EXPECT_EQ(held["held"], "This payslip was settled in the full and final settlement.");
  EXPECT_EQ(held["net"], own["net"]);
  const QString before = Clock::today().addMonths(-1).toString(u"yyyy-MM"_s);
  EXPECT_EQ(mineOf(before)["status"], "pending_approval"); // the control: a month the settlement does not pay
  EXPECT_FALSE(mineOf(before).contains("held"));
}
