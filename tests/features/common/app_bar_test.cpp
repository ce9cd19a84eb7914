/*
 * Checks how the app bar adapts to where it stands: it gives up its height inside a tab scope,
 * shows or hides its sign-out and assistant buttons as the session changes stage, and folds its
 * actions under the title when narrow. Bars that depend on the session are made inside the window
 * of a ScopedWindow, which carries the session and a navigator that only records calls. The
 * assistant button also needs a page factory, which is set for the whole process and so is held by
 * a guard. Refresh, back and the add button of a scaffold are checked alongside.
 */
#include "common_fixture.h"
#include "core/values/kv.h"
#include "features/common/ask_ai_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/platform_widgets.h"
#include "features/common/shell_tab_scope.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {

// Sets the assistant's page factory for one test and notes what it was asked to open. The factory
// is static and the lambda holds this object's address, so the destructor must clear it, or a
// later click would write to a dead guard.
struct FactoryGuard {
  QList<AssistantPageSpec> opened;
  FactoryGuard() {
    AskAiButton::setPageFactory([this](const AssistantPageSpec &spec) {
      opened.append(spec);
      return new QLabel(spec.title);
    });
  }
  ~FactoryGuard() { AskAiButton::setPageFactory({}); }
};

// A page of an app bar over some content.
struct Page {
  // The page owns the bar and the content through its layout, but has no parent itself: the test
  // must hand it to a window or a scope, which then deletes it.
  QWidget *page = new QWidget;
  KvAppBar *bar;
  QWidget *content = new QWidget;
  explicit Page(KvAppBarArgs args) {
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    bar = new KvAppBar(std::move(args));
    box->addWidget(bar);
    box->addWidget(content, 1);
  }
};

// Asks for the widget's own hidden flag, not whether it is on screen, so it also works in windows
// that are not shown. A null pointer counts as not shown.
bool shown(QWidget *w) { return w && !w->isHidden(); }

} // namespace

TEST(KvAppBar, InsideATabScopeItTakesNoSpace) {
  ScopedWindow w;
  Page p({.title = u"Fees"_s});
  auto *scope = new ShellTabScope(p.page, &w.window);
  scope->setGeometry(0, 0, 400, 300);
  w.window.show();
  // Lays the page out at once, so the geometry below can be read without running the event loop.
  p.page->layout()->activate();
  EXPECT_TRUE(ShellTabScope::of(p.bar));
  EXPECT_TRUE(p.bar->isHidden());
  EXPECT_EQ(p.bar->sizeHint().height(), 0);
  EXPECT_EQ(p.content->geometry().top(), 0);

  // the same page pushed elsewhere shows its bar again
  p.page->setParent(&w.window);
  EXPECT_FALSE(ShellTabScope::of(p.bar));
  EXPECT_FALSE(p.bar->isHidden());
  EXPECT_EQ(p.bar->sizeHint().height(), 56);
}

TEST(KvAppBar, HeightIncludesItsTabBar) {
  auto *tabs = new QTabBar;
  tabs->addTab(u"One"_s);
  tabs->addTab(u"Two"_s);
  KvAppBar bar({.title = u"Exams"_s, .bottom = tabs});
  // Without this, a tab bar of no height would let the sum below pass while adding nothing.
  EXPECT_GT(tabs->sizeHint().height(), 0);
  EXPECT_EQ(bar.sizeHint().height(), 56 + tabs->sizeHint().height());
  KvAppBar plain({.title = u"Exams"_s});
  EXPECT_EQ(plain.sizeHint().height(), 56);
}

TEST(KvAppBar, ActionsFollowTheSessionStage) {
  FactoryGuard factory;
  ScopedWindow w;
  auto *action = new QToolButton;
  action->setObjectName(u"mine"_s);
  auto *bar = new KvAppBar({.title = u"Home"_s, .actions = {action}}, &w.window);
  auto *signOutButton = bar->findChild<QToolButton *>(u"signOut"_s);
  auto *ai = bar->findChild<AskAiButton *>(u"askAi"_s);
  // Both buttons exist from the start and are shown or hidden later, so the same pointers serve
  // through all the stages below.
  ASSERT_TRUE(signOutButton && ai);
  EXPECT_FALSE(shown(signOutButton)); // signed out: neither
  EXPECT_FALSE(shown(ai));
  EXPECT_TRUE(shown(action));

  w.signIn(2); // two schools: the school is still to choose
  ASSERT_EQ(w.session.stage(), SessionStage::needsSchool);
  EXPECT_TRUE(shown(signOutButton));
  EXPECT_EQ(signOutButton->accessibleName(), u"Sign out"_s);
  EXPECT_FALSE(shown(ai));

  // The bar is not rebuilt: it has to follow the session's change by itself.
  w.signIn(1, "librarian");
  ASSERT_EQ(w.session.stage(), SessionStage::ready);
  EXPECT_TRUE(shown(ai));
  EXPECT_TRUE(shown(signOutButton));
  ai->click();
  ASSERT_EQ(factory.opened.size(), 1);
  // A librarian gets the assistant under the role key "teacher".
  EXPECT_EQ(factory.opened[0].roleKey, u"teacher"_s);
  EXPECT_EQ(factory.opened[0].title, u"AI Assistant"_s);
  EXPECT_FALSE(factory.opened[0].historyActions);
  EXPECT_EQ(w.navigator.pushed.size(), 1);
  // The navigator keeps pushed pages without owning them, so the test deletes them.
  qDeleteAll(w.navigator.pushed);

  signOutButton->click();
  // Signing out runs on after the click returns, so the stage is read once it has settled.
  settle();
  EXPECT_EQ(w.navigator.poppedToRoot, 1);
  EXPECT_EQ(w.session.stage(), SessionStage::loggedOut);
  EXPECT_FALSE(shown(signOutButton));
}

