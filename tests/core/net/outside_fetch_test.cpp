#include "core/net/outside_fetch.h"
#include "core/net/live_replies.h"
#include "support/run_task.h"
#include "support/scripted_server.h"

#include <QTcpServer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TEST(OutsideFetch, HttpsOnlyExceptThisMachine) {
  for (const QString &url : {u"http://cdn.example/logo.png"_s, u"HTTP://cdn.example/a.ttf"_s, u"file:///etc/passwd"_s,
                             u"ftp://cdn.example/a.png"_s, u"qrc:/kavrel/x.png"_s, u"data:image/png;base64,AA"_s, u""_s}) {
    EXPECT_FALSE(isFetchableUrl(QUrl(url))) << qPrintable(url);
    EXPECT_EQ(run(fetchOutside(QUrl(url), FetchKind::picture, 5s)), std::nullopt) << qPrintable(url);
  }
  for (const QString &url : {u"https://cdn.example/logo.png"_s, u"http://127.0.0.1:9/x"_s, u"http://localhost/x"_s})
    EXPECT_TRUE(isFetchableUrl(QUrl(url))) << qPrintable(url);
}

TEST(OutsideFetch, BodiesPastTheCapAreRefused) {
  const QByteArray small(1000, 'p');
  ScriptedServer server({ScriptedServer::ok(small), ScriptedServer::ok(QByteArray(fetchCap(FetchKind::font) + 1, 'f')),
                         "HTTP/1.1 302 Found\r\nLocation: http://cdn.example/x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"});
  EXPECT_EQ(run(fetchOutside(QUrl(server.base() + u"/a"_s), FetchKind::font, 10s)), small);
  EXPECT_EQ(run(fetchOutside(QUrl(server.base() + u"/b"_s), FetchKind::font, 10s)), std::nullopt);
  // a redirect to plain http elsewhere is not followed
  EXPECT_EQ(run(fetchOutside(QUrl(server.base() + u"/c"_s), FetchKind::picture, 10s)), std::nullopt);
  EXPECT_EQ(server.received.size(), 3);
}

namespace {
// Stands for a fetch that never answers: connections are accepted and left silent.
struct SilentServer {
  QTcpServer server;
  SilentServer() { server.listen(QHostAddress::LocalHost); }
  QString base() const { return u"http://127.0.0.1:"_s + QString::number(server.serverPort()); }
};

QCoro::Task<void> await(QCoro::Task<std::optional<QByteArray>> fetch, bool *ended, bool *empty) {
  *empty = !(co_await std::move(fetch));
  *ended = true;
}
} // namespace

// A fetch whose owner goes away ends right there: its frames are freed though no loop turns again.
TEST(OutsideFetch, APendingFetchEndsWithItsOwner) {
  SilentServer silent;
  auto owner = std::make_unique<QObject>();
  bool ended = false, empty = false;
  // replies of earlier tests in this process go first
  QElapsedTimer settling;
  settling.start();
  while (liveReplies() > 0 && settling.elapsed() < 10'000) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  const int before = liveReplies();
  auto waiter = await(fetchOutside(QUrl(silent.base() + u"/p.png"_s), FetchKind::picture, 30s, owner.get()), &ended,
                      &empty);
  ASSERT_FALSE(ended);
  EXPECT_EQ(liveReplies(), before + 1);
  owner.reset();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(empty);
  // let the aborted reply and Qt's connection behind it go, so a leak check sees only what is ours
  // (on a loaded machine that takes more than one turn of the loop)
  QElapsedTimer waited;
  waited.start();
  while (liveReplies() != before && waited.elapsed() < 10'000) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_EQ(liveReplies(), before);
}
