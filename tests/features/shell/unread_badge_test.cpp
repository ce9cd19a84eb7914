// The unread-message count on the shell: the Messages destination and hub tile show it, the
// menu carries a dot, and the count is read only while a badge is on screen.
#include "features/common/comm_changes.h"
#include "features/common/messages_unread.h"
#include "features/shell/app_shell.h"
#include "features/shell/hub_widgets.h"
#include "features/shell/nav_destination.h"
#include "shell_fixture.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
const QString unreadPath = u"/api/comm/messages/unread-count"_s;

struct UnreadShell : ::testing::Test {
  ShellWindow w;
  qint64 unread = 0;
  std::function<void()> tick;
  int interval = 0;
  MessagesUnread::TimerFactory previous = MessagesUnread::timerFactory();

  void SetUp() override {
    installFakePlugins();
    MessagesUnread::timerFactory() = [this](QObject *, int ms, std::function<void()> t) -> QObject * {
      interval = ms;
      tick = std::move(t);
      return nullptr;
    };
    const auto scripted = w.fake->handler;
    w.fake->handler = [this, scripted](const HttpRequest &r) -> Scripted {
      if (FakeTransport::pathOf(r) == unreadPath) return {200, QByteArray::fromStdString(Json{{"unread", unread}}.dump())};
      return scripted(r);
    };
  }
  void TearDown() override {
    MessagesUnread::timerFactory() = previous;
    ASSERT_EQ(MessagesUnread::instance().attached(), 0);
  }
  int reads() const { return w.fake->count("GET", unreadPath); }
  static UnreadBadge *shownBadge(QWidget *host) {
    for (UnreadBadge *b : host->findChildren<UnreadBadge *>(Qt::FindDirectChildrenOnly))
      if (b->isVisible()) return b;
    return nullptr;
  }
};
} // namespace

TEST(UnreadLabels, CountAndSpokenForms) {
  EXPECT_EQ(unreadBadgeLabel(0), std::nullopt);
  EXPECT_EQ(unreadBadgeLabel(1), u"1"_s);
  EXPECT_EQ(unreadBadgeLabel(99), u"99"_s);
  EXPECT_EQ(unreadBadgeLabel(150), u"99+"_s);
  EXPECT_EQ(unreadSpokenLabel(0), QString());
  EXPECT_EQ(unreadSpokenLabel(1), u"1 unread message"_s);
  EXPECT_EQ(unreadSpokenLabel(150), u"150 unread messages"_s);
}

TEST_F(UnreadShell, TheMessagesTabTheMenuAndTheHubTileShowTheCount) {
  unread = 4;
  w.signIn("teacher");
  auto *shell = new AppShell(&w.window);
  w.window.show();
  settleEvents();
  EXPECT_EQ(interval, MessagesUnread::pollMs);
  EXPECT_EQ(MessagesUnread::instance().count(), 4);
  NavDestination *messages = nullptr;
  for (NavDestination *d : shell->findChildren<NavDestination *>())
    if (d->isVisible() && d->text() == u"Messages") messages = d;
  ASSERT_TRUE(messages);
  UnreadBadge *badge = shownBadge(messages);
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->label(), u"4"_s);
  EXPECT_EQ(messages->accessibleDescription(), u"4 unread messages"_s);
  EXPECT_TRUE(messages->rect().contains(badge->geometry()));
  EXPECT_TRUE(shownBadge(shell->findChild<QToolButton *>(u"shellModules"_s))); // the dot

  shell->openModules();
  settleEvents();
  HubTile *tile = nullptr;
  for (HubTile *t : shell->findChildren<HubTile *>())
    if (t->unread() && t->isVisible()) tile = t;
  ASSERT_TRUE(tile);
  ASSERT_TRUE(shownBadge(tile));

  // one read per tick whatever the number of badges; a count of 0 hides them all
  const int before = reads();
  unread = 0;
  ASSERT_TRUE(tick);
  tick();
  settleEvents();
  EXPECT_EQ(reads(), before + 1);
  EXPECT_FALSE(shownBadge(messages));
  EXPECT_EQ(messages->accessibleDescription(), QString());
  unread = 120;
  notifyCommChanged();
  settleEvents();
  EXPECT_EQ(shownBadge(tile)->label(), u"99+"_s);

  // once the shell is gone nothing is attached, the count is 0 and nothing more is read
  delete shell;
  settleEvents();
  EXPECT_EQ(MessagesUnread::instance().count(), 0);
  const int after = reads();
  notifyCommChanged();
  settleEvents();
  EXPECT_EQ(reads(), after);
}

TEST_F(UnreadShell, AFailedReadKeepsTheCount) {
  unread = 2;
  w.signIn("teacher");
  {
    QWidget host(&w.window);
    w.window.show();
    auto *badge = new UnreadBadge(&host, false, {});
    host.show();
    settleEvents();
    EXPECT_EQ(badge->label(), u"2"_s);
    w.fake->handler = [](const HttpRequest &) -> Scripted { return {500, "{}"}; };
    tick();
    settleEvents();
    EXPECT_EQ(badge->label(), u"2"_s);
  }
  EXPECT_EQ(MessagesUnread::instance().count(), 0);
}
