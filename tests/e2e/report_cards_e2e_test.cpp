// The exam office's second road against the stand-in: a section's term report cards worked out
// from its published exam, numbered, reprinted, reissued and released from the report-card
// desk; a grading scheme kept; an exam scheduled for every section of a class, its date sheet
// laid out by the section editor's body and its schedule published.
#include "core/academic/card_remarks.h"
#include "core/academic/co_scholastic.h"
#include "core/academic/exam_choices.h"
#include "core/api/kavrel_api.h"
#include "core/app_state.h"
#include "core/records/rosters.h"
#include "e2e/office_client.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/exams/grading_setup_screen.h"
#include "features/exams/exam_sheet.h"
#include "features/exams/section_datesheet_screen.h"
#include "features/exams/report_cards_screen.h"
#include "features/print/print_button.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::exams;

namespace {

using Client = OfficeClient;

QDialog *openDialog(const QString &name) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

bool ready(ReportCardsScreen *s) {
  return QTest::qWaitFor([s] { return s->ready(); }, 20000);
}

} // namespace

class ReportCardsE2e : public StandinTest {};

TEST_F(ReportCardsE2e, TermCardsAreIssuedReprintedReissuedAndReleased) {
  QTemporaryDir folder;
  Client c(standin.port(), folder.path());
  ASSERT_TRUE(c.signIn());
  KavrelApi api(c.app.session().client);
  ErpApi::clearCache();
  const auto sections = test::run(api.erp.sections());
  ASSERT_FALSE(sections.empty());
  const QString sectionId = textOf(sections[0]["id"]);

  auto *screen = new ReportCardsScreen(&c.window);
  screen->resize(c.window.size());
  c.window.show();
  screen->show();
  screen->pickSection(sectionId, u"the first section"_s);
  ASSERT_TRUE(ready(screen));
  const auto &reply = *screen->reply();
  EXPECT_EQ(reply.term, u"Term 1"_s);
  EXPECT_EQ(reply.exams, QStringList{u"Unit Test 1"_s});
  EXPECT_EQ(reply.heldBack, QStringList{u"Half Yearly Examination"_s});
  EXPECT_EQ(reply.scheme, u"CBSE 9-point"_s);
  EXPECT_FALSE(reply.publishedAt);
  ASSERT_FALSE(reply.cards.isEmpty());
  EXPECT_GT(reply.withResults(), 0);
  EXPECT_TRUE(screen->printAction()->isVisibleTo(screen));
  // a believable class: most pass, and every "Fail" carries the subject it failed in
  int failed = 0, graded = 0;
  for (const auto &card : reply.cards) {
    if (!card.hasResults()) continue;
    ++graded;
    if (card.result != u"Fail"_s) continue;
    ++failed;
    EXPECT_TRUE(std::any_of(card.subjects.begin(), card.subjects.end(), [](const auto &s) { return !s.passed; }))
        << card.studentName.toStdString();
  }
  EXPECT_LE(failed * 4, graded) << failed << " of " << graded << " fail";

  // one student's card, numbered; the second issue hands back the stored copy
  QString student;
  for (const auto &card : reply.cards)
    if (card.hasResults()) student = card.studentId;
  screen->pickStudent(student);
  EXPECT_EQ(screen->cards().size(), 1);
  screen->issue();
  ASSERT_TRUE(QTest::qWaitFor([screen] { return screen->issueResult().has_value(); }, 20000));
  ASSERT_EQ(screen->issueResult()->documentNos.size(), 1);
  const QString first = screen->issueResult()->documentNos[0];
  EXPECT_EQ(screen->issueResult()->reprinted, 0);
  EXPECT_TRUE(screen->issueResult()->html.contains(first));
  EXPECT_EQ(lastSnack(), u"1 report card · "_s + first);
  screen->issue();
  ASSERT_TRUE(QTest::qWaitFor([screen] { return screen->issueResult()->reprinted == 1; }, 20000));
  EXPECT_EQ(screen->issueResult()->documentNos, QStringList{first});
  EXPECT_EQ(lastSnack(), u"1 report card · "_s + first + u" (0 new, 1 already issued — stored copy)"_s);

  // a reissue revokes the stored card and numbers a new one
  screen->issue(u"Science marks corrected"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [screen, first] { return screen->issueResult()->documentNos.value(0) != first && screen->issueResult()->reprinted == 0; },
      20000));

  // released to families, then withdrawn
  screen->pickStudent(QString());
  screen->release(true);
  QDialog *ask = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&ask] { return (ask = openDialog(u"confirmDialog"_s)) != nullptr; }, 5000));
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  ASSERT_TRUE(QTest::qWaitFor([screen] { return screen->reply() && screen->reply()->publishedAt.has_value(); }, 20000));
  EXPECT_TRUE(lastSnack().startsWith(u"Report cards released for "_s));
  const auto stored = test::run(api.erp.sectionReportCards(sectionId, u"Term 1"_s));
  EXPECT_TRUE(stored.publishedAt.has_value());
  test::run(api.erp.setReportCardRelease(sectionId, u"Term 1"_s, false));
  EXPECT_FALSE(test::run(c.app.session().client.fresh().get(u"/api/erp/report-cards/section/"_s + sectionId +
                                                            u"?term=Term%201"_s))["published_at"]
                   .is_string());

  // Term 2 has no released exam yet: cards without results, and nothing to issue
  screen->pickTerm(u"Term 2"_s);
  ASSERT_TRUE(ready(screen));
  EXPECT_EQ(screen->reply()->withResults(), 0);
  EXPECT_EQ(failureOf(api.erp.issueReportCards(std::nullopt, false, sectionId, std::nullopt, u"Term 2"_s,
                                               u"https://portal.example/app/verify"_s))
                .status,
            422);
}

