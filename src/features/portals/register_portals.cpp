/*
 * Connects the parent and student roles to their screens, by path in the route table and by role
 * in the shell's home hook. Routes receive factories rather than finished screens. The home hook
 * is wrapped around the one already installed, so the order of registration matters: a hook
 * assigned outright afterwards would replace this one.
 */
#include "features/portals/register_portals.h"

#include "features/common/shell_tab_scope.h"
#include "features/portals/children_overview_screen.h"
#include "features/portals/parent_account_screen.h"
#include "features/portals/maths10_screen.h"
#include "features/portals/my_teachers_screen.h"
#include "features/portals/student_library_screen.h"
#include "features/portals/student_results_screen.h"
#include "features/portals/parent_home_screen.h"
#include "features/portals/parent_meetings_screen.h"
#include "features/portals/student_home_screen.h"
#include "features/portals/student_timetable_screen.h"
#include "features/shell/app_shell.h"
#include "features/shell/route_table.h"

namespace kavrel::portals {

using namespace Qt::StringLiterals;

void registerPortalScreens() {
  registerRoute(u"parent"_s, u"/dashboard"_s, [](QWidget *) -> QWidget * { return new ParentHomeScreen; });
  registerRoute(u"parent"_s, u"/my-children"_s, [](QWidget *) -> QWidget * { return new ParentChildrenScreen; });
  // The flag is the only difference between the two roles' timetable routes: true for the parent
  // and false for the student. The teachers routes below follow the same pattern.
  registerRoute(u"parent"_s, u"/timetable"_s, [](QWidget *) -> QWidget * { return new StudentTimetableScreen(true); });
  registerRoute(u"student"_s, u"/dashboard"_s, [](QWidget *) -> QWidget * { return new StudentHomeScreen; });
  registerRoute(u"student"_s, u"/timetable"_s, [](QWidget *) -> QWidget * { return new StudentTimetableScreen(false); });
  // "/account" and "/profile" open the same tab, and "/settings" opens the same screen on its
  // security tab.
  registerRoute(u"parent"_s, u"/account"_s, [](QWidget *) -> QWidget * { return new ParentAccountScreen(ParentAccountTab::profile); });
  registerRoute(u"parent"_s, u"/profile"_s, [](QWidget *) -> QWidget * { return new ParentAccountScreen(ParentAccountTab::profile); });
  registerRoute(u"parent"_s, u"/settings"_s, [](QWidget *) -> QWidget * { return new ParentAccountScreen(ParentAccountTab::security); });
  registerRoute(u"parent"_s, u"/meetings"_s, [](QWidget *) -> QWidget * { return new ParentMeetingsScreen; });
  registerRoute(u"parent"_s, u"/teachers"_s, [](QWidget *) -> QWidget * { return new MyTeachersScreen(true); });
  registerRoute(u"student"_s, u"/teachers"_s, [](QWidget *) -> QWidget * { return new MyTeachersScreen(false); });
  registerRoute(u"student"_s, u"/grades"_s, [](QWidget *) -> QWidget * { return new StudentResultsScreen; });
  // This route goes through a factory function that needs the context widget, which the other
  // routes ignore.
  registerRoute(u"student"_s, u"/maths-10"_s, [](QWidget *context) -> QWidget * { return makeMaths10Screen(context); });
  registerRoute(u"student"_s, u"/library"_s, [](QWidget *) -> QWidget * { return new StudentLibraryScreen; });
  // the family Home tabs are ours; other roles keep whatever home was registered before
  auto earlier = AppShell::hooks().homePage;
  // The earlier hook is captured by value before the assignment. Reading
  // AppShell::hooks().homePage inside the lambda instead would find the lambda itself and recurse
  // without end for other roles. If no earlier hook was set, those roles get nullptr.
  AppShell::hooks().homePage = [earlier](const QString &roleKey, QWidget *context) -> QWidget * {
    if (roleKey == u"parent") return new ShellTabScope(new ParentHomeScreen);
    if (roleKey == u"student") return new ShellTabScope(new StudentHomeScreen);
    return earlier ? earlier(roleKey, context) : nullptr;
  };
}

} // namespace kavrel::portals
