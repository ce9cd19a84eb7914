// The exam results screens on a scripted school: a marks sheet checked then saved, a slow
// report card of a term no longer shown left out, a preview of awards dropped by an edit, a
// merit list of an exam no longer chosen dropped, and a child's grades read for the child.
#include "features/attendance/attendance_fixture.h"
#include "features/common/snack.h"
#include "features/results/child_grades_screen.h"
#include "features/results/exam_sheets.h"
#include "features/results/family_report_card.h"
#include "features/results/merit_awards_sheet.h"
#include "features/results/merit_list_screen.h"
#include "features/results/performance_analysis_screen.h"
#include "features/results/upload_marks_screen.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel::results {
namespace {

using attendance::test::SchoolWindow;
using kavrel::test::FakeTransport;
using kavrel::test::run;

// Replies reach the screens through the event loop, so this is called between a step that starts a
// read and the checks on its result. Without it the checks would see the state from before the
// reply.
void settleLong() { kavrel::test::settle(200); }

Json subjects() {
  Json out = Json::array();
  for (const char *s : {"Environmental Studies", "Computer Science", "Mathematics", "Physical Education", "English", "Hindi"})
    out.push_back(Json{{"subject", s}, {"obtained", 23}, {"max", 25}, {"pct", 92}, {"grade", "A1"}, {"passed", true}});
  return out;
}

// The fixture plays the server: answer() handles each request of the signed-in window and records
// what was asked, so tests can check both the screen and the traffic.
struct ResultsScreens : kavrel::test::WithFakePlugins {
  SchoolWindow sw;
  // Bodies of the marks import and of the awards run, in the order sent. Both go into the one
  // list, so a test counts on using just one of them.
  QList<Json> imports;
  Json importReply{{"rows", 2}, {"matched", 2}, {"marks", 2}, {"changes", 1}, {"errors", Json::array()}, {"saved", false}};
  // Path and query of each request, still encoded as they were sent.
  QStringList reads;

  void SetUp() override {
    WithFakePlugins::SetUp();
    clearLastSnack();
    // The handler is set before signing in, so the requests of the sign-in are answered by it too.
    // The last snack is cleared first, so that a message left by an earlier test cannot satisfy a
    // check.
    sw.fake().handler = [this](const HttpRequest &r) { return answer(r); };
    sw.signIn();
  }

