// The exam office's second road against the stand-in: a section's term report cards worked out
// from its published exam, numbered, reprinted, reissued and released from the report-card
// desk; a grading scheme kept; an exam scheduled for every section of a class, its date sheet
// laid out by the section editor's body and its schedule published.
#include "core/academic/exam_choices.h"
#include "core/api/kavrel_api.h"
#include "core/app_state.h"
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