TEST_F(ReportCardsE2e, SchemesAndASectionScheduleAreKept) {
  enterDemoSchool("principal");
  ErpApi::clearCache();
  KavrelApi api(*client);

  // a grading scheme added, edited and deleted as the editor sends it
  const Json created = test::run(api.erp.createGradingScheme(
      gradingSchemeBody(u"Juniors"_s, u""_s, false, true, {{u"A"_s, u"60"_s, u"100"_s, u""_s, u"Good"_s},
                                                              {u"B"_s, u"0"_s, u"59"_s, u"1"_s, u""_s}})));
  const QString schemeId = textOf(created["id"]);
  ASSERT_FALSE(schemeId.isEmpty());
  test::run(api.erp.updateGradingScheme(schemeId, gradingSchemeBody(u"Juniors 2"_s, u"x"_s, false, false, defaultBands())));
  bool found = false;
  for (const Json &s : test::run(api.erp.gradingSchemes()))
    if (textOf(s["id"]) == schemeId) {
      found = true;
      EXPECT_EQ(s["name"], Json("Juniors 2"));
      EXPECT_EQ(s["bands"].size(), 6u);
      EXPECT_EQ(s["is_enabled"], Json(false));
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(failureOf(api.erp.createGradingScheme(Json{{"name", "Bad"}, {"bands", Json::array({Json{{"grade", "A"}}})}}))
                .status,
            422);
  test::run(api.erp.deleteGradingScheme(schemeId));
  EXPECT_EQ(test::run(api.erp.defaultGradingSchemeId()), u"cbse-9-point"_s);

  // one exam for every section of a class, each counted
  const auto classes = test::run(api.erp.classes());
  const QString classId = textOf(classes[0]["id"]);
  QStringList ids;
  QHash<QString, qint64> counts;
  for (const Json &s : test::run(api.erp.sections()))
    if (textOf(s["class_id"]) == classId) {
      ids << textOf(s["id"]);
      counts.insert(ids.back(), qint64(test::run(api.erp.allStudents(ids.back())).size()));
    }
  ASSERT_GE(ids.size(), 2);
  for (const Json &body : examCreateBodies(u"Surprise Quiz"_s, u"other"_s, u"Term 2"_s, u""_s, u"2027-02-01"_s,
                                           u"2027-02-03"_s, ids, counts))
    test::run(api.erp.createFormalExam(body));
  const auto choices = test::run(academic::sectionExamChoices(api, ids[1]));
  const auto quiz = academic::choiceLabelled(choices, u"Surprise Quiz"_s);
  ASSERT_TRUE(quiz);
  EXPECT_EQ(quiz->exam["subject_scope"], Json("All Subjects"));
  EXPECT_EQ(quiz->exam["total_students"], Json(counts[ids[1]]));
  EXPECT_EQ(quiz->exam["grading_scheme_id"], Json("cbse-9-point"));

  // its date sheet from the section editor's rows: the row without a subject stays out
  const Json subjects = test::run(academic::examSubjects(api, quiz->exam));
  ASSERT_FALSE(subjects.empty());
  Json row = newSectionPaperRow();
  row["subject_id"] = subjects[0]["id"];
  row["paper_date"] = "2027-02-02";
  row["start_time"] = "10:00";
  row["max_marks"] = "50";
  row["pass_marks"] = "35";
  test::run(api.erp.saveExamPapers(quiz->id, sectionDatesheetBody({row, newSectionPaperRow()})));
  const auto papers = test::run(api.erp.examPapers(quiz->id));
  ASSERT_EQ(papers.size(), 1u);
  EXPECT_EQ(sectionPaperRow(papers[0])["start_time"], Json("10:00"));
  // the editor reopens on the marks as they were written, "50", not "50.0"
  EXPECT_EQ(sectionPaperRow(papers[0])["max_marks"], Json("50"));
  EXPECT_EQ(sectionPaperRow(papers[0])["pass_marks"], Json("35"));
  // a mark with a fraction keeps it, a whole one sent as text comes back a whole number
  const Json sent = Json::array({Json{{"subject_id", subjects[0]["id"]}, {"max_marks", "80"}, {"pass_marks", 26.5}}});
  const auto kept = ApiClient::items(test::run(client->put(u"/api/erp/exams/"_s + quiz->id + u"/papers"_s, sent)));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["max_marks"].dump(), "80");
  EXPECT_EQ(kept[0]["pass_marks"].dump(), "26.5");

  // published to families, then back in draft
  test::run(api.erp.publishExamSchedule(quiz->id));
  for (const Json &e : test::run(api.erp.formalExams({.sectionId = ids[1]})))
    if (textOf(e["id"]) == quiz->id) EXPECT_TRUE(e["schedule_published_at"].is_string());
  test::run(api.erp.unpublishExamSchedule(quiz->id));
  const Json again = test::run(client->fresh().get(u"/api/erp/exams?limit=100&section_id="_s + ids[1]));
  for (const Json &e : again["items"])
    if (textOf(e["id"]) == quiz->id) EXPECT_TRUE(e["schedule_published_at"].is_null());
}

