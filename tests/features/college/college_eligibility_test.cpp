// Attendance and eligibility: the rule's change test and the figures it refuses, the shortages
// and the export, and the screen with its condonations on a scripted service.
#include "college_fixture.h"
#include "features/college/college_eligibility_screen.h"
#include "features/common/kpi.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace kavrel::college_core {
namespace {

using test::run;
using test::settle;
using test_support::CollegeScreenTest;

// Typed text is read as a number before it is compared with the held rule, so "75.0" and " 65 "
// match 75.0 and 65 and count as unchanged, while 74 does not. Text that gives no number, empty or
// a dash, counts as a change, which keeps Save live so that saving can name the problem.
TEST(CollegeEligibility, RuleChangesCompareByValue) {
  const Json rule{{"minimum", 75.0}, {"condonable_from", 65}, {"enforce", true}};
  const struct {
    const char16_t *minimum, *from;
    bool enforce, changed;
  } cases[] = {
      {u"75", u"65", true, false},  {u"75.0", u" 65 ", true, false}, {u"74", u"65", true, true},
      {u"75", u"65", false, true},  {u"", u"65", true, true},        {u"75", u"—", true, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(attendanceRuleChanged(rule, QString::fromUtf16(c.minimum), QString::fromUtf16(c.from), c.enforce), c.changed)
        << QString::fromUtf16(c.minimum).toStdString() << " " << QString::fromUtf16(c.from).toStdString();
  EXPECT_FALSE(attendanceRuleChanged(Json(), u"1"_s, u"2"_s, true)); // no rule held yet
}

// The first four rows break one field on its own; the last has two valid figures that clash, 80 to
// condone from against a minimum of 75. Only the start of each sentence is compared, so its ending
// may change without touching this table.
TEST(CollegeEligibility, RuleFiguresThatWouldBeStoredWrongAreRefused) {
  const struct {
    const char16_t *minimum, *from, *problem;
  } refused[] = {
      {u"", u"65", u"The minimum attendance is required"},
      {u"—", u"65", u"The minimum attendance must be a number"},
      {u"75", u"", u"The condonable-from figure is required"},
      {u"120", u"65", u"The minimum attendance cannot exceed 100"},
      {u"75", u"80", u"The condonable-from figure cannot be above the minimum attendance."},
  };
  for (const auto &c : refused) {
    const RuleBody r = attendanceRuleBody(QString::fromUtf16(c.minimum), QString::fromUtf16(c.from), true);
    EXPECT_FALSE(r.body);
    EXPECT_TRUE(r.problem && r.problem->startsWith(QString::fromUtf16(c.problem))) << r.problem.value_or(QString()).toStdString();
  }
  const RuleBody ok = attendanceRuleBody(u" 75 "_s, u"62.5"_s, false);
  // Stops the test here if no body was built, because the next two lines dereference it.
  ASSERT_TRUE(ok.body);
  EXPECT_EQ(*ok.body, (Json{{"minimum", 75}, {"condonable_from", 62.5}, {"enforce", false}}));
  // JSON equality treats 75 and 75.0 as the same, so the comparison above cannot tell them apart.
  // This pins that a whole figure goes out as an integer.
  EXPECT_TRUE((*ok.body)["minimum"].is_number_integer());
}

// Shared by the rule tests and the screen tests, so a test that needs other figures changes a
// copy. The entries differ on purpose: c2 holds its class count as text, Dev has no entry for c2,
// Asha and Dev carry different kinds of number and Meher has neither.
const Json report{
    {"batch", "BCA 2024"},
    {"semester_no", 3},
    {"rule", Json{{"enforce", true}, {"condonable_from", 65}}},
    {"courses", Json::array({Json{{"id", "c1"}, {"code", "CS301"}, {"hours", 20}, {"classes", 18}},
                             Json{{"id", "c2"}, {"code", "CS302"}, {"classes", "4"}}})},
    {"students",
     Json::array({Json{{"name", "Asha"}, {"admission_no", "A1"},
                       {"courses", Json{{"c1", Json{{"status", "condonable"}, {"percent", 62.5}, {"attended", 10}, {"held", 16}, {"registration_id", "r1"}}},
                                        {"c2", Json{{"status", "ok"}, {"percent", 90}}}}}},
                  Json{{"name", "Dev"}, {"university_reg_no", "U2"},
                       {"courses", Json{{"c1", Json{{"status", "detained"}, {"percent", 40}, {"registration_id", "r2"}}}}}},
                  Json{{"name", "Meher"},
                       {"courses", Json{{"c2", Json{{"status", "condoned"}, {"percent", 70}, {"condoned_reason", "Medical"}, {"registration_id", "r3"}}},
                                        {"c1", Json{{"status", "none"}}}}}}})},
    {"short", 2}};

TEST(CollegeEligibility, ShortagesFiguresAndTheExport) {
  // Condonable, detained and condoned entries are listed in student order: Asha in c1, Dev in c1,
  // Meher in c2. Asha's "ok" and Meher's "none" are left out. The condoned one is included, so the
  // list has three entries although the report's own "short" says 2.
  const std::vector<Shortage> s = shortagesOf(report);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].courseId, u"c1"_s);
  EXPECT_EQ(str(s[1].student["name"]), u"Dev"_s);
  EXPECT_EQ(str(s[2].summary["status"]), u"condoned"_s);
  // 18 from c1 plus the text "4" from c2 gives 22. A count stored as text must still be added, and
  // a report without courses reads as zero.
  EXPECT_EQ(classesHeldText(report), u"22 in 2 courses"_s);
  EXPECT_EQ(classesHeldText(Json{{"courses", Json::array({Json{{"classes", 3}}})}}), u"3 in 1 course"_s);
  EXPECT_EQ(classesHeldText(Json::object()), u"0 in 0 courses"_s);
  EXPECT_EQ(eligibilityHeader(report), (QStringList{u"Student"_s, u"Reg no"_s, u"CS301"_s, u"CS302"_s}));
  const QList<QStringList> rows = eligibilityRows(report);
  // Cells follow the header's course order and join the percentage to the status label; a
  // condonable shortage is labelled "Short". The number column takes the admission number here and
  // the university number for Dev. With status "none" the cell has no percentage.
  EXPECT_EQ(rows[0], (QStringList{u"Asha"_s, u"A1"_s, u"62.5% Short"_s, u"90% Eligible"_s}));
  EXPECT_EQ(rows[1], (QStringList{u"Dev"_s, u"U2"_s, u"40% Detained"_s, QString()})); // no entry: an empty cell
  EXPECT_EQ(rows[2], (QStringList{u"Meher"_s, QString(), u"No classes yet"_s, u"70% Condoned"_s}));
}

struct EligibilityScreen : CollegeScreenTest {
  // The b1 and the 3 in this path come from the batch scripted in openScreen, its id and its
  // current semester. Change one and the other must follow, or the report request finds no
  // scripted reply.
  const QString reportPath = u"/api/erp/college/batches/b1/attendance?semester_no=3"_s;
  // The replies are scripted before the screen is created, so they are in place whenever it starts
  // reading. It then waits for the report itself, whose address depends on the batch list having
  // been read first.
  CollegeEligibilityScreen *openScreen(const Json &rule = Json{{"minimum", 75}, {"condonable_from", 65}, {"enforce", true}}) {
    sw.fake->reply("GET", u"/api/erp/college/attendance/rule"_s, 200, rule);
    sw.fake->reply("GET", u"/api/erp/college/batches"_s, 200,
                   Json::array({Json{{"id", "b1"}, {"name", "BCA 2024"}, {"programme", "BCA"}, {"current_semester", 3}}}));
    sw.fake->reply("GET", reportPath, 200, report);
    auto *s = open(new CollegeEligibilityScreen);
    e2e::waitUntil([&] { return s->report().is_object(); });
    waitIdle(s);
    return s;
  }
};

TEST_F(EligibilityScreen, ShowsTheReportAndSavesOnlyARuleThatReads) {
  auto *s = openScreen();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->minimumField()->text(), u"75"_s);
  EXPECT_EQ(s->condonableField()->text(), u"65"_s);
  EXPECT_TRUE(s->enforceBox()->isChecked());
  EXPECT_FALSE(s->saveRuleButton()->isEnabled());
  EXPECT_TRUE(s->exportButton()->isVisibleTo(s));
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"Below 65%: cannot be condoned"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"Condoned: Medical"_s));
  EXPECT_TRUE(shown.contains(u"22 in 2 courses"_s));
  // Asha's shortage is the one that can be condoned and Meher's the one that can be withdrawn.
  // Dev, at 40%, is below the 65% limit and gets neither button.
  EXPECT_EQ(s->findChildren<QPushButton *>(u"condone"_s).size(), 1);
  EXPECT_EQ(s->findChildren<QPushButton *>(u"withdraw"_s).size(), 1);

  // an empty minimum is refused with a sentence, never sent as 0
  s->minimumField()->clear();
  EXPECT_TRUE(s->saveRuleButton()->isEnabled());
  // Save is enabled for the emptied field because it differs from the held 75; the refusal comes
  // from saveRule, which puts the sentence in the form and sends nothing.
  run(s->saveRule());
  EXPECT_EQ(s->findChild<QLabel *>(u"formError"_s)->text(), u"The minimum attendance is required"_s);
  EXPECT_EQ(count("PUT", u"/api/erp/college/attendance/rule"_s), 0);

  QTest::keyClicks(s->minimumField(), u"70"_s);
  s->enforceBox()->setChecked(false);
  sw.fake->reply("PUT", u"/api/erp/college/attendance/rule"_s, 200, Json{{"minimum", 70}, {"condonable_from", 65}, {"enforce", false}});
  run(s->saveRule());
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Attendance rule saved"_s);
  EXPECT_EQ(bodies("PUT", u"/api/erp/college/attendance/rule"_s), std::vector<Json>{(Json{{"minimum", 70}, {"condonable_from", 65}, {"enforce", false}})});
  EXPECT_FALSE(s->saveRuleButton()->isEnabled());
  EXPECT_GE(count("GET", reportPath), 2); // read again after the save
}

