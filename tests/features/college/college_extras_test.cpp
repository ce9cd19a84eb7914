// The college extras' router, their number and date texts, the teacher's course keys, and the
// rules of the attendance register, marks entry and semester results; then the register and the
// mark sheet on a scripted service: a late reply for another course dropped, a failed read that
// keeps Save off, and edits that outlive a failed sheet read.
#include "core/net/reply_end.h"
#include "core/net/api_error.h"
#include "e2e/screen_waits.h"
#include "features/college/attainment_screen.h"
#include "features/college/class_attendance_screen.h"
#include "features/college/college_attendance_screen.h"
#include "features/college/college_extras_module.h"
#include "features/college/course_outcomes_screen.h"
#include "features/college/marks_entry_screen.h"
#include "features/college/my_courses_screen.h"
#include "features/college/programme_outcomes_screen.h"
#include "features/college/semester_results_screen.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro6/qcoro/qcorosignal.h>
#include <qcoro6/qcoro/qcorotimer.h>
#include <gtest/gtest.h>

namespace kavrel::college_extras {
namespace {

using test::run;
using test::Scripted;
using test::settle;

// The role and the href are both compared exactly: "Principal", a trailing slash or a leading
// blank finds no screen. The role also picks between screens on one href, as /college/grievances
// opens a different class for the principal, the teacher and the student, and nothing for a role
// with no entry of its own, such as the parent.
TEST(CollegeExtrasRouter, RoleThenExactHref) {
  const struct {
    const char *role, *href, *screen; // null: nothing
  } cases[] = {
      {"principal", "/college/outcomes", "kavrel::college_extras::ProgrammeOutcomesScreen"},
      {"principal", "/college/attainment", "kavrel::college_extras::AttainmentScreen"},
      {"principal", "/college/course-outcomes", "kavrel::college_extras::CourseOutcomesScreen"},
      {"Principal", "/college/outcomes", nullptr},
      {"principal", "/college/outcomes/", nullptr},
      {"teacher", "/college/courses", "kavrel::college_extras::MyCollegeCoursesScreen"},
      {"teacher", "/college/attendance", "kavrel::college_extras::ClassAttendanceScreen"},
      {"teacher", "/college/marks", "kavrel::college_extras::CollegeMarksEntryScreen"},
      {"student", "/college/results", "kavrel::college_extras::SemesterResultsScreen"},
      {"parent", "/college/results", "kavrel::college_extras::SemesterResultsScreen"},
      {"teacher", "/college/results", nullptr},
      {"principal", "/college/results", nullptr},
      {"student", "/college/attendance", nullptr},
      {"student", "/college/courses", nullptr},
      {"Teacher", "/college/attendance", nullptr},
      {"teacher", "/college/attendance/", nullptr},
      {"teacher", " /college/attendance", nullptr},
      {"superadmin", "/college/results", nullptr},
      {"parent", "/college/grievances", nullptr},
      {"teacher", "/college/iqac", nullptr},
      {"principal", "/college/placement", "kavrel::college_extras::PlacementDrivesScreen"},
      {"principal", "/college/placement/companies", "kavrel::college_extras::PlacementCompaniesScreen"},
      {"principal", "/college/placement/report", "kavrel::college_extras::PlacementReportScreen"},
      {"student", "/college/placements", "kavrel::college_extras::MyPlacementsScreen"},
      {"student", "/college/placement", nullptr},
      {"principal", "/college/grievances", "kavrel::college_extras::PrincipalGrievancesScreen"},
      {"teacher", "/college/grievances", "kavrel::college_extras::CommitteeGrievancesScreen"},
      {"student", "/college/grievances", "kavrel::college_extras::MyGrievancesScreen"},
      {"principal", "/college/iqac", "kavrel::college_extras::IqacMeetingsScreen"},
      {"teacher", "/college/placement", nullptr},
      {"teacher", "/college/duties", "kavrel::college_extras::ExamDutiesScreen"},
      {"principal", "/college/duties", nullptr},
      {"principal", "/college/naac", "kavrel::college_extras::NaacScreen"},
      {"principal", "/college/aishe", "kavrel::college_extras::AisheScreen"},
      {"principal", "/college/alumni", "kavrel::college_extras::AlumniDirectoryScreen"},
      {"student", "/college/alumni", "kavrel::college_extras::MyAlumniRecordScreen"},
      {"parent", "/college/alumni", nullptr},
      {"teacher", "/college/naac", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.role) + " " + c.href);
    // The screens are built with no parent, so the unique_ptr owns them and each is gone before
    // the next case starts.
    std::unique_ptr<QWidget> w(buildModuleScreen(QString::fromLatin1(c.role), QString::fromLatin1(c.href)));
    if (!c.screen) {
      EXPECT_FALSE(w);
      // Leaves this case only. The ASSERT_TRUE below ends the whole test when it fails, so an
      // expected null must not reach it.
      continue;
    }
    ASSERT_TRUE(w);
    // The meta object gives the class name with its namespaces, which is why the table spells them
    // out, and it lets the test check screens whose headers are not included here.
    EXPECT_STREQ(w->metaObject()->className(), c.screen);
  }
  // Student and parent get the same class for this href, so the class name above cannot tell them
  // apart. The router also has to pass the right family flag: false for the student, true for the
  // parent.
  std::unique_ptr<QWidget> student(buildModuleScreen(u"student"_s, u"/college/results"_s));
  std::unique_ptr<QWidget> parent(buildModuleScreen(u"parent"_s, u"/college/results"_s));
  EXPECT_FALSE(qobject_cast<SemesterResultsScreen *>(student.get())->family());
  EXPECT_TRUE(qobject_cast<SemesterResultsScreen *>(parent.get())->family());
}

// One table for three readers of loosely typed numbers. Text is trimmed and parsed like a number,
// so "8" and 8.0 both give "8". Null, true, "1,234" and bare "0x" are no numbers: a dash in the
// two texts and 0 as the whole number. Fractions are cut toward zero, so 7.5 gives 7 and "-7.9"
// gives -7, not -8.
TEST(CollegeExtrasKit, NumberAndDayTexts) {
  const struct {
    Json in;
    const char *num, *two;
    qint64 whole;
  } cases[] = {
      {Json(), "—", "—", 0},           {Json(8), "8", "8.00", 8},        {Json(8.0), "8", "8.00", 8},
      {Json(7.5), "7.5", "7.50", 7},   {Json(-0.0), "0", "-0.00", 0},    {Json("8"), "8", "8.00", 8},
      {Json(" 7.456 "), "7.456", "7.46", 7}, {Json("abc"), "—", "—", 0}, {Json(""), "—", "—", 0},
      {Json("-7.9"), "-7.9", "-7.90", -7},   {Json("1,234"), "—", "—", 0}, {Json(true), "—", "—", 0},
      // hexadecimal digits after a 0x prefix
      {Json(" 0x1F "), "31", "31.00", 31},   {Json("-0x10"), "-16", "-16.00", -16}, {Json("0x"), "—", "—", 0},
      {Json("0xG1"), "—", "—", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in.dump());
    EXPECT_EQ(numText(c.in), QString::fromUtf8(c.num));
    // A numeric zero skips the two-decimal check, so the text given for Json(-0.0) in that column
    // is not compared. The type is tested first because reading a double out of a text or null
    // value would throw.
    if (!c.in.is_number() || c.in.get<double>() != 0) {
      EXPECT_EQ(fixed2(c.in), QString::fromUtf8(c.two));
    }
    EXPECT_EQ(wholeOf(c.in), c.whole);
  }
  // The time part is dropped without moving the day: 23:59:59 on 5 March is still 05 Mar. A text
  // that is not in ISO form comes back unchanged, so the user sees what was stored, while null and
  // empty give the dash.
  EXPECT_EQ(fmtDay(Json("2025-03-05")), u"05 Mar 2025"_s);
  EXPECT_EQ(fmtDay(Json("2025-03-05T23:59:59")), u"05 Mar 2025"_s);
  EXPECT_EQ(fmtDay(Json("5/3/2025")), u"5/3/2025"_s);
  EXPECT_EQ(fmtDay(Json()), u"—"_s);
  EXPECT_EQ(fmtDay(Json("")), u"—"_s);
  // Only exactly 1 takes the singular; 0 and -1 are plural. The third argument is for words that
  // do not simply add an s.
  EXPECT_EQ(countText(1, u"day"_s), u"1 day"_s);
  EXPECT_EQ(countText(0, u"day"_s), u"0 days"_s);
  EXPECT_EQ(countText(-1, u"day"_s), u"-1 days"_s);
  EXPECT_EQ(countText(2, u"class"_s, u"classes"_s), u"2 classes"_s);
  // Text made of blanks counts as no value, but a text with content keeps its outer blanks. The
  // number 0 is a value and becomes "0", so a test for truth in its place would lose it.
  EXPECT_FALSE(strOrNull(Json("   ")));
  EXPECT_EQ(strOrNull(Json(" a ")), u" a "_s);
  EXPECT_EQ(strOrNull(Json(0)), u"0"_s);
}

// The batch is a Json and not a text so that a case can pass a numeric id. Code, title and batch
// name are the same in all rows, which leaves the ids, the semester and the current flag to tell
// them apart.
Json teaching(const char *course, Json batch, bool current, int semester = 3) {
  return Json{{"course_id", course}, {"batch_id", batch}, {"code", "FA301"}, {"title", "Costing"},
              {"batch", "BCOM 24–27"}, {"semester_no", semester}, {"current", current}};
}

TEST(CollegeExtrasKit, CourseKeysAndTheirLabels) {
  const std::vector<Json> rows{teaching("c1", "b1", false, 2), teaching("c2", "b1", true), teaching("c3", 7, true)};
  // A course key is the course id, a colon and the batch id, with a numeric id written as text:
  // "c3" and 7 give "c3:7". The marks and register screens are opened and switched with keys of
  // this form.
  EXPECT_EQ(courseKey(rows[2]), u"c3:7"_s);
  EXPECT_EQ(initialKey(rows, u"c1:b1"_s), u"c1:b1"_s);  // wanted, though another is current
  EXPECT_EQ(initialKey(rows, u"c9:b1"_s), u"c2:b1"_s);  // not there: the first current one
  EXPECT_EQ(initialKey(rows, std::nullopt), u"c2:b1"_s);
  EXPECT_EQ(initialKey({rows[0]}, std::nullopt), u"c1:b1"_s); // none current: the first
  EXPECT_FALSE(initialKey({}, u"c1:b1"_s));
  // The semester is added only for an offering that is not current, where it tells an old course
  // from the running one.
  EXPECT_EQ(offeringLabel(rows[0]), u"FA301 Costing · BCOM 24–27 (semester 2)"_s);
  EXPECT_EQ(offeringLabel(rows[1]), u"FA301 Costing · BCOM 24–27"_s);
  // Only the JSON value true marks an offering as current. With the text "true" neither row is
  // current, so the choice falls to the first row, c1:b1; had the text counted, it would have been
  // c2:b1.
  Json textTrue = rows[1];
  textTrue["current"] = "true";
  EXPECT_EQ(initialKey({rows[0], textTrue}, std::nullopt), u"c1:b1"_s);
}

// Credits go through the number text, so 4.0 and "4" both read "4 credits" and a missing value
// shows the dash. The counts are whole numbers: 2.9 students reads 2, and a missing or unreadable
// count reads 0 rather than a dash.
TEST(MyCoursesRules, CreditsAndCounts) {
  const struct {
    Json row;
    const char *line, *counts;
  } cases[] = {
      {Json{{"batch", "B"}, {"semester_no", 3}, {"credits", 4.0}, {"students", 1}, {"classes", 1}}, "B · semester 3 · 4 credits",
       "1 student · 1 class held"},
      {Json{{"batch", "B"}, {"semester_no", 3}, {"credits", "4"}, {"students", 2.9}}, "B · semester 3 · 4 credits",
       "2 students · 0 classes held"},
      {Json{{"batch", "B"}, {"semester_no", 2}, {"credits", 3.5}, {"students", "x"}, {"classes", "12"}}, "B · semester 2 · 3.5 credits",
       "0 students · 12 classes held"},
      {Json{{"batch", "B"}, {"semester_no", 2}}, "B · semester 2 · — credits", "0 students · 0 classes held"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row.dump());
    EXPECT_EQ(offeringLine(c.row), QString::fromUtf8(c.line));
    EXPECT_EQ(offeringCounts(c.row), QString::fromUtf8(c.counts));
  }
}

TEST(ClassAttendanceRules, MatchingClassHeldLinesAndTheSavedSentence) {
  const std::vector<Json> held{Json{{"id", 1}, {"held_on", "2025-03-05"}, {"slot", 1}, {"hours", 1}},
                               Json{{"id", 2}, {"held_on", "2025-03-05"}, {"slot", "2"}, {"hours", 2}},
                               Json{{"id", 3}, {"held_on", "2025-03-06"}}};
  // The slot may come as a number or a text: the "2" in the second row matches slot 2. Both rows
  // lie on the same day, so the date alone would not decide.
  EXPECT_EQ(str(at(matchingClass(held, u"2025-03-05"_s, 2), "id")), u"2"_s);
  EXPECT_TRUE(matchingClass(held, u"2025-03-06"_s, 1).is_null()); // a missing slot is no class 1
  // Class 1 of a day is not written out, later ones are. Missing hours read as 0, while a missing
  // slot adds no class number to the line.
  EXPECT_EQ(classHeldLine(held[0]), u"05 Mar 2025 · 1 hour"_s);
  EXPECT_EQ(classHeldLine(held[1]), u"05 Mar 2025 · class 2 · 2 hours"_s);
  EXPECT_EQ(classHeldLine(held[2]), u"06 Mar 2025 · 0 hours"_s);
  // one sentence for both registers: only the counts the reply gives are written
  const struct {
    // Duty is added to present: 40 and 2 give 42, and "20" as text with 3 gives 23. A count that
    // is missing, null or unreadable is left out rather than shown as 0, so a reply that is no
    // object still leaves a plain "Saved" or "Updated".
    Json reply;
    bool existing;
    const char *text;
  } saved[] = {
      {Json{{"present", 40}, {"duty", 2}, {"absent", 3}}, false, "Saved: 42 present, 3 absent"},
      {Json{{"present", "20"}, {"duty", 3}, {"absent", 0}}, true, "Updated: 23 present, 0 absent"},
      {Json{{"present", 1}}, true, "Updated: 1 present"},
      {Json{{"duty", 2}, {"absent", nullptr}}, false, "Saved: 2 present"},
      {Json{{"absent", 3}, {"present", "many"}}, false, "Saved: 3 absent"},
      {Json::object(), false, "Saved"},
      {Json(), true, "Updated"},
      {Json::array({1, 2}), false, "Saved"},
  };
  for (const auto &c : saved) {
    SCOPED_TRACE(c.reply.dump());
    EXPECT_EQ(college_core::classSavedText(c.reply, c.existing), QString::fromUtf8(c.text));
  }
}

TEST(MarksEntryRules, LoadedTextsBadMarksAndTheBody) {
  // One student with a cell for each form the service may send: a whole number kept as a double, a
  // number as text, an absence with null marks, an unreadable mark, and a cell that is not an
  // object at all.
  const Json sheet{{"students", Json::array({Json{{"registration_id", 5},
                                                  {"marks", {{"i", {{"marks", 12.0}}}, {"e", {{"marks", "12.5"}}},
                                                             {"a", {{"absent", true}, {"marks", nullptr}}},
                                                             {"x", {{"marks", "lots"}}}, {"n", "junk"}}}}})}};
  const QHash<QString, QString> loaded = loadedCellTexts(sheet);
  EXPECT_EQ(loaded.value(u"5:i"_s), u"12"_s);
  EXPECT_EQ(loaded.value(u"5:e"_s), u"12.5"_s);
  // The absent flag decides before the marks are looked at, so null marks here give AB and not the
  // dash.
  EXPECT_EQ(loaded.value(u"5:a"_s), u"AB"_s);
  EXPECT_EQ(loaded.value(u"5:x"_s), u"—"_s);
  // A cell that is not an object yields no text. QHash::value also gives an empty QString for a
  // key that is not there, so the check holds whether the key is stored or left out.
  EXPECT_EQ(loaded.value(u"5:n"_s), QString());

  // The second component has no maximum, which the cases below need: without one, 0 still passes
  // and 1 is already too much. A component that is not in the list at all is not judged, so 500
  // for "gone" is not bad.
  const Json comps = Json::array({Json{{"id", "i"}, {"max_marks", 10}}, Json{{"id", "m"}}});
  // The maximum itself is allowed, so with 10 as the limit "10" passes and "10.5" does not. Blank
  // is fine because it clears a mark, and "ab" is taken in small letters and with blanks around
  // it.
  const struct {
    const char *typed, *key;
    bool bad;
  } cases[] = {{"10", "r:i", false}, {"10.5", "r:i", true}, {"-1", "r:i", true}, {"x", "r:i", true},
               {" ab ", "r:i", false}, {"", "r:i", false},  {"1", "r:m", true},  {"0", "r:m", false},
               {"500", "r:gone", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(badMark(QString::fromLatin1(c.typed), comps, QString::fromLatin1(c.key)), c.bad);
  }

  // A QHash has no fixed order, so markEntries gets the keys as a separate list and the entries
  // follow that list. The checks below by index depend on it.
  const QHash<QString, QString> typed{{u"r1:i"_s, u""_s}, {u"r1:e"_s, u" ab"_s}, {u"r2:i"_s, u"12"_s}, {u"r2:e"_s, u"12.5"_s}};
  const Json body = markEntries({u"r1:i"_s, u"r1:e"_s, u"r2:i"_s, u"r2:e"_s}, typed);
  // A blank cell is sent as null marks with absent false. That is how clearing a mark differs from
  // an absence, which also has null marks but absent true.
  EXPECT_EQ(body["entries"][0], (Json{{"registration_id", "r1"}, {"component_id", "i"}, {"marks", nullptr}, {"absent", false}}));
  EXPECT_EQ(body["entries"][1]["absent"], true);
  EXPECT_EQ(body["entries"][1]["marks"], Json());
  // Whole marks go out as JSON integers and fractions as doubles. The type is checked by itself
  // because Json(12) and Json(12.0) compare equal.
  EXPECT_TRUE(body["entries"][2]["marks"].is_number_integer());
  EXPECT_EQ(body["entries"][3]["marks"], Json(12.5));
  // The cleared part appears only for a count above zero; a count of 0 and a missing one read the
  // same.
  EXPECT_EQ(marksSavedText(Json{{"saved", 3}, {"cleared", 1}}), u"Saved 3 marks, cleared 1"_s);
  EXPECT_EQ(marksSavedText(Json{{"saved", 3}, {"cleared", 0}}), u"Saved 3 marks"_s);
  EXPECT_EQ(marksSavedText(Json{{"saved", 3}}), u"Saved 3 marks"_s);
}

TEST(SemesterResultsRules, SemestersCoursesAttendanceAndExams) {
  // The semesters are given as 1, 3, 2, so neither keeping the order nor reversing it would give
  // the expected 3, 2, 1. Only sorting by number does.
  const Json results{{"semesters", Json::array({Json{{"semester_no", 1}}, Json{{"semester_no", 3}}, Json{{"semester_no", 2}}})}};
  std::vector<int> order;
  for (const Json &s : semestersLatestFirst(results)) order.push_back(int(wholeOf(at(s, "semester_no"))));
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));

