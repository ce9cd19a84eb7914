// The principal's salary register against the stand-in: the month's payslips head by head, a
// payslip marked paid on the payroll screen and shown paid in the register, the bank file saved
// as the service built it, and the next month shown as not generated with its loss of pay; a
// salary revised from a date with its arrears previewed, then shown in the history; this
// month's increments given to those due; a leaving recorded and taken through acceptance,
// clearance and settlement to completion, then listed as completed; a transfer recorded and
// shown at the top of the list with the employee's new campus. Loss of pay counts the month's
// uncovered absences and its unpaid leave, and the month's payslips follow it; a leaver whose
// settlement pays the last month is not paid that month again.
#include "core/app_state.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/hr/salary_screens.h"
#include "features/payroll/pay_scales_screen.h"
#include "features/payroll/payroll_hr_common.h"
#include "features/payroll/payroll_hr_module.h"
#include "features/payroll/salary_register_screen.h"
#include "features/payroll/salary_revisions_screen.h"
#include "features/payroll/staff_exits_screen.h"
#include "features/payroll/staff_transfers_screen.h"
#include "support/fake_plugins.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QTabWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class PayrollE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal", true);
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  static int paidCount(QWidget *screen) {
    int n = 0;
    for (const QString &t : shownTexts(screen))
      if (t.endsWith(u" · paid"_s)) ++n;
    return n;
  }
  // The raw client as the principal, who runs the HR office.
  ApiClient &office() {
    if (!officeToken) {
      enterDemoSchool("principal");
      officeToken = client->token();
    }
    client->setToken(*officeToken);
    return *client;
  }
  Json read(const QString &path) { return test::run(office().fresh().get(path)); }
  Json employee(const QString &name) {
    for (const Json &r : ApiClient::items(read(u"/api/erp/staff?limit=200"_s)))
      if (QString(qs(r["first_name"]) + u' ' + qs(r.value("last_name", ""))).trimmed() == name) return r;
    return Json();
  }
  Json rowOf(const std::vector<Json> &rows, const QString &key, const Json &value) {
    for (const Json &r : rows)
      if (r.value(ss(key), Json()) == value) return r;
    return Json();
  }
  void approvedLeave(const QString &staff, const char *type, const QDate &from, const QDate &to) {
    const Json made = test::run(office().post(u"/api/erp/hr/leave"_s, Json{{"staff_id", ss(staff)}, {"leave_type", type},
                                                                          {"from_date", ss(from.toString(Qt::ISODate))},
                                                                          {"to_date", ss(to.toString(Qt::ISODate))}, {"reason", "Family"}}));
    test::run(office().patch(u"/api/erp/hr/leave/"_s + qs(made["id"]), Json{{"status", "approved"}}));
  }
  std::optional<QString> officeToken;
  test::FakePlugins fakes;
};

} // namespace

