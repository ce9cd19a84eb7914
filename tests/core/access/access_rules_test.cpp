/*
 * Checks how a designation, a profile role and an employee id turn into a list of granted ids. The
 * label rules come first: names are normalised, compared and searched for a librarian. The
 * resolving cases then run against one shared, constant designation list, so no case depends on
 * another. In the results nullopt means nothing restricts the person, while an empty list means an
 * entry was found that grants nothing, and the expectations keep the two apart.
 */
#include "core/access/access_rules.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {
// The elements are copied into the vector, because the parsed document is local and ends with the
// call.
std::vector<Json> list(const char *json) {
  const Json j = Json::parse(json);
  return std::vector<Json>(j.begin(), j.end());
}
// The leading string is not an object and has to be passed over without upsetting the entries
// after it. The 7 among the grants and the missing "granted" of Clerk feed edge cases further
// down.
const std::vector<Json> designations = list(R"([
  "not an entry",
  {"id": 1, "name": "Senior Teacher", "type": "Others", "granted": ["exam", "home::/dashboard"]},
  {"id": 2, "name": "Vice Principal", "type": "Admin", "granted": ["home"]},
  {"id": 3, "name": "Accountant", "type": "Others", "granted": ["fees", 7]},
  {"id": 4, "name": "Clerk", "type": "Others"}
])");
} // namespace

TEST(AccessRules, NormalizeDesignation) {
  struct Case {
    std::optional<QString> in;
    QString out;
  };
  // A dash with white space before and after it starts a subject, which is cut off together with
  // the dash. Without the spaces it belongs to the name, so "Teacher-Science" survives. Runs of
  // spaces and tabs shrink to one space, and a missing name gives the same empty text as a name
  // that is nothing but a subject.
  const Case cases[] = {
      {u"Senior Teacher \u2013 Science"_s, u"senior teacher"_s},
      {u"Senior Teacher \u2014 Science"_s, u"senior teacher"_s},
      {u"Senior  Teacher - Science"_s, u"senior teacher"_s},
      {u"Senior Teacher-Science"_s, u"senior teacher-science"_s},
      {u"  HEAD\tof   Department "_s, u"head of department"_s},
      {u" - Science"_s, u""_s},
      {std::nullopt, u""_s},
  };
  for (const Case &c : cases)
    EXPECT_EQ(normalizeDesignation(c.in), c.out) << c.in.value_or(u"none"_s).toStdString();
  EXPECT_TRUE(designationMatches(u"Senior Teacher"_s, {u"x"_s, u"senior teacher \u2013 Science"_s}));
  EXPECT_FALSE(designationMatches(u"Senior Teacher"_s, {u"Senior Teacher-Science"_s}));
  EXPECT_FALSE(designationMatches(u"  "_s, {u""_s})); // an empty name never matches
}

TEST(AccessRules, LibrarianLabels) {
  EXPECT_TRUE(isLibrarianLabel({u"Assistant LIBRARIAN"_s, std::nullopt}));
  EXPECT_TRUE(isLibrarianLabel({std::nullopt, u"librarian"_s}));
  // "Library" is not enough; the label has to contain the word librarian, in any case.
  EXPECT_FALSE(isLibrarianLabel({u"Library clerk"_s, std::nullopt}));
  EXPECT_FALSE(isLibrarianLabel({}));
}

TEST(AccessRules, ResolveAccess) {
  // One id is a number and the other a text, and the second entry has no "granted".
  const auto employees = list(R"([{"id": 42, "granted": ["leave"]}, {"id": "s9"}])");
  const std::optional<QString> none;
  // a designation with a subject after a spaced dash matches the plain entry
  EXPECT_EQ(resolveAccess(u"Senior Teacher \u2013 Science"_s, designations, {}, none, none),
            (QStringList{u"exam"_s, u"home::/dashboard"_s}));
  // The unspaced dash keeps the name from matching entry 1, and with no match there is no
  // restriction.
  EXPECT_EQ(resolveAccess(u"Senior Teacher-Science"_s, designations, {}, none, none), std::nullopt);
  // Admin entries are unrestricted; granted members are written as text
  EXPECT_EQ(resolveAccess(u"Vice Principal"_s, designations, {}, none, none), std::nullopt);
  EXPECT_EQ(resolveAccess(u"Accountant"_s, designations, {}, none, none), (QStringList{u"fees"_s, u"7"_s}));
  // The entry matches but lists nothing, so the result is an empty list and not nullopt.
  EXPECT_EQ(resolveAccess(u"Clerk"_s, designations, {}, none, none), QStringList());
  // the profile role stands in when the designation matches nothing
  EXPECT_EQ(resolveAccess(u"Bursar"_s, designations, {}, u"accountant"_s, none),
            (QStringList{u"fees"_s, u"7"_s}));
  EXPECT_EQ(resolveAccess(none, designations, {}, u"accountant"_s, none), (QStringList{u"fees"_s, u"7"_s}));
  // the employee entry wins, even over an Admin designation; its id is compared as text
  EXPECT_EQ(resolveAccess(u"Vice Principal"_s, designations, employees, none, u"42"_s),
            QStringList{u"leave"_s});
  // The entry s9 has no grants, yet it still counts as found: the result is an empty list, and the
  // Admin designation is not consulted.
  EXPECT_EQ(resolveAccess(u"Vice Principal"_s, designations, employees, none, u"s9"_s), QStringList());
  // No employee has the id 43, so the designation decides, and Admin gives nullopt.
  EXPECT_EQ(resolveAccess(u"Vice Principal"_s, designations, employees, none, u"43"_s), std::nullopt);
  EXPECT_EQ(resolveAccess(none, {}, {}, none, none), std::nullopt);
}
