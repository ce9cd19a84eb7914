// Pay and the books tell one story: every month the demo seeded holds in the books the very
// payslips its register counts, and a month still waiting holds none until it is paid; one
// employee's working life (added with a login and a joining date, given a structure, paid, lent
// money, and gone with a full and final settlement) reads one figure of pay on the register, the
// runs, the HR Overview, the bank file and the books after every step. A leaver is paid once: the
// settlement pays no month a payslip paid already, at the school and at the college, and no
// payslip of a month after the last working day is paid.
#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/payroll_form_rules.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/json.h"
#include "e2e/standin_fixture.h"
#include "features/finance_ledger/ledger_common.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

qint64 paise(const Json &v) { return qint64(std::llround(readNumber(v).value_or(0) * 100)); }

QString monthOf(const QDate &d) { return d.toString(u"yyyy-MM"_s); }

class LeaverPayE2e : public StandinTest {
protected:
  // The raw client in the demo school ("principal", "accountant") or at the college ("college").
  ApiClient &as(const char *account) {
    if (!tokens.contains(QLatin1String(account))) {
      client->setToken(qs(login(demoEmail(account), demoPassword())["access_token"]));
      const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
      EXPECT_FALSE(memberships.empty());
      const Json scoped = test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                   Json{{"school_id", memberships.at(0)["school_id"]}, {"role", memberships.at(0)["role"]}},
                                                   client->token()));
      tokens.insert(QLatin1String(account), qs(scoped["access_token"]));
    }
    client->setToken(tokens.value(QLatin1String(account)));
    return *client;
  }
  Json read(const char *account, const QString &path) { return test::run(as(account).fresh().get(path)); }
  std::optional<Json> registerOf(const char *account, const QString &month) {
    try {
      return read(account, u"/api/erp/hr/payroll/register?month="_s + month);
    } catch (const ApiError &e) {
      if (e.status != 404) throw;
      return std::nullopt;
    }
  }
  // The books' salary entries of a month: "Salary for January 2027 paid to …", as HR posts each payslip it pays.
  std::vector<Json> booked(const char *account, const QString &month) {
    const QString said = u"Salary for "_s + QDate::fromString(month + u"-01"_s, Qt::ISODate).toString(u"MMMM yyyy"_s) + u" paid to "_s;
    const Json year = read(account, u"/api/erp/ledger/day-book?from="_s + finance_ledger::fyStartIso() + u"&to="_s + finance_ledger::todayIso());
    std::vector<Json> out;
    for (const Json &e : year["entries"])
      if (qs(e["narration"]).startsWith(said)) out.push_back(e);
    return out;
  }
  Json staffNamed(const char *account, const QString &employeeNo) {
    for (const Json &row : ApiClient::items(read(account, u"/api/erp/staff?limit=500"_s)))
      if (qs(row["employee_no"]) == employeeNo) return row;
    return Json();
  }
  std::vector<Json> slipsOf(const char *account, const QString &month) {
    return ApiClient::items(read(account, u"/api/erp/hr/payroll/payslips?limit=500&month="_s + month));
  }

  // One figure of the month's pay everywhere: the register's totals are its counted payslips (a
  // settled one is named apart), the run and the HR Overview read the same net and state, the
  // bank file pays the counted payslips that have an account, and the books hold each paid payslip
  // once, its gross to the salaries and its net out of the bank.
  void expectOneFigure(const char *account, const QString &month) {
    SCOPED_TRACE(QString(QString::fromLatin1(account) + u" "_s + month).toStdString());
    const std::optional<Json> reg = registerOf(account, month);
    const std::vector<Json> books = booked(account, month);
    if (!reg) {
      EXPECT_TRUE(books.empty()) << "a month with no payslip is in the books";
      return;
    }
    QSet<QString> settled;
    for (const Json &s : (*reg)["settled"]) settled.insert(qs(s["employee_no"]));
    qint64 net = 0, gross = 0, paidNet = 0, paidGross = 0, banked = 0, paid = 0;
    bool allPaid = true;
    for (const Json &item : (*reg)["items"]) {
      if (settled.contains(qs(item["employee_no"]))) {
        EXPECT_EQ(item["status"], "settled in the full and final settlement");
        continue;
      }
      net += paise(item["net"]), gross += paise(item["gross"]);
      if (item["status"] == "paid")
        paidNet += paise(item["net"]), paidGross += paise(item["gross"]), ++paid;
      else
        allPaid = false;
      if (!fieldText(item.value("bank", Json::object()), "account_no").isEmpty()) banked += paise(item["net"]);
    }
    EXPECT_EQ(paise((*reg)["totals"]["net"]), net);
    EXPECT_EQ(paise((*reg)["totals"]["gross"]), gross);

    const std::vector<Json> runs = ApiClient::items(read(account, u"/api/erp/hr/payroll/runs"_s));
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const Json &r) { return qs(r["month"]) == month; });
    ASSERT_NE(run, runs.end());
    EXPECT_EQ(paise((*run)["total_net"]), net);
    EXPECT_EQ((*run)["status"], allPaid ? "paid" : "pending_approval");
    const Json hr = read(account, u"/api/erp/hr/summary?month="_s + month);
    EXPECT_EQ(paise(hr["payroll_total"]), net);
    EXPECT_EQ(hr["payroll_status"], allPaid ? "paid" : "pending");

    const Json bank = read(account, u"/api/erp/hr/payroll/files/bank?month="_s + month);
    EXPECT_EQ(paise(bank["total"]), banked);
    for (const QString &no : settled) EXPECT_FALSE(qs(bank["content"]).contains(u'\n' + no + u',')) << "the bank file pays a settled payslip";

    qint64 bookedNet = 0, bookedGross = 0;
    for (const Json &e : books)
      for (const Json &l : e["lines"]) {
        if (qs(l["account_name"]).startsWith(u"State Bank"_s)) bookedNet += paise(l["credit"]);
        if (qs(l["account_name"]).endsWith(u"Staff Salaries"_s)) bookedGross += paise(l["debit"]);
      }
    EXPECT_EQ(qint64(books.size()), paid);
    EXPECT_EQ(bookedNet, paidNet);
    EXPECT_EQ(bookedGross, paidGross);
  }

  // The active staff without a login, in employee-number order: the first ones hold no leaving yet.
  std::vector<Json> plainStaff() {
    std::vector<Json> out;
    for (const Json &row : ApiClient::items(read("principal", u"/api/erp/staff?limit=500"_s)))
      if (row["status"] == "active" && !row.value("user_id", Json()).is_string()) out.push_back(row);
    return out;
  }
  Json slipOf(const QString &month, const Json &staffId) {
    for (const Json &s : slipsOf("principal", month))
      if (s["staff_id"] == staffId) return s;
    return Json();
  }
  static double num(const Json &j) { return j.is_number() ? j.get<double>() : qs(j).toDouble(); }
  // A payslip's net for the part `share` of its month: each earning and deduction line for its
  // days, rounded to the rupee (its basic, allowances and deductions where it has no lines), its
  // arrears left out.
  static double netFor(const Json &slip, double share) {
    const auto part = [share](double v) { return std::round(v * share); };
    const Json lines = slip.value("lines", Json::array());
    if (lines.empty())
      return part(num(slip["basic"])) + part(num(slip["allowances"]) - num(slip.value("arrears", Json(0)))) - part(num(slip["deductions"]));
    double net = 0;
    for (const Json &l : lines)
      if (l["label"] != "Arrears") net += (l["kind"] == "deduction" ? -1 : 1) * part(num(l["amount"]));
    return net;
  }
  // A revision of the basic by `raise` from `from`, on the pay the profile keeps.
  Json revise(const Json &who, double raise, const QDate &from) {
    Json pay = read("principal", u"/api/erp/staff/"_s + qs(who["id"]))["profile"]["payroll"]["components"];
    EXPECT_TRUE(pay.is_object());
    pay["basic"] = num(pay["basic"]) + raise;
    return test::run(as("principal").post(u"/api/erp/hr/pay/revisions"_s, Json{{"staff_id", who["id"]}, {"kind", "revision"},
                                                                                {"effective_from", ss(from.toString(Qt::ISODate))},
                                                                                {"components", pay}}));
  }
  Json revisionRow(const Json &revision) {
    const Json all = read("principal", u"/api/erp/hr/pay/revisions"_s);
    for (const Json &h : all["items"])
      if (h["id"] == revision["id"]) return h;
    return Json();
  }
  // A leaving recorded with its last working day, accepted and cleared: its path.
  QString leaving(const Json &who, const QDate &last, bool accept = true) {
    const QDate today = Clock::today();
    const QDate noticed = last < today ? QDate(last.year(), last.month(), 1) : today;
    const Json exit = test::run(as("principal").post(u"/api/erp/hr/moves/exits"_s,
                                                     Json{{"staff_id", who["id"]}, {"kind", "retirement"}, {"notice_days", 0},
                                                          {"submitted_on", ss(noticed.toString(Qt::ISODate))},
                                                          {"last_working_day", ss(last.toString(Qt::ISODate))}}));
    const QString base = u"/api/erp/hr/moves/exits/"_s + qs(exit["id"]);
    if (!accept) return base;
    test::run(as("principal").patch(base, Json{{"status", "accepted"}}));
    Json ticks = Json::array();
    for (const Json &item : exit["clearance"]) ticks.push_back(Json{{"key", item["key"]}, {"done", true}});
    test::run(as("principal").patch(base + u"/clearance"_s, Json{{"items", ticks}}));
    return base;
  }
  Json suggestion(const QString &base) { return read("principal", base + u"/settlement"_s)["suggested"]["lines"]; }
  static QHash<QString, Json> byKey(const Json &lines) {
    QHash<QString, Json> out;
    for (const Json &l : lines) out.insert(qs(l["key"]), l);
    return out;
  }
  Json settle(const QString &base, const Json &lines) {
    return test::run(as("principal").patch(base + u"/settlement"_s, Json{{"lines", lines}}));
  }
  // Today's entries in the books whose narration starts with `text`, as the accountant reads the Day Book.
  std::vector<Json> todays(const QString &text) {
    const QString day = Clock::today().toString(Qt::ISODate);
    std::vector<Json> out;
    const Json book = read("accountant", u"/api/erp/ledger/day-book?from="_s + day + u"&to="_s + day);
    for (const Json &e : book["entries"])
      if (qs(e["narration"]).startsWith(text)) out.push_back(e);
    return out;
  }
  // An entry's debit less credit by account name.
  static QHash<QString, qint64> movesOf(const Json &entry) {
    QHash<QString, qint64> out;
    for (const Json &l : entry["lines"]) out[qs(l["account_name"])] += paise(l["debit"]) - paise(l["credit"]);
    return out;
  }
  // The trial balance's closing debit less credit of an account, as the accountant reads it.
  qint64 closing(const QString &account) {
    const Json trial = read("accountant", u"/api/erp/ledger/trial-balance"_s);
    for (const Json &row : trial["rows"])
      if (qs(row["name"]) == account) return paise(row["closing_debit"]) - paise(row["closing_credit"]);
    return 0;
  }
  qint64 spent() { return paise(read("principal", u"/api/erp/ledger/owner"_s)["expenditure"]); }

  QHash<QString, QString> tokens;
};

} // namespace