  // An SGPA of 8 is there, yet the semester counts as unpublished: what decides is whether a
  // course carries a result, and here one has none and the other has null.
  const Json unpublished{{"sgpa", 8}, {"courses", Json::array({Json{{"code", "A"}}, Json{{"code", "B"}, {"result", nullptr}}})}};
  EXPECT_EQ(semesterSummary(unpublished), u"Results not published yet"_s);
  EXPECT_EQ(semesterSummary(Json{{"semester_no", 2}}), u"Results not published yet"_s);
  // One course with a result is enough to show the summary, though the second has none yet. The
  // SGPA takes two decimals, the credits do not.
  const Json one{{"sgpa", 8}, {"credits_earned", 20.0}, {"credits_registered", 22},
                 {"courses", Json::array({Json{{"code", "A"}, {"result", {{"grade", "A"}}}}, Json{{"code", "B"}}})}};
  EXPECT_EQ(semesterSummary(one), u"SGPA 8.00 · credits 20/22"_s);
  EXPECT_EQ(courseMarksLine(Json{{"credits", 4}}), u"4 credits · internal — · external — · total —"_s);
  EXPECT_EQ(courseMarksLine(Json{{"credits", "3.5"}, {"result", {{"internal", 32}, {"external", 48.0}, {"total", 80}}}}),
            u"3.5 credits · internal 32 · external 48 · total 80"_s);
  EXPECT_EQ(backlogLine(Json{{"code", "FA101"}, {"title", "Accounting"}, {"semester_no", 1}, {"attempts", 1}}),
            u"FA101 Accounting · semester 1 · 1 attempt"_s);
  EXPECT_EQ(backlogLine(Json{{"code", "X"}, {"title", "Y"}, {"semester_no", 2}}), u"X Y · semester 2 · 0 attempts"_s);

