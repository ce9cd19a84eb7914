// Screens of the demo school that show the same fact tell the same figure: the school's billing,
// its reports and the platform's billing count one number of invoices; the dashboard and the
// reports one collection; an invoice and the GST report one tax; the office, the parent and the
// student one invoice, one lateness, one next due date and one average score of the same child.
#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/api/payments_api.h"
#include "core/api/teacher_ops.h"
#include "core/api/tenancy_api.h"
#include "core/app_state.h"
#include "core/finance/money_text.h"
#include "core/records/dataset_config.h"
#include "core/records/student_profile_data.h"
#include "core/reports/student_reports.h"
#include "core/session/secure_storage.h"
#include "core/values/clock.h"
#include "core/values/invoice_due.h"
#include "core/values/rupee_text.h"
#include "e2e/desk_client.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/loading_panel.h"
#include "features/courses/my_courses_screen.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fees/billing_rules.h"
#include "features/fees/billing_screen.h"
#include "features/fees/parent_invoice_screen.h"
#include "features/fees/student_fees_screen.h"
#include "features/finance_ledger/owner_dashboard_screen.h"
#include "features/home/dashboard_panels.h"
#include "features/home/dashboard_screen.h"
#include "features/hr/hr_overview.h"
#include "features/home/family_panels.h"
#include "features/home/quick_exports.h"
#include "features/portals/parent_data.h"
#include "features/portals/student_home_screen.h"
#include "features/students/student_profile_screen.h"
#include "features/superadmin/platform_billing_screen.h"
#include "features/teacher/teacher_home_screen.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

QString tileValue(QWidget *screen, const QString &label) {
  for (KpiTile *t : screen->findChildren<KpiTile *>())
    if (t->label()->text() == label) return t->valueLabel()->text();
  return {};
}

// A home's tile figure by its label ("Attendance: 83%" gives "83%").
QString dashFigure(QWidget *screen, const QString &label) {
  for (QWidget *w : screen->findChildren<QWidget *>())
    if (w->accessibleName().startsWith(label + u": "_s)) return w->accessibleName().mid(label.size() + 2);
  return {};
}

qint64 paise(const Json &v) { return qint64(std::llround(readNumber(v).value_or(-1) * 100)); }

class OneFigureE2e : public StandinTest {
protected:
  Desk &desk(const char *role) {
    desks_.push_back(std::make_unique<Desk>(standin.port(), role));
    return *desks_.back();
  }
  std::vector<std::unique_ptr<Desk>> desks_;
};

TEST_F(OneFigureE2e, BillingReportsAndThePlatformCountTheSameInvoices) {
  Desk &office = desk("principal");
  auto *billing = office.open(new fees::BillingScreen);
  ASSERT_TRUE(waitUntil([&] { return (billing->model().rowCount() > 0 && !tileValue(billing, u"Invoices Issued"_s).isEmpty()) || billing->error(); }));
  ASSERT_FALSE(billing->error());
  const QString issued = tileValue(billing, u"Invoices Issued"_s);
  // the billing lists every invoice raised, cancelled ones too
  int cancelled = 0;
  for (int i = 0; i < billing->model().rowCount(); ++i) cancelled += billing->model().at(i).status == u"cancelled";
  ASSERT_GT(cancelled, 0);
  EXPECT_EQ(issued, QString::number(billing->model().rowCount()));
  // the report's card and the platform's line count the live ones, those the report's download lists
  const QString live = QString::number(billing->model().rowCount() - cancelled);

  auto *reports = office.open(new home::QuickExports);
  // the cards are shown a turn of the loop after the panel has its data
  ASSERT_TRUE(waitUntil([&] {
    const auto *footer = reports->findChild<QLabel *>(u"quickExportFooter"_s);
    return !reports->loading() && footer && footer->isVisibleTo(reports);
  }));
  ASSERT_TRUE(reports->data());
  EXPECT_TRUE(shownTexts(reports).contains(live + u" invoices"_s)) << shownTexts(reports).join(u" / "_s).toStdString();

  Desk &platform = desk("superadmin");
  auto *all = platform.open(new superadmin::PlatformBillingScreen);
  ASSERT_TRUE(waitUntil([&] { return all->panel()->state() == LoadingScreen::State::filled && !all->busy(); }));
  const QString line = all->findChild<QLabel *>(u"collectionLine"_s)->text();
  // the platform's line counts every tenant's: the school's and the college's semester invoices
  const Json college = test::run(desk("college").client().get(u"/api/payments/summary"_s));
  ASSERT_GT(college["invoices"].get<qint64>(), 0);
  const QString every = QString::number(live.toLongLong() + college["invoices"].get<qint64>());
  EXPECT_TRUE(line.endsWith(u"across all "_s + every + u" invoices"_s)) << line.toStdString() << " vs " << every.toStdString();
  // the list above it is the latest of those same invoices
  const QString intro = all->findChild<QLabel *>(u"billingIntro"_s)->text();
  EXPECT_TRUE(intro.contains(u" of "_s + every + u";"_s))
      << intro.toStdString() << " vs " << every.toStdString();

  // the money the platform tells is the two tenants' money
  const Json school = test::run(office.client().get(u"/api/payments/summary"_s));
  const Json whole = test::run(platform.client().get(u"/api/payments/summary"_s));
  for (const char *key : {"total_billed", "total_collected", "outstanding", "invoices"})
    EXPECT_EQ(paise(school[key]) + paise(college[key]), paise(whole[key])) << key;
}

TEST_F(OneFigureE2e, TheDashboardAndTheReportsTellOneCollection) {
  Desk &office = desk("principal");
  const Json overview = test::run(office.client().get(u"/api/analytics/overview"_s));
  const Json summary = test::run(office.client().get(u"/api/payments/summary"_s));
  ASSERT_TRUE(overview.contains("fees")) << overview.dump();
  for (const char *key : {"total_billed", "total_collected", "outstanding"})
    EXPECT_EQ(paise(overview["fees"][key]), paise(summary[key])) << key;
}

// The staff list's figures count the roles its form writes, exactly; at the school and at the
// college its teachers are the very staff the dashboard and the staff summary count as teaching.
TEST_F(OneFigureE2e, TheStaffListCountsTheTeachersTheDashboardCounts) {
  for (const char *account : {"principal", "college"}) {
    SCOPED_TRACE(account);
    Desk &office = desk(account);
    ApiClient &api = office.client();
    // a teacher added with its optional Role left empty
    KavrelApi kavrel(api);
    test::run(entityFormFor(u"/staff/add"_s)
                  ->submit(kavrel, Json{{"fullName", "Nisha Rao"}, {"phone", "9876500011"}, {"email", "nisha.rao@demo.kavrel.example"},
                                        {"employeeId", "NOROLE-1"}, {"department", "Science"}, {"designation", "Teacher"},
                                        {"joiningDate", "2026-06-01"}}));
    const std::vector<Json> rows = ApiClient::items(test::run(api.fresh().get(u"/api/erp/staff?limit=100"_s)));
    ASSERT_FALSE(rows.empty());
    QSet<QString> listed, dashboard;
    QString added;
    for (const Json &row : rows) {
      if (row.value("employee_no", Json()) == Json("NOROLE-1")) added = qs(row["id"]);
      if (staffKpiTeachers({row}) == u"1") listed.insert(qs(row["id"]));
      if (home::countsAsTeacher(qs(row["designation"]))) dashboard.insert(qs(row["id"]));
    }
    ASSERT_FALSE(added.isEmpty());
    EXPECT_TRUE(listed.contains(added)) << "the teacher with no role is counted among the Teachers";
    EXPECT_EQ(listed, dashboard);
    EXPECT_EQ(test::run(api.get(u"/api/erp/staff/summary"_s))["teaching"], Json(qint64(listed.size())));
    // every seeded role is one the form offers
    static const QStringList formRoles{u"Teacher"_s, u"Admin"_s, u"Librarian"_s, u"Accountant"_s, u"HR"_s, u"Support Staff"_s};
    for (const Json &row : rows) {
      if (qs(row["id"]) == added) continue;
      const Json role = readField(row, u"profile.role"_s);
      EXPECT_TRUE(role.is_string() && formRoles.contains(qs(role))) << row.dump();
    }
  }
}

// The Dashboard and HR → Overview count one staff and one teaching staff figure, the staff now: a
// teacher whose leaving is completed is on neither, while HR → Overview still lists her record.
TEST_F(OneFigureE2e, ACompletedLeaverCountsOnNoStaffFigure) {
  Desk &office = desk("principal");
  ApiClient &api = office.client();
  struct Figures {
    Json staff, teachers;
    QString employees, teaching, udise;
    size_t listed = 0;
  };
  const auto figures = [&] {
    Figures f;
    auto *dash = office.open(new home::DashboardScreen);
    auto *hr = office.open(new hr::HrOverview);
    bool dashed = false, hrLoaded = false;
    QObject::connect(dash, &LoadingScreen::loaded, [&] { dashed = true; });
    QObject::connect(hr, &LoadingScreen::loaded, [&] { hrLoaded = true; });
    EXPECT_TRUE(waitUntil([&] { return dashed && hrLoaded && !dash->figures().busy && !hr->busy(); }));
    if (dash->figures().overview) f.staff = (*dash->figures().overview)["staff"];
    if (dash->figures().teachers) f.teachers = *dash->figures().teachers;
    f.employees = tileValue(hr, u"Total Employees"_s);
    f.teaching = tileValue(hr, u"Teaching Staff"_s);
    f.listed = hr->visible().size();
    delete dash;
    delete hr;
    KavrelApi kavrel(api);
    for (const QStringList &row : test::run(reports::udiseReport(kavrel, {})))
      if (row.value(1) == u"Teaching Staff"_s) f.udise = row.value(4);
    return f;
  };
  const Figures before = figures();
  // the control: with no leaver, the two pages agree as they stand
  ASSERT_TRUE(before.staff.is_number() && before.teachers.is_number());
  EXPECT_EQ(before.employees, QString::number(before.staff.get<qint64>()));
  EXPECT_EQ(before.teaching, QString::number(before.teachers.get<qint64>()));
  EXPECT_EQ(before.udise, before.teaching) << "the UDISE return counts other teaching staff";

  // a teacher leaves: recorded, accepted, cleared, settled and completed as the exits page sends them
  QString leaver;
  for (const Json &row : ApiClient::items(test::run(api.fresh().get(u"/api/erp/staff?limit=100"_s))))
    if (leaver.isEmpty() && row["user_id"].is_null() && qs(row["status"]) == u"active"_s && qs(row["designation"]) == u"Teacher"_s)
      leaver = qs(row["id"]);
  ASSERT_FALSE(leaver.isEmpty());
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  const auto exitsOpen = [&] { return ApiClient::items(test::run(api.fresh().get(u"/api/erp/hr/moves/exits"_s))).size(); };
  // a notice that is no whole number of days is refused, and nothing is recorded
  const size_t open = exitsOpen();
  for (const Json &notice : {Json("abc"), Json(30.5)}) {
    try {
      test::run(api.post(u"/api/erp/hr/moves/exits"_s, Json{{"staff_id", ss(leaver)}, {"kind", "resignation"}, {"submitted_on", ss(today)},
                                                           {"last_working_day", ss(today)}, {"notice_days", notice}}));
      ADD_FAILURE() << "a leaving was recorded with notice " << notice.dump();
    } catch (const ApiError &e) {
      EXPECT_EQ(e.status, 422);
      EXPECT_EQ(e.message, u"The notice period must be a whole number of days."_s);
    }
  }
  EXPECT_EQ(exitsOpen(), open);
  const Json made = test::run(api.post(u"/api/erp/hr/moves/exits"_s,
                                       Json{{"staff_id", ss(leaver)}, {"kind", "resignation"}, {"submitted_on", ss(today)},
                                            {"last_working_day", ss(today)}, {"notice_days", 0}}));
  const QString base = u"/api/erp/hr/moves/exits/"_s + qs(made["id"]);
  Json ticks = Json::array();
  for (const Json &item : made.value("clearance", Json::array())) ticks.push_back(Json{{"key", item["key"]}, {"done", true}});
  test::run(api.patch(base, Json{{"status", "accepted"}}));
  test::run(api.patch(base + u"/clearance"_s, Json{{"items", ticks}}));
  test::run(api.patch(base + u"/settlement"_s, Json{{"lines", Json::array()}}));
  ASSERT_EQ(test::run(api.post(base + u"/complete"_s, Json::object()))["status"], "completed");

  const Figures after = figures();
  EXPECT_EQ(after.staff, Json(before.staff.get<qint64>() - 1));
  EXPECT_EQ(after.teachers, Json(before.teachers.get<qint64>() - 1));
  EXPECT_EQ(after.employees, QString::number(before.staff.get<qint64>() - 1)) << "HR counts the leaver among its employees";
  EXPECT_EQ(after.teaching, QString::number(before.teachers.get<qint64>() - 1)) << "HR counts the leaver among its teachers";
  EXPECT_EQ(after.udise, after.teaching);
  EXPECT_EQ(after.listed, before.listed) << "her record stays on the roll's list";
  EXPECT_EQ(test::run(api.fresh().get(u"/api/erp/staff/summary"_s))["teaching"], after.teachers);
}

