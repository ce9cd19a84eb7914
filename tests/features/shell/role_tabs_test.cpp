/*
 * Checks which tabs a role and its grants give the shell, and how the shell shows them, builds
 * their pages and goes back from pushed ones. The first tests call the tab functions with bare
 * access predicates. The others sign in through ShellWindow's scripted service and then make an
 * AppShell under its window, in that order, because the shell reads the role and access already
 * loaded. The hooks and the route table are shared by the whole process, so a test that fills them
 * empties them at its end.
 */
#include "features/shell/app_shell.h"
#include "features/shell/nav_destination.h"
#include "features/common/shell_tab_scope.h"
#include "features/shell/route_table.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
// Keeps the order of the tabs, so the comparisons below check which tab leads as well as which are
// present.
QStringList labels(const std::vector<ShellTab> &tabs) {
  QStringList out;
  for (const ShellTab &t : tabs) out << t.label;
  return out;
}
// An entry without a tree is open to everyone; one with a tree needs its name among the grants.
// With {"attendance"}, no tree and "attendance" pass while "home" is refused. The list is captured
// by value, so the predicate stays valid after this call returns.
AccessTest grantsOnly(QStringList grants) {
  return [grants](const std::optional<QString> &tree, const std::optional<QString> &) {
    return !tree || grants.contains(*tree);
  };
}
} // namespace

TEST(RoleTabs, FixedSetsIgnoreAccessOutsideTheTeacherKey) {
  // Stricter than grantsOnly({}): it refuses even entries that have no tree, so a tab that asked
  // for access at all would drop out of the sets below.
  const AccessTest nothing = [](const auto &, const auto &) { return false; };
  EXPECT_EQ(labels(tabsForAccess(u"principal"_s, nothing)),
            (QStringList{u"Dashboard"_s, u"Attendance"_s, u"Approvals"_s, u"Fees"_s}));
  EXPECT_EQ(labels(tabsForAccess(u"parent"_s, nothing)), (QStringList{u"Home"_s, u"Children"_s, u"Fees"_s}));
  EXPECT_EQ(labels(tabsForAccess(u"superadmin"_s, nothing)),
            (QStringList{u"Platform"_s, u"Schools"_s, u"Announcements"_s}));
  // The whole tab is compared here, not just its label: the href is empty and the icon is the home
  // one.
  EXPECT_EQ(tabsFor(u"librarian"_s), (std::vector<ShellTab>{{std::nullopt, u"nav-home"_s, u"Home"_s}}));
}

TEST(RoleTabs, StaffWithoutTheDashboardLeadWithTheirFirstOpenModule) {
  // Attendance only: the home tab goes, Attendance leads, Messages stays
  EXPECT_EQ(labels(tabsForAccess(u"staff"_s, grantsOnly({u"attendance"_s}))),
            (QStringList{u"Attendance"_s, u"Messages"_s}));
  // nothing granted: the first entry open to everyone leads, with the home icon
  const std::vector<ShellTab> none = tabsForAccess(u"teacher"_s, grantsOnly({}));
  // front() on an empty vector is undefined, so the test stops here if there are no tabs.
  ASSERT_FALSE(none.empty());
  EXPECT_EQ(none.front(), (ShellTab{u"/student-ratings"_s, u"nav-home"_s, u"Student Assessment"_s}));
  // When even the entries without a tree are refused there is no module to lead with, and the
  // account page is the fallback.
  EXPECT_EQ(teacherFirstOpenHref([](const auto &, const auto &) { return false; }), u"/account"_s);
  // the dashboard allowed: the table's set as it stands
  EXPECT_EQ(labels(tabsForAccess(u"hr"_s, grantsOnly({u"home"_s, u"attendance"_s}))),
            (QStringList{u"Today"_s, u"Attendance"_s, u"Messages"_s}));
}

TEST(RoleTabs, ChosenTabFallsBackToTheFirst) {
  const std::vector<ShellTab> tabs = tabsFor(u"teacher"_s);
  // The href counts only when the flag is true. Messages is third in the teacher's set, so the
  // same href gives 0 with false and 2 with true; an href that is in no tab gives 0 as well.
  EXPECT_EQ(chosenTabIndex(tabs, u"/messages"_s, false), 0);
  EXPECT_EQ(chosenTabIndex(tabs, u"/messages"_s, true), 2);
  EXPECT_EQ(chosenTabIndex(tabs, u"/gone"_s, true), 0);
}

TEST(AppShell, TeacherTabsFollowTheGrants) {
  installFakePlugins();
  ShellWindow w;
  // Set before signIn, because signing in loads the access from these grants.
  w.grants = Json::array({"attendance"});
  w.signIn("teacher");
  auto *shell = new AppShell(&w.window);
  EXPECT_EQ(labels(shell->tabs()), (QStringList{u"Attendance"_s, u"Messages"_s}));
  EXPECT_EQ(shell->title(), u"Attendance"_s);
  // no screen for the href yet: the notice names it
  auto *href = shell->tabPage()->findChild<QLabel *>(u"notBuiltHref"_s);
  ASSERT_TRUE(href);
  EXPECT_EQ(href->text(), u"The web portal has it at /attendance."_s);

  shell->choose(1);
  EXPECT_EQ(shell->title(), u"Messages"_s);
  // access changes drop the remembered tab's neighbours; the remembered one stays chosen
  w.grants = Json::array();
  // The fake service reads w.grants when asked, so loading again brings in the emptied list.
  // Attendance then closes and Student Assessment takes the lead.
  run(w.access.load(w.session.role()));
  settleEvents();
  EXPECT_EQ(labels(shell->tabs()), (QStringList{u"Student Assessment"_s, u"Messages"_s}));
  EXPECT_EQ(shell->title(), u"Messages"_s);
}