TEST_F(PayrollE2e, ThePaidPayslipShowsPaidInTheRegisterAndTheBankFileIsSaved) {
  QWidget *built = payroll_hr::buildModuleScreen(u"principal"_s, u"/employee-salary/register"_s);
  auto *reg = qobject_cast<payroll_hr::SalaryRegisterScreen *>(built);
  ASSERT_TRUE(reg);
  reg->setParent(&window);
  reg->resize(1280, 800);
  reg->show();
  ASSERT_TRUE(waitUntil([&] { return reg->state() == LoadingScreen::State::filled && !reg->busy(); }));
  ASSERT_TRUE(reg->registerReply().has_value());
  const qsizetype slips = qsizetype((*reg->registerReply())["items"].size());
  ASSERT_GT(slips, 10);
  // rows added to a shown page are shown on the next turn of the loop
  EXPECT_TRUE(waitUntil([&] { return shownTexts(reg).contains(QString::number(slips) + u" payslips"_s); }));
  const int paidBefore = paidCount(reg);

  // the write: one payslip marked paid on the payroll screen
  auto *pay = new hr::SalaryScreen(hr::SalaryMode::process, std::nullopt, &window);
  pay->resize(1280, 800);
  pay->show();
  ASSERT_TRUE(waitUntil([&] { return pay->state() == LoadingScreen::State::filled && !pay->busy(); }));
  auto *markPaid = pay->findChild<QPushButton *>(u"markPaid"_s);
  ASSERT_TRUE(markPaid);
  markPaid->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Payslip marked paid"_s && !pay->busy(); }));
  pay->hide();

  test::run(reg->reload());
  ASSERT_TRUE(waitUntil([&] { return !reg->busy() && paidCount(reg) == paidBefore + 1; }));

  fakes.share->savedAt = u"/downloads/bank.csv"_s;
  test::run(reg->buildFile(u"bank"_s));
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].mimeType, u"text/csv"_s);
  EXPECT_TRUE(fakes.share->shared[0].bytes.startsWith("Employee No,Name,Account No,IFSC,Amount\n"));
  // the demo school leaves a few accounts out: the note names them
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(reg).filter(u"has no salary bank account"_s).isEmpty(); }));

  // next month has no salary yet: its loss of pay shows instead
  reg->findChild<QToolButton *>(u"nextMonth"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !reg->busy() && reg->notGenerated(); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(reg).contains(u"Not generated yet"_s); }));
  EXPECT_TRUE(waitUntil([&] { return reg->findChildren<QWidget *>(u"lopTile"_s).size() > 10; }))
      << reg->findChildren<QWidget *>(u"lopTile"_s).size();
}

// The demo school's scales are listed; a new one saved on the form shows in the list read again.
TEST_F(PayrollE2e, ANewPayScaleShowsInTheListAfterItIsSaved) {
  auto *screen = new payroll_hr::PayScalesScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  const size_t before = screen->scales().size();
  ASSERT_GE(before, 3u);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"15 yearly steps to the top"_s); }));
  payroll_hr::PayScaleForm *form = screen->edit(std::nullopt);
  form->nameField()->setText(u"Lab Assistants"_s);
  form->basicField()->setText(u"18,500"_s);
  form->maximumField()->setText(u"24500"_s);
  form->incrementField()->setText(u"500"_s);
  QPointer<payroll_hr::PayScaleForm> held(form);
  test::run(form->save());
  ASSERT_TRUE(!held || held->errorText().isEmpty()) << qPrintable(held->errorText());
  EXPECT_TRUE(!held || held->saved());
  ASSERT_TRUE(waitUntil([&] { return screen->scales().size() == before + 1 && !screen->busy(); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Lab Assistants"_s); }));
  EXPECT_TRUE(shownTexts(screen).contains(u"12 yearly steps to the top"_s));
}

TEST_F(PayrollE2e, ARevisionPreviewedAndSavedShowsInTheHistoryAndTheMonthsIncrementsAreGiven) {
  QWidget *built = payroll_hr::buildModuleScreen(u"principal"_s, u"/employee-salary/revisions"_s);
  auto *screen = qobject_cast<payroll_hr::SalaryRevisionsScreen *>(built);
  ASSERT_TRUE(screen);
  screen->setParent(&window);
  screen->resize(1280, 800);
  screen->show();
  payroll_hr::ReviseTab *revise = screen->reviseTab();
  ASSERT_TRUE(waitUntil([&] { return revise->state() == LoadingScreen::State::filled && !revise->busy(); }));
  ASSERT_FALSE(revise->staff().empty());
  // a teacher with payslips: the first whose pay the profile keeps
  const StaffRecord *who = nullptr;
  for (const StaffRecord &s : revise->staff())
    if (!who && payroll_hr::grossOf(payroll_hr::currentPayOf(s)) > 0) who = &s;
  ASSERT_TRUE(who);
  const QString name = who->name();
  revise->pick(who->id);
  const double basic = payroll_hr::toNum(Json(ss(revise->amountField(0)->text())));
  revise->amountField(0)->setText(QString::number(qint64(basic) + 2000));
  Q_EMIT revise->amountField(0)->textEdited(revise->amountField(0)->text());
  // from the first of last month: one month already paid
  const QDate first = Clock::today().addMonths(-1);
  revise->setEffectiveFrom(payroll_hr::isoDay(QDate(first.year(), first.month(), 1)));
  revise->setKind(u"revision"_s);
  revise->reasonField()->setText(u"Board revision"_s);
  revise->previewButton()->click();
  ASSERT_TRUE(waitUntil([&] { return revise->preview().has_value(); })) << revise->previewError().toStdString();
  EXPECT_GT(payroll_hr::toNum((*revise->preview())["arrears_total"]), 0);
  revise->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"Saved. "_s); })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !revise->busy() && revise->amountField(0)->text() == QString::number(qint64(basic) + 2000); }));

  screen->tabs()->setCurrentWidget(screen->historyTab());
  payroll_hr::RevisionHistoryTab *history = screen->historyTab();
  ASSERT_TRUE(waitUntil([&] { return history->state() == LoadingScreen::State::filled && !history->busy(); }));
  ASSERT_FALSE(history->rows().empty());
  EXPECT_EQ(fieldText(history->rows().front(), "name"), name);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(history).contains(u"Board revision"_s); }));

  screen->tabs()->setCurrentWidget(screen->incrementTab());
  payroll_hr::IncrementTab *inc = screen->incrementTab();
  ASSERT_TRUE(waitUntil([&] { return inc->state() == LoadingScreen::State::filled && !inc->busy(); }));
  const qsizetype due = inc->selection().size();
  ASSERT_GT(due, 0);
  inc->giveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(QString::number(due) + u" increment"_s); })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !inc->busy() && inc->selection().isEmpty(); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(inc).contains(u"Given"_s); }));
}

