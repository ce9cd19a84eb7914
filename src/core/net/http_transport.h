#pragma once
// The HTTP exchange under ApiClient. The real one runs on QNetworkAccessManager; tests script
// a fake. Each call is bounded by the request's `limit` (whole exchange) and reports a missed
// limit as TransportError with timedOut set.
#include <QByteArray>
#include <QObject>
#include <QList>
#include <QPair>
#include <QUrl>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

struct HttpRequest {
  QByteArray method;
  QUrl url;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  std::chrono::milliseconds limit{30'000};
  qint64 maxBytes = 0; // a reply body past this fails with TransportError::tooLarge; 0: no cap
  // When set, its destruction ends the exchange at once as a failure (the caller went away).
  const QObject *owner = nullptr;

  QByteArray header(const QByteArray &name) const {
    for (const auto &h : headers)
      if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
  }
  bool hasHeader(const QByteArray &name) const {
    for (const auto &h : headers)
      if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  }
};

struct HttpReply {
  int status = 0;
  QByteArray body;
};

struct TransportError : std::exception {
  explicit TransportError(bool timedOut) : timedOut(timedOut) {}
  bool timedOut;
  bool tooLarge = false;
  const char *what() const noexcept override { return timedOut ? "timed out" : "transport failure"; }
};

// A reply whose body arrives in pieces (the lesson stream).
class HttpStream {
public:
  virtual ~HttpStream() = default;
  virtual int status() const = 0;
  // The next piece of the body, or nothing at its end. Throws TransportError(timedOut) when
  // nothing arrives within `silence`.
  virtual QCoro::Task<std::optional<QByteArray>> next(std::chrono::milliseconds silence) = 0;
};

class HttpTransport {
public:
  virtual ~HttpTransport() = default;
  virtual QCoro::Task<HttpReply> send(HttpRequest request) = 0;
  // Resolves once status and headers are in; `request.limit` bounds that wait only.
  virtual QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request) = 0;
};

std::shared_ptr<HttpTransport> makeNetworkTransport();

} // namespace kavrel
