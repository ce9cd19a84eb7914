// The academic list's texts, paths and bodies from a configuration and plain values.
#include "features/academics/academic_list_logic.h"
#include "features/academics/class_details_logic.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::academics {
namespace {

using kavrel::test::J;

// Null, an empty string and a missing key give the same dash, as does a year id that is not in the
// map, while a false flag still gets a word. A date is written day first and loses its time part,
// and text that is no date, such as "soon", comes back unchanged.
TEST(AcademicListLogic, ColumnTexts) {
  const QMap<QString, QString> years{{u"y1"_s, u"2026-27"_s}};
  struct Case {
    const char *key;
    const char *row;
    const char *text;
  } cases[] = {
      {"academic_year_id", R"({"academic_year_id":"y1"})", "2026-27"},
      {"academic_year_id", R"({"academic_year_id":"y9"})", "—"},
      {"code", R"({"code":null})", "—"},
      {"code", R"({"code":""})", "—"},
      {"code", R"({})", "—"},
      {"is_enabled", R"({"is_enabled":false})", "Disabled"},
      {"is_enabled", R"({"is_enabled":true})", "Enabled"},
      {"is_current", R"({"is_current":true})", "Yes"},
      {"is_elective", R"({"is_elective":false})", "No"},
      {"start_date", R"({"start_date":"2026-04-01"})", "01/04/2026"},
      {"start_date", R"({"start_date":"2026-04-01T00:00:00Z"})", "01/04/2026"},
      {"end_date", R"({"end_date":"soon"})", "soon"},
      {"total_marks", R"({"total_marks":100})", "100"},
  };
  // The expected text is read as UTF-8 because the dash is not ASCII. The key and row are printed
  // on failure, since the loop would otherwise not tell which case broke.
  for (const Case &c : cases)
    EXPECT_EQ(columnText(QString::fromLatin1(c.key), J(c.row), years), QString::fromUtf8(c.text)) << c.key << c.row;
}

TEST(AcademicListLogic, RowCardLeavesOutEmptyColumns) {
  const AcademicListConfig *classes = academicListFor(u"/academics/class"_s);
  // Stops the test here if the path has no configuration, before the pointer is dereferenced
  // below.
  ASSERT_TRUE(classes);
  // A column without a value is dropped from the details instead of showing the dash that
  // columnText gives, and the name appears only as the title.
  const RowCardText t = rowCardText(*classes, J(R"({"name":"Class 5","code":"C5","is_enabled":false})"), {});
  EXPECT_EQ(t.title, u"Class 5"_s);
  EXPECT_EQ(t.details, u"Code: C5  ·  Status: Disabled"_s);
  // With a default configuration the row's name is not picked up, so the title falls back to the
  // dash.
  AcademicListConfig bare;
  EXPECT_EQ(rowCardText(bare, J(R"({"name":"x"})"), {}).title, u"—"_s);
}

TEST(AcademicListLogic, ScopesNarrowTheListPath) {
  ScopeSelections s;
  // With no scope set the path must come back untouched.
  EXPECT_EQ(scopedListPath(u"/api/erp/subjects?limit=100"_s, s), u"/api/erp/subjects?limit=100"_s);
  setScope(s, u"academic_year_id"_s, u"y 1"_s);
  setScope(s, u"class_id"_s, u"c5"_s);
  EXPECT_EQ(scopedListPath(u"/api/erp/subjects?limit=100"_s, s), u"/api/erp/subjects?limit=100&academic_year_id=y%201&class_id=c5"_s);
  // This path has no query yet, so the first scope is joined with "?" and the next with "&".
  // Values are percent-encoded: "y 1" becomes y%201.
  EXPECT_EQ(scopedListPath(u"/api/erp/houses"_s, s), u"/api/erp/houses?academic_year_id=y%201&class_id=c5"_s);
  // An empty value takes the parameter out of the path altogether rather than sending it blank,
  // and the class scope stays.
  setScope(s, u"academic_year_id"_s, QString()); // "All"
  EXPECT_EQ(scopedListPath(u"/api/erp/subjects?limit=100"_s, s), u"/api/erp/subjects?limit=100&class_id=c5"_s);
}

TEST(AcademicListLogic, SearchMatchesAnyValue) {
  const Json row = J(R"({"name":"Mathematics","code":"MATH","total_marks":100})");
  // The search text is trimmed and case is ignored, so "  math " finds both "Mathematics" and
  // "MATH".
  EXPECT_TRUE(rowMatchesSearch(row, u"  math "_s));
  EXPECT_TRUE(rowMatchesSearch(row, u"100"_s));
  // An empty search matches, so clearing it brings back the whole list.
  EXPECT_TRUE(rowMatchesSearch(row, QString()));
  EXPECT_FALSE(rowMatchesSearch(row, u"science"_s));
}

TEST(AcademicListLogic, NumbersAndEmptyFieldsInTheBody) {
  const QList<AcademicField> fields{{.key = u"n"_s, .label = u"N"_s, .type = u"number"_s},
                                    {.key = u"r"_s, .label = u"R"_s, .type = u"number"_s},
                                    {.key = u"e"_s, .label = u"E"_s, .type = u"number"_s},
                                    {.key = u"t"_s, .label = u"T"_s},
                                    {.key = u"h"_s, .label = u"H"_s, .type = u"hidden"_s},
                                    {.key = u"s"_s, .label = u"S"_s, .type = u"select"_s}};
  // Here "e" is an empty number and "s" has no value at all; both must be left out of the body,
  // not sent as null.
  const Json values = J(R"({"n":" 12 ","r":"12.5","e":"","t":" kept ","h":"c5"})");
  // Number fields are trimmed and sent as JSON numbers, so " 12 " becomes 12, while a text field
  // keeps its spaces.
  EXPECT_EQ(submittedBody(fields, values, false), J(R"({"n":12,"r":12.5,"t":" kept ","h":"c5"})"));
  EXPECT_EQ(submittedBody(fields, values, true), J(R"({"n":12,"r":12.5,"t":" kept "})")); // no hidden key on an edit
}

TEST(AcademicListLogic, FieldMessages) {
  // Designated initializers must follow the member order of the struct, which is why min and max
  // stand before type, and required after it.
  const AcademicField marks{.key = u"m"_s, .label = u"Total Marks"_s, .min = 0, .max = 9999, .type = u"number"_s};
  const AcademicField least{.key = u"m"_s, .label = u"Order"_s, .min = 0, .type = u"number"_s};
  const AcademicField name{.key = u"name"_s, .label = u"Name"_s, .required = true};
  const AcademicField pick{.key = u"c"_s, .label = u"Class"_s, .type = u"select"_s, .required = true};
  // Spaces alone count as empty for a required field.
  EXPECT_EQ(fieldMessage(name, u"  "_s, {}), u"Name is required."_s);
  EXPECT_EQ(fieldMessage(marks, u"ten"_s, {}), u"Total Marks must be a number."_s);
  EXPECT_EQ(fieldMessage(marks, u"10000"_s, {}), u"Total Marks must be between 0 and 9999."_s);
  // Without a maximum the message names the lower bound only.
  EXPECT_EQ(fieldMessage(least, u"-1"_s, {}), u"Order must be at least 0."_s);
  EXPECT_EQ(fieldMessage(marks, QString(), {}), std::nullopt); // optional and empty
  EXPECT_EQ(fieldMessage(pick, QString(), {}), u"Class is required."_s);
  // 40 lies within 0 to 9999, so the field's own checks pass and the message handed in by the
  // caller is returned as it is.
  EXPECT_EQ(fieldMessage(marks, u"40"_s, u"Passing marks cannot be more than the total marks (30)."_s),
            u"Passing marks cannot be more than the total marks (30)."_s);
}

TEST(AcademicListLogic, ACreateCarriesTheScopesThatAreNoFields) {
  const AcademicListConfig *subjects = academicListFor(u"/academics/subject"_s);
  ASSERT_TRUE(subjects);
  ScopeSelections s{{u"academic_year_id"_s, u"y1"_s}, {u"class_id"_s, u"c5"_s}, {u"class_year_detail_id"_s, u"cy1"_s}};
  // The form supplies the year and class but not class_year_detail_id, which createBody has to
  // take from the scopes.
  const Json body = createBody(*subjects, J(R"({"name":"Art","code":"ART","academic_year_id":"y1","class_id":"c5"})"), s);
  EXPECT_EQ(qs(body.value("class_year_detail_id", "")), u"cy1"_s);
  EXPECT_EQ(qs(body.value("academic_year_id", "")), u"y1"_s);
  // outgoingBody is given no scopes, so the extra key cannot appear in its result.
  EXPECT_EQ(outgoingBody(*subjects, J(R"({"name":"Art","code":"ART"})")).count("class_year_detail_id"), 0u);
  EXPECT_EQ(queuedLabel(*subjects, J(R"({"name":"Art"})")), u"Manage Subject · Art"_s);
  EXPECT_EQ(queuedLabel(*subjects, J(R"({})")), u"Manage Subject · new entry"_s);
}

TEST(AcademicListLogic, OptionLabels) {
  // The first id is a number and must come out as text; its null last name must leave no trailing
  // space in the label.
  const Json staff = J(R"({"items":[{"id":7,"first_name":"Asha","last_name":null},{"id":"t2","first_name":"Ravi","last_name":"Rao"}]})");
  const AcademicOptions s = optionsFrom(OptionSource::staff, staff);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].id, u"7"_s);
  EXPECT_EQ(s[0].label, u"Asha"_s);
  // An empty name falls back to the year number; the session below has neither, so it gets a fixed
  // word.
  EXPECT_EQ(optionsFrom(OptionSource::classYears, J(R"({"items":[{"id":"a","name":"","year_no":2}]})"))[0].label, u"Year 2"_s);
  EXPECT_EQ(optionsFrom(OptionSource::academicYears, J(R"({"items":[{"id":"a"}]})"))[0].label, u"Session"_s);
  EXPECT_EQ(optionsFrom(OptionSource::sections, J(R"({"items":[{"id":"a","name":"B"}]})"))[0].label, u"Section B"_s);
}

