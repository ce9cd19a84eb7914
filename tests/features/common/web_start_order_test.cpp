// The web view as the client reaches it: nothing of OpenGL is set up before the application
// (the test main, like the host, sets no attribute), yet a page finishes loading.
#include "platform/lazy_plugins.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

TEST(WebStartOrderTest, APageLoadsWithoutTheShareAttributeUpFront) {
  if (QOpenGLContext::globalShareContext()) GTEST_SKIP() << "an earlier test of this process opened the web view";
  EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
  LazyWebView view;
  QWidget window;
  auto page = view.create(&window);
  // the shared context is made on this first request, before the engine's library is mapped
  EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
  QSignalSpy loaded(page.get(), &WebPage::loadFinished);
  page->setHtml(u"<html><body><p id='p'>ready</p></body></html>"_s, QUrl(u"https://portal.example/"_s));
  ASSERT_TRUE(loaded.wait(20000));
  EXPECT_TRUE(loaded.first().first().toBool()); // the engine's page, not the "could not be shown" notice
}
