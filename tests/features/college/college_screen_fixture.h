/*
 * Puts a screen inside a signed-in window and lets a test read back the requests that sw.fake
 * recorded. Replies have to be scripted before open(), because it shows the screen and waits out
 * its first load.
 */
#pragma once
// College screens on a scripted service: a signed-in window, the screen opened and settled,
// and what was sent.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/loading_screen.h"
#include "features/common/snack.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace kavrel::college_extras {

struct CollegeScreens : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override {
    test::settle();
    // Objects released with deleteLater() go now, while the window still exists; sw is destroyed
    // after TearDown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  template <typename S, typename... A> S *open(A &&...args) {
    auto *s = new S(std::forward<A>(args)..., &sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  static void waitIdle(LoadingScreen *s) {
    // Gives up after 60 turns, so a stuck screen comes back still loading instead of hanging the
    // test.
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) test::settle(1);
    test::settle(2);
  }
  std::vector<HttpRequest> sent(const char *method) const {
    std::vector<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method) out.push_back(r);
    return out;
  }
  Json lastBody(const char *method) const {
    const auto all = sent(method);
    // Null when nothing was sent with this method.
    return all.empty() ? Json() : test::FakeTransport::bodyOf(all.back());
  }
};

} // namespace kavrel::college_extras