  // Paths are compared without their query and the first match answers. What matches nothing here
  // goes on to the school window's own answers.
  kavrel::test::Scripted answer(const HttpRequest &r) {
    const QString full = FakeTransport::pathOf(r);
    const QString path = full.section(u'?', 0, 0);
    reads << full;
    if (path == u"/api/erp/exams/e1/papers")
      return sw.json(200, {{"items", {{{"id", "p1"}, {"subject_name", "Maths"}, {"max_marks", 80}},
                                      {{"id", "p2"}, {"subject_name", "Science"}, {"max_marks", 100}}}}});
    if (path == u"/api/erp/exams/e9/papers") return sw.json(404, {{"detail", "No such exam."}});
    if (path == u"/api/erp/exams/e1/marks-import") {
      Json body = FakeTransport::bodyOf(r);
      imports << body;
      Json reply = importReply;
      // The body is recorded before this lookup, because operator[] adds a null for a missing key
      // and would change the copy a test compares. A missing flag is null, not false, so it does
      // not count as a save.
      if (body["dry_run"] == Json(false)) reply["saved"] = true;
      return sw.json(200, reply);
    }
    if (path == u"/api/erp/exams/merit-list" && full.endsWith(u"=gone"_s)) return sw.json(404, {{"detail", "No such exam."}});
    // A successful status with an array where an object is expected: the read works but its
    // content is no merit list.
    if (path == u"/api/erp/exams/merit-list" && full.endsWith(u"=odd"_s)) return sw.json(200, Json::array());
    // The four rows cover a pass, a fail that names its subject, a fail with no marks given, and a
    // fail with both marks but no subject named.
    if (path == u"/api/erp/exams/merit-list" && full.endsWith(u"=ranked"_s))
      return sw.json(200, {{"exam_name", "Half Yearly"}, {"class_name", "Class 5"}, {"sections", {"A"}}, {"subjects", {"Maths", "EVS"}},
                           {"rows", {{{"class_rank", 1}, {"name", "Asha"}, {"percentage", 88}, {"grade", "A"}, {"passed", true}},
                                     {{"class_rank", 2}, {"name", "Ravi"}, {"percentage", 71}, {"grade", "B"}, {"passed", false},
                                      {"failed_in", {"EVS"}}},
                                     {{"class_rank", 3}, {"name", "Zoya"}, {"percentage", 60}, {"grade", "C"}, {"passed", false}},
                                     {{"class_rank", 4}, {"name", "Kabir"}, {"percentage", 58}, {"grade", "C"}, {"passed", false},
                                      {"subjects", {{"Maths", 30}, {"EVS", 28}}}}}}});
    // Takes the exam ids that the cases above did not, so it must stay below them. The id is sent
    // back as the exam's name, which lets a test see whose reply is on screen.
    if (path == u"/api/erp/exams/merit-list")
      return sw.json(200, {{"exam_name", ss(full.section(u'=', 1))}, {"class_name", "Class 5"}, {"sections", {"A"}},
                           {"subjects", {"Maths"}}, {"rows", Json::array()}});
    if (path == u"/api/erp/exams/awards") {
      imports << FakeTransport::bodyOf(r);
      return sw.json(200, {{"awards", {{{"name", "Zoya"}, {"title", "Class rank 1"}, {"note", "HY"}}}}, {"already", 1}});
    }
    // One row is published, one is held back and one has no flag at all. The flagless row counts
    // as published.
    if (path == u"/api/erp/guardians/me/children/a1/grades")
      return sw.json(200, {{"items", {{{"subject", "Maths"}, {"marks_obtained", 40}, {"max_marks", 50}, {"published", true}},
                                      {{"subject", "Hidden"}, {"marks_obtained", 1}, {"max_marks", 50}, {"published", false}},
                                      {{"subject", "Art"}, {"marks_obtained", 9}, {"max_marks", 10}}}}});
    if (path == u"/api/erp/guardians/me/children/a1/assignment-grades") return sw.json(500, {{"detail", "down"}});
    // The terms come with the later one first, while the screen lists them the other way round.
    if (path == u"/api/erp/report-cards/child/a1") return sw.json(200, {{"items", {{{"term", "Term 2"}}, {{"term", "Term 1"}}}}});
    // The term is copied from the query with its encoded space undone, so the card shows which
    // term was really asked for.
    if (path == u"/api/erp/report-cards/child/a1/card")
      return sw.json(200, {{"class_label", "Class 5 · A"}, {"term", ss(full.section(u'=', 1).replace(u"%20"_s, u" "_s))},
                           {"cards", {{{"student_name", "Zoya"}, {"subjects", subjects()}, {"result", "Pass"}, {"rank", 2}}}}});
    if (path == u"/api/erp/exams/x1/results/mine") return sw.json(200, Json());
    return sw.answer(r);
  }
};

TEST_F(ResultsScreens, UploadChecksASheetThenSavesIt) {
  auto *screen = sw.show(new UploadMarksScreen);
  EXPECT_FALSE(screen->uploadButton()->isEnabled());
  screen->chooseExam(u"e1"_s, Json{{"name", "Half Yearly"}});
  settleLong();
  ASSERT_TRUE(screen->papers());
  EXPECT_TRUE(screen->uploadButton()->isEnabled());

  // a cancelled picker leaves no card and no error
  run(screen->pickSheet());
  // No file had been queued for the picker, which stands for a cancelled choice.
  EXPECT_FALSE(screen->checkCard());
  EXPECT_TRUE(screen->errorText().isEmpty());

  // The file is named .xlsx but holds CSV text, so its kind has to come from the bytes. Its second
  // row has no admission number.
  fakes.filePicker->nextFiles.push_back(
      PickedFile{u"marks.xlsx"_s, QByteArray("\xEF\xBB\xBF") + "Admission No,Student,Maths (out of 80),Science\nA-1,Zoya,72,AB\n,x,1\n"});
  run(screen->pickSheet());
  settleLong();
  ASSERT_EQ(imports.size(), 1);
  // One row is sent, as the one without a key is dropped, and the Student column goes nowhere.
  // Marks are filed by paper id and stay texts, "AB" included. The first request is a dry run that
  // saves nothing.
  EXPECT_EQ(imports[0], (Json{{"rows", {{{"key", "A-1"}, {"marks", {{"p1", "72"}, {"p2", "AB"}}}}}}, {"dry_run", true}}));
  ASSERT_TRUE(screen->checkCard());
  EXPECT_TRUE(screen->saveButton()->isVisibleTo(screen));
  // The number is the reply's count of marks, 2, not its count of changes, 1.
  EXPECT_EQ(screen->saveButton()->text(), u"Save 2 marks"_s);

  run(screen->save());
  settleLong();
  ASSERT_EQ(imports.size(), 2);
  EXPECT_EQ(imports[1]["dry_run"], false);
  EXPECT_EQ(lastSnack(), u"Saved 2 marks (1 changed)"_s);
  // Once the reply says saved, the button goes, so the same sheet cannot be saved twice from this
  // card.
  EXPECT_FALSE(screen->saveButton()->isVisibleTo(screen));

  // a sheet without a key column says so and sends nothing
  fakes.filePicker->nextFiles.push_back(PickedFile{u"marks.csv"_s, QByteArray("Name,Maths\nZoya,3\n")});
  run(screen->pickSheet());
  settleLong();
  // Still the two requests from before: the sheet is turned down while it is read, ahead of any
  // call. The card of the previous sheet goes as well, so it cannot be mistaken for this one.
  EXPECT_EQ(imports.size(), 2);
  EXPECT_EQ(screen->errorText(), u"The first row needs an 'Admission No' (or 'Roll No') column"_s);
  EXPECT_FALSE(screen->checkCard());
}

// The papers' failure stands on their panel, apart from the sheet's own line; the next exam clears it.
TEST_F(ResultsScreens, UploadTellsAFailedPaperReadApartFromTheSheet) {
  auto *screen = sw.show(new UploadMarksScreen);
  screen->chooseExam(u"e9"_s, Json{{"name", "Gone"}});
  settleLong();
  auto *failure = screen->findChild<QLabel *>(u"loadError"_s);
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->isVisibleTo(screen));
  EXPECT_EQ(failure->text(), u"No such exam."_s);
  // After a failed read the papers are set but empty, which differs from not having been read. The
  // upload button needs at least one paper, so it stays off.
  ASSERT_TRUE(screen->papers());
  EXPECT_TRUE(screen->papers()->empty());
  EXPECT_FALSE(screen->uploadButton()->isEnabled());
  EXPECT_TRUE(screen->errorText().isEmpty());
  screen->chooseExam(u"e1"_s, Json{{"name", "Half Yearly"}});
  settleLong();
  // The same label is hidden again rather than replaced, so the pointer found earlier can still be
  // used.
  EXPECT_FALSE(failure->isVisibleTo(screen));
  EXPECT_EQ(screen->papers()->size(), 2u);
  EXPECT_TRUE(screen->uploadButton()->isEnabled());
}