TEST(ClassDetailsLogic, RowsAndTheirBody) {
  const ClassYearRow blank = ClassYearRow::blank(1);
  // Unlike submittedBody, empty counts are sent as explicit nulls. The academic year key is absent
  // when no year is given.
  EXPECT_EQ(classDetailsBody(u"c5"_s, std::nullopt, {blank}),
            J(R"({"class_id":"c5","years":[{"year_no":1,"name":"","code":"","max_internal_exam":null,)"
              R"("best_internal_count":null,"elective_subject_count":null,"is_enabled":true}]})"));
  // A year_no that is not a number falls back to 1; "II" is not read as a numeral. Counts are held
  // as text, so 3 becomes "3".
  ClassYearRow roman = ClassYearRow::fromJson(J(R"({"year_no":"II","name":"Sem 2","max_internal_exam":3,"is_enabled":false})"));
  EXPECT_EQ(roman.maxInternalExam, u"3"_s);
  const Json sent = roman.toJson();
  EXPECT_EQ(sent["year_no"], 1);
  EXPECT_EQ(sent["is_enabled"], false);
  EXPECT_EQ(qs(classDetailsBody(u"c5"_s, u"y1"_s, {})["academic_year_id"].get<std::string>()), u"y1"_s);
  // The flag is held as text too, and a row that lacks it counts as enabled.
  EXPECT_EQ(ClassYearRow::fromJson(J(R"({})")).isEnabled, u"true"_s);
}