  // Both "condonable" and "detained" count as below the minimum, "ok" does not, so A1 and C3 are
  // named and B2 is not. The percentage in the sentence comes from the rule's minimum.
  const Json shortTwo{{"rule", {{"minimum", 75}, {"enforce", true}}},
                      {"courses", Json::array({Json{{"code", "A1"}, {"status", "condonable"}}, Json{{"code", "B2"}, {"status", "ok"}},
                                               Json{{"code", "C3"}, {"status", "detained"}}})}};
  EXPECT_EQ(shortageBanner(shortTwo), u"Below 75% in A1, C3. Unless the college condones it, the exam in these courses cannot be taken."_s);
  Json lax = shortTwo;
  // With the same shortages but a rule that is not enforced there is no banner, since the sentence
  // about not taking the exam would then be untrue.
  lax["rule"]["enforce"] = false;
  EXPECT_EQ(shortageBanner(lax), QString());
  EXPECT_EQ(attendanceLook(u"pending"_s).label, u"No classes yet"_s);
  // The share is the percentage over 100, held to at most 1, so 120 fills the bar without running
  // past it and 37.5 gives 0.375. No percentage gives an empty bar.
  EXPECT_EQ(barShare(120.0), 1.0);
  EXPECT_EQ(barShare(std::nullopt), 0.0);
  EXPECT_EQ(barShare(0.0), 0.0);
  EXPECT_EQ(barShare(37.5), 0.375);

  EXPECT_EQ(supplementaryWhen(Json{{"exam_date", "2025-06-12"}, {"start_time", "10:00"}, {"end_time", "13:00"}, {"venue", "Hall B"}}),
            u"12 Jun 2025 · 10:00–13:00 · Hall B"_s);
  EXPECT_EQ(supplementaryWhen(Json{{"exam_date", "2025-06-12"}}), u"12 Jun 2025"_s);
  // A blank end time is treated as missing, so the start stands alone with no dash after it. With
  // no date, time or venue the whole text is the dash.
  EXPECT_EQ(supplementaryWhen(Json{{"exam_date", "2025-06-12"}, {"start_time", "10:00"}, {"end_time", " "}}), u"12 Jun 2025 · 10:00"_s);
  EXPECT_EQ(supplementaryWhen(Json::object()), u"—"_s);
}