// The college's invoices were raised on days already past, though this semester's fall due ahead.
TEST_F(OneFigureE2e, TheCollegesInvoicesWereRaisedByToday) {
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  Desk &college = desk("college");
  const std::vector<Invoice> invoices = test::run(PaymentsApi(college.client()).allInvoices());
  ASSERT_FALSE(invoices.empty());
  for (const Invoice &inv : invoices) {
    ASSERT_TRUE(inv.createdAt.has_value()) << inv.id.toStdString();
    EXPECT_LE(inv.createdAt->left(10).toStdString(), today.toStdString()) << inv.id.toStdString();
  }
}

TEST_F(OneFigureE2e, AnInvoiceAndTheGstReportTellOneTax) {
  Desk &office = desk("principal");
  PaymentsApi payments(office.client());
  const std::vector<Invoice> invoices = test::run(payments.allInvoices());
  const auto transport = std::find_if(invoices.begin(), invoices.end(), [](const Invoice &i) {
    return i.title.startsWith(u"Transport Fee"_s) && i.status != u"cancelled" && i.dueDate;
  });
  ASSERT_NE(transport, invoices.end());
  const Json doc = test::run(payments.invoiceDocument(transport->id));
  const QString due = transport->dueDate->left(10);
  const Json report = test::run(office.client().get(u"/api/payments/gst-report?from="_s + due + u"&to="_s + due));
  const auto &lines = report["lines"];
  const auto line = std::find_if(lines.begin(), lines.end(), [&](const Json &l) { return l["invoice_no"] == doc["invoice_no"]; });
  ASSERT_NE(line, lines.end()) << doc["invoice_no"].dump();
  // the invoice prints the school's registration, and is a tax invoice with the report's tax
  EXPECT_EQ(doc["tax_invoice"], true);
  const Json &printed = doc["lines"][0];
  for (const char *key : {"taxable_value", "cgst", "sgst"}) EXPECT_EQ(paise(printed[key]), paise((*line)[key])) << key;
  EXPECT_EQ(paise(printed["amount"]), paise((*line)["total"]));
  EXPECT_EQ(printed["hsn_sac"], (*line)["hsn_sac"]);

  // and the report screen reads the same registration: switched on, with the invoice's GSTIN
  auto *screen = office.open(new fees_extra::GstReportScreen);
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled || screen->state() == LoadingScreen::State::error; }));
  const QStringList texts = shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"GSTIN "_s + qs(doc["school"]["gstin"]))) << texts.join(u" / "_s).toStdString();
  EXPECT_FALSE(texts.join(u' ').contains(u"GST is not switched on"_s));
}

TEST_F(OneFigureE2e, TheOfficeAndTheFamilySeeOneInvoiceOneLatenessAndOneNextDue) {
  Desk &parent = desk("parent");
  const std::vector<Invoice> family = test::run(PaymentsApi(parent.client()).myInvoices());
  ASSERT_FALSE(family.empty());
  Desk &student = desk("student");
  const std::vector<Invoice> own = test::run(PaymentsApi(student.client()).myInvoices());
  ASSERT_FALSE(own.empty());
  Desk &office = desk("principal");
  const QDate today = Clock::today();
  const QDateTime now = Clock::now();

  // every invoice of the child reads the same in the office and at home
  int late = 0;
  for (const Invoice &mine : own) {
    const auto fam = std::find_if(family.begin(), family.end(), [&](const Invoice &i) { return i.id == mine.id; });
    ASSERT_NE(fam, family.end()) << mine.title.toStdString();
    std::vector<Json> rows = ApiClient::items(test::run(office.client().get(u"/api/payments/invoices?limit=100&student_id="_s + *mine.studentId)));
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const Json &r) { return qs(r["id"]) == mine.id; });
    ASSERT_NE(at, rows.end());
    const Invoice desk = Invoice::fromJson(*at);
    for (const Invoice *other : {&*fam, &desk}) {
      EXPECT_EQ(paiseOf(fees::moneyOf(other->amount)), paiseOf(fees::moneyOf(mine.amount))) << mine.title.toStdString();
      EXPECT_EQ(paiseOf(fees::moneyOf(other->amountPaid)), paiseOf(fees::moneyOf(mine.amountPaid))) << mine.title.toStdString();
      EXPECT_EQ(other->dueDate, mine.dueDate);
      EXPECT_EQ(invoiceOverdue(*other, today), invoiceOverdue(mine, today)) << mine.title.toStdString();
    }
    // the office's billing marks the same invoices overdue
    EXPECT_EQ(fees::billingStatus(desk, now) == u"overdue", invoiceOverdue(mine, today)) << mine.title.toStdString();
    late += invoiceOverdue(mine, today);
  }
  // the demo child has a bill past its date; the family's invoice page marks it overdue
  ASSERT_GE(late, 1);
  const auto overdue = std::find_if(family.begin(), family.end(), [&](const Invoice &i) { return invoiceOverdue(i, today); });
  auto *page = parent.open(new fees::ParentInvoiceScreen(overdue->id, {}, QString()));
  ASSERT_TRUE(waitUntil([&] { return page->document().has_value() || page->state() == LoadingScreen::State::error; }));
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel *>(u"invoiceOverdue"_s) != nullptr; }));

  // "next due" is a date still ahead for both of them
  const fees::FeeTotals totals = fees::feeTotals(own, today);
  if (totals.nextDue) EXPECT_GE(QDate::fromString(totals.nextDue->left(10), Qt::ISODate), today);
  EXPECT_EQ(nextDueDate(family, today), nextDueDate(own, today));
  // the student's own total counts every invoice raised, a cancelled one too
  qint64 raised = 0;
  for (const Invoice &i : own) raised += paiseOf(fees::moneyOf(i.amount));
  EXPECT_EQ(paiseOf(totals.billed), raised);
}

TEST_F(OneFigureE2e, TheOfficeAndTheFamilyTellOneAverageScore) {
  Desk &student = desk("student");
  const std::vector<Json> mine = ApiClient::items(test::run(student.client().get(u"/api/lms/my-grades"_s)));
  const std::vector<Json> published = publishedResults(mine);
  ASSERT_FALSE(published.empty());
  const std::optional<home::ResultsSummary> home = home::performance(published, false);
  ASSERT_TRUE(home);

  // the child the student account is
  const std::vector<Invoice> own = test::run(PaymentsApi(student.client()).myInvoices());
  ASSERT_FALSE(own.empty());
  ASSERT_TRUE(own[0].studentId);
  const QString childId = *own[0].studentId;
  Desk &parent = desk("parent");
  const std::vector<Json> theirs = ApiClient::items(test::run(parent.client().get(u"/api/erp/guardians/me/children/"_s + childId + u"/grades"_s)));
  const std::optional<home::ResultsSummary> parents = home::performance(publishedResults(theirs), true);
  ASSERT_TRUE(parents);
  EXPECT_EQ(parents->overallPct, home->overallPct);

  Desk &office = desk("principal");
  const std::vector<Json> rows = ApiClient::items(test::run(office.client().get(u"/api/lms/results/by-student/"_s + childId)));
  const SessionRange range = sessionRange(std::nullopt, true);
  EXPECT_EQ(averageOf(publishedResults(resultsInSession(rows, range))), std::optional<int>(home->overallPct));
}

// The family's week is the school's timetable: the child's Monday is the principal's, and a period
// the principal changes reaches the student and the parent on their next read.
TEST_F(OneFigureE2e, TheFamilysWeekIsThePrincipalsTimetable) {
  Desk &student = desk("student");
  const Json profile = test::run(ErpApi(student.client()).myStudentProfile());
  const QString childId = qs(profile["student"]["id"]), section = qs(profile["student"]["section_id"]);
  Desk &parent = desk("parent");
  Desk &office = desk("principal");
  QHash<QString, QString> names;
  for (const Json &s : test::run(ErpApi(office.client()).subjects())) names.insert(qs(s["id"]), qs(s["name"]));
  // a Monday as "start subject" lines, breaks left out
  const auto monday = [](const std::vector<Json> &rows, const std::function<QString(const Json &)> &subject) {
    QStringList out;
    for (const Json &r : rows)
      if (r.value("day_of_week", Json(-1)) == Json(0) && r.value("is_break", Json(false)) != Json(true))
        out << qs(r["start_time"]) + u' ' + subject(r);
    out.sort();
    return out;
  };
  const auto officeRows = [&] { return test::run(ErpApi(office.client().fresh()).timetable(std::nullopt, section)); };
  const auto officeMonday = [&] { return monday(officeRows(), [&](const Json &r) { return names.value(qs(r["subject_id"])); }); };
  const auto named = [](const Json &r) { return qs(r["subject"]); };
  const auto expectFamilySees = [&](const QStringList &week) {
    const Json own = test::run(student.client().fresh().get(u"/api/erp/timetable/mine"_s));
    const Json child = test::run(parent.client().fresh().get(u"/api/erp/guardians/me/children/"_s + childId + u"/timetable"_s));
    EXPECT_EQ(monday(ApiClient::items(own), named), week);
    EXPECT_EQ(monday(ApiClient::items(child), named), week);
    ASSERT_FALSE(ApiClient::items(own).empty());
    EXPECT_EQ(qs(ApiClient::items(own).front()["section"]), u"Class 8-A"_s);
  };
  const QStringList before = officeMonday();
  ASSERT_FALSE(before.isEmpty());
  expectFamilySees(before);

  // the principal gives Monday's first period to another subject of the section
  const std::vector<Json> rows = officeRows();
  std::optional<Json> first;
  QSet<QString> taught;
  for (const Json &r : rows) {
    if (r.value("is_break", Json(false)) == Json(true)) continue;
    taught.insert(qs(r["subject_id"]));
    if (r.value("day_of_week", Json(-1)) == Json(0) && (!first || r["period_no"].get<int>() < (*first)["period_no"].get<int>())) first = r;
  }
  ASSERT_TRUE(first);
  taught.remove(qs((*first)["subject_id"]));
  ASSERT_FALSE(taught.isEmpty());
  test::run(office.client().patch(u"/api/erp/timetable/"_s + qs((*first)["id"]), Json{{"subject_id", ss(*taught.begin())}}));
  const QStringList after = officeMonday();
  ASSERT_NE(after, before);
  expectFamilySees(after);
}

