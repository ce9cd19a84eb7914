/*
 * Checks the catalogue of grantable pages and the rules that read grants against it. Ids come as a
 * bare module id, which stands for the whole module, or as module::/page, which stands for one
 * page; the tests follow both forms through checking, ticking and the default designations.
 * Several exact counts describe the catalogue itself and have to change along with it. In a grant
 * list nullopt means unrestricted and an empty list means nothing is granted.
 */
#include "core/access/privilege_tree.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {
const QStringList examMarks = {u"exam::/marks"_s};
}

TEST(PrivilegeTree, ShapeOfTheCatalogue) {
  const auto &tree = privilegeTree();
  ASSERT_EQ(tree.size(), 30u);
  // The comparison yields 0 or 1, so the sum counts the staff groups; the other 16 of the 30 are
  // not staff.
  int staff = 0;
  for (const TreeGroup &g : tree)
    staff += g.section == TreeSection::staff;
  EXPECT_EQ(staff, 14);
  // One id for each page, repeats included, which is why the same 166 returns as the page count of
  // the school tree.
  EXPECT_EQ(allTreeIds().size(), 166);
  EXPECT_EQ(tree.front().id, u"staff:home"_s);
  EXPECT_EQ(tree.back().id, u"office:Settings"_s);

  // a mixed office group carries a tree id per page and captions
  auto students =
      std::find_if(tree.begin(), tree.end(), [](const TreeGroup &g) { return g.id == u"office:Students"; });
  ASSERT_NE(students, tree.end());
  EXPECT_EQ(students->pages.size(), 10u);
  // The page's own module makes up the id and not the group it is shown in: Students holds a
  // discipline page and a health page.
  EXPECT_EQ(students->pages[6].id(), u"discipline::/behaviour"_s);
  EXPECT_EQ(students->pages[6].caption, u"Conduct & health"_s);
  EXPECT_EQ(students->pages[8].id(), u"health::/medical-room"_s);
  EXPECT_FALSE(tree[0].pages[0].caption);
}

TEST(PrivilegeTree, TreeIdsInTreeOrder) {
  const QStringList ops = treeIdsFor({u"operations"_s});
  // Pages that stand in two groups are listed twice, as the two library ids show, so the 33 is not
  // a count of distinct ids.
  EXPECT_EQ(ops.size(), 33);
  EXPECT_EQ(ops.count(u"operations::/library/catalog"_s), 2);
  EXPECT_EQ(ops.count(u"operations::/library/issue"_s), 2);
  EXPECT_TRUE(treeIdsFor({u"nothing"_s}).isEmpty());
  // tree order, not argument order
  EXPECT_EQ(treeIdsFor({u"timetable"_s, u"home"_s}),
            (QStringList{u"home::/dashboard"_s, u"timetable::/timetable"_s}));
  EXPECT_EQ(treeIdsFor({u"exam"_s}),
            (QStringList{u"exam::/exams"_s, u"exam::/marks"_s, u"exam::/ai/quiz"_s}));
}

TEST(PrivilegeTree, GrantAllows) {
  // A grant for a single page is enough to open the module itself.
  EXPECT_TRUE(grantAllows(examMarks, u"exam"_s));
  // The module id has to match whole; "examination" merely begins with "exam".
  EXPECT_FALSE(grantAllows(QStringList{u"examination"_s}, u"exam"_s));
  EXPECT_TRUE(grantAllows(QStringList{u"exam"_s}, u"exam"_s));
  EXPECT_FALSE(grantAllows(QStringList(), u"exam"_s));
  EXPECT_TRUE(grantAllows(std::nullopt, u"exam"_s));
  // A page that belongs to no module is not governed by grants, and an empty module id counts as
  // none.
  EXPECT_TRUE(grantAllows(QStringList(), std::nullopt));
  EXPECT_TRUE(grantAllows(QStringList(), u""_s));
}

