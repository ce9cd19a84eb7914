// The real transport against a raw socket server that misbehaves on purpose, and waits that end
// with their owner.
#include "core/net/api_client.h"
#include "core/net/http_transport.h"
#include "core/net/reply_end.h"
#include "support/fake_transport.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;

namespace {

// Answers each request with `answer(request)`, then closes the connection.
struct RawServer {
  QTcpServer server;
  int requests = 0;
  std::function<QByteArray()> answer;

  RawServer() {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
      while (QTcpSocket *s = server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
          *buffer += s->readAll();
          const qsizetype end = buffer->indexOf("\r\n\r\n");
          if (end < 0) return;
          const qsizetype lengthAt = buffer->toLower().indexOf("content-length:");
          const qsizetype length =
              lengthAt < 0 ? 0 : buffer->mid(lengthAt + 15, buffer->indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
          if (buffer->size() < end + 4 + length) return;
          buffer->clear();
          ++requests;
          s->write(answer());
          s->flush();
          s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  HttpRequest request(const QByteArray &method) const {
    HttpRequest r;
    r.method = method;
    r.url = QUrl(u"http://127.0.0.1:%1/api/erp/attendance/bulk"_s.arg(server.serverPort()));
    if (method == "POST") {
      r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
      r.body = R"({"records":[]})";
    }
    return r;
  }
};

QCoro::Task<std::optional<HttpReply>> replyOf(std::shared_ptr<HttpTransport> t, HttpRequest r) {
  try {
    co_return co_await t->send(std::move(r));
  } catch (const TransportError &) {
    co_return std::nullopt;
  }
}

} // namespace

// A reply cut short after its headers is no answer at all, never a 2xx with part of a body.
TEST(NetworkTransport, ReplyCutShortIsAFailure) {
  struct Case {
    const char *name;
    QByteArray wire;
  };
  const Case cases[] = {
      {"shorter than its length", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 40\r\n\r\n{\"items\":[{\"id\":1},"},
      {"shorter than its length, closed at once", "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n[1,"},
  };
  // A chunked body cut at a chunk boundary is not listed: when the close races the last read,
  // Qt sometimes finishes it as whole. No length was announced to check it against; the
  // client's decoding refuses the part (an unfinished JSON text) instead.
  for (const Case &c : cases) {
    RawServer server;
    server.answer = [&] { return c.wire; };
    auto transport = makeNetworkTransport();
    EXPECT_FALSE(run(replyOf(transport, server.request("GET")))) << c.name;
  }
  // whole replies still arrive, an error status with them
  RawServer server;
  server.answer = [] { return QByteArray("HTTP/1.1 503 Busy\r\nContent-Length: 2\r\n\r\n{}"); };
  const auto whole = run(replyOf(makeNetworkTransport(), server.request("GET")));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 503);
  EXPECT_EQ(whole->body, "{}");
}

// A write whose connection drops before any reply is reported as no answer; it is not sent again
// behind the caller's back (the caller's outbox decides, with its idempotency key).
TEST(NetworkTransport, PostIsNotResentAfterTheConnectionDrops) {
  RawServer server;
  server.answer = [] { return QByteArray(); };
  auto transport = makeNetworkTransport();
  EXPECT_FALSE(run(replyOf(transport, server.request("POST"))));
  EXPECT_EQ(server.requests, 1);
}

namespace {
QCoro::Task<void> failureOf(QCoro::Task<Json> call, int *ended) {
  try {
    co_await std::move(call);
  } catch (const ApiError &) {
    ++*ended;
  }
}
} // namespace

// Reads and writes still waiting when their client is destroyed end right there as failures, so
// their frames are freed though no loop turns again (a joined read's waiters included).
TEST(NetworkTransport, ExchangesEndWithTheirClient) {
  QTcpServer silent; // accepts and never answers
  silent.listen(QHostAddress::LocalHost);
  auto client =
      std::make_unique<ApiClient>(std::make_shared<RebasedTransport>(makeNetworkTransport(), silent.serverPort()));
  int ended = 0;
  auto first = failureOf(client->get(u"/api/erp/settings/designation_privileges"_s), &ended);
  auto joined = failureOf(client->get(u"/api/erp/settings/designation_privileges"_s), &ended);
  auto write = failureOf(client->put(u"/api/erp/settings/x"_s, Json::object()), &ended);
  settle(5);
  ASSERT_EQ(ended, 0);
  client.reset();
  EXPECT_EQ(ended, 3);
}

namespace {
QCoro::Task<void> pauseOf(std::chrono::milliseconds time, const QObject *owner, std::optional<bool> *out) {
  const bool reached = co_await pauseFor(time, owner);
  *out = reached;
}
} // namespace

// A pause ends early when its owner goes, inside that destruction; otherwise it runs out. The
// scripted transport waits the same way, so a call pending when its client goes ends too.
TEST(OwnedWait, APauseEndsWithItsOwnerAndAScriptedCallWithItsClient) {
  std::optional<bool> full, cut;
  auto owner = std::make_unique<QObject>();
  auto a = pauseOf(std::chrono::milliseconds(1), owner.get(), &full);
  auto b = pauseOf(std::chrono::hours(1), owner.get(), &cut);
  ASSERT_TRUE(QTest::qWaitFor([&] { return full.has_value(); }, 2000));
  EXPECT_TRUE(*full);
  EXPECT_FALSE(cut);
  owner.reset();
  ASSERT_TRUE(cut);
  EXPECT_FALSE(*cut);

  auto fake = std::make_shared<FakeTransport>();
  auto client = std::make_unique<ApiClient>(fake);
  int ended = 0;
  auto read = failureOf(client->get(u"/api/erp/settings/x"_s), &ended);
  auto write = failureOf(client->post(u"/api/erp/records/x"_s, Json::object()), &ended);
  client.reset(); // no loop turns: both end right here
  EXPECT_EQ(ended, 2);
}

// A stream whose headers take several rounds of the open's wait still opens, and the rounds that
// ran out leave nothing listening to the reply (AddressSanitizer saw one touch a freed timer when
// the headers came after it).
TEST(NetworkTransport, AStreamWhoseHeadersComeLateOpens) {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost);
  QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
    while (QTcpSocket *s = server.nextPendingConnection()) {
      QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
        s->readAll();
        QTimer::singleShot(230, s, [s] {
          s->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\ndata: one\n\n");
          s->flush();
          QTimer::singleShot(120, s, [s] { s->disconnectFromHost(); });
        });
      });
      QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
  });
  HttpRequest r;
  r.method = "GET";
  r.url = QUrl(u"http://127.0.0.1:%1/api/site/stream"_s.arg(server.serverPort()));
  r.limit = std::chrono::seconds(10);
  const std::shared_ptr<HttpTransport> transport = makeNetworkTransport(); // its replies end with it
  std::unique_ptr<HttpStream> stream = run(transport->open(std::move(r)));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->status(), 200);
  std::optional<QByteArray> first = run(stream->next(std::chrono::seconds(5)));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->contains("data: one"));
  settle(200);
}
