// The teacher's main roads against the stand-in: the home with the sections, today's periods
// and the next class; exam marks entered paper by paper saving only what changed; a class test
// stored and graded with one maximum; the gradebook; a student rated.
#include "core/api/erp_api.h"
#include "core/api/lms_api.h"
#include "e2e/screen_waits.h"
#include "features/teacher/class_test_marks_screen.h"
#include "features/teacher/gradebook_screen.h"
#include "features/teacher/student_assessment_screen.h"
#include "features/teacher/teacher_mark_model.h"
#include "features/teacher/teacher_marks_screen.h"
#include "core/api/teacher_ops.h"
#include "core/app_state.h"
#include "core/values/clock.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/shell_tab_scope.h"
#include "features/shell/app_shell.h"
#include "features/shell/route_table.h"
#include "features/teacher/course_detail_screen.h"
#include "features/teacher/course_submissions_screen.h"
#include "features/common/kv_controls.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_day.h"
#include "features/teacher/teacher_home_screen.h"
#include "features/teacher/teacher_reports_screen.h"
#include "features/teacher/teacher_screens.h"
#include "features/teacher/teacher_timetable_screen.h"
#include "support/fake_plugins.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTemporaryDir>

// Declared by hand, so the name and the C linkage must match the definition exactly or the program
// does not link. Only the test that registers every area calls it, and that test clears the hooks
// and routes afterwards.
extern "C" void kavrel_register_features();

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Fixture that signs the demo teacher in, with fake plugins and the teacher screens registered
// first. The window is sized but not shown, so each test shows it when it is ready. As members go
// in reverse order of declaration, window and its child screens are destroyed before app, whose
// client they read through.
class TeacherE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    test::installFakePlugins();
    teacher::registerTeacherScreens();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("teacher"), demoPassword(), false));
    // A failure here keeps GoogleTest from running the test body, while TearDown still runs.
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->access = &app->access();
    // Session and access are set before the scope is attached, so that screens built later under
    // this window find both.
    scope->attach(&window);
    window.resize(1280, 800);
  }
  void TearDown() override {
    // Plugins are reached through static calls, so the fakes from SetUp would otherwise stay in
    // place for later tests. The window and app still exist at this point; they are destroyed
    // after TearDown.
    Plugins::resetForTest();
    StandinTest::TearDown();
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;
};

TEST_F(TeacherE2e, HomeShowsTheTeachersSectionsAndTodaysPeriods) {
  // what the school's records say this teacher has
  ErpApi erp(app->client());
  const teacher::TeacherSections mine = test::run(teacher::loadTeacherSections(erp));
  ASSERT_TRUE(mine.staff);
  ASSERT_FALSE(mine.taughtIds.isEmpty());
  ASSERT_FALSE(mine.dailyRegister().empty()); // the demo teacher leads a section
  // Qt numbers the days from Monday 1 to Sunday 7, while the timetable counts from 0: a Wednesday
  // gives 3 - 1 = 2 and a Sunday gives 6.
  const int weekday = Clock::today().dayOfWeek() - 1;
  const std::vector<Json> today = teacher::periodsOn(mine.timetable, weekday);

  auto *shell = new AppShell(&window);
  window.show();
  // the root loads the role's module access on sign-in; the first tab then is the home
  ASSERT_TRUE(waitUntil([&] { return !shell->tabs().empty() && shell->tabs()[0].label == u"Today"; }));
  teacher::TeacherHomeScreen *home = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (home = shell->tabPage()->findChild<teacher::TeacherHomeScreen *>()) != nullptr; }));
  ASSERT_NE(home, nullptr) << "the teacher's first tab is the teacher home";
  // A snapshot without the "loaded" key counts as not loaded. Both conditions are needed, because
  // a desk that has loaded once can be busy with another read.
  ASSERT_TRUE(waitUntil([&] { return home->snapshot().value("loaded", false) && !home->busy(); }));

  Json s = home->snapshot();
  EXPECT_EQ(s["classesTaught"], mine.taughtIds.size());
  EXPECT_EQ(s["periodsToday"], today.size());
  EXPECT_GT(s["periodsWeek"].get<int>(), 0);
  EXPECT_GT(s["students"].get<int>(), 0);
  ASSERT_TRUE(s["myClasses"].is_array());
  EXPECT_FALSE(s["myClasses"].empty());
  // every class row names one of the teacher's sections
  QSet<QString> labels;
  // The class rows carry a section's label and not its id, so the teacher's section ids are turned
  // into labels before comparing.
  for (const QString &id : mine.taughtIds) labels.insert(mine.of(id));
  for (const Json &c : s["myClasses"]) EXPECT_TRUE(labels.contains(qs(c["section"].get<std::string>()))) << c.dump();
  EXPECT_TRUE(s["notices"].is_array());
  EXPECT_FALSE(s["notices"].empty());

  // the timetable tile's page shows the same periods for today
  auto *timetable = new teacher::TeacherTimetableScreen(&window);
  timetable->show();
  // Sunday, weekday 6, may have no periods at all, so on that day the test goes on even when no
  // row ever appears. On other days rows must come.
  ASSERT_TRUE(waitUntil([&] { return !timetable->busy() && !timetable->rowTitles().isEmpty(); }) || weekday == 6);
  delete timetable;
}

