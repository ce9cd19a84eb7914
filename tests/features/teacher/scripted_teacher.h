#pragma once
// A signed-in teacher on a scripted service: GETs are answered from `replies` (by path, query
// left out); other requests go to `write` when it is set and answers, else to the sign-in fake.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "support/fake_plugins.h"

#include <gtest/gtest.h>

namespace kavrel::teacher {

struct ScriptedTeacher : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  std::function<test::Scripted(const HttpRequest &)> auth;
  QHash<QString, Json> replies;
  std::function<std::optional<test::Scripted>(const HttpRequest &)> write;

  static QString pathOnly(const HttpRequest &r) { return test::FakeTransport::pathOf(r).section(u'?', 0, 0); }

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    auth = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = pathOnly(r);
      if (r.method != "GET" && write)
        if (auto answer = write(r)) return *answer;
      if (r.method == "GET" && replies.contains(path)) return {200, QByteArray::fromStdString(replies.value(path).dump())};
      return auth(r);
    };
    sw.signIn(1, "teacher");
  }
  void TearDown() override { Plugins::resetForTest(); }

  template <typename W> W *shown(W *w) {
    w->setParent(&sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    test::settle(60);
    return w;
  }
};

} // namespace kavrel::teacher
