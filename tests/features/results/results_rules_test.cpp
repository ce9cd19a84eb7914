// The rules of the exam results screens: grade statistics of families, the admit card and the
// result sheet texts, reading a marks sheet (which paper a column names), the check card, the
// awards body, the merit list's filters and export, the analysis texts and the report card.
#include "core/academic/report_card_texts.h"
#include "core/files/xlsx.h"
#include "features/exams/report_card_view.h"
#include "features/results/child_grades_screen.h"
#include "features/results/exam_sheets.h"
#include "features/results/grades_view.h"
#include "features/results/marks_sheet.h"
#include "features/results/merit_awards_sheet.h"
#include "features/results/merit_list_screen.h"
#include "features/results/performance_analysis_screen.h"
#include "features/results/upload_marks_screen.h"

#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace kavrel::results {
namespace {

using namespace Qt::StringLiterals;

// Marks and maximum are taken as Json rather than as numbers, so a test can hand in a text such as
// "37.5" or a zero maximum. The exam name matters only where the subject is empty, since the label
// then falls back to it.
Json row(const char *subject, Json got, Json max, const char *exam = "Half Yearly") {
  return Json{{"subject", subject}, {"exam", exam}, {"marks_obtained", got}, {"max_marks", max}};
}

TEST(ResultsGradeStats, BestRowAndOverallFromTheSums) {
  const std::vector<Json> rows{row("Maths", 45, 50), row("Science", 18, 20), row("English", 30, 40)};
  const GradeStats s = gradeStats(rows);
  ASSERT_TRUE(s.best);
  EXPECT_EQ(s.best->label, u"Maths"_s); // 18 of 20 is also 90: the first wins
  EXPECT_EQ(s.best->pct, 90);
  EXPECT_EQ(s.count, 3);
  // 93 / 110 is 84.5…, which is rounded to 85 and not cut to 84. The mean of the three row
  // percentages, (90 + 90 + 75) / 3, is 85 too; the 150 further down is what tells a ratio of sums
  // from a mean.
  EXPECT_EQ(s.overallPct, 85); // 93 of 110

  const GradeStats none = gradeStats({});
  EXPECT_FALSE(none.best);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.overallPct, 0);

  // a row without a maximum counts and adds its marks, but never wins
  const GradeStats zero = gradeStats({row("Art", 10, 0), row("", 5, 10, "Unit Test 2")});
  // Art has a maximum of 0, so its own percentage is taken as 0 and the second row, at 5 of 10,
  // wins. That row has no subject and is labelled with its exam. The sums are 10 + 5 marks over 0
  // + 10, which gives 150: the overall figure is not capped at 100.
  EXPECT_EQ(zero.count, 2);
  EXPECT_EQ(zero.best->label, u"Unit Test 2"_s);
  EXPECT_EQ(zero.overallPct, 150);
  EXPECT_EQ(rowPct(row("Art", 10, 0)), 0);
  // Marks that arrive as text are read as a number: 37.5 of 50 is 75.
  EXPECT_EQ(rowPct(row("Maths", "37.5", 50)), 75);
  // A row with a maximum but no marks stands at 0 percent and can still be the best one. With
  // neither subject nor exam to name it, the label ends at "General".
  EXPECT_EQ(gradeStats({Json{{"subject", ""}, {"max_marks", 10}}}).best->label, u"General"_s);
}

TEST(ResultsGradeStats, RowsLatestFirstUndatedLast) {
  // The undated row stands in the middle, so the expected order c, a, b is neither the input nor
  // its reverse and has to come from the sort.
  const std::vector<Json> rows{Json{{"exam", "a"}, {"exam_date", "2025-01-10"}}, Json{{"exam", "b"}},
                               Json{{"exam", "c"}, {"exam_date", "2025-03-02"}}};
  const std::vector<Json> sorted = rowsByDate(rows);
  EXPECT_EQ(sorted[0]["exam"], "c");
  EXPECT_EQ(sorted[1]["exam"], "a");
  EXPECT_EQ(sorted[2]["exam"], "b");
  // The underscore becomes a space and the first letter a capital. The hall ticket's subtitle,
  // tested below, keeps the same type in small letters.
  EXPECT_EQ(examTypeLabel(u"unit_test"_s), u"Unit test"_s);
}