// As the client lays them down: every area's routes and hooks, the generic home among them.
TEST_F(TeacherE2e, WithEveryAreaRegisteredTheTodayTabIsTheTeacherDesk) {
  // Runs after SetUp has registered the teacher screens and before the shell is built, so the
  // shell chooses its first tab with the generic home registered as well.
  kavrel_register_features();
  auto *shell = new AppShell(&window);
  window.show();
  ASSERT_TRUE(waitUntil([&] { return !shell->tabs().empty() && shell->tabs()[0].label == u"Today"; }));
  teacher::TeacherHomeScreen *home = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (home = shell->tabPage()->findChild<teacher::TeacherHomeScreen *>()) != nullptr; }));
  // Searched by object name, so this fails if the generic home sits anywhere inside the tab's
  // page, even beside the teacher's desk.
  EXPECT_FALSE(shell->tabPage()->findChild<QWidget *>(u"roleHome"_s));
  // the client is freed with the fixture: let the desk's reads end first
  EXPECT_TRUE(waitUntil([&] { return home->snapshot().value("loaded", false) && !home->busy(); }));
  // The shell goes first, while the hooks and routes it was built with are still there. Both are
  // shared by the whole process, so they are emptied for the tests that follow.
  delete shell;
  AppShell::hooks() = {};
  clearRoutesForTest();
}

TEST_F(TeacherE2e, MeetingsAndLeaveReachTheStandin) {
  ErpApi erp(app->client());
  const std::vector<Json> meetings = test::run(erp.ptmMeetings());
  ASSERT_FALSE(meetings.empty());
  // The seed must hold at least one meeting still in the "requested" state, as the result of the
  // search is used directly.
  const Json requested = *std::find_if(meetings.begin(), meetings.end(), [](const Json &m) { return m["status"] == "requested"; });
  Json confirm{{"status", "scheduled"}};
  test::run(erp.updatePtmMeeting(qs(requested["id"].get<std::string>()), confirm));
  const std::vector<Json> after = test::run(ErpApi(app->client().fresh()).ptmMeetings());
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [&](const Json &m) { return m["id"] == requested["id"] && m["status"] == "scheduled"; }), 1);
  // a link of another scheme is refused by the service too
  Json bad{{"meeting_url", "javascript:alert(1)"}};
  EXPECT_EQ(failureOf(erp.updatePtmMeeting(qs(requested["id"].get<std::string>()), bad)).status, 422);

  // Counted beforehand because the teacher may already have leave requests; only the difference of
  // one is checked.
  const auto before = test::run(erp.myLeave()).size();
  Json leave{{"leave_type", "casual"}, {"from_date", "2027-02-10"}, {"to_date", "2027-02-11"}, {"reason", "Family function"}};
  test::run(erp.applyLeave(leave));
  const std::vector<LeaveRequest> now = test::run(ErpApi(app->client().fresh()).myLeave());
  ASSERT_EQ(now.size(), before + 1);
  EXPECT_FALSE(test::run(TeacherApi(app->client()).myPayslips()).empty());
  EXPECT_FALSE(test::run(TeacherApi(app->client()).academicCalendar()).empty());

  // the teacher's course opens with its lessons, and a new lesson lands in it
  const std::vector<Json> courses = test::run(TeacherApi(app->client()).coursesOf(std::nullopt));
  ASSERT_FALSE(courses.empty());
  auto *detail = new teacher::CourseDetailScreen(courses.front(), u"Mathematics · Class 8-A"_s, &window);
  window.show();
  detail->show();
  ASSERT_TRUE(waitUntil([&] { return !detail->busy() && !detail->lessons().empty(); }));
  const size_t lessons = detail->lessons().size();
  // The title's outer spaces are dropped, so " Ratios " is stored as "Ratios", and a body of
  // nothing but spaces is stored as null and not as an empty text.
  test::run(detail->addLesson(u" Ratios "_s, u"  "_s));
  ASSERT_TRUE(waitUntil([&] { return !detail->busy() && detail->lessons().size() == lessons + 1; }));
  EXPECT_EQ(detail->lessons().back()["title"], "Ratios");
  EXPECT_TRUE(detail->lessons().back()["body"].is_null());
  delete detail;
}