// The two offerings that offer() scripts. Both are current, so a screen opened without a key
// starts on the first, c1:b1, and a test that wants c2 has to ask for it.
const Json rows = Json::array({Json{{"course_id", "c1"}, {"batch_id", "b1"}, {"code", "FA301"}, {"title", "Costing"}, {"current", true}},
                               Json{{"course_id", "c2"}, {"batch_id", "b1"}, {"code", "FA302"}, {"title", "Tax"}, {"current", true}}});

// A sheet with one student and one component of at most 40, so it has a single cell and its key is
// "r1:int". The title differs between calls to show which course's sheet is on the page.
Json sheetOfCollegeExtras(const char *title, Json marks) {
  return Json{{"course", {{"code", "FA"}, {"title", title},
                          {"components", Json::array({Json{{"id", "int"}, {"name", "Internal"}, {"part", "internal"}, {"max_marks", 40}}})}}},
              {"students", Json::array({Json{{"registration_id", "r1"}, {"name", "Asha Rao"}, {"admission_no", "A1"},
                                             {"marks", std::move(marks)}}})}};
}

// Holds the window and its scripted service, on which each test sets its replies before opening a
// screen. The tests reuse one path by scripting it again, so the order of reply calls and clicks
// matters.
struct TeachingScreens : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    // The last snack is read through a free function and not from the window, so a message left by
    // an earlier test could otherwise satisfy an expectation here.
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  // Not part of SetUp because the tests differ here: one scripts another reply for this path, and
  // the results screen is tested without it.
  void offer() { sw.fake->reply("GET", u"/api/erp/college/teaching/mine"_s, 200, rows); }
  void TearDown() override {
    settle();
    // Qt holds back deferred deletes until control returns to the event loop, so they are sent by
    // hand. It happens here, after the pending work has settled, because the window is a member
    // and still exists during TearDown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The window is the parent and therefore owns the screen, so callers do not delete it. It
  // returns once the first load has come to rest, which lets a test check the state at once.
  template <typename S> S *open(std::optional<QString> key = std::nullopt) {
    auto *s = new S(key, &sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  static void waitIdle(LoadingScreen *s) {
    // Both signs are needed: a screen may be busy with a later read while its state is already
    // filled. The rounds are limited so that a stuck screen fails the next expectation instead of
    // hanging the run; nothing is asserted here.
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
  }
};

TEST_F(TeachingScreens, ALateSheetOfTheCourseLeftIsDroppedAndAChoiceDiscardsEdits) {
  offer();
  sw.fake->reply("GET", u"/api/erp/college/courses/c2/marks?batch_id=b1"_s, 200, sheetOfCollegeExtras("Tax", {{"int", {{"marks", 30}}}}));
  sw.fake->reply("GET", u"/api/erp/college/courses/c1/marks?batch_id=b1"_s, 200, sheetOfCollegeExtras("Costing", Json::object()));
  auto *s = open<CollegeMarksEntryScreen>(u"c2:b1"_s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  ASSERT_TRUE(s->cell(u"r1:int"_s));
  EXPECT_EQ(s->cell(u"r1:int"_s)->text(), u"30"_s);
  // the component's part as the server sent it
  EXPECT_TRUE(e2e::shownTexts(s).join(u" | "_s).contains(u"internal · out of 40"_s)) << e2e::shownTexts(s).join(u" | "_s).toStdString();
  // The key goes to the end of the text, so the loaded 30 becomes 305. The button counts changed
  // cells whether or not they are valid, hence "Save 1" while it stays disabled.
  QTest::keyClicks(s->cell(u"r1:int"_s), u"5"_s);
  EXPECT_EQ(s->saveButton()->text(), u"Save 1"_s);
  EXPECT_FALSE(s->saveButton()->isEnabled()); // 305 is past 40
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"A mark is not a number or is above its maximum."_s));

  // c2's sheet is read again while the teacher moves to c1: the late reply never shows
  sw.fake->reply("GET", u"/api/erp/college/courses/c2/marks?batch_id=b1"_s, 200, sheetOfCollegeExtras("Late Tax", Json::object()));
  s->refreshButton()->click();
  // The test lets no events run between the click and this choice, so the course changes while the
  // second read of c2 is still open.
  s->chooseCourse(u"c1:b1"_s);
  waitIdle(s);
  // Proves that the second read of c2 really went out. Without it, the missing "Late Tax" below
  // could just mean that nothing was asked.
  ASSERT_EQ(sw.fake->count("GET", u"/api/erp/college/courses/c2/marks?batch_id=b1"_s), 2);
  const QString shown = e2e::shownTexts(s).join(u" | "_s);
  EXPECT_TRUE(shown.contains(u"FA Costing · 1 student"_s)) << shown.toStdString();
  EXPECT_FALSE(shown.contains(u"Late Tax"_s));
  // The text has no count any more: the edited 305 belonged to c2 and was dropped with the change
  // of course.
  EXPECT_EQ(s->saveButton()->text(), u"Save"_s);
  EXPECT_FALSE(s->saveButton()->isEnabled());
}

TEST_F(TeachingScreens, EditsOutliveAFailedSheetReadAndAreSentOnce) {
  offer();
  const QString sheet = u"/api/erp/college/courses/c1/marks?batch_id=b1"_s;
  sw.fake->reply("GET", sheet, 200, sheetOfCollegeExtras("Costing", {{"int", {{"marks", 12}}}}));
  auto *s = open<CollegeMarksEntryScreen>();
  ASSERT_TRUE(s->cell(u"r1:int"_s));
  // Selecting first makes the typed letters replace the loaded 12; otherwise the cell would hold
  // "12ab", which is not a mark.
  s->cell(u"r1:int"_s)->selectAll();
  QTest::keyClicks(s->cell(u"r1:int"_s), u"ab"_s);
  sw.fake->reply("GET", sheet, 503, Json{{"detail", "Marks are being rebuilt."}});
  s->refreshButton()->click();
  waitIdle(s);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Marks are being rebuilt."_s));
  // The failed read adds the service's sentence but leaves the loaded sheet and the typed cell in
  // place, so the edit is still counted as changed and can still be saved.
  ASSERT_TRUE(s->saveButton()->isEnabled());
  EXPECT_EQ(s->changed(), QStringList{u"r1:int"_s});

  const QString put = u"/api/erp/college/courses/c1/marks"_s;
  // The first attempt fails in the transport with no HTTP status, so the client cannot know
  // whether the marks arrived. The edit has to stay for the second save below.
  sw.fake->reply("PUT", put, Scripted{.status = 0, .fail = true});
  run(s->save());
  sw.fake->reply("PUT", put, 200, Json{{"saved", 1}});
  sw.fake->reply("GET", sheet, 200, sheetOfCollegeExtras("Costing", {{"int", {{"absent", true}}}}));
  run(s->save());
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Saved 1 marks"_s);
  // A set, so two requests with the same key leave one element. The retry must carry the key of
  // the first attempt, which lets the service recognise it as the same save and not a new one.
  QSet<QByteArray> keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") {
      keys.insert(r.header("Idempotency-Key"));
      EXPECT_EQ(test::FakeTransport::bodyOf(r)["entries"][0]["absent"], true);
    }
  EXPECT_EQ(keys.size(), 1);
  // The sheet is read again after the save, and its absent flag shows as AB in place of the typed
  // "ab". The cell now equals what was loaded, so Save goes off.
  EXPECT_EQ(s->cell(u"r1:int"_s)->text(), u"AB"_s);
  EXPECT_FALSE(s->saveButton()->isEnabled());
}

