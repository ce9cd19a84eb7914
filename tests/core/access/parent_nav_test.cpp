/*
 * Checks how a parent's modules are sorted into named groups and given the titles shown in the
 * menu. The first case takes the real module registry for a school, and the second a small made-up
 * list with a duplicate and an unknown page. Group order, titles and the position of neighbours
 * are all checked, because the flat result is itself the order of the menu.
 */
#include "core/access/parent_nav.h"
#include "core/registry/module_registry.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(ParentNav, SchoolParentGroups) {
  // The list is built from the role's modules plus those extra ones that suit a school, where
  // false stands for a school and true for a college.
  std::vector<ModuleEntry> modules = roleModules(u"parent"_s);
  for (const auto &e : extraModulesFor(u"parent"_s))
    if (moduleForInstitution(e.href, false, u"parent"_s)) modules.push_back(e);
  const auto grouped = groupParentModules(modules);
  // Grouping reorders and renames but must not lose a module.
  EXPECT_EQ(grouped.size(), modules.size());
  QStringList groups;
  for (const auto &e : grouped)
    if (!groups.contains(*e.group)) groups.append(*e.group);
  EXPECT_EQ(groups.size(), 14); // no "Semester Results" in a school
  EXPECT_EQ(groups.front(), u"Dashboard"_s);
  EXPECT_EQ(grouped.front().title, u"Overview"_s);

  auto live =
      std::find_if(grouped.begin(), grouped.end(), [](const auto &e) { return e.href == u"/live-classes"; });
  // An assertion and not an expectation, because the lines below read through the iterator.
  ASSERT_NE(live, grouped.end());
  EXPECT_EQ(live->title, u"Online Classes"_s);
  EXPECT_EQ(live->group, u"Timetable & Online Classes"_s);
  // Stepping back is valid, since the first entry is Overview and so the one found has a neighbour
  // before it.
  EXPECT_EQ((live - 1)->href, u"/timetable"_s);
}

TEST(ParentNav, UngroupedModulesComeLastUnderTheirOwnTitle) {
  // The unknown page stands first and /fees appears twice. Three entries go in and two come out:
  // the fee pages merge into one, and the unknown page moves behind it.
  const std::vector<ModuleEntry> modules = {
      {u"/new-thing"_s, u"New Thing"_s, std::nullopt, u"x"_s, ModuleTier::soon},
      {u"/fees"_s, u"Fees"_s},
      {u"/fees"_s, u"Fees again"_s, std::nullopt, u"fees"_s},
  };
  const auto grouped = groupParentModules(modules);
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_EQ(grouped[0], (ModuleEntry{u"/fees"_s, u"Fees & Payments"_s, u"Fees & Payments"_s, u"fees"_s}));
  // A page without a group uses its own title as the group name and keeps its tier.
  EXPECT_EQ(grouped[1],
            (ModuleEntry{u"/new-thing"_s, u"New Thing"_s, u"New Thing"_s, u"x"_s, ModuleTier::soon}));
  EXPECT_TRUE(groupParentModules({}).empty());
}