TEST_F(ResultsScreens, ReportCardShowsOnlyTheTermOnScreen) {
  // Each load waits on its own gate, so the test decides in which order the replies arrive.
  struct Call {
    QString term;
    std::shared_ptr<QPromise<void>> gate;
  };
  std::vector<Call> calls;
  const auto load = [&calls](QString term) -> QCoro::Task<academic::SectionReportCards> {
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    calls.push_back({term, gate});
    // The gate and the term are passed as parameters, not captured. Parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is a temporary and is
    // gone by the time the wait ends.
    return [](std::shared_ptr<QPromise<void>> g, QString t) -> QCoro::Task<academic::SectionReportCards> {
      co_await qCoro(g->future()).waitForFinished();
      academic::SectionReportCards c;
      c.term = t;
      c.cards.push_back(academic::ReportCard::fromJson(Json{{"student_name", ss(t)}}));
      co_return c;
    }(gate, term);
  };
  auto *panel = sw.show(new FamilyReportCard(u"School"_s, {u"Term 1"_s, u"Term 2"_s}, load));
  ASSERT_EQ(calls.size(), 1u);
  // The last term in the list is the one read first. Printing stays off until its card is there.
  EXPECT_EQ(calls[0].term, u"Term 2"_s);
  EXPECT_FALSE(panel->printButton()->isEnabled());
  panel->pick(u"Term 1"_s);
  ASSERT_EQ(calls.size(), 2u);
  calls[0].gate->finish(); // the older term's reply comes last of all: dropped
  settleLong();
  // The reply for Term 2 is dropped and must not end the wait either: the panel is still busy with
  // Term 1.
  EXPECT_TRUE(panel->busy());
  calls[1].gate->finish();
  settleLong();
  ASSERT_TRUE(panel->cards());
  EXPECT_EQ(panel->cards()->term, u"Term 1"_s);
  EXPECT_TRUE(panel->printButton()->isEnabled());
  // a longer list keeps the picked term, read again
  panel->setTerms({u"Term 1"_s, u"Term 2"_s, u"Annual"_s});
  ASSERT_EQ(calls.size(), 3u);
  // The picked term wins over the list's new last entry, "Annual".
  EXPECT_EQ(calls[2].term, u"Term 1"_s);
  calls[2].gate->finish();
  settleLong();

  // Without terms nothing is loaded, so the count of calls stays at 3. There is no print button,
  // and a chip says that nothing has been released.
  auto *none = sw.show(new FamilyReportCard(u"School"_s, {}, load));
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_FALSE(none->printButton());
  EXPECT_TRUE(none->findChild<QWidget *>(u"notReleasedChip"_s));
}

