// The second exam desk against the stand-in: every paper's marks in one grid, the co-scholastic
// grades of a section, and a teacher's own exam desk with its schedule form.
#include "core/academic/all_subjects_marks.h"
#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/exams/all_subjects_marks_screen.h"
#include "features/exams/manage_exam_screen.h"
#include "features/exams/nonsubject_result_screen.h"
#include "features/exams/schedule_exam_form.h"
#include "features/exams/staff_exams_screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::exams;

namespace {

// A signed-in app with a window to host screens. Member order matters: storage and folder come
// before app because its constructor uses them, and destruction runs in reverse, so the window and
// the screens in it go before the session they use.
struct Office {
  MemorySecureStorage storage;
  QTemporaryDir folder;
  AppState app;
  QWidget window;
  explicit Office(quint16 port)
      : app({std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port), &storage, folder.path()}) {
    auto *scope = new AppScope;
    scope->session = &app.session();
    scope->identity = &app.identity();
    scope->outbox = &app.outbox();
    scope->attach(&window);
    window.resize(1280, 800);
  }
  // Logging in is not enough by itself: the result is true only when the session reaches the ready
  // stage, which the screens need.
  bool signIn(const char *role) {
    test::run(app.session().loginWithEmail(demoEmail(role), demoPassword(), true));
    return app.session().stage() == SessionStage::ready;
  }
  // Hands the widget to the window, which then deletes it, and returns it with its concrete type.
  // Qt hides a widget when its parent changes, so show() must come after setParent().
  template <typename W> W *show(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    window.show();
    w->show();
    return w;
  }
};

// Replaces the text through real key events, so the field reports an edit by the user, which
// setText() would not do. Without the select and delete, typing 64 after 8O would leave "8O64".
void type(QLineEdit *f, const QString &text) {
  f->selectAll();
  QTest::keyClick(f, Qt::Key_Delete);
  QTest::keyClicks(f, text);
}

} // namespace

class ExamsDeskE2e : public StandinTest {};

TEST_F(ExamsDeskE2e, AllSubjectsGridSavesTouchedCellsAndRefusesATypo) {
  Office office(standin.port());
  ASSERT_TRUE(office.signIn("principal"));
  // The office app has its own session for the screen; this signs in the fixture's client, which
  // the test uses for its direct reads.
  enterDemoSchool("principal");
  ErpApi::clearCache();
  KavrelApi api(*client);
  const auto classes = test::run(api.erp.classes());
  ASSERT_FALSE(classes.empty());
  const QString classId = textOf(classes[0]["id"]);
  QString sectionId;
  // Keeps the first section that belongs to the class; later matches are ignored once sectionId is
  // set.
  for (const Json &s : test::run(api.erp.sections()))
    if (sectionId.isEmpty() && textOf(s["class_id"]) == classId) sectionId = textOf(s["id"]);

  auto *grid = office.show(new AllSubjectsMarksScreen);
  grid->pickClass(classId);
  grid->pickSection(sectionId);
  ASSERT_TRUE(waitUntil([&] { return grid->exams().size() == 3; }));
  QString examId;
  for (const Json &e : grid->exams())
    if (e["name"] == Json("Half Yearly Examination")) examId = textOf(e["id"]);
  grid->pickExam(examId);
  ASSERT_TRUE(waitUntil([&] { return !grid->loading() && !grid->rows().empty(); }));
  // A copy, not a reference, so the row and the ids taken from it stay valid when the grid loads
  // its rows again after the save.
  const Json row = grid->rows().front();
  const auto cells = academic::gridCells(row);
  ASSERT_GE(cells.size(), 3u);
  const QString student = textOf(row["student_id"]);
  const QString paper = textOf(cells[2]["paper_id"]); // the half-yearly's third paper is not marked yet
  QLineEdit *cell = grid->cell(AllSubjectsMarksScreen::key(student, paper));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(), QString());

  type(cell, u"8O"_s); // a letter O for a zero
  grid->save();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().contains(u"is not a mark in"_s); }));
  type(cell, u"64"_s);
  grid->save();
  // Waits for the reload as well as the message, because the cell is read next and must show the
  // server's value. It is looked up by key again there, since the earlier pointer may not outlive
  // the reload.
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Saved marks for 1 paper(s)"_s && !grid->loading(); }));
  EXPECT_EQ(grid->cell(AllSubjectsMarksScreen::key(student, paper))->text(), u"64.0"_s); // as the server holds it
  const Json sheet = test::run(api.erp.paperMarks(paper));
  int marked = 0;
  for (const Json &r : academic::markSheetRows(sheet))
    if (!r["marks_obtained"].is_null()) ++marked;
  EXPECT_EQ(marked, 1); // only the touched cell went out
}

