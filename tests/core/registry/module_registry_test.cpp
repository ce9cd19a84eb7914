/*
 * Pins down which modules each role is offered, in what order and under what conditions.
 * roleModules and extraModulesFor give the lists, and moduleEntryFor finds the entry behind an
 * href, which may be listed under a different one. moduleForInstitution then decides by school or
 * college, and moduleConditionFor names a path to probe together with a test of its reply. The
 * sizes, positions and group orders are exact, so adding or moving a module means changing the
 * numbers here.
 */
#include "core/registry/module_conditions.h"
#include "core/registry/module_registry.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kavrel;

namespace {
// Lists each group once, at the place where it first appears, and passes over entries without a
// group. A group split over several places therefore counts by its first one.
QStringList groupsInOrder(const std::vector<ModuleEntry> &entries) {
  QStringList out;
  for (const auto &e : entries)
    if (e.group && !out.contains(*e.group)) out.append(*e.group);
  return out;
}
} // namespace

TEST(ModuleRegistry, RoleListSizesAndSpotChecks) {
  EXPECT_EQ(roleModules(u"principal"_s).size(), 251u); // with the class fees, the meetings register and the messages
  EXPECT_EQ(roleModules(u"teacher"_s).size(), 31u);
  EXPECT_EQ(roleModules(u"student"_s).size(), 26u);
  EXPECT_EQ(roleModules(u"parent"_s).size(), 25u);
  EXPECT_EQ(roleModules(u"superadmin"_s).size(), 17u);
  // A role without a list gets an empty one rather than an error.
  EXPECT_TRUE(roleModules(u"librarian"_s).empty());

  const auto &teacher = roleModules(u"teacher"_s);
  EXPECT_EQ(teacher[4], (ModuleEntry{u"/gradebook"_s, u"Gradebook"_s, std::nullopt, u"result"_s}));
  EXPECT_EQ(teacher[5].treeId, std::nullopt); // "/student-ratings"
  EXPECT_EQ(teacher.back().href, u"/account"_s);

  const auto &principal = roleModules(u"principal"_s);
  EXPECT_EQ(principal.front(), (ModuleEntry{u"/dashboard"_s, u"Dashboard"_s, u"Home"_s}));
  EXPECT_EQ(principal.back(),
            (ModuleEntry{u"/attendance/settings"_s, u"Attendance Rules"_s, u"Attendance"_s}));
  int soon = 0, attendanceRuns = 0;
  for (size_t i = 0; i < principal.size(); ++i) {
    soon += principal[i].tier == ModuleTier::soon;
    // Counts where a run of Attendance entries starts, meaning the entry before is of another
    // group. The check for i == 0 comes first so that principal[i - 1] is never read before the
    // start of the list. Two runs mean that the group is split, and one of them ends the list with
    // Attendance Rules.
    if (principal[i].group == u"Attendance"_s && (i == 0 || principal[i - 1].group != u"Attendance"_s))
      ++attendanceRuns;
  }
  EXPECT_EQ(soon, 3);
  EXPECT_EQ(attendanceRuns, 2);
  EXPECT_EQ(tierLabel(ModuleTier::portal), u"Web only"_s);
}

TEST(ModuleRegistry, ExtraModules) {
  const auto principal = extraModulesFor(u"principal"_s);
  EXPECT_EQ(principal.size(), 78u);
  // The order matters as well as the names: these are the thirteen groups by first appearance
  // among the 78 entries.
  EXPECT_EQ(groupsInOrder(principal),
            (QStringList{u"College"_s, u"Admission & Enquiry"_s, u"Student"_s, u"Certificate"_s, u"Setup"_s,
                         u"AI"_s, u"Finance"_s, u"Hostel"_s, u"Transport"_s, u"Fees Management"_s,
                         u"Employee Salary"_s, u"Attendance"_s, u"Result Management"_s}));
  QStringList teacher;
  for (const auto &e : extraModulesFor(u"teacher"_s))
    teacher.append(e.href);
  EXPECT_EQ(teacher,
            (QStringList{u"/ai/lab"_s, u"/college/courses"_s, u"/college/attendance"_s, u"/college/marks"_s,
                         u"/college/duties"_s, u"/college/grievances"_s, u"/driver"_s}));
  EXPECT_TRUE(extraModulesFor(u"superadmin"_s).empty());
  // One group name is replaced, and a name without a replacement comes back as it was.
  EXPECT_EQ(renameModuleGroup(u"HR & Payroll"_s), u"Employee Salary"_s);
  EXPECT_EQ(renameModuleGroup(u"Hostel"_s), u"Hostel"_s);
}