// The section editor saves a date sheet by subject id alone: saved unchanged, every paper keeps
// its subject's name and reporting time, and the section's report cards read as before.
TEST_F(ReportCardsE2e, ADateSheetSavedUnchangedLeavesTheReportCardsAsTheyWere) {
  enterDemoSchool("principal");
  ErpApi::clearCache();
  KavrelApi api(*client);
  const QString sectionId = textOf(test::run(api.erp.sections())[0]["id"]);
  const auto cards = [&] {
    return test::run(client->fresh().get(u"/api/erp/report-cards/section/"_s + sectionId + u"?term=Term%201"_s));
  };
  const Json before = cards();
  ASSERT_FALSE(before["cards"].empty());
  ASSERT_GT(before["cards"][0]["subjects"].size(), 1u);

  int saved = 0;
  for (const Json &exam : test::run(api.erp.formalExams({.sectionId = sectionId}))) {
    const QString examId = textOf(exam["id"]);
    const auto papers = test::run(api.erp.examPapers(examId));
    if (papers.empty()) continue;
    std::vector<Json> rows;
    for (const Json &p : papers) rows.push_back(sectionPaperRow(p));
    test::run(api.erp.saveExamPapers(examId, sectionDatesheetBody(rows)));
    const auto again = test::run(api.erp.examPapers(examId));
    ASSERT_EQ(again.size(), papers.size());
    for (size_t i = 0; i < papers.size(); ++i) {
      ASSERT_FALSE(textOf(papers[i].value("subject_name", Json())).isEmpty());
      for (const char *kept : {"id", "subject_name", "reporting_time"})
        EXPECT_EQ(again[i].value(kept, Json()), papers[i].value(kept, Json())) << examId.toStdString() << ' ' << kept;
    }
    ++saved;
  }
  ASSERT_GT(saved, 0);
  const Json after = cards();
  ASSERT_EQ(after["cards"].size(), before["cards"].size());
  for (size_t i = 0; i < before["cards"].size(); ++i)
    EXPECT_EQ(after["cards"][i]["subjects"], before["cards"][i]["subjects"]) << i;
}

