/*
 * Checks the office menu: how the service's reply is read, which module and plan a path belongs
 * to, and which links are left in the end. A link has to pass several filters in turn, namely the
 * modules of the reply, its grants, the kind of institution, the plan and the pages kept for
 * principals. The cases open all filters but one, so that a missing path points to a single rule.
 */
#include "core/access/office_menu.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {
OfficeAccessInfo info(const char *json) { return OfficeAccessInfo::fromJson(Json::parse(json)); }

// Flattens the groups in menu order and keeps repeated paths, so the size of the result is a count
// of links.
QStringList pathsOf(const std::vector<TreeGroup> &groups) {
  QStringList out;
  for (const auto &g : groups)
    for (const auto &p : g.pages)
      out.append(p.path);
  return out;
}
} // namespace

TEST(OfficeMenu, ReadingTheReply) {
  // A reply that is not an object falls back to values that open nothing: no modules and an empty
  // grant list. The token counts as current, so a malformed reply does not ask for a renewal.
  const auto empty = OfficeAccessInfo::fromJson(Json::array());
  EXPECT_TRUE(empty.modules.isEmpty());
  EXPECT_EQ(empty.grants, QStringList());
  EXPECT_TRUE(empty.tokenCurrent);

  // An explicit null for the grants means no restriction, unlike a missing key, which gives an
  // empty list. The number 3 is taken over as text.
  const auto full = info(R"({"modules": ["fees", 3], "grants": null, "token_current": false})");
  EXPECT_EQ(full.modules, (QSet<QString>{u"fees"_s, u"3"_s}));
  EXPECT_EQ(full.grants, std::nullopt);
  EXPECT_FALSE(full.tokenCurrent);
  // A text where a list belongs grants nothing.
  EXPECT_EQ(info(R"({"grants": "fees", "token_current": 0})").grants, QStringList());
  // The number 0 is not read as false, so the token still counts as current.
  EXPECT_TRUE(info(R"({"token_current": 0})").tokenCurrent);
}

TEST(OfficeMenu, ModuleOfAPath) {
  // The more specific path decides: pickup cards belong to transport, while /students/promote
  // belongs to admission. Paths further down, such as /print, follow their parent.
  EXPECT_EQ(officeModuleForPath(u"/students/pickup-id/print"_s), u"transport"_s);
  EXPECT_EQ(officeModuleForPath(u"/students/promote"_s), u"admission"_s);
  EXPECT_EQ(officeModuleForPath(u"/finance/ledger/x"_s), u"payments"_s);
  EXPECT_EQ(officeModuleForPath(u"/staff/exits"_s), u"employee"_s);
  EXPECT_EQ(officeModuleForPath(u"/nowhere"_s), std::nullopt);
  EXPECT_TRUE(isPrincipalOnlyPage(u"/staff/designation/3"_s));
  // A prefix has to end at a slash or at the end of the path, so /membership is not taken for a
  // page under /members.
  EXPECT_FALSE(isPrincipalOnlyPage(u"/membership"_s));
}

TEST(OfficeMenu, PlanFilter) {
  const QStringList fees = {u"fees"_s};
  EXPECT_FALSE(principalPageInPlan(u"/finance/ledger"_s, fees)); // its plan key is accounting
  EXPECT_TRUE(principalPageInPlan(u"/transport-setup"_s, fees)); // under no plan prefix
  // Unlike /transport-setup, this path falls under a plan prefix, and its module is not in the
  // plan.
  EXPECT_FALSE(principalPageInPlan(u"/transport"_s, fees));
  EXPECT_TRUE(principalPageInPlan(u"/billing"_s, fees));
  // Without a plan list nothing is filtered by plan.
  EXPECT_TRUE(principalPageInPlan(u"/finance/ledger"_s, std::nullopt));
}

TEST(OfficeMenu, FilteredByModulesAndGrants) {
  const auto one = info(R"({"modules": ["fees"], "grants": ["fees::/billing"]})");
  const auto groups = officeLinkGroups(one, false, std::nullopt);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].id, u"office:Fees"_s);
  EXPECT_EQ(pathsOf(groups), QStringList{u"/billing"_s});

  // Null grants lift the limits inside a module but do not open one; with no modules the menu is
  // empty.
  EXPECT_TRUE(officeLinkGroups(info(R"({"modules": [], "grants": null})"), false, std::nullopt).empty());

  // a bare module key opens the whole module; the Transport group keeps only its transport pages
  const auto transport =
      officeLinkGroups(info(R"({"modules": ["transport"], "grants": ["transport"]})"), false, std::nullopt);
  const QStringList paths = pathsOf(transport);
  // A fixed count of the catalogue's transport pages, to be changed whenever a page is added or
  // removed there.
  EXPECT_EQ(paths.size(), 13);
  EXPECT_FALSE(paths.contains(u"/fees/transport-fee-type"_s));
  EXPECT_TRUE(paths.contains(u"/students/pickup-id"_s));
  // The same module without grant limits, but for a college, where the pickup page is left out.
  EXPECT_FALSE(
      pathsOf(officeLinkGroups(info(R"({"modules": ["transport"], "grants": null})"), true, std::nullopt))
          .contains(u"/students/pickup-id"_s));
}

TEST(OfficeMenu, PlanAndPrincipalPagesNeverShow) {
  // Every module named here is open and the grants are unlimited, so a page missing below was
  // removed by another rule.
  const auto all = info(R"({"modules": ["employee","admission","fees","payments","transport","discipline",
                                        "health","operations","configuration"], "grants": null})");
  const QStringList everything = pathsOf(officeLinkGroups(all, false, std::nullopt));
  EXPECT_TRUE(everything.contains(u"/finance/ledger"_s));
  EXPECT_FALSE(everything.contains(u"/staff/designation"_s));
  EXPECT_FALSE(everything.contains(u"/setup/general"_s));
  EXPECT_FALSE(everything.contains(u"/members"_s));

  // The plan alone narrows the menu now. /transport-setup stays because no plan prefix covers it,
  // although transport is not in the plan.
  const QStringList feesPlan = pathsOf(officeLinkGroups(all, false, QStringList{u"fees"_s}));
  EXPECT_FALSE(feesPlan.contains(u"/finance/ledger"_s));
  EXPECT_TRUE(feesPlan.contains(u"/transport-setup"_s));
  EXPECT_TRUE(feesPlan.contains(u"/billing"_s));
  EXPECT_FALSE(feesPlan.contains(u"/library"_s));
}

TEST(OfficeMenu, PageGrantsOfTheOfficePath) {
  const QStringList office = officeMenuPages();
  const QStringList grants = {u"operations::/hostel"_s};
  EXPECT_TRUE(officePageAllowed(grants, u"/hostel"_s, office));
  EXPECT_FALSE(officePageAllowed(grants, u"/hostel/rooms"_s, office)); // its own office path is granted apart
  // Unlimited grants do not help with a page kept for principals, nor with a path that the office
  // menu does not list, as in the next check.
  EXPECT_FALSE(officePageAllowed(std::nullopt, u"/members"_s, office));
  EXPECT_FALSE(officePageAllowed(std::nullopt, u"/nowhere"_s, office));
  EXPECT_TRUE(officePageAllowed(std::nullopt, u"/hostel/rooms"_s, office));
}
