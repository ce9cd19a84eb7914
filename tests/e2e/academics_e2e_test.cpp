// The academic structure against the stand-in: a section is added to a class through its list
// (by way of the outbox), a class's year rows are saved and read back, and a subject teacher
// and a co-teacher are set and ended in the demo school's grid.
#include "core/academic/academic_lists.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/academics/academic_list_screen.h"
#include "features/academics/academic_list_sheet.h"
#include "features/academics/class_details_screen.h"
#include "features/academics/subjects_teachers_screen.h"
#include "features/academics/teacher_sheet.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/exams/manage_exam_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::academics;

namespace {

// Signs in as the principal and opens screens inside the fixture's window. The loads counter is
// how a test notices that a screen has finished loading, or has loaded again after a save.
class AcademicsE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    signIn("principal");
    // The scope only borrows the outbox, which belongs to app, so app has to outlive its use
    // through the scope.
    scope->outbox = &app->outbox();
  }
  void TearDown() override {
    // The hook outlives the test body, and the test's lambda captures locals by reference. Left in
    // place, it would refer to destroyed variables on its next call.
    teacherPickHookForTest() = {};
    StandinTest::TearDown();
  }
  // Takes a new screen, hands its ownership to the window as its Qt parent, shows it and waits for
  // its first result. The pointer is returned even when the wait fails.
  template <typename W> W *open(W *screen) {
    loads = 0;
    // Connected before show(), so a load that ends early is still counted. A failed load counts as
    // well, which is why callers check error() after opening a screen.
    QObject::connect(screen, &LoadingScreen::loaded, screen, [this] { ++loads; });
    QObject::connect(screen, &LoadingScreen::failed, screen, [this] { ++loads; });
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return loads > 0; }));
    return screen;
  }
  int loads = 0;
};