// Every month of the year the demo seeded: the books hold the register's own paid payslips, a
// month still pending holds none, and paying it books it on the day.
TEST_F(LeaverPayE2e, TheSeededBooksHoldEachMonthAsItsRegisterDoes) {
  const QDate today = Clock::today();
  for (QDate m = QDate::fromString(finance_ledger::fyStartIso(), Qt::ISODate); monthOf(m) <= monthOf(today); m = m.addMonths(1))
    expectOneFigure("principal", monthOf(m));
  const QString last = monthOf(today.addMonths(-1));
  const std::vector<Json> waiting = slipsOf("principal", last);
  ASSERT_TRUE(std::any_of(waiting.begin(), waiting.end(), [](const Json &s) { return s["status"] != "paid"; }));
  ASSERT_TRUE(booked("principal", last).empty());
  const Json paid = test::run(as("principal").post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(last)}}));
  EXPECT_GT(paid["updated"].get<qint64>(), 0);
  expectOneFigure("principal", last);
  EXPECT_TRUE(read("accountant", u"/api/erp/ledger/trial-balance"_s)["balanced"] == true);
}

// An employee's working life, with the figures of pay checked against the books after each step.
TEST_F(LeaverPayE2e, AWorkingLifeReadsOneFigureOfPayAndTheBooksAtEveryStep) {
  const QDate today = Clock::today();
  const QString month = monthOf(today), next = monthOf(today.addMonths(1));
  ApiClient &office = as("principal");
  KavrelApi kavrel(office);
  const auto num = [](const Json &j) { return j.is_number() ? j.get<double>() : qs(j).toDouble(); };

  // added in the app, with a login and a joining date ten years and more back
  const QString joined = QDate(today.year() - 10, 1, 1).addMonths(-1).toString(Qt::ISODate);
  const QString added = test::run(entityFormFor(u"/staff/add"_s)
                                      ->submit(kavrel, Json{{"fullName", "Meera Pillai"}, {"phone", "9876500321"},
                                                            {"email", "meera.pillai@example.in"}, {"employeeId", "LIFE-1"},
                                                            {"department", "Science"}, {"designation", "Teacher"}, {"role", "Teacher"},
                                                            {"joiningDate", ss(joined)}, {"enableLogin", true},
                                                            {"password", "Leaver@2027x"}}));
  ASSERT_TRUE(added.startsWith(u"Employee added"_s)) << added.toStdString();
  Json meera = staffNamed("principal", u"LIFE-1"_s);
  ASSERT_TRUE(meera.is_object());
  const QString staff = qs(meera["id"]);
  expectOneFigure("principal", month);

  // given a structure from this month, as Assign Salary Structure writes it
  test::run(ErpApi(as("principal"))
                .updateStaff(staff, Json{{"profile", forms::payrollProfile(meera["profile"], {30000, 6000, 3600, 1600, 3800}, month,
                                                                           u"On joining"_s, u"Teaching staff"_s, Clock::now())}}));
  // and her salary account, as Payroll details saves it
  test::run(as("principal").patch(u"/api/erp/hr/payroll/details/"_s + staff,
                                  Json{{"statutory", {{"uan", "100200300400"}}},
                                       {"bank", {{"account_no", "50100987654321"}, {"ifsc", "HDFC0001234"}, {"bank_name", "HDFC Bank"}}}}));
  expectOneFigure("principal", month);

  // her month generated and paid
  test::run(as("principal").post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(month)}, {"staff_id", ss(staff)}, {"replace", true}}));
  const auto own = [&](const QString &m) {
    for (const Json &s : slipsOf("principal", m))
      if (qs(s["staff_id"]) == staff) return s;
    return Json();
  };
  const Json slip = own(month);
  ASSERT_EQ(slip["status"], "pending");
  ASSERT_GT(paise(slip["net"]), 0);
  expectOneFigure("principal", month);
  test::run(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slip["id"]) + u"/pay"_s));
  EXPECT_EQ(booked("principal", month).size(), 1u);
  EXPECT_TRUE(qs(read("principal", u"/api/erp/hr/payroll/files/bank?month="_s + month)["content"]).contains(u"LIFE-1,Meera Pillai,50100987654321"_s));
  expectOneFigure("principal", month);

  // a loan granted: the books take no salary for it
  const Json loan = test::run(as("principal").post(u"/api/erp/hr/loans"_s, Json{{"staff_id", ss(staff)}, {"amount", 12000}, {"installments", 12},
                                                                                {"reason", "Books for the new session"}}));
  test::run(as("principal").patch(u"/api/erp/hr/loans/"_s + qs(loan["id"]), Json{{"status", "approved"}}));
  expectOneFigure("principal", month);

  // a revision from the first of this month, already paid at the old pay: ₹2,000 of arrears owed,
  // which the month's books do not take until a payslip or the settlement pays them
  Json raised = read("principal", u"/api/erp/staff/"_s + staff)["profile"]["payroll"]["components"];
  ASSERT_TRUE(raised.is_object());
  raised["basic"] = num(raised["basic"]) + 2000;
  const Json revision = test::run(as("principal").post(
      u"/api/erp/hr/pay/revisions"_s, Json{{"staff_id", ss(staff)}, {"kind", "revision"},
                                          {"effective_from", ss(QDate(today.year(), today.month(), 1).toString(Qt::ISODate))},
                                          {"components", raised}, {"reason", "Board revision"}}));
  EXPECT_EQ(num(revision["arrears_total"]), 2000);
  expectOneFigure("principal", month);

  // class teacher of a section and on a period of the timetable, as the office assigns them
  const std::vector<Json> sections = ApiClient::items(read("principal", u"/api/erp/sections?limit=200"_s));
  ASSERT_FALSE(sections.empty());
  const QString section = qs(sections.front()["id"]);
  test::run(as("principal").patch(u"/api/erp/sections/"_s + section, Json{{"class_teacher_id", ss(staff)}}));
  const std::vector<Json> periods = ApiClient::items(read("principal", u"/api/erp/timetable?limit=500"_s));
  ASSERT_FALSE(periods.empty());
  const QString period = qs(periods.front()["id"]);
  test::run(as("principal").patch(u"/api/erp/timetable/"_s + period, Json{{"teacher_id", ss(staff)}}));
  const auto sectionTeacher = [&] {
    for (const Json &s : ApiClient::items(read("principal", u"/api/erp/sections?limit=200"_s)))
      if (qs(s["id"]) == section) return fieldText(s, "class_teacher_id");
    return QString();
  };
  const auto periodTeacher = [&] {
    for (const Json &p : ApiClient::items(read("principal", u"/api/erp/timetable?limit=500"_s)))
      if (qs(p["id"]) == period) return fieldText(p, "teacher_id");
    return QString();
  };
  ASSERT_EQ(sectionTeacher(), staff);
  ASSERT_EQ(periodTeacher(), staff);

  // next month generated before her leaving is completed, as an office may
  test::run(as("principal").post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(next)}}));
  const Json later = own(next);
  ASSERT_EQ(later["status"], "pending");
  EXPECT_EQ(num(later["arrears"]), 2000); // the next payslip carries them, at the revised pay
  EXPECT_EQ(num(later["basic"]), 32000);
  expectOneFigure("principal", next);

  // leaving today: the settlement pays no day her paid payslip paid, counts her service from the
  // joining date Add Employee wrote, and recovers the loan
  const Json exit = test::run(as("principal").post(u"/api/erp/hr/moves/exits"_s,
                                                   Json{{"staff_id", ss(staff)}, {"kind", "resignation"}, {"notice_days", 0},
                                                        {"submitted_on", ss(today.toString(Qt::ISODate))},
                                                        {"last_working_day", ss(today.toString(Qt::ISODate))}}));
  const QString base = u"/api/erp/hr/moves/exits/"_s + qs(exit["id"]);
  test::run(as("principal").patch(base, Json{{"status", "accepted"}}));
  Json ticks = Json::array();
  for (const Json &item : exit["clearance"]) ticks.push_back(Json{{"key", item["key"]}, {"done", true}});
  test::run(as("principal").patch(base + u"/clearance"_s, Json{{"items", ticks}}));
  const Json suggestion = read("principal", base + u"/settlement"_s);
  ASSERT_TRUE(suggestion["service"].is_object()) << "no service period for an employee added in the app";
  EXPECT_EQ(suggestion["service"]["joined"], ss(joined));
  EXPECT_EQ(suggestion["service"]["years"], 10);
  QHash<QString, Json> line;
  for (const Json &l : suggestion["suggested"]["lines"]) line.insert(qs(l["key"]), l);
  ASSERT_TRUE(line.contains(u"salary"_s));
  EXPECT_EQ(paise(line[u"salary"_s]["amount"]), 0);
  EXPECT_TRUE(qs(line[u"salary"_s]["basis"]).startsWith(u"Paid on the payslip for "_s + today.toString(u"MMMM yyyy"_s)))
      << line[u"salary"_s].dump();
  ASSERT_TRUE(line.contains(u"gratuity"_s));
  EXPECT_EQ(paise(line[u"gratuity"_s]["amount"]), paise(Json(std::round(32000.0 * 15 / 26 * 10))));
  // the arrears no payslip of hers will pay are the settlement's to pay
  const QString arrearsKey = u"arrears-"_s + qs(revision["id"]);
  ASSERT_TRUE(line.contains(arrearsKey));
  EXPECT_EQ(line[arrearsKey]["kind"], "payable");
  EXPECT_EQ(paise(line[arrearsKey]["amount"]), 200000);
  const QString loanKey = u"loan-"_s + qs(loan["id"]);
  ASSERT_TRUE(line.contains(loanKey));
  EXPECT_EQ(line[loanKey]["label"], "Loan outstanding");
  EXPECT_EQ(line[loanKey]["kind"], "recoverable");
  EXPECT_EQ(paise(line[loanKey]["amount"]), 1200000);
  test::run(as("principal").patch(base + u"/settlement"_s, Json{{"lines", suggestion["suggested"]["lines"]}}));
  const Json done = test::run(as("principal").post(base + u"/complete"_s));
  EXPECT_EQ(done["status"], "completed");
  EXPECT_EQ(done["login_suspended"], true);

  // the loan the settlement recovered is closed; no section or period waits on her
  const std::vector<Json> loans = ApiClient::items(read("principal", u"/api/erp/hr/loans?limit=500"_s));
  const auto held = std::find_if(loans.begin(), loans.end(), [&](const Json &l) { return l["id"] == loan["id"]; });
  ASSERT_NE(held, loans.end());
  EXPECT_EQ((*held)["status"], "closed");
  EXPECT_TRUE(sectionTeacher().isEmpty());
  EXPECT_TRUE(periodTeacher().isEmpty());
  const Json history = read("principal", u"/api/erp/hr/pay/revisions"_s);
  for (const Json &h : history["items"])
    if (h["id"] == revision["id"]) EXPECT_EQ(h["arrears_paid_in"], ss(month)) << "the settlement paid the arrears";
  expectOneFigure("principal", month);

  // her later month stays, and is paid by nothing
  const Json kept = own(next);
  EXPECT_EQ(kept["status"], "pending");
  const QString lastDay = QLocale::c().toString(today, u"d MMM yyyy"_s);
  EXPECT_EQ(fieldText(kept, "held"), u"Meera Pillai's last working day was "_s + lastDay + u"; a payslip of a later month is not paid."_s);
  const ApiError refused = failureOf(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(kept["id"]) + u"/pay"_s));
  EXPECT_EQ(refused.status, 409);
  EXPECT_TRUE(refused.message.contains(lastDay)) << refused.message.toStdString();
  const Json paid = test::run(as("principal").post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(next)}}));
  EXPECT_EQ(paid["skipped_left"], 1);
  EXPECT_GT(paid["updated"].get<qint64>(), 5);
  EXPECT_EQ(own(next)["status"], "pending");
  const Json reg = *registerOf("principal", next);
  for (const Json &item : reg["items"]) EXPECT_NE(item["employee_no"], "LIFE-1") << "the register counts a later month of a leaver";
  EXPECT_FALSE(qs(read("principal", u"/api/erp/hr/payroll/files/bank?month="_s + next)["content"]).contains(u"LIFE-1"_s));
  const Json overview = read("principal", u"/api/erp/hr/summary?month="_s + next);
  for (const Json &row : overview["rows"])
    if (qs(row["staff_id"]) == staff) {
      EXPECT_EQ(row["payroll_status"], "settled");
      EXPECT_FALSE(row.contains("net_pay"));
    }
  expectOneFigure("principal", next);
  expectOneFigure("principal", month);
}