TEST_F(EligibilityScreen, CondoningWithdrawingAndAFailedReadKeepWhatWasShown) {
  auto *s = openScreen();
  s->findChild<QPushButton *>(u"condone"_s)->click();
  auto *sheet = waitFor<CondoneSheet>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<QLabel *>(u"condoneSub"_s)->text(), u"Asha, CS301 at 62.5%"_s);
  // The second text has four characters but only one once trimmed, so padding with spaces does not
  // make a reason long enough.
  for (const char16_t *t : {u"ab", u"   a"}) {
    sheet->reason()->setPlainText(QString::fromUtf16(t));
    EXPECT_FALSE(sheet->submitButton()->isEnabled());
  }
  sheet->reason()->setPlainText(u"  Medical leave  "_s);
  EXPECT_TRUE(sheet->submitButton()->isEnabled());
  sw.fake->reply("POST", u"/api/erp/college/registrations/r1/condone"_s, 409, Json{{"detail", "There is no shortage to condone."}});
  // A refusal leaves the sheet open with the service's own sentence, and the typed reason stays,
  // so the second submit below succeeds without typing it again.
  run(sheet->submitForm());
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->problemLabel()->text(), u"There is no shortage to condone."_s);
  sw.fake->reply("POST", u"/api/erp/college/registrations/r1/condone"_s, 200, Json::object());
  run(sheet->submitForm());
  EXPECT_TRUE(e2e::waitUntil([] { return lastSnack() == u"Shortage condoned: the student may sit the exam"_s; }));
  // The refused attempt was recorded too, so the last body is the accepted one. It carries the
  // reason without its outer spaces.
  EXPECT_EQ(bodies("POST", u"/api/erp/college/registrations/r1/condone"_s).back(), (Json{{"reason", "Medical leave"}}));
  waitIdle(s);

  sw.fake->reply("DELETE", u"/api/erp/college/registrations/r3/condone"_s, 200, Json::object());
  sw.fake->reply("GET", reportPath, 503, Json{{"detail", "Attendance is being recounted."}});
  // The withdrawal itself succeeds and only the report read after it fails, so the last snack bar
  // holds the read's sentence.
  run(s->withdraw(u"r3"_s));
  waitIdle(s);
  EXPECT_EQ(count("DELETE", u"/api/erp/college/registrations/r3/condone"_s), 1);
  // the reload failed: its sentence in a snack bar, the report still shown
  EXPECT_EQ(lastSnack(), u"Attendance is being recounted."_s);
  EXPECT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Condoned: Medical"_s));
}