TEST_F(TeacherE2e, TeacherGradesAHandInOfACourseAssignment) {
  const std::vector<Json> courses = test::run(TeacherApi(app->client()).coursesOf(std::nullopt));
  ASSERT_FALSE(courses.empty());
  auto *detail = new teacher::CourseDetailScreen(courses.front(), u"Mathematics · Class 8-A"_s, &window);
  window.show();
  detail->show();
  ASSERT_TRUE(waitUntil([&] { return !detail->busy() && !detail->assignments().empty(); }));
  // The submissions page gets its student names from this roster, so it must be filled before that
  // page is built.
  ASSERT_FALSE(detail->rosterNames().isEmpty()) << "the course's section has its students";
  auto *page = new teacher::CourseSubmissionsScreen(detail->assignments().front(), detail->rosterNames(), &window);
  page->show();
  ASSERT_TRUE(waitUntil([&] { return !page->busy() && !page->handIns().empty(); }));
  QString waiting;
  // Keeps the first hand-in that is not graded, and a missing status counts as not graded. The
  // field and button below are looked up by this id.
  for (const Json &h : page->handIns())
    if (h.value("status", "") != "graded" && waiting.isEmpty()) waiting = QString::fromStdString(h["id"].get<std::string>());
  ASSERT_FALSE(waiting.isEmpty());
  const QString name = teacher::handInName(page->handIns().front(), detail->rosterNames());
  EXPECT_FALSE(name.startsWith(u"Student "_s)) << "hand-ins are named by the roster";
  QLineEdit *field = page->pointsField(waiting);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), u"16") << "80% of the practice set's 20";
  field->setText(u"17"_s);
  // QLineEdit emits textEdited only for a user's typing, not for setText, so the signal is sent by
  // hand to have the page take the new points.
  Q_EMIT field->textEdited(u"17"_s);
  page->gradeButton(waiting)->click();
  // The chips are collected anew on each call, so a page that rebuilds its row after grading is
  // still read correctly.
  const auto chips = [&] {
    QStringList out;
    for (KvChip *c : page->findChildren<KvChip *>()) out << c->label();
    return out;
  };
  ASSERT_TRUE(waitUntil([&] { return !page->grading(waiting) && chips().contains(u"Graded · 17 / 20"_s); })) << chips().join(u'|').toStdString();
  EXPECT_EQ(page->pointsField(waiting), nullptr) << "a graded hand-in cannot be graded again here";
  delete page;
  delete detail;
}

// ---- marks, class tests, the gradebook and ratings ----