TEST(KvAppBar, NoAiWithoutAnAssistantPageOrWhenNotAsked) {
  ScopedWindow w;
  w.signIn(1);
  auto *bar = new KvAppBar({.title = u"Home"_s}, &w.window);
  EXPECT_FALSE(shown(bar->findChild<AskAiButton *>()));
  // From here a factory exists, so a bar without the button can be put down to showAi alone.
  FactoryGuard factory;
  auto *quiet = new KvAppBar({.title = u"Home"_s, .showAi = false}, &w.window);
  EXPECT_FALSE(shown(quiet->findChild<AskAiButton *>()));
  auto *asked = new KvAppBar({.title = u"Home"_s}, &w.window);
  EXPECT_TRUE(shown(asked->findChild<AskAiButton *>()));
}

TEST(KvAppBar, BackArrowWhenThePageCanGoBack) {
  ScopedWindow w;
  w.navigator.backPossible = true;
  auto *bar = new KvAppBar({.title = u"Detail"_s}, &w.window);
  EXPECT_TRUE(shown(bar->findChild<QToolButton *>(u"back"_s)));
  auto *root = new KvAppBar({.title = u"Detail"_s, .automaticallyImplyLeading = false}, &w.window);
  EXPECT_FALSE(shown(root->findChild<QToolButton *>(u"back"_s)));
}

TEST(KvAppBar, RefreshButtonAndF5BothRefresh) {
  QWidget window;
  auto *field = new QLineEdit(&window);
  int calls = 0;
  QToolButton *refresh = kvRefreshButton(&window, u"refresh"_s, [&] { ++calls; });
  EXPECT_EQ(refresh->parent(), &window);
  EXPECT_EQ(refresh->accessibleName(), u"Refresh"_s);
  window.show();
  // Focus and key presses need an active window, so the test waits for that before it goes on.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();
  refresh->click();
  EXPECT_EQ(calls, 1);
  // F5 from a field inside the screen, not only on the button
  QTest::keyClick(field, Qt::Key_F5);
  EXPECT_EQ(calls, 2);
}

TEST(PlatformScaffold, InATabScopeKeepsItsAddButtonButNoBar) {
  int added = 0;
  auto *scaffold = new PlatformScaffold(u"Schools"_s, new QLabel(u"body"_s), [&] { ++added; });
  // The scope takes the scaffold over and removes it with itself; only the bar gives way in a tab,
  // since the shell has no add button to replace this one.
  ShellTabScope scope(scaffold);
  scope.resize(400, 500);
  scope.show();
  EXPECT_TRUE(scaffold->appBar()->isHidden());
  ASSERT_TRUE(scaffold->addButton());
  EXPECT_FALSE(scaffold->addButton()->isHidden());
  EXPECT_EQ(scaffold->addButton()->accessibleName(), u"Add"_s);
  scaffold->addButton()->click();
  EXPECT_EQ(added, 1);
}

TEST(ShellTabScope, SurvivesItsPageBeingDeleted) {
  auto *page = new QWidget;
  ShellTabScope scope(page);
  delete page;
  // The scope outlives its page here, so it must drop its pointer instead of keeping a dangling
  // one.
  EXPECT_EQ(scope.child(), nullptr);
}

TEST(KvAppBar, ANarrowBarPutsItsActionsUnderTheTitle) {
  ScopedWindow w;
  QList<QWidget *> actions;
  for (const char *name : {"search", "filter", "export", "refresh"})
    actions << kvBarButton(KvIcon::refresh, QString::fromLatin1(name), QString::fromLatin1(name));
  Page p({.title = u"Certificates"_s, .actions = actions});
  p.page->setParent(&w.window);
  const auto under = [&] { return p.bar->findChild<QWidget *>(u"appBarActions"_s); };
  // The return to 1280 at the end proves that the actions move back up when there is room again.
  for (const auto &[width, folded] : {std::pair{1280, false}, {390, false}, {240, true}, {1280, false}}) {
    SCOPED_TRACE(width);
    p.page->resize(width, 400);
    w.window.show();
    p.page->show();
    p.page->layout()->activate();
    ASSERT_TRUE(under());
    EXPECT_EQ(shown(under()), folded);
    // The buttons themselves are moved, not copied, so their parent tells which place they are in.
    EXPECT_EQ(actions[0]->parentWidget() == under(), folded);
    EXPECT_EQ(p.bar->sizeHint().height() > Kv::appBarHeight, folded);
  }
}