TEST(ResultsExamSheets, AdmitCardAndHallTicketTexts) {
  EXPECT_EQ(examClock(Json("09:30:00")), u"09:30"_s);
  // A time shorter than HH:MM comes back as it is, without padding, and a null gives an empty text
  // rather than a dash.
  EXPECT_EQ(examClock(Json("9:3")), u"9:3"_s);
  EXPECT_EQ(examClock(Json()), QString());
  // A whole number loses its decimals and others keep one, so 12.34 becomes 12.3. Text that is not
  // a number becomes a dash.
  EXPECT_EQ(examNumber(Json(100.0)), u"100"_s);
  EXPECT_EQ(examNumber(Json(12.34)), u"12.3"_s);
  EXPECT_EQ(examNumber(Json("x")), u"—"_s);

  // The papers array ends with a plain string on purpose: the hall ticket has to skip entries that
  // are not objects, which is why one row is expected from two entries.
  const Json full{{"exam", "Half Yearly"},    {"exam_type", "unit_test"}, {"hall_ticket_no", "HT-9"}, {"student_name", "Asha"},
                  {"class_name", "X"},        {"section", "A"},           {"roll_no", 12},           {"guardian_name", "Ravi"},
                  {"papers", Json::array({Json{{"subject", "Maths"}, {"paper_date", "2025-03-07"}, {"reporting_time", "09:00:00"},
                                               {"start_time", "09:30:00"}, {"end_time", "12:30:00"}, {"room", "12"}, {"max_marks", 100.0}},
                                          "not a paper"})}};
  // These facts hold just the values that are present, in a fixed order, so the empty object below
  // yields an empty list. The hall ticket's facts keep their positions instead, and tests reach
  // them by index.
  EXPECT_EQ(admitFacts(full), (QStringList{u"Hall ticket no: HT-9"_s, u"Student: Asha"_s, u"Class: X - A"_s, u"Roll no: 12"_s,
                                           u"Guardian: Ravi"_s}));
  // The line leaves the subject out and joins date, reporting time, hours and room. Parts without
  // a value drop out with their separators, but the dash between start and end stays, so a paper
  // with no times reads as a lone dash.
  EXPECT_EQ(admitPaperLine(full["papers"][0]), u"2025-03-07 · report 09:00 · 09:30–12:30 · 12"_s);
  EXPECT_EQ(admitPaperLine(Json{{"subject", "Art"}}), u"–"_s);
  const HallTicketDoc doc = hallTicketDoc(full);
  EXPECT_EQ(doc.title, u"HALL TICKET · Half Yearly"_s);
  EXPECT_EQ(doc.subtitle, u"unit test"_s);
  EXPECT_EQ(doc.facts[4].second, u"X · Section A"_s);
  EXPECT_EQ(doc.facts[3].second, u"—"_s); // no admission number
  ASSERT_EQ(doc.rows.size(), 1u);
  EXPECT_EQ(doc.rows[0], (QStringList{u"Maths"_s, u"2025-03-07"_s, u"09:30 – 12:30"_s, u"12"_s, u"100"_s}));
  EXPECT_EQ(hallTicketJob(full), u"Hall Ticket · Half Yearly"_s);

  // On an empty admit card the facts still exist, but a missing value does not look the same in
  // each place: positions 0 and 4 stay empty while 1 and 5 show a dash.
  const HallTicketDoc bare = hallTicketDoc(Json::object());
  EXPECT_TRUE(admitFacts(Json::object()).isEmpty());
  EXPECT_EQ(bare.facts[0].second, QString());
  EXPECT_EQ(bare.facts[1].second, u"—"_s);
  EXPECT_EQ(bare.facts[4].second, QString());
  EXPECT_EQ(bare.facts[5].second, u"—"_s);
  EXPECT_TRUE(bare.rows.empty());
}