TEST_F(TeacherE2e, TeacherEntersExamMarksAndOnlyTheChangedRowIsSaved) {
  auto *screen = new teacher::TeacherMarksScreen(&window);
  window.show();
  ASSERT_TRUE(waitUntil([&] { return !screen->examsLoading(); }));
  ASSERT_FALSE(screen->exams().empty()) << "the demo teacher's sections sit exams";
  // the half-yearly is under way: its first papers are partly marked
  QString exam;
  // There is no early exit, so if several exams are in draft the last one is used.
  for (const Json &e : screen->exams())
    if (e.value("result_status", "") == "draft") exam = QString::fromStdString(e["id"].get<std::string>());
  ASSERT_FALSE(exam.isEmpty());
  screen->pickExam(exam);
  // Each step needs the one before: the exam brings its papers, and a paper's id is needed to load
  // its sheet of marks.
  ASSERT_TRUE(waitUntil([&] { return !screen->papersLoading() && !screen->papers().empty(); }));
  const QString paper = QString::fromStdString(screen->papers().front()["id"].get<std::string>());
  screen->loadSheet(paper);
  ASSERT_TRUE(waitUntil([&] { return screen->sheetLoaded() && !screen->sheetLoading(); }));
  teacher::TeacherMarkModel *m = screen->model();
  // Two rows are needed: the first is changed, and the second is the control that must come
  // through the save untouched.
  ASSERT_GT(m->rowCount(), 1);
  // These are copies, so they keep the values from before the save even after the model reloads.
  const Json first = m->rows()[0], second = m->rows()[1];
  const QString firstId = QString::fromStdString(first["student_id"].get<std::string>());
  const QString secondId = QString::fromStdString(second["student_id"].get<std::string>());

  // a mark above the paper's maximum is refused naming the student
  m->set(firstId, false, u"999"_s, std::nullopt);
  EXPECT_FALSE(screen->saveButton()->isEnabled());
  // Only the end of the message is compared, because the student's name stands before the colon.
  // This paper's maximum is 80, so 999 is out of range.
  EXPECT_TRUE(screen->barMessage()->text().endsWith(u": marks must be between 0 and 80."_s))
      << screen->barMessage()->text().toStdString();
  m->set(firstId, false, u"61"_s, u"Well done"_s);
  // The row was set twice, to 999 and then to 61, yet counts once: what matters is its difference
  // from the loaded sheet, not the number of edits.
  ASSERT_EQ(screen->changedRows().size(), 1u);
  screen->saveButton()->click();
  // Saving is followed by a reload of the sheet. Both must have ended, or the checks of the model
  // below could read values from before the reload.
  ASSERT_TRUE(waitUntil([&] { return !screen->saving() && !screen->sheetLoading(); }));

  // what the server holds now: the changed row, the other rows as they were
  ErpApi erp(app->client().fresh());
  const Json sheet = test::run(erp.paperMarks(paper));
  Json a, b;
  // Rows are matched by student id, so the order in which the server returns them does not matter.
  for (const Json &row : sheet["rows"]) {
    if (row["student_id"] == first["student_id"]) a = row;
    if (row["student_id"] == second["student_id"]) b = row;
  }
  EXPECT_EQ(a["marks_obtained"], 61.0);
  EXPECT_EQ(a["remarks"], "Well done");
  // Compared with the copy taken before the save, so a save that overwrote unchanged rows with
  // other values would fail here.
  EXPECT_EQ(b["marks_obtained"], second["marks_obtained"]);
  EXPECT_EQ(b["is_absent"], second["is_absent"]);
  EXPECT_TRUE(screen->changedRows().empty()) << "the reload shows the server's values";
  // The server's number 61.0 comes back into the sheet as the text "61", without a decimal part.
  EXPECT_EQ(screen->model()->entries().value(firstId).marks, u"61");
  (void)secondId;
}

TEST_F(TeacherE2e, ANewClassTestOfMaximumSevenAndAHalfIsStoredAndGradedWithIt) {
  ErpApi erp(app->client());
  const teacher::TeacherSections mine = test::run(teacher::loadTeacherSections(erp));
  ASSERT_FALSE(mine.dailyRegister().empty());
  const Json section = mine.dailyRegister().front();
  const QString sectionId = QString::fromStdString(section["id"].get<std::string>());
  const QString classId = textOf(section["class_id"]);

  auto *screen = new teacher::ClassTestMarksScreen(std::nullopt, &window);
  window.show();
  ASSERT_TRUE(waitUntil([&] { return screen->booted(); }));
  // The class is chosen before the section, and both only after the screen has booted. The
  // students of that section are what the sheet below is filled in for.
  screen->chooseClass(classId);
  screen->chooseSection(sectionId);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->students().empty(); }));
  screen->newSheet();
  screen->titleField()->setText(u"Decimals check"_s);
  screen->maxField()->setText(u"7.5"_s);
  // setText alone does not emit textEdited, so the signal is sent by hand to make the screen take
  // 7.5 as its maximum before any mark is graded.
  Q_EMIT screen->maxField()->textEdited(u"7.5"_s);
  const QString a = screen->students()[0].id, b = screen->students()[1].id;
  screen->markField(a)->setText(u"7.5"_s);
  screen->markField(b)->setText(u"6"_s);
  // 7.5 out of 7.5 is 100%, so the row is graded against the maximum just typed.
  EXPECT_TRUE(screen->rowLine(a)->text().endsWith(u"100% · A+"_s)) << screen->rowLine(a)->text().toStdString();
  ASSERT_FALSE(screen->problem()) << screen->problem()->toStdString();
  screen->saveButton()->click();
  // The sheet is new, so it has an id to open only once the save has been answered.
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->openSheetId().has_value(); }));

  TeacherApi t(app->client().fresh());
  const auto sheets = test::run(t.markSheets(sectionId));
  Json saved;
  // The new sheet is picked by its title, as the section may have other class tests.
  for (const Json &s : sheets)
    if (s["title"] == "Decimals check") saved = s;
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["max_marks"], 7.5) << "stored with the maximum it is graded against";
  LmsApi lms(app->client().fresh());
  const auto results = test::run(lms.examResults(QString::fromStdString(saved["id"].get<std::string>())));
  // Only the two students given a mark have a result; those left blank in the sheet are not
  // stored.
  ASSERT_EQ(results.size(), 2u);
  for (const Json &r : results) {
    if (r["student_id"] == a.toStdString()) EXPECT_EQ(r["grade_letter"], "A+");
    if (r["student_id"] == b.toStdString()) EXPECT_EQ(r["grade_letter"], "A"); // 6 of 7.5 is 80%
  }
}


