// The college kit's lenient readers and texts, the router, the rules of marks entry, results
// and fee billing, and the marks and attendance screens on a scripted service: a stale sheet
// dropped, a failed read that keeps Save off, a save retried after a lost reply sent once.
#include "core/net/api_error.h"
#include "e2e/screen_waits.h"
#include "features/college/college_attendance_screen.h"
#include "features/college/college_batches_screen.h"
#include "features/college/college_batch_screen.h"
#include "features/college/college_core_module.h"
#include "features/college/college_departments_screen.h"
#include "features/college/college_fee_billing_screen.h"
#include "features/college/college_grade_card_screen.h"
#include "features/college/college_marks_screen.h"
#include "features/college/college_overview_screen.h"
#include "features/college/college_programmes_screen.h"
#include "features/college/college_progression_screen.h"
#include "features/college/college_results_screen.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::college_core {
namespace {

using test::run;
using test::Scripted;
using test::settle;

TEST(CollegeKit, LenientValuesAndTheirTexts) {
  // Three readers see the same value. plain drops needless zeros, intOf cuts towards zero so that
  // "-7.9" gives -7, and gpa shows two decimals. Null becomes a dash in the texts and 0 as a
  // number, while words and "NaN" read as 0. Hexadecimal text is accepted with blanks and a sign,
  // so " 0x1F " is 31, but "0x" has no digits and gives 0.
  const struct {
    Json in;
    const char *plainText;
    qint64 whole;
    const char *gpaText;
  } cases[] = {
      {Json(), "—", 0, "—"},           {Json("7"), "7", 7, "7.00"},        {Json(7.0), "7", 7, "7.00"},
      {Json("abc"), "0", 0, "0.00"},   {Json(82.5), "82.5", 82, "82.50"},  {Json("7.9"), "7.9", 7, "7.90"},
      {Json("-7.9"), "-7.9", -7, "-7.90"}, {Json(8), "8", 8, "8.00"},      {Json("NaN"), "0", 0, "0.00"},
      {Json(7.333), "7.333", 7, "7.33"}, {Json(" 0x1F "), "31", 31, "31.00"}, {Json("-0x10"), "-16", -16, "-16.00"},
      {Json("0x"), "0", 0, "0.00"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in.dump());
    // Read as UTF-8 because the expected dash is not a Latin-1 character.
    EXPECT_EQ(plain(c.in), QString::fromUtf8(c.plainText));
    EXPECT_EQ(intOf(c.in), c.whole);
    EXPECT_EQ(gpa(c.in), QString::fromUtf8(c.gpaText));
  }
  // Elements that are not objects are dropped, so two of the four remain. A value that is no array
  // gives no rows at all, as the next check shows.
  EXPECT_EQ(rowsOf(Json::array({Json{{"a", 1}}, 3, "x", Json{{"b", 2}}})).size(), 2u);
  EXPECT_TRUE(rowsOf(Json{{"a", 1}}).empty());
  EXPECT_TRUE(mapOf(Json::array({1})).empty());
  EXPECT_EQ(fmtDay(Json("2024-03-05")), u"5 Mar 2024"_s);
  // 23:30 at two hours behind UTC is 01:30 UTC on the following day, so the day shown is that of
  // the converted time and not the one written in the text.
  EXPECT_EQ(fmtDay(Json("2024-03-05T23:30:00-02:00")), u"6 Mar 2024"_s);
  for (const Json &bad : {Json(), Json(""), Json("05/03/2024")}) EXPECT_EQ(fmtDay(bad), u"—"_s);
  // An empty registration number counts as missing, and the admission number takes its place.
  EXPECT_EQ(regNo(Json{{"university_reg_no", ""}, {"admission_no", "A7"}}), u"A7"_s);
  EXPECT_EQ(regNo(Json{{"university_reg_no", "U1"}, {"admission_no", "A7"}}), u"U1"_s);
  // an unknown status reads as no classes yet; compact without a percent is a dash
  EXPECT_EQ(attendanceBadgeText(Json{{"status", "odd"}}, false), u"No classes yet"_s);
  EXPECT_EQ(attendanceBadgeText(Json{{"status", "odd"}}, true), u"—"_s);
  EXPECT_EQ(attendanceBadgeText(Json{{"status", "condonable"}, {"percent", 82.5}}, false), u"82.5% · Short"_s);
}

TEST(CollegeRouter, OnlyThePrincipalAndOnlyWholePaths) {
  // Screens are told apart by object name, and a null result becomes an empty string. The
  // unique_ptr deletes the built screen before the name is compared, so the name is returned by
  // value.
  auto built = [](const char *role, const char *href) -> QString {
    std::unique_ptr<QWidget> w(buildModuleScreen(QString::fromLatin1(role), QString::fromLatin1(href)));
    return w ? w->objectName() : QString();
  };
  EXPECT_EQ(built("principal", "/college"), u"collegeOverviewScreen"_s);
  // The query is cut off before the path is matched.
  EXPECT_EQ(built("principal", "/college?tab=2"), u"collegeOverviewScreen"_s);
  EXPECT_EQ(built("principal", "/college/marks"), u"collegeMarksScreen"_s);
  EXPECT_EQ(built("principal", "/college/attendance"), u"collegeClassAttendanceScreen"_s);
  EXPECT_EQ(built("principal", "/college/results"), u"collegeResultsScreen"_s);
  EXPECT_EQ(built("principal", "/college/fee-billing"), u"collegeFeeBillingScreen"_s);
  std::unique_ptr<QWidget> card(buildModuleScreen(u"principal"_s, u"/college/students/s%201"_s));
  ASSERT_TRUE(qobject_cast<CollegeGradeCardScreen *>(card.get()));
  EXPECT_EQ(qobject_cast<CollegeGradeCardScreen *>(card.get())->studentId(), u"s%201"_s); // not decoded
  EXPECT_EQ(built("principal", "/college/eligibility"), u"collegeEligibilityScreen"_s);
  EXPECT_EQ(built("principal", "/college/fees"), u"collegeSemesterFeesScreen"_s);
  std::unique_ptr<QWidget> batch(buildModuleScreen(u"principal"_s, u"/college/batches/b%207?x=1"_s));
  ASSERT_TRUE(qobject_cast<CollegeBatchScreen *>(batch.get()));
  EXPECT_EQ(qobject_cast<CollegeBatchScreen *>(batch.get())->batchId(), u"b%207"_s); // not decoded
  // These must match nothing: a trailing slash, a batch without an id, a segment after the id, and
  // another letter case.
  for (const char *href : {"/college/", "/college/batches/", "/college/batches/7/x", "/College", "/college/marks/"})
    EXPECT_EQ(built("principal", href), QString()) << href;
  // The role is compared with its letter case too, so "Principal" is refused.
  for (const char *role : {"teacher", "Principal", ""}) EXPECT_EQ(built(role, "/college"), QString()) << role;
}

TEST(CollegeOverview, SetupStepsFollowTheCounts) {
  // A count that is not a number, like "x" for batches, reads as 0 and leaves its step open. With
  // no students at all the last step is open as well, although nobody is unassigned.
  auto steps = setupSteps(Json{{"departments", 2}, {"programmes", 0}, {"batches", "x"}, {"students", 0}, {"unassigned", 0}});
  EXPECT_TRUE(steps[0].done);
  EXPECT_FALSE(steps[1].done);
  EXPECT_FALSE(steps[2].done);
  EXPECT_EQ(steps[3].line, u"Put students in their batches"_s);
  EXPECT_FALSE(steps[3].done);
  // Forty students exist, but three without a batch keep the step open, and the line names that
  // number.
  steps = setupSteps(Json{{"students", 40}, {"unassigned", 3}});
  EXPECT_EQ(steps[3].line, u"Put 3 students in their batches"_s);
  EXPECT_FALSE(steps[3].done);
}

TEST(CollegeMarks, ChangedCellsBadMarksAndTheSaveBody) {
  // Cells are keyed by registration and component, as in "11:c1". The four marks cover a fraction,
  // an absence, a whole number stored as 18.0 and a value that is no object.
  const Json sheet{{"students", Json::array({Json{{"registration_id", 11},
                                                   {"marks", {{"c1", {{"marks", 17.5}, {"absent", false}}},
                                                              {"c2", {{"marks", nullptr}, {"absent", true}}},
                                                              {"c3", {{"marks", 18.0}}},
                                                              {"c4", "junk"}}}}})}};
  // These texts are the base for finding changes: an absence reads "AB", 18.0 reads "18", and the
  // junk cell is left empty.
  const QHash<QString, QString> loaded = loadedMarkTexts(sheet);
  EXPECT_EQ(loaded.value(u"11:c1"_s), u"17.5"_s);
  EXPECT_EQ(loaded.value(u"11:c2"_s), u"AB"_s);
  EXPECT_EQ(loaded.value(u"11:c3"_s), u"18"_s);
  EXPECT_EQ(loaded.value(u"11:c4"_s), QString());

  QHash<QString, QString> typed = loaded;
  typed[u"11:c1"_s] = u"17.50"_s;  // a change, though the same number
  // Blanks and letter case are ignored in this comparison, so " ab " still equals the loaded "AB".
  // Numbers, by contrast, are compared as typed.
  typed[u"11:c2"_s] = u" ab "_s;   // no change
  typed[u"11:c3"_s] = QString();   // emptied: a change
  typed[u"11:c5"_s] = u"12"_s;     // a cell with nothing loaded
  // A hash has no fixed order, so the caller passes the order of the cells and the changed ones
  // come back in it.
  const QStringList order{u"11:c1"_s, u"11:c2"_s, u"11:c3"_s, u"11:c5"_s};
  const QStringList changed = changedMarkCells(order, typed, loaded);
  EXPECT_EQ(changed, (QStringList{u"11:c1"_s, u"11:c3"_s, u"11:c5"_s}));

  const Json body = marksSaveBody(changed, typed);
  ASSERT_EQ(body["entries"].size(), 3u);
  // The registration id came as the number 11 and is sent as text, because it is taken from the
  // cell's key. The typed "17.50" goes as the number 17.5.
  EXPECT_EQ(body["entries"][0], (Json{{"registration_id", "11"}, {"component_id", "c1"}, {"marks", 17.5}, {"absent", false}}));
  // An emptied cell is still sent, with null marks and no absence, which sets it apart from one
  // marked AB.
  EXPECT_EQ(body["entries"][1]["marks"], Json());
  EXPECT_EQ(body["entries"][1]["absent"], false);
  EXPECT_EQ(body["entries"][2]["marks"], Json(12));

  // The maximum of 20 is itself allowed and 20.5 is not. A comma is not taken as a decimal point,
  // so "1,5" is a problem, while AB and an empty cell are accepted.
  const Json comps = Json::array({Json{{"id", "c1"}, {"max_marks", 20}}});
  const struct {
    const char *value;
    bool bad;
  } marks[] = {{"20", false}, {"20.5", true}, {"-1", true}, {"1,5", true}, {"AB", false}, {"", false}, {"x", true}};
  for (const auto &m : marks) EXPECT_EQ(markProblem(QString::fromLatin1(m.value), comps, u"11:c1"_s).has_value(), m.bad) << m.value;
  // a component not in the course is checked for the number and the sign only
  EXPECT_FALSE(markProblem(u"500"_s, comps, u"11:zz"_s).has_value());
}

// The two mark sheets differ only in how a whole mark typed with a point ("8.0") is sent.
TEST(CollegeMarks, OneEntryPerCellWithTheTypedPointRule) {
  // With the flag off, "8.0" is sent as the integer 8; with it on, it stays the fraction 8.0. The
  // flag makes no difference to a plain "8". Text that is no mark, like "x", gives null marks
  // without an absence.
  const struct {
    const char *value;
    bool pointKeepsFraction;
    Json marks;
    bool integer, absent;
  } cases[] = {{"8", false, Json(8), true, false},      {"8", true, Json(8), true, false},
               {"8.0", false, Json(8), true, false},    {"8.0", true, Json(8.0), false, false},
               {"7.5", false, Json(7.5), false, false}, {"AB", true, Json(), false, true},
               {"", false, Json(), false, false},       {"x", true, Json(), false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.value) + (c.pointKeepsFraction ? " keeping the point" : ""));
    const Json e = markEntry(u"r1"_s, u"c1"_s, QString::fromLatin1(c.value), c.pointKeepsFraction);
    EXPECT_EQ(e["registration_id"], "r1");
    EXPECT_EQ(e["component_id"], "c1");
    EXPECT_EQ(e["marks"], c.marks);
    // The JSON library treats 8 and 8.0 as equal, so the comparison above cannot tell them apart
    // and the stored type has to be checked as well.
    EXPECT_EQ(e["marks"].is_number_integer(), c.integer);
    EXPECT_EQ(e["absent"], c.absent);
  }
}