TEST_F(TeachingScreens, TheRegisterStartsPresentKeepsUnknownCodesAndAFailedReadKeepsSaveOff) {
  offer();
  const QString classes = u"/api/erp/college/courses/c1/classes?batch_id=b1"_s;
  sw.fake->reply("GET", classes, 200, Json::array());
  // The two students arrive with a blank status and with a code the register has no button count
  // for, and the class with 7 hours, to show how each is taken in.
  sw.fake->reply("GET", u"/api/erp/college/courses/c1/register?batch_id=b1"_s, 200,
                 Json{{"course", {{"code", "FA301"}}},
                      {"class", {{"hours", 7}, {"topic", "Unit 1"}}},
                      {"students", Json::array({Json{{"registration_id", 2}, {"name", "Ravi"}, {"status", " "}},
                                                Json{{"registration_id", 1}, {"name", "Asha"}, {"status", "late"}}})}});
  auto *s = open<ClassAttendanceScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // The 7 hours of the reply come out as 4, and 4 is also what the save below sends.
  EXPECT_EQ(s->hours(), 4);
  EXPECT_EQ(s->topic()->text(), u"Unit 1"_s);
  // Two students but a sum of one: the blank status starts as present, while "late" is none of the
  // three and is left out of the counts.
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"1 present · 0 absent · 0 duty"_s));
  EXPECT_EQ(s->saveButton()->text(), u"Save class"_s);
  ASSERT_TRUE(s->saveButton()->isEnabled());
  s->topic()->setText(u"  Unit 2  "_s);
  sw.fake->reply("PUT", u"/api/erp/college/courses/c1/classes"_s, 200, Json{{"present", 1}, {"duty", 0}, {"absent", 0}});
  run(s->save());
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Saved: 1 present, 0 absent"_s);
  Json body;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") body = test::FakeTransport::bodyOf(r);
  EXPECT_EQ(body["topic"], "Unit 2");
  EXPECT_EQ(body["hours"], 4);
  EXPECT_EQ(body["batch_id"], "b1");
  // The order of the register is kept, 2 before 1, and numeric ids go out as text. The unknown
  // "late" is sent back as it came, so saving does not overwrite a status this screen does not
  // know.
  EXPECT_EQ(body["marks"], (Json::array({Json{{"registration_id", "2"}, {"status", "present"}},
                                         Json{{"registration_id", "1"}, {"status", "late"}}})));

  // the other course's register fails: its note shows and nothing can be saved over it
  sw.fake->reply("GET", u"/api/erp/college/courses/c2/classes?batch_id=b1"_s, 200, Json::array());
  sw.fake->reply("GET", u"/api/erp/college/courses/c2/register?batch_id=b1"_s, 500, Json{{"detail", "Register offline."}});
  s->chooseCourse(u"c2:b1"_s);
  waitIdle(s);
  // The page stays filled, not in error, so the teacher can still pick another course. Only the
  // register part shows the service's sentence.
  EXPECT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Register offline."_s));
  EXPECT_FALSE(s->saveButton()->isEnabled());
}

TEST_F(TeachingScreens, ResultsSayWhyTheyFailedAndAFailedSideReadOnlyLeavesItsCardOut) {
  // The results screen puts its own sentence in place of the service's detail, and a 403 gets a
  // different one because trying again would not help: the sign-in must first be linked to a
  // student.
  const struct {
    int status;
    const char *sentence;
  } cases[] = {{403, "Your sign-in is not linked to a student record yet. Ask the college office to link it."},
               {500, "Your results could not be loaded. Try again in a moment."}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.status);
    sw.fake->reply("GET", u"/api/erp/college/results/mine"_s, c.status, Json{{"detail", "Server words."}});
    // Built directly and not through open(), since this constructor takes the family flag and not
    // a course key.
    auto *s = new SemesterResultsScreen(false, &sw.window);
    s->show();
    waitIdle(s);
    EXPECT_EQ(s->state(), LoadingScreen::State::error);
    const QStringList shown = e2e::shownTexts(s);
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.sentence))) << shown.join(u" | "_s).toStdString();
    EXPECT_FALSE(shown.join(u" "_s).contains(u"Server words."_s));
    // Deleted within the loop so that the next case starts with no earlier results screen in the
    // window.
    delete s;
  }
  sw.fake->reply("GET", u"/api/erp/college/results/mine"_s, 200,
                 Json{{"student", {{"name", "Asha Rao"}}}, {"cgpa", 8},
                      {"backlogs", Json::array({Json{{"code", "FA1"}, {"title", "Accounts"}, {"semester_no", 1}, {"attempts", 1}}})}});
  // Of the three reads only the first carries the page. This one fails, yet the state is filled
  // and the supplementary exam still shows.
  sw.fake->reply("GET", u"/api/erp/college/attendance/mine"_s, 500, Json::object());
  sw.fake->reply("GET", u"/api/erp/college/supplementary/mine"_s, 200,
                 Json::array({Json{{"code", "FA1"}, {"title", "Accounts"}, {"exam_date", "2025-06-12"}, {"start_time", "10:00"}}}));
  auto *s = new SemesterResultsScreen(false, &sw.window);
  s->show();
  waitIdle(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"8.00"_s));
  EXPECT_TRUE(shown.contains(u"FA1 Accounts · semester 1 · 1 attempt"_s));
  EXPECT_TRUE(shown.contains(u"12 Jun 2025 · 10:00"_s));
  EXPECT_TRUE(shown.contains(u"No courses registered yet."_s));
  // The search finds hidden children too, so a null result means that the card was not built, not
  // just hidden.
  EXPECT_FALSE(s->findChild<QWidget *>(u"attendanceCard"_s));
}

TEST_F(TeachingScreens, NoOfferingsShowTheNoteAndNoSave) {
  // An object where a list belongs counts as no offerings, so the page is empty and not in error.
  sw.fake->reply("GET", u"/api/erp/college/teaching/mine"_s, 200, Json{{"not", "a list"}});
  auto *s = open<ClassAttendanceScreen>();
  EXPECT_EQ(s->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(s).contains(QString::fromUtf16(noCourses)));
  EXPECT_FALSE(s->saveButton()->isVisible());
}

TEST(ProgrammeOutcomesRules, TargetsAreNumbersWithinAHundredAndCodesCountTheirKind) {
  const QString numbers = u"Enter the target and all three levels as numbers."_s;
  const QString range = u"The target and the levels are percentages: enter each from 0 to 100."_s;
  // A problem starting with "n" stands for the sentence about numbers, "r" for the one about the
  // range. All four texts must be numbers before the range is looked at, so "100.5" together with
  // "x" gives "n". Both 0 and 100 are allowed, and the dash shown for a missing target is not a
  // number.
  const struct {
    const char *target, *l1, *l2, *l3;
    const char *problem; // null: sent
  } cases[] = {
      {"60", "50", "60", "70", nullptr},   {" 62.5 ", "50", "60", "70.0", nullptr}, {"—", "50", "60", "70", "n"},
      {"", "50", "60", "70", "n"},         {"60", "50", "x", "70", "n"},            {"101", "50", "60", "70", "r"},
      {"60", "-1", "60", "70", "r"},       {"60", "50", "60", "100", nullptr},      {"0", "0", "0", "0", nullptr},
      {"100.5", "50", "60", "x", "n"},     {"62.125", "50", "60", "70", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.target);
    const TargetsRead read = targetsBody(QString::fromUtf8(c.target), {QString::fromUtf8(c.l1), QString::fromUtf8(c.l2), QString::fromUtf8(c.l3)});
    // Problem and body exclude each other: a good read has an empty problem and an object, a
    // refused one a sentence and a null body, so the caller has nothing to send.
    if (!c.problem) {
      EXPECT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
      EXPECT_TRUE(read.body.is_object());
    } else {
      EXPECT_EQ(read.problem, *c.problem == 'n' ? numbers : range);
      EXPECT_TRUE(read.body.is_null());
    }
  }
  const Json body = targetsBody(u"60"_s, {u"50"_s, u"60"_s, u"70.0"_s}).body;
  // "60" becomes an integer and "70.0" stays a double. The comparison of the whole list below
  // would not notice a change here, since 70 and 70.0 are equal as JSON numbers.
  EXPECT_TRUE(body["target_pct"].is_number_integer());
  EXPECT_TRUE(body["levels"][2].is_number_float());
  EXPECT_EQ(body["levels"], (Json::array({50, 60, 70.0})));
  EXPECT_EQ(targetText(Json()), u"—"_s);
  EXPECT_EQ(targetText(Json(60.0)), u"60"_s);
  EXPECT_EQ(targetText(Json("62.5")), u"62.5"_s);
  // The next number is the count of codes of the same kind plus one: two PO give PO3, and a lone
  // PO does not count for PSO, which starts at PSO1.
  EXPECT_EQ(nextOutcomeCode(u"PO"_s, {u"PO"_s, u"PO"_s, u"PSO"_s}), u"PO3"_s);
  EXPECT_EQ(nextOutcomeCode(u"PSO"_s, {u"PO"_s}), u"PSO1"_s);
}

