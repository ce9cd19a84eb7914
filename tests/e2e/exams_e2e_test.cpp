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
#include "core/forms/entity_form.h"
#include "core/forms/exam_form_rules.h"
#include "core/forms/exam_forms.h"
#include "core/records/options.h"

namespace kavrel {
namespace {

using test::run;
using namespace academic;

class ExamsE2e : public e2e::StandinTest {
protected:
  // The school token of `email`'s account, signed in as `role`.
  QString tokenOf(const QString &email, const char *role) {
    client->setToken(qs(login(email, e2e::demoPassword())["access_token"]));
    const auto memberships = ApiClient::items(run(client->get(u"/api/tenancy/memberships/me"_s)));
    EXPECT_EQ(memberships.size(), 1u);
    if (memberships.empty()) return {};
    return qs(run(client->postAs(u"/api/tenancy/context/switch"_s,
                                 Json{{"school_id", memberships[0]["school_id"]}, {"role", role}}, client->token()))["access_token"]);
  }
  Json as(const QString &token, const QString &path) {
    client->setToken(token);
    return run(client->fresh().get(path));
  }
  int statusOf(const QString &token, const QString &path) {
    client->setToken(token);
    try {
      run(client->fresh().get(path));
    } catch (const ApiError &e) {
      return e.status;
    }
    return 200;
  }
  std::vector<Json> listAs(const QString &token, const QString &path) { return ApiClient::items(as(token, path)); }
  // Another section of `section`'s class, the one a pupil is moved to.
  QString nextSection(const QString &token, const QString &section) {
    const auto sections = listAs(token, u"/api/erp/sections?limit=200"_s);
    QString classId;
    for (const Json &sec : sections)
      if (textOf(sec["id"]) == section) classId = textOf(sec["class_id"]);
    for (const Json &sec : sections)
      if (textOf(sec["class_id"]) == classId && textOf(sec["id"]) != section) return textOf(sec["id"]);
    return {};
  }
  // A section's exams by name.
  QHash<QString, Json> examsOf(const QString &token, const QString &section) {
    QHash<QString, Json> out;
    for (const Json &e : listAs(token, u"/api/erp/exams?section_id="_s + section)) out.insert(textOf(e["name"]), e);
    return out;
  }
  static QStringList idsOf(const std::vector<Json> &rows) {
    QStringList out;
    for (const Json &r : rows) out << textOf(r["id"]);
    return out;
  }
  // Two reads alike, or what differs between them.
  static ::testing::AssertionResult alike(const Json &after, const Json &before) {
    if (after == before) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Json::diff(before, after).dump().substr(0, 1500);
  }
  // Rows keyed by `key`, so a list read in another order compares whole.
  static Json keyed(const Json &rows, const char *key) {
    std::map<std::string, Json> sorted;
    for (const Json &r : rows) sorted[textOf(r[key]).toStdString()] = r;
    Json out = Json::object();
    for (auto &[k, r] : sorted) out[k] = std::move(r);
    return out;
  }
};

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

// A pupil moved to another section keeps the exams she sat there, with their marks, on every
// page that shows them; her new section's exams she did not sit are not hers; nothing of her
// classmates' results moves.
TEST_F(ExamsE2e, AMovedPupilKeepsTheExamsSheSatWithTheirMarks) {
  const QString principal = tokenOf(e2e::demoEmail("principal"), "principal");
  const QString pupil = tokenOf(e2e::demoEmail("student10"), "student");
  const Json me = as(pupil, u"/api/erp/students/me/profile"_s)["student"];
  const QString id = textOf(me["id"]), from = textOf(me["section_id"]);
  ASSERT_FALSE(from.isEmpty());
  const QString to = nextSection(principal, from);
  ASSERT_FALSE(to.isEmpty());
  QString parentEmail;
  for (const Json &g : listAs(principal, u"/api/erp/students/"_s + id + u"/guardians"_s))
    if (!g.value("user_id", Json()).is_null() && parentEmail.isEmpty()) parentEmail = textOf(g["email"]);
  ASSERT_FALSE(parentEmail.isEmpty());
  const QString parent = tokenOf(parentEmail, "parent");
  const QHash<QString, Json> earlier = examsOf(principal, from), later = examsOf(principal, to);
  const QString sat = textOf(earlier[u"Unit Test 1"_s]["id"]), notSat = textOf(later[u"Unit Test 1"_s]["id"]);
  ASSERT_EQ(earlier[u"Unit Test 1"_s]["result_status"], "published");
  ASSERT_EQ(later[u"Unit Test 1"_s]["result_status"], "published");
  client->setToken(principal);
  for (const QString &section : {from, to})
    run(client->put(u"/api/erp/report-cards/"_s + section, Json{{"term", "Term 1"}, {"published", true}}));
  const QString paper = textOf(listAs(principal, u"/api/erp/exams/"_s + sat + u"/papers"_s).at(0)["id"]);
  const QString child = u"/api/erp/guardians/me/children/"_s + id;

  // every page that shows what she sat, read alike before and after the move
  struct Pages {
    Json kept = Json::object();
    QStringList exams, childExams;
  };
  const auto cardOf = [](const Json &reply) {
    Json c = reply["cards"].at(0);
    return Json{{"subjects", c["subjects"]}, {"total_obtained", c["total_obtained"]}, {"percentage", c["percentage"]},
                {"grade", c["grade"]}, {"result", c["result"]}};
  };
  const auto read = [&] {
    Pages p;
    Json &k = p.kept;
    k["result"] = as(pupil, u"/api/erp/exams/"_s + sat + u"/results/mine"_s);
    k["child_result"] = as(parent, child + u"/exam-results/"_s + sat);
    k["grades"] = as(pupil, u"/api/lms/my-grades"_s);
    k["child_grades"] = as(parent, child + u"/grades"_s);
    k["card"] = cardOf(as(pupil, u"/api/erp/report-cards/mine/card?term=Term%201"_s));
    k["child_card"] = cardOf(as(parent, u"/api/erp/report-cards/child/"_s + id + u"/card?term=Term%201"_s));
    k["periods"] = as(parent, u"/api/erp/period-attendance/child/"_s + id);
    // the earlier section's results, mark sheet, sitting sheet, tickets, merit list and analysis
    k["section_results"] = keyed(as(principal, u"/api/erp/exams/"_s + sat + u"/results"_s)["items"], "student_id");
    k["sheet"] = keyed(as(principal, u"/api/erp/exams/papers/"_s + paper + u"/marks"_s)["rows"], "student_id");
    k["sitting"] = keyed(as(principal, u"/api/erp/exams/"_s + sat + u"/attendance"_s)["rows"], "student_id");
    k["tickets"] = keyed(as(principal, u"/api/erp/exams/"_s + sat + u"/hall-tickets"_s)["items"], "admission_no");
    for (auto &[admission, ticket] : k["tickets"].items()) ticket.erase("photo_url"); // a drawn placeholder, by place in the list
    k["merit"] = keyed(as(principal, u"/api/erp/exams/merit-list?exam_id="_s + sat)["rows"], "admission_no");
    Json analysis = as(principal, u"/api/erp/exams/analysis?exam_id="_s + sat);
    for (const char *list : {"top", "need_help"}) analysis[list] = keyed(analysis[list], "name");
    k["analysis"] = analysis;
    // her new section's published exam, which she did not sit
    k["classmates"] = keyed(as(principal, u"/api/erp/exams/"_s + notSat + u"/results"_s)["items"], "student_id");
    p.exams = idsOf(listAs(pupil, u"/api/erp/exams/mine"_s));
    p.childExams = idsOf(listAs(parent, child + u"/exams"_s));
    return p;
  };
  const Pages before = read();
  ASSERT_EQ(before.kept["result"]["published"], true);
  ASSERT_TRUE(before.kept["result"]["total_marks"].is_number());
  ASSERT_FALSE(before.kept["card"]["subjects"].empty());
  ASSERT_TRUE(before.kept["section_results"].contains(id.toStdString()));
  ASSERT_TRUE(before.exams.contains(sat));

  client->setToken(principal);
  run(client->patch(u"/api/erp/students/"_s + id, Json{{"section_id", ss(to)}}));
  ASSERT_EQ(textOf(as(pupil, u"/api/erp/students/me/profile"_s)["student"]["section_id"]), to);
  const Pages after = read();

  for (const auto &[page, read] : before.kept.items()) EXPECT_TRUE(alike(after.kept[page], read)) << page;
  EXPECT_TRUE(after.exams.contains(sat));
  EXPECT_EQ(after.childExams, after.exams);
  const Json card = as(pupil, u"/api/erp/report-cards/mine/card?term=Term%201"_s);
  EXPECT_EQ(textOf(card["section_id"]), to);
  EXPECT_NE(std::find(card["exams"].begin(), card["exams"].end(), Json("Unit Test 1")), card["exams"].end());
  // her new section's published exam is not hers: no blank result of it, and its roll is as it was
  EXPECT_FALSE(after.exams.contains(notSat));
  EXPECT_EQ(statusOf(pupil, u"/api/erp/exams/"_s + notSat + u"/results/mine"_s), 404);
  EXPECT_EQ(statusOf(parent, child + u"/exam-results/"_s + notSat), 404);
  EXPECT_FALSE(after.kept["classmates"].contains(id.toStdString()));
  // her new section's exam still to come is hers to sit, her old section's is not; one half-yearly
  EXPECT_TRUE(after.exams.contains(textOf(later[u"Unit Test 3"_s]["id"])));
  EXPECT_FALSE(after.exams.contains(textOf(earlier[u"Unit Test 3"_s]["id"])));
  EXPECT_EQ(after.exams.size(), before.exams.size());
  const QString upcoming = textOf(listAs(principal, u"/api/erp/exams/"_s + textOf(later[u"Unit Test 3"_s]["id"]) + u"/papers"_s).at(0)["id"]);
  EXPECT_TRUE(keyed(as(principal, u"/api/erp/exams/papers/"_s + upcoming + u"/marks"_s)["rows"], "student_id").contains(id.toStdString()));
}

// A pupil moved to another section keeps the online papers she handed in, with their scores.
TEST_F(ExamsE2e, AMovedPupilKeepsTheOnlinePapersSheSat) {
  const QString principal = tokenOf(e2e::demoEmail("principal"), "principal");
  const QString pupil = tokenOf(e2e::demoEmail("student"), "student");
  const Json me = as(pupil, u"/api/erp/students/me/profile"_s)["student"];
  const QString from = textOf(me["section_id"]);
  const QString to = nextSection(principal, from);
  ASSERT_FALSE(to.isEmpty());
  const auto handedIn = [&] {
    Json out = Json::object();
    for (const Json &row : listAs(pupil, u"/api/erp/online-exams/mine"_s))
      if (row.contains("attempt"))
        out[textOf(row["exam"]["id"]).toStdString()] = Json{{"title", row["exam"]["title"]}, {"attempt", row["attempt"]}};
    return out;
  };
  const Json before = handedIn();
  ASSERT_FALSE(before.empty());
  client->setToken(principal);
  run(client->patch(u"/api/erp/students/"_s + textOf(me["id"]), Json{{"section_id", ss(to)}}));
  EXPECT_TRUE(alike(handedIn(), before));
}

// A saved upload moves the exam on as a paper's sheet does, a dry run changes nothing; a published
// exam's date sheet stays public; a published exam is switched off and on again with nothing of
// its results moved, and no family read shows it while it is off.
TEST_F(ExamsE2e, AnUploadMovesTheExamOnAndAPublishedExamIsSwitchedOffNotTakenBack) {
  const QString principal = tokenOf(e2e::demoEmail("principal"), "principal");
  const QString pupil = tokenOf(e2e::demoEmail("student"), "student");
  const QString parent = tokenOf(e2e::demoEmail("parent"), "parent");
  const Json me = as(pupil, u"/api/erp/students/me/profile"_s)["student"];
  const QString id = textOf(me["id"]), section = textOf(me["section_id"]);
  const QString child = u"/api/erp/guardians/me/children/"_s + id;
  const auto exams = [&] { return examsOf(principal, section); };
  const QString out = textOf(exams()[u"Unit Test 1"_s]["id"]), draft = textOf(exams()[u"Half Yearly Examination"_s]["id"]);
  const QString coming = textOf(exams()[u"Unit Test 3"_s]["id"]);
  ASSERT_EQ(exams()[u"Unit Test 1"_s]["result_status"], "published");
  ASSERT_EQ(exams()[u"Unit Test 3"_s]["result_status"], "upcoming");
  ASSERT_TRUE(idsOf(listAs(pupil, u"/api/erp/exams/mine"_s)).contains(out));

  // the date sheet of a published result stays public; one not yet published is taken back
  client->setToken(principal);
  const ApiError refused = failureOf(client->post(u"/api/erp/exams/"_s + out + u"/schedule/unpublish"_s));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.message, u"Results are out — the schedule stays public."_s);
  EXPECT_FALSE(exams()[u"Unit Test 1"_s]["schedule_published_at"].is_null());
  EXPECT_TRUE(idsOf(listAs(pupil, u"/api/erp/exams/mine"_s)).contains(out));
  EXPECT_EQ(statusOf(pupil, u"/api/erp/exams/"_s + out + u"/results/mine"_s), 200);
  client->setToken(principal);
  run(client->post(u"/api/erp/exams/"_s + draft + u"/schedule/unpublish"_s));
  EXPECT_TRUE(exams()[u"Half Yearly Examination"_s]["schedule_published_at"].is_null());
  EXPECT_FALSE(idsOf(listAs(pupil, u"/api/erp/exams/mine"_s)).contains(draft));
  client->setToken(principal);
  run(client->post(u"/api/erp/exams/"_s + draft + u"/schedule/publish"_s));

