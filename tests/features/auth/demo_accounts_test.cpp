#include "auth_fixture.h"
#include "features/auth/demo_accounts.h"
#include "features/auth/login_parts.h"
#include "features/auth/login_screen.h"
#include "features/auth/portal_cards.h"
#include "support/clock_guard.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::auth;
using namespace kavrel::test;

namespace {

// A service whose demo accounts hold the rows given per role (none by default).
struct Demo : AuthFixture {
  QMap<QString, Json> lists; // path → reply
  FrozenClock clock{QDateTime(QDate(2026, 6, 1), QTime(10, 0))};
  Demo() {
    auto base = fake->handler;
    fake->handler = [this, base](const HttpRequest &r) -> Scripted {
      const QString path = FakeTransport::pathOf(r);
      if (path.startsWith(u"/api/erp/") || path.startsWith(u"/api/analytics/")) {
        const Json reply = lists.value(path, Json{{"items", Json::array()}});
        return Scripted{200, QByteArray::fromStdString(reply.dump())};
      }
      return base(r);
    };
  }
  void probe() { test::run(DemoAvailability::probe(session.clientFactory)); }
  int probeRequests() const { return requestsTo(u"/api/erp/"_s) + requestsTo(u"/api/analytics/"_s); }
  void restart() { DemoAvailability::resetForTest(); }
};

} // namespace

TEST(DemoAccounts, TheBuildConfiguresTheAccounts) {
  const auto &accounts = demoAccounts();
  ASSERT_EQ(accounts.size(), 4u);
  EXPECT_EQ(demoRoles(accounts), (QStringList{u"principal"_s, u"teacher"_s, u"student"_s, u"parent"_s}));
  EXPECT_EQ(accounts[1].label, u"Staff"_s);
  // the shipped default of the build setting
  EXPECT_EQ(accounts[0].password, u"pendak582"_s);
  EXPECT_EQ(accounts[1].password, u"Marble@3915"_s);
  EXPECT_EQ(accounts[3].password, u"Crane@7042"_s);
  const auto single = demoAccountsFrom(u"a@x,b@x,c@x,d@x"_s, u"one"_s);
  ASSERT_EQ(single.size(), 4u);
  EXPECT_EQ(single[3].password, u"one"_s);
  EXPECT_EQ(single[2].email, u"c@x"_s);
}

TEST(DemoAvailability, EmptyAccountsAreLeftOutAndTheAnswerKeepsForADay) {
  Demo f;
  f.lists[u"/api/analytics/overview"_s] = Json{{"students", 0}, {"classes", 3}}; // one count above 0
  f.lists[u"/api/erp/guardians/me/children"_s] = Json::array({Json{{"id", "c1"}}});
  f.probe();
  EXPECT_EQ(DemoAvailability::cache(), (QMap<QString, bool>{{u"principal"_s, true}, {u"teacher"_s, false},
                                                             {u"student"_s, false}, {u"parent"_s, true}}));
  EXPECT_EQ(DemoAvailability::offer({u"principal"_s, u"teacher"_s, u"student"_s, u"parent"_s}),
            (QStringList{u"principal"_s, u"parent"_s}));
  // every probe signs in on its own client: the session's client never got a token
  EXPECT_EQ(f.client.token(), std::nullopt);
  // and signs out again once its answer is in, revoking the refresh token it was given
  int logouts = 0;
  for (const HttpRequest &r : f.fake->requests)
    if (FakeTransport::pathOf(r) == u"/api/auth/logout") {
      ++logouts;
      EXPECT_EQ(FakeTransport::bodyOf(r), (Json{{"refresh_token", "rt-1"}}));
    }
  EXPECT_EQ(logouts, f.requestsTo(u"/api/auth/login"_s));
  EXPECT_EQ(logouts, 4);
  const Json stored = Json::parse(f.storage.values.value(u"demo_availability"_s).toStdString());
  EXPECT_EQ(stored["at"], "2026-06-01T10:00:00.000");
  EXPECT_EQ(stored["roles"]["teacher"], false);

  // a later start within the day asks nothing
  f.restart();
  f.fake->requests.clear();
  f.clock.advance(std::chrono::hours(23));
  f.probe();
  EXPECT_EQ(f.fake->requests.size(), 0);
  EXPECT_FALSE(DemoAvailability::cache().value(u"student"_s, true));

  // after a day the answer is ignored and the accounts are asked again
  f.restart();
  f.clock.advance(std::chrono::hours(2));
  f.probe();
  EXPECT_GT(f.probeRequests(), 0);
}