TEST(ClassDetailsLogic, BestOfCheck) {
  ClassYearRow a = ClassYearRow::blank(1), b = ClassYearRow::blank(2);
  a.maxInternalExam = u"3"_s;
  a.bestInternalCount = u"3"_s;
  b.maxInternalExam = u"3"_s;
  b.bestInternalCount = u"4"_s;
  // Best 3 of 3 is allowed, so the limit is inclusive; 4 of 3 in the second row shows that later
  // rows are checked as well.
  EXPECT_EQ(classDetailsProblem({a}), std::nullopt);
  EXPECT_EQ(classDetailsProblem({a, b}), u"Best-of count (4) can't exceed the number of internal exams (3)."_s);
  // With no best-of count there is nothing to compare, and the row passes.
  b.bestInternalCount.clear();
  EXPECT_EQ(classDetailsProblem({a, b}), std::nullopt);
  // Twenty digits do not fit a 64-bit integer, yet the value must still be reported as too large.
  b.electiveSubjectCount = u"99999999999999999999"_s;
  EXPECT_EQ(classDetailsProblem({a, b}), u"No of Elective Subject cannot exceed 1000000000."_s);
  EXPECT_EQ(classYearRowCount(1), u"1 year/semester row"_s);
  EXPECT_EQ(classYearRowCount(2), u"2 year/semester rows"_s);
}

} // namespace
} // namespace kavrel::academics
