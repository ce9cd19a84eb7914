// The exam office's main road against the stand-in: the principal schedules an exam through
// the office form, lays out its date sheet, and a section's paper gets its marks stored.
#include "standin_fixture.h"

#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/snack.h"
#include "features/exams/mark_entry_screen.h"
#include "features/exams/mark_sheet_model.h"

#include "core/academic/datesheet_rows.h"
#include "core/academic/exam_choices.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "core/forms/exam_forms.h"
#include "core/records/options.h"

namespace kavrel {
namespace {

using test::run;
using namespace academic;

class ExamsE2e : public e2e::StandinTest {};

TEST_F(ExamsE2e, ScheduledExamGetsItsDateSheetAndAPapersMarks) {
  enterDemoSchool("principal");
  ErpApi::clearCache(); // the reference lists are process-wide; this stand-in's school is new
  Options::instance().clear();
  KavrelApi api(*client);
  const auto classes = run(api.erp.classes());
  ASSERT_FALSE(classes.empty());
  const QString classId = textOf(classes[0]["id"]);
  std::vector<Json> sections;
  for (const Json &s : run(api.erp.sections()))
    if (textOf(s["class_id"]) == classId) sections.push_back(s);
  ASSERT_FALSE(sections.empty());
  const QString sectionId = textOf(sections[0]["id"]);

  // the seeded exams are already there, with their date sheets
  const auto seeded = run(api.erp.formalExams({.sectionId = sectionId}));
  ASSERT_EQ(seeded.size(), 3u);
  EXPECT_FALSE(run(api.erp.examPapers(textOf(seeded[0]["id"]))).empty());

  const QString told = run(forms::scheduleFormalExam(
      api, Json{{"name", "Term 2 Practical"}, {"examTerm", "Term 2"}, {"examType", "Practical"},
                {"startDate", "2027-02-01"}, {"endDate", "2027-02-10"}, {"applyTo", "This section only"},
                {"section", ss(u"Section "_s + textOf(sections[0]["name"]))}, {"_class_id", ss(classId)},
                {"_class_name", classes[0]["name"]}}));
  EXPECT_FALSE(told.isEmpty());
  const auto choices = run(sectionExamChoices(api, sectionId));
  const auto chosen = choiceLabelled(choices, u"Term 2 Practical"_s);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->exam["exam_type"], Json("practical"));
  EXPECT_EQ(chosen->exam["grading_scheme_id"], Json("cbse-9-point"));

  // the date sheet: two subjects of the class, sent whole as the editor builds it
  const Json subjects = run(examSubjects(api, chosen->exam));
  ASSERT_GE(subjects.size(), 2u);
  std::vector<Json> rows;
  for (int i = 0; i < 2; ++i) {
    Json row = newDatesheetRow();
    row["subject_id"] = subjects[size_t(i)]["id"];
    row["subject_name"] = subjects[size_t(i)]["name"];
    row["paper_date"] = i == 0 ? "2027-02-03" : "2027-02-01";
    row["start_time"] = "09:30:00";
    row["end_time"] = "11:30:00";
    row["max_marks"] = "50";
    row["pass_marks"] = "17";
    rows.push_back(row);
  }
  run(api.erp.saveExamPapers(chosen->id, datesheetBody(rows)));
  const auto papers = run(api.erp.examPapers(chosen->id));
  ASSERT_EQ(papers.size(), 2u);
  EXPECT_EQ(papers[0]["subject_name"], subjects[0]["name"]);
  EXPECT_EQ(papers[0]["max_marks"], Json(50.0));
  const auto exams = run(api.erp.formalExams({.sectionId = sectionId}));
  for (const Json &e : exams)
    if (textOf(e["id"]) == chosen->id) {
      EXPECT_EQ(e["start_date"], Json("2027-02-01")); // the server follows the papers' dates
      EXPECT_EQ(e["end_date"], Json("2027-02-03"));
    }

