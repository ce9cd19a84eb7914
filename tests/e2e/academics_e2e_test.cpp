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

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::academics;

namespace {

class AcademicsE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    signIn("principal");
    scope->outbox = &app->outbox();
  }
  void TearDown() override {
    teacherPickHookForTest() = {};
    StandinTest::TearDown();
  }
  template <typename W> W *open(W *screen) {
    loads = 0;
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
  const int loaded = loads;
  sheet->submitForm();
  ASSERT_TRUE(waitUntil([&] { return loads > loaded && !sections->busy(); })) << lastSnack().toStdString();
  EXPECT_EQ(lastSnack(), u"Saved"_s);
  ASSERT_EQ(sections->rows().size(), before + 1);
  EXPECT_TRUE(app->outbox().waiting().isEmpty());

  // ---- class details saved and read back ----
  auto *details = open(new ClassDetailsScreen);
  ASSERT_FALSE(details->error()) << details->error()->toStdString();
  details->chooseClass(QString::fromStdString(firstClass["id"].get<std::string>()));
  ASSERT_TRUE(waitUntil([&] { return !details->rowsLoading() && !details->rows().isEmpty(); }));
  details->addRow();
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
  Q_EMIT name->textEdited(name->text());
  test::run(details->save());
  EXPECT_EQ(lastSnack(), u"Class details saved"_s);
  ASSERT_EQ(details->rows().size(), 2);
  EXPECT_EQ(details->rows()[1].name, u"Semester 2"_s);
  EXPECT_EQ(details->rows()[1].yearNo, u"2"_s);

  // ---- a subject teacher set, a co-teacher added and ended ----
  auto *grid = open(new SubjectsTeachersScreen);
  ASSERT_FALSE(grid->error()) << grid->error()->toStdString();
  ASSERT_TRUE(waitUntil([&] { return grid->grid().has_value(); }));
  const TeachingGrid g = *grid->grid();
  ASSERT_FALSE(g.sections.empty());
  ASSERT_FALSE(g.subjects.empty());
  const QString section = g.sections.front().id;
  QString subject;
  for (const auto &s : g.visibleSubjects(false))
    if (subject.isEmpty()) subject = s.id;
  ASSERT_FALSE(subject.isEmpty());
  std::vector<TeacherSheetArgs> asked;
  teacherPickHookForTest() = [&](const TeacherSheetArgs &a) -> std::optional<TeacherPick> {
    asked.push_back(a);
    for (const ActiveTeacher &t : a.teachers)
      if (!a.current || *a.current != t.id) return TeacherPick{a.withRole ? u"co-teacher"_s : u"primary"_s, t.id};
    return std::nullopt;
  };
  test::run(grid->setPrimary(section, subject));
  EXPECT_EQ(lastSnack(), u"Subject teacher saved"_s);
  ASSERT_TRUE(waitUntil([&] { return grid->grid() && grid->grid()->primaryOf(section, subject).has_value(); }));
  const QString primary = grid->grid()->primaryOf(section, subject)->staffId;
  EXPECT_FALSE(primary.isEmpty());

  test::run(grid->addOther(section, subject));
  EXPECT_EQ(lastSnack(), u"Teacher added"_s);
  ASSERT_EQ(grid->grid()->othersOf(section, subject).size(), 1u);
  const TeachingAssignment co = grid->grid()->othersOf(section, subject).front();
  EXPECT_NE(co.staffId, primary);
  EXPECT_EQ(co.role, u"co-teacher"_s);
  test::run(grid->end(co.id));
  EXPECT_EQ(lastSnack(), u"Teacher removed from this subject"_s);
  EXPECT_TRUE(grid->grid()->othersOf(section, subject).empty());
}

} // namespace