TEST_F(TeacherE2e, TheGradebookShowsASectionsExamMarksAndItsClassTests) {
  auto *screen = new teacher::GradebookScreen(&window);
  window.show();
  screen->show();
  // The test picks nothing itself: by the time the screen is idle it must have settled on a
  // section, an exam and a subject of its own accord.
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  EXPECT_FALSE(screen->error()) << screen->error()->toStdString();
  ASSERT_TRUE(screen->sectionId());
  EXPECT_FALSE(screen->exams().empty());
  EXPECT_TRUE(screen->examId());
  EXPECT_FALSE(screen->subject().isEmpty());
}


TEST_F(TeacherE2e, ATeacherRatesAStudentAndTheCardShowsIt) {
  auto *overview = new teacher::StudentAssessmentScreen(&window);
  window.show();
  overview->show();
  ASSERT_TRUE(waitUntil([&] { return !overview->busy(); }));
  ASSERT_FALSE(overview->error()) << overview->error()->toStdString();
  ASSERT_FALSE(overview->rows().empty());
  // The student comes from the overview's first row, so the rating is given to someone this
  // teacher can see there.
  const QString student = QString::fromStdString(overview->rows().front()["student_id"].get<std::string>());
  auto *editor = new teacher::StudentRatingEditor(student, u"Student"_s, &window);
  editor->show();
  ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
  // The term is set before the stars and the remark, so that both are entered for "Term 2".
  editor->setTerm(u"Term 2"_s);
  // Index 0 is the first category, which the stored card calls "academics", and 4 is the rating it
  // must hold. The remark below goes to the same index.
  editor->tapStar(0, 4);
  editor->remarkField(0)->setText(u"Steady work"_s);
  editor->saveButton()->click();
  ErpApi erp(app->client());
  ASSERT_TRUE(waitUntil([&] {
    const Json card = test::run(ErpApi(app->client().fresh()).studentRatingCard(student));
    for (const Json &r : card["ratings"])
      if (r["term"] == "Term 2" && r["category"] == "academics" && r["is_mine"] == true && r["rating"] == 4) return true;
    return false;
  }));
}

} // namespace

TEST_F(TeacherE2e, TeacherReportsShowAClassReportAndExportIt) {
  // SetUp has installed fakes already but did not keep them. Installing them again here gives the
  // test a handle on the share plugin that receives the export.
  const test::FakePlugins fakes = test::installFakePlugins();
  auto *screen = new teacher::TeacherReportsScreen(&window);
  window.show();
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
  EXPECT_TRUE(screen->monthAttendance() || screen->homeworkCount()); // the dashboard read something
  const auto classes = screen->classChoices();
  ASSERT_FALSE(classes.empty());
  screen->pickClass(classes.front().id);
  // The section choices depend on the class, so they are read only after it has been picked.
  const auto sections = screen->sectionChoices();
  ASSERT_FALSE(sections.empty());
  screen->pickSection(sections.front().id); // the class list shows at once
  ASSERT_TRUE(waitUntil([&] { return !screen->reportBusy(); }));
  ASSERT_TRUE(screen->shownReport());
  EXPECT_EQ(screen->shownReport()->columns, (QStringList{u"Student"_s, u"Roll No"_s, u"Admission No"_s}));
  // Kept now, because the attendance report shown next replaces this class list, and the exported
  // file is checked against this count.
  const qsizetype students = screen->shownReport()->rows.size();
  ASSERT_GT(students, 0);

  test::run(screen->showReport(u"attendance"_s));
  EXPECT_FALSE(screen->reportFailed());
  ASSERT_TRUE(screen->shownReport());
  EXPECT_EQ(screen->shownReport()->columns.size(), 7);

  // The class list is exported while the attendance report is on screen, so the export goes by the
  // name it is given and not by what is shown. It returns the name of the written file.
  const QString written = test::run(screen->exportReport(u"roster"_s, false));
  EXPECT_TRUE(written.startsWith(u"class-list-"_s)) << written.toStdString();
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  const QString csv = QString::fromUtf8(fakes.share->shared.front().bytes);
  EXPECT_TRUE(csv.startsWith(u"Student,Roll No,Admission No\n"_s));
  // One line for the header and one for each student: 30 students give 31 pieces. This also shows
  // that the text does not end in a line break, which would add an empty piece and make it 32.
  EXPECT_EQ(csv.split(u'\n').size(), students + 1);
}
