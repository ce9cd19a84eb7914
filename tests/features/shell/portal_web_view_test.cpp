#include "core/session/app_config.h"
#include "features/shell/portal_seed.h"
#include "features/shell/portal_web_view.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
PortalWebViewArgs args(std::optional<QString> token, std::optional<QString> url = std::nullopt) {
  return {.path = u"/live-classes/7"_s,
          .url = std::move(url),
          .title = u"Live class"_s,
          .token = std::move(token),
          .role = u"teacher"_s,
          .session = {{u"token"_s, u"tok-1"_s}, {u"user"_s, u"{\"id\":\"u1\"}"_s}, {u"school"_s, u"{}"_s}}};
}

struct PortalTest : ::testing::Test {
  FakePlugins fakes = installFakePlugins();
  void SetUp() override {
    PortalWebView::forgetPrimed();
    PortalWebView::setPrimeDelay(0);
  }
  FakeWebPage *page() { return fakes.webView->last; }
};
} // namespace

TEST_F(PortalTest, PrimesOncePerRunThenSeedsEveryTrustedPage) {
  const QString base = AppConfig::portalFor(u"teacher"_s);
  PortalWebView first(args(u"tok-1"_s));
  FakeWebPage *p = page();
  settleEvents();
  ASSERT_EQ(p->loads.size(), 2);
  EXPECT_EQ(p->loads[0], QUrl(base + u"/"_s));
  EXPECT_EQ(p->loads[1], QUrl(base + u"/live-classes/7"_s));
  ASSERT_FALSE(p->scripts.isEmpty());
  EXPECT_TRUE(p->scripts.last().contains(u"localStorage.setItem(\"kavrel.teacher.token\", \"tok-1\")"_s));
  EXPECT_TRUE(p->scripts.last().contains(u"\"kavrel.teacher.user\", \"{\\\"id\\\":\\\"u1\\\"}\""_s));
  EXPECT_FALSE(first.loading());

  PortalWebView second(args(u"tok-1"_s));
  settleEvents();
  EXPECT_EQ(page()->loads, QList<QUrl>{QUrl(base + u"/live-classes/7"_s)});
}

TEST_F(PortalTest, OtherOriginsAreNeverSeededNorReached) {
  PortalWebView view(args(u"tok-1"_s, u"https://elsewhere.example/maths"_s));
  FakeWebPage *p = page();
  settleEvents();
  const qsizetype seeded = p->scripts.size(); // the primed portal root only
  EXPECT_FALSE(p->navigate(QUrl(u"https://elsewhere.example/next"_s)));
  EXPECT_EQ(p->scripts.size(), seeded);
  for (const QString &s : p->scripts) EXPECT_FALSE(s.contains(u"elsewhere"_s));

  PortalWebView silent(args(std::nullopt));
  settleEvents();
  EXPECT_TRUE(page()->scripts.isEmpty()); // no token: nothing written
}

TEST_F(PortalTest, BackWalksThePortalHistoryFirst) {
  const QString base = AppConfig::portalFor(u"teacher"_s);
  PortalWebView view(args(u"tok-1"_s));
  FakeWebPage *p = page();
  settleEvents();
  ASSERT_TRUE(p->navigate(QUrl(base + u"/timetable"_s)));
  EXPECT_TRUE(view.handleBack());
  EXPECT_EQ(p->loads.last(), QUrl(base + u"/live-classes/7"_s));
  EXPECT_FALSE(view.handleBack()); // the first page: the view closes
}

TEST_F(PortalTest, SignOutEndsTheBrowsingSessionAndOnlyPortalPagesGetScripts) {
  ShellWindow w;
  w.signIn("teacher");
  watchPortalSignOut(w.session);
  {
    PortalWebView view(args(u"tok-1"_s));
    settleEvents();
    EXPECT_FALSE(PortalWebView::primed().isEmpty());
    ASSERT_TRUE(page()->trusted);
    EXPECT_TRUE(page()->trusted(QUrl(AppConfig::portalFor(u"teacher"_s) + u"/x"_s)));
    EXPECT_FALSE(page()->trusted(QUrl(u"https://elsewhere.example/"_s)));
  }
  run(w.session.logout());
  settleEvents();
  // cookies, storage and cache of every page go with the session, not only the seeded items
  EXPECT_EQ(fakes.webView->sessionsEnded, 1);
  EXPECT_TRUE(PortalWebView::primed().isEmpty()); // the next session primes again
}
