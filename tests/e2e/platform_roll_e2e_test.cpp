// The platform administrator against the stand-in, entered in no school: a student of the roll
// edited and then read back on the record page with its school and guardians, the college's own
// roll listed, counted, edited and deleted through the platform's roll, an employee on
// leave edited without losing the leave, and a plan's new price saved and shown on the plans.
#include "core/api/analytics_api.h"
#include "core/app_state.h"
#include "core/records/dataset_rows.h"
#include "core/session/secure_storage.h"
#include "e2e/desk_client.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/loading_panel.h"
#include "features/superadmin/plan_editor_screen.h"
#include "features/superadmin/plans_screen.h"
#include "features/superadmin/platform_roll_screens.h"
#include "features/superadmin/platform_staff_screens.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::superadmin;

namespace {

class PlatformRollE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("superadmin"), demoPassword(), false));
    scope->session = &app->session();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    test::settle();
    StandinTest::TearDown();
  }
  static Json firstRowOf(ApiClient &api, const QString &path) {
    const std::vector<Json> rows = ApiClient::items(test::run(api.fresh().get(path)));
    return rows.empty() ? Json() : rows.front();
  }
  Json firstRow(const QString &path) { return firstRowOf(app->session().client, path); }
  template <typename S> S *show(S *s) {
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    test::settle(2);
    return s;
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope(&window);
};

TEST_F(PlatformRollE2e, AStudentEditedAcrossSchoolsReadsBackOnItsRecord) {
  // the roll spans schools: every row names its school
  const Json row = firstRow(u"/api/erp/students?limit=5"_s);
  ASSERT_TRUE(row.is_object());
  EXPECT_FALSE(textOf(row.value("school_name", Json(""))).isEmpty());

  auto *form = show(new PlatformStudentFormScreen(row));
  form->findChild<QLineEdit *>(u"last_name"_s)->setText(u"Platformson"_s);
  test::run(form->save());
  EXPECT_TRUE(form->errorText().isEmpty());

  auto *record = show(new PlatformStudentDetailScreen(row));
  ASSERT_TRUE(waitUntil([&] { return !record->loading(); }));
  test::settle(2);
  const QStringList shown = shownTexts(record);
  EXPECT_TRUE(shown.contains(textOf(row["first_name"]) + u" Platformson"_s));
  EXPECT_TRUE(shown.contains(textOf(row["school_name"])));
  EXPECT_FALSE(shown.contains(u"Could not refresh this record — showing the version from the list."_s));
  bool guardians = false;
  for (const QString &t : shown) guardians = guardians || t.startsWith(u"Guardians ("_s);
  EXPECT_TRUE(guardians);
}

// The college keeps its students on its own roll: the platform's roll lists every one of them, as
// many as the platform's figures count, and its record, edit and delete act on the college's own
// record; a school's student beside them is listed and deleted as before.
TEST_F(PlatformRollE2e, TheRollListsTheCollegesOwnRollAndActsOnItsStudents) {
  std::vector<Json> roll;
  for (qint64 offset = 0;; offset += 500) {
    const Json page = test::run(app->session().client.fresh().get(u"/api/erp/students?limit=500&offset="_s + QString::number(offset)));
    for (const Json &row : ApiClient::items(page)) roll.push_back(row);
    if (page["meta"]["has_next"] != true) break;
  }
  Desk college(standin.port(), "college");
  const std::vector<Json> own = ApiClient::items(test::run(college.client().fresh().get(u"/api/erp/students?limit=200"_s)));
  ASSERT_GT(own.size(), 20u);
  const QString collegeName = textOf(firstRowOf(college.client(), u"/api/tenancy/memberships/me"_s)["school_name"]);
  qint64 listed = 0, schoolsInactive = 0;
  for (const Json &row : roll) {
    if (textOf(row["school_name"]) == collegeName) ++listed;
    else schoolsInactive += row["status"] != "active";
  }
  EXPECT_EQ(listed, qint64(own.size()));
  const Json figures = test::run(AnalyticsApi(app->session().client.fresh()).platformOverview());
  EXPECT_EQ(qint64(roll.size()) - schoolsInactive, figures["students"].get<qint64>());

  // the last of the college's roll: no login reads that record
  const Json student = own.back();
  Json row;
  for (const Json &r : roll)
    if (r["id"] == student["id"]) row = r;
  ASSERT_TRUE(row.is_object());
  EXPECT_EQ(textOf(row["school_name"]), collegeName);
  auto *record = show(new PlatformStudentDetailScreen(row));
  ASSERT_TRUE(waitUntil([&] { return !record->loading(); }));
  EXPECT_FALSE(shownTexts(record).contains(u"Could not refresh this record — showing the version from the list."_s));
  auto *form = show(new PlatformStudentFormScreen(row));
  form->findChild<QLineEdit *>(u"last_name"_s)->setText(u"Platformson"_s);
  test::run(form->save());
  EXPECT_TRUE(form->errorText().isEmpty()) << form->errorText().toStdString();
  const Json edited = test::run(college.client().fresh().get(u"/api/erp/students/"_s + textOf(student["id"])));
  EXPECT_EQ(edited["last_name"], "Platformson");

  // a delete leaves the student listed on the college's roll, inactive, and off the platform's count
  test::run(datasets::platformDeleteStudent(app->session().api, row));
  const std::vector<Json> after = ApiClient::items(test::run(college.client().fresh().get(u"/api/erp/students?limit=200"_s)));
  EXPECT_EQ(after.size(), own.size());
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const Json &r) { return r["id"] == student["id"] && r["status"] == "inactive"; }));
  EXPECT_EQ(test::run(AnalyticsApi(app->session().client.fresh()).platformOverview())["students"].get<qint64>(),
            figures["students"].get<qint64>() - 1);
  EXPECT_EQ(test::run(app->session().client.fresh().get(u"/api/erp/students/"_s + textOf(student["id"])))["status"], "inactive");

  // a school's student is deleted as before
  const Json pupil = roll.back();
  ASSERT_NE(textOf(pupil["school_name"]), collegeName);
  test::run(datasets::platformDeleteStudent(app->session().api, pupil));
  EXPECT_EQ(test::run(app->session().client.fresh().get(u"/api/erp/students/"_s + textOf(pupil["id"])))["status"], "inactive");
}

