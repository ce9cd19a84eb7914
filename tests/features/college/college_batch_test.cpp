// One batch's page: what the student sheet sends, the dates of its semesters, moving it on, and
// adding the students who are in no batch, on a scripted service.
#include "college_fixture.h"
#include "features/college/college_batch_screen.h"
#include "features/common/kv_picker.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kavrel::college_core {
namespace {

using test::run;
using test::settle;
using test_support::CollegeScreenTest;

TEST(CollegeBatch, StudentSheetSendsOnlyWhatChanged) {
  const Json row{{"student_id", "s1"}, {"university_reg_no", "UNI1"}, {"branch_id", "b1"}, {"status", "studying"}};
  // The number is compared after trimming, so blanks around an unchanged value do not make a
  // change.
  EXPECT_TRUE(studentChanges(row, u" UNI1 "_s, u"b1"_s, u"studying"_s, false).empty());
  Json c = studentChanges(row, u"  "_s, QString(), u"left"_s, false);
  EXPECT_TRUE(c["university_reg_no"].is_null()); // cleared: sent as null
  EXPECT_TRUE(c["branch_id"].is_null());
  EXPECT_EQ(c["status"], Json("left"));
  EXPECT_EQ(c.size(), 3u);
  // a missing value reads as empty; a graduate's status is never sent
  c = studentChanges(Json{{"status", "graduated"}}, u"UNI9"_s, QString(), u"studying"_s, true);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(c, (Json{{"university_reg_no", "UNI9"}}));
}

TEST(CollegeBatch, SmallRules) {
  EXPECT_TRUE(lastSemester(Json{{"current_semester", 6}, {"total_semesters", 6}}));
  // A current semester past the total also counts as the last one, so the test is "at least" and
  // not "equal".
  EXPECT_TRUE(lastSemester(Json{{"current_semester", 7}, {"total_semesters", 6}}));
  EXPECT_FALSE(lastSemester(Json{{"current_semester", 3}, {"total_semesters", 8}}));
  EXPECT_EQ(addStudentsLabel(0), u"Add students"_s);
  EXPECT_EQ(addStudentsLabel(1), u"Add 1 students"_s);
  EXPECT_EQ(semesterDatesProblem(u"2026-07-01"_s, u"2026-06-30"_s), u"A semester cannot end before it starts."_s);
  // Starting and ending on the same day is allowed, while a missing end date is a problem of its
  // own.
  EXPECT_FALSE(semesterDatesProblem(u"2026-07-01"_s, u"2026-07-01"_s));
  EXPECT_TRUE(semesterDatesProblem(u"2026-07-01"_s, QString()));
}

// The id p1 matches the programme_id in batchRow, which is how the sheets come to offer this
// branch. Their picker lists it after the "—" entry, at index 1.
const Json programmes = Json::array({Json{{"id", "p1"}, {"branches", Json::array({Json{{"id", "br1"}, {"code", "DS"}, {"name", "Data Science"}}})}}});

// The gaps in this row matter. sem1 has both dates, sem2 a blank start and no end; s1 has neither
// registration number nor branch, while s2 has both and has graduated. Filling a gap changes what
// the tests below prove.
Json batchRow(int current = 3, const char *status = "active", const char *id = "b1") {
  return Json{{"id", id},
              {"name", "BCA 2024"},
              {"programme", "BCA"},
              {"programme_id", "p1"},
              {"start_year", 2024},
              {"end_year", 2027},
              {"status", status},
              {"current_semester", current},
              {"total_semesters", 8},
              {"semesters", Json::array({Json{{"id", "sem1"}, {"number", 1}, {"term", "odd"}, {"status", "completed"},
                                              {"start_date", "2024-07-01"}, {"end_date", "2024-11-30"}},
                                         Json{{"id", "sem2"}, {"number", 2}, {"term", "even"}, {"status", "current"}, {"start_date", ""}}})},
              {"students", Json::array({Json{{"student_id", "s1"}, {"name", "Asha Rao"}, {"admission_no", "A1"}, {"status", "studying"}},
                                        Json{{"student_id", "s2"}, {"name", "Dev Nair"}, {"admission_no", "A2"}, {"university_reg_no", "U2"},
                                             {"branch_id", "br1"}, {"branch", "DS"}, {"status", "graduated"}}})}};
}

struct BatchScreen : CollegeScreenTest {
  // The id is read from the row itself, so the scripted path, the reply and the screen agree. Both
  // replies are in place before the screen opens and starts to read.
  CollegeBatchScreen *openBatch(const Json &row = batchRow()) {
    const QString id = str(row["id"]);
    sw.fake->reply("GET", u"/api/erp/college/batches/"_s + id, 200, row);
    sw.fake->reply("GET", u"/api/erp/college/programmes"_s, 200, programmes);
    return open(new CollegeBatchScreen(id));
  }
};

TEST_F(BatchScreen, ShowsTheBatchAndMovesItOnAfterAsking) {
  auto *s = openBatch();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = e2e::shownTexts(s);
  // On failure the message lists the texts that were on view.
  EXPECT_TRUE(shown.contains(u"BCA · 2024–2027 · semester 3 of 8"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"A1 · Reg. —"_s));
  EXPECT_TRUE(shown.contains(u"A2 · Reg. U2 · DS"_s));
  EXPECT_TRUE(shown.contains(u"Students (2)"_s));
  EXPECT_EQ(s->advanceButton()->text(), u"Move to semester 4"_s);

  sw.fake->reply("POST", u"/api/erp/college/batches/b1/advance"_s, 200, Json{{"message", "BCA 2024 is now in semester 4"}});
  // Replaces the first reply for this path, so the read after the move finds semester 4. The
  // button can then offer semester 5.
  sw.fake->reply("GET", u"/api/erp/college/batches/b1"_s, 200, batchRow(4));
  s->advanceButton()->click();
  auto *ask = waitFor<QDialog>(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->findChild<QLabel *>(u"confirmText"_s)->text(),
            u"Semester 3 will be marked completed and semester 4 will become the current one for BCA 2024."_s);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  EXPECT_TRUE(e2e::waitUntil([] { return lastSnack() == u"BCA 2024 is now in semester 4"_s; }));
  waitIdle(s);
  // One request with an empty object: the click and the confirmation together post once, and the
  // service works out the next semester.
  EXPECT_EQ(bodies("POST", u"/api/erp/college/batches/b1/advance"_s), std::vector<Json>{Json::object()});
  EXPECT_EQ(s->advanceButton()->text(), u"Move to semester 5"_s);
  EXPECT_FALSE(s->running());

  // in the last semester it offers to graduate; a batch no longer running offers neither
  auto *last = openBatch(batchRow(8, "active", "b8"));
  EXPECT_EQ(last->advanceButton()->text(), u"Mark graduated"_s);
  auto *done = openBatch(batchRow(8, "graduated", "bg"));
  // The two buttons go in different ways: this one exists but is hidden, whereas the one for
  // adding students is not there at all.
  EXPECT_FALSE(done->advanceButton()->isVisibleTo(done));
  EXPECT_FALSE(done->findChild<QPushButton *>(u"addStudents"_s));
}

TEST_F(BatchScreen, DatesWaitForBothAndAreRefusedWhenTheyEndBeforeTheyStart) {
  auto *s = openBatch();
  // The flag picks the side: true sets the start date, false the end date.
  s->pickDate(u"sem2"_s, true, u"2025-01-05"_s);
  settle(2);
  auto *save = s->findChild<QPushButton *>(u"saveDates"_s);
  ASSERT_TRUE(save);
  EXPECT_FALSE(save->isEnabled()); // no end date yet
  // An edit to the other semester is left pending here, so that the end of the test can show that
  // saving sem2 does not touch it.
  s->pickDate(u"sem1"_s, false, u"2024-12-15"_s);
  s->pickDate(u"sem2"_s, false, u"2025-01-01"_s);
  settle(2);
  run(s->saveDates(u"sem2"_s));
  EXPECT_EQ(lastSnack(), u"A semester cannot end before it starts."_s);
  // The dates are checked before anything is sent, so the refusal costs no request.
  EXPECT_EQ(count("PUT", u"/api/erp/college/semesters/sem2"_s), 0);

  s->pickDate(u"sem2"_s, false, u"2025-05-31"_s);
  sw.fake->reply("PUT", u"/api/erp/college/semesters/sem2"_s, 503, Json{{"detail", "Try later."}});
  run(s->saveDates(u"sem2"_s));
  EXPECT_EQ(lastSnack(), u"Try later."_s);
  ASSERT_TRUE(s->unsaved(u"sem2"_s)); // kept for another try
  sw.fake->reply("PUT", u"/api/erp/college/semesters/sem2"_s, 200, Json::object());
  run(s->saveDates(u"sem2"_s));
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Semester dates saved"_s);
  // The last body is the one that counts, since the attempt answered with 503 was also recorded.
  EXPECT_EQ(bodies("PUT", u"/api/erp/college/semesters/sem2"_s).back(), (Json{{"start_date", "2025-01-05"}, {"end_date", "2025-05-31"}}));
  EXPECT_FALSE(s->unsaved(u"sem2"_s));
  // the other semester's dates stay apart, unsaved
  ASSERT_TRUE(s->unsaved(u"sem1"_s));
  // Only the end of sem1 was picked. Its start comes from the loaded row, so a pending pair begins
  // with the dates already there.
  EXPECT_EQ(s->unsaved(u"sem1"_s)->first, u"2024-07-01"_s);
  EXPECT_EQ(s->unsaved(u"sem1"_s)->second, u"2024-12-15"_s);
}

TEST_F(BatchScreen, StudentSheetSendsItsChangesAndKeepsThemWhenRefused) {
  auto *s = openBatch();
  // Index 1 is the graduated student, who has a registration number and a branch.
  s->openStudent(batchRow()["students"][1]);
  auto *sheet = waitFor<StudentSheet>();
  ASSERT_TRUE(sheet);
  // a graduate keeps their status; the number and branch can change
  EXPECT_FALSE(sheet->statusPicker()->combo()->isEnabled());
  ASSERT_TRUE(sheet->branchPicker());
  run(sheet->submitForm());
  EXPECT_FALSE(sheet->isVisible()); // nothing changed: closed, nothing sent
  settle(2);
  EXPECT_EQ(count("PATCH", u"/api/erp/college/students/s2"_s), 0);
  // Closing without changes is silent too: no "Saved" appears for a request that was never made.
  EXPECT_EQ(lastSnack(), QString());

  s->openStudent(batchRow()["students"][1]);
  sheet = waitFor<StudentSheet>();
  ASSERT_TRUE(sheet);
  sheet->regNoField()->clear();
  test_support::pick(sheet->branchPicker(), 0); // "—"
  // A refusal leaves the sheet open with the service's text, so the same changes can be sent again
  // without typing them anew.
  sw.fake->reply("PATCH", u"/api/erp/college/students/s2"_s, 422, Json{{"detail", "Registration numbers are locked."}});
  run(sheet->submitForm());
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->problemLabel()->text(), u"Registration numbers are locked."_s);
  sw.fake->reply("PATCH", u"/api/erp/college/students/s2"_s, 200, Json::object());
  run(sheet->submitForm());
  EXPECT_TRUE(e2e::waitUntil([] { return lastSnack() == u"Saved"_s; }));
  const std::vector<Json> sent = bodies("PATCH", u"/api/erp/college/students/s2"_s);
  ASSERT_EQ(sent.size(), 2u);
  // Both cleared values go as null. The status is missing because a graduate's status is not sent.
  EXPECT_EQ(sent[1], (Json{{"university_reg_no", nullptr}, {"branch_id", nullptr}}));
  // One read opened the page and at least one more followed the save. The check is a lower bound,
  // so further reads do not break it.
  EXPECT_GE(count("GET", u"/api/erp/college/batches/b1"_s), 2);
}