TEST(DemoAvailability, UnknownAnswersStayOffered) {
  Demo f;
  // a stored member that is not a truth value is ignored
  f.storage.values[u"demo_availability"_s] =
      QString::fromStdString(Json{{"at", "2026-06-01T09:00:00.000"}, {"roles", {{"principal", "no"}}}}.dump());
  f.loginStatus = 401; // refused passwords are unknown, not empty
  f.probe();
  EXPECT_FALSE(DemoAvailability::probed());
  EXPECT_EQ(DemoAvailability::offer({u"principal"_s, u"parent"_s}), (QStringList{u"principal"_s, u"parent"_s}));
}

TEST(DemoAvailability, ARateLimitEndsTheRound) {
  Demo f;
  f.fake->reply("GET", u"/api/analytics/overview"_s, 429, Json{{"detail", "slow down"}});
  f.lists[u"/api/erp/students?limit=1"_s] = Json{{"items", Json::array({Json{{"id", "s"}}})}};
  f.probe();
  EXPECT_EQ(DemoAvailability::cache(), (QMap<QString, bool>{{u"principal"_s, true}}));
  EXPECT_EQ(f.requestsTo(u"/api/erp/classes?limit=20"_s), 0); // the staff account was not asked
}

TEST(DemoTab, ProvenEmptyAccountsAreHiddenAndTheButtonNamesThePortal) {
  Demo f;
  f.lists[u"/api/erp/homework/mine"_s] = Json::array({Json{{"id", "h"}}});
  auto *screen = new LoginScreen(f.session, &f.window);
  screen->setGeometry(f.window.rect());
  f.window.show();
  auto *open = f.find<QPushButton>(u"open-demo"_s);
  EXPECT_EQ(open->text(), u"Open Principal Portal  →"_s); // all offered until the probe answers
  f.click(u"login-tab-demo"_s);
  for (int i = 0; i < 20 && !DemoAvailability::probed(); ++i) settle();
  settle();
  EXPECT_EQ(screen->offeredDemoRoles(), (QStringList{u"student"_s}));
  auto *cards = f.find<PortalCards>(u"portals-demo"_s);
  ASSERT_EQ(cards->cards().size(), 1);
  EXPECT_EQ(cards->cards()[0]->portal().role, u"student"_s);
  EXPECT_EQ(open->text(), u"Open Student Portal  →"_s);

  // a second visit to the tab does not probe again
  const auto asked = f.fake->requests.size();
  f.click(u"login-tab-login"_s);
  f.click(u"login-tab-demo"_s);
  EXPECT_EQ(f.fake->requests.size(), asked);

  // the card fills the credentials; the button signs in outside the school lock
  test::run(f.session.lockToSchool(u"elsewhere"_s));
  cards->cards()[0]->picked(u"student"_s);
  settle();
  EXPECT_EQ(f.find<QLineEdit>(u"loginEmail"_s)->text(), demoAccounts()[2].email);
  EXPECT_EQ(f.find<QLabel>(u"loginNotice"_s)->text(), u"Filled Student: "_s + demoAccounts()[2].email);
  f.fake->requests.clear();
  f.click(u"open-demo"_s);
  ASSERT_EQ(f.requestsTo(u"/api/auth/login"_s), 1);
  EXPECT_EQ(FakeTransport::bodyOf(f.fake->requests[f.indexOf(u"/api/auth/login"_s)]),
            (Json{{"email", ss(demoAccounts()[2].email)}, {"password", ss(demoAccounts()[2].password)}}));
  EXPECT_FALSE(f.session.lockEnforced);
  EXPECT_EQ(f.session.preferredRole, u"student"_s);
  EXPECT_EQ(f.session.stage(), SessionStage::ready);
}

TEST(DemoTab, WithEveryAccountEmptyNoCardsOrButtonShow) {
  Demo f;
  f.probe();
  auto *screen = new LoginScreen(f.session, &f.window);
  screen->setGeometry(f.window.rect());
  f.window.show();
  f.click(u"login-tab-demo"_s);
  settle();
  EXPECT_TRUE(screen->offeredDemoRoles().isEmpty());
  EXPECT_FALSE(f.find(u"open-demo"_s)->isVisible());
  EXPECT_FALSE(f.find(u"portals-demo"_s)->isVisible());
}