TEST(ResultsExamSheets, ResultSheetTexts) {
  // No subjects means unpublished, and an explicit false wins even when subjects are there. A
  // reply with subjects and no flag at all counts as published.
  EXPECT_TRUE(resultUnpublished(Json::object()));
  EXPECT_TRUE(resultUnpublished(Json{{"published", false}, {"subjects", Json::array({Json::object()})}}));
  EXPECT_FALSE(resultUnpublished(Json{{"subjects", Json::array({Json::object()})}}));
  EXPECT_EQ(resultMarks(Json{{"marks_obtained", 72.0}, {"max_marks", 80}, {"grade_letter", "B1"}}), u"72 / 80  B1"_s);
  // An absent student keeps the maximum but gets a dash for the marks.
  EXPECT_EQ(resultMarks(Json{{"is_absent", true}, {"max_marks", 80}}), u"— / 80"_s);
  // Absence is looked at before the marks: the 3 in this row does not turn it into a marked paper.
  // Without marks and without the absent flag the paper is simply not marked yet.
  EXPECT_EQ(resultSubtitle(Json{{"is_absent", true}, {"marks_obtained", 3}}), u"Absent"_s);
  EXPECT_EQ(resultSubtitle(Json{{"max_marks", 80}}), u"Not marked yet"_s);
  EXPECT_EQ(resultSubtitle(Json{{"marks_obtained", 50}, {"pass_marks", 27}, {"remarks", "Good"}}), u"Pass mark 27 · Good"_s);
  // Missing totals become dashes instead of removing the part, and 87.46 is shown to one decimal
  // as 87.5.
  EXPECT_EQ(resultTotal(Json{{"percentage", 87.46}, {"rank", 3}}), u"— / —  ·  87.5%  ·  Rank 3"_s);
  EXPECT_EQ(resultAwaiting(Json{{"awaiting_papers", 2}}), u"2 paper(s) still to be marked."_s);
  // The count has to be a number above zero. The text "2" gives no line, and neither does 0.
  EXPECT_FALSE(resultAwaiting(Json{{"awaiting_papers", "2"}}));
  EXPECT_FALSE(resultAwaiting(Json{{"awaiting_papers", 0}}));
}

// The four papers are picked to collide: "Math" is a prefix of "Mathematics", one id is a number
// while the others are texts, and the last name has no character that survives normName.
std::vector<Json> papers() {
  return {Json{{"id", "p-math"}, {"subject_name", "Math"}, {"max_marks", 80}},
          Json{{"id", "p-maths"}, {"subject_name", "Mathematics"}, {"max_marks", 100}},
          Json{{"id", 7}, {"subject_name", "Science"}, {"max_marks", 100.0}},
          Json{{"id", "p-hindi"}, {"subject_name", "हिंदी"}, {"max_marks", 50}}};
}

TEST(ResultsMarksSheet, ColumnsNameTheirOwnPaper) {
  // Normalising lowers the case and drops spaces and brackets but keeps digits, so a header
  // written as "Maths (out of 80)" still begins with the subject's name.
  EXPECT_EQ(normName(u"Maths (out of 80)"_s), u"mathsoutof80"_s);
  const std::vector<Json> p = papers();
  // exact names first, then the longest prefix; a name that normalises to nothing matches none
  const struct {
    const char *header;
    // Index into papers(), or -1 when the column names none of them.
    int paper;
  } cases[] = {{"Math", 0},        {"MATH (out of 80)", 0}, {"Mathematics (out of 100)", 1}, {"mathematics", 1},
               {"Science (out of 100)", 2}, {"Drawing", -1},  {"हिंदी", -1},                   {"—", -1}};
  // "Mathematics (out of 100)" becomes "mathematicsoutof100", which begins with both "math" and
  // "mathematics"; the longer one wins, so paper 1 and not 0. The Hindi header equals a paper's
  // name letter for letter, yet both normalise to nothing. An empty name is a prefix of any text,
  // so letting it match would claim columns such as "Drawing".
  for (const auto &c : cases) EXPECT_EQ(paperForHeader(QString::fromUtf8(c.header), p), c.paper) << c.header;
}

