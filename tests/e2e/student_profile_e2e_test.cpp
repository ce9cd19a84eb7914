// The staff view of a student against the stand-in: the principal opens a student from the roll,
// reads the tabs, uploads a document and verifies it, opens the portfolio, and adds a student
// with the quick-add sheet, which renumbers the section in alphabetical order.
#include "core/api/erp_api.h"
#include "core/app_state.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/portals/student_profile_extras.h"
#include "features/students/student_document_vault.h"
#include "core/records/dataset_config.h"
#include "features/records/dataset_screen.h"
#include "features/students/student_list_tools.h"
#include "features/students/student_portfolio_screen.h"
#include "features/students/student_profile_screen.h"
#include "features/students/student_progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <map>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::students;

namespace {

// Navigator that only records what it is asked to push, so a screen can open a page without the
// test's window changing. The pages are held as QPointer, so one deleted elsewhere reads as null
// instead of dangling. Nothing here shows, owns or frees a page, and popping does nothing.
struct Pushed : Navigator {
  QList<QPointer<QWidget>> pages;
  void push(QWidget *page) override { pages.append(page); }
  bool canPop(const QWidget *) const override { return false; }
  void pop(QWidget *) override {}
  void popToRoot() override {}
};

// Fixture that signs the principal in and gives the tests one visible window to put screens in.
// Members are destroyed in reverse order of declaration, so window and the screens parented to it
// go before app, whose client and session they use, and storage and dir outlive app in turn. Keep
// that order when adding members.
class StudentProfileE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // session that is not ready.
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->navigator = &pushed;
    // The scope is attached once its session and navigator are set, and before any test builds a
    // screen under this window.
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
    clearLastSnack();
  }
  // Hands w to the window, which then deletes it with its other children. The show() has to follow
  // setParent(), because Qt hides a widget when its parent changes.
  template <typename W> W *show(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    w->show();
    return w;
  }
  // Gathers the text of every label at any depth, hidden ones too, so a match proves that the
  // label was built and not that it can be seen.
  QStringList labels(QWidget *w) {
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>()) out << l->text();
    return out;
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  Pushed pushed;
  QWidget window;
  AppScope *scope = new AppScope;
};

TEST_F(StudentProfileE2e, AStudentIsOpenedFromTheRollItsDocumentIsUploadedAndVerified) {
  const DatasetConfig *roll = datasetFor(u"principal"_s, u"/students"_s);
  ASSERT_TRUE(roll);
  auto *list = show(new records::DatasetScreen(*roll));
  // Being idle is not enough, as an empty list could be idle too; the row count shows that the
  // roll has arrived.
  ASSERT_TRUE(waitUntil([&] { return !list->busy() && list->visibleRows().size() >= 100; }));
  // the first student on the roll, by admission number
  std::vector<Json> rows = list->visibleRows();
  // The order is that of text, not of numbers: "A10" would come before "A9". It sorts a copy, so
  // the screen's own rows stay as they are.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
    return fieldText(a, "admission_no") < fieldText(b, "admission_no");
  });
  auto *profile = show(new StudentProfileScreen(fieldText(rows.front(), "id")));
  // An error ends this wait as well as content does, so a failed load is reported at once by the
  // next assertion with its own text. That message is evaluated only when the assertion fails,
  // which is when error() holds a value.
  ASSERT_TRUE(waitUntil([&] { return !profile->busy() && (profile->error() || profile->tabContent()); }));
  ASSERT_FALSE(profile->error()) << profile->error()->toStdString();
  EXPECT_GE(profile->sessions().size(), 1u);
  // the overview's tiles read the session's attendance month by month
  ASSERT_TRUE(profile->store());
  // The attendance value is empty until its read is answered, and the totals below can be read
  // only after that.
  ASSERT_TRUE(waitUntil([&] { return profile->store()->attendance(profile->range()).value.has_value(); }));
  EXPECT_GT(profile->store()->attendance(profile->range()).value->totals.workingDays, 0);

  profile->chooseTab(u"results"_s);
  ASSERT_TRUE(waitUntil([&] { return labels(profile).contains(u"Average Score"_s); }));
  // Unlike the results tab, this one is checked without a wait, so its labels must exist by the
  // time chooseTab returns.
  profile->chooseTab(u"identifiers"_s);
  EXPECT_TRUE(labels(profile).contains(u"Student Aadhaar"_s));

  profile->chooseTab(u"documents"_s);
  auto *vault = profile->findChild<StudentDocumentVault *>();
  ASSERT_TRUE(vault);
  ASSERT_TRUE(waitUntil([&] { return !vault->loading(); }));
  // The count before the upload makes the later check relative: with 3 documents here, the wait
  // ends at 4.
  const size_t before = vault->rows().size();
  EXPECT_GE(before, 3u);

  vault->upload();
  UploadDialog *dialog = nullptr;
  // The dialog is searched for again on each turn from the vault's top-level window. It must be
  // visible too, since it can exist before it is shown.
  ASSERT_TRUE(waitUntil([&] {
    dialog = vault->window()->findChild<UploadDialog *>();
    return dialog && dialog->isVisible();
  }));
  EXPECT_EQ(dialog->kind(), u"birth_certificate"_s);
  dialog->setFile({u"Transfer.pdf"_s, QByteArray("%PDF-1.4\n%%EOF\n")});
  dialog->send();
  ASSERT_TRUE(waitUntil([&] { return vault->rows().size() == before + 1; }));
  EXPECT_EQ(vault->message(), u"Transfer.pdf uploaded; it waits to be verified"_s);
  Json added;
  // The new row is found by its title, so its place in the list does not matter.
  for (const Json &r : vault->rows())
    if (fieldText(r, "title") == u"Transfer.pdf"_s) added = r;
  ASSERT_EQ(fieldText(added, "status"), u"pending"_s);
  // setStatus is not waited on directly; the vault's message is what tells that the change went
  // through.
  vault->setStatus(added, u"verified"_s);
  ASSERT_TRUE(waitUntil([&] { return vault->message() == u"Transfer.pdf: verified"_s; }));

  // the portfolio counts the verified file
  auto *portfolio = show(new StudentPortfolioScreen(profile->studentId()));
  ASSERT_TRUE(waitUntil([&] { return !portfolio->busy() && (portfolio->portfolio() || portfolio->error()); }));
  ASSERT_TRUE(portfolio->portfolio());
  const Json docs = (*portfolio->portfolio())["documents"];
  // At least one, not exactly one: documents the student already had may be verified as well.
  EXPECT_GE(docs["verified"].get<qint64>(), 1);
  // isVisibleTo asks whether the button would show whenever the portfolio does, so the answer does
  // not depend on the state of the window around it.
  EXPECT_TRUE(portfolio->printButton()->isVisibleTo(portfolio));
}

