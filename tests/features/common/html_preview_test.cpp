#include "features/common/html_preview.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

using HtmlPreviewTest = test::WithFakePlugins;

// The web view is made once, on first show, with scripts off; a different text replaces the page
// in that same view and an equal one changes nothing.
TEST_F(HtmlPreviewTest, MadeOnceOnFirstShowAndReloadedOnlyForANewText) {
  HtmlPreview preview(u"<p>One</p>"_s);
  preview.setHtml(u"<p>Two</p>"_s);
  EXPECT_EQ(preview.page(), nullptr); // nothing is made before it shows
  preview.show();
  test::FakeWebPage *page = fakes.webView->last;
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(preview.page(), page);
  EXPECT_TRUE(page->apart);
  EXPECT_TRUE(page->sealed); // nothing from outside: no style, image or frame of another address
  EXPECT_FALSE(page->scriptsEnabled);
  EXPECT_EQ(page->htmls, QStringList{u"<p>Two</p>"_s});
  preview.setHtml(u"<p>Two</p>"_s);
  preview.setHtml(u"<p>Three</p>"_s);
  preview.hide();
  preview.show();
  EXPECT_EQ(fakes.webView->last, page);
  EXPECT_EQ(page->htmls, (QStringList{u"<p>Two</p>"_s, u"<p>Three</p>"_s}));
}

// Following a link or sending a form from the document opens nothing.
TEST_F(HtmlPreviewTest, OnlyTheDocumentItselfMayShow) {
  HtmlPreview preview{QString()};
  preview.show();
  test::FakeWebPage *page = fakes.webView->last;
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->htmls, QStringList{QString()}); // a blank white page
  struct Case { const char16_t *url; bool shows; };
  const Case cases[] = {{u"about:blank", true},           {u"data:text/html;charset=UTF-8,%3Cp%3E", true},
                        {u"https://example.com/", false}, {u"http://127.0.0.1/x", false},
                        {u"file:///etc/passwd", false},   {u"javascript:alert(1)", false}};
  for (const Case &c : cases) EXPECT_EQ(page->navigate(QUrl(QString::fromUtf16(c.url))), c.shows) << QString::fromUtf16(c.url).toStdString();
}

TEST(HtmlPreviewAlone, WithoutAWebViewItSaysSo) {
  Plugins::resetForTest();
  HtmlPreview preview(u"<p>x</p>"_s);
  preview.show();
  auto *none = preview.findChild<QLabel *>(u"htmlPreviewNone"_s);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->text(), u"This document could not be shown."_s);
}