TEST(ResultsMarksSheet, ReadsKeysAndMarksOfASheet) {
  const std::vector<Json> p = papers();
  // With both key columns there, the admission number is the key. It is trimmed but stays text, so
  // " 007 " keeps its zeros. The second student has a blank admission number and is left out, even
  // though a roll number stands beside it. The last header is blank and lands in neither list.
  const ParsedSheet both = readMarksSheet({{u"Roll No"_s, u"Admission No"_s, u"Student Name"_s, u"Science (out of 100)"_s, u"Drawing"_s, u" "_s},
                                           {u"1"_s, u" 007 "_s, u"Asha"_s, u" 72 "_s},
                                           {u"2"_s, u""_s, u"Blank"_s, u"50"_s},
                                           {u"3"_s, u"A9"_s, u"Ravi"_s, u"AB"_s, u"x"_s}},
                                          p);
  // The list carries the paper's name, not the header with its "(out of 100)".
  EXPECT_EQ(both.subjects, QStringList{u"Science"_s});
  EXPECT_EQ(both.ignored, QStringList{u"Drawing"_s});
  ASSERT_EQ(both.rows.size(), 2u);
  // Marks are filed under the paper's id as text, so the numeric id 7 becomes the key "7". The
  // cell " 72 " is trimmed but not turned into a number.
  EXPECT_EQ(both.rows[0], (Json{{"key", "007"}, {"marks", {{"7", "72"}}}}));
  EXPECT_EQ(both.rows[1]["marks"]["7"], "AB");

  const ParsedSheet roll = readMarksSheet({{u"Roll No."_s, u"Mathematics"_s, u"Math"_s}, {u"4"_s}}, p);
  // With no admission column the roll number is the key, and the dot in "Roll No." does no harm.
  // The row ends after its first cell, so both papers get an empty mark instead of being left out.
  EXPECT_EQ(roll.rows[0], (Json{{"key", "4"}, {"marks", {{"p-maths", ""}, {"p-math", ""}}}}));

  try {
    // The try block is used because the message is compared as well as the type; ADD_FAILURE
    // covers the case where nothing is thrown. "Maths" does match a paper here, so the missing key
    // column is the sole reason to fail.
    readMarksSheet({{u"Name"_s, u"Maths"_s}}, p);
    ADD_FAILURE();
  } catch (const MarksSheetError &e) {
    EXPECT_EQ(e.message, u"The first row needs an 'Admission No' (or 'Roll No') column"_s);
  }
  try {
    // "Adm. No" is accepted as a key column, so this sheet gets past the first check and fails on
    // its subjects.
    readMarksSheet({{u"Adm. No"_s, u"Drawing"_s}}, p);
    ADD_FAILURE();
  } catch (const MarksSheetError &e) {
    EXPECT_EQ(e.message, u"No column in the sheet is named after one of this exam's subjects"_s);
  }
}

TEST(ResultsMarksSheet, ReadsCsvAndWorkbooksByTheirBytes) {
  // The byte order mark must not stick to the first header, or the key column would not be found.
  // It is a literal of its own because a hex escape runs on through hex digits: written in one
  // literal, the "A" and "d" of "Admission" would be read as part of the last byte.
  const QByteArray csv = QByteArray("\xEF\xBB\xBF") + "Admission No,Science\r\nA1,40\n";
  EXPECT_EQ(sheetRows(csv), (QList<QStringList>{{u"Admission No"_s, u"Science"_s}, {u"A1"_s, u"40"_s}}));
  const QByteArray book = buildXlsx({{u"Admission No"_s, u"Science"_s}, {u"007"_s, u"40"_s}}, u"Marks"_s);
  EXPECT_EQ(sheetRows(book)[1], (QStringList{u"007"_s, u"40"_s}));
  // The leading bytes are those of a zip file, so the content is opened as a workbook and the
  // failure is reported, rather than read as a CSV with one odd cell.
  EXPECT_THROW(sheetRows(QByteArray("PK\x03\x04 broken")), MarksSheetError);
}

TEST(ResultsMarksSheet, TemplateListsTheFirstPapersStudents) {
  const std::vector<Json> p{Json{{"id", "a"}, {"subject_name", "Maths"}, {"max_marks", 80.0}},
                            Json{{"id", "b"}, {"subject_name", "Science"}, {"max_marks", 100}}};
  // The second paper's row carries just the student's id and marks. Name, admission number and
  // roll number therefore come from the first paper, and the later marks are joined to them by
  // student_id.
  const std::vector<Json> marks{
      Json{{"rows", Json::array({Json{{"student_id", "s1"}, {"admission_no", "007"}, {"roll_no", 1}, {"student_name", "Asha"},
                                      {"marks_obtained", 72.0}, {"is_absent", false}},
                                 Json{{"student_id", "s2"}, {"admission_no", "A2"}, {"student_name", "Ravi"}, {"is_absent", true}}})}},
      Json{{"rows", Json::array({Json{{"student_id", "s1"}, {"marks_obtained", 81.5}}})}}};
  const QList<QStringList> t = marksTemplate(p, marks);
  ASSERT_EQ(t.size(), 3);
  // The subject headers have the form that paperForHeader reads by prefix, so a filled-in template
  // can be uploaded again. The maximum 80.0 is written without decimals.
  EXPECT_EQ(t[0], (QStringList{u"Admission No"_s, u"Roll No"_s, u"Student"_s, u"Maths (out of 80)"_s, u"Science (out of 100)"_s}));
  EXPECT_EQ(t[1], (QStringList{u"007"_s, u"1"_s, u"Asha"_s, u"72"_s, u"81.5"_s}));
  // An absence is written as AB, while a student with no row in a paper gets an empty cell. The
  // missing roll number is empty too.
  EXPECT_EQ(t[2], (QStringList{u"A2"_s, QString(), u"Ravi"_s, u"AB"_s, QString()}));
  // the admission number keeps its zeros through the workbook
  EXPECT_EQ(parseXlsx(buildXlsx(t, u"Marks"_s))[1][0], u"007"_s);
  // Each character unfit for a file name becomes one space, so the colon and the space after it
  // leave two. An empty exam name falls back to "exam".
  EXPECT_EQ(templateFileName(u"Term 1: A/B"_s), u"Term 1  A B marks.xlsx"_s);
  EXPECT_EQ(templateFileName(QString()), u"exam marks.xlsx"_s);
}

