// The staff and student import kinds: dates, genders, the student row check and the bodies.
#include "features/imports/import_runs.h"
#include "features/imports/import_specs.h"
#include "core/values/clock.h"

#include <QSet>

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

TEST(ImportKinds, DatesOfBirthInEveryWrittenForm) {
  // Three outcomes are kept apart: an ISO date for text that can be read, nullopt for text that is
  // refused, and an empty string for a blank cell, which is no error. Slashed dates are read day
  // first, so 04/18/2012 asks for month 18 and is refused. Day numbers count from 1899-12-30,
  // which makes 45000 the 2023-03-15 below; 5000 would fall in 1913 but is refused for its four
  // digits.
  const std::vector<std::pair<QString, std::optional<QString>>> cases{
      {u"2012-4-8"_s, u"2012-04-08"_s},        {u"2012-04-18T10:00"_s, u"2012-04-18"_s}, {u"2012-04-18 09:00"_s, u"2012-04-18"_s},
      {u"18/04/2012"_s, u"2012-04-18"_s},      {u"18-4-2012"_s, u"2012-04-18"_s},        {u"04/18/2012"_s, std::nullopt},
      {u"18 Apr 2012"_s, u"2012-04-18"_s},     {u"18-April-2012"_s, u"2012-04-18"_s},    {u"18 April, 2012"_s, u"2012-04-18"_s},
      {u"18 Foo 2012"_s, std::nullopt},        {u"45000"_s, u"2023-03-15"_s},            {u"2012"_s, std::nullopt},
      {u"29/02/2023"_s, std::nullopt},         {u"29/02/2024"_s, u"2024-02-29"_s},       {u"1899-01-01"_s, std::nullopt},
      {u"2101-01-01"_s, std::nullopt},         {u"  "_s, QString()},                     {u"soon"_s, std::nullopt},
      // day numbers only within the years the written forms allow; four digits are a year
      {u"73415"_s, u"2100-12-31"_s},           {u"73416"_s, std::nullopt},               {u"120000"_s, std::nullopt},
      {u"5000"_s, std::nullopt}};
  for (const auto &[text, expected] : cases) EXPECT_EQ(normalizeUploadDob(text), expected) << text.toStdString();
}

TEST(ImportKinds, GendersAndTheStudentRowCheck) {
  EXPECT_EQ(normalizeUploadGender(u"F"_s), u"female"_s);
  EXPECT_EQ(normalizeUploadGender(u" girl "_s), u"female"_s);
  EXPECT_EQ(normalizeUploadGender(u"Others"_s), u"other"_s);
  EXPECT_EQ(normalizeUploadGender(u"boy"_s), u"male"_s);
  // A blank gender gives nullopt and an unknown one gives "invalid", so the row check can complain
  // about "x" without complaining about an empty cell.
  EXPECT_EQ(normalizeUploadGender(u""_s), std::nullopt);
  EXPECT_EQ(normalizeUploadGender(u"x"_s), u"invalid"_s);
  std::vector<NamedRow> rows(4);
  rows[0] = {{u"Name"_s, u"Asha"_s}, {u"Admission No"_s, u"ADM-1"_s}};
  rows[1] = {{u"Name"_s, u""_s}, {u"DOB"_s, u"31/02/2012"_s}, {u"Gender"_s, u"x"_s}, {u"Phone"_s, u"12345"_s}, {u"Admission No"_s, u"adm-1"_s}};
  rows[2] = {{u"Name"_s, u"Ravi"_s}, {u"Admission No"_s, u"Adm-1"_s}, {u"Phone"_s, u"+91 98450 12345"_s}};
  rows[3] = {{u"Name"_s, u"Zoya"_s}};
  // The second argument is the sheet row number of rows[0], so rows[1] is reported as row 3.
  // Admission numbers are compared without regard to case, and each repeat points back to the
  // first use on row 2. The spaced +91 phone passes, and Zoya's missing admission number is not a
  // problem.
  const QStringList problems = checkStudentRows(rows, 2);
  ASSERT_EQ(problems.size(), 2);
  // All problems of one row are joined into a single line, in a fixed order, so a row yields at
  // most one entry however much is wrong with it.
  EXPECT_EQ(problems[0], u"Row 3: Name is required; DOB \"31/02/2012\" is not a valid date (use YYYY-MM-DD); Gender \"x\" must be "
                         u"Male, Female or Other; Phone \"12345\" is not a valid 10-digit mobile number; Admission No \"adm-1\" is "
                         u"repeated (also on row 2)."_s);
  EXPECT_EQ(problems[1], u"Row 4: Admission No \"Adm-1\" is repeated (also on row 2)."_s);
}