  // marks of the first paper for the whole section
  const QString paperId = textOf(papers[0]["id"]);
  const Json sheet = run(api.erp.paperMarks(paperId));
  EXPECT_EQ(markSheetMax(sheet), 50.0);
  const auto sheetRows = markSheetRows(sheet);
  ASSERT_GE(sheetRows.size(), 2u);
  std::vector<MarkLine> lines;
  for (const Json &r : sheetRows) lines.push_back({markRowKey(r), textOf(r["student_name"]), u"42"_s, false, {}});
  lines[1].absent = true;
  lines[0].remarks = u" Neat work "_s;
  EXPECT_EQ(marksProblem(lines, 50, u"Science"_s), std::nullopt);
  run(api.erp.savePaperMarks(paperId, marksBody(lines)["marks"]));

  const auto stored = markSheetRows(run(client->fresh().get(u"/api/erp/exams/papers/"_s + paperId + u"/marks"_s)));
  ASSERT_EQ(stored.size(), sheetRows.size());
  EXPECT_EQ(markText(stored[0]["marks_obtained"]), u"42"_s);
  EXPECT_EQ(stored[0]["remarks"], Json("Neat work"));
  EXPECT_EQ(stored[0]["grade_letter"], Json("A2"));
  EXPECT_EQ(stored[1]["is_absent"], Json(true));
  EXPECT_TRUE(stored[1]["marks_obtained"].is_null());

  // a mark above the paper's maximum never reaches the store
  Json over = marksBody(lines);
  over["marks"][0]["marks_obtained"] = 51;
  EXPECT_EQ(failureOf(client->put(u"/api/erp/exams/papers/"_s + paperId + u"/marks"_s, over)).status, 422);
  const auto after = markSheetRows(run(client->fresh().get(u"/api/erp/exams/papers/"_s + paperId + u"/marks"_s)));
  EXPECT_EQ(markText(after[0]["marks_obtained"]), u"42"_s);

  // marks in, the exam is a draft; publishing the section publishes it
  const Json published = run(api.erp.publishExamResults(sectionId));
  EXPECT_GE(published["published"].get<qint64>(), 1);
}

class MarkEntryE2e : public e2e::SignedInTest {};

// Marks Entry picks any exam of the section, a published one too; its Save is then the service's
// to refuse: the user reads the refusal's sentence and the typed marks stay on screen, unsaved.
TEST_F(MarkEntryE2e, SaveOnAPublishedExamSaysTheRefusalAndKeepsTheTypedMarks) {
  signIn("principal");
  ErpApi::clearCache();
  Options::instance().clear();
  KavrelApi &api = app->session().api;
  const QString classId = textOf(run(api.erp.classes()).at(0)["id"]);
  QString sectionId;
  for (const Json &s : run(api.erp.sections()))
    if (sectionId.isEmpty() && textOf(s["class_id"]) == classId) sectionId = textOf(s["id"]);
  std::optional<ExamChoice> published;
  for (const ExamChoice &c : run(sectionExamChoices(api, sectionId)))
    if (!published && c.exam.value("result_status", Json()) == Json("published")) published = c;
  ASSERT_TRUE(published);

  auto *screen = new exams::MarkEntryScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  screen->chooseExam(published);
  ASSERT_TRUE(e2e::waitUntil([&] { return !screen->papers().empty(); }));
  const QString paperId = textOf(screen->papers().front()["id"]);
  const QString marksPath = u"/api/erp/exams/papers/"_s + paperId + u"/marks"_s;
  const std::vector<Json> before = markSheetRows(run(app->session().client.fresh().get(marksPath)));
  screen->choosePaper(paperId);
  ASSERT_TRUE(e2e::waitUntil([&] { return screen->sheetLoaded() && screen->model()->rowCount() > 0; }));
  exams::MarkSheetModel *m = screen->model();
  const QString typed = markText(before.at(0)["marks_obtained"]) == u"1"_s ? u"2"_s : u"1"_s;
  m->setData(m->index(0, exams::MarkSheetModel::Marks), typed, Qt::EditRole);
  m->setData(m->index(0, exams::MarkSheetModel::Remarks), u"Rechecked"_s, Qt::EditRole);
  clearLastSnack();
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"Could not save: The marks of this exam are locked."_s);
  EXPECT_EQ(m->lines().at(0).mark, typed);
  EXPECT_EQ(m->lines().at(0).remarks, u"Rechecked"_s);
  EXPECT_FALSE(screen->saving());
  const std::vector<Json> after = markSheetRows(run(app->session().client.fresh().get(marksPath)));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], before[0]);
}

} // namespace
} // namespace kavrel