TEST(ResultsMarksSheet, CheckCardCountsAndLists) {
  ParsedSheet sheet;
  sheet.subjects = {u"Maths"_s, u"Science"_s};
  Json unknown = Json::array();
  // Thirteen keys are one more than the box lists, so it ends with K12 and an ellipsis.
  for (int i = 1; i <= 13; ++i) unknown.push_back("K" + std::to_string(i));
  Json r{{"rows", 20}, {"matched", 18}, {"marks", 36}, {"changes", 4}, {"errors", Json::array({Json::object()})},
         {"unknown", unknown}, {"missing", Json::array({"x"})}};
  CheckCardText t = checkCardText(r, sheet);
  EXPECT_EQ(t.title, u"Check before saving"_s);
  EXPECT_EQ(t.matched, u"18 of 20"_s);
  // 13 unknown keys and 1 error make 14. The missing student is not a problem in this sense and
  // would have made it 15; that count goes into the subjects line.
  EXPECT_EQ(t.problems, u"14"_s);
  EXPECT_TRUE(t.problemsRed);
  EXPECT_EQ(t.subjectsLine, u"Subjects read: Maths, Science · not in the sheet: 1 student"_s);
  EXPECT_TRUE(t.unknownBox->endsWith(u"K11, K12…"_s));
  // With exactly twelve keys left all of them fit, and the ellipsis must go.
  unknown.erase(unknown.end() - 1);
  r["unknown"] = unknown;
  r["missing"] = Json::array({"x", "y"});
  r["saved"] = true;
  sheet.ignored = {u"Drawing"_s};
  t = checkCardText(r, sheet);
  EXPECT_EQ(t.title, u"Saved"_s);
  EXPECT_TRUE(t.unknownBox->endsWith(u"K12"_s));
  EXPECT_EQ(t.subjectsLine, u"Subjects read: Maths, Science · columns ignored: Drawing · not in the sheet: 2 students"_s);
}

TEST(ResultsAwards, BodyOfARun) {
  // A blank distinction field is sent as null, not as 0, while a top_n of 0 goes out as a real
  // zero. Text that is no number, "abc" below, is treated like a blank.
  EXPECT_EQ(awardsBody(u"e1"_s, 0, true, u" "_s, true),
            (Json{{"exam_id", "e1"}, {"top_n", 0}, {"subject_toppers", true}, {"distinction_pct", nullptr}, {"dry_run", true}}));
  EXPECT_EQ(awardsBody(u"e1"_s, 3, false, u"85.5"_s, false)["distinction_pct"], Json(85.5));
  EXPECT_TRUE(awardsBody(u"e1"_s, 3, false, u"abc"_s, false)["distinction_pct"].is_null());
}

// The rank is Json so a row can go without one. Each row has the section rank 1, so a filter that
// used the section's rank would let all ranked rows through.
Json meritRow(const char *name, Json rank, const char *section, Json subjects, Json pct = 80, Json passed = true) {
  return Json{{"class_rank", rank}, {"section_rank", 1},   {"name", name}, {"admission_no", "A"}, {"section", section},
              {"total", 160},       {"max", 200},          {"percentage", pct}, {"grade", "A2"}, {"passed", passed},
              {"subjects", subjects}};
}

