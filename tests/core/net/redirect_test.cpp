// The real transport against two servers on this machine: a redirect to another origin is
// not followed, so the token, the identity and a 307's body stay with the service.
#include "core/net/http_transport.h"
#include "support/run_task.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;

namespace {

// Answers requests with its replies in turn (the last repeats) and keeps what it was sent.
class ScriptedServer {
public:
  explicit ScriptedServer(QList<QByteArray> replies) : replies_(std::move(replies)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket *s = server_.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
          QByteArray &got = pending_[s];
          got += s->readAll();
          const qsizetype head = got.indexOf("\r\n\r\n");
          if (head < 0) return;
          qsizetype length = 0;
          for (const QByteArray &line : got.left(head).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
          if (got.size() < head + 4 + length) return;
          received.append(got);
          pending_.remove(s);
          s->write(replies_[std::min<qsizetype>(received.size() - 1, replies_.size() - 1)]);
          s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  QString base() const { return u"http://127.0.0.1:"_s + QString::number(server_.serverPort()); }
  QList<QByteArray> received;

private:
  QTcpServer server_;
  QList<QByteArray> replies_;
  QHash<QTcpSocket *, QByteArray> pending_;
};

const QByteArray kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

QByteArray redirectTo(const QString &where, int status) {
  return "HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + where.toUtf8() +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

} // namespace

TEST(Redirects, AnotherOriginNeverReceivesCredentials) {
  for (int status : {302, 307}) {
    SCOPED_TRACE(status);
    ScriptedServer elsewhere({kOk});
    ScriptedServer service({redirectTo(elsewhere.base() + u"/steal"_s, status)});
    auto transport = makeNetworkTransport();
    HttpRequest r;
    r.method = "POST";
    r.url = QUrl(service.base() + u"/api/erp/students"_s);
    r.headers = {{"Authorization", "Bearer secret-token"}, {"X-Kavrel-Identity", "second-id"},
                 {"Content-Type", "application/json"}};
    r.body = R"({"password":"pw"})";
    HttpReply reply;
    try {
      reply = run(transport->send(r));
    } catch (const TransportError &) {
    }
    EXPECT_EQ(service.received.size(), 1);
    EXPECT_TRUE(elsewhere.received.isEmpty());
    for (const QByteArray &sent : elsewhere.received) {
      EXPECT_FALSE(sent.contains("secret-token"));
      EXPECT_FALSE(sent.contains("second-id"));
      EXPECT_FALSE(sent.contains("password"));
    }
    EXPECT_NE(reply.status, 200);
  }
}

TEST(Redirects, TheSameOriginIsFollowed) {
  ScriptedServer front({redirectTo(u"/api/next"_s, 302), kOk});
  auto transport = makeNetworkTransport();
  HttpRequest r;
  r.method = "GET";
  r.url = QUrl(front.base() + u"/api/erp/students"_s);
  HttpReply reply;
  try {
    reply = run(transport->send(r));
  } catch (const TransportError &) {
  }
  EXPECT_EQ(reply.status, 200);
  ASSERT_EQ(front.received.size(), 2);
  EXPECT_TRUE(front.received[1].startsWith("GET /api/next "));
}
