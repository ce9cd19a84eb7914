// The platform administrator's tenant console against the stand-in: the seeded tenants without
// the archived one, a school provisioned through the sheet with its sign-in shown once and the
// new row on the reloaded list, then that school suspended and shown so.
#include "core/app_state.h"
#include "core/session/secure_storage.h"
#include "core/values/platform_format.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/superadmin/new_school_sheet.h"
#include "features/superadmin/school_detail_screen.h"
#include "features/superadmin/school_scope.h"
#include "features/superadmin/schools_screen.h"
#include "support/fake_plugins.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::superadmin;

namespace {

QDialog *visibleDialog(const QString &name) {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

class PlatformSchoolsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("superadmin"), demoPassword(), false));
    // the platform account works from the platform itself, entered in no school
    ASSERT_TRUE(app->session().stage() == SessionStage::ready || app->session().stage() == SessionStage::needsSchool);
    scope->session = &app->session();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
    clearLastSnack();
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    test::settle();
    StandinTest::TearDown();
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope(&window);
};

TEST_F(PlatformSchoolsE2e, ProvisionASchoolThenSuspendItAndSeeBothOnTheList) {
  auto *screen = new SchoolsScreen(SchoolsMode::tenants, &window);
  screen->resize(1280, 800);
  screen->show();
  const auto ready = [&] { return screen->panel()->state() == LoadingScreen::State::filled && !screen->busy(); };
  ASSERT_TRUE(waitUntil(ready));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Kavrel Demo School"_s); }));
  QStringList shown = shownTexts(screen);
  EXPECT_TRUE(shown.contains(u"principal@demo.kavrel.example · Enterprise"_s));
  EXPECT_TRUE(shown.contains(u"Riverside Convent School"_s));
  EXPECT_FALSE(shown.contains(u"Old Town Primary"_s)); // archived: left out of the tenants

  auto adding = screen->addSchool();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"newSchoolSheet"_s) != nullptr; }));
  auto *sheet = static_cast<NewSchoolSheet *>(visibleDialog(u"newSchoolSheet"_s));
  sheet->field(u"schoolName"_s)->setText(u"Lakeside School"_s);
  sheet->field(u"adminEmail"_s)->setText(u"head@lakeside.example"_s);
  sheet->field(u"city"_s)->setText(u"Bhopal"_s);
  sheet->submitButton()->click();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"onceTextDialog"_s) != nullptr; }));
  QDialog *done = visibleDialog(u"onceTextDialog"_s);
  const QString signIn = done->findChild<QLabel *>(u"onceText"_s)->text();
  EXPECT_TRUE(signIn.startsWith(u"Sign-in: head@lakeside.example\nTemporary password: "_s)) << signIn.toStdString();
  done->findChild<QPushButton *>(u"done"_s)->click();
  test::run(std::move(adding));
  ASSERT_TRUE(waitUntil([&] { return ready() && shownTexts(screen).contains(u"Lakeside School"_s); }));
  EXPECT_TRUE(shownTexts(screen).contains(u"head@lakeside.example · Premium"_s));

  // the new login signs in with the password shown once
  const QString password = signIn.section(u"Temporary password: "_s, 1).section(u'\n', 0, 0);
  EXPECT_FALSE(password.isEmpty());
  EXPECT_TRUE(login(u"head@lakeside.example"_s, password).contains("access_token"));

  Json lakeside;
  for (const Json &s : screen->schools())
    if (s.value("slug", "") == "lakeside-school") lakeside = s;
  ASSERT_TRUE(lakeside.is_object());
  EXPECT_EQ(lakeside["members"], 1);
  screen->toggle(lakeside);
  test::settle(2);
  auto suspending = screen->suspendSelected();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"confirmDialog"_s) != nullptr; }));
  visibleDialog(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s)->click();
  test::run(std::move(suspending));
  EXPECT_EQ(lastSnack(), u"Suspended 1 tenant."_s);
  ASSERT_TRUE(waitUntil([&] { return ready() && shownTexts(screen).contains(u"head@lakeside.example · Premium · Suspended"_s); }));
}