TEST_F(AcademicsE2e, ASectionClassYearsAndSubjectTeachers) {
  // ---- a section added to the first class through its sections list ----
  auto *classes = open(new AcademicListScreen(*academicListFor(u"/academics/class"_s)));
  ASSERT_FALSE(classes->error()) << classes->error()->toStdString();
  ASSERT_FALSE(classes->rows().empty());
  const Json firstClass = classes->rows().front();
  auto *sections = open(new AcademicListScreen(sectionsOfClass(firstClass)));
  ASSERT_FALSE(sections->error()) << sections->error()->toStdString();
  const size_t before = sections->rows().size();
  AcademicFormSheet *sheet = sections->openForm(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
  sheet->findChild<QLineEdit *>(u"name"_s)->setText(u"Z"_s);
  // Read before submitting: the reload after the save is recognised by the counter passing this
  // value. Taken later, it could already include that reload, and the wait would time out.
  const int loaded = loads;
  sheet->submitForm();
  ASSERT_TRUE(waitUntil([&] { return loads > loaded && !sections->busy(); })) << lastSnack().toStdString();
  EXPECT_EQ(lastSnack(), u"Saved"_s);
  ASSERT_EQ(sections->rows().size(), before + 1);
  // The save went by way of the outbox, so an empty queue shows that it was delivered and isn't
  // still waiting.
  EXPECT_TRUE(app->outbox().waiting().isEmpty());

  // ---- class details saved and read back ----
  // the class's derived first year, and the exams set on it
  const QString classId = QString::fromStdString(firstClass["id"].get<std::string>());
  enterDemoSchool("principal");
  // Reads the rows through the client, not from the screen, so the checks below compare what the
  // server holds.
  const auto yearRows = [&] { return ApiClient::items(test::run(client->fresh().get(u"/api/erp/class-details?class_id="_s + classId))); };
  const auto examsOn = [&](const QString &row) {
    return ApiClient::items(test::run(client->fresh().get(u"/api/erp/exams?limit=100&class_year_detail_id="_s + row))).size();
  };
  const std::vector<Json> derived = yearRows();
  ASSERT_EQ(derived.size(), 1u);
  const QString firstYear = qs(derived[0]["id"]), session = qs(derived[0]["academic_year_id"]);
  const size_t examsSet = examsOn(firstYear);
  // The refusal texts further down name these seeded exams. If the seed changes, the test stops
  // here with a clear reason.
  ASSERT_EQ(examsSet, 5u) << "the first class's year carries the seeded class-year exams";
  auto *details = open(new ClassDetailsScreen);
  ASSERT_FALSE(details->error()) << details->error()->toStdString();
  details->chooseClass(QString::fromStdString(firstClass["id"].get<std::string>()));
  // Choosing a class starts a load, so the rows can be used only when loading is over and they
  // have arrived.
  ASSERT_TRUE(waitUntil([&] { return !details->rowsLoading() && !details->rows().isEmpty(); }));
  details->addRow();
  // findChildren also returns hidden fields, so the count of rows on screen is taken from the
  // visible ones.
  const auto visible = [&](const QString &name) {
    QList<QLineEdit *> out;
    for (QLineEdit *e : details->findChildren<QLineEdit *>(name))
      if (e->isVisible()) out << e;
    return out;
  };
  ASSERT_TRUE(waitUntil([&] { return visible(u"name"_s).size() == 2; }))
      << details->rows().size() << " rows, " << visible(u"name"_s).size() << " fields of "
      << details->findChildren<QLineEdit *>(u"name"_s).size();
  QLineEdit *name = visible(u"name"_s)[1];
  name->setText(u"Semester 2"_s);
  // setText doesn't emit textEdited, which Qt keeps for edits by the user. It is emitted by hand
  // so that the screen takes in the new name as if it had been typed.
  Q_EMIT name->textEdited(name->text());
  test::run(details->save());
  EXPECT_EQ(lastSnack(), u"Class details saved"_s);
  ASSERT_EQ(details->rows().size(), 2);
  EXPECT_EQ(details->rows()[1].name, u"Semester 2"_s);
  EXPECT_EQ(details->rows()[1].yearNo, u"2"_s);
  // the row of the same year keeps its id and session, so its exams stay on it and in Manage
  // Exam; the new row has an id of its own
  std::vector<Json> saved = yearRows();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(qs(saved[0]["id"]), firstYear);
  EXPECT_NE(qs(saved[1]["id"]), firstYear);
  EXPECT_FALSE(qs(saved[1]["id"]).isEmpty());
  // The added row must land in the same academic year as the first one, although the test never
  // sets it.
  for (const Json &row : saved) EXPECT_EQ(row["academic_year_id"], Json(ss(session))) << row.dump();
  EXPECT_EQ(examsOn(firstYear), examsSet);
  // Manage Exam finds the class year by itself, so this shows that the saved row still leads to
  // its exams on another screen.
  auto *manage = open(new exams::ManageExamScreen);
  manage->pickClass(classId);
  ASSERT_TRUE(waitUntil([&] { return manage->classYearId() && !manage->loadingExams() && !manage->exams().empty(); }));
  EXPECT_EQ(*manage->classYearId(), firstYear);
  EXPECT_EQ(manage->exams().size(), examsSet);
  // saved again unchanged, every row keeps its id
  test::run(details->save());
  EXPECT_EQ(lastSnack(), u"Class details saved"_s);
  EXPECT_EQ(yearRows(), saved);

  // a row taken out while exams or a subject are set on it is refused in words, and both rows stay;
  // once nothing names it, it goes
  ASSERT_TRUE(waitUntil([&] { return !details->rowsLoading() && details->rows().size() == 2; }));
  // Row 0 is the original year, the one that carries the five exams.
  details->removeRow(0);
  test::run(details->save());
  // Just the start and the end of the list of exams are checked; the names between them are left
  // open.
  EXPECT_TRUE(lastSnack().startsWith(u"Could not save: "_s + qs(saved[0]["name"]) + u" can't be taken out: the exams Periodic Test 1, "_s))
      << lastSnack().toStdString();
  EXPECT_TRUE(lastSnack().endsWith(u" and Annual Examination are set on it. Move or delete them first."_s)) << lastSnack().toStdString();
  // Ties a subject to the second row, so that removing that row is refused for a different reason
  // than the exams on the first.
  const Json club = test::run(client->post(u"/api/erp/subjects"_s, Json{{"name", "Art Club"}, {"class_id", ss(classId)},
                                                                     {"class_year_detail_id", saved[1]["id"]}}));
  // Removes rows until one is left, then saves. A failed ASSERT inside the lambda leaves only the
  // lambda, so the checks after each call still run.
  const auto takeOutSecond = [&] {
    ASSERT_TRUE(waitUntil([&] { return !details->rowsLoading(); }));
    while (details->rows().size() > 1) details->removeRow(1);
    test::run(details->save());
  };
  ASSERT_TRUE(waitUntil([&] { return !details->rowsLoading(); }));
  details->chooseClass(classId); // the rows as the server holds them
  takeOutSecond();
  EXPECT_EQ(lastSnack(), u"Could not save: Semester 2 can't be taken out: the subject Art Club is set on it. Move or delete it first."_s);
  // The refused saves must have changed nothing: the server's rows still equal those read after
  // the first save.
  EXPECT_EQ(yearRows(), saved);
  // The subject has to go before the rows are loaded again and the second one is taken out;
  // otherwise the save would be refused as before.
  test::run(client->del(u"/api/erp/subjects/"_s + qs(club["id"])));
  details->chooseClass(classId);
  takeOutSecond();
  EXPECT_EQ(lastSnack(), u"Class details saved"_s);
  saved = yearRows();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(qs(saved[0]["id"]), firstYear);

  // ---- a subject teacher set, a co-teacher added and ended ----
  auto *grid = open(new SubjectsTeachersScreen);
  ASSERT_FALSE(grid->error()) << grid->error()->toStdString();
  ASSERT_TRUE(waitUntil([&] { return grid->grid().has_value(); }));
  // A copy, so the section and subject lists stay valid while the screen replaces its grid after a
  // save.
  const TeachingGrid g = *grid->grid();
  ASSERT_FALSE(g.sections.empty());
  ASSERT_FALSE(g.subjects.empty());
  const QString section = g.sections.front().id;
  QString subject;
  for (const auto &s : g.visibleSubjects(false))
    if (subject.isEmpty()) subject = s.id;
  ASSERT_FALSE(subject.isEmpty());
  std::vector<TeacherSheetArgs> asked;
  // Answers in place of the teacher sheet. It picks the first teacher who isn't the current one,
  // as co-teacher when the sheet asks for a role and as primary otherwise. With no such teacher it
  // returns nothing.
  teacherPickHookForTest() = [&](const TeacherSheetArgs &a) -> std::optional<TeacherPick> {
    asked.push_back(a);
    for (const ActiveTeacher &t : a.teachers)
      if (!a.current || *a.current != t.id) return TeacherPick{a.withRole ? u"co-teacher"_s : u"primary"_s, t.id};
    return std::nullopt;
  };
  test::run(grid->setPrimary(section, subject));
  EXPECT_EQ(lastSnack(), u"Subject teacher saved"_s);
  // The snack can't prove that the grid is up to date, so the test waits until the primary teacher
  // appears in it.
  ASSERT_TRUE(waitUntil([&] { return grid->grid() && grid->grid()->primaryOf(section, subject).has_value(); }));
  const QString primary = grid->grid()->primaryOf(section, subject)->staffId;
  EXPECT_FALSE(primary.isEmpty());

  test::run(grid->addOther(section, subject));
  EXPECT_EQ(lastSnack(), u"Teacher added"_s);
  ASSERT_EQ(grid->grid()->othersOf(section, subject).size(), 1u);
  // Copied because end() changes the grid this entry comes from. The assignment is ended by its
  // own id, not by the teacher's.
  const TeachingAssignment co = grid->grid()->othersOf(section, subject).front();
  EXPECT_NE(co.staffId, primary);
  EXPECT_EQ(co.role, u"co-teacher"_s);
  test::run(grid->end(co.id));
  EXPECT_EQ(lastSnack(), u"Teacher removed from this subject"_s);
  EXPECT_TRUE(grid->grid()->othersOf(section, subject).empty());
}

} // namespace
