/*
 * Follows the outbox banner from its wording to its three uses: retrying waiting writes,
 * discarding stuck ones and telling of an unreadable file. The tests change the window's outbox,
 * and the banner reacts by showing, hiding or rewording itself. A tap does whatever the current
 * state calls for, and its results are read after events have settled.
 */
#include "features/shell/app_shell.h"
#include "features/shell/outbox_banner.h"
#include "shell_fixture.h"

#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

TEST(OutboxBanner, Texts) {
  EXPECT_EQ(outboxBannerText(0, 0), QString());
  EXPECT_EQ(outboxBannerText(1, 0), u"1 change waiting for the network — tap to retry"_s);
  EXPECT_EQ(outboxBannerText(2, 0), u"2 changes waiting for the network — tap to retry"_s);
  // The first number is the total and includes the stuck ones given second; a single stuck write
  // is enough to change the sentence.
  EXPECT_EQ(outboxBannerText(3, 1), u"1 of 3 saved changes could not be sent — tap to see"_s);
}

TEST(OutboxBanner, FollowsTheQueueAndRetriesOnTap) {
  installFakePlugins();
  ShellWindow w;
  w.signIn("teacher");
  auto *shell = new AppShell(&w.window);
  auto *banner = shell->findChild<OutboxBanner *>();
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->isHidden());
  // Read without settling events first, so the banner must follow the queue at once.
  w.queueWrites(1, 0);
  EXPECT_FALSE(banner->isHidden());
  EXPECT_EQ(banner->text(), u"1 change waiting for the network — tap to retry"_s);
  // the service takes it now: the queue empties and the band goes
  w.fake->reply("POST", u"/api/erp/attendance"_s, 200, Json::object());
  banner->tap();
  settleEvents();
  EXPECT_TRUE(w.outbox.waiting().isEmpty());
  EXPECT_TRUE(banner->isHidden());
}

TEST(OutboxBanner, StuckWritesCanBeSeenAndDiscarded) {
  installFakePlugins();
  ShellWindow w;
  w.signIn("teacher");
  w.window.show();
  OutboxBanner banner(w.outbox, &w.window);
  w.queueWrites(3, 1);
  EXPECT_TRUE(banner.stuckForm());
  EXPECT_EQ(banner.text(), u"1 of 3 saved changes could not be sent — tap to see"_s);
  banner.tap();
  settleEvents();
  ASSERT_TRUE(banner.stuckSheet());
  const auto discards = banner.stuckSheet()->findChildren<QPushButton *>(u"discardWrite"_s);
  // Only the stuck write can be discarded; the other two are still waiting and get no button.
  ASSERT_EQ(discards.size(), 1);
  discards.front()->click();
  settleEvents();
  EXPECT_TRUE(w.outbox.stuck().isEmpty());
  EXPECT_FALSE(banner.stuckForm());
  // Three writes less the discarded one leave two, and the text returns to its waiting form.
  EXPECT_EQ(banner.text().left(9), u"2 changes"_s);
}

// A file of saved changes that could not be read is told to the user once, not only logged.
TEST(OutboxBanner, TellsOnceOfAnUnreadableFile) {
  installFakePlugins();
  ShellWindow w;
  w.signIn("teacher");
  OutboxBanner banner(w.outbox, &w.window);
  QFile f(w.outbox.filePath());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{ not json");
  // Closing writes the buffered text to disk, so that load() reads the broken content.
  f.close();
  w.outbox.load();
  EXPECT_FALSE(banner.isHidden());
  EXPECT_TRUE(banner.text().startsWith(u"Saved changes could not be read; they were kept in "_s)) << banner.text().toStdString();
  EXPECT_TRUE(banner.text().contains(u"outbox-unreadable-"_s));
  banner.tap();
  settleEvents();
  EXPECT_TRUE(banner.isHidden());
  EXPECT_FALSE(w.outbox.problem());
}