// The header counts every member of a school, past the first page the service sends: the demo
// school's hundreds of families and staff, as many as the school list says.
TEST_F(PlatformSchoolsE2e, ASchoolsPageCountsEveryMemberNotTheFirstPage) {
  auto *list = new SchoolsScreen(SchoolsMode::tenants, &window);
  list->show();
  ASSERT_TRUE(waitUntil([&] { return list->panel()->state() == LoadingScreen::State::filled && !list->busy(); }));
  Json big;
  for (const Json &s : list->schools())
    if (s.value("members", Json(0)).is_number() && (big.is_null() || s["members"].get<qint64>() > big["members"].get<qint64>())) big = s;
  delete list;
  ASSERT_TRUE(big.is_object());
  const qint64 listed = big["members"].get<qint64>();
  ASSERT_GT(listed, 100);
  auto *page = new SchoolDetailScreen(big, SchoolsMode::tenants, &window);
  page->resize(1280, 800);
  page->show();
  const auto count = [&] { return page->findChild<QLabel *>(u"memberCount"_s)->text(); };
  ASSERT_TRUE(waitUntil([&] { return count() != u"—"_s; }));
  EXPECT_GE(count().toLongLong(), listed);
  EXPECT_EQ(qint64(page->members().size()), count().toLongLong());
}

// A school's page: outside the platform directory until a sync pulls it in, then its term form;
// a member added by e-mail shows on the reloaded list.
TEST_F(PlatformSchoolsE2e, ASchoolsPageSyncsItsTermAndShowsAnAddedMember) {
  auto *list = new SchoolsScreen(SchoolsMode::tenants, &window);
  list->show();
  ASSERT_TRUE(waitUntil([&] { return list->panel()->state() == LoadingScreen::State::filled && !list->busy(); }));
  Json demo;
  for (const Json &s : list->schools())
    if (s.value("slug", "") == "green-valley") demo = s;
  ASSERT_TRUE(demo.is_object());
  delete list;

  auto *page = new SchoolDetailScreen(demo, SchoolsMode::tenants, &window);
  page->resize(1280, 800);
  page->show();
  const auto count = [&] { return page->findChild<QLabel *>(u"memberCount"_s)->text(); };
  ASSERT_TRUE(waitUntil([&] { return count() != u"—"_s && page->findChild<QPushButton *>(u"syncServers"_s); }));
  const int before = count().toInt();
  EXPECT_EQ(before, 1);
  // rows drawn with the count show on the next turn of the loop
  EXPECT_TRUE(waitUntil([&] { return shownTexts(page).contains(u"Total members"_s); }));
  page->findChild<QPushButton *>(u"syncServers"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QPushButton *>(u"saveTerm"_s) != nullptr; }));
  EXPECT_EQ(lastSnack(), u"Every server synced."_s);

  auto adding = page->addMember();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"addMemberDialog"_s) != nullptr; }));
  QDialog *dialog = visibleDialog(u"addMemberDialog"_s);
  dialog->findChild<QLineEdit *>(u"memberEmail"_s)->setText(u"teacher@demo.kavrel.example"_s);
  auto *role = dialog->findChild<QComboBox *>(u"memberRole"_s);
  role->setCurrentIndex(role->findData(u"accountant"_s));
  dialog->findChild<QPushButton *>(u"add"_s)->click();
  test::run(std::move(adding));
  EXPECT_EQ(lastSnack(), u"teacher@demo.kavrel.example added as accountant."_s);
  ASSERT_TRUE(waitUntil([&] { return count() == QString::number(before + 1); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(page).contains(u"Arjun Mehta"_s); }));
}