TEST_F(PayrollE2e, ALeavingRecordedIsSettledCompletedAndListedAsCompleted) {
  QWidget *built = payroll_hr::buildModuleScreen(u"principal"_s, u"/staff/exits"_s);
  auto *list = qobject_cast<payroll_hr::StaffExitsScreen *>(built);
  ASSERT_TRUE(list);
  list->setParent(&window);
  list->resize(1280, 800);
  list->show();
  ASSERT_TRUE(waitUntil([&] { return list->state() == LoadingScreen::State::filled && !list->busy(); }));
  EXPECT_GE(list->rows().size(), 2u);

  auto *form = qobject_cast<payroll_hr::ExitForm *>(list->addExit());
  ASSERT_TRUE(form);
  ASSERT_TRUE(waitUntil([&] { return form->staff().size() > 5; }));
  const StaffRecord who = form->staff()[4];
  form->choose(who.id);
  form->setLastWorkingDay(payroll_hr::isoDay(Clock::today().addDays(20)));
  ASSERT_TRUE(form->recordButton()->isEnabled());
  form->recordButton()->click();
  payroll_hr::ExitDetail *detail = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<payroll_hr::ExitDetail *>(w); d && fieldText(d->exit(), "name") == who.name()) detail = d;
    return detail != nullptr;
  })) << form->errorText().toStdString();
  EXPECT_EQ(list->filter(), u"open"_s);

  test::run(detail->accept());
  ASSERT_EQ(fieldText(detail->exit(), "status"), u"accepted"_s);
  const Json items = detail->exit().value("clearance", Json::array()); // each tick replaces the record
  for (const Json &item : items) test::run(detail->tick(fieldText(item, "key"), true));
  EXPECT_EQ(payroll_hr::clearanceText(detail->exit()), u"4 of 4"_s);
  ASSERT_TRUE(waitUntil([&] { return detail->lineCount() > 0; }));
  test::run(detail->saveSettlement());
  EXPECT_EQ(lastSnack(), u"Settlement saved"_s);
  EXPECT_NE(payroll_hr::settlementText(detail->exit()), u"—"_s);
  ASSERT_TRUE(detail->completeButton() && detail->completeButton()->isEnabled());
  test::run(detail->completeConfirmed());
  EXPECT_TRUE(lastSnack().startsWith(who.name() + u"'s leaving is complete"_s)) << lastSnack().toStdString();
  EXPECT_TRUE(detail->locked());
  detail->close();

  list->setFilter(u"completed"_s);
  ASSERT_TRUE(waitUntil([&] { return !list->busy() && list->filter() == u"completed"_s && !list->rows().empty(); }));
  EXPECT_EQ(fieldText(list->rows().front(), "name"), who.name());
  EXPECT_TRUE(waitUntil([&] { return shownTexts(list).contains(u"Completed"_s); }));
}

