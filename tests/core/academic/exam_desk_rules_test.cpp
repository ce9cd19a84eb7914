// The rules under the all-subjects grid, the co-scholastic document and the teacher exam desk.
#include "core/academic/all_subjects_marks.h"
#include "core/academic/co_scholastic.h"
#include "core/academic/staff_exam_rules.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {

using kavrel::test::J;

// The key is "student|paper", as the save bodies below show by splitting it. Name and subject are
// fixed because the refusal messages quote them. A caller passes std::nullopt as max for a paper
// without a usable maximum.
GridEdit edit(const QString &key, const QString &text, std::optional<double> max = 80.0) {
  return GridEdit{key, text, u"Asha Rao"_s, u"Science"_s, max};
}

} // namespace

TEST(AllSubjectsGrid, CellsReadAsTheReplyHoldsThem) {
  // The bare 3 is not an object and is dropped, so one row remains of two elements. The rows may
  // come as a plain list or under "items"; a list under "rows" gives nothing.
  EXPECT_EQ(gridRows(J(R"([{"student_id": 1}, 3])")).size(), 1u);
  EXPECT_EQ(gridRows(J(R"({"items": [{"student_id": 1}, {"student_id": 2}]})")).size(), 2u);
  EXPECT_TRUE(gridRows(J(R"({"rows": [{}]})")).empty());
  EXPECT_EQ(gridTitle(J(R"({"student_name": "Asha Rao", "roll_no": 4})")), u"Asha Rao · Roll 4"_s);
  EXPECT_EQ(gridTitle(J(R"({"student_name": "Asha Rao"})")), u"Asha Rao"_s);
  // A maximum is shown without decimals, so 80.0 reads 80 and 80.5 rounds up to 81. Text that is
  // not a number is shown as it stands.
  EXPECT_EQ(gridCellLabel(J(R"({"subject": "Maths", "max_marks": 80.0})")), u"Maths /80"_s);
  EXPECT_EQ(gridCellLabel(J(R"({"subject": "Maths", "max_marks": 80.5})")), u"Maths /81"_s);
  EXPECT_EQ(gridCellLabel(J(R"({"subject": "Maths", "max_marks": "eighty"})")), u"Maths /eighty"_s);
  // A stored mark keeps its decimal, unlike the maximum in the label. The absent flag wins over a
  // mark stored beside it, and a cell with neither reads as empty.
  EXPECT_EQ(gridStoredText(J(R"({"marks_obtained": 45.0})")), u"45.0"_s);
  EXPECT_EQ(gridStoredText(J(R"({"marks_obtained": 45.0, "is_absent": true})")), u"AB"_s);
  EXPECT_EQ(gridStoredText(J(R"({})")), QString());
}

TEST(AllSubjectsGrid, EntriesFollowTheTypedText) {
  struct Case {
    QString typed;
    Json marks;
    bool absent;
  };
  // Typed text is trimmed and AB matches in either case. An empty cell still yields an entry, with
  // null marks and absent false, so clearing a mark is sent to the server and not skipped.
  for (const Case &c : {Case{u"ab"_s, Json(), true}, Case{u" Ab "_s, Json(), true}, Case{u"AB"_s, Json(), true},
                        Case{u" 45 "_s, Json(45), false}, Case{u"7.5"_s, Json(7.5), false}, Case{u""_s, Json(), false}}) {
    const auto bodies = gridSaveBodies({edit(u"s1|p1"_s, c.typed)});
    // ASSERT stops here on a wrong size, because the next line indexes the first body.
    ASSERT_EQ(bodies.size(), 1u);
    const Json &entry = bodies[0].body["marks"][0];
    EXPECT_EQ(entry["student_id"], Json("s1"));
    EXPECT_EQ(entry["marks_obtained"], c.marks) << qPrintable(c.typed);
    EXPECT_EQ(entry["is_absent"], Json(c.absent)) << qPrintable(c.typed);
    // Sorted keys would put "is_absent" first, so this fails if the entry stops keeping the order
    // in which its keys were added.
    EXPECT_EQ(entry.begin().key(), "student_id"); // keys in the order the server reads them
  }
}

TEST(AllSubjectsGrid, PapersGoInTheOrderFirstTouched) {
  // pB is touched first and again third. Its second edit joins the body already begun, so pB holds
  // s1 and s3 and stays ahead of pA; sorting by paper id would turn the two round.
  const auto bodies =
      gridSaveBodies({edit(u"s1|pB"_s, u"10"_s), edit(u"s2|pA"_s, u"11"_s), edit(u"s3|pB"_s, u"AB"_s)});
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].paperId, u"pB"_s);
  EXPECT_EQ(bodies[0].body["marks"].size(), 2u);
  EXPECT_EQ(bodies[0].body["marks"][1]["student_id"], Json("s3"));
  EXPECT_EQ(bodies[1].paperId, u"pA"_s);
}