// The college's home counts its own records: the students of its roll, its batches, the staff
// who teach its courses and the fees of its semester invoices.
TEST_F(OneFigureE2e, TheCollegesHomeCountsItsBatchesCoursesAndFees) {
  Desk &college = desk("college");
  ApiClient &api = college.client();
  const Json overview = test::run(api.get(u"/api/analytics/overview"_s));
  const Json finance = test::run(api.get(u"/api/analytics/finance"_s));
  qint64 students = 0, collected = 0, outstanding = 0;
  const std::vector<Json> batches = ApiClient::items(test::run(api.get(u"/api/erp/college/batches"_s)));
  for (const Json &b : batches) {
    students += b["students"].get<qint64>();
    const Json dues = test::run(api.get(u"/api/payments/college-fees/dues?batch_id="_s + qs(b["id"])));
    collected += paise(dues["collected"]);
    outstanding += paise(dues["outstanding"]);
  }
  ASSERT_EQ(students, 24);
  // and those admitted who wait for a batch
  students += test::run(api.get(u"/api/erp/college/overview"_s))["unassigned"].get<qint64>();
  ASSERT_EQ(students, 27);
  EXPECT_EQ(overview["students"], Json(students));
  // the students screen its figure opens lists those same students
  EXPECT_EQ(qint64(test::run(ErpApi(api).allStudents()).size()), students);
  EXPECT_EQ(overview["classes"], Json(qint64(batches.size())));
  ASSERT_GT(collected, 0);
  for (const Json *fees : {&overview["fees"], &finance}) {
    EXPECT_EQ(paise((*fees)["total_collected"]), collected);
    EXPECT_EQ(paise((*fees)["outstanding"]), outstanding);
  }

  // its teachers are the staff who teach its courses, as the dashboard and the staff summary count them
  QSet<QString> teaching;
  for (const Json &course : ApiClient::items(test::run(api.get(u"/api/erp/college/courses"_s))))
    for (const Json &b : ApiClient::items(test::run(api.get(u"/api/erp/college/courses/"_s + qs(course["id"]) + u"/teachers"_s))))
      for (const Json &t : b["teachers"]) teaching.insert(qs(t["id"]));
  ASSERT_GE(teaching.size(), 2);
  QSet<QString> counted;
  for (const StaffRecord &s : test::run(ErpApi(api).allStaff()))
    if (home::countsAsTeacher(s.designation)) counted.insert(s.id);
  EXPECT_EQ(counted, teaching);
  EXPECT_EQ(test::run(api.get(u"/api/erp/staff/summary"_s))["teaching"], Json(qint64(teaching.size())));
}

// The whole session, 1 April to 31 March, as the period pickers offer it.
std::pair<QString, QString> sessionDays() {
  const QDate today = Clock::today();
  const int first = today.month() >= 4 ? today.year() : today.year() - 1;
  return {QDate(first, 4, 1).toString(Qt::ISODate), QDate(first + 1, 3, 31).toString(Qt::ISODate)};
}

TEST_F(OneFigureE2e, TheOwnerDashboardBillsAndFindsOverdueWhatTheBillingDoes) {
  Desk &office = desk("principal");
  const auto [from, to] = sessionDays();
  const Json owner = test::run(office.client().get(u"/api/erp/ledger/owner?from="_s + from + u"&to="_s + to));
  const Json summary = test::run(office.client().get(u"/api/payments/summary"_s));
  const std::vector<Invoice> invoices = test::run(PaymentsApi(office.client()).allInvoices());
  // cancelled invoices, some with nothing paid, are what the two used to count differently
  ASSERT_TRUE(std::any_of(invoices.begin(), invoices.end(), [](const Invoice &i) { return i.status == u"cancelled"; }));
  const fees::BillingTotals billing = fees::billingTotals(invoices, Clock::now());
  const Json &collections = owner["collections"];
  EXPECT_EQ(paise(collections["billed"]), paise(summary["total_billed"]));
  EXPECT_EQ(paise(collections["collected"]), paise(summary["total_collected"]));
  EXPECT_EQ(paise(collections["overdue"]), qint64(std::llround(billing.overdueBalance * 100)));
}

// The fee income and the refunds in the books are what the fee desk took in and gave back, on the
// seeded books and after each way the desk records money.
TEST_F(OneFigureE2e, TheFeeDeskAndTheBooksTellOneCollectionAndOneRefundTotal) {
  Desk &office = desk("principal");
  ApiClient &api = office.client();
  const auto [from, to] = sessionDays();
  const QString today = Clock::today().toString(Qt::ISODate);
  struct Books {
    qint64 feeIncome = 0, refunds = 0, cash = 0, feeAccount = 0;
  };
  const auto books = [&, from = from, to = to] {
    Books b;
    // fresh: the family's online payment does not clear the office's cache
    const Json ie = test::run(api.fresh().get(u"/api/erp/ledger/income-expenditure?from="_s + from + u"&to="_s + to));
    for (const Json &row : ie["income"])
      if (row["group"] == "Fee income") b.feeIncome += paise(row["amount"]);
    for (const Json &row : ie["expenditure"])
      if (row["name"] == "Fee Refunds") b.refunds += paise(row["amount"]);
    for (const Json &a : ApiClient::items(test::run(api.fresh().get(u"/api/erp/ledger/accounts"_s)))) {
      if (a["name"] == "Cash in Hand") b.cash = paise(a["balance"]);
      if (a["name"] == "HDFC Bank - Fee Collection A/c") b.feeAccount = paise(a["balance"]);
    }
    return b;
  };
  // what the advance accounts paid back: out of Fees Received in Advance, not a fee refund, but
  // out of the same day's cash
  qint64 advanceBack = 0;
  for (const Json &a : test::run(api.get(u"/api/payments/imprest"_s))) {
    const Json statement = test::run(api.get(u"/api/payments/imprest/"_s + qs(a["student_id"])));
    for (const Json &e : statement["entries"])
      if (e["kind"] == "refund" && e["status"] != "cancelled" && qs(e["entry_date"]) >= from && qs(e["entry_date"]) <= to)
        advanceBack += paise(e["amount"]);
  }
  const auto agree = [&, from = from, to = to](const char *after) {
    const Books b = books();
    const Json summary = test::run(api.fresh().get(u"/api/payments/summary"_s));
    const Json dayBook = test::run(api.fresh().get(u"/api/payments/day-book?from="_s + from + u"&to="_s + to));
    // the fee income is the counter's and the admission office's fees taken before admission
    const Json seats = test::run(api.get(u"/api/erp/admission-payments"_s));
    EXPECT_EQ(b.feeIncome, paise(summary["total_collected"]) + paise(seats["total"])) << after;
    EXPECT_EQ(b.refunds + advanceBack, paise(dayBook["refunded"])) << after;
    EXPECT_GE(b.feeAccount, 0) << after;
    return b;
  };
  // the automatic entry of today the desk's record is posted as
  const auto posted = [&](const QString &reference) {
    const auto items = ApiClient::items(test::run(api.get(u"/api/erp/ledger/entries?source=automatic&from="_s + today + u"&to="_s + today +
                                                          u"&q="_s + encodeComponent(reference))));
    return items;
  };
  const Books seeded = agree("on the seeded books");
  ASSERT_GT(seeded.feeIncome, 0);

  PaymentsApi payments(api);
  std::vector<Invoice> open;
  for (const Invoice &i : test::run(payments.allInvoices()))
    if (fees::invoiceOwes(i) && fees::moneyOf(i.amount) - fees::moneyOf(i.amountPaid) >= 300) open.push_back(i);
  ASSERT_GE(open.size(), 3u);

  // ₹100 in cash at the counter: in the fee day book of today and in the books' cash
  const Json cash = test::run(api.post(u"/api/payments/invoices/"_s + open[0].id + u"/pay"_s, Json{{"amount", 100}, {"method", "cash"}}));
  const Json day = test::run(api.get(u"/api/payments/day-book?from="_s + today + u"&to="_s + today));
  bool inDayBook = false;
  for (const Json &d : day["days"])
    for (const Json &r : d["receipts"]) inDayBook = inDayBook || r["receipt_no"] == cash["receipt_no"];
  EXPECT_TRUE(inDayBook);
  const auto entry = posted(qs(cash["receipt_no"]));
  ASSERT_EQ(entry.size(), 1u);
  EXPECT_EQ(paise(entry[0]["amount"]), 10000);
  EXPECT_EQ(entry[0]["lines"][0]["account_name"], "Cash in Hand");
  EXPECT_EQ(agree("after a cash payment").cash, seeded.cash + 10000);

  // a payment online, which is the family's, and a cheque cleared
  ApiClient &family = desk("parent").client();
  const std::vector<Invoice> theirs = test::run(PaymentsApi(family).myInvoices());
  const auto owed = std::find_if(theirs.begin(), theirs.end(), [](const Invoice &i) { return fees::invoiceOwes(i); });
  ASSERT_NE(owed, theirs.end());
  const QString paidOnline = owed->id;
  const Json order = test::run(family.post(u"/api/payments/invoices/"_s + paidOnline + u"/create-order"_s));
  const Json online = test::run(family.post(u"/api/payments/invoices/"_s + paidOnline + u"/verify"_s,
                                            Json{{"order_id", order["order_id"]}, {"payment_id", "sim_" + order["order_id"].get<std::string>()}}));
  EXPECT_EQ(posted(qs(online["receipt_no"])).size(), 1u);
  agree("after an online payment");
  const Json cheque = test::run(api.post(u"/api/payments/cheques"_s, Json{{"invoice_id", ss(open[2].id)}, {"cheque_no", "448812"},
                                                                          {"bank_name", "Canara Bank"}, {"amount", 250},
                                                                          {"cheque_date", ss(today)}}));
  const Json cleared = test::run(api.post(u"/api/payments/cheques/"_s + qs(cheque["id"]) + u"/clear"_s, Json::object()));
  EXPECT_EQ(posted(qs(cleared["receipt_no"])).size(), 1u);
  agree("after a cheque cleared");

  // the cash payment taken back: the books undo it by a mirror entry
  test::run(api.post(u"/api/payments/payments/"_s + qs(cash["id"]) + u"/revert"_s));
  EXPECT_EQ(posted(qs(cash["receipt_no"])).size(), 2u);
  EXPECT_EQ(agree("after a payment reverted").cash, seeded.cash);

  // a refund requested, approved and paid out in cash
  const Json refund = test::run(api.post(u"/api/payments/refunds"_s, Json{{"invoice_id", ss(paidOnline)}, {"amount", 40}, {"method", "cash"},
                                                                          {"reason", "Paid twice"}}));
  test::run(api.patch(u"/api/payments/refunds/"_s + qs(refund["id"]), Json{{"status", "approved"}}));
  const Json paid = test::run(api.patch(u"/api/payments/refunds/"_s + qs(refund["id"]), Json{{"status", "paid"}}));
  EXPECT_EQ(posted(qs(paid["refund_no"])).size(), 1u);
  const Books after = agree("after a refund paid");
  EXPECT_EQ(after.refunds, seeded.refunds + 4000);
  EXPECT_EQ(after.cash, seeded.cash - 4000);
}

// The teacher's latest payslip is the newest month the office has run, with the office's net.
TEST_F(OneFigureE2e, TheTeachersLatestPayslipIsTheOfficesNewestMonth) {
  Desk &teacher = desk("teacher");
  const std::vector<Json> mine = test::run(TeacherApi(teacher.client()).myPayslips());
  ASSERT_GE(mine.size(), 2u);
  Desk &office = desk("principal");
  const std::vector<Json> runs = ApiClient::items(test::run(office.client().get(u"/api/erp/hr/payroll/runs"_s)));
  ASSERT_FALSE(runs.empty());
  const QString newest = qs(runs[0]["month"]);
  EXPECT_EQ(qs(mine[0]["month"]), newest);
  for (size_t i = 1; i < mine.size(); ++i) EXPECT_GT(qs(mine[i - 1]["month"]), qs(mine[i]["month"]));
  const std::vector<Json> slips =
      ApiClient::items(test::run(office.client().get(u"/api/erp/hr/payroll/payslips?limit=100&month="_s + newest)));
  const auto same = std::find_if(slips.begin(), slips.end(), [&](const Json &s) { return s["id"] == mine[0]["id"]; });
  ASSERT_NE(same, slips.end());
  EXPECT_EQ(paise((*same)["net"]), paise(mine[0]["net"]));
}

// The report's card, its download and the platform's line count the same invoices.
TEST_F(OneFigureE2e, TheReportsCardItsCsvAndThePlatformLineCountTheSameInvoices) {
  Desk &office = desk("principal");
  auto *reports = office.open(new home::QuickExports);
  ASSERT_TRUE(waitUntil([&] { return !reports->loading() && reports->data(); }));
  const home::FeeFigures card = home::feeFigures(*reports->data());
  const qint64 rows = home::feeCollectionRows(reports->data()->invoices).size();
  EXPECT_EQ(card.footer, QString::number(rows) + u" invoices"_s);

  Desk &platform = desk("superadmin");
  const Json summary = test::run(platform.client().get(u"/api/payments/summary"_s));
  const qint64 counted = summary["paid_count"].get<qint64>() + summary["partial_count"].get<qint64>() + summary["unpaid_count"].get<qint64>();
  EXPECT_EQ(counted, summary["invoices"].get<qint64>());
  const Json college = test::run(desk("college").client().get(u"/api/payments/summary"_s));
  EXPECT_EQ(summary["invoices"].get<qint64>(), rows + college["invoices"].get<qint64>());
}