TEST_F(EligibilityScreen, NoEnforcementKeepsNobodyFromTheExam) {
  // "short" stays 2 in this copy even though its students are removed, which lets the tile check
  // below tell a figure taken from the report from one that respects the enforce flag.
  Json loose = report;
  loose["rule"]["enforce"] = false;
  loose["students"] = Json::array();
  sw.fake->reply("GET", reportPath, 200, loose);
  auto *s = openScreen(Json{{"minimum", 75}, {"enforce", true}});
  // openScreen has just scripted the full report for this path, so the changed one must be set
  // after it and fetched with a reload.
  sw.fake->reply("GET", reportPath, 200, loose);
  run(s->reload());
  waitIdle(s);
  EXPECT_EQ(s->condonableField()->text(), u"—"_s);
  EXPECT_TRUE(s->saveRuleButton()->isEnabled()); // no figure held: a change at once
  EXPECT_FALSE(s->exportButton()->isVisibleTo(s));
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"Nobody is registered for this semester."_s)) << shown.join(u" | "_s).toStdString();
  // Counting the matches proves that the loop found the tile; without it a missing or renamed tile
  // would pass unchecked. Tiles that are not visible are skipped.
  int tiles = 0;
  for (KpiTile *t : s->findChildren<KpiTile *>())
    if (t->isVisibleTo(s) && t->label()->text() == u"Kept from the exam") {
      ++tiles;
      EXPECT_EQ(t->valueLabel()->text(), u"0"_s); // the report says 2, but nothing is enforced
    }
  EXPECT_EQ(tiles, 1);
}

} // namespace
} // namespace kavrel::college_core