TEST_F(PayrollE2e, ATransferRecordedIsListedAndAppliedToTheEmployee) {
  QWidget *built = payroll_hr::buildModuleScreen(u"principal"_s, u"/staff/transfers"_s);
  auto *screen = qobject_cast<payroll_hr::StaffTransfersScreen *>(built);
  ASSERT_TRUE(screen);
  screen->setParent(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  ASSERT_FALSE(screen->transfers().empty()); // the seeded one
  const StaffRecord who = screen->staff()[2];
  screen->choose(who.id);
  screen->campus()->setText(u"Hill campus"_s);
  ASSERT_TRUE(screen->recordButton()->isEnabled());
  screen->recordButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Transfer recorded and applied"_s; })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && fieldText(screen->transfers().front(), "name") == who.name(); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Campus (now Hill campus)"_s); }));
}

// Three approved days of unpaid leave are three days of loss of pay, paid leave is paid, and an
// absence is lost only where no approved leave covers it; with loss of pay on, the month's
// payslip is cut to the days worked and a colleague's is not.
TEST_F(PayrollE2e, LossOfPayCountsUnpaidLeaveAndUncoveredAbsencesAndThePayslipFollows) {
  const QDate first = QDate(Clock::today().year(), Clock::today().month(), 1).addMonths(1);
  const QString month = first.toString(u"yyyy-MM"_s);
  // days after the month's 14th: the leave the seed asks for runs up to twelve days from today
  const QDate clear = first.addDays(13);
  const Json arjun = employee(u"Arjun Mehta"_s);
  ASSERT_TRUE(arjun.is_object());
  const QString staff = qs(arjun["id"]);
  approvedLeave(staff, "unpaid", clear.addDays(1), clear.addDays(3));
  approvedLeave(staff, "casual", clear.addDays(7), clear.addDays(8));
  // absent on a day of casual leave, and on two days without any
  Json marks = Json::array();
  for (int d : {7, 10, 11})
    marks.push_back(Json{{"person_type", "staff"}, {"person_id", ss(staff)}, {"date", ss(clear.addDays(d).toString(Qt::ISODate))}, {"status", "absent"}});
  test::run(office().post(u"/api/erp/attendance/bulk"_s, Json{{"records", marks}}));

  const std::vector<Json> lop = ApiClient::items(read(u"/api/erp/hr/payroll/lop?month="_s + month));
  const Json row = rowOf(lop, u"employee_no"_s, arjun["employee_no"]);
  ASSERT_TRUE(row.is_object());
  EXPECT_EQ(row["absent"], 2);
  EXPECT_EQ(row["paid_leave"], 2);
  EXPECT_EQ(row["unpaid_leave"], 3);
  EXPECT_EQ(row["lop"], 5);
  // a colleague without leave or absences loses nothing
  const auto whole = std::find_if(lop.begin(), lop.end(), [&](const Json &r) { return r["employee_no"] != arjun["employee_no"] && r["lop"] == 0; });
  ASSERT_NE(whole, lop.end());

  // generated without loss of pay, then again with it
  test::run(office().post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(month)}}));
  const auto slipOf = [&](const Json &no) {
    const Json reg = read(u"/api/erp/hr/payroll/register?month="_s + month);
    for (const Json &i : reg["items"])
      if (i["employee_no"] == no) return i;
    return Json();
  };
  const Json full = slipOf(arjun["employee_no"]), colleague = slipOf((*whole)["employee_no"]);
  test::run(office().put(u"/api/erp/settings/payroll_rules"_s, Json{{"value", {{"days_basis", "calendar"}, {"lop", {{"enabled", true}}}}}}));
  test::run(office().post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(month)}, {"replace", true}}));
  const Json cut = slipOf(arjun["employee_no"]);
  const int days = first.daysInMonth();
  EXPECT_EQ(cut["paid_days"], days - 5);
  EXPECT_EQ(cut["working_days"], days);
  EXPECT_EQ(cut["basic"], std::llround(full["basic"].get<double>() * (days - 5) / days));
  EXPECT_LT(cut["net"].get<double>(), full["net"].get<double>());
  EXPECT_EQ(slipOf((*whole)["employee_no"])["net"], colleague["net"]);
  EXPECT_EQ(slipOf((*whole)["employee_no"])["paid_days"], days);
}

