#pragma once
// A scripted HTTP transport: replies by method and path, records every request.
#include "core/net/http_transport.h"
#include "core/values/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>

namespace kavrel::test {

struct Piece {
  QByteArray bytes;
  std::chrono::milliseconds after{0}; // quiet time before this piece arrives
};

struct Scripted {
  int status = 200;
  QByteArray body;
  std::chrono::milliseconds delay{0}; // compared with the request's limit; never slept
  bool fail = false;                  // no answer at all
  std::vector<Piece> pieces;          // streamed body, for open()
  bool used = false;
};

class FakeTransport : public HttpTransport {
public:
  // Replies are used in order; the last one repeats.
  void reply(const QByteArray &method, const QString &path, Scripted s);
  void reply(const QByteArray &method, const QString &path, int status, const Json &body);
  void replyText(const QByteArray &method, const QString &path, int status, const QByteArray &body);
  // Computes replies itself; consulted when no scripted reply matches.
  std::function<Scripted(const HttpRequest &)> handler;

  QCoro::Task<HttpReply> send(HttpRequest request) override;
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request) override;

  QList<HttpRequest> requests;
  int count(const QByteArray &method, const QString &path) const;
  static QString pathOf(const HttpRequest &r); // the path and query after the service origin, as sent
  static Json bodyOf(const HttpRequest &r);

private:
  Scripted take(const HttpRequest &r);
  QHash<QString, std::deque<Scripted>> script_;
};

} // namespace kavrel::test