TEST(AppShell, RailFromEightHundredFortyPoints) {
  installFakePlugins();
  ShellWindow w;
  w.signIn("principal");
  auto *shell = new AppShell(&w.window);
  w.window.show();
  // Both bars are looked up once and used across the resizes: the shell hides one and shows the
  // other and does not rebuild them. The window is shown first because Qt holds back resize events
  // for a hidden widget.
  auto *rail = shell->findChild<QWidget *>(u"navigationRail"_s);
  auto *bottom = shell->findChild<QWidget *>(u"bottomNavigationBar"_s);
  shell->resize(840, 600);
  EXPECT_TRUE(shell->railShown());
  EXPECT_FALSE(rail->isHidden());
  EXPECT_TRUE(bottom->isHidden());
  // One point below the limit: 840 still has the rail, 839 has the bottom bar.
  shell->resize(839, 600);
  EXPECT_FALSE(shell->railShown());
  EXPECT_TRUE(rail->isHidden());
  EXPECT_FALSE(bottom->isHidden());
  // One destination for each of the principal's tabs: Dashboard, Attendance, Approvals and Fees.
  EXPECT_EQ(bottom->findChildren<NavDestination *>(u"shellDestination"_s).size(), 4);
}

TEST(AppShell, ActionsByRoleAndMemberships) {
  installFakePlugins();
  // Set before a shell is made. The button has no parent here, so finding it under the shell later
  // shows that the shell took it in.
  AppShell::hooks().notificationBell = [](QWidget *) {
    auto *b = new QToolButton;
    b->setObjectName(u"notificationBell"_s);
    return b;
  };
  {
    ShellWindow w;
    w.signIn("principal");
    auto *shell = new AppShell(&w.window);
    EXPECT_TRUE(shell->findChild<QToolButton *>(u"shellAccount"_s));
    EXPECT_TRUE(shell->findChild<QToolButton *>(u"notificationBell"_s));
    EXPECT_FALSE(shell->findChild<QToolButton *>(u"shellSwitchSchool"_s)); // one membership
    EXPECT_EQ(shell->findChild<QToolButton *>(u"shellModules"_s)->toolTip(), u"Modules"_s);
  }
  {
    ShellWindow w;
    w.signIn("superadmin", 2);
    auto *shell = new AppShell(&w.window);
    // The hook is still set, so it is the role that leaves the bell out.
    EXPECT_FALSE(shell->findChild<QToolButton *>(u"notificationBell"_s));
    EXPECT_FALSE(shell->findChild<QToolButton *>(u"shellAccount"_s));
    QToolButton *swap = shell->findChild<QToolButton *>(u"shellSwitchSchool"_s);
    ASSERT_TRUE(swap);
    int asked = 0;
    AppShell::setSchoolPickerFactory([&asked](QWidget *) {
      ++asked;
      return new QWidget;
    });
    swap->click();
    EXPECT_EQ(asked, 1);
    // The picker's widget was pushed as a page over the tabs.
    EXPECT_EQ(shell->depth(), 1);
    // sign out at once
    shell->findChild<QToolButton *>(u"shellSignOut"_s)->click();
    settleEvents();
    EXPECT_EQ(w.session.stage(), SessionStage::loggedOut);
  }
  // Shells in later tests would otherwise get this bell too.
  AppShell::hooks() = {};
}

TEST(AppShell, TabWithARouteIsBuiltInsideTheTabScope) {
  installFakePlugins();
  int built = 0;
  registerRoute(u"principal"_s, u"/billing"_s, [&built](QWidget *) {
    ++built;
    auto *w = new QLabel(u"Billing"_s);
    w->setObjectName(u"billingScreen"_s);
    return w;
  });
  ShellWindow w;
  w.signIn("principal");
  auto *shell = new AppShell(&w.window);
  // Counting from 0, the principal's tab 3 is Fees, whose href is the /billing registered above.
  shell->choose(3);
  EXPECT_EQ(built, 1);
  ASSERT_TRUE(shell->tabPage()->findChild<QLabel *>(u"billingScreen"_s));
  EXPECT_TRUE(ShellTabScope::of(shell->tabPage()->findChild<QLabel *>(u"billingScreen"_s)));
  shell->choose(2); // Approvals: the engine's leave list until its own screen arrives
  EXPECT_NE(shell->tabPage()->objectName(), u"tabNotBuilt"_s);
  // The builder refers to the local variable built, so the route has to go before this test
  // returns.
  clearRoutesForTest();
}

// Esc and Alt+Left go back from a pushed page when nothing on it takes the key.
TEST(AppShell, EscAndAltLeftGoBackFromAPushedPage) {
  installFakePlugins();
  ShellWindow w;
  w.signIn("principal");
  auto *shell = new AppShell(&w.window);
  w.window.show();
  // Keyboard focus needs an active window; without one setFocus on the field would not take
  // effect.
  QApplication::setActiveWindow(&w.window);
  for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::AltModifier, Qt::Key_Left)}) {
    auto *page = new QWidget;
    auto *field = new QLineEdit(page);
    shell->push(page);
    field->setFocus();
    ASSERT_EQ(shell->depth(), 1);
    // The key is sent to the focused field and not to the shell, so it has to get past a widget of
    // the page first. Each round must end at depth 0 for the next push to give 1.
    QTest::keyClick(field, key.key(), key.keyboardModifiers());
    EXPECT_EQ(shell->depth(), 0) << QKeySequence(key).toString().toStdString();
  }
  // with no page pushed the keys do nothing
  QTest::keyClick(shell, Qt::Key_Escape);
  EXPECT_EQ(shell->depth(), 0);
}