  // an upload: a dry run changes nothing, the saved one moves the exam on as the paper's sheet does
  const QString paper = textOf(listAs(principal, u"/api/erp/exams/"_s + coming + u"/papers"_s).at(0)["id"]);
  const QString sheet = u"/api/erp/exams/papers/"_s + paper + u"/marks"_s;
  Json rows = Json::array();
  const Json roll = as(principal, sheet);
  for (const Json &r : roll["rows"]) rows.push_back(Json{{"key", r["admission_no"]}, {"marks", {{paper.toStdString(), "20"}}}});
  const QString upload = u"/api/erp/exams/"_s + coming + u"/marks-import"_s;
  client->setToken(principal);
  EXPECT_EQ(run(client->post(upload, Json{{"rows", rows}, {"dry_run", true}}))["saved"], false);
  EXPECT_EQ(exams()[u"Unit Test 3"_s]["result_status"], "upcoming");
  EXPECT_EQ(exams()[u"Unit Test 3"_s]["marks_status"], "scheduled");
  EXPECT_TRUE(as(principal, sheet)["rows"][0]["marks_obtained"].is_null());
  client->setToken(principal);
  const Json saved = run(client->post(upload, Json{{"rows", rows}, {"dry_run", false}}));
  EXPECT_EQ(saved["saved"], true) << saved.dump();
  EXPECT_EQ(exams()[u"Unit Test 3"_s]["result_status"], "draft");
  EXPECT_EQ(exams()[u"Unit Test 3"_s]["marks_status"], "in_progress");
  EXPECT_EQ(as(principal, sheet)["rows"][0]["marks_obtained"], 20.0);
  // a published exam's upload stays refused
  const QString outPaper = textOf(listAs(principal, u"/api/erp/exams/"_s + out + u"/papers"_s).at(0)["id"]);
  const Json outSheet = as(principal, u"/api/erp/exams/papers/"_s + outPaper + u"/marks"_s);
  Json late = Json::array({Json{{"key", outSheet["rows"][0]["admission_no"]}, {"marks", {{outPaper.toStdString(), "1"}}}}});
  client->setToken(principal);
  EXPECT_EQ(failureOf(client->post(u"/api/erp/exams/"_s + out + u"/marks-import"_s, Json{{"rows", late}, {"dry_run", false}})).status, 409);
  EXPECT_EQ(as(principal, u"/api/erp/exams/papers/"_s + outPaper + u"/marks"_s), outSheet);
  // publishing the section's drafts now publishes it
  client->setToken(principal);
  EXPECT_EQ(run(client->post(u"/api/erp/exams/publish?section_id="_s + section))["skipped"], 0);
  EXPECT_EQ(exams()[u"Unit Test 3"_s]["result_status"], "published");
  EXPECT_EQ(as(pupil, u"/api/erp/exams/"_s + coming + u"/results/mine"_s)["subjects"][0]["marks_obtained"], 20.0);