// A year typed alone and a day number far from any birth date were once sent as 1905-07-04 and
// 2228-07-18; now the row is refused with its number and what is wrong.
TEST(ImportKinds, ImplausibleDatesOfBirthAreRefusedWithTheRow) {
  std::vector<NamedRow> rows(3);
  rows[0] = {{u"Name"_s, u"Asha"_s}, {u"DOB"_s, u"2012"_s}};
  rows[1] = {{u"Name"_s, u"Ravi"_s}, {u"DOB"_s, u"120000"_s}};
  rows[2] = {{u"Name"_s, u"Zoya"_s}, {u"DOB"_s, u"45000"_s}};
  // The two refusals have their own wording, and 45000 in the third row passes because it lands in
  // 2023.
  EXPECT_EQ(checkStudentRows(rows, 2),
            (QStringList{u"Row 2: DOB \"2012\" is a year, not a date (use YYYY-MM-DD)."_s,
                         u"Row 3: DOB \"120000\" is a spreadsheet day number outside 1900 to 2100 (use YYYY-MM-DD)."_s}));
  // The body builder does not rely on the row check having run: a date it cannot accept goes out
  // as null, not as the typed text.
  EXPECT_TRUE(uploadStudentBody(rows[0], 2, {}, 1)["date_of_birth"].is_null());
}

// Two imports in one millisecond (or under a clock that stands still) once made the same
// STU- and IMP- codes for their rows, and the server refused the second as a duplicate.
TEST(ImportKinds, MadeUpCodesOfTwoImportsNeverMeet) {
  // With the clock held still, importStamp has to tell the two imports apart by itself.
  Clock::setForTest(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
  const NamedRow row{{u"Name"_s, u"Asha"_s}};
  const QStringList staff{u"Kavya"_s, u"k@school.in"_s};
  QSet<std::string> codes;
  for (int import = 0; import < 2; ++import) {
    const qint64 stamp = importStamp();
    for (int r = 0; r < 3; ++r) {
      codes.insert(uploadStudentBody(row, 2 + r, {}, stamp)["admission_no"].get<std::string>());
      codes.insert((*staffImportBody(staff, r, stamp))["employee_no"].get<std::string>());
    }
  }
  Clock::reset();
  // Two imports of three rows, each giving one student and one staff code, make 2 x 3 x 2 = 12.
  // The set drops duplicates, so one repeated code would lower the size.
  EXPECT_EQ(codes.size(), 12);
}

TEST(ImportKinds, StudentAndStaffBodies) {
  const NamedRow row{{u"Name"_s, u"Asha  Devi Rao"_s}, {u"Gender"_s, u"girl"_s}, {u"DOB"_s, u"18/04/2012"_s}, {u"Phone"_s, u"9845012345"_s}};
  const ImportPlacement placed{{u"session"_s, u"2026-27"_s}, {u"feePlan"_s, u"REGULAR"_s}, {u"className"_s, u"Class 5"_s}, {u"sectionId"_s, u"s1"_s}};
  const Json body = uploadStudentBody(row, 7, placed, 1);
  EXPECT_TRUE(QString::fromStdString(body["admission_no"].get<std::string>()).startsWith(u"STU-"_s));
  // Without an admission number in the row, the made-up code ends in the row number passed in,
  // here 7.
  EXPECT_TRUE(QString::fromStdString(body["admission_no"].get<std::string>()).endsWith(u"-7"_s));
  // The first word becomes the first name and the rest the last name, with the double space
  // reduced to one.
  EXPECT_EQ(body["last_name"], "Devi Rao");
  EXPECT_EQ(body["gender"], "female");
  EXPECT_EQ(body["date_of_birth"], "2012-04-18");
  EXPECT_TRUE(body["roll_no"].is_null());
  EXPECT_EQ(body["section_id"], "s1");
  EXPECT_EQ(body["profile"]["className"], "Class 5");
  EXPECT_EQ(body["profile"]["uploaded"], true);
  // A gender the import cannot read is sent as null, never as the word "invalid".
  EXPECT_TRUE(uploadStudentBody({{u"Name"_s, u"Asha"_s}, {u"Gender"_s, u"x"_s}}, 1, {}, 1)["gender"].is_null());

  EXPECT_EQ(staffImportBody({u"Kavya"_s, u"kavya@school"_s}, 0, 1), std::nullopt); // no full stop after the at sign
  EXPECT_EQ(staffImportBody({u""_s, u"a@b.c"_s}, 0, 1), std::nullopt);
  // Staff cells are read by position, not by heading. Blank cells become null for the phone,
  // "Teacher" for the designation and an empty string for the department.
  const std::optional<Json> staff = staffImportBody({u"Kavya Menon"_s, u"k@school.in"_s, u""_s, u""_s, u""_s, u""_s}, 3, 1);
  ASSERT_TRUE(staff);
  EXPECT_TRUE(QString::fromStdString((*staff)["employee_no"].get<std::string>()).startsWith(u"IMP-"_s));
  EXPECT_TRUE(QString::fromStdString((*staff)["employee_no"].get<std::string>()).endsWith(u"-3"_s));
  EXPECT_TRUE((*staff)["phone"].is_null());
  EXPECT_EQ((*staff)["designation"], "Teacher");
  EXPECT_EQ((*staff)["profile"], (Json{{"department", ""}}));
  EXPECT_EQ(importSpecs().size(), 3u);
}

} // namespace
} // namespace kavrel