// A leaving whose last month's payslip is paid already: the settlement pays that month's days no
// more, its basis saying why; one whose payslip still waits is paid its days there. At the
// school and at the college alike.
TEST_F(LeaverPayE2e, TheSettlementPaysNoMonthAPayslipPaidAlready) {
  const QDate today = Clock::today();
  const QString month = monthOf(today);
  for (const char *account : {"principal", "college"}) {
    SCOPED_TRACE(account);
    std::vector<Json> staff;
    for (const Json &row : ApiClient::items(read(account, u"/api/erp/staff?limit=500"_s)))
      if (row["status"] == "active" && !row.value("user_id", Json()).is_string() && staff.size() < 2) staff.push_back(row);
    ASSERT_EQ(staff.size(), 2u);
    // each given a structure, as Assign Salary Structure writes it, and the month generated
    for (const Json &who : staff) {
      test::run(ErpApi(as(account)).updateStaff(qs(who["id"]), Json{{"profile", forms::payrollProfile(who.value("profile", Json::object()),
                                                                                                    {42000, 8400, 5040, 1600, 5200}, month,
                                                                                                    QString(), u"Teaching staff"_s, Clock::now())}}));
      test::run(as(account).post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(month)}, {"staff_id", who["id"]}, {"replace", true}}));
    }
    // the first one's month is paid
    for (const Json &slip : slipsOf(account, month))
      if (slip["staff_id"] == staff[0]["id"]) test::run(as(account).patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slip["id"]) + u"/pay"_s));
    const struct {
      const Json &who;
      bool paid;
    } cases[] = {{staff[0], true}, {staff[1], false}};
    for (const auto &c : cases) {
      const Json exit = test::run(as(account).post(u"/api/erp/hr/moves/exits"_s,
                                                   Json{{"staff_id", c.who["id"]}, {"kind", "retirement"}, {"notice_days", 0},
                                                        {"submitted_on", ss(today.toString(Qt::ISODate))},
                                                        {"last_working_day", ss(today.toString(Qt::ISODate))}}));
      const Json salary = read(account, u"/api/erp/hr/moves/exits/"_s + qs(exit["id"]) + u"/settlement"_s)["suggested"]["lines"][0];
      ASSERT_EQ(salary["key"], "salary");
      if (c.paid) {
        EXPECT_EQ(paise(salary["amount"]), 0);
        EXPECT_TRUE(qs(salary["basis"]).startsWith(u"Paid on the payslip for "_s + today.toString(u"MMMM yyyy"_s))) << salary.dump();
      } else {
        // the pending payslip's own days, each earning and deduction for the days worked
        Json slip;
        for (const Json &s : slipsOf(account, month))
          if (s["staff_id"] == c.who["id"]) slip = s;
        EXPECT_GT(paise(salary["amount"]), 0);
        EXPECT_EQ(num(salary["amount"]), netFor(slip, double(today.day()) / today.daysInMonth()));
        EXPECT_TRUE(qs(salary["basis"]).startsWith(QString::number(today.day()) + u" of "_s + QString::number(today.daysInMonth()) +
                                                   u" days of the payslip for "_s + today.toString(u"MMMM yyyy"_s)))
            << salary.dump();
      }
    }
  }
}