TEST(ResultsMeritList, FiltersCellsAndExport) {
  const Json marks{{"Maths", 80}, {"Science", nullptr}};
  // R3 and R3b share rank 3 and the next rank is 5. "Top 3" therefore means a rank of at most 3,
  // which gives four rows and not three; the row with a null rank is out.
  MeritView v{Json{{"exam_name", "Half Yearly"},
                   {"class_name", "Class 7"},
                   {"sections", Json::array({"A", "B"})},
                   {"subjects", Json::array({"Maths", "Science", "Art"})},
                   {"rows", Json::array({meritRow("R1", 1, "A", marks), meritRow("R2", 2, "B", marks), meritRow("R3", 3, "A", marks),
                                         meritRow("R3b", 3, "B", marks), meritRow("R5", 5, "A", marks),
                                         meritRow("None", nullptr, "A", Json::object(), nullptr, false)})}},
              {},
              {}};
  EXPECT_EQ(v.rows().size(), 6u);
  v.show = u"3"_s;
  EXPECT_EQ(v.rows().size(), 4u);
  v.section = u"A"_s; // the class rank still decides, not the section's own top three
  ASSERT_EQ(v.rows().size(), 2u);
  EXPECT_EQ(v.rows()[1]["name"], "R3");
  const Json r = v.rows()[0];
  EXPECT_EQ(v.cell(r, u"Maths"_s), u"80"_s);
  // A null mark means absent, while a subject the row does not hold shows a dash. In the export
  // below the same missing subject is an empty cell instead.
  EXPECT_EQ(v.cell(r, u"Science"_s), u"AB"_s);
  EXPECT_EQ(v.cell(r, u"Art"_s), u"—"_s);
  // Five columns before the subjects, three subjects and five after them. Headers and table rows
  // have to grow together when a subject is added.
  EXPECT_EQ(v.headers().size(), 13);
  EXPECT_EQ(v.table()[0], (QStringList{u"1"_s, u"1"_s, u"R1"_s, u"A"_s, u"A"_s, u"80"_s, u"AB"_s, QString(), u"160"_s, u"200"_s,
                                       u"80"_s, u"A2"_s, u"Pass"_s}));
  // Both filters are cleared so that the unranked row is back at the end of the table; its null
  // rank is exported as an empty cell.
  v.show.clear();
  v.section.clear();
  EXPECT_EQ(v.table().back().back(), u"Fail"_s);
  EXPECT_EQ(v.table().back()[0], QString());
  EXPECT_EQ(v.fileName(), u"merit-list-Half Yearly-Class 7.csv"_s);
  EXPECT_EQ(v.subtitle(), u"Sections A, B ranked together · results not yet published to families"_s);
  v.list["sections"] = Json::array({"A"});
  v.list["published"] = true;
  EXPECT_EQ(v.subtitle(), u"Section A"_s);
}

TEST(ResultsAnalysis, ColoursCountsAndTables) {
  EXPECT_EQ(scoreColor(Json(74.5)), opaque(0x0B1220));
  // The upper limit is inclusive: 75 already changes colour and 74.5 does not. At the lower limit
  // 50 is still plain and 49 is not. A missing score takes the plain colour and is not treated as
  // a low one.
  EXPECT_EQ(scoreColor(Json(75)), opaque(0x047857));
  EXPECT_EQ(scoreColor(Json(50)), opaque(0x0B1220));
  EXPECT_EQ(scoreColor(Json(49)), opaque(0xE11D48));
  EXPECT_EQ(scoreColor(Json()), opaque(0x0B1220));
  // The grades come out by letter although B is given first.
  EXPECT_EQ(gradeCounts(Json{{"grades", {{"B", 3}, {"A", 5}}}}), u"A: 5 · B: 3"_s);
  EXPECT_EQ(gradeCounts(Json::object()), u"—"_s);
  const Json zeros = Json::array({Json{{"count", 0}}, Json{{"count", 0}}});
  EXPECT_EQ(bandShare(zeros[0], zeros), 0.0);
  const Json some = Json::array({Json{{"count", 2}}, Json{{"count", 8}}, Json::object()});
  // A band is measured against the largest one, not against the total: 2 of 8 is 0.25, where 2 of
  // 10 would be 0.2. When the largest is 0 the share is 0, which avoids dividing by zero.
  EXPECT_EQ(bandShare(some[0], some), 0.25);
  EXPECT_EQ(bandShare(some[1], some), 1.0);
  EXPECT_EQ(bandShare(some[2], some), 0.0);
  const Json a{{"exam_name", "HY"}, {"class_name", "Class 7"}, {"students", 32}, {"with_result", 30},
               {"need_help", Json::array({Json{{"name", "Ravi"}, {"percentage", 28.5}, {"failed_in", Json::array()}}})}};
  EXPECT_EQ(analysisSummary(a), u"HY · Class 7 · 30 of 32 students with a result"_s);
  const std::vector<AnalysisTable> t = analysisTables(a);
  // Tables without data stay in the list with no rows, so a table keeps its index. Ravi has no
  // section and no failed subjects, and both cells are empty rather than missing.
  ASSERT_EQ(t.size(), 5u);
  EXPECT_TRUE(t[0].rows.empty());
  EXPECT_EQ(t[4].rows[0], (QStringList{u"Ravi"_s, QString(), u"28.5"_s, QString()}));
}