// A plan saved on a school's page is the school's plan on every list the platform reads: the
// school list, its plan mix, the plans' school counts and the plan modules its members get. A
// plan or status saved as the school has it (a trial, dues, a college's missing plan) changes
// nothing; a plan that is none is refused by name; a principal changes no plan.
TEST_F(PlatformSchoolsE2e, APlanSavedOnASchoolsPageIsThePlanEveryListReads) {
  const auto schools = [&] { return ApiClient::items(test::run(app->client().fresh().get(u"/api/tenancy/schools"_s))); };
  const auto bySlug = [&](const char *slug) {
    for (const Json &s : schools())
      if (s.value("slug", "") == slug) return s;
    return Json();
  };
  const auto mixOf = [&](const char *plan) {
    Json list = Json::array();
    for (const Json &s : schools())
      if (s["status"] != "archived") list.push_back(s);
    for (const PlanShare &p : platformPlanMix(list))
      if (p.plan == QLatin1StringView(plan)) return p.count;
    return 0;
  };
  const auto onPlan = [&](const char *plan) {
    for (const Json &p : ApiClient::items(test::run(app->client().fresh().get(u"/api/cp/plans"_s))))
      if (p["code"] == plan) return p["schools"].get<qint64>();
    return qint64(-1);
  };
  const auto saveOnPage = [&](const Json &school, const QString &plan, const QString &status) {
    auto *page = new SchoolDetailScreen(school, SchoolsMode::tenants, &window);
    page->resize(1280, 800);
    page->show();
    EXPECT_TRUE(waitUntil([&] { return page->findChild<QPushButton *>(u"savePlan"_s) != nullptr; }));
    if (!plan.isEmpty()) page->setPlan(plan);
    if (!status.isEmpty()) page->setStatus(status);
    clearLastSnack();
    test::run(page->savePlan());
    const QString said = lastSnack();
    delete page;
    return said;
  };
  const qint64 premiumBefore = onPlan("premium"), basicBefore = onPlan("basic");
  const int mixBefore = mixOf("basic");
  EXPECT_EQ(saveOnPage(bySlug("green-valley"), u"basic"_s, {}), u"School updated"_s);
  EXPECT_EQ(bySlug("green-valley")["plan"], "basic");
  EXPECT_EQ(onPlan("premium"), premiumBefore - 1);
  EXPECT_EQ(onPlan("basic"), basicBefore + 1);
  EXPECT_EQ(mixOf("basic"), mixBefore + 1);

  // saved as they stand: the trial, the dues and the college's missing plan stay
  for (const char *slug : {"sunrise", "hill-view"}) {
    const Json before = bySlug(slug);
    EXPECT_EQ(saveOnPage(before, {}, {}), u"School updated"_s) << slug;
    EXPECT_EQ(bySlug(slug)["status"], before["status"]) << slug;
    EXPECT_EQ(bySlug(slug)["plan"], before["plan"]) << slug;
  }
  Json college;
  for (const Json &s : schools())
    if (s["institution_type"] == "college") college = s;
  ASSERT_TRUE(college.is_object());
  EXPECT_TRUE(college["plan"].is_null());
  EXPECT_EQ(saveOnPage(college, {}, {}), u"School updated"_s);
  EXPECT_TRUE(bySlug(qs(college["slug"]).toUtf8().constData())["plan"].is_null());
  // the platform puts a school on trial
  EXPECT_EQ(saveOnPage(bySlug("hill-view"), {}, u"trial"_s), u"School updated"_s);
  EXPECT_EQ(bySlug("hill-view")["status"], "trial");
  // a plan that is none is refused by name, and nothing changes
  const QString greenValley = qs(bySlug("green-valley")["id"]);
  const ApiError gold = failureOf(app->client().patch(u"/api/tenancy/schools/"_s + greenValley, Json{{"plan", "gold"}}));
  EXPECT_EQ(gold.status, 422);
  EXPECT_TRUE(gold.message.contains(u"gold"_s)) << gold.message.toStdString();
  EXPECT_EQ(bySlug("green-valley")["plan"], "basic");

  // the demo school's members get the modules of the plan it is on
  const Json demo = bySlug("kavreldemo");
  client->setToken(qs(login(demoEmail("principal"), demoPassword())["access_token"]));
  const auto modules = [&] {
    for (const Json &m : ApiClient::items(test::run(client->fresh().get(u"/api/tenancy/memberships/me"_s))))
      if (m["school_id"] == demo["id"]) return m["modules"];
    return Json("no membership");
  };
  EXPECT_TRUE(modules().is_null()); // enterprise: every module
  EXPECT_EQ(saveOnPage(demo, u"premium"_s, {}), u"School updated"_s);
  const Json premium = modules();
  ASSERT_TRUE(premium.is_array());
  EXPECT_NE(std::find(premium.begin(), premium.end(), Json("transport")), premium.end());
  EXPECT_EQ(std::find(premium.begin(), premium.end(), Json("hostel")), premium.end());

  // the principal changes no plan, and saves the one the school has
  const QString path = u"/api/tenancy/schools/"_s + qs(demo["id"]);
  EXPECT_EQ(failureOf(client->patch(path, Json{{"plan", "enterprise"}, {"status", "active"}})).status, 403);
  EXPECT_EQ(bySlug("kavreldemo")["plan"], "premium");
  EXPECT_EQ(test::run(client->patch(path, Json{{"plan", "premium"}, {"status", "active"}}))["status"], "active");
  EXPECT_EQ(failureOf(client->patch(path, Json{{"status", "trial"}})).status, 403); // a trial is the platform's to give
  EXPECT_EQ(bySlug("kavreldemo")["status"], "active");
}

} // namespace

