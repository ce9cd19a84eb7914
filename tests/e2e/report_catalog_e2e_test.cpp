// The report catalogue against the stand-in: the office opens its fee reports, exports one and
// schedules it, and sees both on the cards below; the platform administrator applies a saved
// template of the platform's reports.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/reports/analytics_screen.h"
#include "support/fake_plugins.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Opens the report screen as an office user or the platform administrator, drives it through its
// own methods and dialogs, and checks both the data it holds and the texts it shows. A test signs
// in first, then calls open(), which waits for the first report before handing the screen over.
// Later steps poll, because audit lines, templates and dialogs arrive after the call that causes
// them. Exports land in the fake share plugin, whose list TearDown empties.
class ReportCatalogE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
  }
  void TearDown() override { fakes.share->shared.clear(); }
  // Showing the screen starts its first report, so the user must be signed in by now. A timeout is
  // recorded as a failure, yet the screen is still returned. The tests delete it themselves at
  // their end.
  AnalyticsScreen *open(const QString &category, bool platform) {
    auto *screen = new AnalyticsScreen(category, u"Reports"_s, platform, &window);
    screen->resize(1280, 800);
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return screen->result().has_value() && !screen->generating(); }));
    return screen;
  }
  test::FakePlugins fakes;
};

TEST_F(ReportCatalogE2e, TheOfficeExportsAndSchedulesItsFeeReport) {
  signIn("principal");
  AnalyticsScreen *screen = open(u"fees"_s, false);
  ASSERT_EQ(screen->label(), u"Fees & Billing"_s);
  ASSERT_EQ(screen->selected(), u"fee_collection"_s);
  ASSERT_FALSE((*screen->result())["summary"].empty());

  test::run(screen->exportAs(u"csv"_s));
  ASSERT_FALSE(fakes.share->shared.empty());
  EXPECT_EQ(fakes.share->shared.back().fileName, u"Fee_collection_summary.csv"_s);
  // Both the action and the report key must match, so an export of some other report does not
  // satisfy the wait.
  EXPECT_TRUE(waitUntil([&] {
    for (const Json &e : screen->audit())
      if (e.value("action", "") == "report.export_csv" && e.value("report_key", "") == "fee_collection") return true;
    return false;
  }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"export_csv"_s); }));

  // The call stays pending until its dialog is answered, so its result is kept and awaited only
  // after the fields are filled and the button clicked. Waiting here would block the test before
  // the click.
  auto scheduling = screen->schedule();
  ASSERT_TRUE(waitUntil([&] { return window.findChild<QLineEdit *>(u"scheduleRecipients"_s) != nullptr; }));
  window.findChild<QLineEdit *>(u"scheduleName"_s)->setText(u"Fees for the bursar"_s);
  // The trailing comma leaves an empty second address, and the schedule must still be accepted.
  window.findChild<QLineEdit *>(u"scheduleRecipients"_s)->setText(u"bursar@school.in, "_s);
  window.findChild<QPushButton *>(u"scheduleConfirm"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return scheduling.isReady(); }));
  EXPECT_EQ(lastSnack(), u"Report scheduled"_s);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Fees for the bursar"_s); }));

  // a schedule the service refuses says why and adds nothing
  auto refused = screen->schedule();
  ASSERT_TRUE(waitUntil([&] { return window.findChild<QLineEdit *>(u"scheduleRecipients"_s) != nullptr; }));
  window.findChild<QLineEdit *>(u"scheduleRecipients"_s)->setText(u"not-an-address"_s);
  window.findChild<QPushButton *>(u"scheduleConfirm"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return refused.isReady(); }));
  EXPECT_EQ(lastSnack(), u"\"not-an-address\" is not an e-mail address."_s);
  delete screen;
}

// Every category of the hub opens on a report with rows of the demo school.
TEST_F(ReportCatalogE2e, EveryCategoryOpensFilled) {
  signIn("principal");
  AnalyticsScreen *screen = open(u"overview"_s, false);
  std::vector<QString> keys;
  for (const Json &c : screen->categories()) keys.push_back(qs(c.value("key", "")));
  ASSERT_GE(keys.size(), 10u);
  for (const QString &key : keys) {
    screen->openCategory(key);
    ASSERT_TRUE(waitUntil([&] { return !screen->generating(); })) << qPrintable(key);
    ASSERT_TRUE(screen->result()) << qPrintable(key) << " " << qPrintable(screen->generationError().value_or(QString()));
    EXPECT_FALSE((*screen->result())["rows"].empty()) << qPrintable(key);
  }
  delete screen;
}

TEST_F(ReportCatalogE2e, ThePlatformAppliesASavedTemplate) {
  // This app replaces the one the fixture held, so the scope is pointed at the new session before
  // any screen is opened under the window.
  app = std::make_unique<AppState>(AppState::Options{
      std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
  test::run(app->session().loginWithEmail(demoEmail("superadmin"), demoPassword(), false));
  scope->session = &app->session();
  scope->attach(&window);
  window.resize(1280, 800);
  window.show();
  AnalyticsScreen *screen = open(u"platform_overview"_s, true);
  ASSERT_EQ(screen->selected(), u"schools_by_plan"_s);
  EXPECT_TRUE(screen->findChild<KvPicker *>(u"reportCategory"_s));
  ASSERT_TRUE(waitUntil([&] { return !screen->templates().empty(); }));
  const Json premium = screen->templates().front();
  ASSERT_EQ(premium.value("name", ""), "Premium schools");
  screen->applyTemplate(premium);
  EXPECT_EQ(screen->values().value(u"plan"_s), u"premium"_s);
  // The result from open() is already there, so has_value() alone would pass at once; generating()
  // is what holds the wait for the filtered run.
  ASSERT_TRUE(waitUntil([&] { return screen->result().has_value() && !screen->generating(); }));
  ASSERT_FALSE((*screen->result())["rows"].empty());
  for (const Json &row : (*screen->result())["rows"]) EXPECT_EQ(row.value("plan", ""), "premium");
  // Comparing the whole dump also fails if any filter besides the plan was applied.
  EXPECT_EQ((*screen->result())["filtersApplied"].dump(), R"({"plan":"premium"})");
  delete screen;
}

} // namespace
