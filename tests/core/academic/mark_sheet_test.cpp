/*
 * Covers two editors that turn typed text into request bodies: the mark sheet and the datesheet.
 * In both, loaded JSON becomes editable rows, a problem function returns the first sentence that
 * blocks saving or nothing, and a body function converts the text to numbers or nulls. The tests
 * pin how blanks, stray spaces and values of the wrong type come through each step.
 */
#include "core/academic/datesheet_rows.h"
#include "core/academic/mark_sheet.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
} // namespace

TEST(MarkSheet, MaximumAndRows) {
  // The maximum may arrive as a number or as numeric text with spaces around it. Anything else
  // gives no maximum instead of 0, which would make every positive mark too high.
  EXPECT_EQ(markSheetMax(J(R"({"paper": {"max_marks": 80}})")), 80.0);
  EXPECT_EQ(markSheetMax(J(R"({"paper": {"max_marks": " 72.5 "}})")), 72.5);
  for (const char *none : {R"({})", R"({"paper": {}})", R"({"paper": {"max_marks": "eighty"}})", R"(null)",
                           // a paper that is not a map reads as missing, it does not fail
                           R"({"paper": [80]})", R"({"paper": "80"})"})
    EXPECT_EQ(markSheetMax(J(none)), std::nullopt) << none;
  // Entries that are not objects (7 and "x") are skipped, leaving two rows. The key is taken from
  // id, or from student_id where there is no id.
  const auto rows = markSheetRows(J(R"({"rows": [{"id": 1}, 7, "x", {"student_id": "s2"}]})"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(markRowKey(rows[0]), u"1"_s);
  EXPECT_EQ(markRowKey(rows[1]), u"s2"_s);
  EXPECT_TRUE(markSheetRows(J(R"({"rows": "none"})")).empty());
}

TEST(MarkSheet, StoredMarkText) {
  // Whole numbers lose their decimal part, stored text passes unchanged and null becomes empty.
  EXPECT_EQ(markText(Json(45.0)), u"45"_s);
  EXPECT_EQ(markText(Json(7.5)), u"7.5"_s);
  EXPECT_EQ(markText(Json("AB")), u"AB"_s);
  EXPECT_EQ(markText(Json()), QString());
}

TEST(MarkSheet, BodySendsEveryRowAsTyped) {
  // Each line holds key, name, typed mark, absent flag and remarks. The spaces are there on
  // purpose, to show that they are trimmed on sending.
  const std::vector<MarkLine> lines{{u"a"_s, u"Asha"_s, u" 45 "_s, false, u"  good  "_s},
                                    {u"b"_s, u"Bilal"_s, u"7.5"_s, false, u"   "_s},
                                    {u"c"_s, u"Chitra"_s, u"60"_s, true, {}},
                                    {u"d"_s, u"Dev"_s, u"   "_s, false, {}}};
  // Asha, Bilal and the absent Chitra count as marked; Dev's mark is only spaces, so he does not.
  EXPECT_EQ(markedCount(lines), 3);
  const Json marks = marksBody(lines)["marks"];
  ASSERT_EQ(marks.size(), 4u);
  // The type needs its own check, because Json compares 45 and 45.0 as equal and the next line
  // would pass for either.
  EXPECT_TRUE(marks[0]["marks_obtained"].is_number_integer());
  EXPECT_EQ(marks[0]["marks_obtained"], Json(45));
  EXPECT_EQ(marks[0]["remarks"], Json("good"));
  EXPECT_EQ(marks[1]["marks_obtained"], Json(7.5));
  EXPECT_TRUE(marks[1]["remarks"].is_null());
  EXPECT_EQ(marks[2]["is_absent"], Json(true));
  EXPECT_TRUE(marks[2]["marks_obtained"].is_null()); // absent: the kept 60 is not sent
  // A blank mark is sent as null and the row is still included, so all four students are in the
  // body.
  EXPECT_TRUE(marks[3]["marks_obtained"].is_null());
  // A blank mark does not block saving.
  EXPECT_EQ(marksProblem(lines, 80, u"Science"_s), std::nullopt);
}

TEST(MarkSheet, RefusesWhatWouldBeStoredWrongly) {
  struct Case {
    QString mark;
    const char *sentence;
  };
  const Case cases[] = {
      {u"4o"_s, "Bilal: “4o” is not a mark in Science. Type a number, or tick Absent."},
      {u"81"_s, "Bilal: 81 is more than the 80 marks of Science."},
      {u"-2"_s, "Bilal: marks in Science can't be below 0."},
      {u"inf"_s, "Bilal: “inf” is not a mark in Science. Type a number, or tick Absent."},
  };
  // Asha's valid 50 comes first, so the sentence has to name the row that is wrong and not simply
  // the first one.
  for (const Case &c : cases) {
    const std::vector<MarkLine> lines{{u"a"_s, u"Asha"_s, u"50"_s, false, {}}, {u"b"_s, u"Bilal"_s, c.mark, false, {}}};
    EXPECT_EQ(marksProblem(lines, 80, u"Science"_s), QString::fromUtf8(c.sentence)) << c.mark.toStdString();
  }
  // an absent row is never checked: its mark is not sent
  EXPECT_EQ(marksProblem({{u"b"_s, u"Bilal"_s, u"abc"_s, true, {}}}, 80, u"Science"_s), std::nullopt);
  // A mark equal to the maximum is allowed.
  EXPECT_EQ(marksProblem({{u"b"_s, u"Bilal"_s, u"80"_s, false, {}}}, 80, u"Science"_s), std::nullopt);
}

TEST(DatesheetRows, LoadedRowsDropIdsAndBodyNumbersPositions) {
  // Only known fields are carried over, and marks missing from the loaded row start at 100 and 33.
  const Json row = datesheetRowFrom(J(R"({"id": 9, "subject_id": 3, "paper_date": "2027-01-18T00:00:00",
                                         "start_time": "14:30:00", "extra": 1})"));
  EXPECT_FALSE(row.contains("id"));
  EXPECT_FALSE(row.contains("extra"));
  EXPECT_EQ(row["max_marks"], Json(100));
  EXPECT_EQ(row["pass_marks"], Json(33));
  EXPECT_EQ(dayPart(row["paper_date"]), u"2027-01-18"_s);
  EXPECT_EQ(hourMinute(row["start_time"]), u"14:30"_s);

  Json second = newDatesheetRow();
  second["subject_name"] = "Hindi";
  second["max_marks"] = "80.5";
  second["pass_marks"] = "";
  // Positions come from the order of the list, starting at 0. The typed "80.5" is sent as a number
  // and an empty pass mark as 0.
  const Json body = datesheetBody({row, second});
  EXPECT_EQ(body[0]["position"], Json(0));
  EXPECT_EQ(body[1]["position"], Json(1));
  EXPECT_EQ(body[1]["max_marks"], Json(80.5));
  EXPECT_EQ(body[1]["pass_marks"], Json(0));

  // The maximum must be a number before pass marks are compared with it, so "eighty" is reported
  // first. Once it is "20", the pass mark of 30 is too high. The subject is trimmed for the
  // sentence.
  Json bad = newDatesheetRow();
  bad["subject_name"] = " Maths ";
  bad["max_marks"] = "eighty";
  bad["pass_marks"] = "30";
  EXPECT_EQ(datesheetRowProblem(bad, {}, u"2026-12-01"_s), u"Maths: max marks must be a number"_s);
  bad["max_marks"] = "20";
  EXPECT_EQ(datesheetRowProblem(bad, {}, u"2026-12-01"_s), u"Maths: pass marks can't exceed max marks."_s);
  EXPECT_EQ(datesheetRowProblem(newDatesheetRow(), {}, u"2026-12-01"_s), u"Every paper needs a subject."_s);
  // The second argument is the date the row was loaded with and the third is today. A past date is
  // refused only if it differs from the loaded one, so an old paper can still be edited.
  Json past = second;
  past["paper_date"] = "2026-11-30";
  EXPECT_EQ(datesheetRowProblem(past, {}, u"2026-12-01"_s), u"Hindi: that date has passed. Pick today or a later date."_s);
  EXPECT_EQ(datesheetRowProblem(past, u"2026-11-30"_s, u"2026-12-01"_s), std::nullopt); // unchanged since loaded
}