namespace {

// Schools imported from a CSV file: one new login, one e-mail that already has a login, one
// address already taken and one row without an e-mail; the summary lists each and the list
// shows the two new schools.
class PlatformImportE2e : public PlatformSchoolsE2e {
protected:
  void SetUp() override {
    PlatformSchoolsE2e::SetUp();
    fakes = test::installFakePlugins();
  }
  void TearDown() override {
    Plugins::resetForTest();
    PlatformSchoolsE2e::TearDown();
  }
  test::FakePlugins fakes;
};

TEST_F(PlatformImportE2e, ImportedRowsAreCreatedOnceAndSummarised) {
  auto *screen = new SchoolsScreen(SchoolsMode::tenants, &window);
  screen->resize(1280, 800);
  screen->show();
  const auto ready = [&] { return screen->panel()->state() == LoadingScreen::State::filled && !screen->busy(); };
  ASSERT_TRUE(waitUntil(ready));

  // nothing is sent for a file without data rows or without names
  fakes.filePicker->nextFiles.push_back(PickedFile{u"empty.csv"_s, QByteArray("name,admin_email\n"), {}});
  test::run(screen->importCsv());
  EXPECT_EQ(lastSnack(), u"That CSV has no rows below the header."_s);
  fakes.filePicker->nextFiles.push_back(PickedFile{u"x.csv"_s, QByteArray("title,email\nA,a@b.in\n"), {}});
  test::run(screen->importCsv());
  EXPECT_EQ(lastSnack(), u"The CSV needs a \"name\" column. Columns: name, slug, plan, admin_email, admin_name."_s);

  const QByteArray csv = "Name,Admin Email,Plan\n"
                         "\"Hill View, Pune\", head@hillview.example ,BASIC\n"
                         "Second Demo,principal@demo.kavrel.example,\n"
                         "Green Valley,someone@gv.example,\n"
                         ",nobody@x.example,\n"
                         "No Mail School,,\n";
  fakes.filePicker->nextFiles.push_back(PickedFile{u"schools.csv"_s, csv, {}});
  auto importing = screen->importCsv();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"confirmDialog"_s) != nullptr; }));
  QDialog *ask = visibleDialog(u"confirmDialog"_s);
  EXPECT_TRUE(shownTexts(ask).contains(u"Create 4 school(s) from \"schools.csv\"?"_s));
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"onceTextDialog"_s) != nullptr; }));
  QDialog *summary = visibleDialog(u"onceTextDialog"_s);
  EXPECT_EQ(summary->windowTitle(), u"Imported 2 of 4"_s);
  const QString text = summary->findChild<QLabel *>(u"onceText"_s)->text();
  EXPECT_TRUE(text.startsWith(u"Sign-in details (shown once):\nHill View, Pune — head@hillview.example / "_s))
      << text.toStdString();
  EXPECT_TRUE(text.contains(
      u"\n\nSecond Demo — principal@demo.kavrel.example already had a login, so its password is unchanged\n\nFailed:\n"_s));
  EXPECT_TRUE(text.contains(u"Green Valley (The web address \"green-valley\" is already taken.)"_s)) << text.toStdString();
  EXPECT_TRUE(text.endsWith(u"\nNo Mail School (no valid admin_email column)"_s));
  summary->findChild<QPushButton *>(u"done"_s)->click();
  test::run(std::move(importing));
  EXPECT_FALSE(screen->importing());

  ASSERT_TRUE(waitUntil([&] { return ready() && shownTexts(screen).contains(u"Hill View, Pune"_s); }));
  EXPECT_TRUE(shownTexts(screen).contains(u"head@hillview.example · Basic"_s));
  int hills = 0;
  for (const Json &s : screen->schools())
    if (s.value("slug", "") == "hill-view-pune") ++hills;
  EXPECT_EQ(hills, 1);
}

} // namespace

