// Class-test mark sheets: the rules, and the screen on a scripted service — a new sheet of
// maximum 7.5 is stored and graded with that one maximum; a saved sheet is continued.
#include "features/common/loading_panel.h"
#include "features/teacher/class_test_marks_screen.h"
#include "features/teacher/class_test_rules.h"
#include "features/teacher/scripted_teacher.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::teacher {
namespace {

using test::settle;

// A maximum that is zero, negative, unreadable or missing falls back to 100, while 7.5 comes
// through unrounded; the marks, the percentages and the stored sheet all depend on that exact
// value.
TEST(ClassTestRules, MaximumMarksLettersAndProblems) {
  for (const auto &[text, max] : std::vector<std::pair<QString, double>>{
           {u"0"_s, 100}, {u"-3"_s, 100}, {u"word"_s, 100}, {u""_s, 100}, {u"7.5"_s, 7.5}, {u"20"_s, 20}})
    EXPECT_EQ(classTestMax(text), max) << text.toStdString();
  // The range includes its top end, so 10 of 10 passes. A blank counts as not entered rather than
  // wrong, which is why a half-filled sheet raises no complaint; 10.5, -1 and the unreadable 1.2.3
  // do.
  EXPECT_FALSE(classTestMarkBad(u"10"_s, 10));
  EXPECT_FALSE(classTestMarkBad(u" "_s, 10));
  EXPECT_TRUE(classTestMarkBad(u"10.5"_s, 10));
  EXPECT_TRUE(classTestMarkBad(u"-1"_s, 10));
  EXPECT_TRUE(classTestMarkBad(u"1.2.3"_s, 10));
  // Each bound belongs to the higher letter and nothing is rounded first: 89.9 stays an A and 39.9
  // an F, though both would round up to the next letter.
  const std::pair<double, const char16_t *> letters[] = {{90, u"A+"}, {89.9, u"A"}, {80, u"A"}, {70, u"B"},
                                                         {60, u"C"},  {40, u"D"},   {39.9, u"F"}};
  for (const auto &[p, l] : letters) EXPECT_EQ(classTestLetter(p), QString::fromUtf16(l)) << p;
  // The arguments are the count of bad marks, the count of entered marks, whether a section is
  // picked, the maximum and the title. This call has neither a section nor any marks, and the
  // section is what gets reported, so that check comes before the one for marks.
  EXPECT_EQ(classTestProblem(0, 0, false, 10, u"T"_s), u"Pick the class and section first.");
  // A title of spaces counts as no title.
  EXPECT_EQ(classTestProblem(0, 1, true, 10, u"  "_s), u"Give the exam a title.");
  EXPECT_EQ(classTestProblem(0, 0, true, 10, u"T"_s), u"Enter at least one student's marks.");
  // An empty result means the sheet may be saved.
  EXPECT_FALSE(classTestProblem(0, 2, true, 10, u"T"_s));
  // One bad mark takes the singular wording and two take the plural, so both forms are pinned.
  EXPECT_EQ(classTestProblem(1, 2, true, 10, u"T"_s), u"1 mark is outside 0–10.");
  // the range named is the one the marks are checked against, not a rounded one
  EXPECT_EQ(classTestProblem(2, 2, true, 7.5, u"T"_s), u"2 marks are outside 0–7.5.");
  // An exam type with no class-test counterpart gives no value instead of a default, so the caller
  // must handle the empty case.
  EXPECT_EQ(classTestTypeForExam(u"half_yearly"_s), u"midterm"_s);
  EXPECT_FALSE(classTestTypeForExam(u"weekly"_s));
  // The label joins title, date and maximum. Where the title and date are absent and the maximum
  // is not a number, those parts are dropped and the plain word Sheet is left.
  EXPECT_EQ(classTestSheetLabel(Json{{"title", "Quiz"}, {"exam_date", "2026-08-15"}, {"max_marks", 20}}),
            u"Quiz · 2026-08-15 · out of 20");
  EXPECT_EQ(classTestSheetLabel(Json{{"max_marks", "x"}}), u"Sheet");
}

struct ClassTest : ScriptedTeacher {
  std::vector<std::pair<QString, Json>> writes; // method+path, body

