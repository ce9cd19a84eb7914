// Who reaches the school's pay against the stand-in: a teacher is refused every employee's bank,
// statutory and salary figures, the month's register, payslips and files, and cannot change
// another employee's salary account, while their own payslip screen still fills; the principal
// still reads and changes them. Office staff reach them once the principal's office grants give
// them the whole HR tree (one HR page opens that page alone), and lose them when an override of
// their own takes those away.
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/payroll/payroll_details_screen.h"
#include "features/teacher/teacher_payslips_screen.h"
#include "support/fake_plugins.h"

#include <QDate>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class HrAccessE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  // The employee's row of the payroll details as the principal reads them.
  Json detailsOf(const QString &staffId) {
    for (const Json &row : ApiClient::items(test::run(client->get(u"/api/erp/hr/payroll/details"_s))))
      if (textOf(row["staff_id"]) == staffId) return row;
    return Json();
  }
  test::FakePlugins fakes;
};

TEST_F(HrAccessE2e, ATeacherIsRefusedEveryonesPayAndKeepsTheirOwnPayslips) {
  // the principal, on the fixture's own client, keeps one colleague's salary account on file
  enterDemoSchool("principal");
  const std::vector<Json> roll = ApiClient::items(test::run(client->get(u"/api/erp/staff?limit=100"_s)));
  QString colleague; // one without a login: not the teacher who signs in below
  for (const Json &row : roll)
    if (colleague.isEmpty() && row["user_id"].is_null()) colleague = textOf(row["id"]);
  ASSERT_FALSE(colleague.isEmpty());
  const Json bank{{"account_no", "50100123456789"}, {"ifsc", "HDFC0001234"}, {"bank_name", "HDFC Bank"}};
  test::run(client->patch(u"/api/erp/hr/payroll/details/"_s + colleague,
                          Json{{"statutory", {{"pan", "ABCDE1234F"}}}, {"bank", bank}}));
  ASSERT_EQ(detailsOf(colleague)["bank"], bank);

  signIn("teacher");
  ApiClient &teacher = app->session().client;
  const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
  const QStringList office{u"/api/erp/hr/payroll/details"_s, u"/api/erp/hr/payroll/register?month="_s + month,
                            u"/api/erp/hr/payroll/payslips?month="_s + month, u"/api/erp/hr/payroll/files/bank?month="_s + month,
                            u"/api/erp/hr/payroll/lop?month="_s + month, u"/api/erp/hr/payroll/runs"_s, u"/api/erp/hr/summary"_s,
                            u"/api/erp/hr/leave"_s, u"/api/erp/hr/loans"_s, u"/api/erp/hr/pay/scales"_s, u"/api/erp/hr/pay/revisions"_s};
  for (const QString &path : office)
    EXPECT_EQ(failureOf(teacher.fresh().get(path)).status, 403) << path.toStdString();
  const Json otherBank{{"account_no", "99999999999"}, {"ifsc", "SBIN0000001"}, {"bank_name", "Elsewhere"}};
  EXPECT_EQ(failureOf(teacher.patch(u"/api/erp/hr/payroll/details/"_s + colleague, Json{{"bank", otherBank}})).status, 403);
  EXPECT_EQ(failureOf(teacher.patch(u"/api/erp/staff/"_s + colleague, Json{{"profile", {{"bank", otherBank}}}})).status, 403);
  EXPECT_EQ(failureOf(teacher.post(u"/api/erp/hr/payroll/runs"_s, Json{{"month", ss(month)}})).status, 403);
  // the staff roll still lists colleagues, without their pay
  for (const Json &row : ApiClient::items(test::run(teacher.fresh().get(u"/api/erp/staff?limit=100"_s)))) {
    const Json profile = row.value("profile", Json::object());
    for (const char *key : {"bank", "statutory", "payroll"}) EXPECT_FALSE(profile.contains(key)) << key;
  }

  // the office's screen shows the refusal and no one's account
  auto *details = new payroll_hr::PayrollDetailsScreen(&window);
  details->resize(1280, 800);
  details->show();
  ASSERT_TRUE(waitUntil([&] { return details->state() == LoadingScreen::State::error; }));
  EXPECT_TRUE(details->rows().empty());
  EXPECT_FALSE(shownTexts(details).join(u'\n').contains(u"50100123456789"_s));

  // the teacher's own payslips still open
  auto *mine = new teacher::TeacherPayslipsScreen(&window);
  mine->resize(1280, 800);
  mine->show();
  ASSERT_TRUE(waitUntil([&] { return mine->state() == LoadingScreen::State::filled; }));
  EXPECT_FALSE(mine->payslips().empty());

  // and nothing the teacher sent changed the colleague's account
  EXPECT_EQ(detailsOf(colleague)["bank"], bank);
}

