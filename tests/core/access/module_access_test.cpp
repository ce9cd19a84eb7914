/*
 * Drives ModuleAccess through a real client and API object on top of a fake transport, and checks
 * which modules, pages and office links a signed-in role may open. The Access fixture prepares
 * replies, starts a load and waits for both the grants and the separate office read. It also
 * counts change signals and token renewals, which the tests use to show that work is neither
 * repeated nor reported twice. The later cases overlap loads, refreshes and renewals on purpose,
 * so there the order of starting and running the tasks is part of the check.
 */
#include "core/access/module_access.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <qcoro6/qcoro/qcorofuture.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {

const QString staffMe = u"/api/erp/staff/me"_s;
const QString officePath = u"/api/erp/staff/me/office-access"_s;
const QString designationsPath = u"/api/erp/settings/designation_privileges"_s;
const QString employeesPath = u"/api/erp/settings/employee_privileges"_s;

// Wraps the future in a task, so that run can drive it like a load.
QCoro::Task<void> awaitFuture(QFuture<void> f) { co_await qCoro(f).waitForFinished(); }

// The members are initialised in the order they are declared, and client, api and access are each
// built from the one above. Moving one up would pass on an object that is not constructed yet.
struct Access {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
  ModuleAccess access{api};
  int notified = 0;
  int renewals = 0;
  std::function<void()> onRenew;

  // Both lambdas keep the address of this fixture, so it has to outlive whatever it started. The
  // renewal hook runs before the new token is handed back, which lets a test act in the middle of
  // a renewal.
  Access() {
    QObject::connect(&access, &ModuleAccess::changed, &access, [this] { ++notified; });
    client.setRefresher([this]() -> QCoro::Task<std::optional<QString>> {
      ++renewals;
      if (onRenew) onRenew();
      co_return u"renewed"_s;
    });
  }
  void staff(const char *json) { fake->reply("GET", staffMe, 200, Json::parse(json)); }
  // The list is wrapped as value.designations, the shape in which the settings reply carries it;
  // the employee list below is wrapped the same way.
  void designations(const char *json) {
    fake->reply("GET", designationsPath, 200, Json{{"value", {{"designations", Json::parse(json)}}}});
  }
  void employees(const char *json) {
    fake->reply("GET", employeesPath, 200, Json{{"value", {{"employees", Json::parse(json)}}}});
  }
  void office(const char *json) { fake->reply("GET", officePath, 200, Json::parse(json)); }
  // A null role stands for no role at all. The office future has to be fetched before the load is
  // run: while the read is in flight refreshOffice joins it, but once it is done the same call
  // would send a second request and spoil the counts.
  void load(const char *role) {
    auto loading = access.load(role ? std::optional<QString>(QString::fromUtf8(role)) : std::nullopt);
    const QFuture<void> office = access.refreshOffice(); // the one the load started
    run(std::move(loading));
    run(awaitFuture(office));
    settle();
  }
};

// Senior Teacher mixes a grant for one page with a bare module id, and Vice Principal has an empty
// list that its Admin type should override.
const char *designationDoc = R"([
  {"id": 1, "name": "Senior Teacher", "type": "Others", "granted": ["exam::/marks", "home"]},
  {"id": 2, "name": "Vice Principal", "type": "Admin", "granted": []},
  {"id": 3, "name": "Accountant", "type": "Others", "granted": ["fees"]}
])";

} // namespace

// No replies are prepared here, because these roles are open without a staff record or any
// document.
TEST(ModuleAccess, UnrestrictedRoles) {
  for (const char *role : {"principal", "student", "parent", "superadmin", "librarian"}) {
    SCOPED_TRACE(role);
    Access a;
    a.load(role);
    EXPECT_EQ(a.access.grants(), std::nullopt);
    EXPECT_TRUE(a.access.allowed(u"exam"_s));
    EXPECT_TRUE(a.access.allowed(u"operations"_s, u"/library/catalog"_s));
    EXPECT_TRUE(a.access.allowed(u"operations"_s, u"/library/issue"_s));
    // The staff record is not read for these roles, not even for the librarian, who is office
    // staff.
    EXPECT_EQ(a.fake->count("GET", staffMe), 0);
    // only office staff read the office access
    EXPECT_EQ(a.fake->count("GET", officePath), std::string(role) == "librarian" ? 1 : 0);
    // The librarian gets one signal for the grants and a second one for the office info; the other
    // roles stop after the first.
    EXPECT_EQ(a.notified, std::string(role) == "librarian" ? 2 : 1);
  }
}

TEST(ModuleAccess, DesignationGrantsOfATeacher) {
  Access a;
  a.staff(R"({"id": "st1", "designation": "Senior Teacher \u2013 Science"})");
  a.designations(designationDoc);
  a.employees("[]");
  a.load("teacher");
  EXPECT_EQ(a.access.grants(), (QStringList{u"exam::/marks"_s, u"home"_s}));
  EXPECT_TRUE(a.access.allowed(u"exam"_s, u"/marks"_s));
  EXPECT_FALSE(a.access.allowed(u"exam"_s, u"/exams"_s));
  // The bare id "home" opens a page of that module, while "exam::/marks" opened just the one page
  // it names.
  EXPECT_TRUE(a.access.allowed(u"home"_s, u"/dashboard"_s));
  EXPECT_FALSE(a.access.allowed(u"fees"_s));
  EXPECT_TRUE(a.access.allowed(std::nullopt, u"/messages"_s));
  EXPECT_FALSE(a.access.librarian());
}

