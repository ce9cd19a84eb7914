#include "platform/heavy_plugins.h"
#include "platform/lazy_plugins.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

// The real web view: channels reach the app, the start script runs, the filter vetoes.
TEST(WebPageTest, ChannelsStartScriptAndNavigationFilter) {
  auto *factory = qobject_cast<WebPluginFactory *>(loadHeavyPlugin(u"kavrel_web"_s));
  ASSERT_NE(factory, nullptr);
  auto view = factory->createWebView();
  QWidget window;
  auto page = view->create(&window);
  QStringList messages;
  QList<QUrl> asked;
  page->addChannel(u"Bridge"_s, [&](QString m) { messages << m; });
  page->setStartScript(u"window.addEventListener('load', function () { Bridge.postMessage('started'); });"_s);
  page->setNavigationFilter([&](const QUrl &url) {
    asked << url;
    return url.host() != u"blocked.example"_s;
  });
  QSignalSpy loaded(page.get(), &WebPage::loadFinished);
  page->setHtml(u"<html><body><a id='a' href='https://blocked.example/x'>x</a></body></html>"_s,
                QUrl(u"https://portal.example/"_s));
  ASSERT_TRUE(loaded.wait(20000));
  EXPECT_TRUE(loaded.first().first().toBool());
  // The page runs in another process: wait for its answers, not for a fixed time.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
  EXPECT_EQ(messages, QStringList{u"started"_s});
  page->runJavaScript(u"document.getElementById('a').click();"_s);
  const QUrl blocked(u"https://blocked.example/x"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return asked.contains(blocked); }, 10000));
  EXPECT_NE(page->widget()->property("url"), QVariant(blocked));
}