TEST(CollegeResults, ColumnsPendingMessagesAndExport) {
  // Asha takes C1 twice with different grades, and Ravi has C2 without a result. The cells for a
  // repeated, a missing and an unfinished course are all drawn from this one reply.
  const Json reply{{"processed", 3},
                   {"published", 1},
                   {"students", Json::array({Json{{"name", "Asha"}, {"university_reg_no", ""}, {"admission_no", "A1"}, {"sgpa", 8},
                                                  {"cgpa", 7.333}, {"credits_earned", 12},
                                                  {"backlogs", Json::array({Json{{"code", "C2"}}})},
                                                  {"courses", Json::array({Json{{"code", "C1"}, {"result", {{"grade", "A"}}}},
                                                                           Json{{"code", "C1"}, {"result", {{"grade", "B"}}}}})}},
                                             Json{{"name", "Ravi"}, {"courses", Json::array({Json{{"code", "C2"}}})}}})}};
  const QStringList codes = resultCourseCodes(reply);
  EXPECT_EQ(codes, (QStringList{u"C1"_s, u"C2"_s}));
  // Three worked out less one published leaves two. A null reply counts as nothing pending.
  EXPECT_EQ(pendingResults(reply), 2);
  EXPECT_EQ(pendingResults(Json()), 0);
  const auto rows = resultsRows(reply, codes);
  // the last course of a code decides; a missing one is an empty cell
  EXPECT_EQ(rows[0], (QStringList{u"Asha"_s, u"A1"_s, u"B"_s, QString(), u"8"_s, u"7.333"_s, u"12"_s, u"C2"_s}));
  // The cells are name, number, C1, C2, SGPA, CGPA, credits and backlogs. Missing averages stay
  // empty, but missing credits become a dash. Ravi's C2 is empty because it has no result yet.
  EXPECT_EQ(rows[1], (QStringList{u"Ravi"_s, QString(), QString(), QString(), QString(), QString(), u"—"_s, QString()}));
  // A zero count of failures and an empty list of missing marks leave their parts out of the
  // sentence.
  EXPECT_EQ(processedText(Json{{"processed", 10}, {"failed", 0}, {"missing_marks", Json::array()}}), u"10 results worked out"_s);
  EXPECT_EQ(processedText(Json{{"processed", 10}, {"failed", 2}, {"missing_marks", Json::array({Json::object()})}}),
            u"10 results worked out, 2 not passed; 1 still missing marks"_s);
}