// An account saved answers with the balance the chart of accounts lists for it.
TEST_F(OneFigureE2e, AnAccountSavedTellsTheBalanceTheChartLists) {
  Desk &office = desk("principal");
  const std::vector<Json> chart = ApiClient::items(test::run(office.client().get(u"/api/erp/ledger/accounts"_s)));
  const auto bank = std::find_if(chart.begin(), chart.end(), [](const Json &a) { return a["name"] == "State Bank of India - Current A/c"; });
  ASSERT_NE(bank, chart.end());
  ASSERT_NE(paise((*bank)["balance"]), paise((*bank)["opening_debit"]));
  const Json saved = test::run(office.client().patch(u"/api/erp/ledger/accounts/"_s + qs((*bank)["id"]), Json{{"name", (*bank)["name"]}}));
  EXPECT_EQ(paise(saved["balance"]), paise((*bank)["balance"]));
}

// The college teacher's Today counts the college's week: the periods of the courses they teach
// this semester, the batches those courses are taught to and the students of those batches.
TEST_F(OneFigureE2e, TheCollegeTeachersTodayCountsItsCoursesAndTimetable) {
  Desk &teacher = desk("college-teacher");
  ApiClient &api = teacher.client();
  auto *home = teacher.open(new teacher::TeacherHomeScreen);
  ASSERT_TRUE(waitUntil([&] { return home->snapshot().value("loaded", false) && !home->busy(); }));
  const Json s = home->snapshot();

  const QString me = qs(test::run(api.get(u"/api/erp/staff/me"_s))["id"]);
  const int today = Clock::today().dayOfWeek() - 1;
  qint64 weekly = 0, onToday = 0;
  QSet<QString> slots, batchesTaught;
  for (const Json &row : ApiClient::items(test::run(api.get(u"/api/erp/timetable?teacher_id="_s + me)))) {
    if (row.value("is_break", false)) continue;
    ++weekly;
    if (row["day_of_week"].get<int>() == today) ++onToday;
    slots.insert(qs(row["subject_id"]) + u'|' + qs(row["section_id"]));
  }
  // the week holds exactly the courses they teach this semester, in the batches they teach them
  QSet<QString> courses, titles;
  for (const Json &t : test::run(api.get(u"/api/erp/college/teaching/mine"_s)))
    // an elective nobody has chosen yet meets no one
    if (t["current"] == Json(true) && t["students"].get<qint64>() > 0) {
      courses.insert(qs(t["course_id"]) + u'|' + qs(t["batch_id"]));
      batchesTaught.insert(qs(t["batch_id"]));
      titles.insert(qs(t["title"]));
    }
  ASSERT_FALSE(courses.isEmpty());
  EXPECT_EQ(slots, courses);
  ASSERT_GT(weekly, 0);
  EXPECT_EQ(s["periodsWeek"], Json(weekly));
  EXPECT_EQ(s["periodsToday"], Json(onToday));
  EXPECT_EQ(s["classesTaught"], Json(qint64(batchesTaught.size())));
  qint64 students = 0;
  for (const Json &b : ApiClient::items(test::run(desk("college").client().get(u"/api/erp/college/batches"_s))))
    if (batchesTaught.contains(qs(b["id"]))) students += b["students"].get<qint64>();
  EXPECT_EQ(s["students"], Json(students));
  QSet<QString> listed;
  for (const Json &c : s["myClasses"]) listed.insert(qs(c["subject"]));
  EXPECT_EQ(listed, titles);
}

// The college student's home tells the college's own figures: the attendance of this semester's
// courses, those courses, the published results and the balance of their semester invoices.
TEST_F(OneFigureE2e, TheCollegeStudentsHomeTellsItsBatchsCoursesAttendanceAndFees) {
  Desk &student = desk("college-student");
  ApiClient &api = student.client();
  auto *home = student.open(new portals::StudentHomeScreen);
  ASSERT_TRUE(waitUntil([&] { return !home->busy() && !home->property("loading").toBool(); }));
  QTest::qWait(20);

  const Json attendance = test::run(api.get(u"/api/erp/college/attendance/mine"_s));
  double attended = 0, held = 0;
  for (const Json &c : attendance["courses"]) {
    attended += readNumber(c["attended"]).value_or(0);
    held += readNumber(c["held"]).value_or(0);
  }
  ASSERT_GT(held, 0);
  EXPECT_EQ(dashFigure(home, u"Attendance"_s), QString::number(std::llround(100 * attended / held)) + u'%');
  EXPECT_EQ(dashFigure(home, u"Enrolled subjects"_s), QString::number(attendance["courses"].size()));

  const Json record = test::run(api.get(u"/api/erp/college/results/mine"_s));
  double sum = 0;
  int graded = 0;
  for (const Json &sem : record["semesters"])
    for (const Json &c : sem["courses"])
      if (c["result"].is_object()) {
        sum += readNumber(c["result"]["percent"]).value_or(0);
        ++graded;
      }
  ASSERT_GT(graded, 0);
  EXPECT_EQ(dashFigure(home, u"Avg score"_s), QString::number(std::llround(sum / graded)) + u'%');

  // the office's dues of the student's batch hold the balance the home says is due
  const QString me = qs(test::run(ErpApi(api).myStudentProfile())["student"]["admission_no"]);
  ApiClient &office = desk("college").client();
  std::optional<Json> dues;
  for (const Json &b : ApiClient::items(test::run(office.get(u"/api/erp/college/batches"_s)))) {
    const Json batchDues = test::run(office.get(u"/api/payments/college-fees/dues?batch_id="_s + qs(b["id"])));
    for (const Json &row : batchDues["students"])
      if (qs(row["admission_no"]) == me) dues = row;
  }
  ASSERT_TRUE(dues);
  EXPECT_EQ(dashFigure(home, u"Fees due"_s), platformInr(readNumber((*dues)["balance"]).value_or(-1)));
  const qint64 invoices = qint64((*dues)["semesters"].size());
  EXPECT_TRUE(shownTexts(home).contains(u"Across "_s + QString::number(invoices) + (invoices == 1 ? u" invoice"_s : u" invoices"_s)))
      << shownTexts(home).join(u" / "_s).toStdString();
  // the greeting names the student's batch, from the week the college keeps for it
  EXPECT_TRUE(shownTexts(home).join(u" / "_s).contains(qs(record["student"]["batch"])));
}

// Each receipt is in the income account of its fee head: the books' examination, annual, transport
// and admission fees are what the desk took under those heads (admission with the admission
// office's fees), on the seeded books and after a payment of each.
TEST_F(OneFigureE2e, EachFeeReceiptIsInItsFeeHeadsIncomeAccount) {
  Desk &office = desk("principal");
  ApiClient &api = office.client();
  const auto [from, to] = sessionDays();
  const QHash<QString, QString> accountOf{{u"Examination Fee"_s, u"Examination Fees"_s}, {u"Annual Fee"_s, u"Annual Fees"_s},
                                          {u"Transport Fee"_s, u"Transport Fees"_s}, {u"Admission Fee"_s, u"Admission Fees"_s}};
  const auto books = [&, from = from, to = to] {
    QHash<QString, qint64> out;
    const Json ie = test::run(api.fresh().get(u"/api/erp/ledger/income-expenditure?from="_s + from + u"&to="_s + to));
    for (const Json &row : ie["income"])
      out[qs(row["name"])] += paise(row["amount"]);
    return out;
  };
  const auto desk = [&] {
    QHash<QString, qint64> out;
    for (int offset = 0;; offset += 500) {
      const auto page = ApiClient::items(test::run(api.fresh().get(u"/api/payments/payments?limit=500&offset="_s + QString::number(offset))));
      for (const Json &p : page)
        if (p["status"] == "success") out[accountOf.value(qs(p["invoice_title"]).section(u" — "_s, 0, 0), u"Tuition Fees"_s)] += paise(p["amount"]);
      if (page.size() < 500) break;
    }
    out[u"Admission Fees"_s] += paise(test::run(api.fresh().get(u"/api/erp/admission-payments"_s))["total"]);
    return out;
  };
  const auto agree = [&](const char *when) {
    const QHash<QString, qint64> b = books(), d = desk();
    for (const QString &account : {u"Examination Fees"_s, u"Annual Fees"_s, u"Transport Fees"_s, u"Admission Fees"_s})
      EXPECT_EQ(b.value(account), d.value(account)) << account.toStdString() << " " << when;
    return b;
  };
  const QHash<QString, qint64> seeded = agree("on the seeded books");
  ASSERT_GT(seeded.value(u"Examination Fees"_s), 0);
  ASSERT_GT(seeded.value(u"Annual Fees"_s), 0);

  // ₹100 on an examination fee at the counter
  const std::vector<Invoice> invoices = test::run(PaymentsApi(api).allInvoices());
  const auto exam = std::find_if(invoices.begin(), invoices.end(), [](const Invoice &i) {
    return i.title.startsWith(u"Examination Fee"_s) && fees::invoiceOwes(i) && fees::moneyOf(i.amount) - fees::moneyOf(i.amountPaid) >= 100;
  });
  ASSERT_NE(exam, invoices.end());
  test::run(api.post(u"/api/payments/invoices/"_s + exam->id + u"/pay"_s, Json{{"amount", 100}, {"method", "cash"}}));
  EXPECT_EQ(agree("after an examination fee paid").value(u"Examination Fees"_s), seeded.value(u"Examination Fees"_s) + 10000);

  // a seat confirmation taken by the admission office
  const std::vector<Json> enquiries = ApiClient::items(test::run(api.get(u"/api/erp/admissions?limit=5"_s)));
  ASSERT_FALSE(enquiries.empty());
  const Json seat = test::run(api.post(u"/api/erp/records/admission-payment"_s,
                                       Json{{"data", {{"application_id", enquiries[0]["id"]}, {"kind", "seat"}, {"amount", 2500}, {"method", "upi"},
                                                      {"reference", "UTR5512"}, {"receipt_no", "AR-2027-0901"}, {"status", "paid"},
                                                      {"paid_on", ss(Clock::today().toString(Qt::ISODate))}}}}));
  EXPECT_EQ(agree("after a seat payment").value(u"Admission Fees"_s), seeded.value(u"Admission Fees"_s) + 250000);
  // cancelled, it is undone in the books as it leaves the office's register
  test::run(api.patch(u"/api/erp/records/admission-payment/"_s + qs(seat["id"]), Json{{"data", {{"status", "cancelled"}}}}));
  EXPECT_EQ(agree("after the seat payment cancelled").value(u"Admission Fees"_s), seeded.value(u"Admission Fees"_s));
}

// The advance deposits the fee desk keeps are the books' fees received in advance, before and
// after a deposit and a charge.
TEST_F(OneFigureE2e, AdvanceDepositsAreTheBooksFeesReceivedInAdvance) {
  Desk &office = desk("principal");
  ApiClient &api = office.client();
  const auto held = [&] {
    qint64 sum = 0;
    for (const Json &a : test::run(api.fresh().get(u"/api/payments/imprest"_s))) sum += paise(a["balance"]);
    return sum;
  };
  const auto inBooks = [&] {
    for (const Json &a : ApiClient::items(test::run(api.fresh().get(u"/api/erp/ledger/accounts"_s))))
      if (a["name"] == "Fees Received in Advance") return -paise(a["balance"]); // a credit balance
    return qint64(-1);
  };
  const qint64 seeded = held();
  ASSERT_GT(seeded, 0);
  EXPECT_EQ(inBooks(), seeded);
  const Json accounts = test::run(api.get(u"/api/payments/imprest"_s));
  const QString student = qs(accounts[0]["student_id"]);
  test::run(api.post(u"/api/payments/imprest/"_s + student, Json{{"kind", "deposit"}, {"amount", 1500}, {"method", "cash"}}));
  test::run(api.post(u"/api/payments/imprest/"_s + student, Json{{"kind", "charge"}, {"amount", 400}, {"description", "Lab coat"}}));
  EXPECT_EQ(held(), seeded + 110000);
  EXPECT_EQ(inBooks(), held());
}

