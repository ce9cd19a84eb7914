// Every screen that shows a web page, on a real X server with the client's own plug-ins: the
// engine's library is loaded with the client's loader and draws through the X server's OpenGL,
// as on a desktop without a graphics card. Each screen's page must finish and be shown with the
// process still alive (a crash ends this program, and ctest reports it). The pages come from
// the stand-in, as in the demo; the configured service address answers nothing here.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/html_preview.h"
#include "features/fees/razorpay_checkout.h"
#include "features/portals/maths10_screen.h"
#include "features/shell/portal_web_view.h"
#include "features/website/site_editor_screen.h"
#include "features/website/site_frame.h"
#include "features/website/site_preview_screen.h"
#include "platform/lazy_plugins.h"
#include "platform/plugins.h"
#include "platform/register_plugins.h"
#include "support/standin_pages.h"

#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace kavrel::e2e {
namespace {

using namespace Qt::StringLiterals;

// The engine's own view inside `root`, once it is shown.
QWidget *engineView(QWidget *root) {
  for (QWidget *w : root->findChildren<QWidget *>())
    if (w->inherits("QWebEngineView") && w->isVisible()) return w;
  return nullptr;
}

class WebScreensX11 : public SignedInTest {
protected:
  static void SetUpTestSuite() {
    // the real plug-ins, the web view among them, as the host registers them
    registerPlugins();
  }
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s) << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    StandinTest::SetUp();
    Plugins::set(test::standinPages(std::make_unique<LazyWebView>(), standin.port()));
  }
  // Shows `screen` in the window and waits for its page to finish loading, then for the engine
  // to draw it.
  void expectShown(QWidget *screen, WebPage *page) {
    ASSERT_TRUE(screen);
    screen->resize(window.size());
    screen->show();
    if (page) {
      QSignalSpy finished(page, &WebPage::loadFinished);
      ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); })) << "the page never finished";
    }
    ASSERT_TRUE(waitUntil([&] { return engineView(screen) != nullptr; })) << "no web page is shown";
    QWidget *view = engineView(screen);
    EXPECT_GT(view->width(), 100);
    EXPECT_GT(view->height(), 100);
    // a few turns of the loop for the compositor's first frames, where a broken GL road fails
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(view->isVisible());
  }
};

TEST_F(WebScreensX11, TheWebsiteEditorAndItsPreviewShowTheirPages) {
  signIn("principal");
  auto *editor = new website::SiteEditorScreen(&window);
  editor->resize(window.size());
  editor->show();
  ASSERT_TRUE(waitUntil([&] { return editor->frame() && editor->frame()->page(); }));
  expectShown(editor, editor->frame()->page());

  auto *preview = new website::SitePreviewScreen(
      {.title = u"Preview"_s, .address = editor->frame()->address(), .note = u"How the site looks"_s}, &window);
  ASSERT_TRUE(preview->frame());
  expectShown(preview, preview->frame()->page());
}

TEST_F(WebScreensX11, TheMathsPageAndThePortalPagesShowTheirPages) {
  signIn("student");
  QWidget *maths = portals::makeMaths10Screen(&window);
  maths->setParent(&window);
  expectShown(maths, static_cast<PortalWebView *>(maths)->page());
  EXPECT_FALSE(static_cast<PortalWebView *>(maths)->failed());

  auto *portal = new PortalWebView({.path = u"/"_s, .title = u"Portal"_s, .role = u"student"_s}, &window);
  expectShown(portal, portal->page());
  EXPECT_FALSE(portal->failed());
}

// A service that cannot be reached: the engine's own error page stays hidden behind the app's
// failure sentence.
TEST_F(WebScreensX11, AnUnreachablePortalPageShowsTheAppsFailureNotTheEngines) {
  signIn("student");
  Plugins::set(std::unique_ptr<WebView>(std::make_unique<LazyWebView>()));
  QWidget *maths = portals::makeMaths10Screen(&window);
  maths->setParent(&window);
  auto *view = static_cast<PortalWebView *>(maths);
  maths->resize(window.size());
  maths->show();
  ASSERT_TRUE(waitUntil([&] { return view->failed(); })) << "the failure never showed";
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(view->failed());
  EXPECT_EQ(engineView(maths), nullptr);
  auto *line = maths->findChild<QLabel *>(u"loadError"_s);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->isVisible());
}

// A document shown as it prints calls out to nobody: its remote style, image, frame and font
// are refused by the engine before any connection is made, while its own inline picture shows.
TEST_F(WebScreensX11, ADocumentPreviewFetchesNothingFromOutside) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  int asked = 0;
  QObject::connect(&probe, &QTcpServer::newConnection, &probe, [&] {
    while (QTcpSocket *c = probe.nextPendingConnection()) {
      ++asked;
      c->close();
      c->deleteLater();
    }
  });
  const QString at = u"http://127.0.0.1:"_s + QString::number(probe.serverPort());
  const QString html =
      u"<!doctype html><html><head><link rel=\"stylesheet\" href=\"%1/style.css\">"
      "<style>@font-face{font-family:x;src:url(%1/font.woff)} body{font-family:x;background:url(%1/back.png)}</style></head>"
      "<body><p>Certificate</p><img src=\"%1/logo.png\"><iframe src=\"%1/frame.html\"></iframe>"
      "<iframe src=\"data:text/html,<img src=%1/inner.png>\"></iframe>"
      "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"></body></html>"_s.arg(at);
  auto *preview = new HtmlPreview(html, &window);
  preview->resize(window.size());
  preview->show();
  window.show();
  ASSERT_TRUE(waitUntil([&] { return preview->page() != nullptr; }));
  QSignalSpy finished(preview->page(), &WebPage::loadFinished);
  ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); })) << "the document never finished";
  ASSERT_TRUE(waitUntil([&] { return engineView(preview) != nullptr; }));
  for (int i = 0; i < 40; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(asked, 0);
}

TEST_F(WebScreensX11, ThePaymentCheckoutShowsItsPage) {
  signIn("parent");
  const Json order{{"order_id", "order_x11"}, {"amount", 150000}, {"currency", "INR"}, {"key_id", "rzp_test_x"}};
  auto *checkout = new fees::CheckoutPage(order, u"Asha"_s, u"asha@example.com"_s, std::nullopt, &window);
  expectShown(checkout, nullptr);
}

} // namespace
} // namespace kavrel::e2e