TEST(CollegeBilling, RaiseWordsColumnsAndDues) {
  // With nothing to bill the button drops the number instead of offering 0 invoices.
  EXPECT_EQ(raiseButtonText(Json{{"to_bill", 0}}), u"Raise invoices"_s);
  EXPECT_EQ(raiseButtonText(Json{{"to_bill", 1}}), u"Raise 1 invoice"_s);
  EXPECT_EQ(raiseButtonText(Json{{"to_bill", 6}}), u"Raise 6 invoices"_s);
  // One student takes the singular "gets". The total is shown with a rupee sign and a grouping
  // comma, and without a due date the sentence has no due part.
  const Json one{{"to_bill", 1}, {"semester_no", 3}, {"total", 46000}};
  EXPECT_EQ(raiseQuestion(one, {}), u"1 student gets an invoice for semester 3, ₹46,000 in all. Students and parents see it on "
                                    u"their Fees page straight away."_s);
  EXPECT_TRUE(raiseQuestion(one, u"2026-01-20"_s).contains(u", due 20 Jan 2026."_s));
  // The number of invoices is the length of the list, while the total and the date come from their
  // own fields.
  EXPECT_EQ(raisedText(Json{{"invoices", Json::array({Json::object()})}, {"total", 500}, {"due_date", "2026-02-01"}}),
            u"1 invoice raised, ₹500, due 1 Feb 2026"_s);

  // The semesters are keyed by their number as text. Ravi has one beyond the current semester and
  // one key that is no number.
  const Json dues{{"current_semester", 4},
                  {"students", Json::array({Json{{"name", "Asha"}, {"admission_no", "A1"}, {"billed", 1200}, {"paid", 1250.5},
                                                 {"balance", -50.5},
                                                 {"semesters", {{"1", {{"balance", 0}}}, {"3", {{"balance", 200}}}}}},
                                            Json{{"name", "Ravi"}, {"semesters", {{"6", {{"balance", 10}}}, {"x", {}}}}}})}};
  const QList<int> cols = dueSemesterColumns(dues);
  // The columns run without gaps from 1 to the larger of the current semester, 4, and the highest
  // one with dues, 6. Semester 5 therefore gets a column although nobody has an entry for it, and
  // the key "x" is ignored.
  EXPECT_EQ(cols, (QList<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(duesHeader({1, 2}), (QStringList{u"Student"_s, u"Reg no"_s, u"Sem 1 due"_s, u"Sem 2 due"_s, u"Billed"_s, u"Paid"_s,
                                             u"Outstanding"_s}));
  const auto rows = duesRows(dues, cols);
  // A semester with a balance of 0 shows "0", while one without an entry stays empty. The negative
  // balance of someone who paid 1250.5 against 1200 is kept as it is.
  EXPECT_EQ(rows[0], (QStringList{u"Asha"_s, u"A1"_s, u"0"_s, QString(), u"200"_s, QString(), QString(), QString(), u"1200"_s,
                                  u"1250.5"_s, u"-50.5"_s}));
  // Two fixed cells and six semesters come first, so index 7 is semester 6 and index 8 is the
  // billed amount, a dash because it is missing.
  EXPECT_EQ(rows[1].mid(7, 2), (QStringList{u"10"_s, u"—"_s}));
}

TEST(CollegeAttendance, ExistingClassAndItsSentences) {
  // One slot is a number and the other is text, and both have to be found by a plain number.
  const std::vector<Json> classes{Json{{"id", "a"}, {"held_on", "2026-01-05"}, {"slot", 1}},
                                  Json{{"id", "b"}, {"held_on", "2026-01-05"}, {"slot", "2"}}};
  EXPECT_EQ(existingClass(classes, u"2026-01-05"_s, 2)["id"], "b");
  // No class on that day gives null, which means that a new class is being entered.
  EXPECT_TRUE(existingClass(classes, u"2026-01-06"_s, 1).is_null());
  // Duty counts as present: 20 + 3 = 23.
  EXPECT_EQ(classSavedText(Json{{"present", 20}, {"duty", 3}, {"absent", 2}}, false), u"Saved: 23 present, 2 absent"_s);
  EXPECT_EQ(classSavedText(Json{{"present", 20}, {"duty", 3}, {"absent", 2}}, true), u"Updated: 23 present, 2 absent"_s);
  EXPECT_EQ(removeClassQuestion(classes[1]),
            u"The class of 5 Jan 2026 (class 2) and its attendance will be removed, and everyone's percentage recounted."_s);
  // The first class of a day is described by its date alone; a slot is named from the second one
  // on, as in the question above.
  EXPECT_FALSE(removeClassQuestion(classes[0]).contains(u"(class"_s));
}

TEST(CollegeGradeCard, CellsBacklogLinesAndIdentity) {
  // A card row has seven cells: the course, its credits and five for the result. An empty result
  // turns those five into dashes.
  const QStringList dashes{u"—"_s, u"—"_s, u"—"_s, u"—"_s, u"—"_s};
  EXPECT_EQ(gradeCardCells(Json{{"code", "C1"}, {"title", "Tax"}, {"credits", 4}, {"attempt", 1}, {"result", Json::object()}}),
            QStringList({u"C1 Tax"_s, u"4"_s}) + dashes);
  // The attempt is named from the second one on, and may arrive as text. With no "passed" value
  // the F reads as not passed. A grade point of 0 is a real value and stays "0", while the missing
  // part of the marks becomes a dash.
  EXPECT_EQ(gradeCardCells(Json{{"code", "C1"}, {"title", "Tax"}, {"credits", 4.0}, {"attempt", "2"},
                                {"result", {{"internal", 12}, {"total", 30.5}, {"grade", "F"}, {"grade_point", 0}}}}),
            (QStringList{u"C1 Tax (attempt 2)"_s, u"4"_s, u"12"_s, u"—"_s, u"30.5"_s, u"F (not passed)"_s, u"0"_s}));
  EXPECT_EQ(gradeCardCells(Json{{"result", {{"grade", "A"}, {"passed", true}}}})[5], u"A"_s);
  EXPECT_TRUE(backlogLine(Json{{"code", "C1"}, {"title", "Tax"}, {"semester_no", 2}, {"attempts", 1}}).endsWith(u" · 1 attempt"_s));
  EXPECT_TRUE(backlogLine(Json{{"code", "C1"}, {"title", "Tax"}, {"semester_no", 2}, {"attempts", 2}}).endsWith(u" · 2 attempts"_s));
  EXPECT_EQ(gradeCardIdentity(Json{{"programme", "B.Com"}, {"batch", "BCOM 24"}, {"university_reg_no", ""}, {"admission_no", "A1"}}),
            u"B.Com · BCOM 24 · A1"_s);
  // A university number is introduced with "Reg."; the admission number that stands in for it
  // above is shown bare. Missing parts leave no separator behind.
  EXPECT_EQ(gradeCardIdentity(Json{{"programme", "B.Com"}, {"university_reg_no", "U9"}}), u"B.Com · Reg. U9"_s);
  EXPECT_EQ(gradeCardIdentity(Json{{"programme", "B.Com"}}), u"B.Com"_s);
}

TEST(CollegeBatches, IntakeYearHintAndQuery) {
  // The intake year turns over on 1 June, so the last day of May still belongs to the year before.
  EXPECT_EQ(defaultIntakeYear(QDate(2026, 5, 31)), 2025);
  EXPECT_EQ(defaultIntakeYear(QDate(2026, 6, 1)), 2026);
  EXPECT_EQ(intakeYear(u" 2024 "_s, QDate(2026, 6, 1)), 2024);
  // Text that is no number falls back to the default for the given day, as an empty field does
  // below.
  EXPECT_EQ(intakeYear(u"abc"_s, QDate(2026, 6, 1)), 2026);
  EXPECT_EQ(intakeYear(QString(), QDate(2026, 5, 1)), 2025);
  // The end year is the intake year plus the duration, 2024 + 4, written with two digits.
  EXPECT_EQ(batchNameHint(Json{{"code", "BSC"}, {"duration_years", 4}}, 2024), u"Blank: BSC 2024-28"_s);
  EXPECT_EQ(batchesPath({}, false), u"/api/erp/college/batches"_s);
  EXPECT_EQ(batchesPath(u"p1"_s, true), u"/api/erp/college/batches?programme_id=p1&include_closed=true"_s);
  EXPECT_EQ(batchesPath({}, true), u"/api/erp/college/batches?include_closed=true"_s);
}

TEST(CollegeProgrammes, TheSaveMapAndTheLengthsRefused) {
  // An empty semester count is worked out as two for each year, so 4 years give 8. The code is put
  // in capitals, and blank optional values go as null.
  EXPECT_EQ(programmeBody(u" B.Sc CS "_s, u"bsccs"_s, {}, u"ug"_s, u"  "_s, u"4"_s, QString(), QString(), QString(), true),
            (Json{{"name", "B.Sc CS"}, {"code", "BSCCS"}, {"department_id", nullptr}, {"level", "ug"}, {"degree", nullptr},
                  {"duration_years", 4}, {"total_semesters", 8}, {"intake", nullptr}, {"regulation", nullptr}, {"active", true}}));
  // "three" is not a number, so the default of 3 years applies and the semesters follow as 6.
  const Json words = programmeBody(u"Arts"_s, u"BA"_s, u"d1"_s, u"odd"_s, u"BA"_s, u"three"_s, QString(), u"60"_s, u"R1"_s, false);
  EXPECT_EQ(words["duration_years"], 3);
  EXPECT_EQ(words["total_semesters"], 6);
  EXPECT_EQ(words["intake"], 60);
  EXPECT_EQ(words["level"], "odd"); // a level the picker does not know is sent back as it came
  // A null problem marks input that must pass. Zero and negative years have different messages,
  // and 2 semesters for 3 years are refused because there must be at least one for each year.
  const struct {
    const char *years, *semesters, *intake;
    const char *problem;
  } cases[] = {
      {"0", "", "", "Years must be at least 1"},
      {"-2", "", "", "Years cannot be negative"},
      {"3", "0", "", "Semesters must be at least 1"},
      {"3", "2", "", "Semesters cannot be fewer than the years"},
      {"3", "6", "-5", "Intake (seats) cannot be negative"},
      {"3", "6", "60", nullptr},
      {"x", "", "", nullptr}, // no number: the default of 3 years
  };
  for (const auto &c : cases) {
    const auto p = programmeNumbersProblem(QString::fromLatin1(c.years), QString::fromLatin1(c.semesters), QString::fromLatin1(c.intake));
    // No problem becomes an empty string on both sides, so one comparison covers refusals and
    // accepted input alike.
    EXPECT_EQ(p.value_or(QString()), c.problem ? QString::fromLatin1(c.problem) : QString()) << c.years << "/" << c.semesters << "/" << c.intake;
  }
  EXPECT_EQ(branchBody(u" AI "_s, u"ai"_s, u""_s, false), (Json{{"name", "AI"}, {"code", "AI"}, {"intake", nullptr}, {"active", false}}));
  EXPECT_EQ(levelLabel(u"phd"_s), u"Doctoral"_s);
  // A level without a known label is shown as it came.
  EXPECT_EQ(levelLabel(u"odd"_s), u"odd"_s);
}

TEST(CollegeProgression, TheRuleItsRefusalsAndTheSentences) {
  const Json rule{{"max_backlogs", 2}, {"check", "year"}};
  EXPECT_FALSE(ruleChanged(rule, u" 2 "_s, u"year"_s)); // typed back: no change
  EXPECT_TRUE(ruleChanged(rule, u"3"_s, u"year"_s));
  EXPECT_TRUE(ruleChanged(rule, u"2"_s, u"semester"_s));
  EXPECT_TRUE(ruleChanged(rule, QString(), u"year"_s));
  // A missing part counts as changed even when the fields hold a plausible value, so that saving
  // can complete the rule. With no rule loaded at all, as in the last of these checks, nothing
  // counts as changed.
  EXPECT_TRUE(ruleChanged(Json{{"max_backlogs", 2}}, u"2"_s, u"year"_s)); // a rule without its check
  EXPECT_TRUE(ruleChanged(Json{{"check", "year"}}, u"0"_s, u"year"_s));   // a rule without its limit
  EXPECT_FALSE(ruleChanged(Json(), u"1"_s, u"year"_s));
  // a blank or negative limit is refused rather than sent as 0, the strictest rule
  for (const char *bad : {"", "  ", "-1", "x", "1.5", "21"}) EXPECT_TRUE(backlogLimitProblem(QString::fromLatin1(bad)).has_value()) << bad;
  // The limits themselves are allowed: 0 and 20 pass, while 21 was refused above.
  for (const char *good : {"0", "2", "20"}) EXPECT_FALSE(backlogLimitProblem(QString::fromLatin1(good)).has_value()) << good;
  const Json one{{"batch", "BCOM 24"}, {"current_semester", 3}, {"rule", {{"max_backlogs", 1}}}, {"counts", {{"over_limit", 1}}},
                 {"students", Json::array({Json{{"name", "Asha"}, {"status", "over_limit"}}, Json{{"name", "Ravi"}}})}};
  // The name comes from the one student whose status is over the limit; Ravi has no status and is
  // left out.
  EXPECT_EQ(detainQuestion(one), u"Asha has more than 1 backlog. They will be detained and told so, with their parents."_s);
  // Semester 3 is the first half of its year, so the year ends after semester 4.
  EXPECT_TRUE(nextYearNote(one).contains(u"(after semester 4)"_s));
  // An unknown status falls back to the harmless label.
  EXPECT_EQ(progressionStatus(u"odd"_s).label, u"All clear"_s);
  EXPECT_EQ(progressionStatus(u"over_limit"_s).label, u"Over the limit"_s);
}

// ---- screens on a scripted service ---------------------------------------------------------

const Json batchRows = Json::array({Json{{"id", "b1"}, {"name", "BCOM 24"}, {"programme", "B.Com"}, {"programme_id", "p1"},
                                         {"current_semester", 3}}});
// The order matters: the screens open on the first course, so the tests script their replies for
// c1.
const Json courseRows = Json::array({Json{{"id", "c1"}, {"code", "BC301"}, {"title", "Costing"}},
                                     Json{{"id", "c2"}, {"code", "BC302"}, {"title", "Tax"}}});

// One student, r1, and one component, int, with a maximum of 40, so the single cell is "r1:int".
// The marks are keyed by component, and an empty object gives an empty cell.
Json sheetOf(const char *title, Json marks) {
  return Json{{"course", {{"code", "BC"}, {"title", title},
                          {"components", Json::array({Json{{"id", "int"}, {"name", "Internal"}, {"part", "internal"}, {"max_marks", 40}}})}}},
              {"students", Json::array({Json{{"registration_id", "r1"}, {"name", "Asha Rao"}, {"admission_no", "A1"},
                                             {"attempt", 1}, {"marks", std::move(marks)}}})}};
}

// Gives each test a signed-in window with the batch and course lists already scripted. A test adds
// the replies of its own screen and then calls open(), which returns once the first reads have
// ended.
struct CollegeCoreScreens : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    // The last snack outlives a test, so one left by an earlier test could satisfy a check here.
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", u"/api/erp/college/batches"_s, 200, batchRows);
    // The query is built from the batch row, programme p1 and semester 3. Changing that row
    // without this path leaves the screens without courses.
    sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=3"_s, 200, courseRows);
  }
  void TearDown() override {
    // Pending work is finished first. Objects waiting for deleteLater() are then deleted
    // explicitly, while the window they may belong to still exists.
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  template <typename S> S *open() {
    // The window is passed as the parent, so the tests do not delete the screen.
    auto *s = new S(&sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  static void waitIdle(LoadingScreen *s) {
    // At most 60 turns, so a screen that never settles makes the next check fail instead of
    // hanging the run. The loading state is tested besides busy() because either may still hold.
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
  }
  int count(const QByteArray &method, const QString &path) {
    int n = 0;
    // The transport keeps all requests it was sent, and the compared path includes the query.
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) ++n;
    return n;
  }
};

TEST_F(CollegeCoreScreens, MarksOpenOnTheFirstCourseAndAStaleSheetIsDropped) {
  // The stored 12.0 must appear as "12". Since that is also the base text of the cell, nothing has
  // changed and Save stays off.
  sw.fake->reply("GET", u"/api/erp/college/courses/c1/marks?batch_id=b1"_s, 200, sheetOf("Costing", {{"int", {{"marks", 12.0}}}}));
  auto *s = open<CollegeMarksScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  ASSERT_TRUE(s->cell(u"r1:int"_s));
  EXPECT_EQ(s->cell(u"r1:int"_s)->text(), u"12"_s);
  EXPECT_FALSE(s->saveButton()->isEnabled());
  // the component's part as the server sent it
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"internal · /40"_s)) << e2e::shownTexts(s).join(u" | "_s).toStdString();

  // course 2 is chosen while course 1's second read is under way; course 1's late sheet never shows
  sw.fake->reply("GET", u"/api/erp/college/courses/c1/marks?batch_id=b1"_s, 200, sheetOf("Late Costing", Json::object()));
  sw.fake->reply("GET", u"/api/erp/college/courses/c2/marks?batch_id=b1"_s, 200, sheetOf("Tax", Json::object()));
  // The order is the point: the reload is started but not finished, then the course changes, and
  // only then is the first read run to its end. Finishing it earlier would leave no late sheet to
  // drop.
  auto first = s->reload();
  s->chooseCourse(u"c2"_s);
  run(std::move(first));
  waitIdle(s);
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"BC Tax · 1 students"_s)) << shown.join(u" | "_s).toStdString();
  // The texts are joined so that the late title is found even as part of a longer line.
  EXPECT_FALSE(shown.join(u" "_s).contains(u"Late Costing"_s));
}