  void SetUp() override {
    // The member teaches s8 only as its class teacher: class_teacher_id 7 matches the staff id,
    // while the timetable and the assignments are empty. Meera has no roll number, and the stored
    // results of t1 include zz, who is not among the students.
    replies = {
        {u"/api/erp/classes"_s, Json{{"items", Json::array({Json{{"id", "c1"}, {"name", "Class 8"}}})}}},
        {u"/api/erp/sections"_s, Json{{"items", Json::array({Json{{"id", "s8"}, {"class_id", "c1"}, {"name", "A"}, {"class_teacher_id", "7"}}})}}},
        {u"/api/erp/staff/me"_s, Json{{"id", "7"}, {"first_name", "Arjun"}, {"status", "active"}}},
        {u"/api/erp/timetable"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/teaching-assignments/mine"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/subjects"_s, Json{{"items", Json::array({Json{{"id", "m"}, {"name", "Maths"}, {"class_id", "c1"}}})}}},
        {u"/api/erp/students"_s,
         Json{{"items", Json::array({Json{{"id", "a"}, {"first_name", "Diya"}, {"admission_no", "A1"}, {"roll_no", "1"}, {"status", "active"}},
                                     Json{{"id", "b"}, {"first_name", "Kabir"}, {"admission_no", "A2"}, {"roll_no", "2"}, {"status", "active"}},
                                     Json{{"id", "c"}, {"first_name", "Meera"}, {"admission_no", "A3"}, {"status", "active"}}})}}},
        {u"/api/erp/exams"_s, Json{{"items", Json::array({Json{{"id", "e1"}, {"name", "Half Yearly"}, {"exam_type", "half_yearly"}}})}}},
        {u"/api/lms/exams"_s,
         Json{{"items", Json::array({Json{{"id", "t1"}, {"title", "Old quiz"}, {"exam_type", "weird"}, {"max_marks", 10},
                                          {"section_id", "s8"}, {"class_id", "c1"}, {"subject_id", nullptr}}})}}},
        {u"/api/lms/exams/t1/results"_s,
         Json{{"items", Json::array({Json{{"student_id", "a"}, {"marks_obtained", 7.0}}, Json{{"student_id", "b"}, {"is_absent", true}},
                                     Json{{"student_id", "zz"}, {"marks_obtained", 3}}})}}},
    };
    ScriptedTeacher::SetUp();
    // Tests that need other answers assign their own function to this hook, and then nothing is
    // recorded in the writes list.
    write = [this](const HttpRequest &r) -> std::optional<test::Scripted> {
      const QString path = pathOnly(r);
      // Paths outside the class tests are neither recorded nor answered here, so the write counts
      // below cover class-test calls alone.
      if (!path.startsWith(u"/api/lms/exams"_s)) return std::nullopt;
      writes.emplace_back(QString::fromLatin1(r.method) + u' ' + path, Json::parse(r.body.toStdString()));
      // Only the bare collection path makes a sheet. A post to a sheet's results has a longer path
      // and drops through to the plain ok at the end.
      if (r.method == "POST" && path == u"/api/lms/exams") return test::Scripted{201, R"({"id":"new1"})"};
      // The answer echoes the id from the path: splitting /api/lms/exams/t1 on the slash gives an
      // empty part 0, then api, lms, exams, and t1 as part 4.
      if (r.method == "PATCH")
        return test::Scripted{200, QByteArray::fromStdString(Json{{"id", path.section(u'/', 4, 4).toStdString()}}.dump())};
      return test::Scripted{201, R"({"ok":true})"};
    };
  }

