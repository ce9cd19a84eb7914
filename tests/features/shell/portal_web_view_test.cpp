#include "core/session/app_config.h"
#include "features/shell/portal_seed.h"
#include "features/shell/portal_web_view.h"
#include "shell_fixture.h"

#include <QLabel>
#include <QPushButton>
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

// The engine's own error page is never what the user sees: the app's failure sentence with its
// retry stands in the page's place until a page comes, by Retry, Reload or a later load.
TEST_F(PortalTest, AnUnreachablePageShowsTheAppsFailureWithRetry) {
  const QString base = AppConfig::portalFor(u"student"_s);
  const QUrl maths(AppConfig::originOf(base).value_or(base) + u"/maths-10/"_s);
  FakeWebView &web = *fakes.webView;
  PortalWebViewArgs a = args(u"tok-1"_s, maths.toString());
  a.role = u"student"_s;
  PortalWebView view(std::move(a));
  FakeWebPage *p = web.last;
  p->unreachable.insert(maths);
  settleEvents();
  auto *failure = view.findChild<QWidget *>(u"loadFailure"_s);
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(view.failed());
  EXPECT_FALSE(view.loading());
  EXPECT_TRUE(failure->isVisibleTo(&view));
  EXPECT_EQ(view.findChild<QLabel *>(u"loadError"_s)->text(),
            u"This page could not be loaded. Check the connection and try again."_s);
  EXPECT_FALSE(p->view->isVisibleTo(&view));

  // Retry while the page still has no answer keeps the failure, and adds no history
  auto *retry = view.findChild<QPushButton *>(u"retry"_s);
  ASSERT_NE(retry, nullptr);
  const qsizetype loads = p->loads.size();
  retry->click();
  EXPECT_TRUE(view.failed());
  ASSERT_EQ(p->loads.size(), loads + 1);
  EXPECT_EQ(p->loads.last(), maths);
  // once it answers, the app bar's Reload brings the page back in the failure's place
  p->unreachable.clear();
  view.reload();
  EXPECT_FALSE(view.failed());
  EXPECT_EQ(p->loads.last(), maths);
  EXPECT_TRUE(p->view->isVisibleTo(&view));
  EXPECT_FALSE(failure->isVisibleTo(&view));
  EXPECT_FALSE(view.handleBack()); // the retried page is still the first: back closes the view

  // a later page that fails shows the failure again; a page that loads after it takes its place
  const QUrl other(AppConfig::originOf(base).value_or(base) + u"/student/timetable"_s);
  p->unreachable.insert(other);
  p->load(other);
  EXPECT_TRUE(view.failed());
  ASSERT_TRUE(view.handleBack());
  EXPECT_FALSE(view.failed());
  EXPECT_TRUE(p->view->isVisibleTo(&view));
}