TEST(ModuleRegistry, EntryOfAnHref) {
  // The href asked for isn't the one in the entry found: "/notices" leads the principal to the
  // notice board's entry. The teacher gets nothing for the same href, so the lookup goes by role.
  const auto notices = moduleEntryFor(u"principal"_s, u"/notices"_s);
  ASSERT_TRUE(notices);
  EXPECT_EQ(notices->href, u"/communication/notice-board"_s);
  EXPECT_EQ(notices->title, u"Notices"_s);
  EXPECT_EQ(notices->group, u"Communication"_s);
  EXPECT_FALSE(moduleEntryFor(u"teacher"_s, u"/notices"_s));

  const auto ledger = moduleEntryFor(u"principal"_s, u"/finance/ledger"_s);
  ASSERT_TRUE(ledger);
  EXPECT_EQ(ledger->group, u"Finance"_s);
  EXPECT_EQ(ledger->treeId, u"accounting"_s);
  // Two hrefs can share one entry: the statement page gives the very entry found for the ledger.
  EXPECT_EQ(moduleEntryFor(u"principal"_s, u"/finance/statement"_s), ledger);

  const auto hostel = moduleEntryFor(u"principal"_s, u"/hostel"_s);
  ASSERT_TRUE(hostel);
  EXPECT_EQ(hostel->title, u"Residents"_s);
  EXPECT_EQ(hostel->group, u"Operations & Facilities"_s);

  EXPECT_EQ(moduleEntryFor(u"principal"_s, u"/staff/transfers"_s)->treeId, u"staff"_s);
  // With a query attached the href comes back unchanged, although "/notices" alone has an entry
  // under another href.
  EXPECT_EQ(canonicalModuleHref(u"principal"_s, u"/notices?x=1"_s), u"/notices?x=1"_s);
  // the principal's hub lists the class fees and the meetings register, each at its own href
  for (const char16_t *href : {u"/fees/manage-class-fee", u"/meetings"}) {
    ASSERT_TRUE(moduleEntryFor(u"principal"_s, QString::fromUtf16(href))) << QString::fromUtf16(href).toStdString();
    EXPECT_EQ(canonicalModuleHref(u"principal"_s, QString::fromUtf16(href)), QString::fromUtf16(href));
  }
  EXPECT_EQ(moduleEntryFor(u"teacher"_s, u"/driver"_s)->title, u"My Bus Route"_s);
}

TEST(ModuleRegistry, InstitutionRule) {
  struct Case {
    const char16_t *href;
    bool college;
    const char16_t *key;
    bool offered;
  };
  // The second value says whether the institution is a college. College pages are hidden in a
  // school, but "/colleges" is not taken for a page under "/college". In a college "/teachers" and
  // "/teachers/3" are hidden from students and parents while teachers keep the list, and
  // "/maths-10" shows in a school alone.
  const Case cases[] = {
      {u"/college/results", false, u"parent", false}, {u"/college/results", true, u"parent", true},
      {u"/college", false, u"principal", false},      {u"/colleges", false, u"principal", true},
      {u"/teachers", true, u"student", false},        {u"/teachers", true, u"teacher", true},
      {u"/teachers/3", true, u"parent", false},       {u"/maths-10", true, u"student", false},
      {u"/maths-10", false, u"student", true},        {u"/students/pickup-id", true, u"principal", false},
  };
  for (const Case &c : cases) {
    const QString href = QString::fromUtf16(c.href);
    EXPECT_EQ(moduleForInstitution(href, c.college, QString::fromUtf16(c.key)), c.offered)
        << href.toStdString();
  }
  // For a college this page is hidden from all five roles, whatever the role's other rules.
  for (const char16_t *key : {u"principal", u"teacher", u"student", u"parent", u"superadmin"})
    EXPECT_FALSE(moduleForInstitution(u"/udise"_s, true, QString::fromUtf16(key)));
}

TEST(ModuleRegistry, Conditions) {
  const auto maths = moduleConditionFor(u"student"_s, u"/maths-10"_s);
  ASSERT_TRUE(maths);
  EXPECT_EQ(maths->probePath, u"/api/erp/students/me/profile"_s);
  EXPECT_TRUE(maths->test(std::nullopt)); // a failed probe still shows it
  // A reply that names another class hides the page, unlike a probe that failed.
  EXPECT_FALSE(maths->test(Json{{"class_name", "Class 9"}}));

  const auto driver = moduleConditionFor(u"teacher"_s, u"/driver"_s);
  ASSERT_TRUE(driver);
  // Here a failed probe hides the page, the opposite of the maths rule. A reply must hold at least
  // one route, either as a bare list or under "routes"; an empty list in either form hides it.
  EXPECT_FALSE(driver->test(std::nullopt));
  EXPECT_FALSE(driver->test(Json::array()));
  EXPECT_TRUE(driver->test(Json::array({1})));
  EXPECT_TRUE(driver->test(Json{{"routes", {1}}}));
  EXPECT_FALSE(driver->test(Json{{"routes", Json::array()}}));

  EXPECT_TRUE(moduleConditionFor(u"teacher"_s, u"/college/grievances"_s)->test(Json{{"manager", true}}));
  // The text "yes" doesn't pass for graduated, whereas the boolean true passes for manager above.
  EXPECT_FALSE(moduleConditionFor(u"student"_s, u"/college/alumni"_s)->test(Json{{"graduated", "yes"}}));
  // Conditions belong to a role and an href together: the student has one for this page and the
  // parent has none.
  EXPECT_FALSE(moduleConditionFor(u"parent"_s, u"/maths-10"_s));
}