TEST(AttainmentRules, QueryTargetLineLevelsAndTheExport) {
  EXPECT_EQ(attainmentPath(u"b1"_s, 3), u"/api/erp/college/obe/attainment?batch_id=b1&semester_no=3"_s);
  // Semester 0 means the same as none: the parameter is left out of the query rather than sent as
  // 0.
  EXPECT_EQ(attainmentPath(u"b1"_s, 0), u"/api/erp/college/obe/attainment?batch_id=b1"_s);
  EXPECT_EQ(attainmentPath(u"b1"_s, std::nullopt), u"/api/erp/college/obe/attainment?batch_id=b1"_s);
  EXPECT_EQ(targetLine(Json{{"target_pct", 50}, {"levels", Json::array({40, 60.0, "80"})}}),
            u"A student reaches an outcome at 50% of the marks that test it. Level 1, 2, 3 when 40%, 60%, 80% of students reach it."_s);
  EXPECT_EQ(targetLine(Json()), u"A student reaches an outcome at —% of the marks that test it. Level 1, 2, 3 when % of students reach it."_s);
  // Numbers outside the scale still get a tone: 5 is green and -1 red, as is text that is no
  // number. 2.9 gets blue and not green, so it is not rounded up.
  EXPECT_EQ(levelTone(Json(5)).fg, tone::green.fg);
  EXPECT_EQ(levelTone(Json(-1)).fg, tone::red.fg);
  EXPECT_EQ(levelTone(Json("x")).fg, tone::red.fg);
  EXPECT_EQ(levelTone(Json(2.9)).fg, tone::blue.fg);
  EXPECT_EQ(attainmentText(Json(1.5)), u"1.50"_s);
  EXPECT_EQ(attainmentText(Json()), u"Not assessed"_s);
  // FA2 has no outcomes and adds no row, so two courses with two outcomes in all give two rows.
  // CO2 has only a code, and its missing fields become empty cells, which keeps eight columns in
  // each row and the export aligned.
  const Json reply{{"courses", Json::array({Json{{"code", "FA1"}, {"outcomes", Json::array({Json{{"code", "CO1"}, {"statement", "S"},
                                                                                              {"assessed_by", Json::array({"Internal", "Quiz"})},
                                                                                              {"students", 10}, {"achieved", 7}, {"percent", 70.0}, {"level", 2}},
                                                                                         Json{{"code", "CO2"}}})}},
                                            Json{{"code", "FA2"}}})}};
  const QList<QStringList> rows = attainmentRows(reply);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], (QStringList{u"FA1"_s, u"CO1"_s, u"S"_s, u"Internal + Quiz"_s, u"10"_s, u"7"_s, u"70.0"_s, u"2"_s}));
  EXPECT_EQ(rows[1], (QStringList{u"FA1"_s, u"CO2"_s, {}, {}, {}, {}, {}, {}}));
}

TEST(CourseOutcomesRules, TheMappingBodyLeavesUnmappedCellsOutAndKeepsEmptyTicks) {
  // The keys join a course outcome and a programme outcome with a colon. A strength of 0 means
  // unmapped and is left out, so three cells give two entries.
  const Matrix matrix{{u"co1:po1"_s, 3}, {u"co1:po2"_s, 0}, {u"co2:po1"_s, 1}};
  // A component without ticks is still sent, with an empty list, so removing its last tick is
  // stated in the body and not passed over in silence. The ticks keep their order, co2 before co1.
  const Ticks ticks{{u"int"_s, {u"co2"_s, u"co1"_s}}, {u"ext"_s, {}}};
  EXPECT_EQ(mappingBody(matrix, ticks),
            (Json{{"matrix", Json::array({Json{{"co_id", "co1"}, {"po_id", "po1"}, {"strength", 3}},
                                          Json{{"co_id", "co2"}, {"po_id", "po1"}, {"strength", 1}}})},
                  {"components", Json::array({Json{{"component_id", "int"}, {"co_ids", Json::array({"co2", "co1"})}},
                                              Json{{"component_id", "ext"}, {"co_ids", Json::array()}}})}}));
  EXPECT_EQ(courseChoiceLabel(Json{{"semester_no", 3}, {"code", "FA301"}, {"title", "Costing"}}), u"Sem 3 · FA301 Costing"_s);
}

struct OutcomesScreen : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", u"/api/erp/college/programmes"_s, 200,
                   Json::array({Json{{"id", "p1"}, {"name", "BCOM"}}, Json{{"id", "p2"}, {"name", "BCA"}}}));
    // The levels list holds a number, a null and no third item, and there is no target, so the
    // first test can tell a null field from one that is not there.
    sw.fake->reply("GET", u"/api/erp/college/obe/settings"_s, 200, Json{{"levels", Json::array({50, nullptr})}});
    sw.fake->reply("GET", u"/api/erp/college/obe/programmes/p1/outcomes"_s, 200,
                   Json::array({Json{{"id", "o1"}, {"kind", "PO"}, {"code", "PO1"}, {"statement", "Apply accounting"}}}));
  }
  void TearDown() override {
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(OutcomesScreen, TargetsOutsideAHundredAreRefusedAndOutcomesAreSentTrimmedWhole) {
  auto *s = new ProgrammeOutcomesScreen(&sw.window);
  s->resize(900, 700);
  s->show();
  for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
  settle(2);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->selected(), u"p1"_s);
  EXPECT_EQ(s->targetField()->text(), u"—"_s);
  // The null level shows the dash like the missing target, while the third level, which the
  // reply's list does not reach, stays blank.
  EXPECT_EQ(s->levelField(1)->text(), u"—"_s);
  EXPECT_EQ(s->levelField(2)->text(), QString());
  ASSERT_EQ(s->rows().size(), 1u);

  // out of range: a sentence, and nothing goes out
  s->targetField()->setText(u"120"_s);
  // Valid levels everywhere, so the target of 120 is the one thing left to refuse.
  for (int i = 0; i < 3; ++i) s->levelField(i)->setText(u"50"_s);
  run(s->saveTargets());
  EXPECT_EQ(lastSnack(), u"The target and the levels are percentages: enter each from 0 to 100."_s);
  EXPECT_EQ(sw.fake->count("PUT", u"/api/erp/college/obe/settings"_s), 0);
  EXPECT_EQ(s->targetField()->text(), u"120"_s); // kept as typed

  s->add(u"PO"_s);
  ASSERT_EQ(s->rows().size(), 2u);
  // One PO row is loaded, so the new code is the count plus one, PO2.
  EXPECT_EQ(s->rows()[1].code->text(), u"PO2"_s);
  s->rows()[1].statement->setPlainText(u" Lead "_s);
  EXPECT_FALSE(s->saveButton()->isEnabled()); // four letters
  s->rows()[1].statement->setPlainText(u" Leads teams "_s);
  ASSERT_TRUE(s->saveButton()->isEnabled());
  sw.fake->reply("PUT", u"/api/erp/college/obe/programmes/p1/outcomes"_s, 200,
                 Json::array({Json{{"id", "o1"}, {"kind", "PO"}, {"code", "PO1"}, {"statement", "Apply accounting"}},
                              Json{{"id", "o9"}, {"kind", "PO"}, {"code", "PO2"}, {"statement", "Leads teams"}}}));
  run(s->save());
  EXPECT_EQ(lastSnack(), u"Programme outcomes saved"_s);
  Json body;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") body = test::FakeTransport::bodyOf(r);
  // The whole list is sent, the untouched row included. A loaded row carries its id, and the added
  // one has none, which marks it as new; its statement goes out without the outer blanks.
  EXPECT_EQ(body["outcomes"], (Json::array({Json{{"id", "o1"}, {"kind", "PO"}, {"code", "PO1"}, {"statement", "Apply accounting"}},
                                            Json{{"kind", "PO"}, {"code", "PO2"}, {"statement", "Leads teams"}}})));
  ASSERT_EQ(s->rows().size(), 2u);
  // The added row takes its id from the reply. Without that, a second save would send it as new
  // again.
  EXPECT_EQ(s->rows()[1].id, u"o9"_s);

  // another programme whose outcomes cannot be read: no rows of the first stay, and no save
  sw.fake->reply("GET", u"/api/erp/college/obe/programmes/p2/outcomes"_s, 500, Json{{"detail", "Outcomes offline."}});
  s->choose(u"p2"_s);
  for (int i = 0; i < 20; ++i) settle(1);
  EXPECT_EQ(lastSnack(), u"Outcomes offline."_s);
  // The rows are cleared even though the read failed. If those of p1 stayed on the page, a save
  // would write them into p2.
  EXPECT_TRUE(s->rows().empty());
  EXPECT_FALSE(s->saveButton()->isEnabled());
}