// A leaver with a raise saved from after her last day is settled on the pay she drew: her last
// month's pending payslip pays her days through the settlement, and encashment and gratuity stand
// on the basic in force. A colleague whose month was paid in full leaves on the 20th: the days
// paid beyond are recovered, and so is his loan, which the books took as an advance when it was
// approved; completing books the settlement once, its heads on the Day Book, the trial balance
// and the owner's expenditure. A withdrawn leaving books nothing, and the joining date Edit
// Employee corrects is the one the service counts from.
TEST_F(LeaverPayE2e, TheSettlementStandsOnThePayInForceAndIsBookedWithTheLoanItRecovers) {
  const QDate today = Clock::today(), first(today.year(), today.month(), 1), monthEnd = first.addMonths(1).addDays(-1);
  const QString month = monthOf(today);
  const std::vector<Json> staff = plainStaff();
  ASSERT_GE(staff.size(), 7u);
  const Json &meena = staff[0], &nisha = staff[1], &stays = staff[2];

  // a raise from the month after next, after her last day
  const double drawn = num(read("principal", u"/api/erp/staff/"_s + qs(meena["id"]))["profile"]["payroll"]["components"]["basic"]);
  EXPECT_EQ(num(revise(meena, 10000, first.addMonths(2))["arrears_total"]), 0);
  const QString meenaExit = leaving(meena, monthEnd);
  const Json held = slipOf(month, meena["id"]);
  ASSERT_EQ(held["status"], "pending");
  Json lines = suggestion(meenaExit);
  QHash<QString, Json> line = byKey(lines);
  EXPECT_EQ(num(line[u"salary"_s]["amount"]), netFor(held, 1));
  const QString whole = QString::number(first.daysInMonth());
  EXPECT_TRUE(qs(line[u"salary"_s]["basis"]).startsWith(whole + u" of "_s + whole + u" days of the payslip for "_s + first.toString(u"MMMM yyyy"_s)))
      << line[u"salary"_s].dump();
  EXPECT_EQ(num(line[u"leave"_s]["amount"]), std::round(drawn / 30 * 12));
  const Json service = read("principal", meenaExit + u"/settlement"_s)["service"];
  const int years = service.value("years", 0);
  if (years >= 5) EXPECT_EQ(num(line[u"gratuity"_s]["amount"]), std::round(drawn * 15 / 26 * years));
  settle(meenaExit, lines);
  EXPECT_EQ(fieldText(slipOf(month, meena["id"]), "held"), u"This payslip was settled in the full and final settlement."_s);

  // paid in full for the month, lent ₹12,000, leaving on the 20th
  test::run(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slipOf(month, nisha["id"])["id"]) + u"/pay"_s));
  const Json paid = slipOf(month, nisha["id"]);
  const qint64 advancesBefore = closing(u"Advances to Staff"_s);
  const QString name = qs(nisha["first_name"]) + u' ' + qs(nisha.value("last_name", ""));
  const Json loan = test::run(as("principal").post(u"/api/erp/hr/loans"_s, Json{{"staff_id", nisha["id"]}, {"amount", 12000}, {"installments", 12}}));
  EXPECT_TRUE(todays(u"Loan paid to "_s + name.trimmed()).empty()) << "a loan asked for is no money lent";
  test::run(as("principal").patch(u"/api/erp/hr/loans/"_s + qs(loan["id"]), Json{{"status", "approved"}}));
  const std::vector<Json> lent = todays(u"Loan paid to "_s + name.trimmed());
  ASSERT_EQ(lent.size(), 1u);
  EXPECT_EQ(movesOf(lent[0]).value(u"Advances to Staff"_s), 1200000);
  EXPECT_EQ(movesOf(lent[0]).value(u"State Bank of India - Current A/c"_s), -1200000);
  EXPECT_EQ(closing(u"Advances to Staff"_s), advancesBefore + 1200000);

  const QDate last(today.year(), today.month(), 20);
  const QString nishaExit = leaving(nisha, last);
  lines = suggestion(nishaExit);
  line = byKey(lines);
  EXPECT_EQ(num(line[u"salary"_s]["amount"]), 0);
  ASSERT_TRUE(line.contains(u"salary-beyond"_s));
  EXPECT_EQ(line[u"salary-beyond"_s]["label"], "Salary paid beyond the last working day");
  EXPECT_EQ(line[u"salary-beyond"_s]["kind"], "recoverable");
  EXPECT_EQ(num(line[u"salary-beyond"_s]["amount"]),
            netFor(paid, 1) - netFor(paid, 20.0 / first.daysInMonth()));
  ASSERT_TRUE(line.contains(u"loan-"_s + qs(loan["id"])));
  const Json saved = settle(nishaExit, lines);
  const qint64 net = paise(saved["settlement"]["net"]);
  EXPECT_TRUE(todays(u"Full and final settlement"_s).empty()) << "a settlement saved is not yet paid";

  const qint64 spentBefore = spent();
  test::run(as("principal").post(nishaExit + u"/complete"_s));
  const std::vector<Json> settled = todays(u"Full and final settlement paid to "_s + name.trimmed());
  ASSERT_EQ(settled.size(), 1u);
  const QHash<QString, qint64> moves = movesOf(settled[0]);
  qint64 debit = 0, credit = 0;
  for (const Json &l : settled[0]["lines"]) debit += paise(l["debit"]), credit += paise(l["credit"]);
  EXPECT_EQ(debit, credit);
  EXPECT_EQ(moves.value(u"Leave Encashment"_s), paise(line[u"leave"_s]["amount"]));
  EXPECT_EQ(moves.value(u"Gratuity"_s), line.contains(u"gratuity"_s) ? paise(line[u"gratuity"_s]["amount"]) : 0);
  EXPECT_EQ(moves.value(u"Advances to Staff"_s), -1200000);
  EXPECT_EQ(moves.value(u"State Bank of India - Current A/c"_s), -net);
  const QString salaries = moves.contains(u"Teaching Staff Salaries"_s) ? u"Teaching Staff Salaries"_s : u"Non-teaching Staff Salaries"_s;
  EXPECT_EQ(moves.value(salaries), -paise(line[u"salary-beyond"_s]["amount"]));
  EXPECT_EQ(spent() - spentBefore, moves.value(u"Leave Encashment"_s) + moves.value(u"Gratuity"_s) + moves.value(salaries));
  EXPECT_EQ(closing(u"Advances to Staff"_s), advancesBefore);
  EXPECT_TRUE(read("accountant", u"/api/erp/ledger/trial-balance"_s)["balanced"] == true);

  // more to recover than to pay: the net comes back into the salary account
  const Json &owes = staff[6];
  const QString owesName = QString(qs(owes["first_name"]) + u' ' + qs(owes.value("last_name", ""))).trimmed();
  const Json big = test::run(as("principal").post(u"/api/erp/hr/loans"_s, Json{{"staff_id", owes["id"]}, {"amount", 900000}, {"installments", 60}}));
  test::run(as("principal").patch(u"/api/erp/hr/loans/"_s + qs(big["id"]), Json{{"status", "approved"}}));
  const QString owesExit = leaving(owes, monthEnd);
  const qint64 owed = paise(settle(owesExit, suggestion(owesExit))["settlement"]["net"]);
  ASSERT_LT(owed, 0);
  test::run(as("principal").post(owesExit + u"/complete"_s));
  const std::vector<Json> recovered = todays(u"Full and final settlement recovered from "_s + owesName);
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(movesOf(recovered[0]).value(u"State Bank of India - Current A/c"_s), -owed);
  EXPECT_EQ(movesOf(recovered[0]).value(u"Advances to Staff"_s), -90000000);

  // withdrawn after a settlement was saved: nothing reaches the books
  const QString withdrawn = leaving(stays, monthEnd, false);
  settle(withdrawn, suggestion(withdrawn));
  test::run(as("principal").patch(withdrawn, Json{{"status", "withdrawn"}}));
  EXPECT_EQ(todays(u"Full and final settlement"_s).size(), 2u);

  // the joining date corrected in Edit Employee is the one the service counts from
  Json ravi;
  for (const Json &row : ApiClient::items(read("principal", u"/api/erp/staff?limit=500"_s)))
    if (row["first_name"] == "Ravi" && row["last_name"] == "Iyer") ravi = row;
  ASSERT_TRUE(ravi.is_object());
  Json profile = read("principal", u"/api/erp/staff/"_s + qs(ravi["id"]))["profile"];
  const QDate joined(today.year() - 10, 9, 1);
  ASSERT_NE(fieldText(profile, "joined_on"), joined.toString(Qt::ISODate));
  profile["joiningDate"] = ss(joined.toString(Qt::ISODate));
  test::run(as("principal").patch(u"/api/erp/staff/"_s + qs(ravi["id"]), Json{{"profile", profile}}));
  const QString raviExit = leaving(ravi, monthEnd, false);
  const Json raviSettlement = read("principal", raviExit + u"/settlement"_s);
  EXPECT_EQ(raviSettlement["service"]["joined"], ss(joined.toString(Qt::ISODate)));
  EXPECT_TRUE(byKey(raviSettlement["suggested"]["lines"]).contains(u"gratuity"_s));
}