// The college parent reads the child's attendance as the child's own home tells it.
TEST_F(OneFigureE2e, TheCollegeParentSeesTheChildsOwnAttendance) {
  Desk &student = desk("college-student");
  auto *home = student.open(new portals::StudentHomeScreen);
  ASSERT_TRUE(waitUntil([&] { return !home->busy() && !home->property("loading").toBool(); }));
  QTest::qWait(20);
  const QString own = dashFigure(home, u"Attendance"_s);
  ASSERT_TRUE(own.endsWith(u'%')) << own.toStdString();
  const QString childId = qs(test::run(ErpApi(student.client()).myStudentProfile())["student"]["id"]);
  Desk &parent = desk("college-parent");
  const std::vector<Json> rows = test::run(ErpApi(parent.client()).childAttendance(childId));
  const std::optional<qint64> pct = portals::attendancePercent(rows);
  ASSERT_TRUE(pct);
  EXPECT_EQ(QString::number(*pct) + u'%', own);
}

// The dashboard's exam figures are the exams' mark sheets: each exam's share of the marks over
// every section, and a student the early warning names has the score and the overdue fees of
// the school's own marks and invoices.
TEST_F(OneFigureE2e, TheDashboardsExamFiguresAreTheMarkSheets) {
  Desk &office = desk("principal");
  ApiClient &api = office.client();
  QHash<QString, std::pair<double, double>> byExam, byStudent; // marks got, out of
  for (const Json &e : ApiClient::items(test::run(api.get(u"/api/erp/exams?limit=500"_s))))
    for (const Json &row : ApiClient::items(test::run(api.get(u"/api/erp/exams/"_s + qs(e["id"]) + u"/results"_s))))
      for (const Json &line : row["subjects"])
        if (line["marks_obtained"].is_number()) {
          for (auto *sum : {&byExam[qs(e["name"])], &byStudent[qs(row["student_id"])]}) {
            sum->first += line["marks_obtained"].get<double>();
            sum->second += line["max_marks"].get<double>();
          }
        }
  const auto pct = [](const std::pair<double, double> &p) { return std::round(1000.0 * p.first / p.second) / 10.0; };
  const Json academic = test::run(api.get(u"/api/analytics/academic"_s));
  ASSERT_EQ(academic["exam_performance"].size(), size_t(byExam.size()));
  double sum = 0;
  for (const Json &e : academic["exam_performance"]) {
    ASSERT_TRUE(byExam.contains(qs(e["title"]))) << e.dump();
    EXPECT_EQ(e["avg_pct"].get<double>(), pct(byExam.value(qs(e["title"])))) << e.dump();
    sum += e["avg_pct"].get<double>();
  }
  const Json overview = test::run(api.get(u"/api/analytics/overview"_s));
  EXPECT_DOUBLE_EQ(overview["exam_avg_pct"].get<double>(), std::round(sum / double(academic["exam_performance"].size()) * 10) / 10);

  const Json warning = test::run(api.get(u"/api/analytics/early-warning?limit=100000"_s));
  ASSERT_FALSE(warning["at_risk"].empty());
  const QDate today = Clock::today();
  for (const Json &row : warning["at_risk"]) {
    const QString id = qs(row["student_id"]);
    if (row["academics"].contains("avg_score")) EXPECT_EQ(row["academics"]["avg_score"].get<double>(), pct(byStudent.value(id))) << id.toStdString();
    qint64 overdue = 0;
    for (const Json &inv : ApiClient::items(test::run(api.get(u"/api/payments/invoices?limit=100&student_id="_s + id)))) {
      const Invoice i = Invoice::fromJson(inv);
      if (invoiceOverdue(i, today)) overdue += paiseOf(fees::moneyOf(i.amount)) - paiseOf(fees::moneyOf(i.amountPaid));
    }
    EXPECT_EQ(paise(row["finance"]["outstanding"]), overdue) << id.toStdString();
  }
}

// Amounts of invoice rows in paise: billed, paid and what is still owed.
struct RowSums {
  qint64 billed = 0, paid = 0, owed = 0, count = 0;
};
RowSums sumsOf(const std::vector<Json> &rows, bool leaveCancelled) {
  RowSums out;
  for (const Json &row : rows) {
    if (leaveCancelled && row["status"] == "cancelled") continue;
    const qint64 amount = paise(row["amount"]), paid = paise(row["amount_paid"]);
    out.billed += amount;
    out.paid += paid;
    out.owed += std::max<qint64>(0, amount - paid);
    ++out.count;
  }
  return out;
}

// Every page of a list read with a limit of 500.
std::vector<Json> everyRow(ApiClient &api, const QString &path) {
  std::vector<Json> out;
  for (int offset = 0;; offset += 500) {
    const Json reply = test::run(api.fresh().get(path + (path.contains(u'?') ? u"&"_s : u"?"_s) +
                                                 u"limit=500&offset="_s + QString::number(offset)));
    const std::vector<Json> page = ApiClient::items(reply);
    out.insert(out.end(), page.begin(), page.end());
    if (page.size() < 500) break;
  }
  return out;
}

// The college's billing lists the semester invoices its figures count, and a payment taken at
// its counter moves the list and the figures together.
TEST_F(OneFigureE2e, TheCollegesBillingListsTheInvoicesItsFiguresCount) {
  Desk &office = desk("college");
  ApiClient &api = office.client();
  const auto agree = [&](const char *when) {
    const std::vector<Json> rows = everyRow(api, u"/api/payments/invoices"_s);
    const Json summary = test::run(api.fresh().get(u"/api/payments/summary"_s));
    const RowSums sums = sumsOf(rows, true);
    EXPECT_GT(sums.count, 0) << when;
    EXPECT_EQ(summary["invoices"].get<qint64>(), sums.count) << when;
    EXPECT_EQ(paise(summary["total_billed"]), sums.billed) << when;
    EXPECT_EQ(paise(summary["total_collected"]), sums.paid) << when;
    EXPECT_EQ(paise(summary["outstanding"]), sums.owed) << when;
    // the receipts add up to the collection
    qint64 received = 0;
    for (const Json &p : everyRow(api, u"/api/payments/payments"_s))
      received += p["status"] == "success" ? paise(p["amount"]) : 0;
    EXPECT_EQ(received, sums.paid) << when;
    return rows;
  };
  const std::vector<Json> rows = agree("as seeded");

  auto *billing = office.open(new fees::BillingScreen);
  ASSERT_TRUE(waitUntil([&] {
    return (billing->model().rowCount() > 0 && !tileValue(billing, u"Invoices Issued"_s).isEmpty()) ||
           billing->error();
  }));
  ASSERT_FALSE(billing->error());
  EXPECT_EQ(tileValue(billing, u"Invoices Issued"_s), QString::number(rows.size()));
  EXPECT_EQ(billing->model().rowCount(), int(rows.size()));
  EXPECT_EQ(tileValue(billing, u"Total Fee Collection"_s),
            fees::compactMoney(double(sumsOf(rows, true).paid) / 100));

  // ₹100 in cash at the counter on a semester invoice still owed
  const auto owing = std::find_if(rows.begin(), rows.end(), [](const Json &r) {
    return paise(r["amount"]) - paise(r["amount_paid"]) >= 10000;
  });
  ASSERT_NE(owing, rows.end());
  const Json paid = test::run(api.post(u"/api/payments/invoices/"_s + qs((*owing)["id"]) + u"/pay"_s,
                                       Json{{"amount", 100}, {"method", "cash"}}));
  EXPECT_EQ(paise(paid["amount"]), 10000);
  const std::vector<Json> receipts =
      everyRow(api, u"/api/payments/payments?student_id="_s + qs((*owing)["student_id"]));
  EXPECT_TRUE(std::any_of(receipts.begin(), receipts.end(),
                          [&](const Json &p) { return p["receipt_no"] == paid["receipt_no"]; }));
  const std::vector<Json> after = agree("after a payment at the counter");
  const auto same =
      std::find_if(after.begin(), after.end(), [&](const Json &r) { return r["id"] == (*owing)["id"]; });
  ASSERT_NE(same, after.end());
  EXPECT_EQ(paise((*same)["amount_paid"]), paise((*owing)["amount_paid"]) + 10000);
  // more than is owed is refused, and nothing moves
  const qint64 left = paise((*same)["amount"]) - paise((*same)["amount_paid"]);
  int refused = 0;
  try {
    test::run(api.post(u"/api/payments/invoices/"_s + qs((*owing)["id"]) + u"/pay"_s,
                       Json{{"amount", double(left + 100) / 100}, {"method", "cash"}}));
  } catch (const ApiError &e) {
    refused = e.status;
  }
  EXPECT_EQ(refused, 422);
  agree("after a payment refused");
}