TEST_F(OutcomesScreen, CourseOutcomesMapOnlyOnceSavedAndTheMappingIsSentWhole) {
  sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1&"_s, 200,
                 Json::array({Json{{"id", "c1"}, {"semester_no", 1}, {"code", "FA101"}, {"title", "Accounting"}}}));
  // The strength comes as the text "2" and is read as the number 2. The second component has
  // neither a maximum nor ticks, and the second programme outcome has no mapping yet.
  const Json record{{"outcomes", Json::array({Json{{"id", "co1"}, {"code", "CO1"}, {"statement", "Prepare accounts"}, {"bloom", "apply"}}})},
                    {"matrix", Json::array({Json{{"co_id", "co1"}, {"po_id", "o1"}, {"strength", "2"}}})},
                    {"components", Json::array({Json{{"id", "int"}, {"name", "Internal"}, {"part", "internal"}, {"max_marks", 40}, {"co_ids", Json::array({"co1"})}},
                                                Json{{"id", "ext"}, {"name", "End semester"}}})},
                    {"programme_outcomes", Json::array({Json{{"id", "o1"}, {"code", "PO1"}}, Json{{"id", "o2"}, {"code", "PO2"}}})}};
  sw.fake->reply("GET", u"/api/erp/college/obe/courses/c1"_s, 200, record);
  auto *s = new CourseOutcomesScreen(&sw.window);
  s->resize(900, 700);
  s->show();
  for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
  settle(2);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  ASSERT_EQ(s->rows().size(), 1u);
  EXPECT_FALSE(s->dirty());
  EXPECT_FALSE(s->saveButton()->isEnabled());
  EXPECT_EQ(s->strength(u"co1"_s, u"o1"_s), 2);
  auto *mapping = s->findChild<QWidget *>(u"mappingCard"_s);
  ASSERT_TRUE(mapping);
  EXPECT_TRUE(mapping->isVisible());
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"internal · out of 40"_s)) << e2e::shownTexts(s).join(u" | "_s).toStdString();

  // a blank typed after the code: dirty, the mapping gives way to the banner; taken away: clean
  s->rows()[0].code->setText(u"CO1 "_s);
  EXPECT_TRUE(s->dirty());
  EXPECT_TRUE(s->saveButton()->isEnabled());
  EXPECT_FALSE(mapping->isVisible());
  EXPECT_TRUE(s->findChild<QWidget *>(u"saveFirst"_s)->isVisible());
  s->rows()[0].code->setText(u"CO1"_s);
  EXPECT_FALSE(s->dirty());
  EXPECT_TRUE(mapping->isVisible());

  // These three changes each touch a different case: a mapped pair set to 0 must leave the body, a
  // new pair must enter it, and the only tick of a component must leave an empty list behind.
  s->setStrength(u"co1"_s, u"o1"_s, 0);
  s->setStrength(u"co1"_s, u"o2"_s, 3);
  s->setTick(u"int"_s, u"co1"_s, false);
  // The reply is the old record on purpose. It differs from what was just set, so the check at the
  // end shows whether the screen takes the reply or keeps its own values.
  sw.fake->reply("PUT", u"/api/erp/college/obe/courses/c1/mapping"_s, 200, record);
  run(s->saveMapping());
  EXPECT_EQ(lastSnack(), u"Mapping saved"_s);
  Json body;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") body = test::FakeTransport::bodyOf(r);
  EXPECT_EQ(body["matrix"], (Json::array({Json{{"co_id", "co1"}, {"po_id", "o2"}, {"strength", 3}}})));
  EXPECT_EQ(body["components"], (Json::array({Json{{"component_id", "int"}, {"co_ids", Json::array()}},
                                              Json{{"component_id", "ext"}, {"co_ids", Json::array()}}})));
  EXPECT_EQ(s->strength(u"co1"_s, u"o1"_s), 2); // the reply is what shows
}

} // namespace
} // namespace kavrel::college_extras

namespace kavrel::college_extras {
namespace {

// The batches come through the kit's loader: a failed read is the page's error with the
// screen's sentence when the service gave none; then the first batch at its current semester.
TEST_F(OutcomesScreen, AttainmentReadsTheBatchesThenTheFirstBatchAtItsSemester) {
  // An empty detail counts as none, so the screen's own sentence is used instead of a blank error.
  sw.fake->reply("GET", u"/api/erp/college/batches?"_s, 500, Json{{"detail", ""}});
  auto *s = new AttainmentScreen(&sw.window);
  s->resize(900, 700);
  s->show();
  for (int i = 0; i < 60 && s->state() != LoadingScreen::State::error; ++i) settle(1);
  ASSERT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_EQ(s->error().value_or(QString()), u"Could not load the batches."_s);

  sw.fake->reply("GET", u"/api/erp/college/batches?"_s, 200,
                 Json::array({Json{{"id", "b1"}, {"name", "BCOM 24"}, {"programme", "BCOM"}, {"current_semester", 3}},
                              Json{{"id", "b2"}, {"name", "BCA 25"}, {"current_semester", 1}}}));
  // Only these two pairs of batch and semester are scripted, so the page has to combine each batch
  // with that batch's own current semester.
  sw.fake->reply("GET", u"/api/erp/college/obe/attainment?batch_id=b1&semester_no=3"_s, 200, Json{{"batch", "BCOM 24"}});
  sw.fake->reply("GET", u"/api/erp/college/obe/attainment?batch_id=b2&semester_no=1"_s, 200, Json{{"batch", "BCA 25"}});
  test::run(s->reload());
  settle(2);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  KvPicker *semester = s->picker()->semesterPicker();
  EXPECT_EQ(semester->shownText(), u"Semester 3 (current)"_s);
  // The picker offers semesters up to the batch's current one: 3 here gives three entries.
  EXPECT_EQ(semester->combo()->count(), 3);
  // choosing the other batch brings its own current semester
  KvPicker *batch = s->picker()->batchPicker();
  const int other = batch->combo()->findData(u"b2"_s);
  ASSERT_GE(other, 0);
  batch->combo()->setCurrentIndex(other);
  // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
  // user, so the test sends it as well.
  Q_EMIT batch->combo()->activated(other);
  // This reply has no results in it, so the page names the batch in a note. The loop waits for
  // that note because the choice starts a new read.
  for (int i = 0; i < 60 && !e2e::shownTexts(s).filter(u"Nobody in BCA 25"_s).size(); ++i) settle(1);
  EXPECT_EQ(s->picker()->semesterPicker()->shownText(), u"Semester 1 (current)"_s);
  EXPECT_FALSE(e2e::shownTexts(s).filter(u"Nobody in BCA 25"_s).isEmpty());
}

} // namespace
} // namespace kavrel::college_extras

