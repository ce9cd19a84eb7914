/*
 * Follows a link given as an href from its lookup in the role's modules, through the access check,
 * to the page that is built or the message shown instead. The first test looks only at the lookup;
 * the others open links in a signed-in window and read the names of the pages pushed. Routes and
 * direct pages are registered globally and must be in place before a link is opened.
 */
#include "core/registry/module_registry.h"
#include "features/common/snack.h"
#include "features/shell/module_builder.h"
#include "features/shell/open_by_href.h"
#include "features/shell/route_table.h"
#include "shell_fixture.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
// Notes only the page's name and deletes the page at once, so nothing may use the page after it
// has been pushed.
struct HrefRecordingNavigator : Navigator {
  QStringList pushed;
  void push(QWidget *page) override {
    pushed << page->objectName();
    delete page;
  }
  bool canPop(const QWidget *) const override { return true; }
  void pop(QWidget *) override {}
  void popToRoot() override {}
};

// The name is copied into the builder, which can therefore outlive the caller's string. The label
// gets no parent; the recorder deletes it.
ScreenBuilder named(const QString &name) {
  return [name](QWidget *) {
    auto *w = new QLabel(name);
    w->setObjectName(name);
    return w;
  };
}
} // namespace

TEST(OpenByHref, AliasesPickTheEntryButBuildTheGivenHref) {
  const auto records = resolveModuleLink(u"teacher"_s, u"/attendance/records"_s, true);
  // The matched entry and the href to build are separate: the teacher's link is found under
  // "/attendance", yet the screen built is the one for "/attendance/records".
  ASSERT_TRUE(records);
  EXPECT_EQ(records->entry.href, u"/attendance"_s);
  EXPECT_EQ(records->buildHref, u"/attendance/records"_s);
  const auto settings = resolveModuleLink(u"parent"_s, u"/settings"_s, true);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->entry.href, u"/account"_s);
  // the principal's canonical aliases
  const auto classes = resolveModuleLink(u"principal"_s, u"/setup/classes"_s, true);
  ASSERT_TRUE(classes);
  EXPECT_EQ(classes->entry.href, u"/academics/class"_s);
  EXPECT_FALSE(resolveModuleLink(u"principal"_s, u"/no/such/module"_s, true));
}

TEST(OpenByHref, AccessSoonAndDirectPages) {
  installFakePlugins();
  ShellWindow w;
  HrefRecordingNavigator nav;
  w.scope->navigator = &nav;
  w.grants = Json::array({"attendance"});
  w.signIn("teacher");
  // All the refused modules below, except the unknown one, have a screen registered, so a page
  // missing from the list was held back by access and not for want of a builder.
  registerRoute(u"teacher"_s, u"/attendance/records"_s, named(u"records"_s));
  registerRoute(u"teacher"_s, u"/library/catalog"_s, named(u"books"_s));
  registerRoute(u"teacher"_s, u"/timetable"_s, named(u"timetable"_s));
  registerDirectPage(u"/notifications"_s, named(u"notifications"_s));

  openModuleByHref(&w.window, u"/attendance/records"_s);
  openModuleByHref(&w.window, u"/timetable"_s);       // not granted
  openModuleByHref(&w.window, u"/library/catalog"_s); // not a librarian
  openModuleByHref(&w.window, u"/no/such/module"_s);
  openModuleByHref(&w.window, u"/notifications"_s);
  // Five links give two pages, and the comparison covers their order as well.
  EXPECT_EQ(nav.pushed, (QStringList{u"records"_s, u"notifications"_s}));
  // No screen is registered for this href: the answer is about access alone. For the same reason
  // an unknown href counts as open, although opening it pushed nothing.
  EXPECT_TRUE(moduleOpenByHref(&w.window, u"/attendance/periods"_s));
  EXPECT_FALSE(moduleOpenByHref(&w.window, u"/timetable"_s));
  EXPECT_FALSE(moduleOpenByHref(&w.window, u"/library/catalog"_s));
  EXPECT_TRUE(moduleOpenByHref(&w.window, u"/no/such/module"_s));
  clearRoutesForTest();
}

TEST(OpenByHref, SoonModulesOnlySaySo) {
  installFakePlugins();
  ShellWindow w;
  HrefRecordingNavigator nav;
  w.scope->navigator = &nav;
  w.signIn("principal");
  clearLastSnack();
  openModuleByHref(&w.window, u"/configuration/sms-balance"_s);
  EXPECT_EQ(lastSnack(), u"SMS Usage is not built in the web portal yet either."_s);
  // a module without a screen in the app opens nothing
  std::optional<QString> webOnly;
  // Picks the first module that is not marked as soon and has no builder, taken from the current
  // registry and builders.
  for (const ModuleEntry &e : roleModules(u"principal"_s))
    if (e.tier != ModuleTier::soon && !moduleBuilderFor(u"principal"_s, e.href, e.title, nativeBuildersFor(u"principal"_s))) {
      webOnly = e.href;
      break;
    }
  ASSERT_TRUE(webOnly);
  openModuleByHref(&w.window, *webOnly);
  // Covers both opens of this test, the module still to come and the one without a screen.
  EXPECT_TRUE(nav.pushed.isEmpty());
}