TEST_F(CollegeCoreScreens, ABadMarkBlocksSaveAndASaveRetriedAfterALostReplyIsOneWrite) {
  sw.fake->reply("GET", u"/api/erp/college/courses/c1/marks?batch_id=b1"_s, 200, sheetOf("Costing", Json::object()));
  auto *s = open<CollegeMarksScreen>();
  QLineEdit *cell = s->cell(u"r1:int"_s);
  ASSERT_TRUE(cell);
  // 41 is one above the maximum of 40. The button still counts the cell as changed but stays off
  // because the mark is bad.
  QTest::keyClicks(cell, u"41"_s);
  EXPECT_EQ(s->saveButton()->text(), u"Save 1"_s);
  EXPECT_FALSE(s->saveButton()->isEnabled());
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"A mark is not a number or is above its component's maximum."_s));
  // Selecting the text first makes the new keys replace it instead of adding to it.
  cell->selectAll();
  QTest::keyClicks(cell, u"40"_s);
  EXPECT_TRUE(s->saveButton()->isEnabled());

  const QString put = u"/api/erp/college/courses/c1/marks"_s;
  // A failed transport with status 0 stands for a lost reply: the client cannot know whether the
  // marks were stored.
  sw.fake->reply("PUT", put, Scripted{.status = 0, .fail = true});
  run(s->save());
  EXPECT_EQ(cell->text(), u"40"_s); // kept for another try
  sw.fake->reply("PUT", put, 200, Json{{"saved", 1}, {"cleared", 0}});
  run(s->save());
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Saved 1 marks"_s);
  // A set, so two requests with the same key leave one entry. The service can then recognise the
  // second as a repeat of the first.
  QSet<QByteArray> keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") {
      keys.insert(r.header("Idempotency-Key"));
      EXPECT_EQ(test::FakeTransport::bodyOf(r)["entries"][0]["marks"], Json(40));
    }
  EXPECT_EQ(keys.size(), 1);
  // A missing header would read as an empty key and also leave one entry, so the size alone proves
  // too little.
  EXPECT_FALSE(keys.contains(QByteArray()));
}