TEST_F(HrAccessE2e, OfficeStaffReachThePayOnlyWhileTheirGrantsGiveThemHr) {
  enterDemoSchool("principal"); // the fixture's client writes the grants
  const auto designations = [](const char *accountant) {
    return Json{{"value",
                 {{"designations", Json::array({Json{{"id", 1}, {"name", "Teacher"}, {"type", "Others"}, {"granted", {"home", "salary"}}},
                                                Json{{"id", 8}, {"name", "Accountant"}, {"type", "Others"}, {"granted", {"fees", accountant}}}})}}}};
  };
  const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
  const QStringList office{u"/api/erp/hr/payroll/details"_s, u"/api/erp/hr/payroll/register?month="_s + month, u"/api/erp/hr/summary"_s};
  const auto statuses = [&](ApiClient &c) {
    QList<int> out;
    for (const QString &path : office) {
      try {
        test::run(c.fresh().get(path));
        out << 200;
      } catch (const ApiError &e) {
        out << e.status;
      }
    }
    return out;
  };
  const QList<int> answered{200, 200, 200}, refused{403, 403, 403};

  // nothing granted yet: the accountant is refused like any teacher, and cannot grant themselves
  test::run(client->put(u"/api/erp/settings/designation_privileges"_s, designations("fees::/billing")));
  signIn("accountant");
  EXPECT_EQ(statuses(app->session().client), refused);
  EXPECT_EQ(failureOf(app->session().client.put(u"/api/erp/settings/designation_privileges"_s,
                                                designations("employee"))).status, 403);
  const QString accountantStaff = textOf(test::run(app->session().client.get(u"/api/erp/staff/me"_s))["id"]);

  // one page of the HR tree opens that page and not the pay
  test::run(client->put(u"/api/erp/settings/designation_privileges"_s, designations("employee::/staff/exits")));
  EXPECT_EQ(statuses(app->session().client), refused);
  EXPECT_NO_THROW(test::run(app->session().client.fresh().get(u"/api/erp/hr/moves/exits"_s)));

  // the principal gives the accountants' designation the whole HR tree
  test::run(client->put(u"/api/erp/settings/designation_privileges"_s, designations("employee")));
  EXPECT_EQ(statuses(app->session().client), answered);
  bool bankShown = false;
  for (const Json &row : ApiClient::items(test::run(app->session().client.fresh().get(u"/api/erp/staff?limit=100"_s))))
    bankShown = bankShown || row.value("profile", Json::object()).contains("payroll");
  EXPECT_TRUE(bankShown) << "the office's staff roll carries the pay";

  // a teacher, whose designation has no HR page, stays refused
  signIn("teacher");
  EXPECT_EQ(statuses(app->session().client), refused);

  // an override for the accountant's own record wins over the designation
  test::run(client->put(u"/api/erp/settings/employee_privileges"_s,
                        Json{{"value", {{"employees", Json::array({Json{{"id", ss(accountantStaff)}, {"granted", {"fees"}}}})}}}}));
  signIn("accountant");
  EXPECT_EQ(statuses(app->session().client), refused);
}

} // namespace
