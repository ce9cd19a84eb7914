// The exam hall against the stand-in: a section's hall tickets printed with their photos, the
// section seated and its plan kept and updated, its attendance sheets built, and who sat each
// paper marked, saved and read back.
#include "core/api/kavrel_api.h"
#include "core/app_state.h"
#include "e2e/office_client.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/exams/attendance_card_screen.h"
#include "features/exams/exam_attendance_screen.h"
#include "features/exams/hall_ticket_screen.h"
#include "features/exams/sitting_plan_screen.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <algorithm>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::exams;

namespace {

using Client = OfficeClient;

// Holds what the tests need to reach one section's exams: the two ids as text, ready for the
// screens' choose and pick calls, and the exams as one Json array that examNamed can search.
struct Road {
  QString classId, sectionId;
  Json exams;
};

// Clears the shared ErpApi cache before the first read, so lists fetched from an earlier test's
// server cannot answer for this one. The school must have at least one section, since the first
// one listed is taken along with its own class id.
Road firstSection(KavrelApi &api) {
  ErpApi::clearCache();
  const auto sections = test::run(api.erp.sections());
  Road r;
  r.sectionId = textOf(sections.at(0)["id"]);
  r.classId = textOf(sections.at(0)["class_id"]);
  r.exams = Json(test::run(api.erp.formalExams({.sectionId = r.sectionId})));
  return r;
}

// Matches on the exam_type code, not the displayed name, and returns the id of the first match. An
// exam without the field compares as null and is passed over; with no match the id comes back
// empty, so a caller should check it before use.
QString examNamed(const Json &exams, const char *type) {
  for (const Json &e : exams)
    if (e.value("exam_type", Json()) == Json(type)) return textOf(e["id"]);
  return {};
}

} // namespace

class ExamHallE2e : public StandinTest {
protected:
  // Runs after each test, even one cut short by a failed ASSERT, so fake plugins never stay
  // installed for the next test. The base teardown has to be called by hand because this override
  // replaces it.
  void TearDown() override {
    Plugins::resetForTest();
    StandinTest::TearDown();
  }
};

TEST_F(ExamHallE2e, HallTicketsOfASectionPrintWithTheirPhotos) {
  auto fakes = test::installFakePlugins();
  QTemporaryDir folder;
  Client c(standin.port(), folder.path());
  ASSERT_TRUE(c.signIn());
  KavrelApi api(c.app.session().client);
  const Road road = firstSection(api);
  const QString examId = examNamed(road.exams, "half_yearly");
  ASSERT_FALSE(examId.isEmpty());

  auto *screen = new HallTicketScreen(&c.window);
  c.window.show();
  screen->show();
  screen->pickSection(road.sectionId);
  // The roster arrives asynchronously, so the wait keeps the event loop turning for up to 20
  // seconds. It must be filled before its size is compared and its first entry read below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->roster().empty(); }, 20000));
  // The choice is built by hand with just the id in its Json. The label matters too: it comes back
  // in the title of the print job checked at the end.
  screen->pickExam(academic::ExamChoice{Json{{"id", ss(examId)}}, examId, u"Half Yearly Examination"_s});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loading(); }, 20000));
  const auto tickets = screen->shown();
  ASSERT_EQ(tickets.size(), screen->roster().size());
  EXPECT_FALSE(tickets[0]["papers"].empty());
  const auto photos = test::run(HallTicketScreen::photos(tickets));
  EXPECT_EQ(photos.size(), qsizetype(tickets.size())); // every candidate's photo decodes

  // Choosing one student narrows shown() from the whole roster to a single ticket, so the print
  // that follows starts from that one.
  screen->chooseStudent(screen->roster()[0].id);
  ASSERT_EQ(screen->shown().size(), 1u);
  test::run(screen->print());
  // The fake printer records each job as a pair: the document's bytes, which for a PDF begin with
  // "%PDF", and the job's title.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fakes.printing->printed.empty(); }, 20000));
  EXPECT_TRUE(fakes.printing->printed[0].first.startsWith("%PDF"));
  EXPECT_EQ(fakes.printing->printed[0].second, u"Hall tickets · Half Yearly Examination"_s);
}