TEST_F(CollegeCoreScreens, AFailedSheetReadKeepsSaveOff) {
  sw.fake->reply("GET", u"/api/erp/college/courses/c1/marks?batch_id=b1"_s, 503, Json{{"detail", "Marks are being rebuilt."}});
  auto *s = open<CollegeMarksScreen>();
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  // The detail text of the reply is shown to the user as it came.
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Marks are being rebuilt."_s));
  EXPECT_FALSE(s->saveButton()->isEnabled());
}

TEST_F(CollegeCoreScreens, ANewClassStartsAllPresentAndSendsTheRegistersMarksInOrder) {
  const QString classes = u"/api/erp/college/courses/c1/classes?batch_id=b1"_s;
  // With no classes held yet, the screen starts a new one instead of opening an existing one.
  sw.fake->reply("GET", classes, 200, Json::array());
  // The register lists id 2 before id 1, so sorting the marks by id would show up in the body.
  sw.fake->reply("GET", u"/api/erp/college/courses/c1/register?batch_id=b1"_s, 200,
                 Json{{"course", {{"code", "BC301"}, {"title", "Costing"}}},
                      {"students", Json::array({Json{{"registration_id", 2}, {"name", "Ravi"}}, Json{{"registration_id", 1}, {"name", "Asha"}}})}});
  auto *s = open<CollegeClassAttendanceScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->saveButton()->text(), u"Save class"_s);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"2 present · 0 absent · 0 duty"_s));
  // Marks are set by the id as text, although the register holds numbers.
  s->setMark(u"1"_s, u"absent"_s);
  s->topic()->setText(u"   "_s);
  sw.fake->reply("PUT", u"/api/erp/college/courses/c1/classes"_s, 200, Json{{"present", 1}, {"duty", 0}, {"absent", 1}});
  run(s->save());
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Saved: 1 present, 1 absent"_s);
  Json body;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") body = test::FakeTransport::bodyOf(r);
  // A topic of blanks counts as none and goes as null.
  EXPECT_EQ(body["topic"], Json());
  EXPECT_EQ(body["slot"], 1);
  // Both students are sent, including the one whose mark was never touched, in the order of the
  // register and with their ids as text.
  EXPECT_EQ(body["marks"], (Json::array({Json{{"registration_id", "2"}, {"status", "present"}},
                                         Json{{"registration_id", "1"}, {"status", "absent"}}})));
  EXPECT_EQ(count("GET", classes), 2); // read again after the save
}

