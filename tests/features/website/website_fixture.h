/*
 * Sets up and drives a website screen against scripted replies, so that a test can check both what
 * is drawn and what was sent. SetUp signs in and shows the window, then a test scripts its replies
 * and calls open, which returns once loading is over or its turns run out. Replies a screen reads
 * while loading must therefore be scripted before open.
 */
#pragma once
// A principal signed in on a scripted service, with the fake plug-ins, for the website screens.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/loading_screen.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace kavrel::website {

struct WebsiteFixture : test::WithFakePlugins {
  test::ScopedWindow sw;
  // Read once in SetUp, so a derived fixture has to clear it before calling the base SetUp.
  bool withToken = true; // the preview token is given at once
  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.signIn(1);
    sw.window.show();
    if (withToken)
      sw.fake->reply("POST", u"/api/erp/site/preview-token"_s, 200,
                     Json{{"token", "tok1"}, {"slug", "s1"}, {"expires_in", 1800}});
  }
  void TearDown() override {
    // A dialog left open by a failed check is rejected here, and the loop then turns so its
    // waiting code can finish before the plug-ins go.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    test::settle(2);
    WithFakePlugins::TearDown();
  }
  template <typename S> S *open(S *s) {
    s->setParent(&sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) test::settle(1);
    test::settle(3);
    return s;
  }
  // Rows drawn again show on the next turn of the loop.
  static QStringList shown(QWidget *w) {
    test::settle(3);
    return e2e::shownTexts(w);
  }
  QList<HttpRequest> sent(const QByteArray &method, const QString &prefix) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r).startsWith(prefix)) out << r;
    return out;
  }
  static QDialog *waitFor(const QString &name) {
    const auto visible = [&]() -> QDialog * {
      for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
      return nullptr;
    };
    for (int i = 0; i < 100 && !visible(); ++i) test::settle(2);
    return visible();
  }
};

} // namespace kavrel::website