  ClassTestMarksScreen *openSection(std::optional<Json> sheet = std::nullopt) {
    auto *w = shown(new ClassTestMarksScreen(std::move(sheet)));
    // A sheet passed in brings its own section, so picking is left to the screens that have none.
    // The class goes first because the section belongs to it.
    if (!w->sectionId()) {
      w->chooseClass(u"c1"_s);
      w->chooseSection(u"s8"_s);
      settle(60);
    }
    return w;
  }
};

// A fractional maximum is the hard case: the create call cannot carry it, yet the percentages, the
// range check and the stored sheet must agree on it.
TEST_F(ClassTest, ANewSheetOfSevenAndAHalfIsStoredAndGradedWithOneMaximum) {
  auto *w = openSection();
  ASSERT_EQ(w->students().size(), 3u);
  EXPECT_EQ(w->statusLine()->text(), u"0 of 3 entered"); // nothing entered yet: the count, no complaint
  EXPECT_FALSE(w->saveButton()->isEnabled());
  w->titleField()->setText(u"Decimals"_s);
  w->maxField()->setText(u"7.5"_s);
  // In Qt, setText does not emit textEdited, which only typing does, so the signal is sent by hand
  // to make the change count as the user's.
  Q_EMIT w->maxField()->textEdited(u"7.5"_s);
  w->markField(u"a"_s)->setText(u"6"_s);
  w->absentBox(u"b"_s)->setChecked(true);
  // 6 of 7.5 is exactly 80%, the lowest A. Against a maximum rounded to 8 it would be 75% and a B.
  EXPECT_EQ(w->rowLine(u"a"_s)->text(), u"Roll 1 · 80% · A");
  EXPECT_EQ(w->rowLine(u"b"_s)->text(), u"Roll 2 · Absent");
  // 8 would pass a maximum rounded up to 8, so the complaint shows that the check uses 7.5.
  w->markField(u"c"_s)->setText(u"8"_s);
  EXPECT_EQ(w->statusLine()->text(), u"1 mark is outside 0–7.5.");
  EXPECT_FALSE(w->saveButton()->isEnabled());
  // Clearing the field turns the bad mark into one not entered, which brings Save back with two
  // entries left: a's mark and b's absence.
  w->markField(u"c"_s)->clear();
  ASSERT_TRUE(w->saveButton()->isEnabled());
  w->saveButton()->click();
  settle(60);
  // The four are the create, the change of maximum, and one result each for a and b; the blank c
  // sends nothing.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].first, u"POST /api/lms/exams");
  EXPECT_EQ(writes[0].second["max_marks"], 8); // the create call takes a whole number…
  EXPECT_EQ(writes[1].first, u"PATCH /api/lms/exams/new1");
  EXPECT_EQ(writes[1].second["max_marks"], 7.5); // …so the sheet is set to the maximum it is graded by
  // Comparing the dumped text also fixes the key order and the number format, 6 and not 6.0. The
  // absent student's body carries no marks at all.
  EXPECT_EQ(writes[2].second.dump(), R"({"student_id":"a","marks_obtained":6,"grade_letter":"A"})");
  EXPECT_EQ(writes[3].second.dump(), R"({"student_id":"b","is_absent":true})");
  EXPECT_EQ(lastSnack(), u"Saved 2 marks to “Decimals” ✓");
  // The screen now holds the new sheet's id, which turns a later save into an update instead of a
  // second create.
  EXPECT_EQ(w->openSheetId(), u"new1"_s);
  EXPECT_EQ(w->appBarTitle(), u"Edit mark sheet");
}

TEST_F(ClassTest, ASavedSheetOpensWithItsMarksAndUpdatesInPlace) {
  auto *w = openSection(Json{{"id", "t1"}, {"title", "Old quiz"}, {"exam_type", "weird"}, {"max_marks", 10},
                             {"section_id", "s8"}, {"class_id", "c1"}, {"subject_id", nullptr}});
  ASSERT_EQ(w->openSheetId(), u"t1"_s);
  EXPECT_EQ(w->examType(), u"unit"); // an unknown type opens as Unit Test
  // The stored 7.0 is shown without its decimal.
  EXPECT_EQ(w->markField(u"a"_s)->text(), u"7");
  EXPECT_TRUE(w->absentBox(u"b"_s)->isChecked());
  EXPECT_EQ(w->titleField()->text(), u"Old quiz");
  EXPECT_TRUE(w->titleField()->isVisibleTo(w)) << "a title that is no exam's shows in the other-title field";
  // 10 equals the maximum, so it is still allowed.
  w->markField(u"c"_s)->setText(u"10"_s);
  w->saveButton()->click();
  settle(60);
  ASSERT_GE(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, u"PATCH /api/lms/exams/t1");
  // Saving writes back the type the screen fell back to, so weird becomes unit. The empty subject
  // goes out as an explicit null.
  EXPECT_EQ(writes[0].second.dump(),
            R"({"title":"Old quiz","subject_id":null,"exam_type":"unit","max_marks":10,"section_id":"s8","class_id":"c1"})");
  // The stored result of zz, who is not in the class list, is not sent back; it would have been a
  // fifth write.
  EXPECT_EQ(writes.size(), 4u); // a, b (absent) and c
}

// A member with no staff record is shown every section's class tests; another's it may read but
// not change, so its Save is not offered there and says why.
TEST_F(ClassTest, AnothersClassTestOfASectionNotTaughtIsShownButNotSaved) {
  replies.remove(u"/api/erp/staff/me"_s);
  auto *w = openSection(Json{{"id", "t1"}, {"title", "Old quiz"}, {"exam_type", "weird"}, {"max_marks", 10}, {"section_id", "s8"},
                             {"class_id", "c1"}, {"subject_id", nullptr}, {"created_by", "another-teacher"}});
  ASSERT_EQ(w->openSheetId(), u"t1"_s);
  EXPECT_EQ(w->markField(u"a"_s)->text(), u"7");
  EXPECT_EQ(w->statusLine()->text(),
            u"This class test is not of one of your classes: its marks are kept by the teachers of its section.");
  EXPECT_FALSE(w->saveButton()->isEnabled());
  // On a sheet the member may change, a valid mark like this would enable Save; here it must stay
  // off.
  w->markField(u"c"_s)->setText(u"10"_s);
  EXPECT_FALSE(w->saveButton()->isEnabled());
  // Qt ignores click() on a disabled button, so the empty write list confirms that the disabled
  // state is enough to stop the save.
  w->saveButton()->click();
  settle(60);
  EXPECT_TRUE(writes.empty());
}

TEST_F(ClassTest, PickingAFormalExamTitleSetsItsTypeAndFailuresKeepTheEntries) {
  auto *w = openSection();
  // The title matches exam e1, whose type half_yearly maps to midterm.
  w->pickTitle(u"Half Yearly"_s);
  EXPECT_EQ(w->examType(), u"midterm");
  EXPECT_EQ(w->title(), u"Half Yearly");
  w->markField(u"a"_s)->setText(u"50"_s);
  // This takes the place of the fixture's hook, so the create itself is refused.
  write = [](const HttpRequest &r) -> std::optional<test::Scripted> {
    if (r.method == "POST") return test::Scripted{422, R"({"detail":"Max marks must be a number above 0."})"};
    return std::nullopt;
  };
  w->saveButton()->click();
  settle(40);
  // The server's own detail text is shown word for word.
  EXPECT_EQ(lastSnack(), u"Max marks must be a number above 0.");
  // With no sheet made there is no id to hold, and the typed mark stays so that the save can be
  // tried again.
  EXPECT_FALSE(w->openSheetId());
  EXPECT_EQ(w->markField(u"a"_s)->text(), u"50");
}

// A save that stopped after the sheet was made goes on with that sheet: no second sheet, and the
// result already stored is sent again under its first key, so the server keeps it once.
TEST_F(ClassTest, ASaveStoppedPartWayIsContinuedByTheNext) {
  auto *w = openSection();
  w->titleField()->setText(u"Fractions"_s);
  w->markField(u"a"_s)->setText(u"6"_s);
  w->markField(u"c"_s)->setText(u"9"_s);
  std::vector<std::pair<QString, QByteArray>> keys; // method+path, key
  bool cut = true;
  // The locals are captured by reference, so setting cut to false later changes the answers
  // without installing a new hook.
  write = [&](const HttpRequest &r) -> std::optional<test::Scripted> {
    const QString path = pathOnly(r);
    if (!path.startsWith(u"/api/lms/exams"_s)) return std::nullopt;
    const Json body = Json::parse(r.body.toStdString());
    keys.emplace_back(QString::fromLatin1(r.method) + u' ' + path, r.header("Idempotency-Key"));
    if (r.method == "POST" && path == u"/api/lms/exams") return test::Scripted{201, R"({"id":"new1"})"};
    if (r.method == "PATCH") return test::Scripted{200, R"({"id":"new1"})"};
    // This is a lost connection, not a refusal: a's result has been accepted by then, and the fate
    // of c's is unknown to the screen.
    if (cut && body.value("student_id", "") == "c") return test::Scripted{.fail = true}; // no answer
    return test::Scripted{201, R"({"ok":true})"};
  };
  w->saveButton()->click();
  settle(60);
  EXPECT_FALSE(w->openSheetId());
  // Create, a and c. The maximum is whole here, so no PATCH follows the create as it does for 7.5.
  ASSERT_EQ(keys.size(), 3u);
  cut = false;
  // A new title between the two saves must reach the sheet already made, by a PATCH on new1.
  w->titleField()->setText(u"Fractions test"_s);
  w->saveButton()->click();
  settle(60);
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys[3].first, u"PATCH /api/lms/exams/new1");
  EXPECT_EQ(keys[4].first, u"POST /api/lms/exams/new1/results");
  // Entry 1 is a's result in the first save and entry 4 is the same result in the second.
  EXPECT_EQ(keys[4].second, keys[1].second);
  EXPECT_EQ(keys[5].second, keys[2].second); // the result whose answer was lost
  // Two missing keys would also compare equal, so the matches above prove something only if no key
  // is empty.
  for (const auto &k : keys) EXPECT_FALSE(k.second.isEmpty()) << k.first.toStdString();
  EXPECT_EQ(w->openSheetId(), u"new1"_s);
  EXPECT_EQ(lastSnack(), u"Saved 2 marks to “Fractions test” ✓");
  // saved: the next save of the same marks is a new write
  w->saveButton()->click();
  settle(60);
  ASSERT_EQ(keys.size(), 9u);
  // The third save adds entries 6 to 8, with a's result at 7. Keys are reused only until a save
  // completes, so this one must be new.
  EXPECT_NE(keys[7].second, keys[4].second);
}

// A class that fails to load says so in the students' place and leaves none of the class before
// it to be marked, or saved, under it.
TEST_F(ClassTest, AFailedClassLeavesNoEarlierStudentsToMark) {
  auto *w = openSection();
  // The field has to exist first, or its absence after the failed load would prove nothing.
  ASSERT_TRUE(w->markField(u"a"_s));
  w->markField(u"a"_s)->setText(u"9"_s);
  // Without this reply the read of students for the next section fails.
  replies.remove(u"/api/erp/students"_s);
  w->chooseSection(u"s9"_s);
  settle(60);
  auto *panel = w->findChild<LoadingPanel *>(u"classTestPanel"_s);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->error(), std::optional<QString>(u"Could not load that class."_s));
  EXPECT_TRUE(w->students().empty());
  EXPECT_FALSE(w->markField(u"a"_s));
  // A title is filled in so that a missing one cannot be what holds back the save.
  w->titleField()->setText(u"Quiz"_s);
  w->saveButton()->click();
  settle(40);
  EXPECT_TRUE(writes.empty());
}

} // namespace
} // namespace kavrel::teacher