TEST_F(ExamsDeskE2e, CoScholasticGradesAreSavedWithoutTouchingOtherSections) {
  Office office(standin.port());
  ASSERT_TRUE(office.signIn("principal"));
  enterDemoSchool("principal");
  ErpApi::clearCache();
  KavrelApi api(*client);
  const Json before = test::run(api.erp.setting(u"nonsubject_results"_s)).value_or(Json());
  ASSERT_TRUE(before["value"]["byGroup"].is_object());
  // Two groups are the minimum: one to edit and at least one other to prove untouched.
  ASSERT_GE(before["value"]["byGroup"].size(), 2u);
  const auto first = before["value"]["byGroup"].begin();
  const QString groupKey = qs(first.key());
  // A group key starts with the section id, followed by "::". For a key such as "s1::x" this takes
  // "s1", and the loop below finds the class that must be picked before that section.
  const QString sectionId = groupKey.section(u"::"_s, 0, 0);
  QString classId;
  for (const Json &s : test::run(api.erp.sections()))
    if (textOf(s["id"]) == sectionId) classId = textOf(s["class_id"]);

  auto *screen = office.show(new NonSubjectResultScreen(true));
  ASSERT_TRUE(waitUntil([&] { return screen->terms().size() >= 4; }));
  screen->pickClass(classId);
  screen->pickSection(sectionId);
  screen->pickTerm(u"Term 1"_s);
  ASSERT_TRUE(waitUntil([&] { return screen->ready() && !screen->students().empty(); }));
  const QString student = screen->students().front().id;
  EXPECT_FALSE(screen->grades()[ss(student)].empty()); // the seeded grades show
  screen->setGrade(student, u"Discipline"_s, u"D"_s);
  screen->save();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Non-subject results saved"_s; }));
  KavrelApi fresh(client->fresh());
  const Json after = test::run(fresh.erp.setting(u"nonsubject_results"_s)).value_or(Json());
  EXPECT_EQ(after["value"]["byGroup"][ss(groupKey)][ss(student)]["Discipline"], Json("D"));
  // All groups live in one setting value, so a save that sent only its own group would wipe the
  // rest. Each other group is compared with its earlier copy, and the key is printed if one
  // differs.
  for (auto it = before["value"]["byGroup"].begin(); it != before["value"]["byGroup"].end(); ++it)
    if (it.key() != ss(groupKey)) EXPECT_EQ(after["value"]["byGroup"][it.key()], it.value()) << it.key();
}

TEST_F(ExamsDeskE2e, TeacherSeesOwnExamsAndSchedulesOne) {
  Office office(standin.port());
  ASSERT_TRUE(office.signIn("teacher"));
  ErpApi::clearCache();
  auto *desk = office.show(new StaffExamsScreen);
  // The error is checked only once loading has ended, and its text is printed if there is one, so
  // a failed load is not mistaken for a teacher without sections.
  ASSERT_TRUE(waitUntil([&] { return !desk->busy(); }));
  ASSERT_FALSE(desk->error()) << qPrintable(*desk->error());
  ASSERT_FALSE(desk->ownSections().empty());
  EXPECT_FALSE(desk->findChildren<PlatformRow *>(u"staffExamRow"_s).isEmpty());

  QHash<QString, QString> labels;
  auto *form = office.show(new ScheduleExamForm(desk->ownSections(), labels, desk->staffId()));
  form->nameField()->setText(u"Weekly Quiz"_s);
  std::optional<Json> created;
  // Connected before save(), so the signal cannot be missed. Only the name is filled in; the other
  // fields go out with the form's own starting values.
  QObject::connect(form, &ScheduleExamForm::created, [&](Json e) { created = e; });
  form->save();
  ASSERT_TRUE(waitUntil([&] { return created.has_value(); }));
  // Nothing here links the form to the desk, so the desk is told to load again, and the wait polls
  // until the new exam is among its scheduled ones.
  desk->load();
  ASSERT_TRUE(waitUntil([&] {
    for (const Json &e : desk->scheduled())
      if (e["name"] == Json("Weekly Quiz")) return true;
    return false;
  }));
}

TEST_F(ExamsDeskE2e, ClassYearExamsListWithTheirCap) {
  Office office(standin.port());
  ASSERT_TRUE(office.signIn("principal"));
  enterDemoSchool("principal");
  ErpApi::clearCache();
  KavrelApi api(*client);
  const auto sections = test::run(api.erp.sections());
  ASSERT_FALSE(sections.empty());
  auto *list = office.show(new ManageExamScreen);
  ASSERT_TRUE(waitUntil([&] { return !list->booting(); }));
  list->pickClass(textOf(sections.front()["class_id"])); // the first class has class-year exams
  // All three conditions are needed: loadingExams() can also be false before loading has begun, so
  // the class year and a filled list show that it really finished.
  ASSERT_TRUE(waitUntil([&] { return list->classYearId() && !list->loadingExams() && !list->exams().empty(); }));
  EXPECT_EQ(list->headingText(), u"Exam List · Max 3 Internal Exam Allowed"_s);
  // Five exams are listed but only three count towards the limit of three internal ones, so the
  // cap is reached while the other two stand outside it.
  EXPECT_EQ(list->footerText(), u"Showing 1 to 5 of 5 entries · 3/3 internal used"_s);
  list->setSort(u"start_date"_s);
  // Sorting changes shownRows() at once, with no wait, and puts the exam with the earliest start
  // date first.
  EXPECT_EQ(list->shownRows()[0]["name"], Json("Periodic Test 1"));
}
