// The notification configuration screen on a scripted service: what is sent, and that nothing
// is written over a document that could not be read.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/settings/notification_config_screen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::settings {
namespace {

using test::ScopedWindow;
using test::settle;

// Shows the notification configuration screen on a fake transport that answers this one path from
// the fixture's fields and hands every other request to the handler that was there before. A GET
// returns the stored status and document, and any other method on the path is recorded as a write.
// The tests edit widgets by name, press the visible update button, let the event loop settle, and
// then compare the recorded writes with the last snack.
const QString path = u"/api/erp/settings/notification-config"_s;

struct ConfigScreen : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  // Status and body of the answer to a read. The lambda looks at it on each request, so a test can
  // change it and reload to get a different answer.
  std::pair<int, Json> stored{200, Json{{"value", {{"absentTime", "3:10 pm"}, {"regStartText", "EDU0001"}}}}};
  std::vector<Json> puts;
  int putStatus = 200;

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    // The handler already in place is kept before it is replaced, because requests for other paths
    // still need its answers.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      if (test::FakeTransport::pathOf(r) == path) {
        if (r.method == "GET") return {stored.first, QByteArray::fromStdString(stored.second.dump())};
        // The body is recorded whatever status is about to be returned, so a write answered with
        // 409 counts in puts as well.
        puts.push_back(test::FakeTransport::bodyOf(r));
        return {putStatus, QByteArray::fromStdString(Json{{"detail", "Settings are locked"}}.dump())};
      }
      return base(r);
    };
  }
  NotificationConfigScreen *show() {
    auto *w = new NotificationConfigScreen(&sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    settle(60);
    return w;
  }
  // Returns the first update button visible within the screen, or null when there is none, so it
  // is looked up again for each press.
  static QPushButton *update(QWidget *w) {
    for (QPushButton *b : w->findChildren<QPushButton *>(u"configUpdate"_s))
      if (b->isVisibleTo(w)) return b;
    return nullptr;
  }
};

TEST_F(ConfigScreen, UpdateSendsEveryEditOfBothTabs) {
  NotificationConfigScreen *w = show();
  ASSERT_EQ(w->state(), LoadingScreen::State::filled);
  w->findChild<QLineEdit *>(u"field-regStartText"_s)->setText(u"EDU0100"_s);
  w->findChild<QCheckBox *>(u"toggle-studentDobRemove"_s)->setChecked(true);
  w->chooseTab(1);
  // The 10 is the row's index in the notifications array, the same one read back from the sent
  // document below.
  w->findChild<QPushButton *>(u"channel-10-sms"_s)->click();
  ASSERT_TRUE(update(w));
  update(w)->click();
  settle(30);
  ASSERT_EQ(puts.size(), 1u);
  const Json &sent = puts[0]["value"];
  // This field was never touched, yet it is sent: a write carries stored values along with the
  // edits.
  EXPECT_EQ(sent["absentTime"], "3:10 pm");
  EXPECT_EQ(sent["regStartText"], "EDU0100");
  EXPECT_EQ(sent["studentDobRemove"], true);
  EXPECT_EQ(sent["notifications"][10]["sms"], true);
  EXPECT_EQ(lastSnack(), u"Notification settings updated ✓"_s);
}

TEST_F(ConfigScreen, ACheckProblemOrAFailedWriteKeepsTheEdits) {
  NotificationConfigScreen *w = show();
  auto *minutes = w->findChild<QLineEdit *>(u"field-attendanceOutMinutes"_s);
  // One below the lower bound of 5, so the check refuses it before any request is made.
  minutes->setText(u"4"_s);
  update(w)->click();
  settle(20);
  EXPECT_TRUE(puts.empty());
  EXPECT_EQ(lastSnack(), u"The attendance-out delay is a whole number of minutes from 5 to 240."_s);
  minutes->setText(u"90"_s);
  putStatus = 409;
  update(w)->click();
  settle(30);
  // The first press sent nothing, and the one write here is the refused one.
  EXPECT_EQ(puts.size(), 1u);
  EXPECT_EQ(lastSnack(), u"Settings are locked"_s);
  EXPECT_EQ(minutes->text(), u"90"_s);
  // The button must come back after a failure, or the kept edits could not be sent again.
  EXPECT_TRUE(update(w)->isEnabled());
}

// The minutes keep every key typed; the bounded reader refuses them at save.
TEST_F(ConfigScreen, TheMinutesKeepWhatIsTypedAndAreRefusedAtSave) {
  NotificationConfigScreen *w = show();
  auto *minutes = w->findChild<QLineEdit *>(u"field-attendanceOutMinutes"_s);
  // One text is a number above the range and the other is no number. They are typed key by key, so
  // an input that swallowed keys would fail the text check.
  for (const QString &typed : {u"1000"_s, u"45m"_s}) {
    minutes->clear();
    QTest::keyClicks(minutes, typed);
    EXPECT_EQ(minutes->text(), typed);
    update(w)->click();
    settle(20);
    EXPECT_TRUE(puts.empty()) << typed.toStdString();
    EXPECT_EQ(lastSnack(), u"The attendance-out delay is a whole number of minutes from 5 to 240."_s);
  }
}

TEST_F(ConfigScreen, AFailedReadOffersRetryAndNoSave) {
  // Set before show, since the screen does its first read while it is being shown.
  stored = {500, Json{{"detail", "down"}}};
  NotificationConfigScreen *w = show();
  EXPECT_EQ(w->state(), LoadingScreen::State::error);
  // save is called directly, so the refusal is proven in save itself and does not rest on a button
  // being hidden or disabled.
  test::run(w->save(u"Configuration updated ✓"_s));
  EXPECT_TRUE(puts.empty());
  // a missing document is a school that never saved one: the defaults, and saving is allowed
  stored = {404, Json{{"detail", "Not found"}}};
  test::run(w->reload());
  settle(20);
  ASSERT_EQ(w->state(), LoadingScreen::State::filled);
  // With a 404 the document is filled from the defaults, not from the EDU0001 the fixture started
  // with.
  EXPECT_EQ(w->document()["regStartText"], "2324001");
  update(w)->click();
  settle(30);
  EXPECT_EQ(puts.size(), 1u);
}

} // namespace
} // namespace kavrel::settings