TEST_F(CollegeCoreScreens, ANewBatchSendsABlankNameAsNullAndRefusesAYearPastTheCalendar) {
  // The second programme has no "active" value and is still offered, so a missing one counts as
  // active.
  const Json programmes = Json::array({Json{{"id", "p0"}, {"name", "Old"}, {"active", false}},
                                       Json{{"id", "p1"}, {"name", "B.Com"}, {"code", "BCOM"}, {"duration_years", 3},
                                            {"total_semesters", 6}}});
  NewBatchSheet sheet(rowsOf(programmes), &sw.window);
  sheet.show();
  ASSERT_EQ(sheet.programme()->count(), 1); // the inactive programme is not offered
  // The one programme on offer is not chosen by itself, and the sheet cannot be sent before it is.
  EXPECT_FALSE(sheet.submitButton()->isEnabled());
  sheet.programme()->setCurrentIndex(0);
  EXPECT_TRUE(sheet.submitButton()->isEnabled());
  // A year with a digit too many is a valid number, so it is the upper limit of 2100 that has to
  // catch it.
  sheet.year()->setText(u"12024"_s);
  sheet.name()->setText(u"   "_s);
  run(sheet.submitForm());
  // The refusal happens in the sheet, before a request is made.
  EXPECT_EQ(count("POST", u"/api/erp/college/batches"_s), 0);
  ASSERT_TRUE(sheet.problem().has_value());
  EXPECT_EQ(*sheet.problem(), u"Year of intake cannot exceed 2100"_s);
  sheet.year()->setText(u"2024"_s);
  sw.fake->reply("POST", u"/api/erp/college/batches"_s, 201, Json::object());
  run(sheet.submitForm());
  Json body;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST") body = test::FakeTransport::bodyOf(r);
  EXPECT_EQ(body, (Json{{"programme_id", "p1"}, {"start_year", 2024}, {"name", nullptr}}));
  ASSERT_TRUE(sheet.value().has_value());
  // The reply is an empty object, so the 6 comes from the chosen programme's total.
  EXPECT_EQ(sheet.value()->toString(), u"Batch opened with 6 semesters"_s);
}

