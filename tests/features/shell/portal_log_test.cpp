/*
 * Sends a page to a foreign address with a name in its path and a token in its query, and checks
 * the one message logged on the refusal.
 */
#include "features/shell/portal_web_view.h"
#include "shell_fixture.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
// Kept outside the test because Qt takes a plain function as message handler, which cannot capture
// a local list.
QStringList logged;
void keep(QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; }
} // namespace

// A blocked address may carry a token or a pupil's name in its path or query: only its origin
// reaches the log.
TEST(PortalLog, BlockedNavigationLogsTheOriginOnly) {
  FakePlugins fakes = installFakePlugins();
  PortalWebView::forgetPrimed();
  PortalWebView::setPrimeDelay(0);
  PortalWebView view({.path = u"/x"_s, .title = u"Page"_s, .token = u"tok"_s, .role = u"teacher"_s});
  // Lets the view's own loading finish first, so its messages do not add to the count.
  settleEvents();
  QLoggingCategory::setFilterRules(u"default.debug=true"_s);
  logged.clear();
  const QtMessageHandler before = qInstallMessageHandler(keep);
  const bool allowed = fakes.webView->last->navigate(QUrl(u"https://elsewhere.example:8443/p/Asha?token=abc#f"_s));
  qInstallMessageHandler(before);
  QLoggingCategory::setFilterRules(u"*.debug=false"_s);
  EXPECT_FALSE(allowed);
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].contains(u"https://elsewhere.example:8443"_s)) << qPrintable(logged[0]);
  EXPECT_FALSE(logged[0].contains(u"Asha"_s));
  EXPECT_FALSE(logged[0].contains(u"token"_s));
}