TEST_F(StudentProfileE2e, QuickAddPutsTheStudentInAlphabeticalRollOrder) {
  ErpApi api(app->client());
  const Json sections = test::run(app->client().get(u"/api/erp/sections?limit=1"_s));
  // Class and section come from the same record, so the section picked below belongs to the class
  // picked before it.
  const QString classId = fieldText(ApiClient::items(sections).front(), "class_id");
  const QString sectionId = fieldText(ApiClient::items(sections).front(), "id");
  auto *sheet = new QuickAddSheet(app->client(), 10, &window);
  sheet->run();
  ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
  sheet->pickClass(classId);
  // Lets whatever pickClass queued on the event loop run before a section is picked.
  QCoreApplication::processEvents();
  sheet->pickSection(sectionId);
  sheet->nameField()->setText(u"Aaban Quickadd"_s);
  // The sheet fills in the roll number itself. "Aaban" sorts ahead of the section's other names,
  // so the number must become 1.
  ASSERT_TRUE(waitUntil([&] { return sheet->rollField()->text() == u"1"_s; }));
  // The sheet may be deleted when it closes, which would leave the raw pointer dangling. The wait
  // therefore takes either a deleted or a hidden sheet as closed, and the failure text checks the
  // pointer again.
  QPointer<QuickAddSheet> alive(sheet);
  sheet->save();
  ASSERT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); })) << (alive ? alive->error().toStdString() : "");
  const std::vector<StudentRecord> rows = test::run(api.students(100, sectionId));
  std::vector<Json> kept;
  bool found = false;
  for (const StudentRecord &s : rows) {
    // Rebuilds just the fields needed for the roll order; a missing last name or roll number
    // becomes an empty string.
    kept.push_back(Json{{"id", ss(s.id)}, {"first_name", ss(s.firstName)}, {"last_name", ss(s.lastName.value_or(QString()))},
                        {"roll_no", ss(s.rollNo.value_or(QString()))}});
    if (s.firstName == u"Aaban"_s) {
      found = true;
      EXPECT_EQ(s.rollNo.value_or(QString()), u"1"_s);
    }
  }
  EXPECT_TRUE(found);
  // Nothing left to renumber means that the stored numbers already follow the alphabetical order
  // for the whole list, not just for the new student.
  EXPECT_TRUE(rollResequence(kept).empty());
}