TEST_F(ExamHallE2e, ASectionIsSeatedAndItsPlanKeptThenUpdated) {
  QTemporaryDir folder;
  Client c(standin.port(), folder.path());
  ASSERT_TRUE(c.signIn());
  KavrelApi api(c.app.session().client);
  const Road road = firstSection(api);
  const QString unitTest = examNamed(road.exams, "unit_test");

  auto *screen = new SittingPlanScreen(&c.window);
  c.window.show();
  screen->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->halls().empty(); }, 20000));
  EXPECT_EQ(screen->halls().size(), 5u); // the switched-off hall is not offered
  screen->chooseClass(road.classId);
  screen->chooseSection(road.sectionId);
  // Both lists must be in before an exam is picked, because the restored plan and its ticked halls
  // are checked right after pickExam with no further wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->storedPlans().empty() && !screen->students().empty(); }, 20000));

  // the half-yearly already has this section's plan: restored, then updated in place
  screen->pickExam(examNamed(road.exams, "half_yearly"));
  ASSERT_TRUE(screen->allocations());
  EXPECT_FALSE(screen->ticked().isEmpty());
  test::run(screen->save());
  EXPECT_EQ(lastSnack(), u"Sitting plan saved"_s);
  // Still one plan after the save: the restored plan was updated under its own record. Had the
  // save added a record, this would read 2 here and 3 after the second save.
  EXPECT_EQ(screen->storedPlans().size(), 1u);

  // a new plan for the unit test over two halls
  screen->pickExam(unitTest);
  // No plan is stored for this exam, so picking it clears the allocations left from the
  // half-yearly, and halls must be ticked before generate() can seat anyone.
  EXPECT_FALSE(screen->allocations());
  for (const Json &h : screen->halls())
    if (h["name"] == "Hall C" || h["name"] == "Library Reading Room") screen->toggleHall(textOf(h["id"]), true);
  screen->generate();
  ASSERT_TRUE(screen->allocations()) << screen->message().value_or(QString()).toStdString();
  test::run(screen->save());
  EXPECT_EQ(screen->storedPlans().size(), 2u);
  // Reads the records from the server instead of trusting the screen's own list, so the checks
  // below cover what was really stored.
  const auto stored = ApiClient::items(test::run(c.app.session().client.get(u"/api/erp/records/exam-sitting-plan?limit=100"_s)));
  bool found = false;
  for (const Json &p : stored)
    if (p["data"]["exam_id"] == Json(ss(unitTest))) {
      found = true;
      // One allocation per student means that nobody was left without a seat. The test never picks
      // a sort order, so "Name" below is the screen's default.
      EXPECT_EQ(p["data"]["allocations"].size(), screen->students().size());
      EXPECT_EQ(p["data"]["sort_by"], "Name");
    }
  // Without this flag the loop would pass silently if no stored plan belonged to the unit test.
  EXPECT_TRUE(found);
}

TEST_F(ExamHallE2e, AttendanceIsMarkedSavedAndItsSheetsBuilt) {
  auto fakes = test::installFakePlugins();
  QTemporaryDir folder;
  Client c(standin.port(), folder.path());
  ASSERT_TRUE(c.signIn());
  KavrelApi api(c.app.session().client);
  const Road road = firstSection(api);
  const QString examId = examNamed(road.exams, "half_yearly");

  auto *marking = new ExamAttendanceScreen(false, &c.window);
  c.window.show();
  marking->show();
  // Each step is run to its end before the next, since the section depends on the class, and the
  // papers and rows depend on the exam.
  test::run(marking->boot());
  marking->chooseClass(road.classId);
  test::run(marking->chooseSection(road.sectionId));
  test::run(marking->chooseExam(examId));
  ASSERT_FALSE(marking->papers().empty());
  ASSERT_FALSE(marking->rows().empty());
  // the half-yearly's marks are in: its register reads who sat each paper, as the marks say
  int cells = 0;
  // Compares the register with each paper's mark sheet, cell by cell. An absent pupil must read
  // absent, a numeric mark must read present, and a row with neither must have no status at all.
  // Only cells with a status are counted.
  for (const Json &p : marking->papers()) {
    const Json sheet = test::run(c.app.session().client.fresh().get(u"/api/erp/exams/papers/"_s + textOf(p["id"]) + u"/marks"_s));
    for (const Json &r : sheet["rows"]) {
      const std::optional<QString> status = marking->statusOf(textOf(p["id"]), textOf(r["student_id"]));
      if (r["is_absent"] == true) EXPECT_EQ(status, u"absent"_s);
      else if (r["marks_obtained"].is_number()) EXPECT_EQ(status, u"present"_s);
      else EXPECT_FALSE(status);
      cells += status.has_value();
    }
  }
  // Guards against an empty comparison: at least one cell must have a status, and taken() must
  // then give exactly the same count.
  EXPECT_GT(cells, 0);
  EXPECT_EQ(marking->taken(), cells);
  const QString paper = textOf(marking->papers()[0]["id"]);
  const QString student = textOf(marking->rows()[0]["student_id"]);
  // The order matters: markAll sets the whole paper to present, so the single absence has to come
  // after it or it would be overwritten.
  marking->markAll(paper, u"present"_s);
  marking->mark(paper, student, u"absent"_s);
  test::run(marking->save());
  EXPECT_EQ(lastSnack(), u"Attendance saved ✓"_s);
  EXPECT_EQ(marking->statusOf(paper, student), u"absent"_s); // read back from the server
  // Each row now has a status for this paper, so the total is at least the number of rows; cells
  // of other papers can only add to it.
  EXPECT_GE(marking->taken(), int(marking->rows().size()));

  auto *sheets = new AttendanceCardScreen(&c.window);
  sheets->show();
  test::run(sheets->boot());
  sheets->chooseClass(road.classId);
  sheets->chooseSection(road.sectionId);
  test::run(sheets->loadExams());
  sheets->chooseExam(examId);
  test::run(sheets->generate());
  ASSERT_TRUE(sheets->sheet());
  // Both screens were given the same class, section and exam, so the sheet must list as many
  // candidates and papers as the marking grid.
  EXPECT_EQ(sheets->sheet()->candidates.size(), marking->rows().size());
  EXPECT_EQ(sheets->sheet()->papers.size(), marking->papers().size());
  test::run(sheets->print());
  ASSERT_EQ(fakes.printing->printed.size(), 1u);
}