// Arrears are paid once, by the next salary run, whichever comes first. A settlement saved
// before the next payslip carried them: once that payslip is paid, completing refuses and names
// it, and the suggestion no longer offers them; completed first, the payslip's arrears are taken
// off, so paying it pays them no more. A leaver whose last day falls before the month of the
// payslip carrying her arrears is paid them once, by the settlement.
TEST_F(LeaverPayE2e, ALeaversArrearsArePaidOnceWhicheverIsPaidFirst) {
  const QDate today = Clock::today(), first(today.year(), today.month(), 1);
  const QString month = monthOf(today), next = monthOf(first.addMonths(1));
  const QString nextName = first.addMonths(1).toString(u"MMMM yyyy"_s);
  const std::vector<Json> staff = plainStaff();
  ASSERT_GE(staff.size(), 6u);
  const Json &slipFirst = staff[3], &settlementFirst = staff[4], &gone = staff[5];
  QHash<QString, double> owed;
  QHash<QString, Json> revision;
  for (const Json *who : {&slipFirst, &settlementFirst, &gone}) {
    const Json rev = revise(*who, 2000, first.addMonths(-1));
    ASSERT_GT(num(rev["arrears_total"]), 0);
    owed.insert(qs((*who)["id"]), num(rev["arrears_total"]));
    revision.insert(qs((*who)["id"]), rev);
  }
  const auto arrearsKey = [&](const Json &who) -> QString { return u"arrears-"_s + qs(revision[qs(who["id"])]["id"]); };
  // two leave after the next month; their settlements are saved before any payslip carries the arrears
  const QDate later = first.addMonths(2).addDays(14);
  const QString slipFirstExit = leaving(slipFirst, later), settlementFirstExit = leaving(settlementFirst, later);
  for (const QString &base : {slipFirstExit, settlementFirstExit}) {
    const Json lines = suggestion(base);
    ASSERT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Json &l) { return qs(l["key"]).startsWith(u"arrears-"_s); }));
    settle(base, lines);
  }
  test::run(as("principal").post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(next)}}));
  for (const Json *who : {&slipFirst, &settlementFirst, &gone}) EXPECT_EQ(num(slipOf(next, (*who)["id"])["arrears"]), owed[qs((*who)["id"])]);
  // the next run pays them now: the suggestion offers them no more
  EXPECT_FALSE(byKey(suggestion(slipFirstExit)).contains(arrearsKey(slipFirst)));

  // the payslip paid first: completing the settlement saved before it is refused, naming it
  test::run(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slipOf(next, slipFirst["id"])["id"]) + u"/pay"_s));
  EXPECT_EQ(revisionRow(revision[qs(slipFirst["id"])])["arrears_paid_in"], ss(next));
  const ApiError refused = failureOf(as("principal").post(slipFirstExit + u"/complete"_s));
  EXPECT_EQ(refused.status, 409);
  EXPECT_TRUE(refused.message.contains(u"payslip for "_s + nextName)) << refused.message.toStdString();
  settle(slipFirstExit, suggestion(slipFirstExit));
  test::run(as("principal").post(slipFirstExit + u"/complete"_s));
  const auto settledArrears = [&](const Json &who) {
    const QString name = QString(qs(who["first_name"]) + u' ' + qs(who.value("last_name", ""))).trimmed();
    const std::vector<Json> entries = todays(u"Full and final settlement paid to "_s + name);
    EXPECT_EQ(entries.size(), 1u) << name.toStdString();
    qint64 arrears = 0;
    for (const Json &e : entries)
      for (const Json &l : e["lines"])
        if (l["memo"] == "Arrears of pay") arrears += paise(l["debit"]);
    return arrears;
  };
  EXPECT_EQ(settledArrears(slipFirst), 0);

  // the settlement completed first: its payslip carries the arrears no more, and pays the rest
  const double carried = num(slipOf(next, settlementFirst["id"])["net"]);
  test::run(as("principal").post(settlementFirstExit + u"/complete"_s));
  EXPECT_EQ(revisionRow(revision[qs(settlementFirst["id"])])["arrears_paid_in"], ss(month));
  Json slip = slipOf(next, settlementFirst["id"]);
  EXPECT_FALSE(slip.contains("arrears"));
  EXPECT_EQ(num(slip["net"]), carried - owed[qs(settlementFirst["id"])]);
  EXPECT_EQ(settledArrears(settlementFirst), paise(Json(owed[qs(settlementFirst["id"])])));
  test::run(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slip["id"]) + u"/pay"_s));
  EXPECT_EQ(revisionRow(revision[qs(settlementFirst["id"])])["arrears_paid_in"], ss(month));
  const std::vector<Json> salary = booked("principal", next);
  qint64 netPaid = 0;
  for (const Json &e : salary)
    if (qs(e["narration"]).endsWith(qs(settlementFirst["first_name"]) + u' ' + qs(settlementFirst.value("last_name", ""))))
      for (const Json &l : e["lines"])
        if (qs(l["account_name"]).startsWith(u"State Bank"_s)) netPaid += paise(l["credit"]);
  EXPECT_EQ(netPaid, paise(slip["net"]));

  // her last day before the month of the payslip carrying her arrears: the settlement pays them
  const QString goneExit = leaving(gone, first.addMonths(1).addDays(-1));
  const QHash<QString, Json> lines = byKey(suggestion(goneExit));
  ASSERT_TRUE(lines.contains(arrearsKey(gone)));
  EXPECT_TRUE(qs(lines[arrearsKey(gone)]["basis"]).contains(u"carried by the payslip for "_s + nextName)) << lines[arrearsKey(gone)].dump();
  settle(goneExit, suggestion(goneExit));
  test::run(as("principal").post(goneExit + u"/complete"_s));
  EXPECT_EQ(settledArrears(gone), paise(Json(owed[qs(gone["id"])])));
  EXPECT_FALSE(slipOf(next, gone["id"]).contains("arrears"));
  EXPECT_EQ(failureOf(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slipOf(next, gone["id"])["id"]) + u"/pay"_s)).status, 409);
  expectOneFigure("principal", next);
  expectOneFigure("principal", month);
}