TEST_F(ResultsScreens, AwardsPreviewBelongsToTheParametersOnScreen) {
  auto *host = sw.show(new QWidget);
  auto *sheet = new MeritAwardsSheet(u"e1"_s, u"HY · Class 5"_s, host);
  sheet->show();
  sheet->setTopPlaces(u"0"_s);
  run(sheet->run(true));
  settleLong();
  ASSERT_EQ(imports.size(), 1);
  // The typed 0 is sent as a real zero. The distinction field was not touched, so 90 is the value
  // the sheet starts with.
  EXPECT_EQ(imports[0]["top_n"], 0);
  EXPECT_EQ(imports[0]["distinction_pct"], Json(90.0));
  ASSERT_TRUE(sheet->preview());
  EXPECT_EQ(sheet->runButton()->text(), u"Record 1 awards"_s);
  // Real key strokes go through the field's own signals, as an edit by hand does. A single one
  // drops the preview and turns the button back to showing the awards, so nothing can be recorded
  // from figures that no longer match the fields.
  QTest::keyClicks(sheet->distinctionField(), u"5"_s);
  EXPECT_FALSE(sheet->preview());
  EXPECT_EQ(sheet->runButton()->text(), u"Show the awards"_s);
  delete sheet;
}

TEST_F(ResultsScreens, MeritListOfAnExamNoLongerChosenIsDropped) {
  auto *screen = sw.show(new MeritListScreen);
  // Just the merit list requests are held; the others are answered at once. Gates are numbered in
  // the order of the requests, so 0 is exam A and 1 is exam B.
  sw.net->hold = [](const HttpRequest &r) { return FakeTransport::pathOf(r).contains(u"merit-list"_s); };
  screen->chooseExam(u"A"_s);
  screen->chooseExam(u"B"_s);
  settleLong();
  ASSERT_EQ(sw.net->gates.size(), 2u);
  // B is answered first and A after it. If the screen took whatever came last, it would end up
  // showing A under the choice of B.
  sw.net->release(1);
  settleLong();
  sw.net->release(0);
  settleLong();
  sw.net->hold = nullptr;
  ASSERT_TRUE(screen->meritList());
  EXPECT_EQ((*screen->meritList())["exam_name"], "B");
  EXPECT_TRUE(screen->awardsButton()->isVisibleTo(screen));
  EXPECT_FALSE(screen->exportButton()->isVisibleTo(screen)); // no rows
}

TEST_F(ResultsScreens, ExamIdsAreEncodedInTheQuery) {
  auto *merit = sw.show(new MeritListScreen);
  // Unencoded, the "&" would start a second parameter that sets a class, and the "#" would cut off
  // the rest of the query. Encoded, the whole id stays one value: %26, %3D, %20 and %23.
  merit->chooseExam(u"7&class_id=1 #x"_s);
  settleLong();
  auto *analysis = sw.show(new PerformanceAnalysisScreen);
  analysis->chooseExam(u"7&class_id=1 #x"_s);
  settleLong();
  EXPECT_TRUE(reads.contains(u"/api/erp/exams/merit-list?exam_id=7%26class_id%3D1%20%23x"_s)) << reads.join(u' ').toStdString();
  EXPECT_TRUE(reads.contains(u"/api/erp/exams/analysis?exam_id=7%26class_id%3D1%20%23x"_s)) << reads.join(u' ').toStdString();
}