// A payment at the college's counter reaches that day's book, the college's books (cash against
// the fee head) and its collection figures; its Group Fee Analytics and Owner Dashboard count the
// semester invoices and payments its billing lists, for the period each shows.
TEST_F(OneFigureE2e, TheCollegesCounterPaymentReachesItsBooksAndEveryFigure) {
  Desk &office = desk("college");
  ApiClient &api = office.client();
  const std::vector<Json> before = everyRow(api, u"/api/payments/invoices"_s);
  const auto owing = std::find_if(before.begin(), before.end(), [](const Json &r) {
    return paise(r["amount"]) - paise(r["amount_paid"]) >= 10000;
  });
  ASSERT_NE(owing, before.end());
  const Json paid = test::run(api.post(u"/api/payments/invoices/"_s + qs((*owing)["id"]) + u"/pay"_s,
                                       Json{{"amount", 100}, {"method", "cash"}}));
  const QString day = qs(paid["created_at"]).left(10), onDay = u"?from="_s + day + u"&to="_s + day;
  const std::vector<Json> receipts = everyRow(api, u"/api/payments/payments"_s);

  // the day book holds that day's receipts as the receipts list has them, this one with its payer and head
  qint64 thatDay = 0, thatDayCount = 0;
  for (const Json &p : receipts)
    if (p["status"] == "success" && qs(p["created_at"]).startsWith(day)) {
      thatDay += paise(p["amount"]);
      ++thatDayCount;
    }
  const Json book = test::run(api.fresh().get(u"/api/payments/day-book"_s + onDay));
  EXPECT_EQ(book["receipt_count"].get<qint64>(), thatDayCount);
  EXPECT_EQ(paise(book["collected"]), thatDay);
  const Json *listed = nullptr;
  for (const Json &d : book["days"])
    for (const Json &r : d["receipts"])
      if (r["receipt_no"] == paid["receipt_no"]) listed = &r;
  ASSERT_TRUE(listed);
  EXPECT_EQ(paise((*listed)["amount"]), 10000);
  EXPECT_EQ((*listed)["student"], (*owing)["student_name"]);
  EXPECT_EQ((*listed)["for"], (*owing)["title"]);

  // the books: one receipt, cash in hand debited and the fee head's income credited
  std::map<std::string, std::string> typeOf;
  for (const Json &a : ApiClient::items(test::run(api.fresh().get(u"/api/erp/ledger/accounts"_s))))
    typeOf[a["id"].get<std::string>()] = a.value("acc_type", "");
  const Json ledgerDay = test::run(api.fresh().get(u"/api/erp/ledger/day-book"_s + onDay));
  int posted = 0;
  QString cashAccount;
  for (const Json &e : ledgerDay["entries"]) {
    if (e["reference"] != paid["receipt_no"]) continue;
    ++posted;
    ASSERT_EQ(e["lines"].size(), 2u);
    for (const Json &l : e["lines"]) {
      if (paise(l["debit"]) > 0) {
        cashAccount = qs(l["account_id"]);
        EXPECT_EQ(l["account_name"], "Cash in Hand");
        EXPECT_EQ(paise(l["debit"]), 10000);
      } else {
        EXPECT_EQ(typeOf[l["account_id"].get<std::string>()], "income") << l.dump();
        EXPECT_EQ(paise(l["credit"]), 10000);
      }
    }
  }
  EXPECT_EQ(posted, 1);
  // the cash book of that day takes in that day's cash receipts, and the receipt reports list that day's
  // receipts
  qint64 cashThatDay = 0;
  for (const Json &p : receipts)
    if (p["status"] == "success" && p["method"] == "cash" && qs(p["created_at"]).startsWith(day))
      cashThatDay += paise(p["amount"]);
  const Json cashBook =
      test::run(api.fresh().get(u"/api/erp/ledger/accounts/"_s + cashAccount + u"/ledger"_s + onDay));
  EXPECT_EQ(paise(cashBook["total_debit"]), cashThatDay);
  qint64 reported = 0;
  for (const Json &t : everyRow(api, u"/api/payments/transactions?date_from="_s + day + u"&date_to="_s + day))
    reported += paise(t["amount"]);
  EXPECT_EQ(reported, thatDay);

  // the collection figures: the billing's list after the payment, its summary and its receipts agree
  const std::vector<Json> rows = everyRow(api, u"/api/payments/invoices"_s);
  const RowSums all = sumsOf(rows, true);
  const Json summary = test::run(api.fresh().get(u"/api/payments/summary"_s));
  EXPECT_EQ(paise(summary["total_collected"]), all.paid);
  EXPECT_EQ(paise(summary["outstanding"]), all.owed);
  EXPECT_EQ(all.paid, sumsOf(before, true).paid + 10000);
  const qint64 roll = test::run(api.fresh().get(u"/api/analytics/overview"_s))["students"].get<qint64>();
  EXPECT_GT(roll, 2);

  // what the billing's rows say of a period: the invoices of its days and what was paid on them
  struct Period {
    qint64 billed = 0, paid = 0, owed = 0;
  };
  const auto periodOf = [&](const QString &from, const QString &to) {
    Period p;
    for (const Json &r : rows) {
      const QString on = (r["due_date"].is_string() ? qs(r["due_date"]) : qs(r["created_at"])).left(10);
      if (r["status"] == "cancelled" || on < from || on > to) continue;
      p.billed += paise(r["amount"]);
      p.paid += paise(r["amount_paid"]);
    }
    p.owed = p.billed - p.paid;
    return p;
  };

  auto *group = office.open(new fees_extra::GroupFeesScreen);
  ASSERT_TRUE(waitUntil([&] { return !group->busy() && group->reply(); }));
  const Json &g = *group->reply();
  const Period gp = periodOf(qs(g["from"]), qs(g["to"]));
  EXPECT_GT(gp.billed, 0);
  EXPECT_EQ(paise(g["total"]["billed"]), gp.billed);
  // collected for a period is what was paid on its invoices: never more than it billed
  EXPECT_EQ(paise(g["total"]["collected"]), gp.paid);
  EXPECT_LE(gp.paid, gp.billed);
  EXPECT_EQ(paise(g["total"]["outstanding"]), gp.owed);
  EXPECT_EQ(g["total"]["students"].get<qint64>(), roll);
  EXPECT_EQ(tileValue(group, u"Billed"_s), inrExact(double(gp.billed) / 100));
  EXPECT_EQ(tileValue(group, u"Students"_s), QString::number(roll));

  auto *owner = office.open(new finance_ledger::OwnerDashboardScreen);
  ASSERT_TRUE(waitUntil([&] { return owner->reply() && !owner->ledgerBusy(); }));
  const Json &o = *owner->reply();
  const Period op = periodOf(qs(o["from"]), qs(o["to"]));
  EXPECT_GT(op.billed, 0);
  EXPECT_EQ(paise(o["collections"]["billed"]), op.billed);
  EXPECT_EQ(paise(o["collections"]["collected"]), op.paid);
  // the two screens of one period tell one collected figure
  EXPECT_EQ(qs(o["from"]), qs(g["from"]));
  EXPECT_EQ(paise(o["collections"]["collected"]), paise(g["total"]["collected"]));
  EXPECT_EQ(tileValue(group, u"Collected"_s), inrExact(double(op.paid) / 100));
  EXPECT_EQ(o["active_students"].get<qint64>(), roll);
  EXPECT_TRUE(shownTexts(owner).contains(inrPaise(double(op.paid) / 100) + u" of "_s +
                                         inrPaise(double(op.billed) / 100)))
      << shownTexts(owner).join(u" / "_s).toStdString();
}

// The college student's My Subjects lists the courses her home counts and her results name: her
// batch places her, as a section places a pupil of the school.
TEST_F(OneFigureE2e, TheCollegeStudentsSubjectsAreTheCoursesHerHomeCounts) {
  Desk &student = desk("college-student");
  auto *home = student.open(new portals::StudentHomeScreen);
  ASSERT_TRUE(waitUntil([&] { return !home->busy() && !home->property("loading").toBool(); }));
  QTest::qWait(20);
  const QString counted = dashFigure(home, u"Enrolled subjects"_s);
  ASSERT_FALSE(counted.isEmpty());
  ASSERT_NE(counted, u"0"_s);

  auto *mine = student.open(new courses::MyCoursesScreen);
  ASSERT_TRUE(waitUntil([&] { return mine->state() != LoadingScreen::State::loading && !mine->busy(); }));
  EXPECT_TRUE(mine->enrolled());
  const QStringList shown = shownTexts(mine);
  EXPECT_FALSE(shown.contains(u"Not placed in a class yet"_s)) << shown.join(u" / "_s).toStdString();
  EXPECT_EQ(QString::number(mine->courses().size()), counted);
  // the courses of this semester that her grade card lists
  QSet<QString> listed;
  for (const Json &c : mine->courses()) listed.insert(qs(c["code"]));
  const Json attendance = test::run(student.client().get(u"/api/erp/college/attendance/mine"_s));
  for (const Json &c : attendance["courses"]) EXPECT_TRUE(listed.contains(qs(c["code"]))) << c.dump();
  EXPECT_EQ(qsizetype(attendance["courses"].size()), listed.size());
}

// The college parent's figures of a child are the child's own invoices, as the child reads them.
TEST_F(OneFigureE2e, TheCollegeParentSeesTheChildsOwnInvoices) {
  Desk &student = desk("college-student");
  std::vector<Json> own;
  for (const Invoice &i : test::run(PaymentsApi(student.client()).myInvoices()))
    own.push_back(
        Json{{"amount", ss(i.amount)}, {"amount_paid", ss(i.amountPaid)}, {"status", ss(i.status)}});
  const RowSums mine = sumsOf(own, true);
  ASSERT_GT(mine.count, 0);
  const QString childId = qs(test::run(ErpApi(student.client()).myStudentProfile())["student"]["id"]);
  Desk &parent = desk("college-parent");
  const Json fees =
      test::run(parent.client().get(u"/api/erp/guardians/me/children/"_s + childId + u"/fees"_s));
  EXPECT_EQ(qint64(fees["invoices"].size()), mine.count);
  EXPECT_EQ(paise(fees["billed"]), mine.billed);
  EXPECT_EQ(paise(fees["paid"]), mine.paid);
  EXPECT_EQ(paise(fees["outstanding"]), mine.billed - mine.paid);
  // and the family's own invoice list holds the same ones
  const std::vector<Invoice> family = test::run(PaymentsApi(parent.client()).myInvoices());
  qint64 theirs = 0;
  for (const Invoice &i : family)
    theirs += i.studentId == childId;
  EXPECT_EQ(theirs, mine.count);
}

// Every student the college's office or teacher lists opens, as the record and as the profile
// page, and an edit from the list saves and reads back in the list, the record and the student's
// own login.
TEST_F(OneFigureE2e, EveryStudentTheCollegeListsOpensAndAnEditReadsBack) {
  Desk &office = desk("college");
  ApiClient &api = office.client();
  const std::vector<Json> rows = everyRow(api, u"/api/erp/students"_s);
  ASSERT_EQ(Json(qint64(rows.size())), test::run(api.get(u"/api/analytics/overview"_s))["students"]);
  for (const Json &row : rows) {
    const QString id = qs(row["id"]);
    const Json record = test::run(api.get(u"/api/erp/students/"_s + id));
    for (const char *key : {"first_name", "last_name", "admission_no", "section_id", "status"})
      EXPECT_EQ(record[key], row[key]) << id.toStdString() << ' ' << key;
    auto *page = office.open(new students::StudentProfileScreen(id));
    ASSERT_TRUE(waitUntil([&] { return page->state() == LoadingScreen::State::filled || page->error(); }));
    EXPECT_FALSE(page->error()) << id.toStdString();
    delete page;
  }
  // one waiting for a batch edits as the others do: the form sends no batch for it, and it stays in none
  const auto waiting = std::find_if(rows.begin(), rows.end(), [](const Json &r) { return r["section_id"].is_null(); });
  ASSERT_NE(waiting, rows.end());
  const QString waitingPath = u"/api/erp/students/"_s + qs((*waiting)["id"]);
  test::run(api.patch(waitingPath, Json{{"first_name", (*waiting)["first_name"]}, {"last_name", "Waiting"},
                                        {"roll_no", nullptr}, {"profile", Json{{"fatherName", "Some Father"}}}}));
  const Json waited = test::run(api.fresh().get(waitingPath));
  EXPECT_EQ(waited["last_name"], "Waiting");
  EXPECT_TRUE(waited["section_id"].is_null());
  EXPECT_EQ(waited["profile"]["fatherName"], "Some Father");

  // the teacher's list of the same students opens each one too
  Desk &teacher = desk("college-teacher");
  for (const Json &row : everyRow(teacher.client(), u"/api/erp/students"_s))
    EXPECT_EQ(test::run(ErpApi(teacher.client()).student(qs(row["id"])))["first_name"], row["first_name"]);

  // the student who signs in, so the login's own record is seen to follow
  Desk &student = desk("college-student");
  const QString own = qs(test::run(ErpApi(student.client()).myStudentProfile())["student"]["id"]);
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const Json &r) { return qs(r["id"]) == own; });
  ASSERT_NE(row, rows.end());
  const QString path = u"/api/erp/students/"_s + own;
  // what the edit form sends: names, gender, birth date, roll number, its own batch and the profile
  const Json edit{{"first_name", "Aditi"},
                  {"last_name", "Rao Menon"},
                  {"gender", "female"},
                  {"date_of_birth", "2006-02-11"},
                  {"roll_no", "7"},
                  {"section_id", (*row)["section_id"]},
                  {"profile", Json{{"fatherName", "Mohan Rao"}, {"contact", "9800000011"}}}};
  test::run(api.patch(path, edit));
  const auto expectEdited = [&](const char *when) {
    const Json record = test::run(api.fresh().get(path));
    const std::vector<Json> listed = everyRow(api, u"/api/erp/students"_s);
    const auto line =
        std::find_if(listed.begin(), listed.end(), [&](const Json &r) { return qs(r["id"]) == own; });
    ASSERT_NE(line, listed.end()) << when;
    for (const Json *r : {&record, &*line}) {
      for (const char *key : {"last_name", "gender", "date_of_birth", "roll_no", "section_id"})
        EXPECT_EQ((*r)[key], edit[key]) << when << ' ' << key;
      EXPECT_EQ((*r)["profile"]["fatherName"], "Mohan Rao") << when;
    }
    EXPECT_EQ(test::run(ErpApi(student.client().fresh()).myStudentProfile())["student"]["last_name"],
              "Rao Menon")
        << when;
  };
  expectEdited("after the edit");

  // a batch, or a standing other than the list's own active and inactive, is the batch page's to
  // change: refused with a sentence, nothing moves
  QString otherBatch;
  for (const Json &r : rows)
    if (r["section_id"].is_string() && r["section_id"] != (*row)["section_id"]) otherBatch = qs(r["section_id"]);
  ASSERT_FALSE(otherBatch.isEmpty());
  const std::vector<std::pair<Json, int>> refusals{
      {Json{{"section_id", ss(otherBatch)}, {"last_name", "Moved"}}, 422},
      {Json{{"status", "transferred"}, {"last_name", "Moved"}}, 409},
      {Json{{"first_name", " "}}, 422}};
  for (const auto &[body, status] : refusals) {
    int refused = 0;
    try {
      test::run(api.patch(path, body));
    } catch (const ApiError &e) {
      refused = e.status;
      EXPECT_FALSE(e.message.isEmpty());
    }
    EXPECT_EQ(refused, status) << body.dump();
  }
  expectEdited("after the refusals");
}

