/*
 * Pins how staff text turns into employee records along two paths. planStaffUpload takes CSV with
 * a header, the employee codes and e-mails already in use and a number for generated codes; it
 * answers with one file-level error or with rows that carry a body or a problem.
 * staffImportPayloads takes headerless lines, demands less of them, and numbers people on from the
 * roll.
 */
#include "features/hr/staff_import_rules.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::hr;

namespace {

const QString full = u"Name, Email, Phone, Department, Designation, Employee Code. "_s;

// Turns "no error" into a null QString, which compares equal to an empty one, so a plan that
// wrongly succeeds fails the text comparison.
QString plannedError(const QString &text) {
  return planStaffUpload(text, {}, {}, 42).error.value_or(QString());
}

} // namespace

TEST(StaffUpload, FileLevelErrors) {
  // Lines of spaces or bare commas count as blank, so this is an empty file and not a bad header.
  EXPECT_EQ(plannedError(u"\n  \n,,\n"_s), u"The file is empty."_s);
  // Name and Email alone get past the header check, although the message for a missing column
  // lists six.
  EXPECT_EQ(plannedError(u"Name,Email\n"_s), u"No employee rows found under the header."_s);
  EXPECT_EQ(
      plannedError(u"Name,E-mail\nA,a@b.co\n"_s),
      u"Missing mandatory column: Email. The header row must include Name, Email, Phone, Department, Designation, Employee Code."_s);
  EXPECT_EQ(plannedError(u"Phone\n9876543210\n"_s).left(37), u"Missing mandatory columns: Name, Emai"_s);
}

TEST(StaffUpload, EveryRowIsCheckedAndOnlyGoodRowsGetABody) {
  // Header names match in any order, case and padding; the unknown Notes column is ignored, and
  // Department and Designation may be absent.
  const QString csv = u" email , NAME ,Phone,Notes,Employee Code\n"_s
                      u"asha@school.in,Asha  Devi Rao,+91 98765 43210,x,\n"
                      u"\n"
                      u"bad-mail,,12345,,T1\n"
                      u"ASHA@school.in,Ravi,,,t1\n"
                      u"old@school.in,Old Hand,,,E001\n"
                      u"\"meena@school.in\",\"Meena, K\",9876543210,,T9\n"_s;
  const StaffUploadPlan plan = planStaffUpload(csv, {u"e001"_s}, {u"old@school.in"_s}, 1700000000000);
  ASSERT_FALSE(plan.error);
  ASSERT_EQ(plan.rows.size(), 5u);
  // a blank line does not shift the numbering
  EXPECT_EQ(plan.rows[0].row, 2);
  // bad-mail stands on the fourth physical line, but blank lines are not counted: header 1, Asha
  // 2, bad-mail 3.
  EXPECT_EQ(plan.rows[1].row, 3);
  ASSERT_TRUE(plan.rows[0].body);
  // With no code given, one is built from the passed number and the row. The name splits at its
  // first gap, and the missing designation becomes Teacher.
  EXPECT_EQ(*plan.rows[0].body, (Json{{"employee_no", "IMP-1700000000000-2"},
                                      {"first_name", "Asha"},
                                      {"last_name", "Devi Rao"},
                                      {"email", "asha@school.in"},
                                      {"phone", "+91 98765 43210"},
                                      {"designation", "Teacher"},
                                      {"status", "active"},
                                      {"profile", {{"department", ""}, {"source", "bulk-upload"}}}}));
  EXPECT_FALSE(plan.rows[1].body);
  EXPECT_EQ(plan.rows[1].name, u"—"_s);
  // Problems are gathered, not cut off at the first. An empty phone is no problem, as the next two
  // rows show.
  EXPECT_EQ(plan.rows[1].problem, u"Name is required; Invalid email “bad-mail”; Invalid phone “12345”"_s);
  // the refused row still claims its code; the e-mail is a duplicate whatever its case
  EXPECT_EQ(plan.rows[2].problem,
            u"Duplicate email “ASHA@school.in” in this file; Duplicate employee code “t1” in this file"_s);
  EXPECT_EQ(plan.rows[3].problem,
            u"Email “old@school.in” already belongs to an employee; Employee code “E001” already exists"_s);
  ASSERT_TRUE(plan.rows[4].body);
  EXPECT_EQ((*plan.rows[4].body)["first_name"], "Meena,");
  EXPECT_EQ((*plan.rows[4].body)["last_name"], "K");
  EXPECT_EQ((*plan.rows[4].body)["employee_no"], "T9");
}

TEST(StaffUpload, QuickLinesNumberOnFromTheRoll) {
  const auto member = [](const char *no) {
    StaffRecord s;
    s.employeeNo = QString::fromLatin1(no);
    return s;
  };
  EXPECT_EQ(nextEmpNumber({}), 1001);
  // The 2025 inside TCH-2025-001 beats 1005, and "none" adds nothing, so the next number is 2026.
  EXPECT_EQ(nextEmpNumber({member("TCH-2025-001"), member("EMP-1005"), member("none")}), 2026);
  // Columns go by position: name, department, designation, phone, e-mail; anything after is
  // dropped.
  const auto bodies = staffImportPayloads(
      u"Kavya Menon, Science\n\n  Ravi , , Clerk, 98765, ravi@x.in, extra\n"_s, {member("EMP-1005")});
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(
      bodies[0],
      (Json{{"employee_no", "EMP-1006"},
            {"first_name", "Kavya"},
            {"last_name", "Menon"},
            {"email", nullptr},
            {"phone", nullptr},
            {"designation", "Teacher"},
            {"status", "active"},
            {"profile", {{"department", "Science"}, {"role", "Teacher"}, {"displayStatus", "Active"}}}}));
  // The blank line between the two people uses up no number.
  EXPECT_EQ(bodies[1]["employee_no"], "EMP-1007");
  EXPECT_EQ(bodies[1]["last_name"], nullptr);
  // Five digits pass here, while the CSV path refuses "12345".
  EXPECT_EQ(bodies[1]["phone"], "98765");
  EXPECT_EQ(bodies[1]["designation"], "Clerk");
}