TEST(ModuleAccess, EmployeeEntryWithoutGrantedRefusesEverything) {
  Access a;
  a.staff(R"({"id": "st1", "designation": "Vice Principal"})");
  a.designations(designationDoc);
  // The employee entry beats the Admin designation, and since it has no "granted" the person ends
  // up with an empty list instead of free access.
  a.employees(R"([{"id": "st1"}])");
  a.load("staff");
  EXPECT_EQ(a.access.grants(), QStringList());
  EXPECT_FALSE(a.access.allowed(u"home"_s));
  EXPECT_TRUE(a.access.allowed(std::nullopt));
}

TEST(ModuleAccess, ProfileRoleStandsInForTheDesignation) {
  Access a;
  // "Bursar" matches no entry, so the role in the profile is compared with the designation names
  // and finds Accountant.
  a.staff(R"({"id": "st2", "designation": "Bursar", "profile": {"role": "accountant"}})");
  a.designations(designationDoc);
  a.load("accountant");
  EXPECT_EQ(a.access.grants(), QStringList{u"fees"_s});
}

TEST(ModuleAccess, LibraryPagesNeedALibrarian) {
  Access plain; // no documents at all: unrestricted, but not the library desk
  plain.staff(R"({"id": "st3", "designation": "Teacher"})");
  plain.load("teacher");
  EXPECT_EQ(plain.access.grants(), std::nullopt);
  EXPECT_FALSE(plain.access.allowed(u"operations"_s, u"/library/catalog"_s));
  // The library desk is guarded by its path, apart from the grants: it stays closed without a
  // module id and although nothing else is restricted.
  EXPECT_FALSE(plain.access.allowed(std::nullopt, u"/library/issue"_s));
  // The plain library page is not part of the desk.
  EXPECT_TRUE(plain.access.allowed(u"operations"_s, u"/library"_s));

  Access assistant;
  assistant.staff(R"({"id": "st4", "designation": "Assistant LIBRARIAN"})");
  assistant.load("teacher");
  EXPECT_TRUE(assistant.access.allowed(u"operations"_s, u"/library/catalog"_s));

  Access byProfile;
  // Neither the role "hr" nor the designation makes this person a librarian; the role in the
  // profile does.
  byProfile.staff(R"({"id": "st5", "designation": "Teacher", "profile": {"role": "Librarian"}})");
  byProfile.load("hr");
  EXPECT_TRUE(byProfile.access.librarian());

  Access noRecord; // no staff record: nothing matches, nothing is restricted
  noRecord.fake->reply("GET", staffMe, 404, Json{{"detail", "Not found"}});
  noRecord.load("teacher");
  EXPECT_EQ(noRecord.access.grants(), std::nullopt);
}

TEST(ModuleAccess, OfficeMenuFilteredByModulesGrantsAndPlan) {
  Access a;
  // The module list and the grants both have to let a page through. Fees is open as a module, but
  // the single grant leaves just /billing.
  a.office(R"({"modules": ["fees"], "grants": ["fees::/billing"], "token_current": true})");
  a.load("accountant");
  const auto groups = a.access.officeGroups(false, std::nullopt);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].id, u"office:Fees"_s);
  ASSERT_EQ(groups[0].pages.size(), 1u);
  EXPECT_TRUE(a.access.officeAllows(u"/billing"_s, false, std::nullopt));
  // A page grant covers its exact path and not the paths below it.
  EXPECT_FALSE(a.access.officeAllows(u"/billing/x"_s, false, std::nullopt));
  EXPECT_FALSE(a.access.officeAllows(u"/fees/refunds"_s, false, std::nullopt));
  // Module and grant both fit, but the plan lists accounting and not fees, so the page is refused.
  EXPECT_FALSE(a.access.officeAllows(u"/billing"_s, false, QStringList{u"accounting"_s}));
  // The reply said the token is current, so nothing was renewed.
  EXPECT_EQ(a.renewals, 0);
  EXPECT_EQ(a.notified, 2); // the grants, then the office info
}

TEST(ModuleAccess, StaleTokenCostsOneRenewalAndOneMoreRead) {
  Access a;
  // The two replies are served in order: the first reports an outdated token, and the second is
  // what the read after the renewal gets.
  a.office(R"({"modules": ["fees"], "grants": null, "token_current": false})");
  a.office(R"({"modules": ["fees", "transport"], "grants": null, "token_current": true})");
  a.load("hr");
  EXPECT_EQ(a.renewals, 1);
  EXPECT_EQ(a.fake->count("GET", officePath), 2);
  EXPECT_TRUE(a.access.officeInfo().modules.contains(u"transport"_s));

  Access stubborn; // keeps saying false: still one renewal, the second reply counts
  // The one prepared reply answers both reads, so the token looks outdated again after the
  // renewal. A second renewal here would mean a loop.
  stubborn.office(R"({"modules": ["fees"], "grants": null, "token_current": false})");
  stubborn.load("hr");
  EXPECT_EQ(stubborn.renewals, 1);
  EXPECT_EQ(stubborn.fake->count("GET", officePath), 2);
  EXPECT_TRUE(stubborn.access.officeInfo().modules.contains(u"fees"_s));
}