// The platform's invoice list counts the invoices its totals cover, by payment too; its console
// counts each school's roll as the school's home does; a school's members are the ones its page lists.
TEST_F(OneFigureE2e, ThePlatformsFiguresAreItsListsRows) {
  Desk &platform = desk("superadmin");
  ApiClient &api = platform.client();
  const Json summary = test::run(api.get(u"/api/payments/summary"_s));
  const std::vector<Json> rows = everyRow(api, u"/api/payments/invoices"_s);
  const RowSums sums = sumsOf(rows, false);
  EXPECT_EQ(sums.count, summary["invoices"].get<qint64>());
  EXPECT_EQ(sums.billed, paise(summary["total_billed"]));
  EXPECT_EQ(sums.owed, paise(summary["outstanding"]));
  for (const auto &[filter, key] :
       {std::pair{"paid", "paid_count"}, {"partial", "partial_count"}, {"unpaid", "unpaid_count"}}) {
    const Json page =
        test::run(api.get(u"/api/payments/invoices?limit=1&status_filter="_s + QString::fromLatin1(filter)));
    EXPECT_EQ(page["meta"]["total"], summary[key]) << filter;
  }

  const Json console = test::run(api.get(u"/api/analytics/platform"_s));
  qint64 roll = 0;
  for (const char *role : {"principal", "college"})
    roll += test::run(desk(role).client().get(u"/api/analytics/overview"_s))["students"].get<qint64>();
  EXPECT_EQ(console["students"], Json(roll));
  // its money tiles open the billing, which tells the same
  EXPECT_EQ(paise(console["revenue"]), paise(summary["total_collected"]));
  EXPECT_EQ(paise(console["outstanding"]), paise(summary["outstanding"]));

  TenancyApi tenancy(api);
  bool differs = false; // a school holds a membership that is not active
  qint64 everyMember = 0;
  for (const Json &school : test::run(tenancy.schools())) {
    const std::vector<Json> members = test::run(tenancy.schoolMembers(qs(school["id"])));
    for (const Json &m : members)
      differs = differs || m["status"] != "active";
    EXPECT_EQ(school["members"], Json(qint64(members.size()))) << qs(school["name"]).toStdString();
    everyMember += qint64(members.size());
  }
  EXPECT_TRUE(differs);
  // the platform report's members by role are those same members
  const Json report = test::run(api.post(u"/api/reports/generate"_s, Json{{"reportKey", "members_by_role"}}));
  qint64 byRole = 0;
  for (const Json &line : report["rows"])
    byRole += line["members"].get<qint64>();
  EXPECT_EQ(byRole, everyMember);
}

} // namespace

namespace {

// The answer's status and message, or 200 with its body.
struct Answer {
  int status = 200;
  QString message;
  Json body;
};
template <typename Call> Answer answerOf(Call &&call) {
  try {
    return {200, {}, test::run(call())};
  } catch (const ApiError &e) {
    return {e.status, e.message, Json()};
  }
}

// The Cash in Hand the books' automatic entries of the day moved, in paise.
qint64 booksCashOf(ApiClient &api, const QString &day) {
  qint64 cash = 0;
  for (const Json &e : ApiClient::items(test::run(
           api.fresh().get(u"/api/erp/ledger/entries?limit=500&source=automatic&from="_s + day + u"&to="_s + day))))
    for (const Json &l : e["lines"])
      if (l["account_name"] == "Cash in Hand") cash += paise(l["debit"]) - paise(l["credit"]);
  return cash;
}

} // namespace

// The Daily Collection holds what the admission office took, on the day it was paid, and what an
// advance account paid back; its cash to hand over is the cash the books took in that day.
TEST_F(OneFigureE2e, TheDailyCollectionHoldsTheAdmissionReceiptsAndTheAdvanceRefunds) {
  ApiClient &api = desk("accountant").client();
  const auto [from, to] = sessionDays();
  const Json seats = test::run(desk("principal").client().get(u"/api/erp/admission-payments?from="_s + from + u"&to="_s + to));
  QHash<QString, Json> paid;
  QString cancelledNo;
  for (const Json &p : seats["items"])
    if (p["status"] == "paid") paid.insert(qs(p["receipt_no"]), p);
    else cancelledNo = qs(p["receipt_no"]);
  ASSERT_GE(paid.size(), 10);
  ASSERT_FALSE(cancelledNo.isEmpty());

  const Json year = test::run(api.get(u"/api/payments/day-book?from="_s + from + u"&to="_s + to));
  qint64 taken = 0, count = 0;
  QString cashDay;
  for (const Json &d : year["days"])
    for (const Json &r : d["receipts"]) {
      EXPECT_NE(r["receipt_no"], ss(cancelledNo));
      if (r["source"] != "admission") continue;
      ++count;
      taken += paise(r["amount"]);
      const Json p = paid.value(qs(r["receipt_no"]));
      ASSERT_TRUE(p.is_object()) << r.dump();
      EXPECT_EQ(qs(d["date"]), qs(p["paid_on"]).left(10));
      EXPECT_EQ(r["student"], p["applicant_name"]);
      EXPECT_EQ(r["method"], p["method"]);
      EXPECT_EQ(paise(r["amount"]), paise(p["amount"]));
      if (r["method"] == "cash" && cashDay.isEmpty()) cashDay = qs(d["date"]);
    }
  EXPECT_EQ(count, paid.size());
  EXPECT_EQ(taken, paise(seats["total"]));
  // the export carries them
  const QList<QStringList> rows = fees_extra::dayBookRows(year);
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QStringList &row) { return paid.contains(row[1]); }));
  // a day the admission office took cash: the day's cash to hand over is the books' cash of the day
  ASSERT_FALSE(cashDay.isEmpty());
  const Json that = test::run(api.get(u"/api/payments/day-book?from="_s + cashDay + u"&to="_s + cashDay));
  EXPECT_EQ(paise(that["cash_in_hand"]), booksCashOf(api, cashDay)) << cashDay.toStdString();

  // an advance account: ₹300 in cash, ₹120 paid back in cash, the refund on today's Daily Collection
  const QString today = Clock::today().toString(Qt::ISODate);
  const QString student = qs(ApiClient::items(test::run(api.get(u"/api/payments/imprest"_s))).front()["student_id"]);
  const QString account = u"/api/payments/imprest/"_s + student;
  const auto todays = [&] { return test::run(api.fresh().get(u"/api/payments/day-book?from="_s + today + u"&to="_s + today)); };
  const Json before = todays();
  const qint64 booksBefore = booksCashOf(api, today);
  test::run(api.post(account, Json{{"kind", "deposit"}, {"amount", 300}, {"method", "cash"}}));
  const Json back = test::run(api.post(account, Json{{"kind", "refund"}, {"amount", 120}, {"method", "cash"}, {"description", "Term ended"}}));
  const Json after = todays();
  EXPECT_EQ(paise(after["refunded"]), paise(before["refunded"]) + 12000);
  EXPECT_EQ(paise(after["collected"]), paise(before["collected"]) + 30000);
  EXPECT_EQ(paise(after["cash_in_hand"]), paise(before["cash_in_hand"]) + 18000);
  EXPECT_EQ(paise(after["cash_in_hand"]) - paise(before["cash_in_hand"]), booksCashOf(api, today) - booksBefore);
  const Json &refunds = after["days"].back()["refunds"];
  ASSERT_FALSE(refunds.empty());
  EXPECT_EQ(refunds.back()["reason"], "Term ended");
  EXPECT_EQ(refunds.back()["student"], back["name"]);
  const QList<QStringList> exported = fees_extra::dayBookRows(after);
  EXPECT_TRUE(std::any_of(exported.begin(), exported.end(), [](const QStringList &row) { return row[3] == u"Term ended" && row[7] == u"120"; }));
}

// A deposit already spent from is not cancelled; once its charge is cancelled it is.
TEST_F(OneFigureE2e, ASpentAdvanceDepositIsNotCancelled) {
  ApiClient &api = desk("accountant").client();
  const QString student = qs(ApiClient::items(test::run(api.get(u"/api/payments/imprest"_s))).back()["student_id"]);
  const QString account = u"/api/payments/imprest/"_s + student;
  const qint64 held = paise(test::run(api.get(account))["balance"]);
  const auto newest = [](const Json &statement) { return qs(statement["entries"].back()["id"]); };
  const QString deposit = newest(test::run(api.post(account, Json{{"kind", "deposit"}, {"amount", 500}, {"method", "cash"}})));
  const QString charge =
      newest(test::run(api.post(account, Json{{"kind", "charge"}, {"amount", double(held) / 100 + 400}, {"description", "Art supplies"}})));
  const auto cancel = [&](const QString &id) {
    return answerOf([&] { return api.post(u"/api/payments/imprest/entries/"_s + id + u"/cancel"_s, Json{{"reason", "Entered twice"}}); });
  };
  const Answer refused = cancel(deposit);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.message.toStdString(), "₹400 of this deposit has been spent; cancel those charges first.");
  const Json still = test::run(api.fresh().get(account));
  EXPECT_EQ(paise(still["balance"]), 10000);
  EXPECT_EQ(still["entries"].back()["status"], "posted");
  // the charge cancelled first, the deposit goes, and the account holds what it held
  EXPECT_EQ(cancel(charge).status, 200);
  const Answer gone = cancel(deposit);
  ASSERT_EQ(gone.status, 200) << gone.message.toStdString();
  EXPECT_EQ(paise(gone.body["balance"]), held);
}

namespace {

// A student of the school without an approved concession, as the roll lists them.
Json rollStudentWithoutConcession(ApiClient &api) {
  QSet<QString> awarded;
  for (const Json &a : ApiClient::items(test::run(api.get(u"/api/payments/student-concessions?status=approved&limit=100"_s))))
    awarded.insert(qs(a["student_id"]));
  for (const Json &st : ApiClient::items(test::run(api.get(u"/api/erp/students?limit=50"_s))))
    if (!awarded.contains(qs(st["id"]))) return st;
  return Json();
}
QString studentWithoutConcession(ApiClient &api) { return qs(rollStudentWithoutConcession(api).value("id", Json(""))); }

Json billTitled(ApiClient &api, const QString &student, const QString &title) {
  for (const Json &i : ApiClient::items(test::run(api.fresh().get(u"/api/payments/invoices?limit=100&student_id="_s + student))))
    if (qs(i["title"]) == title) return i;
  return Json();
}

} // namespace

// A concession approved for a student reaches every bill raised for them after it, as the fee run
// takes it off; once withdrawn it reaches none, and bills already raised keep theirs.
TEST_F(OneFigureE2e, AnApprovedConcessionReachesEveryBillRaisedAfterIt) {
  ApiClient &api = desk("accountant").client();
  // a student holding the 10 % sibling concession and no other
  QHash<QString, int> held;
  for (const Json &a : ApiClient::items(test::run(api.get(u"/api/payments/student-concessions?status=approved&limit=100"_s))))
    ++held[qs(a["student_id"])];
  Json award;
  for (const Json &a : ApiClient::items(test::run(api.get(u"/api/payments/student-concessions?status=approved&limit=100"_s))))
    if (a["concession_name"] == "Sibling Concession" && held.value(qs(a["student_id"])) == 1) award = a;
  ASSERT_TRUE(award.is_object());
  const QString sibling = qs(award["student_id"]);
  const QString control = studentWithoutConcession(api);
  ASSERT_FALSE(control.isEmpty());
  const qint64 billedBefore = paise(test::run(api.get(u"/api/payments/summary"_s))["total_billed"]);

  // a fee item assigned to both, and a bill raised for each
  const Json item = test::run(api.post(u"/api/payments/fee-items"_s, Json{{"name", "Activity Fee — Term 3"}, {"amount", 4000}}));
  const Json assigned = test::run(api.post(u"/api/payments/fee-items/"_s + qs(item["id"]) + u"/assign"_s,
                                           Json{{"students", Json::array({Json{{"student_id", ss(sibling)}}, Json{{"student_id", ss(control)}}})}}));
  EXPECT_EQ(assigned["created"], 2);
  for (const QString &who : {sibling, control})
    test::run(api.post(u"/api/payments/invoices"_s, Json{{"student_id", ss(who)}, {"title", "Science Fair"}, {"amount", 750.5}}));
  const struct {
    QString student, title;
    qint64 amount, discount;
  } bills[] = {{sibling, u"Activity Fee — Term 3"_s, 360000, 40000}, {control, u"Activity Fee — Term 3"_s, 400000, 0},
               {sibling, u"Science Fair"_s, 67545, 7505},           {control, u"Science Fair"_s, 75050, 0}};
  for (const auto &b : bills) {
    const Json bill = billTitled(api, b.student, b.title);
    ASSERT_TRUE(bill.is_object()) << b.title.toStdString();
    EXPECT_EQ(paise(bill["amount"]), b.amount) << b.title.toStdString();
    EXPECT_EQ(paise(bill["discount"]), b.discount) << b.title.toStdString();
  }
  EXPECT_EQ(paise(test::run(api.fresh().get(u"/api/payments/summary"_s))["total_billed"]), billedBefore + 360000 + 400000 + 67545 + 75050);

  // withdrawn: the next bill asks its whole amount, the earlier ones keep theirs
  test::run(api.patch(u"/api/payments/student-concessions/"_s + qs(award["id"]), Json{{"status", "withdrawn"}}));
  test::run(api.post(u"/api/payments/invoices"_s, Json{{"student_id", ss(sibling)}, {"title", "Sports Day"}, {"amount", 500}}));
  const Json later = billTitled(api, sibling, u"Sports Day"_s);
  EXPECT_EQ(paise(later["amount"]), 50000);
  EXPECT_EQ(paise(later["discount"]), 0);
  EXPECT_EQ(paise(billTitled(api, sibling, u"Science Fair"_s)["discount"]), 7505);
}