// The failure says the service's own words, else the merit list's sentence; the next exam clears it.
TEST_F(ResultsScreens, MeritListFailuresSayWhatWentWrong) {
  auto *screen = sw.show(new MeritListScreen);
  // Gives an empty text when the label is missing as well as when it is hidden, so a message left
  // over in a hidden label does not count as shown.
  const auto shownError = [screen] {
    auto *l = screen->findChild<QLabel *>(u"loadError"_s);
    return l && l->isVisibleTo(screen) ? l->text() : QString();
  };
  screen->chooseExam(u"gone"_s);
  settleLong();
  EXPECT_EQ(shownError(), u"No such exam."_s);
  screen->chooseExam(u"odd"_s);
  settleLong();
  // The status was a success, so there are no words from the service to show and the screen uses
  // its own sentence.
  EXPECT_EQ(shownError(), u"Could not load the merit list."_s);
  screen->chooseExam(u"B"_s);
  settleLong();
  EXPECT_FALSE(screen->error());
  EXPECT_TRUE(shownError().isEmpty());
  ASSERT_TRUE(screen->meritList());
}

// A failing row says why: the subjects below their pass mark, or that a mark is missing; a row
// with every mark that names no subject gets no guessed reason.
TEST_F(ResultsScreens, AFailOnTheMeritListSaysWhy) {
  auto *screen = sw.show(new MeritListScreen);
  screen->chooseExam(u"ranked"_s);
  settleLong();
  QStringList reasons;
  for (QLabel *l : screen->findChildren<QLabel *>(u"failReason"_s))
    if (l->isVisibleTo(screen)) reasons << l->text();
  // Three rows fail but two reasons show. Ravi's names EVS, Zoya has no marks and is incomplete,
  // and Kabir has both marks with no subject named, so no reason is made up.
  EXPECT_EQ(reasons, (QStringList{u"Below the pass mark in EVS"_s, u"Result incomplete"_s}));
}

TEST_F(ResultsScreens, ChildGradesReadsThePublishedRowsOfTheChild) {
  // Role and children are set before the screen is made, so its first reads already see a parent
  // with the one child a1.
  sw.role = u"parent"_s;
  sw.children = Json::array({attendance::test::student(u"a1"_s, u"Zoya"_s, u"s5a"_s, u"10"_s)});
  auto *screen = sw.show(new ChildGradesScreen);
  settleLong();
  ASSERT_FALSE(screen->busy());
  // Maths and Art remain; the row marked as not published is left out.
  ASSERT_EQ(screen->rows().size(), 2u);
  EXPECT_EQ(screen->terms(), (QStringList{u"Term 1"_s, u"Term 2"_s}));
  // The assignment read fails with a 500 and gets its own notice, while the grades and the report
  // card still appear.
  EXPECT_TRUE(screen->findChild<QLabel *>(u"assignmentsFailed"_s));
  ASSERT_TRUE(screen->reportCard());
  // The report card reads its card in a request of its own after the terms are known, so a second
  // wait is needed before its content is checked.
  settleLong();
  EXPECT_EQ(screen->reportCard()->shownTerm(), u"Term 2"_s);
  ASSERT_TRUE(screen->reportCard()->cards());
  EXPECT_TRUE(reads.contains(u"/api/erp/report-cards/child/a1/card?term=Term%202"_s));
}

TEST_F(ResultsScreens, AStudentsNullResultReadsAsNotPublished) {
  auto *host = sw.show(new QWidget);
  // No child is given, so the student's own result is read. The reply is a success with a null
  // body, which has to end as "not published" and not as an error or an empty sheet.
  ExamSheet *sheet = openExamResults(host, Json{{"id", "x1"}, {"name", "Unit Test"}}, std::nullopt);
  settleLong();
  ASSERT_TRUE(sheet->content());
  EXPECT_EQ(sheet->content()->objectName(), u"resultUnpublished"_s);
  sheet->close();
}

} // namespace
} // namespace kavrel::results
