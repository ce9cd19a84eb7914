#pragma once
// A transport that reaches the live stand-in or, while "offline", a port where nothing
// listens; it counts the writes the stand-in answered.
#include "core/net/http_transport.h"

#include <QTcpServer>
#include <memory>

namespace kavrel::e2e {

class Switchable : public HttpTransport {
public:
  std::shared_ptr<HttpTransport> live, dead;
  bool offline = false;
  QString countedPath;     // the writes to count, when set
  int answeredWrites = 0; // those that reached the stand-in and came back 2xx
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    const bool write = r.method != "GET" && (countedPath.isEmpty() || r.url.path() == countedPath);
    HttpReply reply = co_await (offline ? dead : live)->send(std::move(r));
    if (write && reply.status >= 200 && reply.status < 300) ++answeredWrites;
    co_return reply;
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override {
    return (offline ? dead : live)->open(std::move(r));
  }
};

// A transport whose chosen writes reach the live stand-in and are stored there, but whose
// replies are lost on the way back: the client sees no answer.
class LosesReplies : public HttpTransport {
public:
  explicit LosesReplies(std::shared_ptr<HttpTransport> live) : live(std::move(live)) {}
  std::shared_ptr<HttpTransport> live;
  QByteArray method = "POST";
  QString pathEnd;    // the writes whose path ends so
  int toLose = 0;     // how many replies of those are still to be lost
  int lost = 0;
  QByteArray lostBody; // what the last lost reply carried
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    const bool chosen = r.method == method && !pathEnd.isEmpty() && r.url.path().endsWith(pathEnd);
    HttpReply reply = co_await live->send(std::move(r));
    if (chosen && toLose > 0) {
      --toLose;
      ++lost;
      lostBody = reply.body;
      throw TransportError(false);
    }
    co_return reply;
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override { return live->open(std::move(r)); }
};

inline quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

} // namespace kavrel::e2e