TEST(AllSubjectsGrid, TheSinglePaperMarkRulesRefuseBeforeSending) {
  EXPECT_EQ(gridEditsProblem({edit(u"s1|p1"_s, u"abc"_s)}),
            u"Asha Rao: “abc” is not a mark in Science. Type a number, or type AB for absent."_s);
  // The limit comes from the edit's own max: 81 is over the default 80, while 80 itself passes in
  // the loop below.
  EXPECT_EQ(gridEditsProblem({edit(u"s1|p1"_s, u"81"_s)}), u"Asha Rao: 81 is more than the 80 marks of Science."_s);
  EXPECT_EQ(gridEditsProblem({edit(u"s1|p1"_s, u"-1"_s)}), u"Asha Rao: marks in Science can't be below 0."_s);
  // Both ends of the range are allowed, as are fractions. An empty text passes too, since it
  // clears the mark, and AB is accepted with spaces and in lower case.
  for (const QString &fine : {u"80"_s, u"0"_s, u" ab "_s, u""_s, u"7.5"_s})
    EXPECT_EQ(gridEditsProblem({edit(u"s1|p1"_s, fine)}), std::nullopt) << qPrintable(fine);
  // no usable maximum: only the number and sign are checked
  EXPECT_EQ(gridEditsProblem({edit(u"s1|p1"_s, u"500"_s, std::nullopt)}), std::nullopt);
  // the first refused cell is named, in the order touched
  EXPECT_EQ(gridEditsProblem({edit(u"s1|p1"_s, u"10"_s), GridEdit{u"s2|p2"_s, u"x"_s, u"Bilal"_s, u"Hindi"_s, 50.0}}),
            u"Bilal: “x” is not a mark in Hindi. Type a number, or type AB for absent."_s);
}

TEST(CoScholastic, TermsAddTheSchoolsOwnOnce) {
  // "Term 2" is already one of the four fixed terms, the missing and the empty term add nothing,
  // and "Pre-board" occurs twice but is listed once, after the fixed ones.
  const std::vector<Json> exams{J(R"({"exam_term": "Term 2"})"), J(R"({"exam_term": "Pre-board"})"), J(R"({})"),
                                J(R"({"exam_term": ""})"), J(R"({"exam_term": "Pre-board"})")};
  EXPECT_EQ(coScholasticTerms(exams),
            (QStringList{u"Term 1"_s, u"Term 2"_s, u"Term 3"_s, u"Annual"_s, u"Pre-board"_s}));
}

TEST(CoScholastic, GroupReadsAsTextsAndMissingLevelsGiveNone) {
  // A group is found under "section::term". Grades come back as texts, so the number 5 becomes
  // "5", and a student stored as null becomes an empty object that callers can index like the
  // others.
  const Json stored = J(R"({"value": {"byGroup": {"s1::Term 1": {"st1": {"Discipline": "A", "Art Education": 5},
                                                                   "st2": null}}}})");
  EXPECT_EQ(coScholasticGroup(stored, u"s1"_s, u"Term 1"_s),
            J(R"({"st1": {"Discipline": "A", "Art Education": "5"}, "st2": {}})"));
  // Each text breaks off at a different level: no value, a value that is a list, a byGroup that is
  // a number. All give an empty object, as does having no stored document at all.
  for (const char *none : {R"({})", R"({"value": []})", R"({"value": {"byGroup": 3}})"})
    EXPECT_EQ(coScholasticGroup(J(none), u"s1"_s, u"Term 1"_s), Json::object()) << none;
  EXPECT_EQ(coScholasticGroup(std::nullopt, u"s1"_s, u"Term 1"_s), Json::object());
}

TEST(CoScholastic, SavingTouchesOnlyItsOwnGroup) {
  // The section being saved is s1. The s2 group and the "note" key stand for data that belongs to
  // others and must come through the save unchanged.
  const Json stored = J(R"({"value": {"note": 1, "byGroup": {"s2::Term 1": {"x": {"Discipline": "B"}},
                                                             "s1::Term 1": {"gone": {"Discipline": "C"}}}}})");
  // st2 has no grades and st3 has just a blank one, so neither may appear in the saved group.
  const Json grades = J(R"({"st1": {"Discipline": "A+"}, "st2": {}, "st3": {"Art Education": ""}})");
  // The result is the inner document, with byGroup at its top; the "value" wrapper of the stored
  // reply is not part of it.
  const Json doc = coScholasticDocument(stored, u"s1"_s, u"Term 1"_s, grades);
  EXPECT_EQ(doc["note"], Json(1));
  EXPECT_EQ(doc["byGroup"]["s2::Term 1"], J(R"({"x": {"Discipline": "B"}})"));
  // a student who left the section keeps his grades; students without grades are left out
  EXPECT_EQ(doc["byGroup"]["s1::Term 1"], J(R"({"gone": {"Discipline": "C"}, "st1": {"Discipline": "A+"}})"));
  // nothing stored yet: the document starts empty
  EXPECT_EQ(coScholasticDocument(std::nullopt, u"s1"_s, u"Annual"_s, J(R"({})")), J(R"({"byGroup": {"s1::Annual": {}}})"));
}