  // the principal's Disable on the published exam: only is_enabled changes
  const auto familyReads = [&] {
    return Json{{"grades", as(pupil, u"/api/lms/my-grades"_s)},
                {"child_grades", as(parent, child + u"/grades"_s)},
                {"results", as(pupil, u"/api/lms/results/by-student/"_s + id)},
                {"portfolio", as(parent, child + u"/portfolio"_s)["exams"]},
                {"card", as(parent, u"/api/erp/report-cards/child/"_s + id + u"/card?term=Term%201"_s)["exams"]}};
  };
  const auto mentions = [](const Json &reads, const char *exam) { return reads.dump().find(exam) != std::string::npos; };
  const Json shown = familyReads();
  ASSERT_TRUE(mentions(shown["grades"], "Unit Test 1"));
  ASSERT_TRUE(mentions(shown["card"], "Unit Test 1"));
  const Json staffBefore = as(principal, u"/api/erp/exams/"_s + out + u"/results"_s);
  const Json examBefore = exams()[u"Unit Test 1"_s];
  client->setToken(principal);
  KavrelApi api(*client);
  EXPECT_EQ(run(forms::disableExam(api, examBefore)), u"Exam disabled — hidden from students and parents"_s);
  Json examOff = exams()[u"Unit Test 1"_s];
  EXPECT_EQ(examOff["is_enabled"], false);
  examOff["is_enabled"] = true;
  EXPECT_EQ(examOff, examBefore);
  EXPECT_EQ(as(principal, u"/api/erp/exams/"_s + out + u"/results"_s), staffBefore);
  EXPECT_FALSE(idsOf(listAs(pupil, u"/api/erp/exams/mine"_s)).contains(out));
  EXPECT_FALSE(idsOf(listAs(parent, child + u"/exams"_s)).contains(out));
  EXPECT_EQ(statusOf(pupil, u"/api/erp/exams/"_s + out + u"/results/mine"_s), 404);
  const Json hidden = familyReads();
  for (const auto &[page, reads] : hidden.items()) EXPECT_FALSE(mentions(reads, "Unit Test 1")) << page;
  EXPECT_TRUE(mentions(hidden["grades"], "Unit Test 3")); // the exam still on
  EXPECT_TRUE(mentions(as(principal, u"/api/lms/results/by-student/"_s + id), "Unit Test 1")); // the staff still read it
  // what places its results stays as it is: its date sheet and its term
  Json papers = as(principal, u"/api/erp/exams/"_s + out + u"/papers"_s)["items"];
  papers[0]["paper_date"] = "2027-03-01";
  client->setToken(principal);
  EXPECT_EQ(failureOf(client->put(u"/api/erp/exams/"_s + out + u"/papers"_s, papers)).status, 409);
  EXPECT_EQ(failureOf(client->patch(u"/api/erp/exams/"_s + out, Json{{"exam_term", "Term 2"}})).status, 409);
  // Enable brings it back to every family read as it was
  EXPECT_EQ(run(forms::enableExam(api, examBefore)), u"Exam enabled"_s);
  EXPECT_EQ(exams()[u"Unit Test 1"_s], examBefore);
  EXPECT_TRUE(idsOf(listAs(pupil, u"/api/erp/exams/mine"_s)).contains(out));
  EXPECT_TRUE(alike(familyReads(), shown));
  // the principal's own edit form unticks Enabled on it as well, and ticks it again
  const EntityForm *edit = entityFormFor(u"/exam-management/manage-exam/edit"_s);
  ASSERT_TRUE(edit);
  Json values = forms::classYearExamEditPrefill(examBefore);
  values["isEnabled"] = false;
  client->setToken(principal);
  EXPECT_EQ(run(edit->submit(api, values)), u"Exam updated"_s);
  EXPECT_EQ(exams()[u"Unit Test 1"_s]["is_enabled"], false);
  EXPECT_EQ(exams()[u"Unit Test 1"_s]["result_status"], "published");
  EXPECT_FALSE(idsOf(listAs(pupil, u"/api/erp/exams/mine"_s)).contains(out));
  values["isEnabled"] = true;
  client->setToken(principal);
  run(edit->submit(api, values));
  EXPECT_EQ(exams()[u"Unit Test 1"_s]["is_enabled"], true);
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