namespace kavrel::college_extras {
namespace {

// A kit page whose load waits for the test to let it go, and fails when told to.
class ProbePage : public CollegePage {
public:
  ProbePage() : CollegePage(u"Probe"_s, u"What the probe shows."_s) {
    setLoadingText(u"Loading the probe"_s);
    // One start lets one load through. A repeating timer would also release the load started by
    // the retry.
    gate.setSingleShot(true);
  }
  QTimer gate;
  // Read only after the gate has opened, so a test may set or clear it while a load is waiting.
  std::optional<QString> failWith;

protected:
  QCoro::Task<Json> fetch() override {
    // the product's own wait: QCoro's signal wait binds the timer's private signal tag to null
    co_await OwnedWait(&gate, &QTimer::timeout, this);
    if (failWith) throw ApiError(503, *failWith);
    co_return Json::object();
  }
  void present(const Json &) override {
    // Present runs after each good load, so the old label has to go first or a reload would add a
    // second one.
    clearLayout(body());
    auto *child = new QLabel(u"The page's child"_s);
    child->setObjectName(u"probeChild"_s);
    body()->addWidget(child);
    showContent();
  }
};

struct KitControls : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    sw.window.show();
  }
  void TearDown() override {
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The dialog appears some time after the question is asked, so this waits for it. Hidden dialogs
  // are skipped, as one from an earlier case may still be a child of the window. Null means that
  // none was seen, which the caller must check.
  QDialog *shownDialog() {
    QDialog *found = nullptr;
    e2e::waitUntil([&] {
      for (QDialog *d : sw.window.findChildren<QDialog *>(u"confirmDialog"_s))
        if (d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
  static bool visible(QWidget *root, const char *name) {
    // A child that does not exist counts as not visible, so a false result does not tell whether
    // it is hidden or was not built.
    auto *w = root->findChild<QWidget *>(QString::fromLatin1(name));
    return w && w->isVisible();
  }
};

TEST_F(KitControls, ConfirmActionIsTrueOnlyForRemove) {
  const struct {
    const char *how;
    std::function<void(QDialog *)> close;
    bool yes;
  } cases[] = {
      {"Remove", [](QDialog *d) { d->findChild<QPushButton *>(u"confirmOk"_s)->click(); }, true},
      {"Cancel", [](QDialog *d) { d->findChild<QPushButton *>(u"confirmCancel"_s)->click(); }, false},
      {"dismissed", [](QDialog *d) { d->reject(); }, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.how);
    // A QCoro task starts running when it is called, so the dialog opens while the task is only
    // held here. Running it to its end at this point would wait for an answer that nobody has
    // given yet.
    QCoro::Task<bool> asked = confirmAction(&sw.window, u"The class of 05 Mar 2025 and its attendance will be removed."_s, u"Remove this class"_s);
    QDialog *d = shownDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLabel *>(u"confirmTitle"_s)->text(), u"Remove this class"_s);
    EXPECT_EQ(d->findChild<QLabel *>(u"confirmText"_s)->text(), u"The class of 05 Mar 2025 and its attendance will be removed."_s);
    EXPECT_EQ(d->findChild<QPushButton *>(u"confirmOk"_s)->text(), u"Remove"_s);
    EXPECT_EQ(d->findChild<QPushButton *>(u"confirmCancel"_s)->text(), u"Cancel"_s);
    c.close(d);
    // The task is moved in because it cannot be copied. It finishes now that the dialog is closed,
    // and only the Remove button gives true; rejecting the dialog counts as Cancel.
    EXPECT_EQ(test::run(std::move(asked)), c.yes);
    settle(2);
  }
}

// Busy shows only the progress, whatever error the page held; an error shows its sentence and
// "Try again", never the children; the retry loads again.
TEST_F(KitControls, ThePageWhenBusyAndOnError) {
  auto *page = new ProbePage;
  page->setParent(&sw.window);
  page->resize(700, 500);
  page->failWith = u"The college service is down."_s;
  page->show();
  settle(2);
  EXPECT_TRUE(page->busy());
  EXPECT_TRUE(visible(page, "loadingPage"));
  EXPECT_FALSE(visible(page, "loadFailure"));
  EXPECT_FALSE(visible(page, "probeChild"));

  // Fires on the next pass of the event loop, which ends the wait in fetch and lets it throw.
  page->gate.start(0);
  for (int i = 0; i < 40 && page->busy(); ++i) settle(1);
  ASSERT_EQ(page->state(), LoadingScreen::State::error);
  EXPECT_EQ(page->error().value_or(QString()), u"The college service is down."_s);
  EXPECT_TRUE(visible(page, "loadFailure"));
  auto *retry = page->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(retry);
  EXPECT_TRUE(retry->isVisible());
  EXPECT_EQ(retry->text(), u"Try again"_s);
  EXPECT_FALSE(visible(page, "probeChild"));
  EXPECT_FALSE(e2e::shownTexts(page).contains(u"What the probe shows."_s));

  // busy again with the error still held: the progress alone
  page->failWith.reset();
  retry->click();
  settle(2);
  EXPECT_TRUE(page->busy());
  EXPECT_TRUE(visible(page, "loadingPage"));
  EXPECT_FALSE(visible(page, "loadFailure"));
  page->gate.start(0);
  for (int i = 0; i < 40 && page->busy(); ++i) settle(1);
  EXPECT_EQ(page->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(visible(page, "probeChild"));
  EXPECT_TRUE(e2e::shownTexts(page).contains(u"What the probe shows."_s));
}

TEST_F(KitControls, TheSemesterWaitsForABatchAndTheBannerCarriesItsIcon) {
  const std::vector<Json> batches{Json{{"id", "b1"}, {"name", "BCOM 24"}, {"programme", "BCOM"}, {"current_semester", 3}}};
  const struct {
    const char *batch;
    int semesters;
  } cases[] = {{"", 0}, {"b9", 0}, {"b1", 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.batch);
    BatchSemesterPicker picker(batches, QString::fromLatin1(c.batch), std::nullopt, {});
    KvPicker *semester = picker.semesterPicker();
    EXPECT_EQ(semester->combo()->count(), c.semesters);
    EXPECT_EQ(semester->combo()->isEnabled(), c.semesters > 0);
    EXPECT_EQ(semester->shownText(), c.semesters ? u"Select…"_s : u"Pick a batch first"_s);
  }
  BatchSemesterPicker none({}, {}, std::nullopt, {});
  EXPECT_EQ(none.batchPicker()->shownText(), u"No batches yet"_s);
  EXPECT_EQ(none.semesterPicker()->shownText(), u"Pick a batch first"_s);

  Banner warned(u"Past the date a response was due."_s, tone::red, u"triangle-alert"_s);
  ASSERT_TRUE(warned.icon());
  EXPECT_FALSE(warned.icon()->pixmap().isNull());
  EXPECT_EQ(warned.text(), u"Past the date a response was due."_s);
  Banner plain(u"Saved."_s, tone::green);
  // Without an icon name there is no icon widget at all, so callers of icon() must be ready for
  // null.
  EXPECT_FALSE(plain.icon());
}

// The attainment needs a batch: with none the page says so and the semester waits for one.
TEST_F(OutcomesScreen, AttainmentWithoutBatchesAsksForOne) {
  // An empty list is a good reply, so the page ends up empty and not in error, and its pickers are
  // still there to explain what is missing.
  sw.fake->reply("GET", u"/api/erp/college/batches?"_s, 200, Json::array());
  auto *s = new AttainmentScreen(&sw.window);
  s->resize(900, 700);
  s->show();
  for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
  EXPECT_EQ(s->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"No batches yet."_s));
  EXPECT_EQ(s->picker()->batchPicker()->shownText(), u"No batches yet"_s);
  EXPECT_EQ(s->picker()->semesterPicker()->shownText(), u"Pick a batch first"_s);
  EXPECT_FALSE(s->picker()->semesterPicker()->combo()->isEnabled());
}

} // namespace
} // namespace kavrel::college_extras