TEST_F(CollegeCoreScreens, ADepartmentKeepsAnUnlistedHeadAndSendsCapitalsAndNulls) {
  // the staff read fails: only "Not set" is offered, and the head already chosen is kept
  sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 503, Json{{"detail", "down"}});
  // The head st9 is in no list the picker has, and the description is only blanks. The numeric id
  // ends up in the path of the save.
  DepartmentSheet sheet(Json{{"id", 4}, {"name", "Commerce"}, {"code", "COM"}, {"hod_staff_id", "st9"}, {"description", "  "}},
                        &sw.window);
  sheet.show();
  settle(3);
  EXPECT_EQ(sheet.headPicker()->count(), 1);
  // Nothing is selected, which differs from selecting "Not set": the body below still carries st9,
  // whereas treating the two alike would remove the head on an unrelated edit.
  EXPECT_EQ(sheet.headPicker()->currentIndex(), -1);
  EXPECT_TRUE(sheet.submitButton()->isEnabled());
  sheet.nameField()->setText(u" C "_s);
  EXPECT_FALSE(sheet.submitButton()->isEnabled()); // blanks around a name do not count
  sheet.nameField()->setText(u" Commerce Studies "_s);
  sheet.codeField()->setText(u"coms"_s);
  // The code is put in capitals, the blank description goes as null, and the missing "active"
  // value is sent as true.
  EXPECT_EQ(sheet.saveBody(), (Json{{"name", "Commerce Studies"}, {"code", "COMS"}, {"hod_staff_id", "st9"},
                                    {"description", nullptr}, {"active", true}}));
  sw.fake->reply("PUT", u"/api/erp/college/departments/4"_s, 200, Json::object());
  run(sheet.submitForm());
  ASSERT_TRUE(sheet.value().has_value());
  // The name in this message is the trimmed one that was sent, since the reply is empty.
  EXPECT_EQ(sheet.value()->toString(), u"Commerce Studies saved"_s);
  EXPECT_EQ(departmentLine(Json{{"code", "CS"}, {"hod", nullptr}, {"programmes", 2}}), u"CS · Head: Not set · 2 programmes"_s);
}

} // namespace
} // namespace kavrel::college_core