TEST(StaffExamDesk, OwnSectionsAndTheExamsThatCount) {
  const std::vector<Json> timetable{J(R"({"section_id": "5A"})"), J(R"({"section_id": 66})"), J(R"({})")};
  const std::vector<Json> sections{J(R"({"id": "7C", "class_teacher_id": "t1"})"), J(R"({"id": "5B", "class_teacher_id": "t2"})")};
  // Timetable sections come first, with the number 66 turned into text and the row without a
  // section skipped. 7C follows because t1 is its class teacher; 5B belongs to t2 and stays out.
  EXPECT_EQ(ownSectionIds(timetable, sections, u"t1"_s), (QStringList{u"5A"_s, u"66"_s, u"7C"_s}));
  // Without a staff id no class teacher can match, so sections that do have one add nothing.
  EXPECT_EQ(ownSectionIds({}, sections, std::nullopt), QStringList());
  const std::vector<Json> exams{J(R"({"id": 1, "section_id": "5A"})"), J(R"({"id": 2, "section_id": "5B"})"),
                                J(R"({"id": 3, "class_id": "c5"})"), J(R"({"id": 4, "class_id": "c8"})"),
                                J(R"({"id": 5})")};
  // An exam counts by its section or by its class. Exam 1 matches 5A and exam 3 matches c5; 2 and
  // 4 name others, and 5 names neither.
  const auto mine = teacherExams(exams, {u"5A"_s}, {u"c5"_s});
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0]["id"], Json(1));
  EXPECT_EQ(mine[1]["id"], Json(3));
  EXPECT_EQ(teacherExams(exams, {}, {}).size(), 5u); // no own sections: every exam read
}

TEST(StaffExamDesk, StatusLineAndChipFollowTheDevicesDay) {
  const QDate today(2026, 3, 10);
  struct Case {
    const char *exam;
    const char *status;
    const char *chip;
  };
  // An exam ending today is still upcoming; it completes the day after. With no end date the start
  // stands in for it, and an unreadable date counts as none. Once completed, the chip tells the
  // result status where there is one.
  for (const Case &c : {Case{R"({"end_date": "2026-03-09"})", "Completed", "Completed"},
                        Case{R"({"end_date": "2026-03-10"})", "Upcoming", "Scheduled"},
                        Case{R"({})", "Unscheduled", "No date"},
                        Case{R"({"start_date": "soon"})", "Unscheduled", "No date"},
                        Case{R"({"start_date": "2026-03-01", "end_date": "2026-03-02", "result_status": "draft"})",
                             "Completed", "Marks in"},
                        Case{R"({"start_date": "2026-03-01", "result_status": "published"})", "Completed", "Published"}}) {
    EXPECT_EQ(staffExamStatus(J(c.exam), today), QString::fromUtf8(c.status)) << c.exam;
    EXPECT_EQ(staffExamChip(J(c.exam), today).text, QString::fromUtf8(c.chip)) << c.exam;
  }
  // Equal start and end dates are shown once.
  EXPECT_EQ(staffExamLine(J(R"({"start_date": "2026-03-03", "end_date": "2026-03-03", "exam_type": "unit_test"})")),
            u"3 Mar · Unit Test"_s);
  EXPECT_EQ(staffExamLine(J(R"({"start_date": "2026-03-03", "end_date": "2026-03-07", "exam_type": "mid_term",
                                "exam_term": "Term 1"})")),
            u"3 Mar – 7 Mar · Mid Term · Term 1"_s);
  // The line takes its date from the start, so an end date alone reads "No date". An unknown type
  // keeps its small letters and merely swaps underscores for spaces.
  EXPECT_EQ(staffExamLine(J(R"({"end_date": "2026-03-07", "exam_type": "class_quiz"})")), u"No date · class quiz"_s);
  // a kind the desk offers no new exam of still reads as a word
  EXPECT_EQ(staffExamLine(J(R"({"start_date": "2026-03-03", "exam_type": "internal"})")), u"3 Mar · Internal"_s);
  // The month tile compares the year as well, so March 2025 is not this month in March 2026. An
  // undated exam does not fall into the upcoming tile either.
  EXPECT_TRUE(examInTile(J(R"({"start_date": "2026-03-20"})"), ExamTile::month, today));
  EXPECT_FALSE(examInTile(J(R"({"start_date": "2025-03-20"})"), ExamTile::month, today));
  EXPECT_FALSE(examInTile(J(R"({})"), ExamTile::upcoming, today));
  // A mark sheet turns on its single exam_date by the same rule: yesterday is completed, today is
  // still upcoming.
  EXPECT_EQ(markSheetChip(J(R"({"exam_date": "2026-03-09"})"), today).text, u"Completed"_s);
  EXPECT_EQ(markSheetChip(J(R"({"exam_date": "2026-03-10"})"), today).text, u"Upcoming"_s);
  EXPECT_EQ(markSheetChip(J(R"({})"), today).text, u"Unscheduled"_s);
}