TEST_F(PlatformRollE2e, AnEmployeeOnLeaveIsEditedWithoutLosingTheLeave) {
  Json row = firstRow(u"/api/erp/staff?limit=1"_s);
  ASSERT_TRUE(row.is_object());
  const QString path = u"/api/erp/staff/"_s + textOf(row["id"]);
  test::run(app->session().client.patch(path, Json{{"status", "on_leave"}}));
  row["status"] = "on_leave";
  auto *form = show(new PlatformStaffFormScreen(row));
  form->findChild<QLineEdit *>(u"designation"_s)->setText(u"Head of Science"_s);
  test::run(form->save());
  EXPECT_TRUE(form->errorText().isEmpty());
  const Json after = test::run(app->session().client.fresh().get(u"/api/erp/staff?limit=1"_s));
  const Json stored = ApiClient::items(after).front();
  EXPECT_EQ(stored["status"], "on_leave");
  EXPECT_EQ(stored["designation"], "Head of Science");
}

// The platform's Add staff and staff edit hold a record as the school's own forms do: an e-mail
// another employee of the school holds, read without case, is refused, and so is a text past 200
// characters; the record's own address and a fresh one are taken.
TEST_F(PlatformRollE2e, AnEmployeeIsHeldToTheSchoolsOwnRules) {
  ApiClient &api = app->session().client;
  const auto total = [&] { return test::run(api.fresh().get(u"/api/erp/staff?limit=1"_s))["meta"].value("total", Json()); };
  const Json before = total();
  ASSERT_TRUE(before.is_number());
  const Json made = test::run(api.post(u"/api/erp/staff"_s, Json{{"employee_no", "PLT-1"}, {"first_name", "Asha"}, {"email", "asha.plt@example.in"}}));
  const QString path = u"/api/erp/staff/"_s + textOf(made["id"]);
  struct Case {
    const char *name;
    Json body;
    int status;
  } refused[] = {
      {"a used e-mail", Json{{"employee_no", "PLT-2"}, {"first_name", "Ravi"}, {"email", "ASHA.plt@example.in"}}, 409},
      {"a name past 200", Json{{"employee_no", "PLT-3"}, {"first_name", std::string(201, 'a')}}, 422},
      {"a code past 200", Json{{"employee_no", std::string(201, '7')}, {"first_name", "Ravi"}}, 422},
  };
  for (const Case &c : refused) EXPECT_EQ(failureOf(api.post(u"/api/erp/staff"_s, c.body)).status, c.status) << c.name;
  const Json other = test::run(api.post(u"/api/erp/staff"_s, Json{{"employee_no", "PLT-4"}, {"first_name", "Ravi"}, {"email", "ravi.plt@example.in"}}));
  EXPECT_EQ(failureOf(api.patch(u"/api/erp/staff/"_s + textOf(other["id"]), Json{{"email", "asha.plt@example.in"}})).status, 409);
  EXPECT_EQ(failureOf(api.patch(path, Json{{"last_name", std::string(201, 'b')}})).status, 422);
  EXPECT_NO_THROW(test::run(api.patch(path, Json{{"email", "Asha.Plt@example.in"}, {"last_name", std::string(200, 'b')}})));
  EXPECT_EQ(total(), before.get<int>() + 2)
      << "a refused create added a record";
}

TEST_F(PlatformRollE2e, APlansNewPriceShowsOnThePlans) {
  auto *plans = show(new PlansScreen);
  ASSERT_TRUE(waitUntil([&] { return plans->panel()->state() == LoadingScreen::State::filled && !plans->busy(); }));
  const Json premium = firstRow(u"/api/cp/plans"_s);
  ASSERT_TRUE(premium.is_object());
  auto *editor = show(new PlanEditorScreen(premium, {}, std::nullopt, {}));
  editor->findChild<QLineEdit *>(u"planPrice"_s)->setText(u"2345"_s);
  test::run(editor->save());
  EXPECT_EQ(editor->result(), u"Plan saved — every school on it has the new modules and AI settings."_s);
  test::run(plans->load(true));
  test::settle(2);
  EXPECT_TRUE(shownTexts(plans).contains(u"₹2,345"_s));
}

} // namespace