// Every read of a pupil's guardians lists the primary one first, the seed's first guardian
// until the office names another: the profile, the pupil's own page with its ID card, the platform.
TEST_F(StudentProfileE2e, EveryReadOfAPupilsGuardiansPutsThePrimaryFirst) {
  // Guardians come in two shapes, with one "name" or with first and last names. Trimming drops the
  // space left over when the last name is empty.
  const auto name = [](const Json &g) {
    return g.contains("name") ? qs(g["name"]) : QString(qs(g["first_name"]) + u' ' + qs(g["last_name"])).trimmed();
  };
  enterDemoSchool("student");
  // Reads with whatever token the client holds, so the student must have been entered just before
  // each call.
  const auto own = [&] { return test::run(client->fresh().get(u"/api/erp/students/me/profile"_s)); };
  const Json me = own();
  const QString id = qs(me["student"]["id"]);
  ASSERT_EQ(me["guardians"].size(), 2u);
  const Json superadmin = login(u"superadmin@demo.kavrel.example"_s, demoPassword());
  // Collects the same guardians through three roles: the principal, the pupil and the platform's
  // superadmin. It leaves the client with the superadmin's token, so callers must enter a school
  // again before reading as anyone else.
  const auto reads = [&] {
    enterDemoSchool("principal");
    std::vector<std::vector<Json>> out{ApiClient::items(test::run(client->fresh().get(u"/api/erp/students/"_s + id + u"/guardians"_s)))};
    enterDemoSchool("student");
    const Json mine = own();
    out.push_back(std::vector<Json>(mine["guardians"].begin(), mine["guardians"].end()));
    client->setToken(qs(superadmin["access_token"]));
    const Json platform = test::run(client->fresh().get(u"/api/erp/students/"_s + id + u"/guardians"_s));
    out.push_back(ApiClient::items(platform));
    return out;
  };
  const auto expectFirst = [&](const QString &primary) {
    for (const auto &list : reads()) {
      // Guards the two indexes below. Inside a lambda a failed ASSERT leaves only the lambda, not
      // the test.
      ASSERT_EQ(list.size(), 2u);
      EXPECT_EQ(name(list[0]), primary);
      EXPECT_EQ(list[0]["is_primary"], Json(true));
      EXPECT_EQ(list[1]["is_primary"], Json(false));
    }
    enterDemoSchool("student");
    EXPECT_EQ(portals::studentCard(own(), u"Kavrel Demo School"_s).emergencyName, primary);
  };
  expectFirst(u"Rajesh Kumar"_s); // the seed's first guardian of Aarav

  // the office names the other guardian primary: every read follows
  enterDemoSchool("principal");
  const auto listed = ApiClient::items(test::run(client->fresh().get(u"/api/erp/students/"_s + id + u"/guardians"_s)));
  Json other = listed[1];
  // The guardian's own record is sent back with just this flag changed, less its id, user_id and
  // students; the id travels in the path instead.
  other["is_primary"] = true;
  for (const char *key : {"id", "user_id", "students"}) other.erase(key);
  test::run(client->patch(u"/api/erp/guardians/"_s + qs(listed[1]["id"]), other));
  // Only one guardian was patched, yet expectFirst also wants the second entry's flag to be false,
  // so naming a new primary must take the flag from the former one.
  expectFirst(name(listed[1]));
}

// A pupil's profile names the class teacher her own section names: two pupils of two sections
// read their own sections' teachers (Class 10 A's is Pooja Desai), not the school's first teacher.
TEST_F(StudentProfileE2e, APupilsClassTeacherIsTheOneHerSectionNames) {
  std::vector<std::pair<QString, Json>> pupils; // section, profile
  for (const QString email : {demoEmail("student"), u"student10@demo.kavrel.example"_s}) {
    client->setToken(qs(login(email, demoPassword())["access_token"]));
    const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
    ASSERT_EQ(memberships.size(), 1u);
    // The login token is exchanged for one bound to this school and the student role, and the
    // profile is read with that one.
    client->setToken(qs(test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                 Json{{"school_id", memberships[0]["school_id"]}, {"role", "student"}},
                                                 client->token()))["access_token"]));
    const Json me = test::run(client->fresh().get(u"/api/erp/students/me/profile"_s));
    pupils.emplace_back(qs(me["student"]["section_id"]), me);
  }
  // Both profiles are gathered before this, because entering as the principal replaces the pupils'
  // token on the client.
  enterDemoSchool("principal");
  std::map<QString, QString> teacherOf;
  for (const Json &se : ApiClient::items(test::run(client->fresh().get(u"/api/erp/sections?limit=100"_s))))
    teacherOf[qs(se["id"])] = qs(se["class_teacher_id"]);
  std::vector<QString> names;
  for (const auto &[section, me] : pupils) {
    // Looking up an unknown section in the map yields an empty string, so a section missing from
    // the list fails here before any staff request is made.
    ASSERT_FALSE(teacherOf[section].isEmpty());
    const Json staff = test::run(client->fresh().get(u"/api/erp/staff/"_s + teacherOf[section]));
    const QString name = QString(qs(staff["first_name"]) + u' ' + qs(staff["last_name"])).trimmed();
    EXPECT_EQ(qs(me["class_teacher"]), name) << qs(me["class_label"]).toStdString();
    names.push_back(name);
  }
  // names follows the order of the sign-ins above: index 0 is the demo student, index 1 is
  // student10.
  EXPECT_EQ(names[1], u"Pooja Desai"_s);
  EXPECT_NE(names[0], names[1]);
}

} // namespace
