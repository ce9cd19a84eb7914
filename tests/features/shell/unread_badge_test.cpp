// The unread-message count on the shell: the Messages destination and hub tile show it, the
// menu carries a dot, and the count is read only while a badge is on screen.
#include "features/common/comm_changes.h"
#include "features/common/messages_unread.h"
#include "features/shell/app_shell.h"
#include "features/shell/hub_widgets.h"
#include "features/shell/nav_destination.h"
#include "shell_fixture.h"

#include <QPromise>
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

namespace {
// Holds the count's replies until let go, one at a time.
struct HeldCounts : HttpTransport {
  int unread = 0;
  std::vector<std::shared_ptr<QPromise<void>>> held;
  QCoro::Task<HttpReply> send(HttpRequest) override {
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    held.push_back(gate);
    QFuture<void> open = gate->future();
    co_await qCoro(open).waitForFinished();
    co_return HttpReply{200, QByteArray::fromStdString(Json{{"unread", unread}}.dump())};
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest) override { throw TransportError(false); }
  void letGo() {
    for (auto &g : std::exchange(held, {})) g->finish();
    settleEvents();
  }
};
} // namespace

// The last badge leaves and another comes while a read is out: that read's answer is the count,
// not a 0 kept until the next poll; after another sign-in on the client it is not.
TEST_F(UnreadShell, ABadgeBackBeforeTheReadAnswersShowsItsCount) {
  auto held = std::make_shared<HeldCounts>();
  ApiClient client(held);
  client.setToken(u"first"_s);
  MessagesUnread &unread = MessagesUnread::instance();
  held->unread = 5;
  unread.attach(&client);
  settleEvents();
  ASSERT_EQ(held->held.size(), 1u);
  unread.detach();
  EXPECT_EQ(unread.count(), 0);
  unread.attach(&client); // the page changed: one tile gone, another shown
  settleEvents();
  EXPECT_EQ(held->held.size(), 1u) << "the read out is shared";
  held->letGo();
  EXPECT_EQ(unread.count(), 5);
  unread.detach();

  // signed out and in as someone else while a read was out: its answer is not theirs
  unread.attach(&client);
  settleEvents();
  unread.detach();
  client.setToken(u"second"_s);
  unread.attach(&client);
  held->letGo();
  EXPECT_EQ(unread.count(), 0);
  unread.detach();
  held->letGo();
}

TEST(UnreadLabels, CountAndSpokenForms) {
  EXPECT_EQ(unreadBadgeLabel(0), u"0"_s); // the label of 0 is "0"; the badge hides itself below 1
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