// Art has no percentage, grade or passed flag; several tests below rest on that gap. Keys in extra
// replace whole top-level values, so passing "subjects" drops both default rows.
academic::ReportCard card(Json extra = Json::object()) {
  Json j{{"student_name", "Asha"}, {"roll_no", "12"}, {"admission_no", "118"}, {"total_obtained", 92.5}, {"total_max", 100},
         {"percentage", 92.5},     {"grade", "A1"},
         {"subjects", Json::array({Json{{"subject", "Maths"}, {"obtained", 45}, {"max", 50}, {"pct", 90}, {"grade", "A1"}, {"passed", true}},
                                   Json{{"subject", "Art"}, {"obtained", 47.5}, {"max", 50}}})}};
  for (auto &[k, v] : extra.items()) j[k] = v;
  return academic::ReportCard::fromJson(j);
}

TEST(ResultsReportCard, TableHeadingIdentityAndSummary) {
  using namespace exams;
  EXPECT_EQ(reportCardHeading(QString()), u"PROGRESS REPORT CARD"_s);
  EXPECT_EQ(reportCardHeading(u"Term 1"_s), u"PROGRESS REPORT CARD · TERM 1"_s);
  academic::SectionReportCards section;
  section.classLabel = u"Class 7-A"_s;
  section.term = u"Term 1"_s;
  EXPECT_EQ(reportCardIdentity(section, card()), u"Class 7-A · Roll 12 · Adm. 118"_s);
  // Missing parts are left out of the line, and a dash stands in when none remains.
  EXPECT_EQ(reportCardIdentity({}, academic::ReportCard::fromJson(Json::object())), u"—"_s);

  ReportCardTable t = reportCardTable(card());
  EXPECT_EQ(t.titles, (QStringList{u"Subject"_s, u"Marks"_s, u"%"_s, u"Grade"_s}));
  EXPECT_EQ(t.rows[0], (QStringList{u"Maths"_s, u"45/50"_s, u"90%"_s, u"A1"_s}));
  EXPECT_EQ(t.rows[1], (QStringList{u"Art"_s, u"47.5/50"_s, u"—"_s, u"—"_s}));
  EXPECT_EQ(t.rows[2], (QStringList{u"Overall"_s, u"92.5/100"_s, u"92.5%"_s, u"A1"_s}));
  // One named teacher is enough to add the column, which goes in at index 1 and moves the marks to
  // the right. Art and the Overall row need an empty cell there, or their values would slide under
  // the wrong titles.
  Json teacher = Json::array({Json{{"subject", "Maths"}, {"teacher", "Mr Rao"}}, Json{{"subject", "Art"}}});
  t = reportCardTable(card(Json{{"subjects", teacher}}));
  EXPECT_EQ(t.titles[1], u"Teacher"_s);
  EXPECT_EQ(t.rows[1][1], QString());
  EXPECT_EQ(t.rows[2][1], QString());

  EXPECT_EQ(reportCardResultTone(u"Pass"_s), KvTone::ok);
  EXPECT_EQ(reportCardResultTone(u"Fail"_s), KvTone::danger);
  // The result is compared with its case, so "pass" gets the neutral tone.
  EXPECT_EQ(reportCardResultTone(u"pass"_s), KvTone::neutral);
  EXPECT_EQ(reportCardSummary(card(Json{{"result", "Pass"}, {"rank", 3}, {"class_size", 42}})), u"Result: Pass   ·   Rank 3 / 42"_s);
  EXPECT_EQ(reportCardSummary(card()), QString());
  // a fail names the subjects that did not pass; the export's own texts stay as they are
  EXPECT_EQ(academic::cardFailReason(card(Json{{"result", "Fail"}})), u"Below the pass mark in Art"_s);
  // Art was named above because a missing passed flag counts as not passed. With no subjects there
  // is nothing to name, and the reason falls back to an incomplete result.
  EXPECT_EQ(academic::cardFailReason(card(Json{{"result", "Fail"}, {"subjects", Json::array()}})), u"Result incomplete"_s);
  EXPECT_EQ(academic::cardFailReason(card(Json{{"result", "Pass"}})), std::nullopt);
  EXPECT_EQ(academic::failedInOf(Json{{"failed_in", {"Maths", "EVS"}}}), (QStringList{u"Maths"_s, u"EVS"_s}));
  // Anything but an array gives an empty list; a single text is not taken as one subject.
  EXPECT_EQ(academic::failedInOf(Json{{"failed_in", "Maths"}}), QStringList());
  ReportCardView failed(u"School"_s, section, card(Json{{"result", "Fail"}}));
  auto *why = failed.findChild<QLabel *>(u"reportCardFailReason"_s);
  ASSERT_TRUE(why);
  EXPECT_EQ(why->text(), u"Below the pass mark in Art"_s);
  ReportCardView passed(u"School"_s, section, card(Json{{"result", "Pass"}}));
  // On a passed card the label is not created at all, so a search by name finds nothing.
  EXPECT_FALSE(passed.findChild<QLabel *>(u"reportCardFailReason"_s));
  // One card is titled with the student, or the word "Student" when the name is missing. Several
  // cards take the class label.
  EXPECT_EQ(reportCardsJobTitle({academic::ReportCard::fromJson(Json::object())}, section), u"Report card · Student · Term 1"_s);
  EXPECT_EQ(reportCardsJobTitle({card(), card(), card()}, section), u"Report cards · Class 7-A · Term 1"_s);
}

