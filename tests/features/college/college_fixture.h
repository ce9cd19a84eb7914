/*
 * Signs in and shows the window before each test, then lets the test put a screen into it, wait
 * for its load and read back the requests the service recorded. Replies for the first load must be
 * scripted before open(), which returns only after waiting. The wait for a screen is limited, so a
 * load that never ends fails the test's checks instead of hanging.
 */
#pragma once
// A signed-in window over a scripted service for the college screens, with the waits and
// request counts their tests share.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_screen.h"
#include "features/common/snack.h"

#include <QCoreApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace kavrel::college_core::test_support {

using namespace Qt::StringLiterals;

// Chooses the picker's choice at `index` as a user does.
inline void pick(KvPicker *picker, int index) {
  picker->combo()->setCurrentIndex(index);
  // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so it is sent
  // by hand.
  Q_EMIT picker->combo()->activated(index);
}

struct CollegeScreenTest : ::testing::Test {
  kavrel::test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.resize(900, 700);
    sw.window.show();
  }
  void TearDown() override {
    kavrel::test::settle();
    // Widgets given to deleteLater() go now, while sw and its window still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  template <typename S> S *open(S *s) {
    // Must come before show(), since setParent() hides the widget.
    s->setParent(&sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  static void waitIdle(LoadingScreen *s) {
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) kavrel::test::settle(1);
    kavrel::test::settle(2);
  }
  int count(const QByteArray &method, const QString &path) const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && kavrel::test::FakeTransport::pathOf(r) == path) ++n;
    return n;
  }
  std::vector<Json> bodies(const QByteArray &method, const QString &path) const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && kavrel::test::FakeTransport::pathOf(r) == path) out.push_back(kavrel::test::FakeTransport::bodyOf(r));
    return out;
  }
  template <typename D> D *waitFor(const QString &name = {}) {
    D *found = nullptr;
    e2e::waitUntil([&] {
      for (D *d : sw.window.findChildren<D *>(name))
        if (d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
};

} // namespace kavrel::college_core::test_support