// A concession for one fee takes off only the bills of that fee, and nothing off a fee run that
// no longer bills it.
TEST_F(OneFigureE2e, AConcessionForOneFeeTakesOffOnlyThatFee) {
  ApiClient &api = desk("accountant").client();
  const Json pupil = rollStudentWithoutConcession(api);
  ASSERT_TRUE(pupil.is_object());
  const QString student = qs(pupil["id"]);
  const Json component = test::run(api.post(u"/api/payments/fee-components"_s, Json{{"code", "ROBOTICS"}, {"name", "Robotics Club"}}));
  const Json type = test::run(api.post(u"/api/payments/fee-concessions"_s,
                                       Json{{"name", "Robotics Half"}, {"code", "ROBOHALF"}, {"kind", "discount"}, {"value_type", "percent"},
                                            {"value", 50}, {"component_id", component["id"]}, {"needs_approval", false}}));
  const Json award = test::run(api.post(u"/api/payments/students/"_s + student + u"/concessions"_s, Json{{"concession_id", type["id"]}}));
  ASSERT_EQ(award["status"], "approved");
  for (const char *title : {"Robotics Club — Term 3", "Library Fee"})
    test::run(api.post(u"/api/payments/invoices"_s, Json{{"student_id", ss(student)}, {"title", title}, {"amount", 2000}}));
  EXPECT_EQ(paise(billTitled(api, student, u"Robotics Club — Term 3"_s)["discount"]), 100000);
  EXPECT_EQ(paise(billTitled(api, student, u"Library Fee"_s)["discount"]), 0);

  // the fee switched off, the session's run bills the student without it
  test::run(api.patch(u"/api/payments/fee-components/"_s + qs(component["id"]), Json{{"is_active", false}}));
  const Json trial = test::run(api.post(u"/api/payments/fee-structures/generate"_s,
                                        Json{{"academic_year_id", award["academic_year_id"]}, {"dry_run", true}}));
  const QString name = QString(qs(pupil["first_name"]) + u' ' + qs(pupil.value("last_name", Json("")))).trimmed();
  qint64 rows = 0;
  for (const Json &row : trial["invoices"])
    if (qs(row["student_name"]) == name) {
      ++rows;
      EXPECT_EQ(paise(row["discount"]), 0) << row.dump();
    }
  EXPECT_GE(rows, 1) << name.toStdString();
}

// Money paid on a bill later cancelled stays collected on every figure that gives one, as it
// stays in the Day Book and the books; the cancelled bill's unpaid rest is owed no more.
TEST_F(OneFigureE2e, MoneyPaidOnACancelledBillStaysCollected) {
  const auto [from, to] = sessionDays();
  const QString today = Clock::today().toString(Qt::ISODate);
  struct Figures {
    qint64 billed = 0, collected = 0, outstanding = 0;
  };
  // the bill's student, and a classmate whose figures stay as they were: the owner dashboard's
  // class (its rows' outstanding summed) and student rows, or the college's batch dues
  struct Pupil {
    QString group, number, classmate;
  } pupil;
  struct Read {
    Figures summary, group, owner, klass, student, classmate;
    qint64 dayIn = 0, feeIncome = 0, valuePerAdmission = 0, students = 0;
  };
  const auto rowOf = [](const Json &rows, const QString &number) {
    for (const Json &row : rows)
      if (qs(row["admission_no"]) == number) return row;
    ADD_FAILURE() << "no row for " << number.toStdString();
    return Json::object();
  };
  const auto read = [&, from = from, to = to](ApiClient &api, bool school) {
    Read r;
    const Json s = test::run(api.fresh().get(u"/api/payments/summary"_s));
    r.summary = {paise(s["total_billed"]), paise(s["total_collected"]), paise(s["outstanding"])};
    const Json g = test::run(api.fresh().get(u"/api/payments/group/fees?from="_s + from + u"&to="_s + to))["total"];
    r.group = {paise(g["billed"]), paise(g["collected"]), paise(g["outstanding"])};
    r.dayIn = paise(test::run(api.fresh().get(u"/api/payments/day-book?from="_s + today + u"&to="_s + today))["collected"]);
    if (!school) {
      const Json dues = test::run(api.fresh().get(u"/api/payments/college-fees/dues?batch_id="_s + pupil.group));
      for (const Json &row : dues["students"]) r.klass.billed += paise(row["billed"]);
      r.klass.collected = paise(dues["collected"]);
      r.klass.outstanding = paise(dues["outstanding"]);
      for (auto [number, figures] : {std::pair{pupil.number, &r.student}, std::pair{pupil.classmate, &r.classmate}}) {
        const Json row = rowOf(dues["students"], number);
        *figures = {paise(row["billed"]), paise(row["paid"]), paise(row["balance"])};
      }
      return r;
    }
    const Json dash = test::run(api.fresh().get(u"/api/erp/ledger/owner?from="_s + from + u"&to="_s + to));
    const Json &o = dash["collections"];
    r.owner = {paise(o["billed"]), paise(o["collected"]), 0};
    r.valuePerAdmission = paise(dash["admissions"]["value_per_admission"]);
    r.students = dash["active_students"].get<qint64>();
    for (const Json &row : dash["classes"])
      if (qs(row["class_id"]) == pupil.group) r.klass = {paise(row["billed"]), paise(row["collected"]), 0};
    const Json rows = test::run(api.fresh().get(u"/api/erp/ledger/owner/class/"_s + pupil.group + u"?from="_s + from + u"&to="_s + to))["students"];
    for (const Json &row : rows) r.klass.outstanding += paise(row["outstanding"]);
    for (auto [number, figures] : {std::pair{pupil.number, &r.student}, std::pair{pupil.classmate, &r.classmate}}) {
      const Json row = rowOf(rows, number);
      *figures = {paise(row["billed"]), paise(row["paid"]), paise(row["outstanding"])};
    }
    const Json ie = test::run(api.fresh().get(u"/api/erp/ledger/income-expenditure?from="_s + from + u"&to="_s + to));
    for (const Json &row : ie["income"])
      if (row["group"] == "Fee income") r.feeIncome += paise(row["amount"]);
    return r;
  };
  // pays `paid` on the bill, then cancels it: `bill` is what it asked, `owed` what was still owed
  const auto payThenCancel = [&](ApiClient &api, const QString &invoice, qint64 owed, qint64 paid, bool school) {
    SCOPED_TRACE(invoice.toStdString());
    const Read before = read(api, school);
    test::run(api.post(u"/api/payments/invoices/"_s + invoice + u"/pay"_s, Json{{"amount", double(paid) / 100}, {"method", "cash"}}));
    const Read taken = read(api, school);
    test::run(api.patch(u"/api/payments/invoices/"_s + invoice + u"/cancel"_s, Json::object()));
    const Read after = read(api, school);
    for (const auto &[was, now] : {std::pair{before.summary, after.summary}, std::pair{before.group, after.group}}) {
      EXPECT_EQ(now.collected, was.collected + paid);
      EXPECT_EQ(now.outstanding, was.outstanding - owed);
      EXPECT_EQ(now.billed - now.collected, now.outstanding);
    }
    EXPECT_EQ(taken.summary.collected, after.summary.collected);
    EXPECT_EQ(after.dayIn, taken.dayIn);
    EXPECT_EQ(after.dayIn, before.dayIn + paid);
    // the class's or batch's figures and the student's own
    for (const auto &[was, now] : {std::pair{before.klass, after.klass}, std::pair{before.student, after.student}}) {
      EXPECT_EQ(now.collected, was.collected + paid);
      EXPECT_EQ(now.billed, was.billed - owed + paid);
      EXPECT_EQ(now.outstanding, was.outstanding - owed);
      EXPECT_EQ(now.billed - now.collected, now.outstanding);
    }
    EXPECT_EQ(after.classmate.billed, before.classmate.billed);
    EXPECT_EQ(after.classmate.collected, before.classmate.collected);
    EXPECT_EQ(after.classmate.outstanding, before.classmate.outstanding);
    if (!school) return;
    EXPECT_EQ(after.owner.collected, before.owner.collected + paid);
    EXPECT_EQ(after.owner.billed, before.owner.billed - owed + paid);
    // the session's year bills what its collection does, shared over the roll
    EXPECT_EQ(after.valuePerAdmission, std::llround(double(after.owner.billed) / double(after.students)));
    // the books keep the payment once and move nothing at the cancel
    EXPECT_EQ(taken.feeIncome, before.feeIncome + paid);
    EXPECT_EQ(after.feeIncome, taken.feeIncome);
  };

  // the school: ₹4,000 taken on a ₹9,000 bill due today
  ApiClient &office = desk("principal").client();
  const Json roll = rollStudentWithoutConcession(office);
  ASSERT_TRUE(roll.is_object());
  const QString student = qs(roll["id"]);
  for (const Json &se : ApiClient::items(test::run(office.get(u"/api/erp/sections?limit=500"_s))))
    if (se["id"] == roll["section_id"]) pupil.group = qs(se["class_id"]);
  ASSERT_FALSE(pupil.group.isEmpty());
  pupil.number = qs(roll["admission_no"]);
  for (const Json &st : ApiClient::items(test::run(office.get(u"/api/erp/students?limit=500&section_id="_s + qs(roll["section_id"])))))
    if (st["id"] != roll["id"] && st["status"] == "active") pupil.classmate = qs(st["admission_no"]);
  ASSERT_FALSE(pupil.classmate.isEmpty());
  const Json bill = test::run(office.post(u"/api/payments/invoices"_s, Json{{"student_id", ss(student)}, {"title", "Transport Fee — Term 2"},
                                                                            {"amount", 9000}, {"due_date", ss(today)}}));
  payThenCancel(office, qs(bill["id"]), 900000, 400000, true);

  // the college: part of a semester invoice still owed
  ApiClient &college = desk("college").client();
  Json open;
  for (const Json &i : ApiClient::items(test::run(college.get(u"/api/payments/invoices?limit=500"_s))))
    if ((i["status"] == "pending" || i["status"] == "overdue") && qs(i["due_date"]) >= from && qs(i["due_date"]) <= to &&
        paise(i["amount"]) > 200000)
      open = i;
  ASSERT_TRUE(open.is_object());
  const Json held = test::run(college.get(u"/api/erp/students/"_s + qs(open["student_id"])));
  pupil = {qs(held["section_id"]), qs(held["admission_no"]), {}};
  const Json batchDues = test::run(college.get(u"/api/payments/college-fees/dues?batch_id="_s + pupil.group));
  for (const Json &row : batchDues["students"])
    if (qs(row["admission_no"]) != pupil.number) pupil.classmate = qs(row["admission_no"]);
  ASSERT_FALSE(pupil.classmate.isEmpty());
  payThenCancel(college, qs(open["id"]), paise(open["amount"]), 100000, false);

  // the books still balance after the part-paid bill's cancel
  const Json trial = test::run(office.fresh().get(u"/api/erp/ledger/trial-balance?as_of="_s + today));
  EXPECT_EQ(trial["balanced"], true);
}