// A card with its co-scholastic grades keeps every line inside itself on a phone's width.
TEST(ResultsReportCard, CoScholasticGradesFitAPhonesWidth) {
  using namespace exams;
  academic::SectionReportCards section;
  section.classLabel = u"Class 7-A"_s;
  section.term = u"Term 1"_s;
  const Json grades = Json::array({Json{{"area", "Health & Physical Education"}, {"grade", "B"}},
                                   Json{{"area", "Attitude & Values"}, {"grade", "A+"}}});
  ReportCardView view(u"School"_s, section, card(Json{{"co_scholastic", grades}, {"remark", "Reads widely."}}));
  view.resize(390 - 32, 900);
  view.show();
  QCoreApplication::processEvents();
  // The height of wrapped text depends on the width, so 900 is just a start. Once shown, the card
  // takes the height it asks for at this width, or its size hint if it gives none. Events are
  // processed again because the new layout has to be in place before positions are read.
  view.resize(390 - 32, view.heightForWidth(390 - 32) > 0 ? view.heightForWidth(390 - 32) : view.sizeHint().height());
  QCoreApplication::processEvents();
  auto *area = view.findChild<QWidget *>(u"reportCardCoScholastic"_s);
  ASSERT_TRUE(area);
  const QList<QLabel *> shown = area->findChildren<QLabel *>(u"coScholasticGrade"_s);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0]->text(), u"B"_s);
  for (const QLabel *l : area->findChildren<QLabel *>()) {
    // A label's position is relative to its parent, so it is mapped to the card before the two
    // rectangles are compared.
    const QRect r(l->mapTo(&view, QPoint(0, 0)), l->size());
    EXPECT_TRUE(view.rect().contains(r)) << l->text().toStdString();
    // A label can wrap between words but not inside one, so it must be at least as wide as its
    // first word, such as "Health".
    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text().section(u' ', 0, 0))) << l->text().toStdString();
  }
  if (qEnvironmentVariableIsSet("KAVREL_CARD_PNG")) view.grab().save(qEnvironmentVariable("KAVREL_CARD_PNG"));
}

TEST(ResultsChildGrades, AssignmentTexts) {
  // The average is rounded to a whole percent, so 82.5 becomes 83.
  EXPECT_EQ(assignmentAverage(Json{{"average_percent", 82.5}}), u"83%"_s);
  EXPECT_EQ(assignmentAverage(std::nullopt), u"—"_s);
  EXPECT_EQ(assignmentAverageCaption(Json{{"scored", 1}}), u"Average of 1 scored assignment"_s);
  // The count is cut to a whole number, so 2.9 gives 2 and not 3. Just 1 takes the singular; 0 is
  // plural.
  EXPECT_EQ(assignmentAverageCaption(Json{{"scored", 2.9}}), u"Average of 2 scored assignments"_s);
  EXPECT_EQ(assignmentAverageCaption(std::nullopt), u"Average of 0 scored assignments"_s);
  EXPECT_EQ(assignmentGradeLine(Json{{"subject", ""}, {"task_type", "Quiz"}, {"source", "course"},
                                     {"submitted_at", "2025-03-05T10:00:00"}, {"is_late", true}}),
            u"Quiz · course assignment · handed in 5 Mar (late)"_s);
  // A date that cannot be read leaves its part out, and the raw text is not shown.
  EXPECT_EQ(assignmentGradeLine(Json{{"submitted_at", "soon"}}), QString());
  // The late mark carries its own leading space and does not depend on a date being there.
  EXPECT_EQ(assignmentGradeLine(Json{{"is_late", true}}), u" (late)"_s);
}

} // namespace
} // namespace kavrel::results