// The exam-day register and the marks meet: a pupil the register holds absent opens absent on the
// paper's mark sheet while no mark of hers is in, and a mark saved for her makes the register
// read present; a classmate the register holds present opens unticked.
TEST_F(ExamHallE2e, TheExamDayRegisterAndThePapersMarkSheetAgree) {
  QTemporaryDir folder;
  Client c(standin.port(), folder.path());
  ASSERT_TRUE(c.signIn());
  ApiClient &api = c.app.session().client;
  KavrelApi kavrel(api);
  const Road road = firstSection(kavrel);
  // a paper of this section nobody has marks on yet
  QString examId, paperId;
  std::vector<Json> rows;
  for (const Json &e : road.exams) {
    for (const Json &p : ApiClient::items(test::run(api.fresh().get(u"/api/erp/exams/"_s + textOf(e["id"]) + u"/papers"_s)))) {
      const Json sheet = test::run(api.fresh().get(u"/api/erp/exams/papers/"_s + textOf(p["id"]) + u"/marks"_s));
      const Json list = sheet["rows"];
      // The paper needs two pupils, one to be absent and one present, and no row with a mark or an
      // absence, so that whatever is read later comes from this test's own writes.
      if (list.size() >= 2 && std::all_of(list.begin(), list.end(), [](const Json &r) { return r["marks_obtained"].is_null() && !r["is_absent"].get<bool>(); })) {
        examId = textOf(e["id"]);
        paperId = textOf(p["id"]);
        rows.assign(list.begin(), list.end());
        break;
      }
    }
    // The inner break leaves only the loop over papers; this one stops the search through the
    // exams.
    if (!paperId.isEmpty()) break;
  }
  ASSERT_FALSE(paperId.isEmpty());
  const QString away = textOf(rows[0]["student_id"]), sat = textOf(rows[1]["student_id"]);
  test::run(api.put(u"/api/erp/exams/"_s + examId + u"/attendance"_s,
                    Json{{"entries", Json::array({Json{{"paper_id", ss(paperId)}, {"student_id", ss(away)}, {"status", "absent"}},
                                                  Json{{"paper_id", ss(paperId)}, {"student_id", ss(sat)}, {"status", "present"}}})}}));
  // Fetches the sheet anew on each call, so the same helper serves before and after the mark is
  // saved. An unknown student gives a null Json, whose fields compare unequal to true or false, so
  // the checks fail instead of passing.
  const auto sheetRow = [&](const QString &student) {
    const Json sheet = test::run(api.fresh().get(u"/api/erp/exams/papers/"_s + paperId + u"/marks"_s));
    for (const Json &r : sheet["rows"])
      if (textOf(r["student_id"]) == student) return r;
    return Json();
  };
  EXPECT_EQ(sheetRow(away)["is_absent"], true);
  EXPECT_EQ(sheetRow(sat)["is_absent"], false);

  // Sends a mark for the absent pupil only. The classmate is left out, so her status can still
  // come only from the register.
  test::run(api.put(u"/api/erp/exams/papers/"_s + paperId + u"/marks"_s,
                    Json{{"marks", Json::array({Json{{"student_id", ss(away)}, {"marks_obtained", 20}, {"is_absent", false}}})}}));
  const Json reg = test::run(api.fresh().get(u"/api/erp/exams/"_s + examId + u"/attendance"_s));
  // Both read present, for different reasons: one because her saved mark of 20 overrides the
  // earlier absence, the other because the register already said so.
  for (const Json &r : reg["rows"]) {
    if (textOf(r["student_id"]) == away) EXPECT_EQ(r["attendance"][ss(paperId)], "present");
    if (textOf(r["student_id"]) == sat) EXPECT_EQ(r["attendance"][ss(paperId)], "present");
  }
  const Json marked = sheetRow(away);
  EXPECT_EQ(marked["is_absent"], false);
  EXPECT_EQ(marked["marks_obtained"], 20.0);
}
