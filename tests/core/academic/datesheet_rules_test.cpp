/*
 * Checks the rules that keep a subject from being sat twice in one exam, using plain JSON subjects
 * and datesheet rows with no server behind them. Subjects are told apart by normalised name and
 * not by id, so two records named alike count as one. That count becomes the cap that limits
 * adding a row and saving the sheet, and the same names decide which subjects a row may still
 * choose.
 */
#include "core/academic/datesheet_rules.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
// "Maths" and "maths " differ in case and spacing only, so these three records are two subjects.
const Json kSubjects =
    J(R"([{"id":"m","name":"Maths"},{"id":"m2","name":"maths "},{"id":"s","name":"Science"}])");

std::vector<std::string> idsOf(const Json &rows) {
  std::vector<std::string> out;
  for (const Json &r : rows)
    out.push_back(r["id"].get<std::string>());
  return out;
}
} // namespace

TEST(Datesheet, NormalisedNamesAndCap) {
  EXPECT_EQ(normSubjectName(u"  Social \t  Science "_s), u"social science"_s);
  // Nameless subjects add nothing to the cap, so a list with no usable name gives 0.
  EXPECT_EQ(datesheetSubjectCap(kSubjects), 2);
  EXPECT_EQ(datesheetSubjectCap(J(R"([{"id":1},{"id":2,"name":"  "}])")), 0);
}

TEST(Datesheet, EntryNameFromListElseStored) {
  const auto names = subjectNamesById(kSubjects);
  // The current list name wins over the one stored on the row. The stored name, trimmed, is used
  // when the id is no longer listed or the row has none.
  EXPECT_EQ(paperSubjectName({u"s"_s, u"Old name"_s}, names), u"Science"_s);
  EXPECT_EQ(paperSubjectName({u"gone"_s, u" Drawing "_s}, names), u"Drawing"_s);
  EXPECT_EQ(paperSubjectName({u""_s, u"Music"_s}, names), u"Music"_s);
}

TEST(Datesheet, FreeSubjectsKeepTheRowsOwn) {
  const QList<DatesheetEntry> rows = {{u"m"_s, u""_s}, {u"s"_s, u""_s}};
  // The last argument is the index of the row being edited, or -1 for a new one. Taking "m" also
  // removes "m2", because both are the same subject by name.
  EXPECT_EQ(idsOf(freeSubjectsFor(kSubjects, {{u"m"_s, u""_s}}, -1)), (std::vector<std::string>{"s"}));
  EXPECT_TRUE(freeSubjectsFor(kSubjects, rows, -1).empty());
  // Row 1 holds Science, so that row may still pick it while Maths stays blocked by row 0.
  EXPECT_EQ(idsOf(freeSubjectsFor(kSubjects, rows, 1)), (std::vector<std::string>{"s"}));
  EXPECT_EQ(idsOf(freeSubjectsFor(kSubjects, rows, 0)), (std::vector<std::string>{"m", "m2"}));
}

TEST(Datesheet, AddingARow) {
  const QString full =
      u"Every subject of this class is on the datesheet. Each subject is sat once in an exam."_s;
  EXPECT_EQ(addPaperProblem(kSubjects, {}, 0),
            u"This class has no subjects yet. Add its subjects under Academics first."_s);
  EXPECT_EQ(addPaperProblem(kSubjects, {{u"m"_s, u""_s}}, 2), std::nullopt);
  EXPECT_EQ(addPaperProblem(kSubjects, {{u"m"_s, u""_s}, {u"s"_s, u""_s}}, 2), full);
  const Json three =
      J(R"([{"id":"a","name":"A"},{"id":"b","name":"B"},{"id":"c","name":"C"},{"id":"d","name":"D"}])");
  // Subject D is still unused here, but three rows have reached the cap of 3, so the cap alone
  // refuses a fourth.
  EXPECT_EQ(addPaperProblem(three, {{u"a"_s, u""_s}, {u"b"_s, u""_s}, {u"c"_s, u""_s}}, 3), full);
}

TEST(Datesheet, SavingChecksRepeatsThenCount) {
  const Json subjects =
      J(R"([{"id":"e1","name":"English"},{"id":"e2","name":"english"},{"id":"h","name":"Hindi"}])");
  // The two ids differ but their names match. The sentence uses the name of the row that repeats.
  EXPECT_EQ(datesheetProblem({{u"e1"_s, u""_s}, {u"e2"_s, u""_s}}, subjects, 2),
            u"english is on the datesheet twice. Each subject is sat once in an exam."_s);
  EXPECT_EQ(datesheetProblem({{u"e1"_s, u""_s}, {u"h"_s, u""_s}}, subjects, 1),
            u"This class has 1 subject, so the datesheet can't carry 2 papers."_s);
  // Art is not in the class's list, yet its row counts as a paper: three papers against a cap of
  // 2.
  EXPECT_EQ(datesheetProblem({{u"e1"_s, u""_s}, {u"h"_s, u""_s}, {u"x"_s, u"Art"_s}}, subjects, 2),
            u"This class has 2 subjects, so the datesheet can't carry 3 papers."_s);
  // Without a cap only repeats are refused; rows without a subject take no part.
  EXPECT_EQ(datesheetProblem({{u"e1"_s, u""_s}, {u"h"_s, u""_s}, {u""_s, u"  "_s}}, subjects, 0),
            std::nullopt);
  // The row without a subject is not counted, so one paper fits a cap of 1.
  EXPECT_EQ(datesheetProblem({{u"h"_s, u""_s}, {u""_s, u""_s}}, subjects, 1), std::nullopt);
}
