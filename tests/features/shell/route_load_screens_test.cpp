// Every route of every role draws its states through the shared load screen: the screen it
// builds is the load screen or holds one. Screens that load nothing by design, and screens not
// yet moved onto the load screen, stand in the two lists beside this file, by class name.
#include "features/common/loading_screen.h"
#include "features/shell/deferred_screen.h"
#include "features/shell/feature_groups.h"
#include "features/shell/feature_library.h"
#include "features/shell/route_table.h"
#include "shell_fixture.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {

// "kavrel::area::SomeScreen why" per line; # starts a comment.
QSet<QString> listedClasses(const QString &path, QStringList &problems) {
  QSet<QString> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    problems << u"cannot read "_s + path;
    return out;
  }
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QString name = line.section(u' ', 0, 0);
    if (line.section(u' ', 1).trimmed().isEmpty()) problems << name + u" is listed without a reason"_s;
    out.insert(name);
  }
  return out;
}

bool holdsLoadScreen(QWidget *w) {
  return qobject_cast<LoadingScreen *>(w) || w->findChild<LoadingScreen *>();
}

} // namespace

TEST(RouteLoadScreens, EveryRoutesScreenIsOrHoldsTheLoadScreen) {
  // from a clean table: a route an earlier test left behind would take the place of the real one
  clearRoutesForTest();
  clearFeatureGroupsForTest();
  resetFeatureLibraryForTest();
  useFeatureLibrary(u"kavrel_features"_s, u"kavrel_register_features"_s);
  ASSERT_TRUE(ensureFeatures());
  registerLoadedGroup(u"fees_extra"_s, u"kavrel_group_fee_administration"_s);
  registerLoadedGroup(u"finance_ledger"_s, u"kavrel_group_finance_ledger"_s);
  registerLoadedGroup(u"payroll_hr"_s, u"kavrel_group_payroll"_s);
  registerLoadedGroup(u"hostel_transport"_s, u"kavrel_group_hostel"_s);
  registerLoadedGroup(u"college_core"_s, u"kavrel_group_college"_s);
  registerLoadedGroup(u"college_extra"_s, u"kavrel_group_college"_s);

  QStringList problems;
  const QSet<QString> byDesign = listedClasses(QStringLiteral(KAVREL_ROUTES_WITHOUT_LOADING), problems);
  const QSet<QString> notYet = listedClasses(QStringLiteral(KAVREL_ROUTES_NOT_YET_MOVED), problems);
  QSet<QString> needed;
  int routes = 0;
  for (const char *role : {"principal", "teacher", "student", "parent", "superadmin"}) {
    ShellWindow sw;
    sw.signIn(role);
    sw.window.show();
    const QString key = QString::fromLatin1(role);
    for (const auto &[href, builder] : nativeBuildersFor(key)) {
      QPointer<QWidget> page = builder ? builder(&sw.window) : nullptr;
      if (!page) {
        problems << key + href + u": builds no screen"_s;
        continue;
      }
      ++routes;
      page->setParent(&sw.window);
      page->show();
      settleEvents();
      if (!page) continue; // a screen that closed itself at once
      QWidget *screen = page;
      if (auto *deferred = qobject_cast<DeferredScreen *>(page.data())) {
        if (deferred->state() != DeferredScreen::State::shown) {
          problems << key + href + u": its group's screen did not come up"_s;
          delete page;
          continue;
        }
        screen = deferred->screen();
      }
      const QString name = QString::fromLatin1(screen->metaObject()->className());
      if (holdsLoadScreen(screen)) {
        if (byDesign.contains(name) || notYet.contains(name))
          needed.insert(u"!"_s + name); // on the load screen now: its line goes
      } else if (byDesign.contains(name) || notYet.contains(name)) {
        needed.insert(name);
      } else {
        problems << key + href + u": "_s + name + u" draws its own states"_s;
      }
      delete page;
    }
  }
  // a line stays while some route builds its screen without the load screen
  for (const QString &name : byDesign + notYet) {
    if (needed.contains(name)) continue;
    problems << name + (needed.contains(u"!"_s + name)
                            ? u" holds the load screen now; take it off its list"_s
                            : u" is listed but no route builds it; take it off its list"_s);
  }
  EXPECT_GT(routes, 0);
  problems.sort();
  EXPECT_TRUE(problems.isEmpty()) << problems.join(u"\n"_s).toStdString();
  clearRoutesForTest();
  clearFeatureGroupsForTest();
  resetFeatureLibraryForTest();
}