TEST(PrivilegeTree, PageGrantAllows) {
  struct Case {
    GrantList grants;
    std::optional<QString> tree;
    std::optional<QString> href;
    bool expected;
  };
  const QString exam = u"exam"_s, marks = u"/marks"_s;
  // As soon as a list holds a page grant for a module, its bare id no longer opens the other
  // pages. With "exam" and "exam::/exams", /marks is refused, while "exam" alone allows it.
  // Without a path the question is about the module, and any of its page grants will do.
  const Case cases[] = {
      {QStringList{u"exam"_s, u"exam::/exams"_s}, exam, marks, false}, // a page grant narrows the bare id
      {QStringList{u"exam"_s}, exam, marks, true},
      {QStringList{u"exam::/exams"_s}, exam, std::nullopt, true},
      {QStringList{u"exam::/exams"_s}, exam, u"/exams"_s, true},
      {QStringList{u"exam::/exams"_s}, exam, u"/exams/x"_s, false},
      {QStringList(), exam, marks, false},
      {QStringList(), u""_s, marks, true},
      {QStringList(), std::nullopt, marks, true},
      {std::nullopt, exam, marks, true},
      {QStringList{u"exam::marks"_s}, exam, marks, true},   // not a page: behaves as the bare id
      {QStringList{u"home::/marks"_s}, exam, marks, false}, // never opens another tree's page
      {QStringList{u"examination::/marks"_s}, exam, marks, false},
  };
  for (const Case &c : cases) {
    // The grants label a failing row; a missing list cannot be joined and is shown as "none".
    SCOPED_TRACE(c.grants ? c.grants->join(u',').toStdString() : "none");
    EXPECT_EQ(pageGrantAllows(c.grants, c.tree, c.href), c.expected);
  }
  // The split is made at the first "::", so a later one stays part of the page.
  EXPECT_EQ(grantPage(u"exam::/marks::x"_s), u"/marks::x"_s);
  // Nothing after the separator means there is no page, the same as having no separator.
  EXPECT_FALSE(grantPage(u"exam::"_s));
  EXPECT_FALSE(grantPage(u"exam"_s));
}

TEST(PrivilegeTree, VisibleTreeByInstitution) {
  const auto school = visibleTree(false);
  EXPECT_EQ(school.size(), 30u);
  int pages = 0;
  for (const auto &g : school)
    pages += int(g.pages.size());
  EXPECT_EQ(pages, 166);

  const auto college = visibleTree(true);
  // One group fewer than for a school: office:Reports is gone, and single pages are missing from
  // the groups that remain.
  EXPECT_EQ(college.size(), 29u);
  for (const auto &g : college) {
    EXPECT_NE(g.id, u"office:Reports"_s);
    for (const auto &p : g.pages) {
      EXPECT_NE(p.path, u"/udise"_s);
      EXPECT_NE(p.path, u"/students/pickup-id"_s);
    }
  }
  EXPECT_TRUE(pageForInstitution(u"/college/fees"_s, true));
  EXPECT_FALSE(pageForInstitution(u"/college/fees"_s, false));
  // /colleges is not below /college, so the rule for college pages does not touch it.
  EXPECT_TRUE(pageForInstitution(u"/colleges"_s, false));
  EXPECT_FALSE(pageForInstitution(u"/udise/x"_s, true));
}

TEST(PrivilegeTree, TicksFromGrants) {
  // The bare "exam" becomes its three pages, and the dashboard id stays as it is.
  // "members::/members" names a page the tree does not have and is dropped, while the unknown bare
  // id "custom" is kept: 3 + 1 + 1 ticks.
  const QSet<QString> ticks =
      asTreeTicks({u"exam"_s, u"home::/dashboard"_s, u"members::/members"_s, u"custom"_s});
  const QSet<QString> expected = {u"exam::/exams"_s, u"exam::/marks"_s, u"exam::/ai/quiz"_s,
                                  u"home::/dashboard"_s, u"custom"_s};
  EXPECT_EQ(ticks, expected);
  // page ids of a tree win over its bare id
  EXPECT_EQ(asTreeTicks({u"exam"_s, u"exam::/marks"_s}), (QSet<QString>{u"exam::/marks"_s}));
}

TEST(PrivilegeTree, SeedDesignations) {
  const Json seeds = seedDesignations();
  ASSERT_EQ(seeds.size(), 9u);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(seeds[i]["id"], i + 1);
  EXPECT_EQ(seeds[3]["name"], "Vice Principal");
  EXPECT_EQ(seeds[3]["type"], "Admin");
  // The Admin seed still lists the whole tree, repeats included.
  EXPECT_EQ(seeds[3]["granted"].size(), 166u);
  EXPECT_EQ(seeds[0]["type"], "Others");
  // The cast avoids comparing a signed Qt size with the unsigned JSON size.
  EXPECT_EQ(seeds[0]["granted"].size(), size_t(teacherGrant().size()));
  EXPECT_EQ(seeds[6]["name"], "Librarian");
  // A reference into seeds, so it is valid for as long as that document lives.
  const Json &librarian = seeds[6]["granted"];
  EXPECT_NE(std::find(librarian.begin(), librarian.end(), "operations::/hostel"), librarian.end());
  // The librarian's list keeps the repeated id too; removing duplicates would make this 1.
  EXPECT_EQ(std::count(librarian.begin(), librarian.end(), "operations::/library/catalog"), 2);
  // Arrays are compared element by element, so the order of the grants is fixed here as well.
  EXPECT_EQ(seeds[5]["granted"],
            Json::parse(R"(["home::/dashboard","timetable::/timetable","class::/lesson-plans",
    "class::/notes","class::/subjects","class::/resources","class::/syllabus","leave::/leave","salary::/payslips",
    "holiday::/academic-calendar"])"));
}
