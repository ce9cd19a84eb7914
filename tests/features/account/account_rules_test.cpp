// The password rules and what the profile shows for each role.
#include "features/account/password_rules.h"
#include "features/account/profile_view.h"

#include <gtest/gtest.h>

namespace kavrel::account {
namespace {

// Each row gives current, new and repeated password with the first problem expected; nullopt means
// accepted. The lengths sit on both sides of the limits: 7 fails and 8 passes, 128 passes and 129
// fails. In the first row the empty confirmation also differs from the new password, so that row
// fixes the order too: empty fields are reported before a mismatch.
TEST(PasswordRules, SheetRuleGivesTheFirstProblem) {
  const QString p8 = u"abcdefgh"_s, p128(128, u'x'), p129(129, u'x');
  struct Case {
    QString current, next, confirm;
    std::optional<QString> want;
  };
  const Case cases[] = {
      {u"old"_s, p8, u""_s, u"Fill in all password fields."_s},
      {u"old"_s, u"abcdefg"_s, u"abcdefg"_s, u"The new password needs at least 8 characters."_s},
      {u"old"_s, p8, p8, std::nullopt},
      {u"old"_s, p128, p128, std::nullopt},
      {u"old"_s, p129, p129, u"The new password can be at most 128 characters."_s},
      {p8, p8, p8, u"The new password must be different from the current one."_s},
      {u"old"_s, p8, u"abcdefgX"_s, u"New passwords do not match."_s},
  };
  // The length of the new password is printed on failure to help find the row, though several rows
  // share length 8.
  for (const Case &c : cases) EXPECT_EQ(newPasswordProblem(c.current, c.next, c.confirm), c.want) << c.next.size();
}

TEST(PasswordRules, SettingsFormRuleIsLooser) {
  const QString long129(129, u'x');
  EXPECT_EQ(passwordChangeProblem(u""_s, u"abcdefgh"_s, u"abcdefgh"_s), u"Enter your current password."_s);
  // An empty new password is reported as too short here, where the sheet asks for all fields to be
  // filled in.
  EXPECT_EQ(passwordChangeProblem(u"old"_s, u""_s, u""_s), u"New password must be at least 8 characters."_s);
  EXPECT_EQ(passwordChangeProblem(u"old"_s, u"abcdefgh"_s, u"abcdefgi"_s), u"New passwords don't match."_s);
  // One value in all three fields breaks two of the sheet's rules, the 128 limit and the need to
  // differ from the current password, yet this form accepts it.
  EXPECT_EQ(passwordChangeProblem(long129, long129, long129), std::nullopt);
}

TEST(PasswordRules, WhoSignsInAgain) {
  for (const char *r : {"parent", "teacher", "staff", "hr", "accountant", "librarian"})
    EXPECT_TRUE(signsOutAfterPasswordChange(QString::fromLatin1(r))) << r;
  // The empty role belongs to the group that stays signed in.
  for (const char *r : {"principal", "student", "superadmin", ""})
    EXPECT_FALSE(signsOutAfterPasswordChange(QString::fromLatin1(r))) << r;
}

// Finds the first row with this exact section title and label. The "<absent>" marker keeps a row
// that isn't there apart from a row that is there and shows a dash for an empty value.
QString valueOf(const ProfileView &v, const QString &section, const QString &label) {
  for (const ProfileSection &s : v.sections)
    if (s.title == section)
      for (const ProfileRow &r : s.rows)
        if (r.first == label) return r.second;
  return u"<absent>"_s;
}

TEST(ProfileView, PrincipalWithoutStaffRecord) {
  const ProfileSessionFacts facts{u"principal"_s, u"Asha Rao"_s, u"Asha@School.IN"_s, u"Green Valley"_s, 1};
  // With no record read, the name and e-mail come from the session facts, the e-mail in lower
  // case, and the staff rows stay in place with dashes.
  const ProfileView v = profileView({}, facts);
  EXPECT_EQ(v.name, u"Asha Rao"_s);
  EXPECT_EQ(valueOf(v, u"Account"_s, u"Email"_s), u"asha@school.in"_s);
  EXPECT_EQ(valueOf(v, u"Account"_s, u"Role"_s), u"Principal"_s);
  for (const char *l : {"Employee ID", "Designation", "Department", "Joined On"})
    EXPECT_EQ(valueOf(v, u"Account"_s, QString::fromLatin1(l)), u"—"_s) << l;
  EXPECT_EQ(valueOf(v, u"Professional Information"_s, u"Subjects"_s), u"—"_s);
  EXPECT_EQ(profileRoleLine({}, facts), u"Principal"_s);
}

TEST(ProfileView, StaffProfileFormatting) {
  ProfileData d;
  // The optional has to be filled before the designation can be set through it.
  d.staff = StaffRecord{};
  d.staff->designation = u"Senior Teacher"_s;
  // Covers a date that parses and is reformatted, one that doesn't and is shown as it came, a list
  // joined with commas, and an empty text that becomes a dash.
  d.staffProfile = Json{{"joiningDate", "2019-03-05"}, {"dob", "not a date"}, {"emergencyContact", "98450 12345"},
                        {"subjects", {"Physics", "Maths"}}, {"gender", ""}};
  const ProfileSessionFacts facts{u"teacher"_s, std::nullopt, std::nullopt, {}, 1};
  const ProfileView v = profileView(d, facts);
  EXPECT_EQ(valueOf(v, u"Account"_s, u"Joined On"_s), u"05 Mar 2019"_s);
  EXPECT_EQ(valueOf(v, u"Personal Information"_s, u"Date of Birth"_s), u"not a date"_s);
  EXPECT_EQ(valueOf(v, u"Personal Information"_s, u"Gender"_s), u"—"_s);
  EXPECT_EQ(valueOf(v, u"Personal Information"_s, u"Emergency Contact"_s), u"98450 12345"_s);
  EXPECT_EQ(valueOf(v, u"Professional Information"_s, u"Subjects"_s), u"Physics, Maths"_s);
  // The role line takes the first subject only, then the designation.
  EXPECT_EQ(profileRoleLine(d, facts), u"Physics · Senior Teacher"_s);
  d.staffProfile["emergencyRelation"] = "Wife";
  EXPECT_EQ(valueOf(profileView(d, facts), u"Personal Information"_s, u"Emergency Contact"_s), u"98450 12345 (Wife)"_s);
  // The relation is still set at this point, but without a number it isn't shown on its own.
  d.staffProfile.erase("emergencyContact");
  EXPECT_EQ(valueOf(profileView(d, facts), u"Personal Information"_s, u"Emergency Contact"_s), u"—"_s);
}

TEST(ProfileView, StudentGuardiansAndParents) {
  ProfileData d;
  // Ravi is listed twice with phones 1 and 2, and the list ends with a plain string that must be
  // passed over without failing.
  d.student = Json{{"student", {{"admission_no", "A-17"}, {"gender", "female"}}},
                   {"guardians",
                    {{{"name", "Ravi"}, {"relation", "GUARDIAN_Father"}, {"phone", "1"}},
                     {{"name", "Ravi"}, {"relation", "GUARDIAN_Father"}, {"phone", "2"}},
                     {{"name", "Mala"}, {"relation", "mother"}},
                     "not a guardian"}},
                   {"class_label", "Class 7 · A"}};
  const ProfileSessionFacts facts{u"student"_s, u"Isha"_s, u"i@s.in"_s, u"S"_s, 1};
  const ProfileView v = profileView(d, facts);
  EXPECT_EQ(valueOf(v, u"Personal Information"_s, u"Father's Name"_s), u"Ravi"_s);
  EXPECT_EQ(valueOf(v, u"Personal Information"_s, u"Gender"_s), u"Female"_s);
  // valueOf returns the first match, so seeing phone 2 means the later entry has won over the
  // earlier one with the same name.
  EXPECT_EQ(valueOf(v, u"Guardians"_s, u"Ravi"_s), u"GUARDIAN_Father · 2"_s);
  // With no phone, the relation stands alone without the separator.
  EXPECT_EQ(valueOf(v, u"Guardians"_s, u"Mala"_s), u"mother"_s);
  EXPECT_EQ(profileRoleLine(d, facts), u"Class 7 · A"_s);
  // an unread student profile: dashes, "Student", no guardians
  const ProfileView empty = profileView({}, facts);
  EXPECT_EQ(valueOf(empty, u"Account"_s, u"Admission No."_s), u"—"_s);
  EXPECT_EQ(valueOf(empty, u"Guardians"_s, u"Ravi"_s), u"<absent>"_s);
  EXPECT_EQ(profileRoleLine({}, facts), u"Student"_s);
}

TEST(ProfileView, ParentChildren) {
  ProfileData d;
  d.guardian = Json{{"first_name", "Meera"}, {"children", Json::array()}};
  const ProfileSessionFacts facts{u"parent"_s, u"M K"_s, u"m@k.in"_s, u"S"_s, 2};
  // The guardian record's first name wins over the session's "M K".
  EXPECT_EQ(profileView(d, facts).name, u"Meera"_s);
  EXPECT_EQ(valueOf(profileView(d, facts), u"Children"_s, u"Aarav"_s), u"<absent>"_s);
  (*d.guardian)["children"] = Json::array({{{"name", "Aarav"}, {"admission_no", " A-1 "}}});
  // The admission number is trimmed: " A-1 " is shown as "A-1".
  EXPECT_EQ(valueOf(profileView(d, facts), u"Children"_s, u"Aarav"_s), u"A-1"_s);
}

} // namespace
} // namespace kavrel::account
