// The exam results roads against the stand-in: the office downloads an exam's marks template,
// fills a paper, checks and saves it; reads the merit list ranked across the class and records
// its awards once; reads the exam's analysis. A parent reads a child's grades and released
// report card; a student opens the hall ticket and the result sheet of an exam.
#include "core/api/kavrel_api.h"
#include "core/app_state.h"
#include "core/files/xlsx.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/results/child_grades_screen.h"
#include "features/results/exam_sheets.h"
#include "features/results/family_report_card.h"
#include "features/results/merit_awards_sheet.h"
#include "features/results/merit_list_screen.h"
#include "features/results/performance_analysis_screen.h"
#include "features/results/upload_marks_screen.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <QDate>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::results;

namespace {

// Plays the people who meet an exam's marks, from the office that uploads and ranks them to the
// families who read them, and checks that their pages agree. A Seat is one person's place: its own
// storage, folder, app and window, so two people can be signed in side by side. signIn() comes
// first, then show() puts a screen in the window, whose attached scope carries the session,
// identity and outbox. The fixture swaps in fake plugins, through which the marks sheet leaves and
// comes back filled. Where no screen is needed, a test reads the endpoints through asDemo and
// compares the replies.
struct Seat {
  // The order of these members matters. The app is built from the storage and the folder, so both
  // come before it; the window comes last and is destroyed first, taking its child screens with it
  // while the app still exists.
  MemorySecureStorage storage;
  QTemporaryDir folder;
  AppState app;
  QWidget window;
  Seat(quint16 port) : app({std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port), &storage, folder.path()}) {
    auto *scope = new AppScope;
    scope->session = &app.session();
    scope->identity = &app.identity();
    scope->outbox = &app.outbox();
    scope->attach(&window);
    window.resize(1280, 800);
  }
  // A login that ends in any stage but ready gives false, so the caller's ASSERT stops the test
  // before a screen is built on it.
  bool signIn(const char *role) {
    test::run(app.session().loginWithEmail(demoEmail(role), demoPassword(), true));
    return app.session().stage() == SessionStage::ready;
  }
  // The window becomes the parent and so the owner of the widget. setParent() hides a widget,
  // which is why it is shown again after the window. The pointer comes back with its own type, so
  // a screen can be created and kept in one statement.
  template <typename W> W *show(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    window.show();
    w->show();
    return w;
  }
};

// Runs the event loop for up to 20 seconds while it polls, so replies and repaints go on
// meanwhile; false means the time ran out.
bool waitFor(std::function<bool()> done) { return QTest::qWaitFor(std::move(done), 20000); }

} // namespace

class ResultsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    // The last snack is read without reference to a screen, so a text left by an earlier test
    // could otherwise satisfy a check here.
    clearLastSnack();
  }
  void TearDown() override {
    Plugins::resetForTest();
    StandinTest::TearDown();
  }
  test::FakePlugins fakes;
};