// A leaving settled with the salary of the last month's days: Pay month leaves that month's
// payslip pending, the register says why and keeps it apart from its totals, paying it by id is
// refused, and the others are paid; the month then reads paid at what was paid on the runs and
// the HR Overview, the bank file leaves the payslip out, and Process Payment offers nothing.
TEST_F(PayrollE2e, ALeaversMonthSettledInTheSettlementIsNotPaidAgain) {
  const QString month = Clock::today().toString(u"yyyy-MM"_s);
  const std::vector<Json> slips = ApiClient::items(read(u"/api/erp/hr/payroll/payslips?limit=200&month="_s + month));
  const Json rashmi = employee(u"Rashmi Tiwari"_s);
  ASSERT_TRUE(rashmi.is_object());
  const QString staff = qs(rashmi["id"]);
  const Json slip = rowOf(slips, u"staff_id"_s, rashmi["id"]);
  ASSERT_EQ(slip["status"], "pending");
  const Json exit = test::run(office().post(u"/api/erp/hr/moves/exits"_s,
                                            Json{{"staff_id", ss(staff)}, {"kind", "resignation"}, {"notice_days", 0},
                                                 {"submitted_on", ss(Clock::today().toString(Qt::ISODate))},
                                                 {"last_working_day", ss(Clock::today().toString(Qt::ISODate))}}));
  const QString base = u"/api/erp/hr/moves/exits/"_s + qs(exit["id"]);
  test::run(office().patch(base, Json{{"status", "accepted"}}));
  Json ticks = Json::array();
  for (const Json &item : exit["clearance"]) ticks.push_back(Json{{"key", item["key"]}, {"done", true}});
  test::run(office().patch(base + u"/clearance"_s, Json{{"items", ticks}}));
  const Json lines = read(base + u"/settlement"_s)["suggested"]["lines"];
  ASSERT_EQ(lines[0]["key"], "salary");
  test::run(office().patch(base + u"/settlement"_s, Json{{"lines", lines}}));
  test::run(office().post(base + u"/complete"_s));

  const Json paid = test::run(office().post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(month)}}));
  EXPECT_GT(paid["updated"].get<qint64>(), 5);
  EXPECT_EQ(paid["skipped_settled"], 1);
  const std::vector<Json> after = ApiClient::items(read(u"/api/erp/hr/payroll/payslips?limit=200&month="_s + month));
  const Json kept = rowOf(after, u"staff_id"_s, rashmi["id"]);
  EXPECT_EQ(kept["status"], "pending");
  EXPECT_EQ(kept["net"], slip["net"]);
  const Json reg = read(u"/api/erp/hr/payroll/register?month="_s + month);
  const auto line = std::find_if(reg["items"].begin(), reg["items"].end(), [&](const Json &i) { return i["employee_no"] == rashmi["employee_no"]; });
  ASSERT_NE(line, reg["items"].end());
  EXPECT_EQ((*line)["status"], "settled in the full and final settlement");
  EXPECT_EQ(failureOf(office().patch(u"/api/erp/hr/payroll/payslips/"_s + qs(slip["id"]) + u"/pay"_s)).status, 409);
  const Json again = test::run(office().post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(month)}}));
  EXPECT_EQ(again["updated"], 0);
  EXPECT_EQ(again["skipped_settled"], 1);

  // settled everywhere: counted neither as waiting nor as paid out
  qint64 paidNet = 0;
  for (const Json &s : after)
    if (s["status"] == "paid") paidNet += std::llround(s["net"].get<double>());
  EXPECT_EQ(reg["totals"]["net"], paidNet);
  ASSERT_EQ(reg["settled"].size(), 1u);
  EXPECT_EQ(reg["settled"][0]["employee_no"], rashmi["employee_no"]);
  const std::vector<Json> runs = ApiClient::items(read(u"/api/erp/hr/payroll/runs"_s));
  const Json run = rowOf(runs, u"month"_s, Json(ss(month)));
  EXPECT_EQ(run["status"], "paid");
  EXPECT_EQ(std::llround(qs(run["total_net"]).toDouble()), paidNet);
  const Json hr = read(u"/api/erp/hr/summary?month="_s + month);
  EXPECT_EQ(hr["payroll_status"], "paid");
  EXPECT_EQ(hr["payroll_total"], paidNet);
  const Json row = rowOf(ApiClient::items(hr["rows"]), u"staff_id"_s, rashmi["id"]);
  EXPECT_EQ(row["payroll_status"], "settled");
  const Json bank = read(u"/api/erp/hr/payroll/files/bank?month="_s + month);
  EXPECT_FALSE(qs(bank["content"]).contains(u'\n' + qs(rashmi["employee_no"]) + u','));

  // Process Payment offers nothing to pay: her payslip reads settled, and the month has none pending
  auto *pay = new hr::SalaryScreen(hr::SalaryMode::process, month, &window);
  pay->resize(1280, 800);
  pay->show();
  ASSERT_TRUE(waitUntil([&] { return pay->state() == LoadingScreen::State::filled && !pay->busy(); }));
  const auto button = [&] {
    QPushButton *found = nullptr;
    for (QPushButton *b : pay->findChildren<QPushButton *>(u"processPayment"_s))
      if (!b->isHidden()) found = b;
    return found;
  };
  ASSERT_TRUE(button());
  EXPECT_FALSE(button()->isEnabled());
  // the cards are shown a turn of the loop after they are laid out
  EXPECT_TRUE(waitUntil([&] { return shownTexts(pay).contains(u"Settled"_s); })) << shownTexts(pay).join(u" | "_s).toStdString();
  EXPECT_TRUE(shownTexts(pay).contains(u"This payslip was settled in the full and final settlement."_s));

  // the register's page reads her payslip settled, named beside the totals it is not in
  auto *shown = qobject_cast<payroll_hr::SalaryRegisterScreen *>(payroll_hr::buildModuleScreen(u"principal"_s, u"/employee-salary/register"_s));
  ASSERT_TRUE(shown);
  shown->setParent(&window);
  shown->resize(1280, 800);
  shown->show();
  ASSERT_TRUE(waitUntil([&] { return shown->state() == LoadingScreen::State::filled && !shown->busy(); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(shown).contains(qs(rashmi["employee_no"]) + u" · settled"_s); }));
  EXPECT_TRUE(shownTexts(shown).contains(u"Settled in the full and final settlement, not in these totals: Rashmi Tiwari ("_s +
                                         payroll_hr::rupees(slip["net"]) + u")."_s))
      << shownTexts(shown).join(u" | "_s).toStdString();
  // the month's pay is one event of the audit trail; the refused payslip and the run that paid nobody add none
  const Json trail = read(u"/api/erp/audit?action=payroll.pay"_s);
  ASSERT_EQ(trail.size(), 1u) << trail.dump();
  EXPECT_EQ(qs(trail[0]["summary"]), QString::number(paid["updated"].get<qint64>()) + u" payslips of "_s + month + u" paid"_s);
  EXPECT_EQ(qs(trail[0]["entity_id"]), month);
}