TEST(ModuleAccess, RoleChangeDuringRenewalDropsTheOfficeResult) {
  Access a;
  a.office(R"({"modules": ["fees"], "grants": null, "token_current": false})");
  // The role changes while the office read is waiting for its new token. The dropped task still
  // runs on, since a QCoro task starts at once and does not need its object to finish.
  a.onRenew = [&a] { (void)a.access.load(u"principal"_s); };
  a.load("hr");
  settle();
  EXPECT_EQ(a.renewals, 1);
  // After the role change the second office read is not sent, and the modules of the first reply
  // are not kept.
  EXPECT_EQ(a.fake->count("GET", officePath), 1);
  EXPECT_TRUE(a.access.officeInfo().modules.isEmpty());
  EXPECT_FALSE(a.access.officeMode());
}

TEST(ModuleAccess, OneOfficeReadAtATime) {
  Access a;
  a.office(R"({"modules": ["fees"], "grants": null})");
  // The load has started its office read by the time this returns, so both refreshes below find it
  // in flight and join it.
  auto loading = a.access.load(u"staff"_s);
  const QFuture<void> first = a.access.refreshOffice();
  const QFuture<void> second = a.access.refreshOffice();
  run(std::move(loading));
  run(awaitFuture(second));
  // Waiting for the second future was enough for the first, because both follow the same read.
  EXPECT_TRUE(first.isFinished());
  EXPECT_EQ(a.fake->count("GET", officePath), 1);
  EXPECT_EQ(a.access.officeGroups(false, std::nullopt).size(), 2u); // Fees, and the fee pages of Transport
  // once it is done, a refresh reads again
  run(awaitFuture(a.access.refreshOffice()));
  EXPECT_EQ(a.fake->count("GET", officePath), 2);
}

TEST(ModuleAccess, ARolesGrantsRefuseUntilTheyArrive) {
  // an accountant whose grants are still on the way, after a teacher's grants were loaded
  Access a;
  a.staff(R"({"id": "st1", "designation": "Senior Teacher"})");
  a.designations(designationDoc);
  a.load("teacher");
  ASSERT_TRUE(a.access.allowed(u"exam"_s, u"/marks"_s));
  // Clears what the client remembers, so that the second staff record is read in place of the
  // teacher's.
  a.client.clearCache();
  a.staff(R"({"id": "st2", "designation": "Accountant"})");
  auto loading = a.access.load(u"accountant"_s);
  // The load has been started but not run to its end. The teacher's grants are already gone, and
  // the accountant's own module is closed as well, since the waiting state is an empty list and
  // not nullopt.
  EXPECT_FALSE(a.access.allowed(u"exam"_s, u"/marks"_s));
  EXPECT_FALSE(a.access.allowed(u"fees"_s));
  EXPECT_TRUE(a.access.allowed(std::nullopt, u"/messages"_s)); // modules no grant governs
  run(std::move(loading));
  EXPECT_TRUE(a.access.allowed(u"fees"_s));
  EXPECT_FALSE(a.access.allowed(u"exam"_s, u"/marks"_s));

  // a role without grants is open at once
  auto head = a.access.load(u"principal"_s);
  // Checked before the task is run: the principal does not wait for any reply.
  EXPECT_TRUE(a.access.allowed(u"exam"_s));
  run(std::move(head));
}

TEST(ModuleAccess, StaleLoadNeverOverwritesANewerOne) {
  Access a;
  a.staff(R"({"id": "st1", "designation": "Senior Teacher"})");
  a.designations(designationDoc);
  a.office(R"({"modules": ["fees"], "grants": null})");
  a.load("teacher");
  ASSERT_EQ(a.access.grants(), (QStringList{u"exam::/marks"_s, u"home"_s}));
  // From here on the counter covers just the two overlapping loads.
  a.notified = 0;

  a.client.clearCache();
  auto older = a.access.load(u"teacher"_s);
  // while the load runs the old grants open nothing
  EXPECT_EQ(a.access.grants(), QStringList());
  EXPECT_FALSE(a.access.allowed(u"exam"_s, u"/marks"_s));
  // Started while the teacher load is still under way, which makes this the load whose result has
  // to stand.
  auto newer = a.access.load(u"principal"_s);
  run(std::move(newer));
  // The older load is finished last, the order in which it could overwrite the principal's result.
  run(std::move(older));
  settle();
  EXPECT_EQ(a.access.grants(), std::nullopt);
  EXPECT_FALSE(a.access.staffLike());
  EXPECT_TRUE(a.access.officeInfo().modules.isEmpty()); // the teacher's office read was voided
  // The newer load reports its change; the older one ends without a signal.
  EXPECT_EQ(a.notified, 1);
}