TEST_F(ResultsE2e, OfficeUploadsMarksRanksAwardsAndAnalyses) {
  Seat office(standin.port());
  ASSERT_TRUE(office.signIn("principal"));
  KavrelApi api(office.app.session().client);
  Json halfYearly, unitTest;
  for (const Json &e : test::run(api.erp.formalExams())) {
    // The list can hold several exams of the same name; the null check keeps the first of each and
    // ignores the rest.
    if (halfYearly.is_null() && e["name"] == "Half Yearly Examination") halfYearly = e;
    if (unitTest.is_null() && e["name"] == "Unit Test 1") unitTest = e;
  }
  ASSERT_FALSE(halfYearly.is_null());
  const QString examId = textOf(halfYearly["id"]);

  // the template lists the students; the third paper is filled in and checked
  auto *upload = office.show(new UploadMarksScreen);
  upload->chooseExam(examId, halfYearly);
  ASSERT_TRUE(waitFor([upload] { return upload->papers().has_value(); }));
  ASSERT_GE(upload->papers()->size(), 3u);
  fakes.share->savedAt = office.folder.path() + u"/t.xlsx"_s;
  test::run(upload->buildTemplate());
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_TRUE(fakes.share->shared[0].fileName.endsWith(u" marks.xlsx"_s));
  QList<QStringList> sheet = parseXlsx(fakes.share->shared[0].bytes);
  // Needs the header and at least two pupils, since the first is marked absent and the second's
  // mark is read back below.
  ASSERT_GT(sheet.size(), 2);
  EXPECT_TRUE(lastSnack().startsWith(u"Template downloaded with "_s));
  // Row 0 is the header. Short rows are padded to six cells so that index 5, the third paper's
  // column, can be written. The first pupil gets AB, the second 20 + 2 = 22, the third 23, and so
  // on.
  for (qsizetype r = 1; r < sheet.size(); ++r) {
    while (sheet[r].size() < 6) sheet[r] << QString();
    sheet[r][5] = r == 1 ? u"AB"_s : QString::number(20 + r);
  }
  // The filled sheet must be queued before pickSheet() asks the picker for a file.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"filled.xlsx"_s, buildXlsx(sheet, u"Marks"_s)});
  test::run(upload->pickSheet());
  ASSERT_TRUE(upload->importResult()) << upload->errorText().toStdString();
  const Json &check = *upload->importResult();
  EXPECT_EQ(check["matched"], check["rows"]);
  EXPECT_TRUE(check["errors"].empty());
  EXPECT_TRUE(check["missing"].empty());
  // sheet.size() - 1 is the number of pupils, and the column filled above gives at most one mark
  // for each. With 30 pupils the count must pass 30, so marks that the template already held for
  // other papers are counted too.
  EXPECT_GT(check["marks"].get<double>(), double(sheet.size() - 1));
  ASSERT_TRUE(upload->saveButton()->isVisibleTo(upload));
  test::run(upload->save());
  EXPECT_EQ((*upload->importResult())["saved"], true);
  EXPECT_TRUE(lastSnack().startsWith(u"Saved "_s));
  // Read back from the server and not from the screen. These rows have no header, so sheet row 1
  // is index 0 here and the 22 of sheet row 2 is at index 1.
  const Json third = test::run(api.erp.paperMarks(textOf((*upload->papers())[2]["id"])));
  EXPECT_TRUE(third["rows"][0]["is_absent"].get<bool>());
  EXPECT_EQ(third["rows"][1]["marks_obtained"], 22.0);

  // the published unit test ranked across the class's sections
  auto *merit = office.show(new MeritListScreen);
  merit->chooseExam(textOf(unitTest["id"]));
  ASSERT_TRUE(waitFor([merit] { return merit->meritList().has_value(); }));
  const MeritView view = merit->view();
  EXPECT_GT(view.sections().size(), 1);
  ASSERT_FALSE(view.rows().empty());
  EXPECT_EQ(view.rows()[0]["class_rank"], 1);
  // The limit is on rank and not on the number of rows, so pupils tied on a rank may make more
  // than three rows.
  merit->setShow(u"3"_s);
  for (const Json &r : merit->view().rows()) EXPECT_LE(r["class_rank"].get<int>(), 3);
  EXPECT_TRUE(merit->exportButton()->isVisibleTo(merit));

  // the achievements an award makes, as the Achievements page lists them: title|student -> row
  ApiClient &client = office.app.session().client;
  const auto achievements = [&] {
    std::map<QString, Json> out;
    for (const Json &a : ApiClient::items(test::run(client.fresh().get(u"/api/erp/student-records?kind=achievement&limit=500"_s))))
      out[textOf(a["title"]) + u'|' + textOf(a["student_id"])] = a;
    return out;
  };
  // The school may hold achievements already, so later counts are measured against this one and
  // not against zero.
  const auto held = achievements();
  auto *awards = new MeritAwardsSheet(textOf(unitTest["id"]), view.title(), merit);
  awards->show();
  // True asks for a dry run, which fills the preview; the run with false further down does the
  // recording.
  test::run(awards->run(true));
  ASSERT_TRUE(awards->preview()) << awards->errorText().toStdString();
  // A copy, because the sheet that owns the preview is deleted before the loop below goes through
  // these awards.
  const Json previewed = (*awards->preview())["awards"];
  const size_t first = previewed.size();
  EXPECT_GT(first, 0u);
  EXPECT_EQ(achievements().size(), held.size()) << "a dry run records nothing";
  test::run(awards->run(false));
  EXPECT_EQ(awards->value()->toString(), QString::number(first) + u" awards recorded as achievements"_s);
  delete awards;
  // each award one achievement of its pupil: on the Achievements page, her portfolio and her profile
  const auto recorded = achievements();
  EXPECT_EQ(recorded.size(), held.size() + first);
  for (const Json &award : previewed) {
    const QString student = textOf(award["student_id"]), key = textOf(award["title"]) + u'|' + student;
    ASSERT_TRUE(recorded.count(key)) << award.dump();
    const Json &a = recorded.at(key);
    EXPECT_EQ(a["category"], "Academic");
    EXPECT_EQ(a["note"], award["note"]);
    EXPECT_EQ(a["occurred_on"], ss(QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_EQ(textOf(a["student_name"]), textOf(award["name"]));
    // The two flags are gathered from separate endpoints, so an award that reaches the portfolio
    // but not the profile still fails.
    bool inPortfolio = false, onProfile = false;
    const Json portfolio = test::run(client.fresh().get(u"/api/erp/students/"_s + student + u"/portfolio"_s));
    for (const Json &p : portfolio["achievements"])
      inPortfolio = inPortfolio || (p["title"] == award["title"] && p["category"] == "Academic");
    for (const Json &p : ApiClient::items(
             test::run(client.fresh().get(u"/api/erp/student-records?kind=achievement&student_id="_s + student))))
      onProfile = onProfile || p["title"] == award["title"];
    EXPECT_TRUE(inPortfolio && onProfile) << award.dump();
  }
  // A new sheet for the same exam finds nothing left to give: all the awards move from the list to
  // the count of those already held, and the run button is disabled.
  auto *again = new MeritAwardsSheet(textOf(unitTest["id"]), view.title(), merit);
  again->show();
  test::run(again->run(true));
  ASSERT_TRUE(again->preview());
  EXPECT_TRUE((*again->preview())["awards"].empty());
  EXPECT_EQ((*again->preview())["already"], qint64(first));
  EXPECT_FALSE(again->runButton()->isEnabled());
  delete again;
  // recorded again, the same awards make no second achievement
  test::run(client.post(u"/api/erp/exams/awards"_s, Json{{"exam_id", unitTest["id"]}, {"top_n", 3}, {"subject_toppers", true},
                                                         {"dry_run", false}}));
  // The request above goes past the sheet and its disabled button, so this shows that the service
  // itself keeps a repeat from adding achievements.
  EXPECT_EQ(achievements().size(), recorded.size());

  auto *analysis = office.show(new PerformanceAnalysisScreen);
  analysis->chooseExam(textOf(unitTest["id"]));
  ASSERT_TRUE(waitFor([analysis] { return analysis->analysis().has_value(); }));
  const Json &a = *analysis->analysis();
  EXPECT_EQ(a["distribution"].size(), 5u);
  EXPECT_GT(a["with_result"].get<int>(), 0);
  EXPECT_TRUE(analysis->printButton()->isVisibleTo(analysis));
}

TEST_F(ResultsE2e, FamiliesReadGradesReportCardsHallTicketsAndResults) {
  Seat parent(standin.port());
  ASSERT_TRUE(parent.signIn("parent"));
  auto *grades = parent.show(new ChildGradesScreen);
  ASSERT_TRUE(waitFor([grades] { return !grades->busy() && grades->reportCard(); }));
  EXPECT_FALSE(grades->rows().empty());
  EXPECT_TRUE(grades->terms().contains(u"Term 1"_s));
  FamilyReportCard *card = grades->reportCard();
  // The report card loads on its own after the grades screen has finished, so it needs a second
  // wait before its cards are read.
  ASSERT_TRUE(waitFor([card] { return !card->busy(); }));
  ASSERT_TRUE(card->cards()) << card->error().value_or(QString()).toStdString();
  EXPECT_EQ(card->cards()->cards.size(), 1);
  EXPECT_TRUE(card->printButton()->isEnabled());

  Seat student(standin.port());
  ASSERT_TRUE(student.signIn("student"));
  KavrelApi api(student.app.session().client);
  // the section's exams, each with its date sheet: the first unit test's results are out
  const auto exams = test::run(api.erp.myFormalExams());
  ASSERT_EQ(exams.size(), 3u);
  // The paper count of this exam is the measure for both sheets: one admitPaper widget for each
  // paper on the hall ticket, and one resultSubject for each on the result sheet.
  const qsizetype papers = qsizetype(exams[0]["papers"].size());
  ASSERT_GE(papers, 5);
  ASSERT_EQ(exams[0]["results_published"], true);
  auto *host = student.show(new QWidget);
  results::ExamSheet *ticket = openAdmitCard(host, exams[0]);
  ASSERT_TRUE(waitFor([ticket] { return ticket->content() != nullptr; }));
  EXPECT_EQ(ticket->content()->findChildren<QWidget *>(u"admitPaper"_s).size(), papers);
  EXPECT_TRUE(ticket->content()->findChild<QPushButton *>(u"printHallTicket"_s));
  ticket->close();
  results::ExamSheet *result = openExamResults(host, exams[0], std::nullopt);
  ASSERT_TRUE(waitFor([result] { return result->content() != nullptr; }));
  EXPECT_EQ(result->content()->objectName(), u"resultSheet"_s);
  EXPECT_EQ(result->content()->findChildren<QWidget *>(u"resultSubject"_s).size(), papers);
  result->close();
}

// A paper missed is 0 of its maximum on every page that gives a pupil's total, percentage and
// rank: the office's results, the merit list, the analysis, the report card, the family's and
// the student's own result page, for a pupil absent from a paper and for one never absent.
TEST_F(ResultsE2e, AnAbsentPaperReadsOnePercentageAndOneRankEverywhere) {
  const QString child = textOf(test::run(asDemo("student").fresh().get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  ApiClient &office = asDemo("principal");
  const auto get = [&](const QString &path) { return test::run(office.fresh().get(path)); };
  const QString section = textOf(get(u"/api/erp/students/"_s + child)["section_id"]);
  Json exam;
  for (const Json &e : ApiClient::items(get(u"/api/erp/exams?limit=100&section_id="_s + section)))
    if (e["name"] == "Unit Test 1") exam = e;
  ASSERT_EQ(exam["result_status"], "published");
  const QString examId = textOf(exam["id"]);

  // The merit list is matched by admission number and the cards by student id. A row of the
  // results carries both, so it can be joined to either.
  std::map<QString, Json> merit; // admission number -> row
  // The reply is kept in a variable because a range-for over get(...)["rows"] would walk into a
  // temporary that is already destroyed.
  const Json meritList = get(u"/api/erp/exams/merit-list?exam_id="_s + examId);
  for (const Json &row : meritList["rows"]) merit[textOf(row["admission_no"])] = row;
  std::map<QString, Json> cards; // student id -> card
  const Json sectionCards = get(u"/api/erp/report-cards/section/"_s + section + u"?term=Term%201"_s);
  for (const Json &c : sectionCards["cards"]) cards[textOf(c["student_id"])] = c;
  QString absentee;
  // Starts above any percentage, so the first number found replaces it.
  double lowest = 101;
  for (const Json &r : ApiClient::items(get(u"/api/erp/exams/"_s + examId + u"/results"_s))) {
    const QString id = textOf(r["student_id"]), name = textOf(r["student_name"]);
    const bool missed = std::any_of(r["subjects"].begin(), r["subjects"].end(), [](const Json &l) { return l["is_absent"] == true; });
    if (missed && absentee.isEmpty()) absentee = id;
    ASSERT_TRUE(merit.count(textOf(r["admission_no"]))) << name.toStdString();
    const Json &m = merit.at(textOf(r["admission_no"]));
    EXPECT_EQ(r["percentage"], m["percentage"]) << name.toStdString() << (missed ? " (absent from a paper)" : "");
    // Pupils without a card or without a percentage are passed over. A card may round differently:
    // 71.4 against 71.43 is within 0.05, while 71.5 is not. Its rank is compared with
    // section_rank, since a pupil third in the class may be first in the section.
    if (cards.count(id) && cards.at(id)["percentage"].is_number()) {
      EXPECT_NEAR(cards.at(id)["percentage"].get<double>(), m["percentage"].get<double>(), 0.05) << name.toStdString();
      EXPECT_EQ(cards.at(id)["rank"], m["section_rank"]) << name.toStdString();
    }
    if (m["percentage"].is_number()) lowest = std::min(lowest, m["percentage"].get<double>());
  }
  ASSERT_FALSE(absentee.isEmpty()) << "the demo section has a pupil absent from a paper";
  const Json analysis = get(u"/api/erp/exams/analysis?exam_id="_s + examId);
  // The analysis may take in pupils beyond this list, so its lowest may be smaller than the one
  // found here but not greater.
  EXPECT_LE(analysis["lowest_pct"].get<double>(), lowest);

  // the family's and the student's own page, of a pupil never absent
  const Json &mine = merit.at(textOf(get(u"/api/erp/students/"_s + child)["admission_no"]));
  const Json family = test::run(asDemo("parent").fresh().get(u"/api/erp/guardians/me/children/"_s + child + u"/exam-results/"_s + examId));
  const Json own = test::run(asDemo("student").fresh().get(u"/api/erp/exams/"_s + examId + u"/results/mine"_s));
  for (const Json *read : {&family, &own}) {
    EXPECT_EQ((*read)["percentage"], mine["percentage"]) << read->dump();
    EXPECT_EQ((*read)["rank"], mine["section_rank"]) << read->dump();
    EXPECT_EQ((*read)["total_max"], mine["max"]);
  }
}

// The college family's Grades & Performance reads, on each mark, the letter the principal's batch
// results give it, and its screen shows that letter.
TEST_F(ResultsE2e, TheCollegeFamilysGradesReadThePrincipalsLetters) {
  // Two seats keep both sessions open together, so the family's and the office's clients can be
  // used in turn without signing in again.
  Seat parent(standin.port()), principal(standin.port());
  ASSERT_TRUE(parent.signIn("college-parent"));
  ASSERT_TRUE(principal.signIn("college"));
  ApiClient &family = parent.app.session().client, &office = principal.app.session().client;
  const auto children = ApiClient::items(test::run(family.fresh().get(u"/api/erp/guardians/me/children"_s)));
  ASSERT_FALSE(children.empty());
  const QString child = textOf(children[0]["id"]);
  const std::vector<Json> grades =
      ApiClient::items(test::run(family.fresh().get(u"/api/erp/guardians/me/children/"_s + child + u"/grades"_s)));
  ASSERT_FALSE(grades.empty());

  const QString batch = textOf(test::run(office.fresh().get(u"/api/erp/students/"_s + child))["section_id"]);
  // The key repeats how the family's grades name a mark, as in "Semester 3|" followed by the
  // course title. Courses without a result are left out, so a grade the family sees for one of
  // them fails the lookup below.
  std::map<QString, QString> letters; // "Semester k|course" -> the principal's letter
  for (int k = 1; k <= 8; ++k) {
    const Json results =
        test::run(office.fresh().get(u"/api/erp/college/batches/"_s + batch + u"/results?semester_no="_s + QString::number(k)));
    for (const Json &row : results.value("students", Json::array()))
      if (textOf(row["student_id"]) == child)
        for (const Json &c : row["courses"])
          if (c.contains("result")) letters[u"Semester "_s + QString::number(k) + u'|' + textOf(c["title"])] = textOf(c["result"]["grade"]);
  }
  // Checked from the family's side: each of its marks must have a letter in the batch results,
  // while letters the family has no mark for are not looked at.
  for (const Json &g : grades) {
    const QString key = textOf(g["exam"]) + u'|' + textOf(g["subject"]);
    ASSERT_TRUE(letters.count(key)) << key.toStdString();
    // Without this, a blank letter on both sides would pass as a match.
    EXPECT_FALSE(letters.at(key).isEmpty());
    EXPECT_EQ(textOf(g.value("grade_letter", Json())), letters.at(key)) << key.toStdString();
  }

  // the family's screen, its chips the same letters
  auto *screen = parent.show(new ChildGradesScreen);
  ASSERT_TRUE(waitFor([screen] { return !screen->busy() && !screen->rows().empty(); }));
  QStringList chips;
  for (const auto *chip : screen->findChildren<QWidget *>(u"gradeChip"_s)) chips << chip->accessibleName();
  ASSERT_FALSE(chips.isEmpty());
  // The list is searched for a chip whose whole name is the dash, which would be a mark shown
  // without its letter.
  EXPECT_FALSE(chips.contains(u"—"_s)) << chips.join(u", "_s).toStdString();
}