TEST_F(BatchScreen, AddSheetKeepsTheSelectionAcrossSearchesAndSendsItInOrder) {
  auto *s = openBatch();
  sw.fake->reply("GET", u"/api/erp/college/students/unassigned"_s, 200,
                 Json::array({Json{{"id", "u1"}, {"name", "Kabir"}, {"admission_no", "N1"}}, Json{{"id", "u2"}, {"name", "Meher"}}}));
  s->findChild<QPushButton *>(u"addStudents"_s)->click();
  auto *sheet = waitFor<AddStudentsSheet>();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(e2e::waitUntil([&] { return sheet->searched(); }));
  EXPECT_FALSE(sheet->submitButton()->isEnabled());
  // u2 is ticked before u1 although the list shows them the other way round. The selection keeps
  // the order of ticking, as the check after the search shows.
  sheet->tick(u"u2"_s, true);
  sheet->tick(u"u1"_s, true);
  EXPECT_EQ(sheet->submitButton()->text(), u"Add 2 students"_s);
  // The typed text is trimmed and its inner space goes as %20; a reply scripted under another
  // spelling of the path would not be found.
  sw.fake->reply("GET", u"/api/erp/college/students/unassigned?q=sen%20ray"_s, 200, Json::array({Json{{"id", "u3"}, {"name", "Tara Sen Ray"}}}));
  sheet->searchField()->setText(u" sen ray "_s);
  QTest::keyClick(sheet->searchField(), Qt::Key_Return); // searches, and does not add
  ASSERT_TRUE(e2e::waitUntil([&] { return sheet->findChild<QCheckBox *>(u"pick_u3"_s) != nullptr; }));
  EXPECT_EQ(count("POST", u"/api/erp/college/batches/b1/students"_s), 0);
  // u1 and u2 are no longer on view but stay selected, and the one row shown is added after them.
  sheet->selectAll();
  EXPECT_EQ(sheet->selected(), (QStringList{u"u2"_s, u"u1"_s, u"u3"_s}));
  sheet->selectAll(); // every row shown was selected: the whole selection goes
  EXPECT_TRUE(sheet->selected().isEmpty());
  EXPECT_EQ(sheet->submitButton()->text(), u"Add students"_s);

  sheet->tick(u"u3"_s, true);
  test_support::pick(sheet->branchPicker(), 1);
  sw.fake->reply("POST", u"/api/erp/college/batches/b1/students"_s, 200, Json{{"assigned", 1}});
  run(sheet->submitForm());
  // The number comes from "assigned" in the reply.
  EXPECT_TRUE(e2e::waitUntil([] { return lastSnack() == u"1 students added"_s; }));
  EXPECT_EQ(bodies("POST", u"/api/erp/college/batches/b1/students"_s).back(),
            (Json{{"student_ids", Json::array({"u3"})}, {"branch_id", "br1"}}));
}

} // namespace
} // namespace kavrel::college_core