namespace {

QStringList pickerRows() {
  QStringList names;
  QWidget *sheet = visibleDialog(u"schoolPickerSheet"_s);
  if (!sheet) return names;
  for (auto *row : sheet->findChildren<PlatformRow *>())
    if (!row->isHidden() && row->parentWidget()) names << row->accessibleName();
  return names;
}

PlatformRow *pickerRow(const QString &name) {
  for (auto *row : visibleDialog(u"schoolPickerSheet"_s)->findChildren<PlatformRow *>())
    if (row->accessibleName() == name) return row;
  return nullptr;
}

// The platform administrator acts in one school: nothing of the wrapped screen shows until a
// school is picked; the picker leaves archived schools out and searches slugs; picking the
// platform row leaves the school again.
TEST_F(PlatformSchoolsE2e, ScopedPageShowsItsScreenOnlyInsideAPickedSchool) {
  int built = 0;
  auto *page = new SchoolScopedPage(
      [&built](QWidget *) -> QWidget * {
        ++built;
        auto *l = new QLabel(u"wrapped"_s);
        l->setObjectName(u"wrapped"_s);
        return l;
      },
      u"post an announcement"_s, u"Announcements"_s, &window);
  page->resize(1280, 800);
  page->show();
  ASSERT_TRUE(waitUntil([&] { return shownTexts(page).contains(u"Pick a school to post an announcement."_s); }));
  EXPECT_TRUE(shownTexts(page).contains(u"Platform — no school chosen"_s));
  EXPECT_EQ(built, 0);

  page->findChild<QPushButton *>(u"chooseSchool"_s)->click();
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"schoolPickerSheet"_s) != nullptr; }));
  auto *picker = visibleDialog(u"schoolPickerSheet"_s)->findChild<SchoolPicker *>();
  ASSERT_TRUE(waitUntil([&] { return !picker->loading(); }));
  test::settle(2);
  QStringList rows = pickerRows();
  EXPECT_EQ(rows.value(0), u"Platform (no school)"_s);
  EXPECT_TRUE(rows.contains(u"Riverside Convent School"_s));
  EXPECT_FALSE(rows.contains(u"Old Town Primary"_s));
  EXPECT_TRUE(shownTexts(visibleDialog(u"schoolPickerSheet"_s)).contains(u"riverside · suspended"_s));
  visibleDialog(u"schoolPickerSheet"_s)->findChild<QLineEdit *>(u"pickerSearch"_s)->setText(u"GREEN-VAL"_s);
  test::settle(2);
  rows = pickerRows();
  ASSERT_EQ(rows.size(), 2) << rows.join(u", "_s).toStdString();
  const QString demo = rows[1];
  pickerRow(demo)->click();
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel *>(u"wrapped"_s) != nullptr; }));
  ASSERT_TRUE(app->session().enteredSchool());
  EXPECT_EQ(app->session().enteredSchool()->name, demo);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(page).contains(u"Acting in "_s + demo); }));
  EXPECT_EQ(built, 1);

  // the same school again takes a new token and builds the screen anew
  auto again = pickPlatformSchool(page);
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"schoolPickerSheet"_s) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return pickerRow(demo) != nullptr; }));
  pickerRow(demo)->click();
  test::run(std::move(again));
  EXPECT_EQ(built, 2);
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel *>(u"wrapped"_s) != nullptr; }));

  // back to the platform: the placeholder again
  auto picking = pickPlatformSchool(page);
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"schoolPickerSheet"_s) != nullptr; }));
  pickerRow(u"Platform (no school)"_s)->click();
  test::run(std::move(picking));
  EXPECT_FALSE(app->session().enteredSchool());
  EXPECT_TRUE(waitUntil([&] { return shownTexts(page).contains(u"Platform — no school chosen"_s); }));
  EXPECT_TRUE(waitUntil([&] { return page->screen() == nullptr && shownTexts(page).contains(u"Choose a school"_s); }));
}

} // namespace