// What the office types beside the marks is on every card of the pupil: the remarks roster's
// line for the term and the co-scholastic grades of the term, on the office's card, the class
// teacher's, the family's, the student's own and the issued copy. A classmate with neither reads none, and a
// remark written without a term prints on no term's card.
TEST_F(ReportCardsE2e, EveryCardCarriesTheTermsRemarkAndCoScholasticGrades) {
  const QString child = textOf(test::run(asDemo("student").fresh().get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  ApiClient &office = asDemo("principal");
  ErpApi::clearCache();
  KavrelApi api(office);
  const Json record = test::run(office.fresh().get(u"/api/erp/students/"_s + child));
  const QString sectionId = textOf(record["section_id"]);
  QString label;
  for (const Json &sec : test::run(api.erp.sections()))
    if (textOf(sec["id"]) == sectionId)
      for (const Json &c : test::run(api.erp.classes()))
        if (c["id"] == sec["class_id"]) label = textOf(c["name"]) + u" · "_s + textOf(sec["name"]);
  ASSERT_FALSE(label.isEmpty());
  const auto cardsOf = [&](ApiClient &as, const QString &path) {
    std::map<QString, Json> out;
    const Json reply = test::run(as.fresh().get(path));
    for (const Json &c : reply["cards"]) out[textOf(c["student_id"])] = c;
    return out;
  };
  const QString sectionPath = u"/api/erp/report-cards/section/"_s + sectionId + u"?term=Term%201"_s;
  const auto before = cardsOf(office, sectionPath);
  ASSERT_TRUE(before.count(child));
  QStringList others; // classmates with results: one keeps no remark, one an older remark without a term
  for (const auto &[id, card] : before)
    if (id != child && !card["subjects"].empty()) others << id;
  ASSERT_GE(others.size(), 2);
  const QString classmate = others[0], older = others[1];

  // the remarks roster's save, and an older remark without a term beside it
  const QString remark = u"Reads widely; must practise long division."_s;
  EXPECT_EQ(test::run(remarksSave(api, {{u"section"_s, label}, {u"term"_s, u"Term 1"_s}},
                                           {{child, {{u"remark"_s, u"  "_s + remark + u" "_s}}}})),
            u"Saved 1 remark for Term 1"_s);
  Json remarks = test::run(api.erp.setting(u"report_card_remarks"_s)).value_or(Json())["value"];
  remarks["byStudent"] = Json{{ss(older), "Untidy handwriting."}};
  test::run(api.erp.putSetting(u"report_card_remarks"_s, remarks));
  // the co-scholastic screen's save, the areas in the order it keeps them
  const Json grades{{ss(child), Json{{"Work Education", "A+"}, {"Art Education", "A"}, {"Health & Physical Education", "B"},
                                     {"Discipline", "A"}, {"Attitude & Values", "C"}}}};
  test::run(api.erp.putSetting(u"nonsubject_results"_s,
                               academic::coScholasticDocument(test::run(api.erp.setting(u"nonsubject_results"_s)),
                                                              sectionId, u"Term 1"_s, grades)));
  const Json lines = Json::array({Json{{"area", "Work Education"}, {"grade", "A+"}}, Json{{"area", "Art Education"}, {"grade", "A"}},
                                  Json{{"area", "Health & Physical Education"}, {"grade", "B"}},
                                  Json{{"area", "Discipline"}, {"grade", "A"}}, Json{{"area", "Attitude & Values"}, {"grade", "C"}}});

  const auto after = cardsOf(office, sectionPath);
  EXPECT_EQ(after.at(child)["remark"], Json(ss(remark)));
  EXPECT_EQ(after.at(child)["co_scholastic"], lines);
  for (const QString &other : {classmate, older}) {
    EXPECT_TRUE(after.at(other)["remark"].is_null()) << after.at(other).dump();
    EXPECT_EQ(after.at(other)["co_scholastic"], before.at(other)["co_scholastic"]);
  }
  // the class teacher's cards of her section read the same
  const auto teachers = cardsOf(asDemo("teacher"), sectionPath);
  ASSERT_TRUE(teachers.count(child));
  EXPECT_EQ(teachers.at(child)["remark"], Json(ss(remark)));
  EXPECT_EQ(teachers.at(child)["co_scholastic"], lines);
  asDemo("principal");
  // another term's card carries none of this term's
  EXPECT_TRUE(cardsOf(office, u"/api/erp/report-cards/section/"_s + sectionId + u"?term=Term%202"_s).at(child)["remark"].is_null());

  // the family's card and the student's own, as their screens read them
  const auto family = test::run(KavrelApi(asDemo("parent")).erp.childReportCard(child, u"Term 1"_s));
  const auto own = test::run(KavrelApi(asDemo("student")).erp.myReportCard(u"Term 1"_s));
  for (const auto *read : {&family, &own}) {
    ASSERT_EQ(read->cards.size(), 1);
    EXPECT_EQ(read->cards[0].remark, remark);
    ASSERT_EQ(read->cards[0].coScholastic.size(), 5);
    EXPECT_EQ(read->cards[0].coScholastic[2].area, u"Health & Physical Education"_s);
    EXPECT_EQ(read->cards[0].coScholastic[4].grade, u"C"_s);
  }

  // the issued copy prints both, escaped; a classmate's copy prints neither
  asDemo("principal");
  const auto issued = test::run(api.erp.issueReportCards(std::nullopt, false, sectionId, QStringList{child}, u"Term 1"_s,
                                                         u"https://portal.example/app/verify"_s));
  EXPECT_TRUE(issued.html.contains(u"Remark: "_s + remark.toHtmlEscaped())) << issued.html.toStdString();
  EXPECT_TRUE(issued.html.contains(u"<td>Health &amp; Physical Education</td><td>B</td>"_s)) << issued.html.toStdString();
  const auto plain = test::run(api.erp.issueReportCards(std::nullopt, false, sectionId, QStringList{older}, u"Term 1"_s,
                                                        u"https://portal.example/app/verify"_s));
  EXPECT_FALSE(plain.html.contains(u"Remark: "_s)) << plain.html.toStdString();
}
