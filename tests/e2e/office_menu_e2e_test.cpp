// Office staff's office menu against the stand-in: the demo accountant, whose designation gives the
// fee office, finds the fee pages in the module hub, opens the fee counter from there and records
// a payment; a teacher, whose designation gives no office page, has no office menu.
#include "core/api/payments_api.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/fees/collect_fee_screen.h"
#include "features/fees/fee_student_finder.h"
#include "features/shell/app_shell.h"
#include "features/shell/module_hub.h"
#include "features/shell/route_table.h"
#include "features/teacher/teacher_home_screen.h"
#include "support/fake_plugins.h"

#include <QLineEdit>
#include <QListWidget>

extern "C" void kavrel_register_features();

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class OfficeMenuE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    kavrel_register_features();
  }
  void TearDown() override {
    delete shell;
    SignedInTest::TearDown();
    // the stand-in has stopped: a read still out (the hub's probes) ends now, while its client lives
    test::settle();
    AppShell::hooks() = {};
    clearRoutesForTest();
    Plugins::resetForTest();
  }
  // The module hub the shell opens for the signed-in role, once the office access has come.
  ModuleHub *openHub() {
    shell = new AppShell(&window);
    shell->resize(window.size());
    shell->show();
    // the Today tab's desk first, so that its reads have ended when the test does
    teacher::TeacherHomeScreen *home = nullptr;
    if (!waitUntil([&] {
          home = shell->tabPage() ? shell->tabPage()->findChild<teacher::TeacherHomeScreen *>() : nullptr;
          return home && home->snapshot().value("loaded", false) && !home->busy();
        }))
      return nullptr;
    shell->openModules();
    const QFuture<void> office = app->access().refreshOffice();
    if (!waitUntil([&] { return office.isFinished(); })) return nullptr;
    return shell->findChild<ModuleHub *>();
  }
  static std::optional<TreePage> officePage(const std::vector<TreeGroup> &groups, const QString &path) {
    for (const TreeGroup &g : groups)
      for (const TreePage &p : g.pages)
        if (p.path == path) return p;
    return std::nullopt;
  }
  test::FakePlugins fakes;
  AppShell *shell = nullptr;
};

TEST_F(OfficeMenuE2e, TheAccountantRecordsAPaymentFromTheOfficeMenu) {
  // a student who owes something, as the principal's office sees it
  enterDemoSchool("principal");
  PaymentsApi office(*client);
  QString studentId, admissionNo;
  for (const Json &s : ApiClient::items(test::run(client->get(u"/api/erp/students?limit=40"_s)))) {
    for (const Invoice &inv : test::run(office.invoicesForStudent(qs(s["id"]))))
      if ((inv.status == u"pending" || inv.status == u"partial") && studentId.isEmpty()) {
        studentId = qs(s["id"]);
        admissionNo = qs(s["admission_no"]);
      }
    if (!studentId.isEmpty()) break;
  }
  ASSERT_FALSE(studentId.isEmpty());

  signIn("accountant", true);
  ModuleHub *hub = openHub();
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(waitUntil([&] { return officePage(hub->officeGroups(), u"/payments/student-fee"_s).has_value(); }));
  const std::vector<TreeGroup> groups = hub->officeGroups();
  // the designation's fee office and books, and nothing it does not give
  EXPECT_TRUE(officePage(groups, u"/billing"_s));
  EXPECT_FALSE(officePage(groups, u"/staff/exits"_s));
  EXPECT_FALSE(officePage(groups, u"/admissions"_s));
  // "fee" finds the office's fee pages
  hub->searchField()->setText(u"fee"_s);
  EXPECT_FALSE(hub->findChild<QWidget *>(u"hubNoMatch"_s));

  hub->openOffice(*officePage(groups, u"/payments/student-fee"_s));
  fees::CollectFeeScreen *counter = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (counter = shell->findChild<fees::CollectFeeScreen *>()) != nullptr; }));
  fees::FeeStudentFinder *finder = counter->finder();
  ASSERT_TRUE(waitUntil([&] { return !finder->loading(); }));
  finder->setCodeMode(true);
  finder->findChild<QLineEdit *>(u"finderCode"_s)->setText(admissionNo);
  test::run(finder->search());
  auto *found = finder->findChild<QListWidget *>(u"finderList"_s);
  ASSERT_EQ(found->count(), 1);
  Q_EMIT found->itemClicked(found->item(0));
  ASSERT_TRUE(waitUntil([&] { return !counter->loading() && !counter->lines().empty(); }));
  const double total = counter->collectTotal();
  ASSERT_GT(total, 0);
  auto collecting = counter->collect();
  ASSERT_TRUE(answerYes());
  test::run(std::move(collecting));
  ASSERT_TRUE(counter->lastReceipt().has_value()) << counter->message().value_or(QString()).toStdString();
  EXPECT_DOUBLE_EQ(counter->lastReceipt()->total(), total);
  ASSERT_TRUE(waitUntil([&] { return !counter->loading(); }));
  for (const Invoice &inv : test::run(office.invoicesForStudent(studentId)))
    if (inv.status != u"cancelled") {
      EXPECT_EQ(inv.status, u"paid") << inv.title.toStdString();
    }
}

TEST_F(OfficeMenuE2e, ATeacherWithoutGrantsHasNoOfficeMenu) {
  signIn("teacher", true);
  const Json reply = test::run(app->session().client.get(u"/api/erp/staff/me/office-access"_s));
  EXPECT_EQ(reply["modules"], Json::array());
  ModuleHub *hub = openHub();
  ASSERT_NE(hub, nullptr);
  EXPECT_TRUE(hub->officeGroups().empty());
}

} // namespace
